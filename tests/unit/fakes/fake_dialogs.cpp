/*
 * Stands in for message boxes and help. Each call is logged; a box then runs the test's whileOpen
 * hook and answers from the queue, or with defaultAnswer once the queue is empty.
 */
#include "tests/unit/fakes/fake_dialogs.h"

namespace corvelle::fake {

int FakeDialogs::MessageBox(WindowHandle owner, std::string_view text, std::string_view caption,
                            std::uint32_t flags) {
  // Logged before whileOpen runs, so the hook already sees the box it runs inside.
  boxes.push_back({owner, std::string(text), std::string(caption), flags});
  if (whileOpen) whileOpen();
  if (answers.empty()) return defaultAnswer;
  const int answer = answers.front();
  answers.pop_front();
  return answer;
}

bool FakeDialogs::WinHelp(WindowHandle window, std::string_view helpFile, std::uint32_t command,
                          std::uintptr_t data) {
  helpCalls.push_back({window, std::string(helpFile), command, data});
  return true;
}

}  // namespace corvelle::fake
