#pragma once
// Day numbers, and the text forms in which the program keeps numbers in the
// registry: dates as floating-point text in the user's notation, integers as
// plain decimal.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/timers.h"

namespace corvelle {

// Text that does not form the number asked for.
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Today's local date: whole days since 30 December 1899.
double Today(ITimers& timers);

// The general floating-point form with up to 15 significant digits: no
// thousands separator, `decimalSeparator` before the fraction, no fraction
// at all for whole numbers; outside 0.0001 <= |value| < 10^15 the exponent
// form ("1E20", "2.5E-5").
std::string FloatToStr(double value, char decimalSeparator);

// Reads what FloatToStr writes, and any decimal notation with an optional
// sign, fraction and exponent, between optional blanks. Throws EConvertError
// for anything else, including a value outside the range of a double.
double StrToFloat(std::string_view text, char decimalSeparator);

// A decimal 32-bit integer with an optional sign, between optional blanks.
// Throws EConvertError for anything else, including values out of range.
std::int32_t StrToInt(std::string_view text);

}  // namespace corvelle
