#include "office/meeting/qz_search_result.h"

#include <gtest/gtest.h>

#include "office/meeting/room_screens_fixture.h"
#include "support/time_zone.h"

namespace roomtest_card {

using roomtest::at;
using roomtest::json;
using roomtest::room;
using CardTest = roomtest::RoomScreensFixture;

TEST_F(CardTest, TheFreeSpanSitsOnTheWorkingDaysAxis) {
  const struct {
    const char *from, *to, *shown;
    double labelX, segmentX, segmentWidth;
  } cases[] = {
      {"09:00", "10:00", "09:00~10:00", 28, 28, 35},
      {"08:00", "08:15", "08:00~08:15", 0, 0, 14},
      {"16:00", "17:00", "16:00~17:00", 224, 224, 35},  // 224 + 63 just fits
      {"16:15", "18:00", "16:15~18:00", 224, 231, 56},  // would pass 287: placed at 224
      {"17:00", "18:15", "17:00~18:15", 224, 252, 42},
      // Before 08:00 the segment starts left of the axis and is cut there;
      // its label stays at the axis's start.
      {"07:30", "09:00", "07:30~09:00", 0, -14, 49},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    QZSearchResult card(room("801", std::string("2026-12-20 ") + c.from, std::string("2026-12-20 ") + c.to));
    EXPECT_EQ(card.freeTimeLabel->text, c.shown);
    EXPECT_DOUBLE_EQ(card.freeTimeLabel->frame().minX(), c.labelX);
    EXPECT_DOUBLE_EQ(card.timeShaft->segment->frame().minX(), c.segmentX);
    EXPECT_DOUBLE_EQ(card.timeShaft->segment->frame().width(), c.segmentWidth);
    EXPECT_TRUE(card.timeShaft->clipsToBounds);
  }
}

TEST_F(CardTest, ShowsTheRoomItsEquipmentAndSeats) {
  QZSearchResult card(room("801", "2026-12-20 09:00", "2026-12-20 10:00", {{"seatsCount", "20"}}));
  EXPECT_EQ(card.roomLabel->text, "B座 801");
  EXPECT_EQ(card.videoIcon->image->name, "OAVideoH");
  EXPECT_EQ(card.phoneIcon->image->name, "OAPhone");
  EXPECT_EQ(card.projectorIcon->image->name, "OAProjuctorH");
  EXPECT_EQ(card.seatLabel->text, "20");
  EXPECT_EQ(card.seatUnitLabel->text, "人");
  EXPECT_EQ(card.frame().size.width, QZSearchResult::kWidth);

  // A record with nothing in it still makes a card.
  QZSearchResult empty(json::object());
  EXPECT_EQ(empty.roomLabel->text, " ");
  EXPECT_EQ(empty.videoIcon->image->name, "OAVideo");
}

// The axis starts at eight on the day's own clock, also on the days the
// clocks change (New York: 2026-03-08 and 2026-11-01).
TEST(RoomCardAxis, TheAxisStartsAtEightOnTheDaysOwnClock) {
  testsupport::ScopedTimeZone zone("America/New_York");
  const struct {
    const char* day;
    double seconds;  // a time of that day
    double eight;    // eight o'clock that day
  } cases[] = {
      {"clocks go forward", 1772982000, 1772971200},
      {"clocks go back", 1793556000, 1793538000},
      {"an ordinary day", 1793556000 + 7 * 86400, 1793538000 + 7 * 86400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.day);
    EXPECT_EQ(QZTimeShaft::axisStartOf(c.seconds), c.eight);
  }
}

}  // namespace roomtest_card
