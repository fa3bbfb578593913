/*
 * A single-column, owner-drawn grid of equal-height rows: the first fixedRows_ rows stay at the
 * top while the others scroll. Rows, the selection and the scroll position live in the core. The
 * peer, reached through GridPeer, supplies the client size, focus and invalidation; without a
 * peer, the size falls back to Width and Height and the other calls do nothing. Every position is
 * derived from one row step, row height plus line width, which VisibleRowCount, RowTop, CellRect,
 * MouseToCell and Paint all share. Real input enters through the User* methods, which send it
 * either to a drag in progress or to the overridable mouse and key hooks.
 */
#include "framework/grid.h"

#include <algorithm>
#include <utility>

#include "framework/form_of.h"
#include "framework/forms.h"

namespace corvelle {
namespace {

bool Intersects(const TRect& a, const TRect& b) {
  // Strict comparisons: rectangles that only share an edge do not intersect, because right and
  // bottom are exclusive.
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Inverted rectangles count as empty too; the {} that CellRect returns for a hidden cell is empty.
bool IsEmpty(const TRect& rect) { return rect.right <= rect.left || rect.bottom <= rect.top; }

}  // namespace

TDrawGrid::TDrawGrid() = default;
TDrawGrid::~TDrawGrid() = default;

// Null when there is no peer, or when the peer is not a grid peer.
IGridPeer* TDrawGrid::GridPeer() const { return dynamic_cast<IGridPeer*>(Peer()); }

TPoint TDrawGrid::ClientSize() {
  if (IGridPeer* peer = GridPeer()) return peer->ClientSize();
  // Without a grid peer, the control's own bounds serve as the client size.
  return {Width(), Height()};
}

void TDrawGrid::SetRowCount(int count) {
  // At least one scrolling row always remains: with one fixed row, SetRowCount(0) gives a count of
  // 2.
  count = std::max(count, fixedRows_ + 1);
  if (count == rowCount_) return;
  rowCount_ = count;
  // The row and the top row are clamped into the new range without invalidating or notifying the
  // row itself; MaxTopRow reads rowCount_, so it must come after the update.
  row_ = std::clamp(row_, fixedRows_, rowCount_ - 1);
  topRow_ = std::clamp(topRow_, fixedRows_, MaxTopRow());
  Mirror(TChange::Range);
  Invalidate();
}

void TDrawGrid::SetFixedRows(int count) {
  count = std::max(count, 0);
  if (count == fixedRows_) return;
  fixedRows_ = count;
  // Raising the number of fixed rows may grow the row count, so that one scrolling row remains.
  rowCount_ = std::max(rowCount_, fixedRows_ + 1);
  row_ = std::clamp(row_, fixedRows_, rowCount_ - 1);
  topRow_ = std::clamp(topRow_, fixedRows_, MaxTopRow());
  Mirror(TChange::Range);
  Invalidate();
}

void TDrawGrid::SetRow(int row) {
  // Fixed and out-of-range rows are ignored, not clamped; KeyDown clamps before it calls this.
  if (row < fixedRows_ || row >= rowCount_ || row == row_) return;
  // The old row is repainted so that its highlight is removed.
  InvalidateRow(row_);
  row_ = row;
  // Scrolls only as far as needed: a row below the bottom becomes the last visible row. For
  // example, with 10 visible rows, row 25 sets the top row to 16.
  if (row_ < topRow_) {
    SetTopRow(row_);
  } else if (row_ > BottomRow()) {
    SetTopRow(row_ - VisibleRowCount() + 1);
  }
  InvalidateRow(row_);
  NotifyAccessible(TAccEvent::Selection, RowToChild(row_));
  // Selection is announced on every change, focus only while the grid has focus.
  if (Focused()) NotifyAccessible(TAccEvent::Focus, RowToChild(row_));
}

bool TDrawGrid::Focused() const {
  IGridPeer* peer = GridPeer();
  return peer != nullptr && peer->Focused();
}

void TDrawGrid::NotifyAccessible(TAccEvent event, int child) {
  if (IGridPeer* peer = GridPeer()) peer->AccessibleEvent(event, child);
}

void TDrawGrid::SetTopRow(int row) {
  // With 100 rows, 1 fixed row and 10 visible rows, MaxTopRow is 90, so the last page is always
  // full.
  row = std::clamp(row, fixedRows_, MaxTopRow());
  if (row == topRow_) return;
  topRow_ = row;
  Mirror(TChange::Range);
  Invalidate();
}

int TDrawGrid::VisibleRowCount() {
  const int step = rowHeight_ + lineWidth_;
  const int room = ClientSize().y - fixedRows_ * step;
  // At least 1, so paging always moves.
  return std::max(1, room / step);
}

int TDrawGrid::MaxTopRow() { return std::max(fixedRows_, rowCount_ - VisibleRowCount()); }

int TDrawGrid::BottomRow() { return std::min(rowCount_ - 1, topRow_ + VisibleRowCount() - 1); }

TGridScrollInfo TDrawGrid::ScrollInfo() {
  // Positions count from the first scrolling row: with 100 rows and 1 fixed row, max is 98 and top
  // row 5 is position 4.
  return {.max = std::max(0, rowCount_ - fixedRows_ - 1),
          .page = VisibleRowCount(),
          .position = topRow_ - fixedRows_};
}

void TDrawGrid::Scroll(TScrollCode code, int position) {
  int top = topRow_;
  switch (code) {
    case TScrollCode::scLineUp: --top; break;
    case TScrollCode::scLineDown: ++top; break;
    case TScrollCode::scPageUp: top -= VisibleRowCount(); break;
    case TScrollCode::scPageDown: top += VisibleRowCount(); break;
    // The inverse of ScrollInfo's position.
    case TScrollCode::scPosition: top = fixedRows_ + position; break;
  }
  // Every code goes through SetTopRow's clamp, so scrolling past either end stops there.
  SetTopRow(top);
}

// Positive notches move towards the top, kWheelRows rows per notch.
void TDrawGrid::WheelScroll(int notches) { SetTopRow(topRow_ - kWheelRows * notches); }

// Re-clamps the top row: a taller client lowers MaxTopRow, so the top row may move up to fill the
// page.
void TDrawGrid::ClientResized() { SetTopRow(topRow_); }

void TDrawGrid::SetDefaultRowHeight(int height) {
  // Kept at least 1; since SetGridLineWidth floors the line width at 0, the step stays positive
  // for the divisions that use it.
  height = std::max(height, 1);
  if (height == rowHeight_) return;
  rowHeight_ = height;
  Mirror(TChange::Range);
  Invalidate();
}

void TDrawGrid::SetColWidth(int width) {
  // The column width does not affect scrolling, so no Range change is mirrored.
  width = std::max(width, 0);
  if (width == colWidth_) return;
  colWidth_ = width;
  Invalidate();
}

void TDrawGrid::SetGridLineWidth(int width) {
  width = std::max(width, 0);
  if (width == lineWidth_) return;
  lineWidth_ = width;
  Invalidate();
}

int TDrawGrid::RowTop(int row) {
  const int step = rowHeight_ + lineWidth_;
  // Fixed rows have fixed places; scrolling rows are offset from topRow_. With a step of 20, 1
  // fixed row and top row 5, row 7 starts at 20 + 2*20 = 60.
  if (row < fixedRows_) return row * step;
  return fixedRows_ * step + (row - topRow_) * step;
}

TRect TDrawGrid::CellRect(int col, int row) {
  // Only column 0 exists; rows that are out of range or scrolled off above give an empty
  // rectangle.
  if (col != 0 || row < 0 || row >= rowCount_) return {};
  if (row >= fixedRows_ && row < topRow_) return {};
  const int top = RowTop(row);
  // A row that starts below the client area is empty; a row that is partly shown is returned
  // whole.
  if (top >= ClientSize().y) return {};
  // The rectangle excludes the grid lines, which Paint draws in the line width to its right and
  // below it.
  return {0, top, colWidth_, top + rowHeight_};
}

void TDrawGrid::MouseToCell(int x, int y, int& col, int& row) {
  col = -1;
  row = -1;
  // The vertical line to the right of the column counts as part of it.
  if (x < 0 || x >= colWidth_ + lineWidth_ || y < 0) return;
  const int step = rowHeight_ + lineWidth_;
  const int fixedHeight = fixedRows_ * step;
  // With a step of 20, 1 fixed row and top row 5, y = 65 gives 5 + 45/20 = 7; a y inside the fixed
  // band gives that fixed row.
  const int found = y < fixedHeight ? y / step : topRow_ + (y - fixedHeight) / step;
  if (found >= rowCount_) return;
  col = 0;
  row = found;
}

void TDrawGrid::InvalidateCell(int col, int row) {
  IGridPeer* peer = GridPeer();
  if (peer == nullptr) return;
  const TRect rect = CellRect(col, row);
  // Hidden cells give an empty rectangle and are not invalidated.
  if (!IsEmpty(rect)) peer->InvalidateRect(rect);
}

void TDrawGrid::Invalidate() {
  IGridPeer* peer = GridPeer();
  if (peer == nullptr) return;
  const TPoint size = peer->ClientSize();
  peer->InvalidateRect({0, 0, size.x, size.y});
}

void TDrawGrid::Repaint() {
  if (IGridPeer* peer = GridPeer()) peer->Repaint();
}

void TDrawGrid::Paint(ICanvas& canvas, const TRect& clip) {
  const TPoint size = ClientSize();
  const int step = rowHeight_ + lineWidth_;
  const bool focused = Focused();
  auto paintRow = [&](int row) {
    const TRect rect = CellRect(0, row);
    if (IsEmpty(rect)) return;
    // The test includes the lines below and to the right of the cell, so a clip that covers only a
    // line still repaints that line.
    if (!Intersects({rect.left, rect.top, rect.right + lineWidth_, rect.bottom + lineWidth_},
                    clip)) {
      return;
    }
    TGridDrawState state;
    if (row < fixedRows_) state.Include(TGridDrawStateElement::gdFixed);
    // Fixed rows are never drawn as selected.
    if (row == row_ && row >= fixedRows_) {
      state.Include(TGridDrawStateElement::gdSelected);
      if (focused) state.Include(TGridDrawStateElement::gdFocused);
    }
    DrawCell(canvas, 0, row, rect, state);
    if (lineWidth_ > 0) {
      canvas.SetBrushColor(TSystemColor::clBtnFace);
      canvas.FillRect({rect.left, rect.bottom, rect.right + lineWidth_, rect.bottom + lineWidth_});
      canvas.FillRect({rect.right, rect.top, rect.right + lineWidth_, rect.bottom});
    }
  };
  for (int row = 0; row < fixedRows_ && row < rowCount_; ++row) paintRow(row);
  // Only the rows that meet the clip are visited, so that repainting a few
  // rows costs the same however long the grid is.
  const int fixedHeight = fixedRows_ * step;
  // With a step of 20, 1 fixed row, top row 5 and clip.top 65, (65-20)/20 = 2, so painting starts
  // at row 7; a clip inside the fixed band starts at topRow_.
  const int first = topRow_ + std::max(0, (clip.top - fixedHeight) / step);
  const int stop = std::min(size.y, clip.bottom);
  // Stops at the first row whose top lies past the clip's bottom or the client's bottom.
  for (int row = first; row < rowCount_ && RowTop(row) < stop; ++row) paintRow(row);

  const int right = colWidth_ + lineWidth_;
  // The bottom of the last row including its line, or the fixed band's height when no scrolling
  // row exists.
  const int bottom = rowCount_ > fixedRows_ ? RowTop(rowCount_ - 1) + step : fixedHeight;
  canvas.SetBrushColor(TSystemColor::clWindow);
  // The area to the right of the column and the area below the last row get the window colour, and
  // only where the clip reaches them.
  if (right < size.x && clip.right > right) canvas.FillRect({right, 0, size.x, size.y});
  if (bottom < size.y && clip.bottom > bottom) canvas.FillRect({0, bottom, right, size.y});
}

void TDrawGrid::DrawCell(ICanvas& canvas, int, int, const TRect& rect, TGridDrawState state) {
  // Fixed takes priority over selected; the focus rectangle is drawn only for a cell that Paint
  // marked as focused.
  if (state.Contains(TGridDrawStateElement::gdFixed)) {
    canvas.SetBrushColor(TSystemColor::clBtnFace);
  } else if (state.Contains(TGridDrawStateElement::gdSelected)) {
    canvas.SetBrushColor(TSystemColor::clHighlight);
  } else {
    canvas.SetBrushColor(TSystemColor::clWindow);
  }
  canvas.FillRect(rect);
  if (state.Contains(TGridDrawStateElement::gdFocused)) canvas.DrawFocusRect(rect);
}

bool TDrawGrid::InClient(int x, int y) {
  const TPoint size = ClientSize();
  return x >= 0 && y >= 0 && x < size.x && y < size.y;
}

void TDrawGrid::BeginDrag() {
  if (Dragging()) return;
  std::unique_ptr<TDragObject> dragObject;
  DoStartDrag(dragObject);
  // When DoStartDrag made no object, the grid itself is dragged.
  if (!dragObject) dragObject = std::make_unique<TDragControlObject>(*this);
  dragObject_ = std::move(dragObject);
  dragAccepted_ = false;
  if (IGridPeer* peer = GridPeer()) peer->DragFeedback(true, false);
}

void TDrawGrid::CancelDrag() {
  if (Dragging()) EndDrag(0, 0, false);
}

void TDrawGrid::EndDrag(int x, int y, bool drop) {
  // Moved into a local, so the drag object is freed when this method returns on every path, the
  // rethrow included.
  const std::unique_ptr<TDragObject> source = std::move(dragObject_);
  bool accept = false;
  // The drop gets a final DragOver at the drop point; a cancel or a drop outside the client is
  // never accepted, whatever the last move reported.
  if (drop && InClient(x, y)) DragOver(*source, x, y, TDragState::dsDragMove, accept);
  if (IGridPeer* peer = GridPeer()) peer->DragFeedback(false, false);
  if (!accept) {
    DoEndDrag(false);
    return;
  }
  // DoEndDrag(true) runs even when DragDrop throws, and the error then goes on to the caller.
  try {
    DragDrop(*source, x, y);
  } catch (...) {
    DoEndDrag(true);
    throw;
  }
  DoEndDrag(true);
}

void TDrawGrid::UserMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (!Dragging()) MouseDown(button, shift, x, y);
}

void TDrawGrid::UserMouseMove(TShiftState shift, int x, int y) {
  if (!Dragging()) {
    MouseMove(shift, x, y);
    return;
  }
  bool accept = false;
  // Outside the client the move is refused without asking DragOver.
  if (InClient(x, y)) DragOver(*dragObject_, x, y, TDragState::dsDragMove, accept);
  dragAccepted_ = accept;
  if (IGridPeer* peer = GridPeer()) peer->DragFeedback(true, accept);
}

void TDrawGrid::UserMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (Dragging()) {
    EndDrag(x, y, true);
    return;
  }
  MouseUp(button, shift, x, y);
}

void TDrawGrid::UserDblClick() {
  if (!Dragging()) DblClick();
}

void TDrawGrid::UserKeyDown(std::uint16_t& key, TShiftState shift) {
  // Escape cancels a drag and is consumed before any form sees it.
  if (Dragging() && key == vk::VK_ESCAPE) {
    CancelDrag();
    key = 0;
    return;
  }
  // On a form the key goes through shortcuts and preview first; otherwise it goes straight to
  // KeyDown.
  if (TForm* form = FormOf(*this)) {
    form->DispatchKeyDown(*this, key, shift);
  } else {
    KeyDown(key, shift);
  }
}

bool TDrawGrid::UserContextMenu(std::uint16_t x, std::uint16_t y) {
  TContextMenuMessage message{x, y};
  return WMContextMenu(message);
}

void TDrawGrid::KeyDown(std::uint16_t& key, TShiftState shift) {
  // The handler runs first; setting the key to 0 consumes it, because 0 matches no case and
  // returns.
  TControl::KeyDown(key, shift);
  int target = row_;
  switch (key) {
    case vk::VK_UP: target = row_ - 1; break;
    case vk::VK_DOWN: target = row_ + 1; break;
    // Pages move by the visible row count, and the clamp below keeps the target in range: from row
    // 3 with 9 visible rows and 1 fixed row, Page Up goes to row 1.
    case vk::VK_PRIOR: target = row_ - VisibleRowCount(); break;
    case vk::VK_NEXT: target = row_ + VisibleRowCount(); break;
    case vk::VK_HOME: target = fixedRows_; break;
    case vk::VK_END: target = rowCount_ - 1; break;
    default: return;
  }
  SetRow(std::clamp(target, fixedRows_, rowCount_ - 1));
}

void TDrawGrid::MouseDown(TMouseButton button, TShiftState, int x, int y) {
  if (button != TMouseButton::mbLeft) return;
  int col = -1;
  int row = -1;
  MouseToCell(x, y, col, row);
  // A click on a fixed row, or below the rows (row -1), leaves the selection alone.
  if (row >= fixedRows_) SetRow(row);
}

void TDrawGrid::MouseMove(TShiftState, int, int) {}
void TDrawGrid::MouseUp(TMouseButton, TShiftState, int, int) {}
void TDrawGrid::DblClick() {}
void TDrawGrid::DoStartDrag(std::unique_ptr<TDragObject>&) {}
// By default every drop is refused.
void TDrawGrid::DragOver(TDragObject&, int, int, TDragState, bool& accept) { accept = false; }
void TDrawGrid::DragDrop(TDragObject&, int, int) {}
void TDrawGrid::DoEndDrag(bool) {}

bool TDrawGrid::WMContextMenu(TContextMenuMessage& message) {
  if (PopupMenu == nullptr) return false;
  // The coordinates are read as signed 16-bit values, so points left of or above the primary
  // screen come out negative.
  TPoint at{static_cast<std::int16_t>(message.x), static_cast<std::int16_t>(message.y)};
  if (message.x == kContextMenuFromKeyboard && message.y == kContextMenuFromKeyboard) {
    // A keyboard request opens the menu at the client origin in screen coordinates, or at 0,0
    // without a peer.
    at = GridPeer() != nullptr ? GridPeer()->ClientToScreen({0, 0}) : TPoint{0, 0};
  }
  PopupMenu->Popup(at.x, at.y);
  return true;
}

}  // namespace corvelle
