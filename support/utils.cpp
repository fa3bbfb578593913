#include "support/utils.h"

#include <algorithm>

namespace corvelle {

std::string JoinPath(std::string_view dir, std::string_view name) {
  std::string result(dir);
  if (result.empty() || result.back() != '\\') result += '\\';
  result += name;
  return result;
}

std::string GetExeNameOfWindow(Platform& platform, WindowHandle window) {
  const std::uint32_t processId = platform.windows.GetWindowThreadProcessId(window);
  if (processId == 0) return {};  // no such window: not the idle process
  const auto processes = platform.system.GetProcessList();
  if (!processes) return {};
  for (const ProcessEntry& entry : *processes) {
    if (entry.processId == processId) return entry.exeFile;
  }
  return {};
}

bool IsWinNT(Platform& platform) {
  constexpr std::uint32_t kPlatformWin32Nt = 2;
  return platform.system.GetVersionPlatformId() == kPlatformWin32Nt;
}

std::string GetShortPath(Platform& platform, std::string_view path) {
  return platform.system.GetShortPathName(path);
}

std::string_view ExtractFileName(std::string_view path) {
  const auto slash = path.find_last_of("\\/:");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view ExtractFileBaseName(std::string_view path) {
  const std::string_view name = ExtractFileName(path);
  const auto dot = name.rfind('.');
  return dot == std::string_view::npos ? name : name.substr(0, dot);
}

std::string_view ExtractFilePath(std::string_view path) {
  const auto slash = path.find_last_of("\\/:");
  return slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash + 1);
}

}  // namespace corvelle
