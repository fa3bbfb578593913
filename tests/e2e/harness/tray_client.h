#pragma once
// Drives one tools/trayclient.exe: starts it with commands, keeps it running
// until Quit (or the end of the test), sends it further commands while it
// runs, and reads what it logged.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"
#include "tests/e2e/harness/child_process.h"
#include "tests/e2e/harness/log_file.h"
#include "tests/e2e/harness/wait.h"

namespace corvelle::e2e {

class TrayClient {
 public:
  // Runs `commands` (the tool's command language), then waits for more.
  // Returns once the client has logged its start and made its windows;
  // throws std::runtime_error when it does not get that far. `exePath` runs a
  // copy of the client from elsewhere instead of the built one.
  explicit TrayClient(const std::vector<std::string>& commands = {},
                      const std::string& exePath = {});
  ~TrayClient();
  TrayClient(const TrayClient&) = delete;
  TrayClient& operator=(const TrayClient&) = delete;

  // Runs one more command in the client; true when it succeeded.
  bool Run(const std::string& command);

  // The log so far, one entry per line.
  std::vector<std::string> Lines() const;
  // The first line starting with `prefix` once one is logged; nothing after
  // `timeout`.
  std::optional<std::string> WaitForLine(std::string_view prefix,
                                         std::chrono::milliseconds timeout = kDefaultTimeout) const;
  // The handle of a window the client made ("main" always exists).
  WindowHandle Window(std::string_view name) const;

  // Asks the client to end and waits for its exit code.
  std::optional<std::uint32_t> Quit(std::chrono::milliseconds timeout = kDefaultTimeout);

  std::uint32_t Pid() const { return process_->Pid(); }
  const LogFile& Log() const { return log_; }

 private:
  LogFile log_{"trayclient"};
  std::optional<ChildProcess> process_;
};

}  // namespace corvelle::e2e
