#pragma once
// The tray client's command language (told at the top of trayclient.cpp): a
// verb, then words and key=value options; a value with spaces goes in double
// quotes, and numbers are decimal or 0x-hexadecimal.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace corvelle::trayclient {

struct Command {
  std::string verb;
  std::vector<std::string> words;  // after the verb, without key=value options
  std::map<std::string, std::string> options;

  std::string Text(const std::string& key, const std::string& fallback = {}) const;
  // Throws std::runtime_error when the option is there but is no number.
  std::uint32_t Number(const std::string& key, std::uint32_t fallback) const;
  bool Has(const std::string& key) const { return options.count(key) != 0; }

  // Throws std::runtime_error for anything but a whole number.
  static std::uint32_t ParseNumber(const std::string& text);
};

// One command line; a blank one gives a command without a verb. Every word of
// "echo" is a word, even one with '=' in it.
Command Parse(const std::string& line);

// The commands of a script: one a line, without the blank lines and those
// that start with '#'.
std::vector<std::string> ScriptLines(const std::string& text);

}  // namespace corvelle::trayclient
