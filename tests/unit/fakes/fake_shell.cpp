#include "tests/unit/fakes/fake_shell.h"

#include <exception>

namespace corvelle::fake {

bool FakeShell::NotifyIcon(std::uint32_t message, const NotifyIconData& data) {
  if (interceptor && interceptor(message, data)) return true;
  calls.push_back({message, data, inWorker_});
  return notifyResult;
}

void FakeShell::RunWorkers() {
  while (!workers_.empty()) {
    auto work = std::move(workers_.front());
    workers_.pop_front();
    inWorker_ = true;
    try {
      work();
    } catch (...) {
      // a worker's failure is never observed
    }
    inWorker_ = false;
  }
}

}  // namespace corvelle::fake
