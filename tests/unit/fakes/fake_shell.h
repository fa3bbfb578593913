#pragma once
// A log of every notify-icon call ("what reached the notification area") and
// the workers that make them: queued for tests to run when they choose, in
// the order they were started or in another (real threads keep no order among
// themselves), or run at once on real threads of their own.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/shell.h"

namespace corvelle::fake {

struct ShellExecuteCall {
  WindowHandle owner;
  std::string verb;
  std::string file;
  std::string parameters;
  std::string directory;
  int showCommand;
  bool operator==(const ShellExecuteCall&) const = default;
};

struct StartedProcess {
  std::string file;
  std::string parameters;
  std::string directory;
  // Whether the program has ended; a wait on it answers from this.
  std::shared_ptr<bool> ended = std::make_shared<bool>(false);
};

struct NotifyCall {
  std::uint32_t message;
  NotifyIconData data;  // of a declared version: hWnd and uID only
  bool byWorker;
  std::uint32_t version = 0;  // of NIM_SETVERSION
};

class FakeShell final : public IShell {
 public:
  // Answer of every direct call.
  bool notifyResult = true;
  // Sees every call before it is logged (a stand-in for a hook); returning
  // true keeps the call out of the log, as an answer of 1 would.
  std::function<bool(std::uint32_t message, const NotifyIconData& data)> interceptor;

  // The same for declared versions.
  std::function<bool(WindowHandle window, std::uint32_t id, std::uint32_t version)>
      versionInterceptor;

  // Written under a lock, so that threaded workers may log; read it when
  // they are done (JoinWorkers).
  std::vector<NotifyCall> calls;

  bool NotifyIcon(std::uint32_t message, const NotifyIconData& data) override;
  // Logged as a NIM_SETVERSION call.
  bool SetNotifyVersion(WindowHandle window, std::uint32_t id, std::uint32_t version) override;
  void StartWorker(std::function<void()> work) override;
  bool ShellExecute(WindowHandle owner, std::string_view verb, std::string_view file,
                    std::string_view parameters, std::string_view directory,
                    int showCommand) override {
    executed.push_back({owner, std::string(verb), std::string(file), std::string(parameters),
                        std::string(directory), showCommand});
    return canExecute;
  }
  std::vector<ShellExecuteCall> executed;
  // What every ShellExecute answers.
  bool canExecute = true;

  // Whether StartProcess succeeds; every attempt is listed in `started`.
  bool canStartProcesses = true;
  std::vector<StartedProcess> started;
  // Called at every wait on a started program, before it is decided, so that
  // a test can play the program ending meanwhile.
  std::function<void(StartedProcess& process, std::uint32_t timeoutMs)> onProcessWait;
  // Runs during every answering wait on a started program, first: a message
  // sent to the waiting thread meanwhile. A plain wait never runs it.
  std::function<void()> sentWhileWaiting;
  std::unique_ptr<IProcess> StartProcess(std::string_view file, std::string_view parameters,
                                         std::string_view directory) override;

  // The messages of the calls that reached the notification area, in order.
  std::vector<std::uint32_t> Messages() const {
    std::vector<std::uint32_t> result;
    for (const NotifyCall& call : calls) result.push_back(call.message);
    return result;
  }

  // The icons in the notification area after the logged calls, by window
  // and ID, as the shell keeps them: an add of an icon that is there and a
  // modify or delete of one that is not change nothing.
  using AreaKey = std::pair<WindowHandle, std::uint32_t>;
  std::map<AreaKey, NotifyIconData> Area() const;

  // The order RunWorkers runs queued workers in. kLastFirst plays the
  // scheduler of a loaded machine that runs the newest thread first; a
  // worker started by a running one is then the next to run. kRandom picks
  // any, from a generator seeded with `SeedWorkerOrder`.
  enum class WorkerOrder { kStarted, kLastFirst, kRandom };
  WorkerOrder workerOrder = WorkerOrder::kStarted;
  void SeedWorkerOrder(std::uint32_t seed) { random_.seed(seed); }

  // Workers run at once on real threads of their own, concurrently with the
  // test and each other; JoinWorkers waits for them. Whatever they reach
  // besides this shell's calls must be safe across threads.
  bool threaded = false;
  // Waits for every threaded worker started so far.
  void JoinWorkers();
  ~FakeShell() override { JoinWorkers(); }

  std::size_t PendingWorkers() const { return workers_.size(); }
  // Runs the queued workers, those they start included, in `workerOrder`.
  void RunWorkers();
  // Runs the queued worker at `index` (0: the oldest) alone, so that a test
  // can pick any order; false when there is none there.
  bool RunWorker(std::size_t index);
  // Runs one queued worker picked by `workerOrder`; false when none waits.
  bool RunOneWorker();

 private:
  void Log(NotifyCall call);

  std::deque<std::function<void()>> workers_;
  std::mt19937 random_;
  std::mutex mutex_;  // of `calls` and `threads_`
  std::vector<std::thread> threads_;
};

}  // namespace corvelle::fake
