#pragma once
// A file system in memory: files with contents and folders, paths compared
// without regard to ASCII case, listings in the order entries were added.

#include <optional>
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
