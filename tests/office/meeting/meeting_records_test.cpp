/*
 * Checks the functions that turn the meeting-room service's loosely typed JSON into the values the
 * pages use, and the one that picks a default start time. Most cases are tables of input and
 * expected result, where an empty optional means that no usable value was found. Numbers and
 * numeric texts have to read alike, and large ones must not wrap. No server or page takes part,
 * since each function gets its whole input as arguments.
 */
#include "office/meeting/qz_meeting_records.h"

#include <gtest/gtest.h>

namespace office::meeting {
namespace {

using nlohmann::json;

TEST(MeetingRecords, DefaultStartTimeRoundsUpToTheHalfHourAndStopsAtSix) {
  // A minute past a half-hour mark already moves on: 9:31 gives 10:00, while 9:30 stays. From
  // 17:31 on the answer is 18:00, and later hours fall back to it.
  const struct {
    int hour, minute;
    const char* expected;
  } cases[] = {
      {9, 0, "09:00"},  {9, 1, "09:30"},   {9, 10, "09:30"},  {9, 30, "09:30"},  {9, 31, "10:00"},
      {0, 0, "00:00"},  {17, 29, "17:30"}, {17, 45, "18:00"}, {18, 0, "18:00"},  {20, 0, "18:00"},
      {23, 59, "18:00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(defaultStartTime(c.hour, c.minute), c.expected) << c.hour << ":" << c.minute;
  }
}

TEST(MeetingRecords, BookingIdsReadAlikeAsNumbersOrNumericTexts) {
  // A double counts only if it is whole, so 42.0 passes and 42.5 does not. 18446744073709551616 is
  // one more than 64 unsigned bits can hold and is refused, not cut.
  const struct {
    json id;
    std::optional<std::string> sent;
  } cases[] = {
      {42, "42"},
      {"42", "42"},
      {42.0, "42"},
      {-7, "-7"},
      {"-7", "-7"},
      {int64_t{9223372036854775807}, "9223372036854775807"},
      // Above the signed range: the server's text, never wrapped to "-1".
      {uint64_t{18446744073709551615u}, "18446744073709551615"},
      {"18446744073709551615", "18446744073709551615"},
      {"18446744073709551616", std::nullopt},
      {1e300, std::nullopt},
      {42.5, std::nullopt},
      {"4x", std::nullopt},
      {"", std::nullopt},
      {nullptr, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(bookingIdOf(json{{"bookingId", c.id}}), c.sent) << c.id.dump();
  EXPECT_EQ(bookingIdOf(json::object()), std::nullopt);
  // Something other than an object gives no id and does not throw.
  EXPECT_EQ(bookingIdOf(json::array()), std::nullopt);
}

TEST(MeetingRecords, SlotsAreFreeWithoutAUser) {
  EXPECT_TRUE(slotIsFree(json::object()));
  EXPECT_TRUE(slotIsFree(json{{"userId", nullptr}}));
  EXPECT_TRUE(slotIsFree(json{{"userId", ""}}));
  EXPECT_FALSE(slotIsFree(json{{"userId", "zhangwei"}}));
}

TEST(MeetingRecords, TextsFlagsAndTimesOfARoom) {
  // The start is a number and the end a text, and both must read as milliseconds.
  const json room = {{"roomId", 7},          {"seatsCount", 12},       {"roomNum", "A-301"},
                     {"isHasVideo", true},   {"isHasPhone", 0},        {"freeStartTime", 1700000000000},
                     {"freeEndTime", "1700003600000"}};
  EXPECT_EQ(textOf(room, "seatsCount"), "12");
  EXPECT_EQ(textOf(room, "roomId"), "7");
  EXPECT_EQ(textOf(room, "roomNum"), "A-301");
  EXPECT_EQ(textOf(room, "missing"), "");
  // Identifiers are passed on unchanged, also beyond 2^31 and 2^63.
  struct Case {
    json value;
    std::string text;
  };
  for (const Case& c : {Case{json(int64_t{2147483648}), "2147483648"}, Case{json(-5), "-5"},
                        Case{json(uint64_t{18446744073709551615u}), "18446744073709551615"},
                        Case{json(9223372036854775808u), "9223372036854775808"}}) {
    EXPECT_EQ(textOf(json{{"bookingId", c.value}}, "bookingId"), c.text);
  }
  EXPECT_TRUE(flagOf(room, "isHasVideo"));
  EXPECT_FALSE(flagOf(room, "isHasPhone"));
  // A missing flag reads as false, like the 0 above.
  EXPECT_FALSE(flagOf(room, "isHasProjection"));
  EXPECT_EQ(millisOf(room, "freeStartTime"), 1700000000000);
  EXPECT_EQ(millisOf(room, "freeEndTime"), 1700003600000);
  // Text that is no number gives no time; a zero would pass for a moment in 1970.
  EXPECT_EQ(millisOf(room, "roomNum"), std::nullopt);
}

}  // namespace
}  // namespace office::meeting
