#pragma once
// A log of every notify-icon call ("what reached the notification area") and
// a queue of one-shot workers that tests run when they choose, in the order
// they were started or in another: real threads keep no order among
// themselves.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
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

  std::vector<NotifyCall> calls;

  bool NotifyIcon(std::uint32_t message, const NotifyIconData& data) override;
  // Logged as a NIM_SETVERSION call.
  bool SetNotifyVersion(WindowHandle window, std::uint32_t id, std::uint32_t version) override;
  void StartWorker(std::function<void()> work) override { workers_.push_back(std::move(work)); }
  void ShellExecute(WindowHandle owner, std::string_view verb, std::string_view file,
                    std::string_view parameters, std::string_view directory,
                    int showCommand) override {
    executed.push_back({owner, std::string(verb), std::string(file), std::string(parameters),
                        std::string(directory), showCommand});
  }
  std::vector<ShellExecuteCall> executed;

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

  // The order RunWorkers runs queued workers in. kLastFirst plays the
  // scheduler of a loaded machine that runs the newest thread first; a
  // worker started by a running one is then the next to run.
  enum class WorkerOrder { kStarted, kLastFirst };
  WorkerOrder workerOrder = WorkerOrder::kStarted;

  std::size_t PendingWorkers() const { return workers_.size(); }
  // Runs the queued workers, those they start included, in `workerOrder`.
  void RunWorkers();
  // Runs the queued worker at `index` (0: the oldest) alone, so that a test
  // can pick any order; false when there is none there.
  bool RunWorker(std::size_t index);

 private:
  std::deque<std::function<void()>> workers_;
  bool inWorker_ = false;
};

}  // namespace corvelle::fake
