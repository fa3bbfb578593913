/*
 * Reads a log that another process writes into a temporary file. Lines rereads the whole file on
 * each call and splits it into lines. WaitForLine polls Lines until a line with a given prefix
 * appears, and Dump formats the lines for a failure message. The destructor deletes the file.
 */
#include "tests/e2e/harness/log_file.h"

#include "platform/win32/handles.h"
#include "platform/win32/win32_api.h"
#include "tests/e2e/harness/paths.h"

namespace corvelle::e2e {

LogFile::LogFile(std::string_view stem) : path_(TempFilePath(stem, ".log")) {}

LogFile::~LogFile() { ::DeleteFileW(Widen(path_).c_str()); }

std::vector<std::string> LogFile::Lines() const {
  // The share flags let the writer keep the file open, and even delete it, while it is being read.
  win32::UniqueHandle<win32::handle_traits::KernelFile> file(::CreateFileW(
      Widen(path_).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  // A file that does not exist yet gives no lines.
  if (!file) return {};
  const std::string text = win32::ReadAll(file.get());
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Text after the last newline is not returned, so a line whose newline has not been written yet
  // does not appear.
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = text.substr(start, end - start);
    // CRLF endings lose their '\r', so lines compare the same with either ending.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
  }
  return lines;
}

std::optional<std::string> LogFile::WaitForLine(std::string_view prefix,
                                                std::chrono::milliseconds timeout,
                                                const std::function<bool()>& keepWaiting) const {
  std::optional<std::string> found;
  WaitUntil(
      [&] {
        // Each poll scans from the start of the file and takes the first line that matches.
        for (std::string& line : Lines()) {
          if (line.starts_with(prefix)) {
            found = std::move(line);
            return true;
          }
        }
        // A keepWaiting that turns false ends the wait early, with found still empty.
        return keepWaiting && !keepWaiting();
      },
      timeout);
  return found;
}

std::string LogFile::Dump() const {
  std::string text;
  for (const std::string& line : Lines()) text += "\n  " + line;
  // An empty log, or one with no complete line, reads as "(empty log)".
  return text.empty() ? "\n  (empty log)" : text;
}

}  // namespace corvelle::e2e
