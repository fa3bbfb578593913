#pragma once
// A line-oriented log that another program writes while a test reads it.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/harness/wait.h"

namespace corvelle::e2e {

class LogFile {
 public:
  // A fresh name in the temporary folder; the file is deleted with the object.
  explicit LogFile(std::string_view stem);
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  const std::string& Path() const { return path_; }

  // The complete lines so far, without line ends; a line still being written
  // is left for the next call.
  std::vector<std::string> Lines() const;
  // The first line that starts with `prefix`, once there is one. Gives up
  // early when `keepWaiting` turns false (the writer has ended).
  std::optional<std::string> WaitForLine(std::string_view prefix,
                                         std::chrono::milliseconds timeout = kDefaultTimeout,
                                         const std::function<bool()>& keepWaiting = {}) const;
  // All lines, indented, for failure messages.
  std::string Dump() const;

 private:
  std::string path_;
};

}  // namespace corvelle::e2e
