#pragma once
// IniFile: our own reader of INI text, so that language files read the same
// natively and under Wine. The rules are those of the system's profile
// functions as language files rely on them:
// - "[name]" opens a section (the name runs to the last "]"); a line that
//   starts with "[" but has no "]" is ignored; lines before the first
//   section are ignored; lines starting with ";" are comments;
// - key=value lines (a line without "=" is a key with an empty value);
//   blanks around names and values are trimmed; one pair of matching quotes
//   (" or ') around a value is removed;
// - sections and keys compare without regard to ASCII case; the first of
//   two sections whose names differ only in case is the one seen, and so is
//   the first of two equal keys;
// - a NUL byte ends the text of its line; a UTF-8 byte-order mark at the
//   start is skipped; lines end at CR, LF or CR LF;
// - the reading limits: the list of section names and the list of one
//   section's keys are read through 16384-byte buffers (each name with its
//   NUL, plus a final NUL; a name that does not fit whole is not seen, nor
//   any after it), and a value through a 2048-byte buffer (at most 2047
//   characters; the rest is cut off).

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace corvelle {

class IniFile {
 public:
  static constexpr std::size_t kSectionNamesBuffer = 16384;
  static constexpr std::size_t kKeyNamesBuffer = 16384;
  static constexpr std::size_t kValueBuffer = 2048;

  IniFile() = default;
  explicit IniFile(std::string_view text);

  // Section names in file order (duplicates included), within the limit.
  std::vector<std::string> ReadSections() const;
  // Keys of the first section named `section`, in file order (duplicates
  // included), within the limit; empty when there is no such section.
  std::vector<std::string> ReadSection(std::string_view section) const;
  // The value of the first `key` of the first section named `section`,
  // within the limit; `defaultValue` when either is missing.
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view defaultValue) const;
  // What ReadSection and ReadString give for every key of the section, each
  // key once in one pass: at the place of its first line, with the value of
  // its first line and the spelling of its last.
  std::vector<std::pair<std::string, std::string>> ReadSectionValues(
      std::string_view section) const;

 private:
  struct Entry {
    std::string key;
    std::string value;
  };
  struct Section {
    std::string name;
    std::vector<Entry> entries;
  };
  const Section* FindSection(std::string_view name) const;

  std::vector<Section> sections_;
  // The first section of each upper-cased name, so that files with many
  // sections do not take quadratic time to read.
  std::unordered_map<std::string, std::size_t> firstSection_;
};

}  // namespace corvelle
