#pragma once
// Files and folders (kernel32). Paths and names are ANSI byte strings.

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
};

}  // namespace corvelle
