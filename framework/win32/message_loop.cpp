// The message loop that runs an application.

#include "platform/win32/win32_api.h"

#include "framework/win32/peer_base.h"
#include "framework/win32/win32_peers.h"

namespace corvelle::win32 {
namespace {

// Tab and Shift+Tab move the focus between the controls of a window, as in
// a dialog; a control that asks for the key keeps it.
bool MoveFocusByTab(const MSG& message) {
  if (message.message != WM_KEYDOWN || message.wParam != VK_TAB || message.hwnd == nullptr) {
    return false;
  }
  if (::GetKeyState(VK_CONTROL) < 0 || ::GetKeyState(VK_MENU) < 0) return false;
  const HWND root = ::GetAncestor(message.hwnd, GA_ROOT);
  if (root == nullptr) return false;
  MSG copy = message;
  const LRESULT wanted =
      ::SendMessageA(message.hwnd, WM_GETDLGCODE, VK_TAB, reinterpret_cast<LPARAM>(&copy));
  if ((wanted & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) != 0) return false;
  const bool back = ::GetKeyState(VK_SHIFT) < 0;
  const HWND from = message.hwnd == root ? nullptr : message.hwnd;
  const HWND next = ::GetNextDlgTabItem(root, from, back ? TRUE : FALSE);
  if (next == nullptr || next == message.hwnd) return false;
  ::SetFocus(next);
  return true;
}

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
  const auto handle = [](MSG& message) {
    if (MoveFocusByTab(message) || PreviewKeyOfForeignWindow(message)) return;
    ::TranslateMessage(&message);
    ::DispatchMessageA(&message);
  };
  MSG message{};
  while (::GetMessageA(&message, nullptr, 0, 0) > 0) {
    handle(message);
    // A modal loop of the system (a window moved or sized by the mouse)
    // that meets the quit message ends and keeps it: asked to end, with no
    // quit message left, the run would wait for ever. It is asked again.
    MSG quit{};
    if (application.Terminated() &&
        !::PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) {
      ::PostQuitMessage(0);
    }
  }
  return static_cast<int>(message.wParam);
}

}  // namespace corvelle::win32
