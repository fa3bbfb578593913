// The form's peer: a top-level window of our own, which closes the program
// (main form) or hides, and keeps the tooltips of the controls on it.

#include "platform/win32/win32_api.h"

#include <commctrl.h>

#include <optional>

#include "framework/win32/peer_base.h"
#include "platform/win32/dpi.h"
#include "platform/win32/handles.h"

namespace corvelle::win32 {
namespace {

class FormPeer final : public OwnWindowPeer {
 public:
  explicit FormPeer(TForm& form) : OwnWindowPeer(form), form_(form) {
    const bool sized = form.Width() > 0 && form.Height() > 0;
    const DWORD style = form.MaximizeBox ? DWORD{WS_OVERLAPPEDWINDOW}
                                         : DWORD{WS_OVERLAPPEDWINDOW} & ~DWORD{WS_MAXIMIZEBOX};
    // Owned by the application's hidden window, the form has no taskbar
    // button of its own: the program lives in the notification area.
    TApplication* application = form.Application();
    const HWND owner = application != nullptr ? ToHwnd(application->Handle) : nullptr;
    CreateOwn({.className = "CorvelleForm",
               .title = form.Caption().c_str(),
               .style = style,
               .parent = owner,
               .x = sized ? form.Left() : CW_USEDEFAULT,
               .y = sized ? form.Top() : CW_USEDEFAULT,
               .width = sized ? form.Width() : CW_USEDEFAULT,
               .height = sized ? form.Height() : CW_USEDEFAULT});
    if (form.Icon != 0) {
      ::SendMessageA(hwnd(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(ToHicon(form.Icon)));
      ::SendMessageA(hwnd(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(ToHicon(form.Icon)));
    }
    ChangedOwn(TChange::Style);
    Changed(TChange::Enabled);
    if (form.Visible()) Changed(TChange::Visible);
  }

  void Changed(TChange what) override {
    if (what == TChange::Visible) {
      ::ShowWindow(hwnd(), form_.Visible() ? SW_SHOW : SW_HIDE);
      return;
    }
    OwnWindowPeer::Changed(what);
  }

  void SetToolHint(HWND tool, const std::string& hint) {
    if (!tooltip_) {
      if (hint.empty()) return;
      tooltip_.reset(::CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr,
                                       WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                                       CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd(), nullptr,
                                       ThisModule(), nullptr));
    }
    std::string text = hint;
    TTTOOLINFOA info{};
    info.cbSize = TTTOOLINFOA_V1_SIZE;
    info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    info.hwnd = hwnd();
    info.uId = reinterpret_cast<UINT_PTR>(tool);
    info.lpszText = text.data();
    ::SendMessageA(tooltip_.get(), TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&info));
    if (!hint.empty()) {
      ::SendMessageA(tooltip_.get(), TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info));
    }
  }

 protected:
  void ChangedOwn(TChange what) override {
    if (what != TChange::Style) return;
    ::SetWindowPos(hwnd(), form_.StayOnTop() ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    std::optional<LResult> result;
    // The framework's handling follows an error of the form's own.
    form_.Guarded([&] { result = form_.WndProc(message, wParam, lParam); });
    if (result) return *result;
    switch (message) {
      case WM_WINDOWPOSCHANGED: ReportBounds(); break;
      case WM_DPICHANGED:
        // The form laid itself out again; its controls take the font of
        // the new DPI.
        SetFonts(MessageFont(LOWORD(wParam)));
        return 0;
      case WM_CLOSE:
        form_.Guarded([&] {
          TApplication* application = form_.Application();
          if (application != nullptr && application->MainForm() == &form_) {
            application->Terminate();
          } else {
            form_.Hide();
          }
        });
        return 0;
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
        if (DispatchKeyDown(form_, wParam)) return 0;
        break;
      default: break;
    }
    return OwnWindowPeer::OnMessage(message, wParam, lParam);
  }

 private:
  // The window's place and client size to the form, as the user or the
  // system left them; a minimised window has none worth keeping.
  void ReportBounds() {
    if (::IsIconic(hwnd())) return;
    RECT window{};
    RECT client{};
    if (!::GetWindowRect(hwnd(), &window) || !::GetClientRect(hwnd(), &client)) return;
    form_.Guarded([&] {
      form_.UserBoundsChanged({window.left, window.top, window.right, window.bottom},
                              {client.right, client.bottom});
    });
  }

  static BOOL CALLBACK SetFontOf(HWND child, LPARAM font) {
    ::SendMessageA(child, WM_SETFONT, static_cast<WPARAM>(font), TRUE);
    return TRUE;
  }

  void SetFonts(HFONT font) {
    ::EnumChildWindows(hwnd(), &SetFontOf, reinterpret_cast<LPARAM>(font));
    ::InvalidateRect(hwnd(), nullptr, TRUE);
  }

  TForm& form_;
  // Owned by the form's window as well; a member, so that it goes before the
  // form's window does.
  UniqueWindow tooltip_;
};

}  // namespace

void ShowHint(TControl& control, HWND window, const std::string& hint) {
  TForm* form = FormOf(control);
  if (form == nullptr || form == &control) return;
  if (auto* peer = dynamic_cast<FormPeer*>(form->Peer())) peer->SetToolHint(window, hint);
}

void RemoveHint(HWND window) {
  if (auto* form = dynamic_cast<FormPeer*>(PeerBase::Of(::GetAncestor(window, GA_ROOT)))) {
    form->SetToolHint(window, "");
  }
}

std::unique_ptr<IControlPeer> MakeFormPeer(TForm& form) { return std::make_unique<FormPeer>(form); }

}  // namespace corvelle::win32
