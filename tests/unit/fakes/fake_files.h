#pragma once
// A file system in memory: files with contents and folders, paths compared
// without regard to ASCII case, listings in the order entries were added.

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/files.h"

namespace corvelle::fake {

class FakeFiles final : public IFiles {
 public:
  void AddFile(std::string path, std::string content);
  void AddFolder(std::string path);
  void RemoveFile(std::string_view path);

  std::vector<FoundFile> FindFiles(std::string_view pattern) override;
  bool FileExists(std::string_view path) override;
  std::optional<std::string> ReadFile(std::string_view path) override;
  bool DeleteFile(std::string_view path) override;
  bool MoveFile(std::string_view existingPath, std::string_view newPath) override;
  bool MoveFileEx(std::string_view existingPath, std::string_view newPath,
                  std::uint32_t flags) override;
  bool WriteTextFile(std::string_view path, std::string_view content) override;
  std::string GetWindowsDirectory() override { return windowsDirectory; }

  // Empty: GetWindowsDirectoryA fails.
  std::string windowsDirectory = "C:\\WINDOWS";
  // Paths that cannot be written, deleted or moved (either end).
  std::set<std::string> locked;
  struct MoveFileExCall {
    std::string existingPath;
    std::string newPath;
    std::uint32_t flags;
  };
  // Every MoveFileEx request in order; nothing is moved by them.
  std::vector<MoveFileExCall> moveFileExCalls;

  // How many listings were made; a folder that is scanned twice shows here.
  int findCalls = 0;
  int readCalls = 0;

 private:
  struct Entry {
    std::string path;
    std::string content;
    bool isDirectory;
  };
  Entry* Find(std::string_view path);

  std::vector<Entry> entries_;
};

// Whether `name` matches a wildcard `pattern` of '*' and '?', ignoring case.
bool WildcardMatch(std::string_view pattern, std::string_view name);

}  // namespace corvelle::fake
