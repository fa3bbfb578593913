// The base of the system controls' peers: making the control, subclassing it
// and giving it back to the system when the peer goes.

#include "platform/win32/win32_api.h"

#include <stdexcept>

#include "framework/win32/peer_base.h"
#include "platform/win32/dpi.h"

namespace corvelle::win32 {
namespace {

LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* peer = dynamic_cast<SystemPeer*>(PeerBase::Of(window));
  if (peer == nullptr) return ::DefWindowProcA(window, message, wParam, lParam);
  const WNDPROC original = peer->Original();
  // A group box passes on the notifications of the controls inside it.
  if (RouteNotification(message, wParam, lParam)) return 0;
  switch (message) {
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      // The controls inside a group box that sits on a page.
      if (HBRUSH brush = PageControlColors(window, reinterpret_cast<HDC>(wParam))) {
        return reinterpret_cast<LRESULT>(brush);
      }
      break;
    case WM_NCDESTROY:
      peer->WindowDestroyed();
      return ::CallWindowProcA(original, window, message, wParam, lParam);
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (!peer->TakesKey(wParam) && DispatchKeyDown(peer->Control(), wParam)) return 0;
      break;
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      const LRESULT result = ::CallWindowProcA(original, window, message, wParam, lParam);
      // The key's own handling may have freed the control; look it up again.
      if (PeerBase* after = PeerBase::Of(window)) {
        after->Control().Guarded([&] { after->AfterKeyUp(message, wParam); });
      }
      return result;
    }
    default: break;
  }
  return ::CallWindowProcA(original, window, message, wParam, lParam);
}

}  // namespace

void SystemPeer::WindowDestroyed() {
  ::SetWindowLongPtrA(window_.get(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original_));
  ::RemovePropA(window_.get(), kPeerProperty);
  hwnd_ = nullptr;
  (void)window_.release();
}

SystemPeer::~SystemPeer() {
  if (!window_) return;
  RemoveHint(window_.get());
  ::SetWindowLongPtrA(window_.get(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original_));
  ::RemovePropA(window_.get(), kPeerProperty);
  hwnd_ = nullptr;
  window_.reset();
}

void SystemPeer::CreateSystem(const char* className, DWORD style, DWORD exStyle) {
  // Labels and group frames take no focus: Tab passes them by.
  const bool passive =
      ::lstrcmpiA(className, "STATIC") == 0 ||
      (::lstrcmpiA(className, "BUTTON") == 0 && (style & BS_TYPEMASK) == BS_GROUPBOX);
  const DWORD tabStop = passive ? 0u : DWORD{WS_TABSTOP};
  window_.reset(
      ::CreateWindowExA(exStyle, className, control_.Caption().c_str(),
                        WS_CHILD | tabStop | style | (control_.Visible() ? WS_VISIBLE : 0u),
                        control_.Left(), control_.Top(), control_.Width(), control_.Height(),
                        ParentWindow(), nullptr, ThisModule(), nullptr));
  if (!window_) {
    throw std::runtime_error(std::string("Cannot create a control of class ") + className);
  }
  const HWND window = window_.get();
  Attach(window);
  original_ = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SubclassProc)));
  ::SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(MessageFontFor(window)), FALSE);
  if (!control_.Hint().empty()) Changed(TChange::Hint);
}

}  // namespace corvelle::win32
