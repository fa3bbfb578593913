/*
 * Gives the fake system its text metrics and its single-byte locale: pixel widths summed from a
 * per-character table, byte-wise case mapping over a fixed upper half, case-blind comparison by
 * uppercasing both sides, and UTF-16 narrowed one byte per unit. Short path names come only from
 * the shortPaths map a test fills.
 */
#include "tests/unit/fakes/fake_system.h"

namespace corvelle::fake {
namespace {

// Advance widths of an 11-pixel Arial, in tenths of a pixel.
int CharWidthTenths(unsigned char c) {
  static constexpr int kLower[26] = {61, 61, 55, 61, 61, 31, 61, 61, 24, 24, 55, 24, 92,
                                     61, 61, 61, 61, 37, 55, 31, 61, 55, 79, 55, 55, 55};
  static constexpr int kUpper[26] = {73, 73, 79, 79, 73, 67, 86, 79, 31, 55,  73, 61, 92,
                                     79, 86, 73, 86, 79, 73, 67, 79, 73, 104, 73, 73, 67};
  if (c >= 'a' && c <= 'z') return kLower[c - 'a'];
  if (c >= 'A' && c <= 'Z') return kUpper[c - 'A'];
  if (c >= '0' && c <= '9') return 61;
  switch (c) {
    case ' ':
    case '.':
    case ',':
    case ':':
    case ';':
    case '!':
    case '/': return 31;
    case '\'': return 21;
    case '"': return 39;
    case '-':
    case '(':
    case ')':
    case '[':
    case ']': return 37;
    case '@': return 112;
    case '&': return 73;
    case '<':
    case '>':
    case '+':
    case '=': return 64;
    case 0xDF: return 67;  // sharp s
    case 0xC4:
    case 0xD6:
    case 0xDC: return 86;  // capital umlauts
    default: return 61;    // the rest, lower-case umlauts among them
  }
}

}  // namespace

// Sums the tenths, then scales by dpi/96 and rounds up: "Hi" is 79 + 24 = 103 tenths, which is
// 10.3 pixels at 96 DPI and so 11 wide.
TextExtent FakeSystem::MeasureText(std::string_view text, int dpi) {
  int tenths = 0;
  for (const char c : text) tenths += CharWidthTenths(static_cast<unsigned char>(c));
  // Wider at a higher DPI, never narrower than the exact scale.
  const int width = (tenths * dpi + 96 * 10 - 1) / (96 * 10);
  // Rounded up like the width: 13 pixels at 96 DPI, while at 120 DPI 1560/96 = 16.25 becomes 17.
  const int height = (13 * dpi + 95) / 96;
  return {width, height};
}

namespace {

unsigned char Upper(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
  // Only the upper half from 0xE0 to 0xFE moves down by 32, skipping 0xF7; 0xFF and 0xDF map to
  // themselves, so they have no upper-case partner here.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 32);
  return c;
}

unsigned char Lower(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
  // The mirror of Upper: 0xC0 to 0xDE, except 0xD7, move up by 32.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
  return c;
}

// Copies the text and maps each byte through `map`, so the length never changes.
template <typename Map>
std::string MapBytes(std::string_view text, Map map) {
  std::string result(text);
  for (char& c : result) c = static_cast<char>(map(static_cast<unsigned char>(c)));
  return result;
}

}  // namespace

std::string FakeSystem::AnsiUpper(std::string_view text) { return MapBytes(text, Upper); }
// Same mapping as AnsiUpper, but written into the caller's string through assign, which reuses its
// storage.
void FakeSystem::AnsiUpperInto(std::string_view text, std::string& result) {
  result.assign(text);
  for (char& c : result) c = static_cast<char>(Upper(static_cast<unsigned char>(c)));
}
std::string FakeSystem::AnsiLower(std::string_view text) { return MapBytes(text, Lower); }

// Equal only when the uppercased forms match byte for byte; bytes that Upper leaves alone must be
// identical.
bool FakeSystem::AnsiSameText(std::string_view a, std::string_view b) {
  return AnsiUpper(a) == AnsiUpper(b);
}

std::string FakeSystem::WideToAnsi(std::u16string_view text) {
  std::string result;
  result.reserve(text.size());
  // A unit below 0x100 becomes the byte of the same value; any other, each half of a surrogate
  // pair included, becomes '?', so there is always one byte per unit.
  for (char16_t unit : text) result += unit < 0x100 ? static_cast<char>(unit) : '?';
  return result;
}

// A path not in shortPaths answers an empty string, not the path itself.
std::string FakeSystem::GetShortPathName(std::string_view path) {
  auto it = shortPaths.find(std::string(path));
  return it == shortPaths.end() ? std::string{} : it->second;
}

}  // namespace corvelle::fake
