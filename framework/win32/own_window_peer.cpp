// Windows of our own as peers: the form, the pages and the page control.

#include "platform/win32/win32_api.h"

#include "framework/win32/peer_base.h"
#include "platform/win32/dpi.h"

namespace corvelle::win32 {

OwnWindowPeer::~OwnWindowPeer() {
  ::RemovePropA(hwnd(), kPeerProperty);
  hwnd_ = nullptr;
  Destroy();
}

void OwnWindowPeer::CreateOwn(const CreateParams& params) {
  Create(params);
  Attach(hwnd());
  ::SendMessageA(hwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(MessageFontFor(hwnd())), FALSE);
}

LRESULT OwnWindowPeer::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (RouteNotification(message, wParam, lParam)) return 0;
  return Default(message, wParam, lParam);
}

}  // namespace corvelle::win32
