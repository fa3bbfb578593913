// The grid's window: a window of our own that paints through the grid's
// drawing calls on a GDI canvas (off screen first, so rows do not flicker)
// and turns mouse and key input into the grid's user events.

#include "framework/win32/grid_peer.h"

#include "platform/win32/win32_api.h"

#include <string_view>

#include "framework/win32/accessible_object.h"
#include "framework/win32/gdi_canvas.h"
#include "framework/win32/shift_state.h"
#include "platform/win32/handle_cast.h"
#include "platform/win32/handles.h"
#include "platform/win32/window_base.h"

namespace corvelle::win32 {
namespace {

// The low and high words of the lParam are cast through short, so a point left of or above the
// client area, which still arrives while the mouse is captured, comes out negative: a low word of
// 0xFFFF gives -1, not 65535.
int X(LPARAM lParam) { return static_cast<short>(LOWORD(lParam)); }
int Y(LPARAM lParam) { return static_cast<short>(HIWORD(lParam)); }

// Calls pass both ways. The grid asks through IGridPeer for sizes, invalidation, text widths and
// the cursor. Window messages become the grid's User* calls, each run through Guard.
class GridPeer final : public WindowBase, public IControlPeer, public IGridPeer {
 public:
  explicit GridPeer(TDrawGrid& grid) : grid_(grid) {
    // With no parent window, the style below adds WS_POPUP, because a child window cannot be
    // created without one.
    HWND parent = grid.Parent() != nullptr ? ToHwnd(grid.Parent()->Handle()) : nullptr;
    Create({.className = "CorvelleGrid",
            .exStyle = WS_EX_CLIENTEDGE,
            .style = WS_CHILD | WS_VSCROLL | WS_TABSTOP | WS_CLIPSIBLINGS |
                     (grid.Visible() ? WS_VISIBLE : 0u) | (parent == nullptr ? WS_POPUP : 0u),
            .parent = parent,
            .x = grid.Left(),
            .y = grid.Top(),
            .width = grid.Width(),
            .height = grid.Height(),
            .classStyle = CS_DBLCLKS});
    // UpdateScroll returns early while there is no window, so it only takes effect here, once
    // Create has run.
    UpdateScroll();
  }
  // The accessible server is released before the window it answers for is destroyed.
  ~GridPeer() override {
    accessible_.reset();
    Destroy();
  }

  WindowHandle Handle() const override { return FromHwnd(hwnd()); }
  // SW_SHOWNA shows the grid without activating it. The bounds repaint as they move. A change of
  // range re-reads the scroll info. Other changes are ignored.
  void Changed(TChange what) override {
    switch (what) {
      case TChange::Visible: ::ShowWindow(hwnd(), grid_.Visible() ? SW_SHOWNA : SW_HIDE); break;
      case TChange::Enabled: ::EnableWindow(hwnd(), grid_.Enabled()); break;
      case TChange::Bounds:
        ::MoveWindow(hwnd(), grid_.Left(), grid_.Top(), grid_.Width(), grid_.Height(), TRUE);
        break;
      case TChange::Range: UpdateScroll(); break;
      default: break;
    }
  }

  // The client rectangle always starts at 0,0, so right and bottom are the width and height.
  TPoint ClientSize() override {
    RECT r{};
    ::GetClientRect(hwnd(), &r);
    return {r.right, r.bottom};
  }
  // No erase is asked for: WM_ERASEBKGND is skipped anyway, and Paint fills the background itself.
  void InvalidateRect(const TRect& rect) override {
    const RECT r = ToRECT(rect);
    ::InvalidateRect(hwnd(), &r, FALSE);
  }
  // UpdateWindow sends WM_PAINT at once, so the grid is redrawn before this returns.
  void Repaint() override {
    ::InvalidateRect(hwnd(), nullptr, FALSE);
    ::UpdateWindow(hwnd());
  }
  // Measures in the same GUI font that Paint hands to the canvas, so widths match the drawn text.
  int TextWidth(std::string_view text) override {
    const WindowDc dc(hwnd());
    const SelectedObject font(dc.get(), GuiFont(hwnd()));
    SIZE size{};
    ::GetTextExtentPoint32A(dc.get(), text.data(), static_cast<int>(text.size()), &size);
    return size.cx;
  }
  TPoint ClientToScreen(TPoint point) override {
    POINT p{point.x, point.y};
    ::ClientToScreen(hwnd(), &p);
    return {p.x, p.y};
  }
  TPoint ScreenToClient(TPoint point) override {
    POINT p{point.x, point.y};
    ::ScreenToClient(hwnd(), &p);
    return {p.x, p.y};
  }
  std::optional<TPoint> CursorPos() override {
    POINT p{};
    if (!::GetCursorPos(&p)) return std::nullopt;
    return TPoint{p.x, p.y};
  }
  TRect WindowRect() override {
    RECT r{};
    ::GetWindowRect(hwnd(), &r);
    return {r.left, r.top, r.right, r.bottom};
  }
  // True only when the active window is the grid's top-level ancestor, that is, its form.
  bool FormActive() override {
    HWND active = ::GetActiveWindow();
    return active != nullptr && active == ::GetAncestor(hwnd(), GA_ROOT);
  }
  // While dragging, the cursor shows whether a drop is accepted. WM_SETCURSOR then returns TRUE,
  // so the system does not replace that cursor.
  void DragFeedback(bool dragging, bool accepted) override {
    if (!dragging) {
      ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
      return;
    }
    ::SetCursor(::LoadCursorA(nullptr, accepted ? IDC_SIZENS : IDC_NO));
  }
  bool Focused() override { return hwnd() != nullptr && ::GetFocus() == hwnd(); }
  void AccessibleEvent(TAccEvent event, int child) override {
    NotifyAccessible(hwnd(), event, child);
  }

 protected:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_PAINT: Paint(); return 0;
      // Claims the background is erased. Paint fills it in the off-screen buffer, and an erase
      // here would show the window colour before the rows.
      case WM_ERASEBKGND: return 1;
      // The grid adapts to the new size first, because the page of the scroll bar depends on it.
      case WM_SIZE:
        Guard([&] { grid_.ClientResized(); });
        UpdateScroll();
        ::InvalidateRect(hwnd(), nullptr, FALSE);
        return 0;
      // Tab is not asked for, so MoveFocusByTab in the message loop moves the focus out of the
      // grid.
      case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
      // Repaints the current row, so its look follows the focus.
      case WM_SETFOCUS:
        Guard([&] {
          grid_.InvalidateRow(grid_.Row());
          // The system reports the window's focus; the row's follows it.
          if (grid_.AccessibleModel() != nullptr && grid_.RowToChild(grid_.Row()) > 0) {
            NotifyAccessible(hwnd(), TAccEvent::Focus, grid_.RowToChild(grid_.Row()));
          }
        });
        break;
      case WM_KILLFOCUS: Guard([&] { grid_.InvalidateRow(grid_.Row()); }); break;
      // The server is made on the first request, and only when there is a model. An answer of 0
      // falls through to Default.
      case WM_GETOBJECT: {
        IAccessibleModel* model = grid_.AccessibleModel();
        if (model == nullptr) break;
        if (!accessible_) accessible_ = std::make_unique<AccessibleServer>(*model);
        if (const LRESULT answer = accessible_->Answer(hwnd(), wParam, lParam)) return answer;
        break;
      }
      case WM_LBUTTONDOWN: Press(TMouseButton::mbLeft, wParam, lParam); return 0;
      case WM_RBUTTONDOWN:
      // With CS_DBLCLKS, the second press of a double click arrives as a DBLCLK message; for these
      // buttons it counts as another press.
      case WM_RBUTTONDBLCLK: Press(TMouseButton::mbRight, wParam, lParam); return 0;
      case WM_MBUTTONDOWN:
      case WM_MBUTTONDBLCLK: Press(TMouseButton::mbMiddle, wParam, lParam); return 0;
      // Focus and capture are taken as in Press, but the grid is told of a double click, not a
      // press.
      case WM_LBUTTONDBLCLK:
        ::SetFocus(hwnd());
        ::SetCapture(hwnd());
        Guard([&] { grid_.UserDblClick(); });
        return 0;
      case WM_LBUTTONUP: Release(TMouseButton::mbLeft, wParam, lParam); return 0;
      case WM_RBUTTONUP:
        Release(TMouseButton::mbRight, wParam, lParam);
        // The default processing turns it into WM_CONTEXTMENU.
        return Default(message, wParam, lParam);
      case WM_MBUTTONUP: Release(TMouseButton::mbMiddle, wParam, lParam); return 0;
      case WM_MOUSEMOVE:
        Guard([&] { grid_.UserMouseMove(MouseShiftState(wParam), X(lParam), Y(lParam)); });
        return 0;
      case WM_CAPTURECHANGED:
        // Any capture change that does not hand the capture to this window, ReleaseCapture in
        // Release included, calls CancelDrag. Release therefore lets go only after UserMouseUp has
        // run.
        if (reinterpret_cast<HWND>(lParam) != hwnd()) Guard([&] { grid_.CancelDrag(); });
        return 0;
      case WM_SETCURSOR:
        if (grid_.Dragging()) return TRUE;
        break;
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN: {
        // A key that reads zero after UserKeyDown counts as taken and skips Default.
        // DispatchKeyDown uses the same test.
        auto key = static_cast<std::uint16_t>(wParam);
        Guard([&] { grid_.UserKeyDown(key, CurrentShiftState()); });
        if (key == 0) return 0;
        break;
      }
      case WM_CONTEXTMENU:
        // These coordinates are screen coordinates, unlike those of the mouse messages.
        Guard([&] { grid_.UserContextMenu(LOWORD(lParam), HIWORD(lParam)); });
        return 0;
      case WM_VSCROLL: Scroll(LOWORD(wParam)); return 0;
      case WM_MOUSEWHEEL: {
        // One notch is WHEEL_DELTA, 120: a delta of 240 gives 2 and -120 gives -1. Integer
        // division drops partial deltas, so 60 gives 0.
        const int notches = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
        Guard([&] { grid_.WheelScroll(notches); });
        UpdateScroll();
        return 0;
      }
      default: break;
    }
    return Default(message, wParam, lParam);
  }

 private:
  template <typename Work>
  void Guard(Work&& work) {
    grid_.Guarded(std::forward<Work>(work));
  }

  // Capture keeps moves and the release coming here when the mouse leaves the window.
  void Press(TMouseButton button, WPARAM wParam, LPARAM lParam) {
    ::SetFocus(hwnd());
    ::SetCapture(hwnd());
    Guard([&] { grid_.UserMouseDown(button, MouseShiftState(wParam), X(lParam), Y(lParam)); });
  }
  // Capture is released only when no button is still held: releasing the left button while the
  // right is down keeps it.
  void Release(TMouseButton button, WPARAM wParam, LPARAM lParam) {
    Guard([&] { grid_.UserMouseUp(button, MouseShiftState(wParam), X(lParam), Y(lParam)); });
    // The release may have ended a drag that the loss of capture would
    // otherwise cancel; it goes after the release is handled.
    if ((wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) == 0 && ::GetCapture() == hwnd()) {
      ::ReleaseCapture();
    }
  }

  // The whole client gets an off-screen bitmap, but only rcPaint is filled, painted and copied. If
  // BeginPaint fails or the client has no area, nothing is drawn, yet EndPaint still runs.
  void Paint() {
    PAINTSTRUCT ps{};
    HDC screen = ::BeginPaint(hwnd(), &ps);
    const TPoint size = ClientSize();
    if (screen != nullptr && size.x > 0 && size.y > 0) {
      const UniqueMemoryDc buffer(::CreateCompatibleDC(screen));
      const UniqueBitmap pixels(::CreateCompatibleBitmap(screen, size.x, size.y));
      // Declared last, so it is destroyed first, before the bitmap and the DC.
      const SelectedObject drawnOn(buffer.get(), pixels.get());
      ::FillRect(buffer.get(), &ps.rcPaint, ::GetSysColorBrush(COLOR_WINDOW));
      {
        GdiCanvas canvas(buffer.get(), GuiFont(hwnd()));
        const TRect clip{ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right, ps.rcPaint.bottom};
        Guard([&] { grid_.Paint(canvas, clip); });
      }
      ::BitBlt(screen, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
               ps.rcPaint.bottom - ps.rcPaint.top, buffer.get(), ps.rcPaint.left, ps.rcPaint.top,
               SRCCOPY);
    }
    ::EndPaint(hwnd(), &ps);
  }

  // With max 99 and page 20, the thumb covers 20 of 100 units and the position runs from 0 to 80.
  void UpdateScroll() {
    if (hwnd() == nullptr) return;
    const TGridScrollInfo scroll = grid_.ScrollInfo();
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    // The bar stays, disabled while every row fits: the column beside it
    // keeps one width, and no title runs under a bar that comes and goes.
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    info.nMin = 0;
    info.nMax = scroll.max;
    info.nPage = static_cast<UINT>(scroll.page);
    info.nPos = scroll.position;
    ::SetScrollInfo(hwnd(), SB_VERT, &info, TRUE);
  }

  // SB_TOP, SB_BOTTOM and SB_ENDSCROLL reach the default case and do nothing. The line and page
  // codes send position 0.
  void Scroll(WORD code) {
    TScrollCode action = TScrollCode::scPosition;
    int position = 0;
    switch (code) {
      case SB_LINEUP: action = TScrollCode::scLineUp; break;
      case SB_LINEDOWN: action = TScrollCode::scLineDown; break;
      case SB_PAGEUP: action = TScrollCode::scPageUp; break;
      case SB_PAGEDOWN: action = TScrollCode::scPageDown; break;
      case SB_THUMBTRACK:
      case SB_THUMBPOSITION: {
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        // The 32-bit track position is read because the 16-bit HIWORD of wParam stops at 65535.
        info.fMask = SIF_TRACKPOS;
        ::GetScrollInfo(hwnd(), SB_VERT, &info);
        position = info.nTrackPos;
        break;
      }
      default: return;
    }
    Guard([&] { grid_.Scroll(action, position); });
    UpdateScroll();
  }

  TDrawGrid& grid_;
  // Null until the first WM_GETOBJECT that finds an accessible model.
  std::unique_ptr<AccessibleServer> accessible_;
};

}  // namespace

// The class is in an anonymous namespace, so this is the only way to build one from outside the
// file.
std::unique_ptr<IControlPeer> MakeGridPeer(TDrawGrid& grid) {
  return std::make_unique<GridPeer>(grid);
}

}  // namespace corvelle::win32
