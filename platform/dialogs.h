#pragma once
// Message boxes and the help engine (user32).

#include <cstdint>
#include <string_view>

#include "platform/types.h"

namespace corvelle {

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
