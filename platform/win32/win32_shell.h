#pragma once
// Notify-icon calls through shell32, and detached one-shot worker threads.

#include <cstdint>
#include <memory>

#include "platform/shell.h"

namespace corvelle::win32 {

class Win32Shell final : public IShell {
 public:
  Win32Shell();
  Win32Shell(const Win32Shell&) = delete;
  Win32Shell& operator=(const Win32Shell&) = delete;

  // Waits until every worker started here has finished, at most `timeoutMs`,
  // answering the messages sent to the calling thread meanwhile (a worker's
  // call may wait for a window of this thread); true when none runs. Workers
  // call this shell, and the timers, by reference: whoever destroys them
  // waits here first.
  bool WaitForWorkers(std::uint32_t timeoutMs);

  bool NotifyIcon(std::uint32_t message, const NotifyIconData& data) override;
  bool SetNotifyVersion(WindowHandle window, std::uint32_t id, std::uint32_t version) override;
  void StartWorker(std::function<void()> work) override;
  bool ShellExecute(WindowHandle owner, std::string_view verb, std::string_view file,
                    std::string_view parameters, std::string_view directory,
                    int showCommand) override;
  std::unique_ptr<IProcess> StartProcess(std::string_view file, std::string_view parameters,
                                         std::string_view directory) override;

 private:
  struct Workers;
  // Shared with the workers, which count themselves out after their work.
  std::shared_ptr<Workers> workers_;
};

}  // namespace corvelle::win32
