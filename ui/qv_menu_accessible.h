#pragma once
// TQvPopupListAccessible: the open popup menu as assistive tools read it.
// The system's own reading of a menu cannot name items that draw themselves,
// so the menu's window answers from this model instead: one child per item
// in the order shown (separators included, as the system counts them), named
// as shown (an icon's title as it stands, other captions without their "&"
// marks); an icon's item is clicked by its
// default action exactly as by the mouse, and the menu stays open; any other
// item is chosen, and the menu closes.

#include "framework/accessible.h"
#include "framework/menus.h"

namespace corvelle {

class IMenuSystem;
class TQvPopupList;

// The names of the items' default actions.
inline constexpr char kClickActionName[] = "Click";
inline constexpr char kExecuteActionName[] = "Execute";

// A caption as read aloud: "&" marks the access key, "&&" stands for "&".
std::string CaptionText(const std::string& caption);

class TQvPopupListAccessible final : public IAccessibleModel {
 public:
  TQvPopupListAccessible(TQvPopupList& list, IMenuSystem& menus) : list_(list), menus_(menus) {}

  int ChildCount() override;
  std::string Name(int child) override;
  TAccRole Role(int child) override;
  TAccState State(int child) override;
  std::string DefaultAction(int child) override;
  bool DoDefaultAction(int child) override;
  std::optional<TRect> Location(int child) override;
  int ChildAt(TPoint screen) override;
  int FocusedChild() override;
  // Items are chosen from the keyboard or by their default action.
  bool Select(int) override { return false; }

 private:
  // The open menu and its shown items; none while no menu is open.
  TPopupMenu* OpenMenu() const;
  std::vector<TMenuItem*> Shown() const;
  TMenuItem* Item(int child) const;

  TQvPopupList& list_;
  IMenuSystem& menus_;
};

}  // namespace corvelle
