// Numbers from outside become integers only inside the type's range.
#include "platform/checked_numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(CheckedNumbers, DoublesConvertOnlyInsideTheRange) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double d;
    std::optional<int64_t> asInt64;
    std::optional<int32_t> asInt32;
    std::optional<uint32_t> asUint32;
  };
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
  EXPECT_EQ(platform::checkedInteger<int32_t>(nan, -7), -7);
}

TEST(CheckedNumbers, JsonNumbersAndTextsConvertOnlyInsideTheRange) {
  struct Case {
    nlohmann::json v;
    std::optional<int32_t> expected;
  };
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
  EXPECT_EQ(platform::jsonInteger<int64_t>(nlohmann::json(uint64_t{18446744073709551615u})), std::nullopt);
}

TEST(CheckedNumbers, OutsideTextIsWrittenWithItsBadBytesReplaced) {
  const nlohmann::json v = {{"title", "\xE5\xB9\xBF\xE6\x92"}};
  EXPECT_THROW((void)v.dump(), nlohmann::json::type_error);
  EXPECT_EQ(platform::dumpReplacing(v), "{\"title\":\"广\xEF\xBF\xBD\"}");
}

}  // namespace
