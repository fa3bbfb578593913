#include "tests/e2e/harness/give_input.h"

#include "tests/e2e/harness/wait.h"

namespace corvelle::e2e {

bool GiveInput(const InputStep& step, std::chrono::milliseconds wait) {
  // Taken once: a try that did not arrive changed nothing, so the first
  // picture stays the reference for every later try.
  const std::string before = step.trace();
  for (int tries = 0; tries < kInputTries; ++tries) {
    if (!step.give()) return false;
    if (WaitUntil(step.effect, wait)) return true;
    // Looked at right before giving again: input that arrived late (or
    // whose effect is not the one awaited) must not come a second time.
    if (step.trace() != before) return WaitUntil(step.effect, wait);
  }
  return false;
}

}  // namespace corvelle::e2e
