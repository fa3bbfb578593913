/*
 * Answers accessibility queries about whichever popup menu of the list is open. Its children are
 * that menu's visible top-level items, numbered from 1, while kAccSelf stands for the popup
 * itself. Each query rebuilds the shown items, so answers follow the menu's current state, and a
 * query made with no menu open finds no children. Default actions go back to the list, which
 * clicks an icon's item or chooses an ordinary one.
 */
#include "ui/qv_menu_accessible.h"

#include "ui/qv_menus.h"

namespace corvelle {

using A = TAccStateElement;

// Each '&' is dropped and the character after it kept, so "Save &As" gives "Save As" and "&&"
// gives one '&'; a lone '&' at the end is dropped.
std::string CaptionText(const std::string& caption) {
  std::string text;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&') {
      if (i + 1 >= caption.size()) break;
      ++i;
    }
    text += caption[i];
  }
  return text;
}

// The open menu is the first in the list whose root item has a menu handle; nullptr when none has.
TPopupMenu* TQvPopupListAccessible::OpenMenu() const {
  for (TPopupMenu* menu : list_.Menus()) {
    if (menu->HandleOf(menu->Items()) != 0) return menu;
  }
  return nullptr;
}

std::vector<TMenuItem*> TQvPopupListAccessible::Shown() const {
  std::vector<TMenuItem*> items;
  TPopupMenu* menu = OpenMenu();
  if (menu == nullptr) return items;
  TMenuItem& root = menu->Items();
  for (std::size_t i = 0; i < root.Count(); ++i) {
    if (root.Items(i).Visible) items.push_back(&root.Items(i));
  }
  return items;
}

// Child 1 is the first shown item; 0, negative or too large numbers give nullptr.
TMenuItem* TQvPopupListAccessible::Item(int child) const {
  const std::vector<TMenuItem*> items = Shown();
  if (child < 1 || child > static_cast<int>(items.size())) return nullptr;
  return items[static_cast<std::size_t>(child - 1)];
}

int TQvPopupListAccessible::ChildCount() { return static_cast<int>(Shown().size()); }

std::string TQvPopupListAccessible::Name(int child) {
  const TMenuItem* item = Item(child);
  if (item == nullptr || item->IsLine()) return {};
  // An icon's title is drawn as it stands; other captions mark access keys.
  if (dynamic_cast<const TQvMenuItem*>(item) != nullptr) return item->Caption();
  return CaptionText(item->Caption());
}

// A number that no item answers still reports MenuItem.
TAccRole TQvPopupListAccessible::Role(int child) {
  if (child == kAccSelf) return TAccRole::MenuPopup;
  const TMenuItem* item = Item(child);
  return item != nullptr && item->IsLine() ? TAccRole::Separator : TAccRole::MenuItem;
}

TAccState TQvPopupListAccessible::State(int child) {
  if (child == kAccSelf) return {};
  const TMenuItem* item = Item(child);
  if (item == nullptr) return {};
  if (item->IsLine()) return {A::Unavailable};
  TAccState state{A::Focusable, A::Selectable};
  if (!item->Enabled) state.Include(A::Unavailable);
  if (item->Checked) state.Include(A::Checked);
  if (item == QvMenus().CurrentMenuItem) {
    state.Include(A::Selected);
    state.Include(A::Focused);
  }
  return state;
}

// Lines, disabled items and items with a submenu get an empty action, which DoDefaultAction reads
// as having none.
std::string TQvPopupListAccessible::DefaultAction(int child) {
  const TMenuItem* item = Item(child);
  if (item == nullptr || item->IsLine() || !item->Enabled || item->Count() > 0) return {};
  return dynamic_cast<const TQvMenuItem*>(item) != nullptr ? kClickActionName : kExecuteActionName;
}

bool TQvPopupListAccessible::DoDefaultAction(int child) {
  TMenuItem* item = Item(child);
  if (item == nullptr || DefaultAction(child).empty()) return false;
  if (dynamic_cast<TQvMenuItem*>(item) != nullptr) {
    list_.ClickItem(*item);
    return true;
  }
  list_.ChooseItem(*item);
  return true;
}

// The rectangle is asked of the open menu's handle at position child - 1.
std::optional<TRect> TQvPopupListAccessible::Location(int child) {
  TPopupMenu* menu = OpenMenu();
  if (menu == nullptr || Item(child) == nullptr) return std::nullopt;
  return menus_.GetMenuItemRect(menu->HandleOf(menu->Items()), child - 1);
}

// The first child whose rectangle holds the point, right and bottom edges excluded; kAccSelf when
// none does.
int TQvPopupListAccessible::ChildAt(TPoint screen) {
  const int count = ChildCount();
  for (int child = 1; child <= count; ++child) {
    const std::optional<TRect> rect = Location(child);
    if (rect && screen.x >= rect->left && screen.x < rect->right && screen.y >= rect->top &&
        screen.y < rect->bottom) {
      return child;
    }
  }
  return kAccSelf;
}

// kAccSelf when the current menu item is not among the shown ones.
int TQvPopupListAccessible::FocusedChild() {
  const std::vector<TMenuItem*> items = Shown();
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i] == QvMenus().CurrentMenuItem) return static_cast<int>(i) + 1;
  }
  return kAccSelf;
}

}  // namespace corvelle
