/*
 * Win32Dialogs forwards message boxes and help requests to the ANSI calls, turning the core's
 * window numbers into HWNDs.
 */
#include "platform/win32/win32_dialogs.h"

#include <string>

#include "platform/win32/handle_cast.h"
#include "platform/win32/win32_api.h"

namespace corvelle::win32 {

int Win32Dialogs::MessageBox(WindowHandle owner, std::string_view text, std::string_view caption,
                             std::uint32_t flags) {
  // A string_view need not end in a terminator, so each one is copied into a std::string for
  // c_str().
  return ::MessageBoxA(ToHwnd(owner), std::string(text).c_str(), std::string(caption).c_str(),
                       flags);
}

bool Win32Dialogs::WinHelp(WindowHandle window, std::string_view helpFile, std::uint32_t command,
                           std::uintptr_t data) {
  // WinHelpA's BOOL becomes true for any nonzero answer.
  return ::WinHelpA(ToHwnd(window), std::string(helpFile).c_str(), command,
                    static_cast<ULONG_PTR>(data)) != FALSE;
}

}  // namespace corvelle::win32
