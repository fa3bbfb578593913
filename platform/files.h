#pragma once
// Files and folders (kernel32). Paths and names are ANSI byte strings.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvelle {

struct FoundFile {
  std::string name;  // the bare name as the folder listing gives it, at most 260 characters
  bool isDirectory = false;
};

class IFiles {
 public:
  virtual ~IFiles() = default;

  // FindFirstFileA/FindNextFileA over `pattern` (a folder joined with a
  // wildcard name), closed with FindClose. Entries come in the order of the
  // listing, "." and ".." included when the pattern matches them; empty when
  // nothing matches or the folder cannot be read.
  virtual std::vector<FoundFile> FindFiles(std::string_view pattern) = 0;

  // Whether a file (not a folder) exists at `path`.
  virtual bool FileExists(std::string_view path) = 0;

  // The whole content of the file at `path`; empty when it cannot be opened
  // or read.
  virtual std::optional<std::string> ReadFile(std::string_view path) = 0;

  // DeleteFileA; false when the file is still there or never was.
  virtual bool DeleteFile(std::string_view path) = 0;
  // MoveFileA: renames or moves a file; fails when `newPath` exists.
  virtual bool MoveFile(std::string_view existingPath, std::string_view newPath) = 0;
  // MoveFileExA. An empty `newPath` stands for NULL: with
  // MOVEFILE_DELAY_UNTIL_REBOOT that asks the system to delete the file, or
  // the folder if it is empty by then, at the next restart.
  virtual bool MoveFileEx(std::string_view existingPath, std::string_view newPath,
                          std::uint32_t flags) = 0;
  // Creates or replaces the file at `path` with `content`, byte for byte.
  // False when it cannot be created or written in full.
  virtual bool WriteTextFile(std::string_view path, std::string_view content) = 0;
  // GetWindowsDirectoryA with a 260-character buffer; empty on failure.
  virtual std::string GetWindowsDirectory() = 0;
};

namespace movefile {
inline constexpr std::uint32_t MOVEFILE_REPLACE_EXISTING = 1;
inline constexpr std::uint32_t MOVEFILE_DELAY_UNTIL_REBOOT = 4;
}  // namespace movefile

}  // namespace corvelle
