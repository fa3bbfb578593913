/*
 * Tests the day-number and text conversions against a fake clock. Doubles are written in their
 * general text form with a chosen decimal separator. Floats and 32-bit integers are parsed
 * strictly, and anything else must throw EConvertError. Table rows stream their own text, so a
 * failing row names itself.
 */
#include "support/dates.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/unit/fakes/fake_timers.h"

namespace corvelle {
namespace {

TEST(DatesTest, TodayIsAWholeDayNumber) {
  fake::FakeTimers timers;
  // The fake clock starts exactly on a day boundary: one millisecond short of a whole day keeps
  // 46369, and the next millisecond gives 46370.
  EXPECT_EQ(Today(timers), 46369);
  timers.Advance(fake::FakeTimers::kMsPerDay - 1);
  EXPECT_EQ(Today(timers), 46369);
  timers.Advance(1);
  EXPECT_EQ(Today(timers), 46370);
}

TEST(DatesTest, FloatToStrWritesTheGeneralForm) {
  struct Case {
    double value;
    char separator;
    const char* text;
  };
  // At most fifteen significant digits are written, so 1/3 gives fifteen 3s and 2/3 rounds its
  // last digit to 7. 0.0001 and 999999999999999 stay plain, while 0.00001 and 1E15 take exponent
  // form with no plus sign or padding. The separator replaces the point in both forms.
  const Case cases[] = {
      {46369, '.', "46369"},
      {46369, ',', "46369"},
      {46369.25, ',', "46369,25"},
      {-1.5, '.', "-1.5"},
      {0, '.', "0"},
      {0.1, '.', "0.1"},
      {1.0 / 3, '.', "0.333333333333333"},
      {2.0 / 3, '.', "0.666666666666667"},
      {0.0001, '.', "0.0001"},
      {0.00001, '.', "1E-5"},
      {0.000025, ',', "2,5E-5"},
      {999999999999999, '.', "999999999999999"},
      {1e15, '.', "1E15"},
      {123456789012345678.0, '.', "1.23456789012346E17"},
      {-1e300, '.', "-1E300"},
  };
  for (const Case& c : cases) EXPECT_EQ(FloatToStr(c.value, c.separator), c.text) << c.text;
}

TEST(DatesTest, StrToFloatReadsTheUsersNotation) {
  struct Case {
    const char* text;
    char separator;
    double value;
  };
  // Blanks around the number, a sign, a missing integer or fraction part, and an exponent letter
  // in either case with an optional sign are all accepted.
  const Case cases[] = {
      {"46369", '.', 46369},
      {" 46369 ", '.', 46369},
      {"46369,5", ',', 46369.5},
      {"+2.5", '.', 2.5},
      {"-.5", '.', -0.5},
      {"7.", '.', 7},
      {"1E-5", '.', 0.00001},
      {"2,5e+3", ',', 2500},
      {"1.23456789012346E17", '.', 1.23456789012346E17},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(StrToFloat(c.text, c.separator), c.value) << c.text;

  for (double value : {46369.0, 1.0 / 3, -2.5e-7, 1e300}) {
    // Text written with a comma reads back to exactly the double that std::stod gives for the dot
    // form.
    EXPECT_EQ(StrToFloat(FloatToStr(value, ','), ','), std::stod(FloatToStr(value, '.')));
  }
}

TEST(DatesTest, StrToFloatRejectsWhatIsNoNumber) {
  // With ',' as separator a point is no separator, so "1.5" fails, as do hex, NAN, INF, an
  // exponent beyond a double's range and trailing text.
  for (const char* text : {"", " ", "abc", "1.5", "1,5,", "1e", "e5", ".", "-", "1 5", "0x10",
                           "NAN", "INF", "1E400", "46369d"}) {
    EXPECT_THROW(StrToFloat(text, ','), EConvertError) << '"' << text << '"';
  }
  try {
    StrToFloat("yesterday", '.');
  } catch (const EConvertError& error) {
    EXPECT_STREQ(error.what(), "'yesterday' is not a valid floating point value");
  }
}

TEST(DatesTest, StrToIntReadsDecimal32BitIntegers) {
  EXPECT_EQ(StrToInt("0"), 0);
  EXPECT_EQ(StrToInt(" 42 "), 42);
  EXPECT_EQ(StrToInt("+7"), 7);
  // Written as a subtraction so the expected value stays an int, since 2147483648 does not fit in
  // one.
  EXPECT_EQ(StrToInt("-2147483648"), -2147483647 - 1);
  EXPECT_EQ(StrToInt("2147483647"), 2147483647);
  EXPECT_EQ(StrToInt("0000000000000000000012"), 12);
  // One past either end of the 32-bit range fails, as do lone or doubled signs, fractions,
  // exponents and prefixes.
  for (const char* text : {"", "-", "+-1", "2147483648", "-2147483649", "99999999999999999999999",
                           "1.0", "1e3", "12abc", "$10", "0x10"}) {
    EXPECT_THROW(StrToInt(text), EConvertError) << '"' << text << '"';
  }
}

}  // namespace
}  // namespace corvelle
