/*
 * Answers assistive tools about the icon grid by reading the grid afresh on each call. Children
 * map to rows through the grid's ChildToRow and RowToChild, and a child stands for an icon only
 * where IconAt returns one, so other rows read as empty. A child's state follows the icon's hidden
 * and auto-hide flags and the grid's current row and focus. Its default action goes through
 * ToggleRow, and Select moves the grid's current row.
 */
#include "ui/tray_grid_accessible.h"

#include "tray/owned_tray_icon.h"
#include "ui/tray_grid.h"

namespace corvelle {

using A = TAccStateElement;

int TTrayGridAccessible::ChildCount() {
  const TQvOwnedTrayIconList* list = grid_.TrayIconList();
  // With no list attached, as after SetTrayIconList(nullptr), there are no children.
  return list != nullptr ? list->Count() : 0;
}

std::string TTrayGridAccessible::Name(int child) {
  if (child == kAccSelf) return {};
  TQvOwnedTrayIcon* icon = grid_.IconAt(grid_.ChildToRow(child));
  return icon != nullptr ? icon->GetTitle() : std::string{};
}

TAccRole TTrayGridAccessible::Role(int child) {
  return child == kAccSelf ? TAccRole::List : TAccRole::CheckButton;
}

TAccState TTrayGridAccessible::State(int child) {
  const bool focused = grid_.Focused();
  if (child == kAccSelf)
    return focused ? TAccState{A::Focusable, A::Focused} : TAccState{A::Focusable};
  const int row = grid_.ChildToRow(child);
  const TQvOwnedTrayIcon* icon = grid_.IconAt(row);
  if (icon == nullptr) return {};
  TAccState state{A::Focusable, A::Selectable};
  // Auto-hide is tested first, so an icon that is both auto-hide and hidden reads as mixed, not
  // checked.
  if (icon->AutoHide()) {
    state.Include(A::Mixed);
  } else if (icon->IsHidden()) {
    state.Include(A::Checked);
  }
  // Only the grid's current row is selected, and it is focused only while the grid itself has
  // focus.
  if (row == grid_.Row()) {
    state.Include(A::Selected);
    if (focused) state.Include(A::Focused);
  }
  // A row whose cell rectangle is empty reports as offscreen.
  if (!Location(child)) state.Include(A::Offscreen);
  return state;
}

std::string TTrayGridAccessible::DefaultAction(int child) {
  // Rows without an icon offer no action name.
  if (grid_.IconAt(grid_.ChildToRow(child)) == nullptr) return {};
  return kToggleActionName;
}

bool TTrayGridAccessible::DoDefaultAction(int child) {
  const int row = grid_.ChildToRow(child);
  if (grid_.IconAt(row) == nullptr) return false;
  grid_.ToggleRow(row);
  return true;
}

std::optional<TRect> TTrayGridAccessible::Location(int child) {
  const int row = grid_.ChildToRow(child);
  if (row < 0) return std::nullopt;
  // An empty cell means there is no place to report. Otherwise the cell's top-left corner is moved
  // to screen coordinates and its size is kept.
  const TRect cell = grid_.CellRect(0, row);
  if (cell.right <= cell.left || cell.bottom <= cell.top) return std::nullopt;
  const TPoint topLeft = grid_.ToScreen({cell.left, cell.top});
  return TRect{topLeft.x, topLeft.y, topLeft.x + cell.Width(), topLeft.y + cell.Height()};
}

int TTrayGridAccessible::ChildAt(TPoint screen) {
  const TPoint client = grid_.ToClient(screen);
  const TPoint size = grid_.ClientSize();
  // Points outside the client area, and points on rows without an icon, belong to the grid itself.
  if (client.x < 0 || client.y < 0 || client.x >= size.x || client.y >= size.y) return kAccSelf;
  const int row = grid_.RowAt(client);
  return grid_.IconAt(row) != nullptr ? grid_.RowToChild(row) : kAccSelf;
}

int TTrayGridAccessible::FocusedChild() {
  // The focused child exists only while the grid has focus and its current row holds an icon.
  if (!grid_.Focused() || grid_.IconAt(grid_.Row()) == nullptr) return kAccSelf;
  return grid_.RowToChild(grid_.Row());
}

bool TTrayGridAccessible::Select(int child) {
  const int row = grid_.ChildToRow(child);
  if (grid_.IconAt(row) == nullptr) return false;
  // This only moves the grid's current row; the icon's state is left alone.
  grid_.SetRow(row);
  return true;
}

}  // namespace corvelle
