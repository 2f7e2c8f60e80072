/*
 * Puts a room's day page on screen with a hand-made answer and reads back its header, its slot
 * table and the screens its row buttons open. Each test builds slots as JSON, wraps them with one
 * fixed room in `open`, and then works through row texts and finger taps. A row leads to the
 * booking form when its slot is free and to the complaint form when it is booked. The answer goes
 * straight to the page, so the tests wait for no portal request.
 */
#include "office/meeting/qz_meeting_room_detail_view_controller.h"

#include <gtest/gtest.h>

#include "office/meeting/room_screens_fixture.h"
#include "office/meeting/qz_booking_detail_view_controller.h"
#include "office/meeting/qz_complaint_view_controller.h"
#include "platform/ui/image_view.h"
#include "platform/ui/screen.h"

namespace roomtest_detail {

using roomtest::at;
using roomtest::json;

// The keys of `booker` are merged last, so they can add to the slot or overwrite its times.
// Without them the slot has no "userId" at all, which is one of the ways to be free.
json detailSlot(const std::string& from, const std::string& to, json booker = json::object()) {
  json s = {{"freeStartTime", at("2026-12-20 " + from)}, {"freeEndTime", at("2026-12-20 " + to)}};
  s.update(booker);
  return s;
}
json detailBooked(const std::string& from, const std::string& to, const std::string& who, const std::string& id) {
  return detailSlot(from, to, {{"userId", "u-" + id}, {"userRealName", who}, {"bookingId", id}});
}

class DetailTest : public roomtest::RoomScreensFixture {
 protected:
  // The screen size is shared by the whole process, and some tests change it. Without this reset a
  // later test would lay out its pages at the wrong height.
  void TearDown() override {
    platform::ui::Screen::setSize({320, platform::ui::Screen::kHeightPoints});
    RoomScreensFixture::TearDown();
  }
  // The room has its own span, 08:00 to 18:00, so a test can tell whether a slot's times or the
  // room's were handed on.
  std::shared_ptr<QZMeetingRoomDetailViewController> open(const json& times) {
    json answer = {{"room",
                    {{"roomId", 7}, {"buildingNum", "B座"}, {"roomNum", "805会议室"}, {"isHasVideo", false},
                     {"isHasPhone", true}, {"isHasProjection", true}, {"seatsCount", 16},
                     {"freeStartTime", at("2026-12-20 08:00")}, {"freeEndTime", at("2026-12-20 18:00")}}},
                   {"times", times}};
    auto page = std::make_shared<QZMeetingRoomDetailViewController>();
    page->setDetailInfoDict(answer);
    return push(page);
  }
  // `cellAt` scrolls the row into view first, so rows below the fold can be read too. The button
  // is the cell's accessory, outside the content view, so its title is added in brackets.
  std::string rowText(QZMeetingRoomDetailViewController& page, int row) {
    auto cell = cellAt(*page.timeTable, row);
    if (!cell) return "<no row>";
    auto* button = dynamic_cast<platform::ui::Button*>(cell->accessoryView.get());
    return texts(cell->contentView()) + " [" + (button ? button->currentTitle() : "") + "]";
  }
  // The row must exist and carry a button: a missing cell is dereferenced here, and another kind
  // of accessory throws `std::bad_cast`.
  platform::ui::Button& rowButton(QZMeetingRoomDetailViewController& page, int row) {
    return dynamic_cast<platform::ui::Button&>(*cellAt(*page.timeTable, row)->accessoryView);
  }
};

TEST_F(DetailTest, TheHeaderShowsTodayAndTheRoom) {
  auto page = open(json::array({detailSlot("09:00", "10:00")}));
  const std::string header = texts(*page->view());
  // The slot's own text starts at 09:00, so cutting there leaves just the header's labels.
  EXPECT_EQ(header.substr(0, header.find(" | 09:00")), "星期日 | 12月20号 | B座 | 805会议室 | 16 | 人");
  auto pictures = [&](const std::string& name) {
    return find<platform::ui::ImageView>(*page->view(), [&](platform::ui::ImageView& v) {
      return v.image && v.image->name == name;
    });
  };
  // The room has no video but has a phone and a projector; the names ending in H stand for
  // equipment that is present.
  EXPECT_NE(pictures("OAVideo"), nullptr);
  EXPECT_NE(pictures("OAPhoneH"), nullptr);
  EXPECT_NE(pictures("OAProjuctorH"), nullptr);
  EXPECT_EQ(QZMeetingRoomDetailViewController::weekdayText(1), "星期日");
  EXPECT_EQ(QZMeetingRoomDetailViewController::weekdayText(7), "星期六");
}

TEST_F(DetailTest, SlotsShowFreeOrBooked) {
  auto page = open(json::array({
      detailSlot("09:00", "10:30"),
      detailBooked("10:30", "11:00", "张伟", "b-7"),
      detailSlot("13:00", "13:45", {{"userId", ""}}),
      detailSlot("14:00", "16:05", {{"userId", nullptr}}),
  }));
  // Hours are unpadded and minutes take two digits: 14:00 to 16:05 is 125 minutes, shown as 2 and
  // 05. An absent, empty or null "userId" all read as free.
  EXPECT_EQ(rowText(*page, 0), "09:00-10:30 | 空闲 | 1 | 小时 | 30 | 分 [预定]");
  EXPECT_EQ(rowText(*page, 1), "10:30-11:00 | 张伟 [投诉]");
  EXPECT_EQ(rowText(*page, 2), "13:00-13:45 | 空闲 | 0 | 小时 | 45 | 分 [预定]");
  EXPECT_EQ(rowText(*page, 3), "14:00-16:05 | 空闲 | 2 | 小时 | 05 | 分 [预定]");
}

TEST_F(DetailTest, TheTableFitsItsRowsUpToTheCap) {
  const struct {
    int slots;
    double screenHeight, height;
    // Rows are 44 high and the cap is the screen height less 161. On 480 that is 319, so 5 rows
    // (220) fit and 8 (352) scroll; on 568 it is 407, so 9 rows (396) fit and 10 (440) scroll.
    bool scrolls;
  } cases[] = {{5, 480, 220, false}, {8, 480, 319, true}, {9, 568, 396, false}, {10, 568, 407, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.slots);
    platform::ui::Screen::setSize({320, c.screenHeight});
    json times = json::array();
    for (int i = 0; i < c.slots; ++i) {
      times.push_back(detailSlot(std::to_string(8 + i) + ":00", std::to_string(8 + i) + ":30"));
    }
    auto page = open(times);
    EXPECT_DOUBLE_EQ(page->timeTable->frame().height(), c.height);
    EXPECT_EQ(page->timeTable->scrollEnabled, c.scrolls);
    navigation().popViewControllerAnimated(false);
    settle();
  }
}

TEST_F(DetailTest, AfterScrollingEachRowActsOnItsOwnSlot) {
  platform::ui::Screen::setSize({320, 480});
  json times = json::array();
  for (int i = 0; i < 7; ++i) times.push_back(detailSlot(std::to_string(10 + i) + ":00", std::to_string(10 + i) + ":30"));
  times.push_back(detailBooked("17:00", "18:00", "李娜", "b-last"));
  auto page = open(times);
  ASSERT_TRUE(page->timeTable->scrollEnabled);
  // Going to the last row, the first and back again gives the table the chance to reuse cells, so
  // a text or button left from another row would show.
  EXPECT_EQ(rowText(*page, 7), "17:00-18:00 | 李娜 [投诉]");
  EXPECT_EQ(rowText(*page, 0), "10:00-10:30 | 空闲 | 0 | 小时 | 30 | 分 [预定]");
  EXPECT_EQ(rowText(*page, 7), "17:00-18:00 | 李娜 [投诉]");
  ASSERT_TRUE(tap(rowButton(*page, 7)));
  auto* complaint = dynamic_cast<QZComplaintViewController*>(topScreen());
  ASSERT_NE(complaint, nullptr);
  EXPECT_EQ(complaint->bookingId, "b-last");
  EXPECT_EQ(complaint->roomId, 7);
  // While a complaint form is in front no second one opens.
  page->slotButtonAction(7);
  // The three are the root, the room page and the complaint form.
  EXPECT_EQ(navigation().viewControllers().size(), 3u);
  navigation().popViewControllerAnimated(false);
  settle();

  ASSERT_TRUE(tap(rowButton(*page, 6)));
  auto* form = dynamic_cast<QZBookingDetailViewController*>(topScreen());
  ASSERT_NE(form, nullptr);
  // Row 6 is the slot built with i = 6, hence 16:00.
  EXPECT_EQ(form->infoDict["freeStartTime"], at("2026-12-20 16:00"));
}

TEST_F(DetailTest, BookingAFreeSlotHandsOverTheSlotWithTheRoom) {
  // The slot also names a room number and an id: the room's values win,
  // but the span stays the slot's.
  auto page = open(json::array({detailSlot("09:00", "09:45", {{"roomNum", "旧名"}, {"roomId", "slot-id"},
                                                              {"userId", ""}})}));
  ASSERT_TRUE(tap(rowButton(*page, 0)));
  auto* form = dynamic_cast<QZBookingDetailViewController*>(topScreen());
  ASSERT_NE(form, nullptr);
  const json& info = form->infoDict;
  EXPECT_EQ(info["freeStartTime"], at("2026-12-20 09:00"));
  EXPECT_EQ(info["freeEndTime"], at("2026-12-20 09:45"));
  EXPECT_EQ(info["roomNum"], "805会议室");
  EXPECT_EQ(info["roomId"], 7);
  EXPECT_EQ(info["buildingNum"], "B座");
  EXPECT_EQ(info["seatsCount"], 16);
  EXPECT_EQ(info["userId"], "");
  // The form's date is the slot's end in seconds, while the slot holds milliseconds.
  EXPECT_DOUBLE_EQ(form->bookingDate, static_cast<double>(at("2026-12-20 09:45") / 1000));
}

TEST_F(DetailTest, AMissingOrBrokenAnswerShowsAnEmptyDay) {
  // An empty object, fields of the wrong type, and an array where an object belongs: each must
  // give zero rows without throwing.
  for (const json& answer : {json::object(), json{{"room", nullptr}, {"times", "x"}}, json::array()}) {
    SCOPED_TRACE(answer.dump());
    auto page = std::make_shared<QZMeetingRoomDetailViewController>();
    page->setDetailInfoDict(answer);
    push(page);
    EXPECT_EQ(page->timeTable->numberOfRowsInSection(0), 0);
    navigation().popViewControllerAnimated(false);
    settle();
  }
}

}  // namespace roomtest_detail
