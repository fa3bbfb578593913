/*
 * Parses INI text once, in the constructor, into sections in file order, each holding its key and
 * value lines in order. A map from the upper-cased section name to the first section with that
 * name serves every lookup. Later sections with the same name, and sections with an empty name,
 * keep their lines but are never found. The readers apply fixed buffer limits: values are cut to
 * `kValueBuffer` - 1 characters, and name lists keep only the whole names that fit. Quotes around
 * a value are removed when it is read, not when it is parsed.
 */
#include "support/ini_file.h"

#include "support/utils.h"

namespace corvelle {
namespace {

// CR and LF are absent because lines are already split on them.
constexpr std::string_view kBlanks = " \t\v\f";

// The key under which names that compare equal without regard to ASCII case meet.
std::string UpperAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(kBlanks);
  // A line of blanks only becomes empty.
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

std::string_view Unquote(std::string_view value) {
  // "'a'" gives a; mismatched quotes, or a lone quote character, are left as they are.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// The names that fit whole into a buffer of `bufferBytes` as a NUL-separated
// list with a final NUL.
std::vector<std::string> WithinBuffer(std::vector<std::string> names, std::size_t bufferBytes) {
  // `used` starts at 1 for the final NUL. With 8 bytes and the names "ab", "cde" and "f", the
  // total reaches 4 and then 8, and "f" would need 10, so two names are kept. The list stops at
  // the first name that does not fit, so shorter names after it are dropped too.
  std::size_t used = 1;
  std::size_t fitting = 0;
  for (const std::string& name : names) {
    if (used + name.size() + 1 > bufferBytes) break;
    used += name.size() + 1;
    ++fitting;
  }
  names.resize(fitting);
  return names;
}

}  // namespace

IniFile::IniFile(std::string_view text) {
  // Skips a UTF-8 byte order mark.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  Section* current = nullptr;
  while (!text.empty()) {
    // CR and LF each end a line; CRLF just yields an empty line, which is skipped.
    const auto end = text.find_first_of("\r\n");
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);

    // Anything after a NUL on a line is ignored.
    line = line.substr(0, line.find('\0'));
    line = Trim(line);
    if (line.empty() || line.front() == ';') continue;

    if (line.front() == '[') {
      const auto close = line.rfind(']');
      // A line with '[' but no ']' is ignored. Because `rfind` finds the last ']', "[a]b]" names
      // the section "a]b", and any text after it is dropped.
      if (close == 0 || close == std::string_view::npos) continue;
      sections_.push_back({std::string(Trim(line.substr(1, close - 1))), {}});
      // `current` is taken again after every `push_back`, since growing `sections_` may move the
      // sections.
      current = &sections_.back();
      if (!current->name.empty())
        firstSection_.emplace(UpperAscii(current->name), sections_.size() - 1);
      continue;
    }
    // Lines before the first section header are ignored.
    if (current == nullptr) continue;
    const auto equals = line.find('=');
    // A line without '=' is all key, with an empty value.
    const std::string_view key = Trim(line.substr(0, equals));
    if (key.empty()) continue;
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view{} : Trim(line.substr(equals + 1));
    current->entries.push_back({std::string(key), std::string(value)});
  }
}

const IniFile::Section* IniFile::FindSection(std::string_view name) const {
  if (name.empty()) return nullptr;
  const auto found = firstSection_.find(UpperAscii(name));
  return found == firstSection_.end() ? nullptr : &sections_[found->second];
}

std::vector<std::pair<std::string, std::string>> IniFile::ReadSectionValues(
    std::string_view section) const {
  std::vector<std::pair<std::string, std::string>> values;
  const Section* found = FindSection(section);
  if (found == nullptr) return values;
  // A key keeps the place of its first line and the spelling of its last,
  // as setting each line's value in turn would leave it.
  std::unordered_map<std::string, std::size_t> positions;
  // Only the names `ReadSection` kept within its buffer get values.
  for (const std::string& key : ReadSection(section)) {
    // For the lines "A=1", "b=2" and "a=3", the result is ("a","1") then ("b","2").
    const auto [at, added] = positions.emplace(UpperAscii(key), values.size());
    if (added) {
      values.emplace_back(key, std::string());
    } else {
      values[at->second].first = key;
    }
  }
  std::vector<bool> filled(values.size(), false);
  for (const Entry& entry : found->entries) {
    const auto at = positions.find(UpperAscii(entry.key));
    // The first line of a key supplies its value.
    if (at == positions.end() || filled[at->second]) continue;
    filled[at->second] = true;
    values[at->second].second = std::string(Unquote(entry.value).substr(0, kValueBuffer - 1));
  }
  return values;
}

std::vector<std::string> IniFile::ReadSections() const {
  std::vector<std::string> names;
  for (const Section& section : sections_) {
    if (!section.name.empty()) names.push_back(section.name);
  }
  return WithinBuffer(std::move(names), kSectionNamesBuffer);
}

std::vector<std::string> IniFile::ReadSection(std::string_view section) const {
  const Section* found = FindSection(section);
  if (found == nullptr) return {};
  std::vector<std::string> keys;
  keys.reserve(found->entries.size());
  for (const Entry& entry : found->entries) keys.push_back(entry.key);
  return WithinBuffer(std::move(keys), kKeyNamesBuffer);
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
  const Section* found = FindSection(section);
  if (found != nullptr) {
    for (const Entry& entry : found->entries) {
      // The first line whose key matches without regard to ASCII case wins.
      if (SameTextAscii(entry.key, key)) {
        return std::string(Unquote(entry.value).substr(0, kValueBuffer - 1));
      }
    }
  }
  // The default is cut to the same length as a stored value.
  return std::string(defaultValue.substr(0, kValueBuffer - 1));
}

}  // namespace corvelle
