#pragma once
// Text rules every layer shares and no system call decides: names of
// components, properties, sections and files compared the way the program
// compares them everywhere.

#include <algorithm>
#include <string_view>

namespace corvelle {

// ASCII-only case-insensitive comparison.
inline bool SameTextAscii(std::string_view a, std::string_view b) {
  auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
           return lower(static_cast<unsigned char>(x)) == lower(static_cast<unsigned char>(y));
         });
}

}  // namespace corvelle
