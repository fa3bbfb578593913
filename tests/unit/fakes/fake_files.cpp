/*
 * Implements the in-memory file system. Entries live in one vector in insertion order, and every
 * lookup goes through Find, which compares whole paths ignoring ASCII case. A listing splits its
 * pattern into a folder part and a name pattern, keeps only entries directly in that folder and
 * matches their names with WildcardMatch. The locked set blocks writes, deletes and moves, and
 * counters record listings and reads.
 */
#include "tests/unit/fakes/fake_files.h"

#include <algorithm>

#include "support/utils.h"

namespace corvelle::fake {
namespace {

// Lower-cases ASCII only; bytes outside A-Z pass unchanged.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

}  // namespace

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  if (pattern.empty()) return name.empty();
  // '*' tries every suffix of name, the empty one included, so "*" matches an empty name. For
  // "*.txt" against "a.TXT", skipping 1 leaves ".TXT", which then matches letter by letter
  // ignoring case.
  if (pattern[0] == '*') {
    for (std::size_t skip = 0; skip <= name.size(); ++skip) {
      if (WildcardMatch(pattern.substr(1), name.substr(skip))) return true;
    }
    return false;
  }
  if (name.empty()) return false;
  if (pattern[0] != '?' && Lower(pattern[0]) != Lower(name[0])) return false;
  return WildcardMatch(pattern.substr(1), name.substr(1));
}

void FakeFiles::AddFile(std::string path, std::string content) {
  // An existing path keeps its place in the listing order and only takes the new content.
  if (Entry* existing = Find(path)) {
    existing->content = std::move(content);
    return;
  }
  entries_.push_back({std::move(path), std::move(content), false});
}

void FakeFiles::AddFolder(std::string path) {
  if (Find(path) == nullptr) entries_.push_back({std::move(path), {}, true});
}

void FakeFiles::RemoveFile(std::string_view path) {
  // Removes every entry whose path matches ignoring case, folders as well as files.
  std::erase_if(entries_, [&](const Entry& e) { return SameTextAscii(e.path, path); });
}

FakeFiles::Entry* FakeFiles::Find(std::string_view path) {
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [&](const Entry& e) { return SameTextAscii(e.path, path); });
  // The pointer points into entries_ and holds only until the vector next changes.
  return it == entries_.end() ? nullptr : &*it;
}

std::vector<FoundFile> FakeFiles::FindFiles(std::string_view pattern) {
  ++findCalls;
  // The name pattern is whatever follows the folder part; an entry is listed only when its own
  // folder part is the same text ignoring case, so entries of deeper folders are left out.
  const std::string_view folder = ExtractFilePath(pattern);
  const std::string_view namePattern = pattern.substr(folder.size());
  std::vector<FoundFile> found;
  for (const Entry& entry : entries_) {
    const std::string_view entryFolder = ExtractFilePath(entry.path);
    if (!SameTextAscii(entryFolder, folder)) continue;
    const std::string_view name = std::string_view(entry.path).substr(entryFolder.size());
    if (WildcardMatch(namePattern, name)) {
      // Names are cut to 260 characters, and folders are listed with their directory flag set.
      found.push_back({std::string(name.substr(0, 260)), entry.isDirectory});
    }
  }
  return found;
}

bool FakeFiles::FileExists(std::string_view path) {
  const Entry* entry = Find(path);
  return entry != nullptr && !entry->isDirectory;
}

std::optional<std::string> FakeFiles::ReadFile(std::string_view path) {
  // Counted even when the read fails.
  ++readCalls;
  const Entry* entry = Find(path);
  if (entry == nullptr || entry->isDirectory) return std::nullopt;
  return entry->content;
}

bool FakeFiles::DeleteFile(std::string_view path) {
  const Entry* entry = Find(path);
  // locked is matched by exact text, while entry paths are matched ignoring case.
  if (entry == nullptr || entry->isDirectory || locked.contains(std::string(path))) return false;
  RemoveFile(path);
  return true;
}

bool FakeFiles::MoveFile(std::string_view existingPath, std::string_view newPath) {
  Entry* entry = Find(existingPath);
  // A target that exists under any case makes the move fail; the entry keeps its content and list
  // position and only takes the new path.
  if (entry == nullptr || Find(newPath) != nullptr) return false;
  if (locked.contains(std::string(existingPath)) || locked.contains(std::string(newPath))) {
    return false;
  }
  entry->path = std::string(newPath);
  return true;
}

bool FakeFiles::MoveFileEx(std::string_view existingPath, std::string_view newPath,
                           std::uint32_t flags) {
  // Only recorded: nothing moves, and the call always reports success.
  moveFileExCalls.push_back({std::string(existingPath), std::string(newPath), flags});
  return true;
}

bool FakeFiles::WriteTextFile(std::string_view path, std::string_view content) {
  if (locked.contains(std::string(path))) return false;
  AddFile(std::string(path), std::string(content));
  return true;
}

}  // namespace corvelle::fake
