/*
 * Gives the link label a Win32 child window of its own, placed on the label's parent at the
 * label's bounds. Its font is built from the window's message font, with the label's style on top.
 * It paints the caption itself over the parent's class background, with a focus rectangle around
 * the text while focused. Button releases, and Enter or Space, call the label's MouseUp inside
 * Guarded. WM_GETOBJECT is answered from a TUrlLabelAccessible through a server made on first
 * request. Changed keeps the window's visibility, enablement, bounds and font in step with the
 * label.
 */
#include "ui/win32/url_label_peer.h"

#include "platform/win32/win32_api.h"

#include <memory>

#include "framework/win32/accessible_object.h"
#include "framework/win32/gdi_canvas.h"
#include "framework/win32/shift_state.h"
#include "platform/win32/dpi.h"
#include "platform/win32/handle_cast.h"
#include "platform/win32/handles.h"
#include "platform/win32/window_base.h"
#include "ui/url_label_accessible.h"

namespace corvelle::win32 {
namespace {

class UrlLabelPeer final : public WindowBase, public IControlPeer {
 public:
  explicit UrlLabelPeer(TQvURLLabel& label) : label_(label) {
    TControl* parent = label.Parent();
    const HWND parentWindow = parent != nullptr ? ToHwnd(parent->Handle()) : nullptr;
    Create({.className = "CorvelleLinkLabel",
            .title = label.Caption().c_str(),
            .style = WS_CHILD | WS_TABSTOP | (label.Visible() ? WS_VISIBLE : 0u),
            .parent = parentWindow,
            .x = label.Left(),
            .y = label.Top(),
            .width = label.Width(),
            .height = label.Height()});
    // The base font is read from the new window, and the label's style is then built over it.
    base_ = MessageFontFor(hwnd());
    MakeFont();
  }
  ~UrlLabelPeer() override {
    accessible_.reset();
    Destroy();
  }

  WindowHandle Handle() const override { return FromHwnd(hwnd()); }

  void Changed(TChange what) override {
    switch (what) {
      // SW_SHOWNA shows the window without activating it.
      case TChange::Visible: ::ShowWindow(hwnd(), label_.Visible() ? SW_SHOWNA : SW_HIDE); break;
      case TChange::Enabled: ::EnableWindow(hwnd(), label_.Enabled()); break;
      case TChange::Bounds:
        ::MoveWindow(hwnd(), label_.Left(), label_.Top(), label_.Width(), label_.Height(), TRUE);
        break;
      case TChange::Font:
        MakeFont();
        ::InvalidateRect(hwnd(), nullptr, TRUE);
        break;
      // Any other change simply repaints the whole window.
      default: ::InvalidateRect(hwnd(), nullptr, TRUE); break;
    }
  }

 private:
  void MakeFont() {
    LOGFONTA description{};
    ::GetObjectA(base_, sizeof description, &description);
    const TFontStyle& style = label_.Font().Style;
    description.lfUnderline = style.Underline ? TRUE : FALSE;
    description.lfItalic = style.Italic ? TRUE : FALSE;
    if (style.Bold) description.lfWeight = FW_BOLD;
    // font_ takes the newly made font in place of the last one.
    font_.reset(::CreateFontIndirectA(&description));
  }

  void Paint() {
    PAINTSTRUCT paint{};
    const HDC dc = ::BeginPaint(hwnd(), &paint);
    if (dc == nullptr) return;
    RECT client{};
    ::GetClientRect(hwnd(), &client);
    // Transparent: the parent's own background shows through.
    const HWND parent = ::GetParent(hwnd());
    // The parent's class brush is used if it has one, otherwise the button-face colour.
    auto brush = reinterpret_cast<HBRUSH>(::GetClassLongPtrA(parent, GCLP_HBRBACKGROUND));
    ::FillRect(dc, &client, brush != nullptr ? brush : ::GetSysColorBrush(COLOR_BTNFACE));
    {
      // The block limits the font selection so that it ends before EndPaint.
      const SelectedObject font(dc, font_.get());
      ::SetBkMode(dc, TRANSPARENT);
      // The user's own link colour where high contrast is on.
      ::SetTextColor(dc, HighContrastOn() ? ::GetSysColor(COLOR_HOTLIGHT) : label_.Font().Color);
      ::DrawTextA(dc, label_.Caption().c_str(), -1, &client, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
      // The focus rectangle is sized by measuring the caption with DT_CALCRECT and clipping it to
      // the client area. Text and background are set to black and white before it is drawn.
      if (::GetFocus() == hwnd()) {
        RECT text = client;
        ::DrawTextA(dc, label_.Caption().c_str(), -1, &text,
                    DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
        ::IntersectRect(&text, &text, &client);
        ::SetTextColor(dc, RGB(0, 0, 0));
        ::SetBkColor(dc, RGB(255, 255, 255));
        ::DrawFocusRect(dc, &text);
      }
    }
    ::EndPaint(hwnd(), &paint);
  }

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_PAINT: Paint(); return 0;
      // Erasing is skipped because Paint fills the background itself.
      case WM_ERASEBKGND: return 1;
      // The window's font, for its DPI: the label's style goes on top.
      case WM_SETFONT:
        // A null font keeps the current base, but the styled font is rebuilt either way. A nonzero
        // low word of lParam asks for a repaint.
        if (wParam != 0) base_ = reinterpret_cast<HFONT>(wParam);
        MakeFont();
        if (LOWORD(lParam) != 0) ::InvalidateRect(hwnd(), nullptr, TRUE);
        return 0;
      case WM_SETCURSOR:
        ::SetCursor(
            ::LoadCursorA(nullptr, label_.Cursor() == TCursor::crHandPoint ? IDC_HAND : IDC_ARROW));
        // Returning TRUE tells the system the cursor has been set.
        return TRUE;
      case WM_SETFOCUS:
      // Focus changes repaint so the focus rectangle is drawn or removed.
      case WM_KILLFOCUS: ::InvalidateRect(hwnd(), nullptr, TRUE); return 0;
      case WM_GETDLGCODE: return DLGC_WANTCHARS;
      case WM_GETOBJECT: {
        // The server is made on the first query and kept for later ones.
        if (!accessible_) accessible_ = std::make_unique<AccessibleServer>(model_);
        // A zero answer falls back to default handling.
        if (const LRESULT answer = accessible_->Answer(hwnd(), wParam, lParam)) return answer;
        return Default(message, wParam, lParam);
      }
      case WM_KEYDOWN:
        // Enter and Space open the address, as a click does.
        if (wParam == VK_RETURN || wParam == VK_SPACE) {
          label_.Guarded([&] { label_.MouseUp(TMouseButton::mbLeft, {}, 0, 0); });
          return 0;
        }
        return Default(message, wParam, lParam);
      // A press only takes focus; the action comes on release.
      case WM_LBUTTONDOWN: ::SetFocus(hwnd()); return 0;
      case WM_LBUTTONUP: Release(TMouseButton::mbLeft, wParam, lParam); return 0;
      case WM_RBUTTONUP: Release(TMouseButton::mbRight, wParam, lParam); return 0;
      case WM_MBUTTONUP: Release(TMouseButton::mbMiddle, wParam, lParam); return 0;
      default: return Default(message, wParam, lParam);
    }
  }

  void Release(TMouseButton button, WPARAM keys, LPARAM point) {
    // Coordinates are signed 16-bit values, so releases left of or above the window give negative
    // positions.
    const int x = static_cast<short>(LOWORD(point));
    const int y = static_cast<short>(HIWORD(point));
    label_.Guarded([&] { label_.MouseUp(button, MouseShiftState(keys), x, y); });
  }

  TQvURLLabel& label_;
  // The message font the label's own is made from; not owned.
  HFONT base_ = nullptr;
  UniqueFont font_;
  TUrlLabelAccessible model_{label_};
  std::unique_ptr<AccessibleServer> accessible_;
};

}  // namespace

std::unique_ptr<IControlPeer> CreateUrlLabelPeer(TQvURLLabel& label) {
  return std::make_unique<UrlLabelPeer>(label);
}

}  // namespace corvelle::win32
