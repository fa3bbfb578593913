#pragma once
// A program started by a test. The object owns the process: its destructor
// ends a process that is still running, by handle, and waits for it.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/handles.h"

namespace corvelle::e2e {

// A running process as the system's process list names it.
struct RunningProcess {
  std::uint32_t pid = 0;
  std::uint32_t parentPid = 0;
  std::string exeName;  // the file name, without its folder
};

// Every process of the system now; nothing when the list cannot be read.
std::optional<std::vector<RunningProcess>> RunningProcesses();
// The running processes named `exeName` (any case) that `parentPid` started.
std::vector<std::uint32_t> ProcessesStartedBy(std::uint32_t parentPid, std::string_view exeName);
// Whether the process held by `process` has ended.
bool ProcessEnded(const win32::UniqueProcess& process);

class ChildProcess {
 public:
  // Starts `exePath` with `arguments` (quoted as the C runtime parses them).
  // Throws std::runtime_error when the program cannot be started.
  ChildProcess(const std::string& exePath, const std::vector<std::string>& arguments);
  ~ChildProcess();
  ChildProcess(ChildProcess&&) noexcept = default;
  // Would silently let go of a running process.
  ChildProcess& operator=(ChildProcess&&) = delete;

  std::uint32_t Pid() const { return pid_; }
  bool Running() const;
  // The exit code, or nothing when the process is still running at the end
  // of `timeout`.
  std::optional<std::uint32_t> Wait(std::chrono::milliseconds timeout);
  // Ends the process by handle and waits for it to be gone.
  void Kill();

  // The command line CreateProcess gets for these arguments.
  static std::string CommandLine(const std::string& exePath,
                                 const std::vector<std::string>& arguments);

 private:
  win32::UniqueProcess process_;
  std::uint32_t pid_ = 0;
};

}  // namespace corvelle::e2e
