#pragma once
// Message boxes and the help engine (user32).

#include <cstdint>
#include <string_view>

#include "platform/types.h"

namespace corvelle {

namespace mb {
inline constexpr std::uint32_t MB_OK = 0x0000;
inline constexpr std::uint32_t MB_YESNO = 0x0004;
inline constexpr std::uint32_t MB_ICONSTOP = 0x0010;
inline constexpr std::uint32_t MB_ICONQUESTION = 0x0020;
inline constexpr std::uint32_t MB_DEFBUTTON2 = 0x0100;
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;
inline constexpr std::uint32_t HELP_FINDER = 11;
}  // namespace mb

class IDialogs {
 public:
  virtual ~IDialogs() = default;

  // MessageBoxA: modal; answers the button chosen (IDOK, IDYES, ...), 0 when
  // the box could not be shown.
  virtual int MessageBox(WindowHandle owner, std::string_view text, std::string_view caption,
                         std::uint32_t flags) = 0;

  // WinHelpA on `helpFile`; false when the help engine refused.
  virtual bool WinHelp(WindowHandle window, std::string_view helpFile, std::uint32_t command,
                       std::uintptr_t data) = 0;
};

}  // namespace corvelle
