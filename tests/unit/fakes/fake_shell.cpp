/*
 * Records shell calls and runs workers. NotifyIcon and SetNotifyVersion first offer each call to
 * the test's interceptor, then log it under the mutex with a flag saying whether a worker made it.
 * Workers are queued for RunWorkers or RunWorker to run on the test thread, or, when threaded,
 * start on a thread at once that JoinWorkers later joins. Area replays the log to rebuild the
 * icons the shell keeps, and started processes answer waits from their shared `ended` flag.
 */
#include "tests/unit/fakes/fake_shell.h"

#include <cstddef>
#include <exception>

namespace corvelle::fake {
namespace {

// Whether the current thread is running a worker: what a call reports as
// `byWorker`, on whichever thread it runs.
thread_local bool inWorker = false;

void RunAsWorker(const std::function<void()>& work) {
  // The previous flag is restored afterwards, and exceptions are swallowed, so a run nested in
  // another worker leaves the outer one still marked.
  const bool outer = inWorker;
  inWorker = true;
  try {
    work();
  } catch (...) {
    // a worker's failure is never observed
  }
  inWorker = outer;
}

class FakeProcess final : public IProcess {
 public:
  FakeProcess(FakeShell& shell, std::size_t index) : shell_(shell), index_(index) {}
  WaitResult Wait(std::uint32_t timeoutMs) override {
    // Looked up by index at every wait, since `started` may grow and move its elements; at throws
    // for an index past its end.
    StartedProcess& process = shell_.started.at(index_);
    if (shell_.onProcessWait) shell_.onProcessWait(process, timeoutMs);
    // `ended` is read after the test's hook, which may set it to play the program ending during
    // the wait.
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

void FakeShell::Log(NotifyCall call) {
  std::lock_guard lock(mutex_);
  calls.push_back(std::move(call));
}

bool FakeShell::NotifyIcon(std::uint32_t message, const NotifyIconData& data) {
  if (interceptor && interceptor(message, data)) return true;
  Log({message, data, inWorker});
  return notifyResult;
}

std::map<FakeShell::AreaKey, NotifyIconData> FakeShell::Area() const {
  std::map<AreaKey, NotifyIconData> area;
  for (const NotifyCall& call : calls) {
    // Icons are identified by window and ID, so calls for the same pair replay onto one entry.
    const AreaKey key{call.data.hWnd, call.data.uID};
    const auto it = area.find(key);
    switch (call.message) {
      case nim::NIM_ADD:
        if (it == area.end()) area.emplace(key, call.data);
        break;
      case nim::NIM_MODIFY:
        if (it == area.end()) break;
        // Only the fields flagged in uFlags, the tip and the icon, are copied onto the kept icon.
        if (call.data.uFlags & nim::NIF_TIP) it->second.SetTip(call.data.Tip());
        if (call.data.uFlags & nim::NIF_ICON) it->second.hIcon = call.data.hIcon;
        break;
      case nim::NIM_DELETE:
        if (it != area.end()) area.erase(it);
        break;
      default: break;
    }
  }
  return area;
}

bool FakeShell::SetNotifyVersion(WindowHandle window, std::uint32_t id, std::uint32_t version) {
  if (versionInterceptor && versionInterceptor(window, id, version)) return true;
  NotifyIconData data;
  data.hWnd = window;
  data.uID = id;
  Log({nim::NIM_SETVERSION, data, inWorker, version});
  return notifyResult;
}

void FakeShell::StartWorker(std::function<void()> work) {
  if (!threaded) {
    workers_.push_back(std::move(work));
    return;
  }
  std::lock_guard lock(mutex_);
  // The lock is held while pushing, since JoinWorkers swaps threads_ out from another thread; the
  // thread starts running at once.
  threads_.emplace_back([work = std::move(work)] { RunAsWorker(work); });
}

void FakeShell::JoinWorkers() {
  // Repeats because threads being joined may start more workers; it ends once a swap finds none
  // left.
  for (;;) {
    std::vector<std::thread> started;
    {
      std::lock_guard lock(mutex_);
      started.swap(threads_);
    }
    if (started.empty()) return;
    for (std::thread& thread : started) thread.join();
  }
}

void FakeShell::RunWorkers() {
  while (RunOneWorker()) {
  }
}

bool FakeShell::RunOneWorker() {
  if (workers_.empty()) return false;
  switch (workerOrder) {
    case WorkerOrder::kStarted: return RunWorker(0);
    case WorkerOrder::kLastFirst: return RunWorker(workers_.size() - 1);
    case WorkerOrder::kRandom:
      // Picks any index from 0 to size-1 inclusive with the seeded generator, so a seed replays
      // the same order.
      return RunWorker(std::uniform_int_distribution<std::size_t>(0, workers_.size() - 1)(random_));
  }
  return false;
}

bool FakeShell::RunWorker(std::size_t index) {
  if (index >= workers_.size()) return false;
  // Moved out and erased before it runs, so workers it starts join the queue without shifting the
  // index being removed.
  auto work = std::move(workers_[index]);
  workers_.erase(workers_.begin() + static_cast<std::ptrdiff_t>(index));
  RunAsWorker(work);
  return true;
}

}  // namespace corvelle::fake
