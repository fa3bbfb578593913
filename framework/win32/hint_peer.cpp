/*
 * Gives a THintWindow a topmost tool window that draws its caption in the system's info-tip
 * colours. Changed moves, shows or repaints the window, and it never activates it. CalcHintRect
 * wraps the text in the same GUI font that Paint draws with, then adds room for the border. Hit
 * tests return HTTRANSPARENT, so mouse input passes to the window beneath.
 */
#include "framework/win32/hint_peer.h"

#include "platform/win32/win32_api.h"

#include <string>

#include "framework/win32/gdi_canvas.h"
#include "platform/win32/dpi.h"
#include "platform/win32/handle_cast.h"
#include "platform/win32/handles.h"
#include "platform/win32/window_base.h"

namespace corvelle::win32 {
namespace {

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
      // HWND_TOPMOST is given again on each move, so the hint stays above other windows.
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
  // DT_CALCRECT with DT_WORDBREAK wraps at maxWidth and sets right and bottom to the text's
  // extent. At 144 DPI, 8 and 4 scale to 12 and 6, so text of 200 by 30 gives 212 by 36.
  TRect CalcHintRect(int maxWidth, std::string_view text) override {
    const WindowDc dc(hwnd());
    const SelectedObject font(dc.get(), GuiFont(hwnd()));
    RECT r{0, 0, maxWidth, 0};
    ::DrawTextA(dc.get(), text.data(), static_cast<int>(text.size()), &r,
                DT_CALCRECT | DT_NOPREFIX | DT_WORDBREAK);
    // Room for the border and a little air around the text.
    const int dpi = WindowDpi(hwnd());
    return {0, 0, r.right + ::MulDiv(8, dpi, USER_DEFAULT_SCREEN_DPI),
            r.bottom + ::MulDiv(4, dpi, USER_DEFAULT_SCREEN_DPI)};
  }

 protected:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_NCHITTEST: return HTTRANSPARENT;
      // A click does not activate the hint.
      case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
      case WM_PAINT: Paint(); return 0;
      default: return Default(message, wParam, lParam);
    }
  }

 private:
  void Paint() {
    PAINTSTRUCT ps{};
    HDC dc = ::BeginPaint(hwnd(), &ps);
    {
      RECT r{};
      ::GetClientRect(hwnd(), &r);
      ::FillRect(dc, &r, ::GetSysColorBrush(COLOR_INFOBK));
      const SelectedObject font(dc, GuiFont(hwnd()));
      ::SetBkMode(dc, TRANSPARENT);
      ::SetTextColor(dc, ::GetSysColor(COLOR_INFOTEXT));
      // Fixed, unscaled insets, unlike the scaled air in CalcHintRect.
      r.left += 3;
      r.top += 1;
      const std::string& text = hint_.Caption();
      ::DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_NOPREFIX | DT_WORDBREAK);
    }
    ::EndPaint(hwnd(), &ps);
  }

  THintWindow& hint_;
};

}  // namespace

std::unique_ptr<IControlPeer> MakeHintPeer(THintWindow& hint) {
  return std::make_unique<HintPeer>(hint);
}

}  // namespace corvelle::win32
