/*
 * Declares the Windows implementation of IFiles, where each method wraps kernel32 calls and
 * reports failure only through its return value.
 */
#pragma once
// Files and folders through kernel32's ANSI calls.

#include "platform/files.h"

namespace corvelle::win32 {

class Win32Files final : public IFiles {
 public:
  std::vector<FoundFile> FindFiles(std::string_view pattern) override;
  bool FileExists(std::string_view path) override;
  std::optional<std::string> ReadFile(std::string_view path) override;
  bool DeleteFile(std::string_view path) override;
  bool MoveFile(std::string_view existingPath, std::string_view newPath) override;
  // An empty newPath is passed on to the system as null.
  bool MoveFileEx(std::string_view existingPath, std::string_view newPath,
                  std::uint32_t flags) override;
  bool WriteTextFile(std::string_view path, std::string_view content) override;
  std::string GetWindowsDirectory() override;
};

}  // namespace corvelle::win32
