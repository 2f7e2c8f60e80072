// Numbers from outside become integers only inside the type's range.
#include "platform/checked_numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Pins the rule that a number which does not fit the target type gives an empty optional, or the
// caller's fallback, and is not wrapped or cast regardless. Doubles, JSON values and texts are
// driven through tables whose columns hold the result per target type, so one input can succeed
// for int64_t and fail for int32_t. The text readers differ in how much of the text must be a
// number, and the clamping one returns the nearest limit instead of nothing. The last test covers
// writing JSON that holds broken UTF-8.
TEST(CheckedNumbers, DoublesConvertOnlyInsideTheRange) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double d;
    std::optional<int64_t> asInt64;
    std::optional<int32_t> asInt32;
    std::optional<uint32_t> asUint32;
  };
  // The fraction is cut toward zero before the range is judged: 2147483647.9 still fits int32_t,
  // -2147483648.5 becomes its minimum, and -0.5 becomes 0 even for uint32_t. The int64_t maximum
  // has no exact double and rounds up to 9223372036854775808.0, so that value has to be refused,
  // while the minimum is exact and has to be accepted.
  const Case cases[] = {
      {0.0, 0, 0, 0u},
      {2.9, 2, 2, 2u},
      {-2.9, -2, -2, std::nullopt},
      {-0.5, 0, 0, 0u},
      {-1.0, -1, -1, std::nullopt},
      {2147483647.9, 2147483647, 2147483647, 2147483647u},
      {2147483648.0, 2147483648LL, std::nullopt, 2147483648u},
      {-2147483648.5, -2147483648LL, std::numeric_limits<int32_t>::min(), std::nullopt},
      {-2147483649.0, -2147483649LL, std::nullopt, std::nullopt},
      {1e10, 10000000000LL, std::nullopt, std::nullopt},
      {9.3e18, std::nullopt, std::nullopt, std::nullopt},
      {9223372036854775808.0, std::nullopt, std::nullopt, std::nullopt},
      {-9223372036854775808.0, std::numeric_limits<int64_t>::min(), std::nullopt, std::nullopt},
      {1e300, std::nullopt, std::nullopt, std::nullopt},
      {-1e300, std::nullopt, std::nullopt, std::nullopt},
      {nan, std::nullopt, std::nullopt, std::nullopt},
      {inf, std::nullopt, std::nullopt, std::nullopt},
      {-inf, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.d);
    EXPECT_EQ(platform::checkedInteger<int64_t>(c.d), c.asInt64);
    EXPECT_EQ(platform::checkedInteger<int32_t>(c.d), c.asInt32);
    EXPECT_EQ(platform::checkedInteger<uint32_t>(c.d), c.asUint32);
  }
  // With a second argument the result is a plain integer, and the fallback stands in for the empty
  // optional.
  EXPECT_EQ(platform::checkedInteger<int32_t>(nan, -7), -7);
}

TEST(CheckedNumbers, JsonNumbersAndTextsConvertOnlyInsideTheRange) {
  struct Case {
    nlohmann::json v;
    std::optional<int32_t> expected;
  };
  // A JSON string is read as a decimal number and then converted, so "1e3" gives 1000 here
  // although integerInText refuses it below. Spaces around the number are allowed, other trailing
  // text is not. Booleans, null and arrays are not numbers: true must not turn into 1.
  const Case cases[] = {
      {42, 42},
      {-42, -42},
      {3.7, 3},
      {1e10, std::nullopt},
      {1e300, std::nullopt},
      {int64_t{5000000000}, std::nullopt},
      {uint64_t{18446744073709551615u}, std::nullopt},
      {"12", 12},
      {" 12 ", 12},
      {"+12", 12},
      {"1e3", 1000},
      {"nan", std::nullopt},
      {"inf", std::nullopt},
      {"9.3e18", std::nullopt},
      {"12abc", std::nullopt},
      {"", std::nullopt},
      {true, std::nullopt},
      {nullptr, std::nullopt},
      {nlohmann::json::array(), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v.dump());
    EXPECT_EQ(platform::jsonInteger<int32_t>(c.v), c.expected);
  }
  EXPECT_EQ(platform::jsonInteger<int64_t>(nlohmann::json(int64_t{5000000000})), 5000000000LL);
  // The unsigned maximum has to be recognised as unsigned; read as a signed 64-bit value it would
  // come out as -1.
  EXPECT_EQ(platform::jsonInteger<int64_t>(nlohmann::json(uint64_t{18446744073709551615u})), std::nullopt);
}

// The text readers, against what atoi/strtoll/stoi would do: in range, just
// outside it, huge, negative and junk.
TEST(CheckedNumbers, IntegerTextsReadOnlyInsideTheRange) {
  struct Case {
    const char* text;
    std::optional<int32_t> whole32;     // integerInText<int32_t>
    std::optional<int32_t> leading32;   // leadingInteger<int32_t>
    std::optional<int64_t> whole64;     // integerInText<int64_t>
    std::optional<uint64_t> wholeU64;   // integerInText<uint64_t>
  };
  // The casts of i64max to uint64_t in the table come before the + 1, because adding 1 to the
  // signed maximum would overflow.
  constexpr int64_t i64max = std::numeric_limits<int64_t>::max();
  constexpr int64_t i64min = std::numeric_limits<int64_t>::min();
  constexpr uint64_t u64max = std::numeric_limits<uint64_t>::max();
  // integerInText needs the whole text to be one integer, apart from white space around it.
  // leadingInteger stops at the first character that cannot continue a decimal integer, so "12.9"
  // gives 12, "1e3" gives 1 and "0x10" gives 0. Digits that overflow give nothing in both, not a
  // shortened number. A negative text is refused for uint64_t instead of wrapping, yet "-0" is 0.
  const Case cases[] = {
      {"0", 0, 0, 0, 0u},
      {"42", 42, 42, 42, 42u},
      {" 42\t", 42, 42, 42, 42u},
      {"+42", 42, 42, 42, 42u},
      {"-42", -42, -42, -42, std::nullopt},
      {"-0", 0, 0, 0, 0u},
      {"2147483647", 2147483647, 2147483647, 2147483647, 2147483647u},
      {"2147483648", std::nullopt, std::nullopt, 2147483648LL, 2147483648u},
      {"-2147483648", std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min(), -2147483648LL,
       std::nullopt},
      {"-2147483649", std::nullopt, std::nullopt, -2147483649LL, std::nullopt},
      {"9223372036854775807", std::nullopt, std::nullopt, i64max, uint64_t(i64max)},
      {"9223372036854775808", std::nullopt, std::nullopt, std::nullopt, uint64_t(i64max) + 1},
      {"-9223372036854775808", std::nullopt, std::nullopt, i64min, std::nullopt},
      {"-9223372036854775809", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"18446744073709551615", std::nullopt, std::nullopt, std::nullopt, u64max},
      {"18446744073709551616", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"99999999999999999999999999999999", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"12abc", std::nullopt, 12, std::nullopt, std::nullopt},
      {"12.9", std::nullopt, 12, std::nullopt, std::nullopt},
      {"1e3", std::nullopt, 1, std::nullopt, std::nullopt},
      {"abc", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {" ", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"-", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"+-1", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"0x10", std::nullopt, 0, std::nullopt, std::nullopt},
      {"1 2", std::nullopt, 1, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(platform::integerInText<int32_t>(c.text), c.whole32);
    EXPECT_EQ(platform::leadingInteger<int32_t>(c.text), c.leading32);
    EXPECT_EQ(platform::integerInText<int64_t>(c.text), c.whole64);
    EXPECT_EQ(platform::integerInText<uint64_t>(c.text), c.wholeU64);
  }
  EXPECT_EQ(platform::integerInText<int32_t>("2147483648", -1), -1);
  EXPECT_EQ(platform::leadingInteger<int32_t>("x", 7), 7);
  // Clamping applies once digits were read: a value too large or too small becomes the type's
  // limit. Without digits, as in "x" or a lone "-", there is nothing to clamp and the fallback -1
  // is returned.
  const struct {
    const char* text;
    int32_t clamped;
  } clamps[] = {{"12x", 12}, {"2147483648", std::numeric_limits<int32_t>::max()},
                {"-99999999999999999999", std::numeric_limits<int32_t>::min()}, {"x", -1}, {"-", -1}};
  for (const auto& c : clamps) EXPECT_EQ(platform::clampedLeadingInteger<int32_t>(c.text, -1), c.clamped) << c.text;
  // -5 is a number below the unsigned range, so it clamps to 0 and the fallback 7 is not used.
  EXPECT_EQ(platform::clampedLeadingInteger<uint32_t>("-5", 7u), 0u);
  // Hex digits count in either letter case; ff is 255 and just fits a byte, while 100 is 256 and
  // does not.
  EXPECT_EQ(platform::hexIntegerInText<uint8_t>("fF"), 255);
  EXPECT_EQ(platform::hexIntegerInText<uint8_t>("100"), std::nullopt);
  EXPECT_EQ(platform::hexIntegerInText<uint8_t>("zz"), std::nullopt);
}

TEST(CheckedNumbers, LeadingDecimalNumbersReadAsStrtodWouldInRange) {
  struct Case {
    const char* text;
    std::optional<double> expected;
  };
  // Trailing text after the number is ignored, as in "1e3x". Unlike strtod, the words nan and inf
  // are refused, and 1e400, too large for a double, gives nothing rather than infinity.
  const Case cases[] = {
      {"1.5", 1.5},      {" -2.25px", -2.25}, {"+3", 3.0},        {".5", 0.5},
      {"1e3x", 1000.0},  {"1e300", 1e300},    {"1e400", std::nullopt}, {"nan", std::nullopt},
      {"inf", std::nullopt}, {"abc", std::nullopt}, {"", std::nullopt}, {"-", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(platform::leadingNumber(c.text), c.expected);
  }
  EXPECT_EQ(platform::leadingNumber("x", 4.0), 4.0);
}

TEST(CheckedNumbers, OutsideTextIsWrittenWithItsBadBytesReplaced) {
  // The first three bytes are a complete 广; the last two begin a three-byte character that is cut
  // off.
  const nlohmann::json v = {{"title", "\xE5\xB9\xBF\xE6\x92"}};
  // The library's default dump is strict and throws on invalid UTF-8, so text from outside cannot
  // go through it unchecked.
  EXPECT_THROW((void)v.dump(), nlohmann::json::type_error);
  // The two leftover bytes become a single U+FFFD, written as EF BF BD, and the valid character
  // before them is kept.
  EXPECT_EQ(platform::dumpReplacing(v), "{\"title\":\"广\xEF\xBF\xBD\"}");
}

}  // namespace
