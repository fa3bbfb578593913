/*
 * Carries out the IFiles calls with kernel32's ANSI functions. Each string_view is first copied
 * into a NUL-terminated std::string for the call. Failure comes back as false, an empty result or
 * nullopt, never as an error code. Find and file handles are held in UniqueFind and UniqueFile for
 * the length of one call. The methods share no state and may be called in any order.
 */
#include "platform/win32/win32_files.h"

#include <limits>

#include "platform/win32/handles.h"
#include "platform/win32/win32_api.h"

namespace corvelle::win32 {

// Lists every entry the search reports for the pattern, with directories flagged. An invalid
// pattern or no match gives an empty list. FindFirstFileA already fills in the first entry, so the
// loop records an entry before it asks for the next one.
std::vector<FoundFile> Win32Files::FindFiles(std::string_view pattern) {
  std::vector<FoundFile> found;
  WIN32_FIND_DATAA data{};
  UniqueFind search(::FindFirstFileA(std::string(pattern).c_str(), &data));
  if (!search) return found;
  do {
    found.push_back({data.cFileName, (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
  } while (::FindNextFileA(search.get(), &data) != FALSE);
  return found;
}

// A directory does not count as a file here. Only a path whose attributes can be read and lack the
// directory bit gives true. A missing path or an unreadable one counts as absent.
bool Win32Files::FileExists(std::string_view path) {
  const DWORD attributes = ::GetFileAttributesA(std::string(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Reads the whole file with one ReadFile call, and gives nullopt if the file cannot be opened,
// sized or read.
std::optional<std::string> Win32Files::ReadFile(std::string_view path) {
  UniqueFile file(::CreateFileA(std::string(path).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return std::nullopt;
  LARGE_INTEGER size{};
  // Sizes above half the DWORD range are refused, so the length always fits ReadFile's DWORD
  // count. For example, a 3 GB file gives nullopt.
  if (!::GetFileSizeEx(file.get(), &size) || size.QuadPart < 0 ||
      size.QuadPart > std::numeric_limits<DWORD>::max() / 2) {
    return std::nullopt;
  }
  std::string content(static_cast<std::size_t>(size.QuadPart), '\0');
  DWORD read = 0;
  // An empty file skips ReadFile and comes back as an empty string.
  if (!content.empty() &&
      !::ReadFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &read, nullptr)) {
    return std::nullopt;
  }
  // The string is cut to the bytes actually read, in case fewer arrive than the reported size.
  content.resize(read);
  return content;
}

bool Win32Files::DeleteFile(std::string_view path) {
  return ::DeleteFileA(std::string(path).c_str()) != FALSE;
}

bool Win32Files::MoveFile(std::string_view existingPath, std::string_view newPath) {
  return ::MoveFileA(std::string(existingPath).c_str(), std::string(newPath).c_str()) != FALSE;
}

bool Win32Files::MoveFileEx(std::string_view existingPath, std::string_view newPath,
                            std::uint32_t flags) {
  // An empty new path is passed as null, which asks MoveFileExA to delete the existing file; the
  // system allows this only together with MOVEFILE_DELAY_UNTIL_REBOOT.
  const std::string target(newPath);
  return ::MoveFileExA(std::string(existingPath).c_str(), target.empty() ? nullptr : target.c_str(),
                       flags) != FALSE;
}

bool Win32Files::WriteTextFile(std::string_view path, std::string_view content) {
  // CREATE_ALWAYS replaces any existing file, and sharing 0 keeps other openers out while the file
  // is held.
  UniqueFile file(::CreateFileA(std::string(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  if (content.size() > std::numeric_limits<DWORD>::max()) return false;
  DWORD written = 0;
  if (!content.empty() && !::WriteFile(file.get(), content.data(),
                                       static_cast<DWORD>(content.size()), &written, nullptr)) {
    return false;
  }
  // Empty content still gives true, since written and size are both 0, and it leaves an empty
  // file.
  return written == content.size();
}

std::string Win32Files::GetWindowsDirectory() {
  char buffer[260] = {};
  const UINT length = ::GetWindowsDirectoryA(buffer, sizeof buffer);
  // A result of 0 means failure. A result at or above the buffer size is the size the call would
  // need, and the buffer is then not filled.
  if (length == 0 || length >= sizeof buffer) return {};
  return std::string(buffer, length);
}

}  // namespace corvelle::win32
