/*
 * Path helpers, and the look-up of a window's executable name through its process ID. The name
 * comes either straight from the process list or through ProcessExeNameCache, which keys its
 * entries by ID and compares creation times to spot reused IDs.
 */
#include "support/utils.h"

#include <algorithm>

namespace corvelle {

std::string JoinPath(std::string_view dir, std::string_view name) {
  std::string result(dir);
  // "C:\\dir" with "a.txt" gives "C:\\dir\\a.txt"; an empty dir gives "\\a.txt".
  if (result.empty() || result.back() != '\\') result += '\\';
  result += name;
  return result;
}

namespace {

// A linear scan that gives an empty name when the list is unavailable or the ID is not in it.
std::string ExeNameFromList(Platform& platform, std::uint32_t processId) {
  const auto processes = platform.system.GetProcessList();
  if (!processes) return {};
  for (const ProcessEntry& entry : *processes) {
    if (entry.processId == processId) return entry.exeFile;
  }
  return {};
}

}  // namespace

std::string ProcessExeNameCache::ExeName(Platform& platform, std::uint32_t processId) {
  const std::optional<std::uint64_t> created = platform.system.GetProcessCreationTime(processId);
  // Without a creation time a reused ID cannot be told apart, so nothing is cached.
  if (!created) return ExeNameFromList(platform, processId);
  auto it = entries_.find(processId);
  // It is a hit only when the stored creation time equals the current one; a reused ID misses and
  // is overwritten below.
  if (it != entries_.end() && it->second.created == *created) return it->second.exeFile;
  // The process itself first: the list is walked only where it cannot say.
  std::string exeFile = platform.system.GetProcessExeFile(processId).value_or(std::string{});
  if (exeFile.empty()) exeFile = ExeNameFromList(platform, processId);
  // A process missing from the list has ended since: nothing to remember.
  if (exeFile.empty()) return exeFile;
  // At the limit the whole map is dropped instead of one entry, so the 1025th distinct process
  // starts a fresh map.
  if (entries_.size() >= kMaxEntries) entries_.clear();
  entries_[processId] = Entry{*created, exeFile};
  return exeFile;
}

std::string GetExeNameOfWindow(Platform& platform, WindowHandle window,
                               ProcessExeNameCache* cache) {
  const std::uint32_t processId = platform.windows.GetWindowThreadProcessId(window);
  if (processId == 0) return {};  // no such window: not the idle process
  return cache ? cache->ExeName(platform, processId) : ExeNameFromList(platform, processId);
}

bool IsWinNT(Platform& platform) {
  constexpr std::uint32_t kPlatformWin32Nt = 2;
  return platform.system.GetVersionPlatformId() == kPlatformWin32Nt;
}

std::string GetShortPath(Platform& platform, std::string_view path) {
  return platform.system.GetShortPathName(path);
}

std::string_view ExtractFileName(std::string_view path) {
  // A colon counts as a separator too: "C:file.txt" gives "file.txt".
  const auto slash = path.find_last_of("\\/:");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view ExtractFileBaseName(std::string_view path) {
  const std::string_view name = ExtractFileName(path);
  // The search runs on the name only, so dots in folder names do not count; "a.tar.gz" gives
  // "a.tar".
  const auto dot = name.rfind('.');
  return dot == std::string_view::npos ? name : name.substr(0, dot);
}

std::string_view ExtractFilePath(std::string_view path) {
  const auto slash = path.find_last_of("\\/:");
  // The separator is kept: "C:\\dir\\a.txt" gives "C:\\dir\\".
  return slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash + 1);
}

}  // namespace corvelle
