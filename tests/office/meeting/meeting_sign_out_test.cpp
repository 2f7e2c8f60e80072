// The check-out screen: the meeting's header, and the slider dragged by a
// finger to each stop, with the book's answer, a refusal and no answer.
#include <gtest/gtest.h>

#include "office/meeting/qz_meeting_sign_out_view_controller.h"
#include "rooms_home_fixture.h"
#include "support/time_zone.h"

namespace {

using nlohmann::json;

// The check-out page is opened directly with a booking, without the home, so the requests counted
// here are its own.
class MeetingSignOut : public roomshome::RoomsHomeFixture {
 protected:
  // The page gets its navigator before it is pushed. The router keeps it alive, so the returned
  // pointer holds only until the page is popped.
  QZMeetingSignOutViewController* open(const json& booking) {
    auto page = QZMeetingSignOutViewController::initWithBookingInfoDict(booking);
    page->setNavigator(router);
    router->pushViewController(page, false);
    settle();
    return page.get();
  }
  static double knobX(QZMeetingSignOutViewController& page) { return page._slideView->slideImage->center().x; }
  // The knob moved by the finger's distance from where it rests.
  bool slide(QZMeetingSignOutViewController& page, double dx) { return drag(*page._slideView->slideImage, dx, 0); }
  // In Shanghai the start is 09:05 and the end 10:30 on the same day, 5100000 ms or 85 minutes
  // apart.
  static json record(const std::string& id) {
    return {{"bookingId", id}, {"buildingNum", "B座"}, {"roomNum", "101"}, {"subject", "产品评审"},
            {"freeStartTime", 1399338300000LL}, {"freeEndTime", 1399343400000LL}};
  }
};

TEST_F(MeetingSignOut, TheHeaderShowsTheRoomTheSpanAndTheSubject) {
  // Set before the page opens, because the header turns the milliseconds into local time;
  // elsewhere the same record would show other hours.
  testsupport::ScopedTimeZone zone("Asia/Shanghai");
  QZMeetingSignOutViewController* page = open(record("1001"));
  EXPECT_EQ(page->title(), "会议室签到");
  EXPECT_EQ(page->buildingLabel->text, "B座");
  EXPECT_EQ(page->roomLabel->text, "101");
  EXPECT_EQ(page->timeLabel->text, "09:05-10:30");
  EXPECT_EQ(page->subjectLabel->text, "产品评审");
  const std::string text = screenText();
  EXPECT_NE(text.find("会议正在进行"), std::string::npos);
  EXPECT_NE(text.find("向左滑动签出"), std::string::npos);
  router->popViewControllerAnimated(false);
  json bare = record("1001");
  // A booking without a subject must leave the label empty and not stop the page from opening.
  bare.erase("subject");
  EXPECT_EQ(open(bare)->subjectLabel->text, "");
}

TEST_F(MeetingSignOut, ReleasedShortOfTheStopTheKnobGoesBackAndNothingIsSent) {
  QZMeetingSignOutViewController* page = open(record("1001"));
  ASSERT_EQ(knobX(*page), QZSildeView::kRestCenterX);
  // From its rest at 219.5 the knob is let go at 46, still short of the stop.
  ASSERT_TRUE(slide(*page, -173.5));  // the centre ends at 46
  EXPECT_EQ(knobX(*page), QZSildeView::kRestCenterX);
  // The hint text has to be fully visible again, not only the knob back in place.
  EXPECT_EQ(page->_slideView->infoLabel().alpha, 1.0);
  // Pulled to the right, it stays at rest too.
  ASSERT_TRUE(slide(*page, 60));
  EXPECT_EQ(knobX(*page), QZSildeView::kRestCenterX);
  // The condition never holds, so this waits 200 ms for a request that might still go out late.
  waitFor([] { return false; }, std::chrono::milliseconds(200));
  EXPECT_EQ(requestsTo("checkOut"), 0u);
}

TEST_F(MeetingSignOut, EachAnswerToTheCheckOut) {
  struct Case {
    const char* name;
    std::function<void(MeetingSignOut&)> arrange;
    const char* message;
    // True only for the accepted check-out; after the other answers the page stays open for
    // another try.
    bool pops;
  };
  const Case cases[] = {
      {"refused", [](MeetingSignOut& t) { t.server.setFixture("meeting/checkOut", {{"success", false}}); }, "签出失败",
       false},
      {"not JSON",
       [](MeetingSignOut& t) {
         t.server.setBehavior("checkOut", portalserver::Behavior::make(portalserver::Behavior::Kind::NotJson));
       },
       "签出失败", false},
      {"no answer",
       [](MeetingSignOut& t) {
         t.server.setBehavior("checkOut", portalserver::Behavior::make(portalserver::Behavior::Kind::Drop));
       },
       "网络错误", false},
      {"checked out", [](MeetingSignOut& t) { t.server.setFixture("meeting/checkOut", {{"success", true}}); }, "签出成功",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange(*this);
    QZMeetingSignOutViewController* page = open(record("1001"));
    server.hold();  // the knob waits at the stop while the check-out runs
    // From 219.5 the finger would take the centre to -40.5; the knob must be held at the stop
    // instead.
    ASSERT_TRUE(slide(*page, -260));  // beyond the stop
    EXPECT_EQ(knobX(*page), QZSildeView::kLeftStopX);
    server.release();
    ASSERT_TRUE(answered(*page->_netCore));
    // The records are cleared after each round, so the count belongs to this slide alone.
    ASSERT_EQ(requestsTo("checkOut"), 1u);
    EXPECT_EQ(server.requests().back().params.find("bookingId")->second, "1001");
    EXPECT_TRUE(showsMessage(c.message)) << (messages().empty() ? "" : messages().back());
    if (c.pops) {
      // It says so first, and goes back a moment later.
      EXPECT_EQ(top(), page);
      // The test clock is moved past the delay between the message and the way back.
      advance(std::chrono::milliseconds(1300));
      settle();
      EXPECT_NE(top(), page);
    } else {
      EXPECT_EQ(knobX(*page), QZSildeView::kRestCenterX) << "the knob is back for another try";
      // The answer is still arranged to fail, so the second slide only has to send a second
      // request. It would not if a failure left the slider or the page locked.
      ASSERT_TRUE(slide(*page, -200));
      ASSERT_TRUE(answered(*page->_netCore));
      EXPECT_EQ(requestsTo("checkOut"), 2u);
    }
    letMessagesGo();
    router->popToRootViewControllerAnimated(false);
    settle();
    // A dropped or unreadable answer would otherwise stay in force for the next case.
    server.clearBehaviors();
    server.clearRecords();
  }
}

}  // namespace
