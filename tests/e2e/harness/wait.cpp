/*
 * Waits on conditions while pumping the calling thread's messages, sleeping in slices of at most 5
 * ms that end early when a message arrives.
 */
#include "tests/e2e/harness/wait.h"

#include "platform/win32/win32_api.h"

namespace corvelle::e2e {

void PumpMessages() {
  MSG message;
  while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&message);
    ::DispatchMessageA(&message);
  }
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    PumpMessages();
    // The condition is checked after one pump even with a zero timeout, so a condition that
    // already holds gives true.
    if (condition()) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    // Wakes early for any message; otherwise polls the condition, which may
    // depend on other processes, every few milliseconds.
    const auto slice = static_cast<DWORD>(left.count() < 5 ? left.count() : 5);
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, slice, QS_ALLINPUT);
  }
}

bool HoldsFor(const std::function<bool()>& condition, std::chrono::milliseconds period) {
  // A condition that fails at the third look makes the inner wait return true at once, and so
  // HoldsFor false.
  return !WaitUntil([&] { return !condition(); }, period);
}

}  // namespace corvelle::e2e
