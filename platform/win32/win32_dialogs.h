#pragma once
// Message boxes and the help engine through user32.

#include "platform/dialogs.h"

namespace corvelle::win32 {

class Win32Dialogs final : public IDialogs {
 public:
  int MessageBox(WindowHandle owner, std::string_view text, std::string_view caption,
                 std::uint32_t flags) override;
  bool WinHelp(WindowHandle window, std::string_view helpFile, std::uint32_t command,
               std::uintptr_t data) override;
};

}  // namespace corvelle::win32
