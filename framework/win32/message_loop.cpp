// The message loop that runs an application.

#include "platform/win32/win32_api.h"

#include "framework/win32/peer_base.h"
#include "framework/win32/win32_peers.h"

namespace corvelle::win32 {
namespace {

// A key typed in a window that the framework did not make itself (the tab
// strip of a page control) goes to the form's preview through the nearest
// control that contains the window, as it would from the control itself.
// True when the key was taken.
bool PreviewKeyOfForeignWindow(const MSG& message) {
  if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN) return false;
  HWND window = message.hwnd;
  if (window == nullptr || PeerBase::Of(window) != nullptr) return false;
  while ((::GetWindowLongA(window, GWL_STYLE) & WS_CHILD) != 0) {
    window = ::GetParent(window);
    if (window == nullptr) return false;
    if (PeerBase* peer = PeerBase::Of(window)) {
      return DispatchKeyDown(peer->Control(), message.wParam);
    }
  }
  return false;
}

}  // namespace

int RunApplication(TApplication& application) {
  application.OnTerminate = [] { ::PostQuitMessage(0); };
  if (application.Terminated()) return 0;
  MSG message{};
  while (::GetMessageA(&message, nullptr, 0, 0) > 0) {
    if (PreviewKeyOfForeignWindow(message)) continue;
    ::TranslateMessage(&message);
    ::DispatchMessageA(&message);
  }
  return static_cast<int>(message.wParam);
}

}  // namespace corvelle::win32
