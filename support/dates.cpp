/*
 * Converts between doubles or 32-bit integers and text. `FloatToStr` lets `to_chars` do the
 * rounding to 15 significant digits, then rearranges those digits into a fixed or exponent form
 * with the caller's separator. `StrToFloat` checks the text against the caller's notation while
 * building a C-notation copy, which `from_chars` then converts. `StrToInt` parses by hand with a
 * 64-bit accumulator. The throw helpers quote the untrimmed text the caller passed.
 */
#include "support/dates.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace corvelle {
namespace {

constexpr int kSignificantDigits = 15;
// Beyond these positions of the decimal point the exponent form is used.
constexpr int kMaxIntegerDigits = kSignificantDigits;
// `point` is exponent + 1, so point < -3 means |value| < 0.0001. For example, 0.0001 has exponent
// -4 and point -3, giving "0.0001", while 0.00001 has point -4, giving "1E-5".
constexpr int kMinPointPosition = -3;

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t SkipDigits(std::string_view text, std::size_t pos) {
  while (pos < text.size() && IsDigit(text[pos])) ++pos;
  return pos;
}

[[noreturn]] void ThrowNotFloat(std::string_view text) {
  throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
}

[[noreturn]] void ThrowNotInteger(std::string_view text) {
  throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
}

}  // namespace

// Drops the time-of-day fraction: 45000.75 becomes 45000.
double Today(ITimers& timers) { return std::floor(timers.Today()); }

std::string FloatToStr(double value, char decimalSeparator) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  // -0.0 also compares equal here, so it prints "0" rather than "-0".
  if (value == 0) return "0";

  // "-d.dddddddddddddde+XX": correctly rounded to 15 significant digits,
  // whatever the C locale says.
  char buffer[64];
  // A precision of 14 digits after the point, plus the one before it, makes 15 significant digits;
  // 64 bytes holds any double in this form.
  const auto printed = std::to_chars(buffer, buffer + sizeof buffer, value,
                                     std::chars_format::scientific, kSignificantDigits - 1);
  std::string_view text(buffer, static_cast<std::size_t>(printed.ptr - buffer));
  const bool negative = text.front() == '-';
  if (negative) text.remove_prefix(1);
  const std::size_t e = text.find('e');
  // Skips the '.' at index 1. For 1234.5 the text "1.23450000000000e+03" gives digits
  // "123450000000000" and exponent 3, trimmed below to "12345".
  std::string digits(1, text[0]);
  digits += text.substr(2, e - 2);
  const int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string result = negative ? "-" : "";
  const int point = exponent + 1;  // digits before the decimal point
  // For example, 123456789012345678 has point 18 and becomes "1.23456789012346E17", rounded to 15
  // digits.
  if (point > kMaxIntegerDigits || point < kMinPointPosition) {
    result += digits[0];
    if (digits.size() > 1) {
      result += decimalSeparator;
      result += digits.substr(1);
    }
    result += 'E';
    result += std::to_string(exponent);
  } else if (point <= 0) {
    result += '0';
    result += decimalSeparator;
    result.append(static_cast<std::size_t>(-point), '0');
    result += digits;
  } else if (digits.size() <= static_cast<std::size_t>(point)) {
    result += digits;
    result.append(static_cast<std::size_t>(point) - digits.size(), '0');
  } else {
    result += digits.substr(0, static_cast<std::size_t>(point));
    result += decimalSeparator;
    result += digits.substr(static_cast<std::size_t>(point));
  }
  return result;
}

double StrToFloat(std::string_view text, char decimalSeparator) {
  const std::string_view number = TrimBlanks(text);
  // Checked here against the user's notation, then handed to from_chars in
  // the C notation: from_chars alone would take "1.5" under a comma locale.
  std::string plain;
  std::size_t pos = 0;
  // A '+' is dropped rather than copied, because `from_chars` does not accept a leading plus.
  if (pos < number.size() && (number[pos] == '+' || number[pos] == '-')) {
    if (number[pos] == '-') plain += '-';
    ++pos;
  }
  std::size_t end = SkipDigits(number, pos);
  bool anyDigit = end > pos;
  plain += number.substr(pos, end - pos);
  pos = end;
  // With ',' as the separator, "1,5" becomes "1.5"; "1.5" stops at the '.', and the end check
  // below throws.
  if (pos < number.size() && number[pos] == decimalSeparator) {
    end = SkipDigits(number, ++pos);
    anyDigit = anyDigit || end > pos;
    plain += '.';
    plain += number.substr(pos, end - pos);
    pos = end;
  }
  // A lone sign, a lone separator or empty text throws here.
  if (!anyDigit) ThrowNotFloat(text);
  if (pos < number.size() && (number[pos] == 'e' || number[pos] == 'E')) {
    plain += 'e';
    ++pos;
    if (pos < number.size() && (number[pos] == '+' || number[pos] == '-')) {
      if (number[pos] == '-') plain += '-';
      ++pos;
    }
    end = SkipDigits(number, pos);
    // An exponent mark must be followed by digits, so "1e" and "1e+" throw.
    if (end == pos) ThrowNotFloat(text);
    plain += number.substr(pos, end - pos);
    pos = end;
  }
  if (pos != number.size()) ThrowNotFloat(text);

  double value = 0;
  const auto parsed = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  // Text such as "1e999" is out of range and throws instead of giving infinity.
  if (parsed.ec != std::errc{} || parsed.ptr != plain.data() + plain.size() ||
      !std::isfinite(value)) {
    ThrowNotFloat(text);
  }
  return value;
}

std::int32_t StrToInt(std::string_view text) {
  std::string_view number = TrimBlanks(text);
  bool negative = false;
  if (!number.empty() && (number.front() == '+' || number.front() == '-')) {
    negative = number.front() == '-';
    number.remove_prefix(1);
  }
  // Text such as "", "-" or "1 2" throws.
  if (number.empty() || SkipDigits(number, 0) != number.size()) ThrowNotInteger(text);
  // The limit is 2147483648, so "-2147483648" can parse. Checking at each digit keeps a long digit
  // string from overflowing the 64-bit accumulator.
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  std::int64_t magnitude = 0;
  for (char c : number) {
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > kLimit) ThrowNotInteger(text);
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  // Only the positive side can exceed the range here: "2147483648" throws.
  if (value > std::numeric_limits<std::int32_t>::max()) ThrowNotInteger(text);
  return static_cast<std::int32_t>(value);
}

}  // namespace corvelle
