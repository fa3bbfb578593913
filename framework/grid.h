#pragma once
// TDrawGrid: the framework's owner-drawn grid. Rows of one column, a current
// row (never a range), fixed rows at the top that do not scroll, a canvas
// its cells are drawn on, cell invalidation, mouse-to-cell mapping, and the
// hooks a derived grid overrides: cell drawing, mouse press, move, release,
// double click, keys, the start of a drag, drag-over, drop and the context
// menu request.
//
// The peer turns real input into the User... operations below, which route
// it through the drag in progress, if any, to the hooks. Without a peer the
// grid works alone: coordinates are the same on screen and in the client
// area, and nothing is measured or repainted.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "framework/accessible.h"
#include "framework/canvas.h"
#include "framework/control.h"
#include "framework/drag.h"
#include "framework/geometry.h"
#include "framework/menus.h"
#include "framework/sets.h"

namespace corvelle {

enum class TGridDrawStateElement : std::uint8_t { gdSelected, gdFocused, gdFixed };
using TGridDrawState = TSet<TGridDrawStateElement>;

// WM_CONTEXTMENU's position as it arrives: screen coordinates as unsigned
// 16-bit values, both 0xFFFF when the keyboard asked. A handler may rewrite
// them before the default handling opens the menu there.
struct TContextMenuMessage {
  std::uint16_t x = 0;
  std::uint16_t y = 0;
};
inline constexpr std::uint16_t kContextMenuFromKeyboard = 0xFFFF;

// The vertical scroll bar's picture of the grid. It counts scrolling rows
// only, from the first one below the fixed rows: the bar runs from 0 to
// `max`, `page` rows fill the view and `position` is the top row's.
struct TGridScrollInfo {
  int max = 0;
  int page = 1;
  int position = 0;
  bool operator==(const TGridScrollInfo&) const = default;
};

// What the user did on the scroll bar. scPosition moves the top row to the
// thumb's position.
enum class TScrollCode : std::uint8_t { scLineUp, scLineDown, scPageUp, scPageDown, scPosition };

// Rows that one notch of the mouse wheel scrolls.
inline constexpr int kWheelRows = 3;

// What a grid asks of its real window beyond what every peer does.
class IGridPeer {
 public:
  virtual ~IGridPeer() = default;
  // Size of the client area in pixels.
  virtual TPoint ClientSize() = 0;
  // Marks a rectangle of the client area for repainting.
  virtual void InvalidateRect(const TRect& rect) = 0;
  // Repaints the whole client area before returning.
  virtual void Repaint() = 0;
  // Width of `text` in the grid's font.
  virtual int TextWidth(std::string_view text) = 0;
  virtual TPoint ClientToScreen(TPoint point) = 0;
  virtual TPoint ScreenToClient(TPoint point) = 0;
  // The pointer on the screen; none when it cannot be read.
  virtual std::optional<TPoint> CursorPos() = 0;
  // The grid's window rectangle on the screen.
  virtual TRect WindowRect() = 0;
  // Whether the form that contains the grid is the active window.
  virtual bool FormActive() = 0;
  // A drag has started (`dragging`) or ended; `accepted` tells whether the
  // place under the pointer takes the drop, for the pointer's shape.
  virtual void DragFeedback(bool dragging, bool accepted) = 0;
  // Whether the grid's window has the keyboard focus.
  virtual bool Focused() { return false; }
  // Tells assistive tools what changed; `child` counts scrolling rows from 1
  // (kAccSelf for the grid itself).
  virtual void AccessibleEvent(TAccEvent /*event*/, int /*child*/) {}
};

class TDrawGrid : public TControl {
 public:
  TDrawGrid();
  ~TDrawGrid() override;
  std::string_view ClassName() const override { return "TDrawGrid"; }

  int RowCount() const { return rowCount_; }
  void SetRowCount(int count);
  int FixedRows() const { return fixedRows_; }
  void SetFixedRows(int count);
  // The current row; always a scrolling row once there is one.
  int Row() const { return row_; }
  void SetRow(int row);
  // The first scrolling row on view.
  int TopRow() const { return topRow_; }
  void SetTopRow(int row);
  // Scrolling rows that fit entirely below the fixed ones (at least one).
  int VisibleRowCount();
  // The range of scrolling rows on view: TopRow() up to and including this
  // one (never beyond the last row).
  int BottomRow();

  TGridScrollInfo ScrollInfo();
  // Moves the top row as the scroll bar asks; `position` is the thumb's
  // position for scPosition, in the bar's numbers. Never scrolls beyond the
  // first or the last full page.
  void Scroll(TScrollCode code, int position = 0);
  // The wheel turned `notches` notches, positive away from the user (up).
  void WheelScroll(int notches);
  // The client area changed size: a top row that now leaves room below the
  // last row is moved up to fill it.
  void ClientResized();

  int DefaultRowHeight() const { return rowHeight_; }
  void SetDefaultRowHeight(int height);
  int ColWidth() const { return colWidth_; }
  void SetColWidth(int width);
  int GridLineWidth() const { return lineWidth_; }
  void SetGridLineWidth(int width);

  // The menu the default context-menu handling opens; not owned.
  TPopupMenu* PopupMenu = nullptr;

  // The cell's rectangle in client coordinates; empty when the cell is not
  // on view or does not exist.
  TRect CellRect(int col, int row);
  // The cell under a client point: col and row are -1 where there is none.
  void MouseToCell(int x, int y, int& col, int& row);
  void InvalidateCell(int col, int row);
  void InvalidateRow(int row) { InvalidateCell(0, row); }
  void Invalidate();
  // Repaints the whole grid at once when it has a window.
  void Repaint();
  TPoint ClientSize();

  // What assistive tools read of the grid; none by default.
  virtual IAccessibleModel* AccessibleModel() { return nullptr; }
  // The child number of a scrolling row for assistive tools, and back; 0
  // and -1 where there is none.
  int RowToChild(int row) const {
    return row >= fixedRows_ && row < rowCount_ ? row - fixedRows_ + 1 : 0;
  }
  int ChildToRow(int child) const {
    return child >= 1 && child < rowCount_ - fixedRows_ + 1 ? child + fixedRows_ - 1 : -1;
  }
  // Whether the grid has the keyboard focus.
  bool Focused() const;
  void NotifyAccessible(TAccEvent event, int child);

  // Draws every cell on view that meets `clip` (client coordinates), with
  // grid lines and the empty area around the cells.
  void Paint(ICanvas& canvas, const TRect& clip);

  bool Dragging() const { return dragObject_ != nullptr; }
  // Starts a drag at once; the pointer's moves and release then go to the
  // drag, not to the mouse hooks, until it ends.
  void BeginDrag();
  void CancelDrag();

  // Real input, from the peer (and tests): (x, y) are client coordinates.
  void UserMouseDown(TMouseButton button, TShiftState shift, int x, int y);
  void UserMouseMove(TShiftState shift, int x, int y);
  void UserMouseUp(TMouseButton button, TShiftState shift, int x, int y);
  void UserDblClick();
  void UserKeyDown(std::uint16_t& key, TShiftState shift);
  // WM_CONTEXTMENU's lParam words; true when a menu was opened.
  bool UserContextMenu(std::uint16_t x, std::uint16_t y);

  // The default handling of keys: Up, Down, Page Up, Page Down, Home and
  // End move the current row.
  void KeyDown(std::uint16_t& key, TShiftState shift) override;

 protected:
  IGridPeer* GridPeer() const;

  virtual void DrawCell(ICanvas& canvas, int col, int row, const TRect& rect, TGridDrawState state);
  // The default press selects the row under a left press.
  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseMove(TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  virtual void DblClick();
  // Supplies the object to drag; the control itself is dragged when none.
  virtual void DoStartDrag(std::unique_ptr<TDragObject>& dragObject);
  // Whether a drop of `source` at (x, y) is taken; the default takes none.
  virtual void DragOver(TDragObject& source, int x, int y, TDragState state, bool& accept);
  virtual void DragDrop(TDragObject& source, int x, int y);
  // The drag has ended, dropped or not.
  virtual void DoEndDrag(bool dropped);
  // The default opens PopupMenu at the message's position; for a request
  // from the keyboard at the grid's top-left corner. False when it opened
  // no menu.
  virtual bool WMContextMenu(TContextMenuMessage& message);

 private:
  int RowTop(int row);
  int MaxTopRow();
  bool InClient(int x, int y);
  void EndDrag(int x, int y, bool drop);

  int rowCount_ = 5;
  int fixedRows_ = 1;
  int row_ = 1;
  int topRow_ = 1;
  int rowHeight_ = 24;
  int colWidth_ = 64;
  int lineWidth_ = 1;
  std::unique_ptr<TDragObject> dragObject_;
  bool dragAccepted_ = false;
};

}  // namespace corvelle
