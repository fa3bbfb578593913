#pragma once
// Small utilities shared by the whole program: paths and file names, the
// executable behind a window (with a cache of process names), the system's
// family.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/platform.h"
#include "platform/text.h"

namespace corvelle {

// Dir followed by Name, with exactly one backslash added when Dir does not
// already end in one. A leading backslash of Name is kept as it is.
std::string JoinPath(std::string_view dir, std::string_view name);

// Executable names of processes, remembered per process ID with the
// process's creation time, so that naming the owner of one more window does
// not walk the whole process list again. A reused ID comes with a later
// creation time and is looked up anew; a process whose creation time cannot
// be had is looked up every time. For one thread.
class ProcessExeNameCache {
 public:
  // The name as GetExeNameOfWindow gives it for a window of the process.
  std::string ExeName(Platform& platform, std::uint32_t processId);

 private:
  struct Entry {
    std::uint64_t created;
    std::string exeFile;
  };
  // Beyond this many processes the cache starts afresh: entries of ended
  // processes are never needed again.
  static constexpr std::size_t kMaxEntries = 1024;
  std::unordered_map<std::uint32_t, Entry> entries_;
};

// The executable file of the process that owns `window`, as the system's
// process list reports it; empty when the window, its process or the process
// list cannot be had. With a cache, a process already named is not looked up
// again.
std::string GetExeNameOfWindow(Platform& platform, WindowHandle window,
                               ProcessExeNameCache* cache = nullptr);

// Whether the system is of the NT family.
bool IsWinNT(Platform& platform);

// The short form of `path`; empty when the system cannot produce one.
std::string GetShortPath(Platform& platform, std::string_view path);

// The file-name part of a path: what follows its last backslash, slash or colon.
std::string_view ExtractFileName(std::string_view path);
// The file name without its extension.
std::string_view ExtractFileBaseName(std::string_view path);
// Folder part including its last backslash (empty when there is none).
std::string_view ExtractFilePath(std::string_view path);

}  // namespace corvelle
