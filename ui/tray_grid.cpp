/*
 * Shows an owned tray-icon list as a one-column draw grid, one row per icon below the fixed rows,
 * each row split into a check-box band, an icon band and a text band. Mouse presses and releases
 * on the icon band, and Enter on the selected row, are passed to the icon as window messages. The
 * check box cycles the icon between shown, hidden and auto-hide. Dragging the text band, or
 * Ctrl+Up/Down, reorders the list through MoveIcon, and the grid then re-counts its rows. Row and
 * state changes are also reported as accessibility events.
 */
#include "ui/tray_grid.h"

#include <cstdlib>
#include <utility>

namespace corvelle {
namespace {

using S = TShiftStateElement;

// The bands of a row, from the cell's left edge: the check box, a gap of two
// pixels, the icon, then the text to the cell's right edge.
constexpr int kCheckEnd = 16;
// Hit-testing goes through Px on these offsets: before Px, a dx of 16 or 17 falls in the gap and
// hits nothing, 18 to 34 hits the icon, and 35 onward hits the text.
constexpr int kIconStart = 18;
constexpr int kTextStart = 35;
// How far the pointer must move from a press before the row is dragged.
constexpr int kDragThreshold = 3;

// Drops the mouse-button flags so that equality tests see only the keys; for example {ssShift,
// ssLeft} becomes {ssShift}, which the check-box test in MouseUp needs.
TShiftState Modifiers(TShiftState shift) {
  return shift & TShiftState{S::ssShift, S::ssCtrl, S::ssAlt};
}

// Half-open: a point on the right or bottom edge is outside.
bool Contains(const TRect& rect, TPoint point) {
  return point.x >= rect.left && point.x < rect.right && point.y >= rect.top &&
         point.y < rect.bottom;
}

// Any button other than right or middle, left included, maps to the left-button message.
std::uint32_t PressMessage(TMouseButton button) {
  switch (button) {
    case TMouseButton::mbRight: return msg::WM_RBUTTONDOWN;
    case TMouseButton::mbMiddle: return msg::WM_MBUTTONDOWN;
    default: return msg::WM_LBUTTONDOWN;
  }
}

std::uint32_t ReleaseMessage(TMouseButton button) {
  switch (button) {
    case TMouseButton::mbRight: return msg::WM_RBUTTONUP;
    case TMouseButton::mbMiddle: return msg::WM_MBUTTONUP;
    default: return msg::WM_LBUTTONUP;
  }
}

}  // namespace

// Extends TControl's table with a string "Title" property that is applied through SetTitle, so it
// gets the same redraw rule.
const TPropertyTable& TQvTrayGrid::Table() {
  static const TPropertyTable table(
      &TControl::Table(), {{"Title", TPropertyKind::String, [](TComponent& c, std::string v) {
                              static_cast<TQvTrayGrid&>(c).SetTitle(std::move(v));
                            }}});
  return table;
}

// With no fixed rows there is no title row, so the title is stored but not drawn. UpdateRowCount
// still leaves one body row when there is no list.
TQvTrayGrid::TQvTrayGrid(Platform& platform, TQvOwnedTrayIconList* list) {
  SetFixedRows(0);
  SetColWidth(kTrayGridColWidth);
  SetDefaultRowHeight(kTrayGridRowHeight);
  // The control's own hints stay off: titles that do not fit get the tip
  // window below instead.
  SetHint(" ");
  titleTip_ = std::make_unique<TTrayGridTitleTip>(*this, platform.timers);
  list_ = list;
  UpdateRowCount();
}

TQvTrayGrid::~TQvTrayGrid() {
  // The tip's timers call back into it and into this object.
  DestroyComponents();
}

// A non-positive or unchanged dpi is ignored, and only the default row height is recomputed.
void TQvTrayGrid::SetDpi(int dpi) {
  if (dpi <= 0 || dpi == dpi_) return;
  dpi_ = dpi;
  SetDefaultRowHeight(Px(kTrayGridRowHeight));
  Invalidate();
}

// The title is drawn in the last fixed row, so only that row is invalidated.
void TQvTrayGrid::SetTitle(std::string text) {
  if (text == title_) return;
  title_ = std::move(text);
  if (FixedRows() > 0) InvalidateRow(FixedRows() - 1);
}

void TQvTrayGrid::SetTrayIconList(TQvOwnedTrayIconList* list) {
  list_ = list;
  UpdateRowCount();
}

// The body always has at least one row; for example, 0 icons and 0 fixed rows give RowCount 1, and
// that row is not an icon row, so it draws empty.
void TQvTrayGrid::UpdateRowCount() {
  const int icons = list_ != nullptr ? list_->Count() : 0;
  SetRowCount(FixedRows() + std::max(icons, 1));
  if (Parent() != nullptr) Repaint();
  NotifyAccessible(TAccEvent::Reorder, kAccSelf);
}

// Only icon rows raise state and name events, because other rows have no accessible child.
void TQvTrayGrid::RedrawRow(int row) {
  InvalidateRow(row);
  if (!IsIconRow(row)) return;
  NotifyAccessible(TAccEvent::StateChange, RowToChild(row));
  NotifyAccessible(TAccEvent::NameChange, RowToChild(row));
}

void TQvTrayGrid::ToggleRow(int row) {
  TQvOwnedTrayIcon* icon = IconAt(row);
  if (icon == nullptr) return;
  ToggleIcon(*icon);
  RedrawRow(row);
}

void TQvTrayGrid::AutoHideRow(int row) {
  TQvOwnedTrayIcon* icon = IconAt(row);
  if (icon == nullptr) return;
  icon->SetAutoHide(true);
  RedrawRow(row);
}

// With 0 fixed rows and 3 icons, rows 0 to 2 are icon rows and row 3 is not.
bool TQvTrayGrid::IsIconRow(int row) const {
  return list_ != nullptr && row >= FixedRows() && row < FixedRows() + list_->Count();
}

TQvOwnedTrayIcon* TQvTrayGrid::IconAt(int row) const {
  return IsIconRow(row) ? &list_->Items(row - FixedRows()) : nullptr;
}

// row starts at -1, and callers treat a negative row as off the grid.
int TQvTrayGrid::RowAt(TPoint point) {
  int col = -1;
  int row = -1;
  MouseToCell(point.x, point.y, col, row);
  return row;
}

// Uses the fixed band offsets on column 0's cell; tgpNone returns the whole cell.
TRect TQvTrayGrid::GetPartRect(int row, TTrayGridPart part) {
  TRect rect = CellRect(0, row);
  const int left = rect.left;
  switch (part) {
    case TTrayGridPart::tgpCheck: rect.right = left + Px(kCheckEnd); break;
    case TTrayGridPart::tgpIcon:
      rect.left = left + Px(kIconStart);
      rect.right = left + Px(kTextStart);
      break;
    case TTrayGridPart::tgpText: rect.left = left + Px(kTextStart); break;
    case TTrayGridPart::tgpNone: break;
  }
  return rect;
}

// The point must be inside column 0's cell of an icon row; after that, only its horizontal offset
// from the cell's left edge decides the band.
TTrayGridPart TQvTrayGrid::GetPartAt(TPoint point) {
  const int row = RowAt(point);
  if (!IsIconRow(row)) return TTrayGridPart::tgpNone;
  const TRect cell = CellRect(0, row);
  if (!Contains(cell, point)) return TTrayGridPart::tgpNone;
  const int dx = point.x - cell.left;
  if (dx < Px(kCheckEnd)) return TTrayGridPart::tgpCheck;
  if (dx < Px(kIconStart)) return TTrayGridPart::tgpNone;
  if (dx < Px(kTextStart)) return TTrayGridPart::tgpIcon;
  return TTrayGridPart::tgpText;
}

// A checked box means hidden. An auto-hidden icon becomes plainly hidden, and any other icon flips
// hidden; for example, partial goes to checked, then unchecked, then checked.
void TQvTrayGrid::ToggleIcon(TQvOwnedTrayIcon& icon) {
  const bool autoHide = icon.AutoHide();
  icon.SetAutoHide(false);
  icon.SetHidden(autoHide ? true : !icon.IsHidden());
}

// Auto-hide wins over hidden, matching the grayed look DrawIconRow picks.
const char* TQvTrayGrid::CheckImage(const TQvOwnedTrayIcon& icon) {
  if (icon.AutoHide()) return kPartialImage;
  if (icon.IsHidden()) return kCheckedImage;
  return kUncheckedImage;
}

// With no fixed rows, FixedRows() - 1 is -1 and matches no row, so no title is drawn.
void TQvTrayGrid::DrawCell(ICanvas& canvas, int col, int row, const TRect& rect,
                           TGridDrawState state) {
  try {
    if (row == FixedRows() - 1) {
      canvas.TextRect(rect, 2, 2, title_);
      return;
    }
    if (col != 0 || !IsIconRow(row)) return;
    DrawIconRow(canvas, row, rect, state);
  } catch (...) {
    // A cell that cannot be drawn keeps what was drawn of it; the rest of
    // the grid still paints.
  }
}

// Callers guarantee an icon row. The check box and the icon are squares as wide as the row is
// high, separated by Px(2) gaps; these gaps follow the row height, not the hit-test constants.
void TQvTrayGrid::DrawIconRow(ICanvas& canvas, int row, const TRect& rect, TGridDrawState state) {
  TQvOwnedTrayIcon& icon = list_->Items(row - FixedRows());
  canvas.SetBrushColor(TSystemColor::clWindow);
  canvas.FillRect(rect);

  // Images scale with the row: each is as wide as the row is high.
  const int h = rect.Height();
  const int checkLeft = rect.left + Px(2);
  const TCheckBoxState look = icon.AutoHide()   ? TCheckBoxState::cbGrayed
                              : icon.IsHidden() ? TCheckBoxState::cbChecked
                                                : TCheckBoxState::cbUnchecked;
  canvas.DrawCheckBox(CheckImage(icon), look, {checkLeft, rect.top, checkLeft + h, rect.top + h});
  const int iconLeft = checkLeft + h + Px(2);
  const TRect iconRect{iconLeft, rect.top, iconLeft + h, rect.top + h};
  if (icon.Icon != 0) {
    canvas.DrawIcon(icon.Icon, iconRect);
  } else {
    // No copy of the owner's icon could be made: a plain tile keeps the
    // row's layout readable instead of an empty square.
    canvas.SetBrushColor(TSystemColor::clBtnShadow);
    canvas.FillRect({iconRect.left + 2, iconRect.top + 2, iconRect.right - 2, iconRect.bottom - 2});
    canvas.SetBrushColor(TSystemColor::clBtnFace);
    canvas.FillRect({iconRect.left + 3, iconRect.top + 3, iconRect.right - 3, iconRect.bottom - 3});
  }

  // Selection overrides the gray text of a long-unused icon.
  TSystemColor brush = TSystemColor::clWindow;
  TSystemColor font = TSystemColor::clWindowText;
  if (state.Contains(TGridDrawStateElement::gdSelected)) {
    brush = TSystemColor::clHighlight;
    font = TSystemColor::clHighlightText;
  } else if (icon.IsLongTimeNotUsed()) {
    font = TSystemColor::clGrayText;
  }
  const int textLeft = iconLeft + h + Px(2);
  TRect textRect{textLeft, rect.top, rect.right, rect.bottom};
  canvas.SetBrushColor(brush);
  canvas.FillRect(textRect);
  // The clip is inset by 2 at top and bottom, while the text origin sits Px(2) inside the band.
  textRect.top += 2;
  textRect.bottom -= 2;
  canvas.SetFontColor(font);
  canvas.TextRect(textRect, textLeft + Px(2), rect.top + Px(2), icon.GetTitle());
  if (state.Contains(TGridDrawStateElement::gdFocused)) {
    canvas.DrawFocusRect({textLeft, rect.top, rect.right, rect.bottom});
  }

  if (row == dropRow_) {
    // Where the dragged icon will land: a line across the title's band.
    const int top = dropBelow_ ? rect.bottom - Px(2) : rect.top;
    canvas.SetBrushColor(TSystemColor::clWindowText);
    canvas.FillRect({textLeft, top, rect.right, top + Px(2)});
  }
}

// lastMouse_ is the fallback point for CursorInClient. A left press on the text band arms a drag
// by remembering y. A right press selects the row only when no key or other button is down.
void TQvTrayGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  lastMouse_ = TPoint{x, y};
  const int row = RowAt({x, y});
  if (TQvOwnedTrayIcon* icon = IconAt(row)) {
    const TTrayGridPart part = GetPartAt({x, y});
    if (part == TTrayGridPart::tgpIcon) icon->Click(PressMessage(button));
    if (button == TMouseButton::mbLeft && part == TTrayGridPart::tgpText) dragStartY_ = y;
    // The menu that follows a right click acts on the row clicked.
    if (button == TMouseButton::mbRight && shift == TShiftState{S::ssRight} &&
        part == TTrayGridPart::tgpText) {
      SetRow(row);
    }
  }
  // The base handling runs after the icon has been told and the row selected.
  TDrawGrid::MouseDown(button, shift, x, y);
}

void TQvTrayGrid::MouseMove(TShiftState shift, int x, int y) {
  lastMouse_ = TPoint{x, y};
  TDrawGrid::MouseMove(shift, x, y);
  titleTip_->PointerOnRow(RowAt({x, y}));
  // Only vertical travel counts, in unscaled pixels; for example, a press at y=40 starts a drag at
  // y=44 but not at y=43.
  if (dragStartY_ >= 0 && std::abs(dragStartY_ - y) > kDragThreshold) BeginDrag();
}

// Any release disarms the drag. The check box acts on release: Shift alone sets auto-hide, and any
// other key combination toggles.
void TQvTrayGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  lastMouse_ = TPoint{x, y};
  dragStartY_ = -1;
  const int row = RowAt({x, y});
  if (TQvOwnedTrayIcon* icon = IconAt(row)) {
    const TTrayGridPart part = GetPartAt({x, y});
    if (part == TTrayGridPart::tgpIcon) icon->Click(ReleaseMessage(button));
    if (part == TTrayGridPart::tgpCheck) {
      if (Modifiers(shift) == TShiftState{S::ssShift}) {
        AutoHideRow(row);
      } else {
        ToggleRow(row);
      }
    }
  }
  TDrawGrid::MouseUp(button, shift, x, y);
}

// The icon is always sent a left double click, whichever button was used, and only when the cursor
// is over the icon band.
void TQvTrayGrid::DblClick() {
  if (const std::optional<TPoint> at = CursorInClient()) {
    TQvOwnedTrayIcon* icon = IconAt(RowAt(*at));
    if (icon != nullptr && GetPartAt(*at) == TTrayGridPart::tgpIcon) {
      icon->Click(msg::WM_LBUTTONDBLCLK);
    }
  }
  TDrawGrid::DblClick();
}

// Ctrl+Up/Down moves the selected icon one place and moves the selection with it, staying within
// the grid's rows. Afterwards, whichever branch ran, Space and Enter act on the row that is now
// selected.
void TQvTrayGrid::KeyDown(std::uint16_t& key, TShiftState shift) {
  const TShiftState mods = Modifiers(shift);
  if (list_ != nullptr && mods == TShiftState{S::ssCtrl} &&
      (key == vk::VK_UP || key == vk::VK_DOWN)) {
    const int c = Row();
    const int index = c - FixedRows();
    if (key == vk::VK_UP) {
      list_->MoveIcon(index, index - 1);
      if (c > FixedRows()) SetRow(c - 1);
    } else {
      list_->MoveIcon(index, index + 1);
      if (c < RowCount() - 1) SetRow(c + 1);
    }
    UpdateRowCount();
  } else {
    TDrawGrid::KeyDown(key, shift);
  }

  TQvOwnedTrayIcon* icon = IconAt(Row());
  if (icon == nullptr) return;
  if (key == vk::VK_SPACE) {
    if (mods.Empty()) {
      ToggleRow(Row());
    } else if (mods == TShiftState{S::ssShift}) {
      AutoHideRow(Row());
    }
  } else if (key == vk::VK_RETURN) {
    // These are the same Enter mappings the popup list's Enter filter uses: plain gives a double
    // click, Ctrl a right click, Shift a left click; Alt combinations do nothing.
    constexpr TClickSource byKey = TClickSource::csKeyboard;
    if (mods.Empty()) {
      icon->Click(msg::WM_LBUTTONDBLCLK, byKey);
    } else if (mods == TShiftState{S::ssCtrl}) {
      icon->Click(msg::WM_RBUTTONDOWN, byKey);
      icon->Click(msg::WM_RBUTTONUP, byKey);
    } else if (mods == TShiftState{S::ssShift}) {
      icon->Click(msg::WM_LBUTTONDOWN, byKey);
      icon->Click(msg::WM_LBUTTONUP, byKey);
    }
  }
}

// Prefers the live cursor position through the peer; without a peer or cursor it falls back to the
// last point seen by a mouse handler.
std::optional<TPoint> TQvTrayGrid::CursorInClient() {
  if (IGridPeer* peer = GridPeer()) {
    if (const std::optional<TPoint> cursor = peer->CursorPos()) {
      return peer->ScreenToClient(*cursor);
    }
  }
  return lastMouse_;
}

TPoint TQvTrayGrid::ToScreen(TPoint point) {
  IGridPeer* peer = GridPeer();
  return peer != nullptr ? peer->ClientToScreen(point) : point;
}

TPoint TQvTrayGrid::ToClient(TPoint point) {
  IGridPeer* peer = GridPeer();
  return peer != nullptr ? peer->ScreenToClient(point) : point;
}

// The icon is named by exe name and IconID rather than by index, so it can be found again after
// the list reorders. With no icon under the cursor, dragObject is left as it was.
void TQvTrayGrid::DoStartDrag(std::unique_ptr<TDragObject>& dragObject) {
  const std::optional<TPoint> at = CursorInClient();
  if (!at) return;
  if (TQvOwnedTrayIcon* icon = IconAt(RowAt(*at))) {
    dragObject = std::make_unique<TQvTGDragObject>(*this, icon->GetExeName(), icon->IconID);
  }
}

// Returns the first match, or -1 when there is no list or the icon has left it.
int TQvTrayGrid::IndexOfDragged(const TQvTGDragObject& dragged) const {
  if (list_ == nullptr) return -1;
  for (int i = 0; i < list_->Count(); ++i) {
    TQvOwnedTrayIcon& icon = list_->Items(i);
    if (icon.IconID == dragged.IconID && icon.GetExeName() == dragged.ExeName) return i;
  }
  return -1;
}

// Needs list_ set; both callers ensure this first. For example, with 5 icons a point below the
// last row, or off all rows, yields index 4.
int TQvTrayGrid::LandingIndex(int x, int y) {
  const int row = RowAt({x, y});
  const int target = row - FixedRows();
  // Below the last row, or on no row at all, means the last place.
  const bool onIcon = row >= 0 && target >= 0 && target < list_->Count();
  return onIcon ? target : list_->Count() - 1;
}

// Repaints both the old and the new mark rows; a row of -1 hides the mark.
void TQvTrayGrid::ShowDropMark(int row, bool below) {
  if (row == dropRow_ && below == dropBelow_) return;
  if (dropRow_ >= 0) InvalidateRow(dropRow_);
  dropRow_ = row;
  dropBelow_ = below;
  if (dropRow_ >= 0) InvalidateRow(dropRow_);
}

// Every source is accepted, but a mark is shown only for this grid's drag objects whose icon is
// still listed and not over its own place. For example, from 1 to 3 marks below row 3, and from 3
// to 1 marks above row 1.
void TQvTrayGrid::DragOver(TDragObject& source, int x, int y, TDragState, bool& accept) {
  accept = true;
  const auto* dragged = dynamic_cast<const TQvTGDragObject*>(&source);
  const int from = dragged != nullptr ? IndexOfDragged(*dragged) : -1;
  if (from < 0) {
    ShowDropMark(-1, false);
    return;
  }
  const int target = LandingIndex(x, y);
  if (target == from) {
    ShowDropMark(-1, false);
    return;
  }
  ShowDropMark(FixedRows() + target, target > from);
}

// The icon is found again after the move, so the selection follows it even if MoveIcon shifts
// other indices.
void TQvTrayGrid::DragDrop(TDragObject& source, int x, int y) {
  const auto* dragged = dynamic_cast<const TQvTGDragObject*>(&source);
  if (list_ == nullptr || dragged == nullptr) return;
  list_->MoveIcon(IndexOfDragged(*dragged), LandingIndex(x, y));
  UpdateRowCount();
  // The moved icon stays the selected one, at its new place.
  if (const int moved = IndexOfDragged(*dragged); moved >= 0) SetRow(FixedRows() + moved);
}

void TQvTrayGrid::DoEndDrag(bool) {
  // The release that ended the drag went to the drag, not to MouseUp; a
  // press position left behind would start a new drag on the next move.
  dragStartY_ = -1;
  ShowDropMark(-1, false);
}

// Returns false, with no menu, when there are no icons or no PopupMenu. From the keyboard, when
// both coordinates are the sentinel, the menu is placed 20 scaled pixels into the selected row's
// text band, half a default row down. From the mouse, the menu opens only over a text band.
bool TQvTrayGrid::WMContextMenu(TContextMenuMessage& message) {
  if (list_ == nullptr || list_->Count() == 0 || PopupMenu == nullptr) return false;
  int row = -1;
  if (message.x == kContextMenuFromKeyboard && message.y == kContextMenuFromKeyboard) {
    row = Row();
    const TRect band = GetPartRect(row, TTrayGridPart::tgpText);
    const TPoint at = ToScreen({band.left + Px(20), band.top + DefaultRowHeight() / 2});
    message.x = static_cast<std::uint16_t>(at.x);
    message.y = static_cast<std::uint16_t>(at.y);
  } else {
    // Signed: monitors left of or above the primary one are negative.
    const TPoint at =
        ToClient({static_cast<std::int16_t>(message.x), static_cast<std::int16_t>(message.y)});
    if (GetPartAt(at) != TTrayGridPart::tgpText) return false;
    row = RowAt(at);
  }
  // Guards the keyboard path, where the selected row may not be a body row.
  if (row < FixedRows() || row >= RowCount()) return false;
  return TDrawGrid::WMContextMenu(message);
}

}  // namespace corvelle
