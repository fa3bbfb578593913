#include "tests/unit/fakes/fake_system.h"

namespace corvelle::fake {
namespace {

unsigned char Upper(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 32);
  return c;
}

unsigned char Lower(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
  return c;
}

template <typename Map>
std::string MapBytes(std::string_view text, Map map) {
  std::string result(text);
  for (char& c : result) c = static_cast<char>(map(static_cast<unsigned char>(c)));
  return result;
}

}  // namespace

std::string FakeSystem::AnsiUpper(std::string_view text) { return MapBytes(text, Upper); }
void FakeSystem::AnsiUpperInto(std::string_view text, std::string& result) {
  result.assign(text);
  for (char& c : result) c = static_cast<char>(Upper(static_cast<unsigned char>(c)));
}
std::string FakeSystem::AnsiLower(std::string_view text) { return MapBytes(text, Lower); }

bool FakeSystem::AnsiSameText(std::string_view a, std::string_view b) {
  return AnsiUpper(a) == AnsiUpper(b);
}

std::string FakeSystem::WideToAnsi(std::u16string_view text) {
  std::string result;
  result.reserve(text.size());
  for (char16_t unit : text) result += unit < 0x100 ? static_cast<char>(unit) : '?';
  return result;
}

std::string FakeSystem::GetShortPathName(std::string_view path) {
  auto it = shortPaths.find(std::string(path));
  return it == shortPaths.end() ? std::string{} : it->second;
}

}  // namespace corvelle::fake
