#include "tests/unit/fakes/fake_shell.h"

#include <cstddef>
#include <exception>

namespace corvelle::fake {
namespace {

class FakeProcess final : public IProcess {
 public:
  FakeProcess(FakeShell& shell, std::size_t index) : shell_(shell), index_(index) {}
  WaitResult Wait(std::uint32_t timeoutMs) override {
    StartedProcess& process = shell_.started.at(index_);
    if (shell_.onProcessWait) shell_.onProcessWait(process, timeoutMs);
    return *process.ended ? WaitResult::kSignaled : WaitResult::kTimeout;
  }
  WaitResult WaitAnswering(std::uint32_t timeoutMs) override {
    if (shell_.sentWhileWaiting) shell_.sentWhileWaiting();
    return Wait(timeoutMs);
  }

 private:
  FakeShell& shell_;
  std::size_t index_;
};

}  // namespace

std::unique_ptr<IProcess> FakeShell::StartProcess(std::string_view file,
                                                  std::string_view parameters,
                                                  std::string_view directory) {
  started.push_back({std::string(file), std::string(parameters), std::string(directory)});
  if (!canStartProcesses) return nullptr;
  return std::make_unique<FakeProcess>(*this, started.size() - 1);
}

bool FakeShell::NotifyIcon(std::uint32_t message, const NotifyIconData& data) {
  if (interceptor && interceptor(message, data)) return true;
  calls.push_back({message, data, inWorker_});
  return notifyResult;
}

bool FakeShell::SetNotifyVersion(WindowHandle window, std::uint32_t id, std::uint32_t version) {
  if (versionInterceptor && versionInterceptor(window, id, version)) return true;
  NotifyIconData data;
  data.hWnd = window;
  data.uID = id;
  calls.push_back({nim::NIM_SETVERSION, data, inWorker_, version});
  return notifyResult;
}

void FakeShell::RunWorkers() {
  while (!workers_.empty()) {
    RunWorker(workerOrder == WorkerOrder::kStarted ? 0 : workers_.size() - 1);
  }
}

bool FakeShell::RunWorker(std::size_t index) {
  if (index >= workers_.size()) return false;
  auto work = std::move(workers_[index]);
  workers_.erase(workers_.begin() + static_cast<std::ptrdiff_t>(index));
  inWorker_ = true;
  try {
    work();
  } catch (...) {
    // a worker's failure is never observed
  }
  inWorker_ = false;
  return true;
}

}  // namespace corvelle::fake
