// The message loop that runs an application.

#include "platform/win32/win32_api.h"

#include "framework/win32/win32_peers.h"

namespace corvelle::win32 {

int RunApplication(TApplication& application) {
  application.OnTerminate = [] { ::PostQuitMessage(0); };
  if (application.Terminated()) return 0;
  MSG message{};
  while (::GetMessageA(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageA(&message);
  }
  return static_cast<int>(message.wParam);
}

}  // namespace corvelle::win32
