#pragma once
// Files and folders through kernel32's ANSI calls.

#include "platform/files.h"

namespace corvelle::win32 {

class Win32Files final : public IFiles {
 public:
  std::vector<FoundFile> FindFiles(std::string_view pattern) override;
  bool FileExists(std::string_view path) override;
  std::optional<std::string> ReadFile(std::string_view path) override;
};

}  // namespace corvelle::win32
