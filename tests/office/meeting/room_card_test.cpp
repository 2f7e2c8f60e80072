#include "office/meeting/qz_search_result.h"

#include <gtest/gtest.h>

#include "office/meeting/room_screens_fixture.h"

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

}  // namespace roomtest_card
