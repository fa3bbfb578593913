#pragma once
// The tray client's log: one line per event, written through at once so that
// a test can read it while the client runs.

#include "platform/win32/win32_api.h"

#include <cstdint>
#include <string>

#include "platform/win32/handles.h"

namespace corvelle::trayclient {

// 0x-hexadecimal, zero-filled to `width` digits.
std::string Hex(std::uintptr_t value, int width = 8);

class Log {
 public:
  // Writes to `path` from now on instead of stdout; throws
  // std::runtime_error when the file cannot be made.
  void Open(const std::string& path);
  // One write per line: a reader never sees half a line.
  void Line(const std::string& text);

 private:
  win32::UniqueFile file_;
};

}  // namespace corvelle::trayclient
