#pragma once
// Message boxes answered from a script; every box and help call is logged.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/dialogs.h"

namespace corvelle::fake {

struct MessageBoxCall {
  WindowHandle owner;
  std::string text;
  std::string caption;
  std::uint32_t flags;
};

struct HelpCall {
  WindowHandle window;
  std::string helpFile;
  std::uint32_t command;
  std::uintptr_t data;
};

class FakeDialogs final : public IDialogs {
 public:
  // Answers of the next boxes, in order; when none is left a box answers
  // `defaultAnswer`.
  std::deque<int> answers;
  int defaultAnswer = mb::IDOK;
  // Runs while a box is "open", as the user's actions inside its modal loop.
  std::function<void()> whileOpen;

  std::vector<MessageBoxCall> boxes;
  std::vector<HelpCall> helpCalls;

  int MessageBox(WindowHandle owner, std::string_view text, std::string_view caption,
                 std::uint32_t flags) override;
  bool WinHelp(WindowHandle window, std::string_view helpFile, std::uint32_t command,
               std::uintptr_t data) override;
};

}  // namespace corvelle::fake
