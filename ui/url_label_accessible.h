#pragma once
// TUrlLabelAccessible: a link label as assistive tools read it: a link named
// by its caption, whose default action opens the address exactly as a click
// does.

#include "framework/accessible.h"

namespace corvelle {

class TQvURLLabel;

// The name of a link's default action, as the system names it.
inline constexpr char kJumpActionName[] = "Jump";

class TUrlLabelAccessible final : public IAccessibleModel {
 public:
  explicit TUrlLabelAccessible(TQvURLLabel& label) : label_(label) {}

  int ChildCount() override { return 0; }
  std::string Name(int child) override;
  TAccRole Role(int) override { return TAccRole::Link; }
  TAccState State(int child) override;
  std::string DefaultAction(int child) override;
  bool DoDefaultAction(int child) override;
  // The label's own place is the system's to tell.
  std::optional<TRect> Location(int) override { return std::nullopt; }
  int ChildAt(TPoint) override { return kAccSelf; }
  int FocusedChild() override { return kAccSelf; }
  bool Select(int) override { return false; }

 private:
  TQvURLLabel& label_;
};

}  // namespace corvelle
