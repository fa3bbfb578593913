/*
 * Forwards hot-key registration and removal to user32, converting the window with ToHwnd and the
 * BOOL result to bool. Removal needs the same window and id pair that was used to register.
 */
#include "platform/win32/win32_hotkeys.h"

#include "platform/win32/handle_cast.h"
#include "platform/win32/win32_api.h"

namespace corvelle::win32 {

bool Win32HotKeys::RegisterHotKey(WindowHandle window, std::int32_t id, std::uint32_t modifiers,
                                  std::uint32_t virtualKey) {
  return ::RegisterHotKey(ToHwnd(window), id, modifiers, virtualKey) != FALSE;
}

bool Win32HotKeys::UnregisterHotKey(WindowHandle window, std::int32_t id) {
  return ::UnregisterHotKey(ToHwnd(window), id) != FALSE;
}

}  // namespace corvelle::win32
