/*
 * Runs a helper program for a test and talks to it through window messages. The constructor starts
 * it and finds its control window by class and by a title that carries its pid. Ask sends it a
 * message with a bounded wait, and the destructor asks it to close before the owned ChildProcess
 * ends it. Deliver imitates the hook's WM_COPYDATA delivery to a list.
 */
#include "tests/e2e/harness/host_program.h"

#include <chrono>
#include <stdexcept>

#include "tests/e2e/harness/paths.h"
#include "tests/e2e/harness/wait.h"

namespace corvelle::e2e {

HostProgram::HostProgram(const std::string& exeName, const char* className,
                         const std::string& titlePrefix)
    : name_(exeName), process_(ToolPath(exeName), {}) {
  // The pid in the title keeps several hosts of the same program apart.
  const std::string title = titlePrefix + " " + std::to_string(process_.Pid());
  WaitUntil([&] {
    control_ = ::FindWindowA(className, title.c_str());
    // Stops early once the process has ended, so a host that dies at start fails without waiting
    // out the full time.
    return control_ != nullptr || !process_.Running();
  });
  // Throwing here destroys the already started process_, which ends the process if it still runs.
  if (control_ == nullptr) throw std::runtime_error(name_ + " made no control window");
}

HostProgram::~HostProgram() {
  if (process_.Running()) ::PostMessageA(control_, WM_CLOSE, 0, 0);
  process_.Wait(std::chrono::seconds(5));  // the process object kills it by handle if it lingers
}

LRESULT HostProgram::Ask(UINT message, WPARAM wParam, LPARAM lParam) const {
  DWORD_PTR answer = 0;
  // A send that fails or gets no answer within 10000 ms returns 0, and Ask then throws.
  if (!::SendMessageTimeoutA(control_, message, wParam, lParam, SMTO_NORMAL, 10000, &answer)) {
    throw std::runtime_error(name_ + " does not answer");
  }
  return static_cast<LRESULT>(answer);
}

std::optional<LRESULT> Deliver(HWND list, HWND caller, const void* data, DWORD size) {
  COPYDATASTRUCT block{0, size, const_cast<void*>(data)};
  DWORD_PTR answer = 0;
  // The caller window goes in wParam, where WM_COPYDATA expects the sender. SMTO_ABORTIFHUNG
  // returns at once when the list is already seen as hung.
  if (!::SendMessageTimeoutA(list, WM_COPYDATA, reinterpret_cast<WPARAM>(caller),
                             reinterpret_cast<LPARAM>(&block), SMTO_ABORTIFHUNG, 10000, &answer)) {
    return std::nullopt;
  }
  return static_cast<LRESULT>(answer);
}

}  // namespace corvelle::e2e
