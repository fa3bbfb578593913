#pragma once
// TTrayGridAccessible: the icon grid as assistive tools read it. One child
// per icon row, named by the title as shown; each a check button whose state
// is the icon's (checked while hidden, mixed while hidden when inactive,
// unchecked while shown), and whose default action toggles it exactly as a
// click on its box does.

#include "framework/accessible.h"

namespace corvelle {

class TQvTrayGrid;

// The name of the rows' default action.
inline constexpr char kToggleActionName[] = "Toggle";

class TTrayGridAccessible final : public IAccessibleModel {
 public:
  explicit TTrayGridAccessible(TQvTrayGrid& grid) : grid_(grid) {}

  int ChildCount() override;
  std::string Name(int child) override;
  TAccRole Role(int child) override;
  TAccState State(int child) override;
  std::string DefaultAction(int child) override;
  bool DoDefaultAction(int child) override;
  std::optional<TRect> Location(int child) override;
  int ChildAt(TPoint screen) override;
  int FocusedChild() override;
  bool Select(int child) override;

 private:
  TQvTrayGrid& grid_;
};

}  // namespace corvelle
