// The grid's window: a window of our own that paints through the grid's
// drawing calls on a GDI canvas (off screen first, so rows do not flicker)
// and turns mouse and key input into the grid's user events. The hint
// window: a borderless popup that never takes the focus or the mouse.

#include "framework/win32/grid_peer.h"

#include "platform/win32/win32_api.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "framework/forms.h"
#include "framework/grid.h"
#include "framework/hint_window.h"
#include "framework/win32/resource_images.h"
#include "platform/win32/handle_cast.h"
#include "platform/win32/window_base.h"

namespace corvelle::win32 {
namespace {

HFONT GuiFont() { return static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)); }

TShiftState MouseShift(WPARAM wParam) {
  TShiftState shift;
  if ((wParam & MK_SHIFT) != 0) shift.Include(TShiftStateElement::ssShift);
  if ((wParam & MK_CONTROL) != 0) shift.Include(TShiftStateElement::ssCtrl);
  if (::GetKeyState(VK_MENU) < 0) shift.Include(TShiftStateElement::ssAlt);
  if ((wParam & MK_LBUTTON) != 0) shift.Include(TShiftStateElement::ssLeft);
  if ((wParam & MK_RBUTTON) != 0) shift.Include(TShiftStateElement::ssRight);
  if ((wParam & MK_MBUTTON) != 0) shift.Include(TShiftStateElement::ssMiddle);
  return shift;
}

TShiftState KeyShift() {
  TShiftState shift;
  if (::GetKeyState(VK_SHIFT) < 0) shift.Include(TShiftStateElement::ssShift);
  if (::GetKeyState(VK_CONTROL) < 0) shift.Include(TShiftStateElement::ssCtrl);
  if (::GetKeyState(VK_MENU) < 0) shift.Include(TShiftStateElement::ssAlt);
  return shift;
}

int X(LPARAM lParam) { return static_cast<short>(LOWORD(lParam)); }
int Y(LPARAM lParam) { return static_cast<short>(HIWORD(lParam)); }

RECT ToRECT(const TRect& r) { return {r.left, r.top, r.right, r.bottom}; }

class GdiCanvas final : public ICanvas {
 public:
  explicit GdiCanvas(HDC dc) : dc_(dc) {
    ::SelectObject(dc_, GuiFont());
    ::SetBkMode(dc_, TRANSPARENT);
    ::SetTextColor(dc_, ::GetSysColor(COLOR_WINDOWTEXT));
  }
  void SetBrushColor(TSystemColor color) override {
    brush_ = ::GetSysColorBrush(static_cast<int>(color));
  }
  void SetFontColor(TSystemColor color) override {
    ::SetTextColor(dc_, ::GetSysColor(static_cast<int>(color)));
  }
  void FillRect(const TRect& rect) override {
    const RECT r = ToRECT(rect);
    ::FillRect(dc_, &r, brush_);
  }
  void DrawBitmapAnd(std::string_view name, const TRect& rect) override {
    HBITMAP bitmap = ResourceBitmap(name);
    if (bitmap == nullptr) return;
    BITMAP info{};
    ::GetObjectA(bitmap, sizeof info, &info);
    const UniqueMemoryDc source(::CreateCompatibleDC(dc_));
    HGDIOBJ old = ::SelectObject(source.get(), bitmap);
    ::StretchBlt(dc_, rect.left, rect.top, rect.Width(), rect.Height(), source.get(), 0, 0,
                 info.bmWidth, info.bmHeight, SRCAND);
    ::SelectObject(source.get(), old);
  }
  void DrawIcon(IconHandle icon, const TRect& rect) override {
    ::DrawIconEx(dc_, rect.left, rect.top, ToHicon(icon), rect.Width(), rect.Height(), 0, nullptr,
                 DI_NORMAL);
  }
  void TextRect(const TRect& clip, int x, int y, std::string_view text) override {
    const RECT r = ToRECT(clip);
    ::ExtTextOutA(dc_, x, y, ETO_CLIPPED, &r, text.data(), static_cast<UINT>(text.size()), nullptr);
  }
  int TextWidth(std::string_view text) override {
    SIZE size{};
    ::GetTextExtentPoint32A(dc_, text.data(), static_cast<int>(text.size()), &size);
    return size.cx;
  }

 private:
  HDC dc_;
  HBRUSH brush_ = ::GetSysColorBrush(COLOR_WINDOW);
};

class GridPeer final : public WindowBase, public IControlPeer, public IGridPeer {
 public:
  explicit GridPeer(TDrawGrid& grid) : grid_(grid) {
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
    UpdateScroll();
  }
  ~GridPeer() override { Destroy(); }

  WindowHandle Handle() const override { return FromHwnd(hwnd()); }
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

  TPoint ClientSize() override {
    RECT r{};
    ::GetClientRect(hwnd(), &r);
    return {r.right, r.bottom};
  }
  void InvalidateRect(const TRect& rect) override {
    const RECT r = ToRECT(rect);
    ::InvalidateRect(hwnd(), &r, FALSE);
  }
  void Repaint() override {
    ::InvalidateRect(hwnd(), nullptr, FALSE);
    ::UpdateWindow(hwnd());
  }
  int TextWidth(std::string_view text) override {
    HDC dc = ::GetDC(hwnd());
    HGDIOBJ old = ::SelectObject(dc, GuiFont());
    SIZE size{};
    ::GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &size);
    ::SelectObject(dc, old);
    ::ReleaseDC(hwnd(), dc);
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
  bool FormActive() override {
    HWND active = ::GetActiveWindow();
    return active != nullptr && active == ::GetAncestor(hwnd(), GA_ROOT);
  }
  void DragFeedback(bool dragging, bool accepted) override {
    if (!dragging) {
      ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
      return;
    }
    ::SetCursor(::LoadCursorA(nullptr, accepted ? IDC_SIZENS : IDC_NO));
  }

 protected:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_PAINT: Paint(); return 0;
      case WM_ERASEBKGND: return 1;
      case WM_SIZE:
        Guard([&] { grid_.SetTopRow(grid_.TopRow()); });
        UpdateScroll();
        ::InvalidateRect(hwnd(), nullptr, FALSE);
        return 0;
      case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
      case WM_SETFOCUS:
      case WM_KILLFOCUS: Guard([&] { grid_.InvalidateRow(grid_.Row()); }); break;
      case WM_LBUTTONDOWN: Press(TMouseButton::mbLeft, wParam, lParam); return 0;
      case WM_RBUTTONDOWN:
      case WM_RBUTTONDBLCLK: Press(TMouseButton::mbRight, wParam, lParam); return 0;
      case WM_MBUTTONDOWN:
      case WM_MBUTTONDBLCLK: Press(TMouseButton::mbMiddle, wParam, lParam); return 0;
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
        Guard([&] { grid_.UserMouseMove(MouseShift(wParam), X(lParam), Y(lParam)); });
        return 0;
      case WM_CAPTURECHANGED:
        if (reinterpret_cast<HWND>(lParam) != hwnd()) Guard([&] { grid_.CancelDrag(); });
        return 0;
      case WM_SETCURSOR:
        if (grid_.Dragging()) return TRUE;
        break;
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN: {
        auto key = static_cast<std::uint16_t>(wParam);
        Guard([&] { grid_.UserKeyDown(key, KeyShift()); });
        if (key == 0) return 0;
        break;
      }
      case WM_CONTEXTMENU:
        Guard([&] { grid_.UserContextMenu(LOWORD(lParam), HIWORD(lParam)); });
        return 0;
      case WM_VSCROLL: Scroll(LOWORD(wParam)); return 0;
      case WM_MOUSEWHEEL: {
        const int notches = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
        Guard([&] { grid_.SetTopRow(grid_.TopRow() - 3 * notches); });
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

  void Press(TMouseButton button, WPARAM wParam, LPARAM lParam) {
    ::SetFocus(hwnd());
    ::SetCapture(hwnd());
    Guard([&] { grid_.UserMouseDown(button, MouseShift(wParam), X(lParam), Y(lParam)); });
  }
  void Release(TMouseButton button, WPARAM wParam, LPARAM lParam) {
    Guard([&] { grid_.UserMouseUp(button, MouseShift(wParam), X(lParam), Y(lParam)); });
    // The release may have ended a drag that the loss of capture would
    // otherwise cancel; it goes after the release is handled.
    if ((wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) == 0 && ::GetCapture() == hwnd()) {
      ::ReleaseCapture();
    }
  }

  void Paint() {
    PAINTSTRUCT ps{};
    HDC screen = ::BeginPaint(hwnd(), &ps);
    const TPoint size = ClientSize();
    if (screen != nullptr && size.x > 0 && size.y > 0) {
      const UniqueMemoryDc buffer(::CreateCompatibleDC(screen));
      const UniqueBitmap pixels(::CreateCompatibleBitmap(screen, size.x, size.y));
      HGDIOBJ old = ::SelectObject(buffer.get(), pixels.get());
      ::FillRect(buffer.get(), &ps.rcPaint, ::GetSysColorBrush(COLOR_WINDOW));
      {
        GdiCanvas canvas(buffer.get());
        const TRect clip{ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right, ps.rcPaint.bottom};
        Guard([&] { grid_.Paint(canvas, clip); });
      }
      ::BitBlt(screen, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
               ps.rcPaint.bottom - ps.rcPaint.top, buffer.get(), ps.rcPaint.left, ps.rcPaint.top,
               SRCCOPY);
      ::SelectObject(buffer.get(), old);
    }
    ::EndPaint(hwnd(), &ps);
  }

  void UpdateScroll() {
    if (hwnd() == nullptr) return;
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    const int scrolling = grid_.RowCount() - grid_.FixedRows();
    info.nMin = 0;
    info.nMax = std::max(0, scrolling - 1);
    info.nPage = static_cast<UINT>(grid_.VisibleRowCount());
    info.nPos = grid_.TopRow() - grid_.FixedRows();
    ::SetScrollInfo(hwnd(), SB_VERT, &info, TRUE);
  }

  void Scroll(WORD code) {
    int top = grid_.TopRow();
    const int page = grid_.VisibleRowCount();
    switch (code) {
      case SB_LINEUP: --top; break;
      case SB_LINEDOWN: ++top; break;
      case SB_PAGEUP: top -= page; break;
      case SB_PAGEDOWN: top += page; break;
      case SB_THUMBTRACK:
      case SB_THUMBPOSITION: {
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_TRACKPOS;
        ::GetScrollInfo(hwnd(), SB_VERT, &info);
        top = grid_.FixedRows() + info.nTrackPos;
        break;
      }
      default: return;
    }
    Guard([&] { grid_.SetTopRow(top); });
    UpdateScroll();
  }

  TDrawGrid& grid_;
};

class HintPeer final : public WindowBase, public IControlPeer, public IHintWindowPeer {
 public:
  explicit HintPeer(THintWindow& hint) : hint_(hint) {
    Create({.className = "CorvelleHint",
            .exStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE,
            .style = WS_POPUP | WS_BORDER});
  }
  ~HintPeer() override { Destroy(); }

  WindowHandle Handle() const override { return FromHwnd(hwnd()); }
  void Changed(TChange what) override {
    switch (what) {
      case TChange::Caption: ::InvalidateRect(hwnd(), nullptr, TRUE); break;
      case TChange::Bounds:
        ::SetWindowPos(hwnd(), HWND_TOPMOST, hint_.Left(), hint_.Top(), hint_.Width(),
                       hint_.Height(), SWP_NOACTIVATE);
        break;
      case TChange::Visible:
        ::ShowWindow(hwnd(), hint_.Visible() ? SW_SHOWNOACTIVATE : SW_HIDE);
        break;
      default: break;
    }
  }
  TRect CalcHintRect(int maxWidth, std::string_view text) override {
    HDC dc = ::GetDC(hwnd());
    HGDIOBJ old = ::SelectObject(dc, GuiFont());
    RECT r{0, 0, maxWidth, 0};
    ::DrawTextA(dc, text.data(), static_cast<int>(text.size()), &r,
                DT_CALCRECT | DT_NOPREFIX | DT_WORDBREAK);
    ::SelectObject(dc, old);
    ::ReleaseDC(hwnd(), dc);
    // Room for the border and a little air around the text.
    return {0, 0, r.right + 8, r.bottom + 4};
  }

 protected:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_NCHITTEST: return HTTRANSPARENT;
      case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
      case WM_PAINT: {
        PAINTSTRUCT ps{};
        HDC dc = ::BeginPaint(hwnd(), &ps);
        RECT r{};
        ::GetClientRect(hwnd(), &r);
        ::FillRect(dc, &r, ::GetSysColorBrush(COLOR_INFOBK));
        ::SelectObject(dc, GuiFont());
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, ::GetSysColor(COLOR_INFOTEXT));
        r.left += 3;
        r.top += 1;
        const std::string& text = hint_.Caption();
        ::DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r,
                    DT_NOPREFIX | DT_WORDBREAK);
        ::EndPaint(hwnd(), &ps);
        return 0;
      }
      default: return Default(message, wParam, lParam);
    }
  }

 private:
  THintWindow& hint_;
};

}  // namespace

std::unique_ptr<IControlPeer> CreateGridPeer(TControl& control) {
  if (auto* grid = dynamic_cast<TDrawGrid*>(&control)) return std::make_unique<GridPeer>(*grid);
  if (auto* hint = dynamic_cast<THintWindow*>(&control)) return std::make_unique<HintPeer>(*hint);
  return nullptr;
}

}  // namespace corvelle::win32
