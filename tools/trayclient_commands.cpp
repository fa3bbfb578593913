/*
 * Turns one command line into a Command of verb, positional words and key=value options, and turns
 * a script's text into the lines to run. Run and the command methods read options through Text and
 * Number, and Number goes through ParseNumber.
 */
#include "tools/trayclient_commands.h"

#include <cstdlib>
#include <stdexcept>

namespace corvelle::trayclient {

std::string Command::Text(const std::string& key, const std::string& fallback) const {
  auto it = options.find(key);
  return it == options.end() ? fallback : it->second;
}

std::uint32_t Command::Number(const std::string& key, std::uint32_t fallback) const {
  auto it = options.find(key);
  if (it == options.end()) return fallback;
  return ParseNumber(it->second);
}

// Base 0 takes decimal, 0x-hex and leading-zero octal, so "010" is 8. The value is cut to 32 bits,
// so "0x100000001" gives 1. An empty string or trailing characters throw.
std::uint32_t Command::ParseNumber(const std::string& text) {
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text.c_str(), &end, 0);
  if (text.empty() || *end != '\0') throw std::runtime_error("not a number: " + text);
  return static_cast<std::uint32_t>(value);
}

Command Parse(const std::string& line) {
  std::vector<std::string> tokens;
  std::string token;
  bool quoted = false;
  bool any = false;
  for (char c : line) {
    // Quotes only toggle grouping and are dropped, so tip="a b" gives tip=a b, and "" alone yields
    // an empty token.
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (!quoted && (c == ' ' || c == '\t' || c == '\r')) {
      if (any) tokens.push_back(token);
      token.clear();
      any = false;
    } else {
      token += c;
      any = true;
    }
  }
  if (any) tokens.push_back(token);
  Command command;
  if (tokens.empty()) return command;
  command.verb = tokens[0];
  for (std::size_t i = 1; i < tokens.size(); ++i) {
    const std::size_t equals = tokens[i].find('=');
    // The split is at the first '=', so tip=a=b gives the value a=b; a repeated key keeps its last
    // value; echo keeps every token as a word.
    if (equals == std::string::npos || command.verb == "echo") {
      command.words.push_back(tokens[i]);
    } else {
      command.options[tokens[i].substr(0, equals)] = tokens[i].substr(equals + 1);
    }
  }
  return command;
}

std::vector<std::string> ScriptLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Using <= lets a last line without a newline be read; a trailing '\r' stays on the line, and
  // Parse treats it as a separator.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first != std::string::npos && line[first] != '#') lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

}  // namespace corvelle::trayclient
