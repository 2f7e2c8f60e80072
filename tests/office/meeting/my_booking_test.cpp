// My bookings: the rows as a person reads them, the list's height by the
// count and the screen, and cancelling by swiping a row, against the
// meeting-room book and refusals set in its place.
#include <gtest/gtest.h>

#include "office/meeting/qz_my_booking_view_controller.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/screen.h"
#include "platform/ui/table_view_cell.h"
#include "rooms_home_fixture.h"
#include "support/time_zone.h"

namespace {

using nlohmann::json;
using platform::ui::IndexPath;

class MyBookings : public roomshome::RoomsHomeFixture {
 protected:
  // The screen size is shared by the whole process, so a height set by one test is put back before
  // the next.
  void TearDown() override {
    platform::ui::Screen::setSize({320, 568});
    RoomsHomeFixture::TearDown();
  }
  // The bookings are set before the push, so the list is there when the page lays out its table.
  // The pointer is valid while the router holds the page.
  QZMyBookingViewController* open(const json& bookings) {
    auto page = std::make_shared<QZMyBookingViewController>();
    page->setBookingInfoArr(bookings);
    page->setNavigator(router);
    router->pushViewController(page, false);
    settle();
    return page.get();
  }
  // Joins the row's non-empty labels with " | " in the order of the subviews. A row without a cell
  // gives an empty text.
  static std::string rowText(platform::ui::TableView& table, int row) {
    auto cell = table.cellForRowAtIndexPath({0, row});
    std::string text;
    if (!cell) return text;
    for (const auto& v : cell->contentView().subviews()) {
      if (auto* l = dynamic_cast<platform::ui::Label*>(v.get()); l && !l->text.empty()) {
        text += (text.empty() ? "" : " | ") + l->text;
      }
      // The mark is a picture, found by its accessibility label; one that is there but hidden
      // counts as no mark.
      if (auto* i = dynamic_cast<platform::ui::ImageView*>(v.get()); i && !i->hidden && i->accessibilityLabel == "已签入") {
        text += " | 已签入";
      }
    }
    return text;
  }
  // The id also moves the start by as many milliseconds, which makes the records differ without
  // changing the minute shown. An empty building leaves the key out altogether.
  static json booking(int id, bool running, const std::string& building = "A座") {
    json b = {{"bookingId", std::to_string(id)}, {"subject", "例会" + std::to_string(id)}, {"roomNum", "301"},
              {"canCheckOut", running},          {"canCheckIn", false},
              {"freeStartTime", 1767229200000LL + id}, {"freeEndTime", 1767234600000LL}};
    if (!building.empty()) b["buildingNum"] = building;
    return b;
  }
  // Returns false if the row does not allow the swipe, as with a running meeting; nothing is
  // confirmed then.
  bool swipeAndConfirm(platform::ui::TableView& table, int row) {
    if (!table.swipeToDeleteRowAtIndexPath({0, row})) return false;
    EXPECT_EQ(table.deleteConfirmationTitle(), "取消");
    table.confirmDelete();
    settle();
    return true;
  }
};

TEST_F(MyBookings, RowsShowSubjectRoomAndTimeAndOnlyRunningOnesAreMarked) {
  // The row shows local time, so the zone has to be fixed before the page opens.
  testsupport::ScopedTimeZone zone("Asia/Shanghai");
  // 2014-05-06 09:00 to 10:30 in Shanghai.
  json first = {{"bookingId", 1}, {"subject", "周会"}, {"buildingNum", "A座"}, {"roomNum", "301"},
                {"canCheckOut", true}, {"freeStartTime", 1399338000000LL}, {"freeEndTime", 1399343400000LL}};
  json second = booking(2, false, "");
  QZMyBookingViewController* page = open(json::array({first, second}));
  EXPECT_EQ(page->title(), "我的预定");
  EXPECT_EQ(rowText(*page->bookingTable, 0), "周会 | A座301 | 2014-05-06  09:00-10:30 | 已签入");
  EXPECT_EQ(rowText(*page->bookingTable, 1).find("例会2 | 301 | "), 0u) << "no building: the room alone";
  EXPECT_EQ(rowText(*page->bookingTable, 1).find("已签入"), std::string::npos);
  EXPECT_NE(screenText().find("手指横划会议室条目"), std::string::npos);
}

TEST_F(MyBookings, TheListIsSizedByTheCountAndScrollsOnlyWhenCut) {
  struct Case {
    double screenHeight;
    int count;
    double height;
    bool scrolls;
  };
  // A row is 70 high, and the list may grow to 113 less than the screen: 455 on 568, 367 on 480.
  // Six rows need 420, which fits the first screen but is cut to 367 on the second; seven would
  // need 490 and are cut to 455. Scrolling is on just when rows are cut off.
  for (const Case c : {Case{568, 6, 420, false}, Case{568, 7, 455, true}, Case{480, 6, 367, true},
                       Case{480, 5, 350, false}}) {
    SCOPED_TRACE(std::to_string(c.count) + " on " + std::to_string(c.screenHeight));
    // Set before the page opens, since the list's height is worked out from the screen.
    platform::ui::Screen::setSize({320, c.screenHeight});
    json list = json::array();
    for (int i = 0; i < c.count; ++i) list.push_back(booking(i + 1, false));
    QZMyBookingViewController* page = open(list);
    EXPECT_EQ(page->bookingTable->frame().height(), c.height);
    EXPECT_EQ(page->bookingTable->scrollEnabled, c.scrolls);
    router->popToRootViewControllerAnimated(false);
    settle();
  }
}

TEST_F(MyBookings, ACancellationTheBookAcceptsTakesTheRowAway) {
  // The book's own list: the running meeting first, then three others.
  const json mine = bookAnswer("myBooking");
  ASSERT_EQ(mine.size(), 4u);
  QZMyBookingViewController* page = open(mine);
  EXPECT_FALSE(page->bookingTable->swipeToDeleteRowAtIndexPath({0, 0})) << "a running meeting cannot be cancelled";
  const json gone = mine[1];
  // Holds the answer back so that the overlay can be seen while the cancellation runs.
  server.hold();
  ASSERT_TRUE(swipeAndConfirm(*page->bookingTable, 1));
  EXPECT_TRUE(waitingShown(page->waitingView.get()));
  server.release();
  ASSERT_TRUE(answered(*page->bookingNetWork));
  EXPECT_FALSE(waitingShown(page->waitingView.get()));
  EXPECT_TRUE(showsMessage("取消预订成功"));
  EXPECT_EQ(page->bookingTable->numberOfRowsInSection(0), 3);
  // With the second entry gone the third moves up to its place, so the array must have shrunk
  // along with the table.
  EXPECT_EQ(page->bookingInfoArr[1], mine[2]);
  // -1 means that no cancellation is waiting for its answer.
  EXPECT_EQ(page->cancleIndex, -1);
  // Asks the book itself, so a row that vanished only from the screen would not pass.
  for (const auto& b : bookAnswer("myBooking")) EXPECT_NE(b["bookingId"], gone["bookingId"]);
}

TEST_F(MyBookings, ARefusedCancellationKeepsTheRowAndSaysSo) {
  struct Case {
    const char* name;
    json answer;
    // A reason from the server is added after a full-width colon; without one the plain sentence
    // stands alone, with no colon left hanging.
    std::string message;
  };
  const Case cases[] = {
      {"refused with a reason", {{"success", false}, {"message", "会议已开始"}}, "取消预订失败：会议已开始"},
      {"refused without one", {{"success", false}}, "取消预订失败"},
      {"an answer without success", json::object(), "取消预订失败"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.setFixture("meeting/cancleBooking", c.answer);
    // Two bookings, so that a row taken away by mistake shows in the count below.
    QZMyBookingViewController* page = open(json::array({booking(1, false), booking(2, false)}));
    ASSERT_TRUE(swipeAndConfirm(*page->bookingTable, 0));
    ASSERT_TRUE(answered(*page->bookingNetWork));
    EXPECT_EQ(requestsTo("cancleBooking"), 1u);
    EXPECT_FALSE(waitingShown(page->waitingView.get()));
    EXPECT_TRUE(showsMessage(c.message)) << (messages().empty() ? "" : messages().back());
    EXPECT_EQ(page->bookingTable->numberOfRowsInSection(0), 2);
    letMessagesGo();
    router->popToRootViewControllerAnimated(false);
    settle();
    server.clearRecords();
  }
}

// Squeezed into 32 signed bits, 3000000000 would turn into -1294967296 and 4294967297 into 1, and
// another booking could be hit. The last id is the largest such a number can hold.
TEST_F(MyBookings, ACancellationSendsTheBookingIdAsTheServerGaveIt) {
  // Ids beyond 32 bits, as a number or as text, go out unchanged.
  const std::pair<json, std::string> cases[] = {
      {json(3000000000LL), "3000000000"},
      {json("4294967297"), "4294967297"},
      {json(2147483647), "2147483647"},
  };
  // A refusal is enough here, because only the request that was sent is looked at.
  server.setFixture("meeting/cancleBooking", {{"success", false}});
  for (const auto& [id, sent] : cases) {
    SCOPED_TRACE(sent);
    json b = booking(1, false);
    // Replaces the text id of the helper, so the number cases really go in as JSON numbers.
    b["bookingId"] = id;
    QZMyBookingViewController* page = open(json::array({b}));
    ASSERT_TRUE(swipeAndConfirm(*page->bookingTable, 0));
    ASSERT_TRUE(answered(*page->bookingNetWork));
    ASSERT_EQ(requestsTo("cancleBooking"), 1u);
    EXPECT_EQ(server.requests().back().params.find("bookingId")->second, sent);
    letMessagesGo();
    router->popToRootViewControllerAnimated(false);
    settle();
    server.clearRecords();
  }
}

TEST_F(MyBookings, AFailedCancellationWaitsForTheUserToCancelTheOverlay) {
  server.setBehavior("cancleBooking", portalserver::Behavior::make(portalserver::Behavior::Kind::Drop));
  QZMyBookingViewController* page = open(json::array({booking(1, false)}));
  ASSERT_TRUE(swipeAndConfirm(*page->bookingTable, 0));
  ASSERT_TRUE(answered(*page->bookingNetWork));
  // The request is over, yet the overlay stays: unlike a refusal, a missing answer shows no
  // message, and it is the user who lifts the overlay.
  EXPECT_TRUE(waitingShown(page->waitingView.get()));
  ASSERT_TRUE(tapCancel(*page->waitingView));
  EXPECT_FALSE(waitingShown(page->waitingView.get()));
  // Without an answer the row must stay, since nothing says that the booking was cancelled.
  EXPECT_EQ(page->bookingTable->numberOfRowsInSection(0), 1);
  EXPECT_TRUE(messages().empty());
}

}  // namespace
