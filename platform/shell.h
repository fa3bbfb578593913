#pragma once
// Notify-icon calls and the detached workers that make them.

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/kernel_objects.h"
#include "platform/notify_records.h"
#include "platform/types.h"

namespace corvelle {

class NotifyCallQueue;

// A program started through IShell::StartProcess. Destroying the value closes
// its handle; the program runs on.
class IProcess {
 public:
  virtual ~IProcess() = default;
  // WaitForSingleObject on the process: kSignaled once it has ended.
  virtual WaitResult Wait(std::uint32_t timeoutMs) = 0;
  // The same wait, answering sent messages meanwhile: the one the window
  // thread uses (see WaitResult in platform/kernel_objects.h).
  virtual WaitResult WaitAnswering(std::uint32_t timeoutMs) = 0;
};

class IShell {
 public:
  virtual ~IShell() = default;

  // Shell_NotifyIconA with the 88-byte record; true when it returned non-zero.
  virtual bool NotifyIcon(std::uint32_t message, const NotifyIconData& data) = 0;

  // Shell_NotifyIconA(NIM_SETVERSION) for the icon `id` of `window`: from
  // then on the shell sends that icon's callbacks in the form of `version`.
  // True when it returned non-zero.
  virtual bool SetNotifyVersion(WindowHandle window, std::uint32_t id, std::uint32_t version) = 0;

  // Runs `work` once on a new thread that nobody waits for. The work must
  // own everything it touches. Exceptions it throws are swallowed. The core
  // starts workers only through its NotifyCallQueue, which bounds them.
  virtual void StartWorker(std::function<void()> work) = 0;

  // ShellExecuteA. False when the system found no way to open the file
  // (no program for its type, a missing file): what it answers 32 or less.
  virtual bool ShellExecute(WindowHandle owner, std::string_view verb, std::string_view file,
                            std::string_view parameters, std::string_view directory,
                            int showCommand) = 0;

  // CreateProcessA of the program `file` with the command line
  // "\"file\" parameters", in `directory` (the caller's when empty),
  // inheriting no handle; the program shows its windows as it chooses. Null
  // when it cannot be started (also where a platform cannot start programs).
  virtual std::unique_ptr<IProcess> StartProcess(std::string_view file, std::string_view parameters,
                                                 std::string_view directory) {
    (void)file;
    (void)parameters;
    (void)directory;
    return nullptr;
  }

  // The core's queue of notify calls for this shell (tray/notify_call_queue.h),
  // made by the core on first use. The shell only keeps it, so that it lives
  // as long as the shell and every icon of the process shares its order and
  // its bounded workers.
  std::shared_ptr<NotifyCallQueue> notifyCalls;
};

}  // namespace corvelle
