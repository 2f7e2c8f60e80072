// The meeting-room home used as a person would, against the test portal's
// meeting-room book: the guide of the first visit, the bookings badge, the
// shake search, scanning a door's code, checking in and out, my bookings
// and the exact search, and how the home answers refusals and failures.
#include <gtest/gtest.h>

#include "office/meeting/qz_meeting_records.h"
#include "office/meeting/qz_meeting_room_detail_view_controller.h"
#include "office/meeting/qz_meeting_room_exact_searching_view_controller.h"
#include "office/meeting/qz_meeting_search_result_view_controller.h"
#include "office/meeting/qz_meeting_sign_out_view_controller.h"
#include "office/meeting/qz_my_booking_view_controller.h"
#include "platform/debug_log.h"
#include "platform/paths.h"
#include "platform/ui/label.h"
#include "platform/atomic_file.h"
#include "platform/user_defaults.h"
#include "rooms_home_fixture.h"

namespace {

using nlohmann::json;
using roomshome::RoomsHomeFixture;

// Each test reads the page's own members and sets them against the requests the test server
// recorded, so both a wrong screen and a request too many make it fail.
class MeetingHome : public RoomsHomeFixture {
 protected:
  // The badge's count, or "" without a badge on the page.
  static std::string badge(QZMeetingViewController& home) {
    // An indicator object may still be there after it was taken off the page, so its superview
    // decides whether a badge shows. "?" stands for a badge whose first subview is not a label,
    // which keeps that case apart from no badge at all.
    if (!home.myBookingIndicator || home.myBookingIndicator->superview() != home.view().get()) return "";
    auto* label = dynamic_cast<platform::ui::Label*>(home.myBookingIndicator->subviews().front().get());
    return label ? label->text : "?";
  }
  // The two flags steer the home: canOut marks a running meeting, canIn one that may be checked
  // in, and neither leaves a booking nothing can be done with at the door. The fixed times are
  // milliseconds, one hour apart (a difference of 3600000).
  static json booking(int id, const std::string& room, bool canIn, bool canOut) {
    return {{"bookingId", id},          {"roomCode", room}, {"canCheckIn", canIn},        {"canCheckOut", canOut},
            {"subject", "例会"},        {"buildingNum", "A座"}, {"roomNum", "301"},
            {"freeStartTime", 1767229200000LL}, {"freeEndTime", 1767232800000LL}};
  }
};

TEST_F(MeetingHome, TheFirstVisitShowsTheGuideAndShakingWaitsForItsTap) {
  QZMeetingViewController* home = openHome();
  // The guide lies on the window, not on the page's view, and "firstEnter" is stored as soon as it
  // shows, before anyone taps it away.
  ASSERT_TRUE(home->imageView);
  EXPECT_EQ(home->imageView->superview(), &window());
  EXPECT_EQ(platform::UserDefaults::standard().stringForKey("firstEnter"), "1");
  shake();
  EXPECT_EQ(requestsTo("getBookableRoomOfCurrentDay"), 0u);
  EXPECT_TRUE(platform::SystemSounds::shared().played().empty());

  ASSERT_TRUE(tap(*home->imageView));
  EXPECT_FALSE(home->isHaveImageView);
  // Two quick shakes: one vibration, one search.
  shake();
  // This shake comes before the test waits for an answer, so the home has to drop it while the
  // first search is under way; otherwise two requests and two vibrations would be counted.
  shake();
  ASSERT_TRUE(answered(*home->netCore));
  EXPECT_EQ(requestsTo("getBookableRoomOfCurrentDay"), 1u);
  EXPECT_EQ(platform::SystemSounds::shared().played(), std::vector<int>{platform::SystemSounds::kVibrate});

  // The second visit has no guide.
  router->popToRootViewControllerAnimated(false);
  settle();
  // Opened with the plain openHome, since the guide staying away by itself is what is being
  // checked.
  QZMeetingViewController* again = openHome();
  EXPECT_FALSE(again->imageView);
  EXPECT_TRUE(again->canShark);
}

// The motion plug-in of a web page makes the home by its class and pushes it
// on the web page's router by hand. Its back button leaves it all the same,
// and so does the back button of a page it opens.
TEST_F(MeetingHome, PushedByHandOnTheRouterItsBackButtonsLeaveIt) {
  const shell::PageClass* cls = shell::pageClassNamed("QZMeetingViewController");
  ASSERT_TRUE(cls && cls->make);
  // The test keeps its own reference in `made`, so `home` still points to a living page after the
  // back button has popped it.
  std::shared_ptr<SDKViewController> made = cls->make("tormioa://QZMeetingViewController", std::nullopt);
  auto* home = dynamic_cast<QZMeetingViewController*>(made.get());
  ASSERT_NE(home, nullptr);
  router->pushViewController(made, true);
  // Both conditions are needed: the queue is also empty before the request has been made, and the
  // count alone does not tell that the answer has come.
  ASSERT_TRUE(waitFor([&] { return requestsTo("myBooking") == 1 && home->netCore->queue.empty(); }));
  // The guide would cover the buttons, so it is tapped away first if this visit shows it.
  if (home->imageView) {
    ASSERT_TRUE(tap(*home->imageView));
  }

  ASSERT_TRUE(tap(*home->bookingButton));
  ASSERT_TRUE(waitFor([&] { return dynamic_cast<QZMyBookingViewController*>(top()) != nullptr; }));
  // The back picture, pressed as the console's `back` presses it.
  ASSERT_TRUE(dynamic_cast<SDKViewController*>(top())->navigationItem().leftBarButtonItem()->press());
  // Coming back makes the home ask for the bookings again; that request has to finish before the
  // next back press.
  ASSERT_TRUE(waitFor([&] { return top() == home && home->netCore->queue.empty(); }));

  ASSERT_TRUE(home->navigationItem().leftBarButtonItem()->press());
  EXPECT_TRUE(waitFor([&] { return top() == router->rootViewController(); }));
}

TEST_F(MeetingHome, TheBadgeCountsTheBookingsWhileThePageShows) {
  QZMeetingViewController* home = openHomeWithoutGuide();
  // The book's demo user has four bookings, whatever their state.
  EXPECT_EQ(badge(*home), "4");
  EXPECT_NE(screenText().find("4"), std::string::npos);

  // Away, the badge goes; back, it counts again.
  router->pushViewController(std::make_shared<SDKViewController>("vivuruza://Other", std::nullopt), false);
  settle();
  EXPECT_EQ(badge(*home), "");
  // Replaced while the home is covered, so the request sent on return is the first to meet the
  // empty list.
  server.setFixture("meeting/myBooking", json::array());
  router->popViewControllerAnimated(false);
  // One request came from opening the page, so the second proves that returning asked again.
  // Waiting for an empty queue alone could end before that request starts.
  ASSERT_TRUE(waitFor([&] { return requestsTo("myBooking") >= 2 && home->netCore->queue.empty(); }));
  EXPECT_EQ(badge(*home), "") << "no badge for no booking";
}

TEST_F(MeetingHome, AShakeListsTheFreeRoomsOrSaysWhyThereIsNone) {
  QZMeetingViewController* home = openHomeWithoutGuide();
  // No rooms, but a message inside "result": the home has to show the server's own words, not a
  // text of its own.
  server.setFixture("meeting/getBookableRoomOfCurrentDay",
                    {{"rooms", nullptr}, {"result", {{"message", "今天没有空闲的会议室"}}}});
  shake();
  ASSERT_TRUE(answered(*home->netCore));
  EXPECT_TRUE(showsMessage("今天没有空闲的会议室"));
  // On the page itself, in a panel of at least 135 x 100, for a second.
  auto hud = platform::ui::ProgressHUD::HUDForView(*home->view());
  ASSERT_TRUE(hud);
  EXPECT_GE(hud->bezel().frame().width(), 135);
  EXPECT_GE(hud->bezel().frame().height(), 100);
  // The test clock moves 1100 ms, just past the second the panel stays.
  advance(std::chrono::milliseconds(1100));
  settle();
  EXPECT_FALSE(showsMessage("今天没有空闲的会议室"));
  EXPECT_EQ(top(), home);
  EXPECT_TRUE(home->canShark) << "the next shake searches again";
  // Clears the first answer's message before the second search starts.
  letMessagesGo();

  const json rooms = json::array({{{"roomId", "101"}, {"buildingNum", "A座"}, {"roomNum", "301"}}});
  server.setFixture("meeting/getBookableRoomOfCurrentDay", {{"rooms", rooms}});
  shake();
  ASSERT_TRUE(waitFor([&] { return dynamic_cast<QZMeetingSearchResultViewController*>(top()) != nullptr; }));
  auto* results = dynamic_cast<QZMeetingSearchResultViewController*>(top());
  // The results page gets the server's array unchanged, together with the mark that a shake led to
  // it and the router it is to navigate with.
  EXPECT_EQ(results->resultInfoArr, rooms);
  EXPECT_TRUE(results->isShark);
  EXPECT_EQ(results->navigator(), router);
  // The home is covered by now, but its overlay must have been lifted all the same.
  EXPECT_FALSE(waitingShown(home->waitingView.get()));
}

TEST_F(MeetingHome, ScanningADoorShowsTheRoomsDayOrSaysWhatIsWrong) {
  struct Case {
    std::string code;
    std::string message;  // "" when the room's day opens
  };
  const Case cases[] = {
      {"MR-A301", ""},
      {"MR-X999", "没有此会议室，请与管理员联系"},
      {"MR-C602", "该会议室不可用"},  // closed: no time slots
  };
  // One home serves all three cases, so each case has to leave it on top and with no request
  // running.
  QZMeetingViewController* home = openHomeWithoutGuide();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // This also gives the device a camera; without one the tap would end in an alert instead of
    // the scanner.
    showCameraRoom(c.code);
    ASSERT_TRUE(tap(*home->sweepButton));
    // Checked straight after the tap: this button opens the scanner without asking the server
    // first, unlike the check-in button, which needs the bookings before it can decide.
    ASSERT_EQ(top(), home->scanVC.get());
    EXPECT_EQ(home->scanVC->promptString, "扫描二维码，可以查看会议室当前预订情况");
    runCamera();
    // The scanner goes away by itself once it has read a code. Depending on the answer, the page
    // on top is then the room's day or the home again, so only the scanner's absence is waited
    // for.
    ASSERT_TRUE(waitFor([&] { return top() != home->scanVC.get() && home->netCore->queue.empty(); }));
    const auto sent = server.requests();
    // Searched from the back, because the records of the earlier cases are still in the list and
    // only the newest room request belongs to this code.
    const auto detail = std::find_if(sent.rbegin(), sent.rend(), [](const auto& r) {
      return r.path.find("roomDetailByRoomCode") != std::string::npos;
    });
    ASSERT_NE(detail, sent.rend());
    EXPECT_EQ(detail->params.find("roomCode")->second, c.code);
    // Thirteen digits mean milliseconds since 1970, as in 1767229200000; a time in seconds would
    // have ten.
    EXPECT_EQ(detail->params.find("startTime")->second.size(), 13u);
    if (c.message.empty()) {
      auto* page = dynamic_cast<QZMeetingRoomDetailViewController*>(top());
      ASSERT_NE(page, nullptr);
      EXPECT_EQ(page->detailInfoDict["room"]["roomCode"], c.code);
      EXPECT_FALSE(page->detailInfoDict["times"].empty());
      // Going back starts another bookings request, which is waited out so that the next case
      // begins with a quiet home.
      router->popViewControllerAnimated(false);
      ASSERT_TRUE(answered(*home->netCore));
    } else {
      EXPECT_EQ(top(), home);
      EXPECT_TRUE(showsMessage(c.message));
      letMessagesGo();
    }
  }
}

TEST_F(MeetingHome, WithoutACameraTheScannerDoesNotOpen) {
  QZMeetingViewController* home = openHomeWithoutGuide();
  ASSERT_TRUE(tap(*home->sweepButton));
  EXPECT_EQ(top(), home);
  EXPECT_EQ(alertTitle(), "相机无法使用");
  // The alert is modal, so it is pressed away before the test ends.
  platform::ui::ModalPanel::frontPanel()->tapButtonAtIndex(0);
  settle();
}

// The whole road against the book: the running meeting is checked out with
// the slider, then the next one is checked in by scanning its door.
TEST_F(MeetingHome, CheckOutOfTheRunningMeetingThenCheckInByScanningTheDoor) {
  QZMeetingViewController* home = openHomeWithoutGuide();
  ASSERT_TRUE(tap(*home->signButton));
  ASSERT_TRUE(waitFor([&] { return dynamic_cast<QZMeetingSignOutViewController*>(top()) != nullptr; }));
  auto* signOut = dynamic_cast<QZMeetingSignOutViewController*>(top());
  // Both counts are unsigned, so their sum is zero only if neither request was sent.
  EXPECT_EQ(requestsTo("roomDetailByRoomCode") + requestsTo("checkIn"), 0u) << "a running meeting needs no scan";
  EXPECT_EQ(signOut->myDict["roomCode"], "MR-B101");
  EXPECT_EQ(signOut->roomLabel->text, "101");
  // A negative distance pulls the knob to the left. 200 points carry it past the stop, which is
  // what sends the check-out.
  ASSERT_TRUE(drag(*signOut->_slideView->slideImage, -200, 0));
  ASSERT_TRUE(waitFor([&] { return signOut->_netCore->queue.empty(); }));
  EXPECT_TRUE(showsMessage("签出成功"));
  // The check-out page stays for a moment to show its message and then goes back on a timer, so
  // the test clock has to be moved on.
  advance(std::chrono::milliseconds(1300));
  ASSERT_TRUE(waitFor([&] { return top() == home && home->netCore->queue.empty(); }));

  // Now nothing runs: the scanner opens for checking in.
  showCameraRoom("MR-A301");
  ASSERT_TRUE(tap(*home->signButton));
  // Waited for, not checked at once: the home first asks for the bookings and opens the scanner
  // only when none of them is running.
  ASSERT_TRUE(waitFor([&] { return top() == home->scanVC.get(); }));
  EXPECT_EQ(home->scanVC->promptString, "扫描二维码，可以查看会议室签入签出情况");
  EXPECT_EQ(home->scanVC->descriptionString, "   将框对准二维码，即可自动扫描");
  runCamera();
  ASSERT_TRUE(waitFor([&] { return dynamic_cast<QZMeetingSignOutViewController*>(top()) != nullptr; }));
  EXPECT_EQ(dynamic_cast<QZMeetingSignOutViewController*>(top())->myDict["roomCode"], "MR-A301");
  EXPECT_EQ(requestsTo("checkIn"), 1u);
  // The book has the meeting running now.
  bool running = false;
  for (const auto& b : bookAnswer("myBooking")) {
    // A running meeting can be checked out but no longer checked in. If the room were missing from
    // the answer, `running` would stay false and the test would fail too.
    if (b["roomCode"] == "MR-A301") running = b["canCheckOut"].get<bool>() && !b["canCheckIn"].get<bool>();
  }
  EXPECT_TRUE(running);
}

TEST_F(MeetingHome, ScanningARoomWhoseBookingCannotBeCheckedInFails) {
  QZMeetingViewController* home = openHomeWithoutGuide();
  // Set after the home has opened, so the tap on the button reads this list. The booking is not
  // running, which opens the scanner, but it cannot be checked in either, so the scan must end
  // without a check-in request.
  server.setFixture("meeting/myBooking", json::array({booking(7, "MR-A501", false, false)}));
  showCameraRoom("MR-A501");
  ASSERT_TRUE(tap(*home->signButton));
  ASSERT_TRUE(waitFor([&] { return top() == home->scanVC.get(); }));
  runCamera();
  ASSERT_TRUE(waitFor([&] { return top() == home; }));
  EXPECT_TRUE(showsMessage("签入失败"));
  EXPECT_EQ(requestsTo("checkIn"), 0u);
}

// The check-in request gets no answer: one look at the bookings decides.
TEST_F(MeetingHome, AFailedCheckInIsVerifiedOnceThroughTheBookings) {
  struct Case {
    const char* name;
    bool runsAfterwards;
    const char* message;
  };
  for (const Case c : {Case{"went through", true, "签入成功"}, Case{"did not", false, "签入失败"}}) {
    SCOPED_TRACE(c.name);
    QZMeetingViewController* home = openHomeWithoutGuide();
    // At the tap the booking can be checked in and is not running, so both rounds get as far as
    // the scanner and the request that is then dropped.
    server.setFixture("meeting/myBooking", json::array({booking(7, "MR-A301", true, false)}));
    server.setBehavior("meeting/checkIn", portalserver::Behavior::make(portalserver::Behavior::Kind::Drop));
    showCameraRoom("MR-A301");
    ASSERT_TRUE(tap(*home->signButton));
    ASSERT_TRUE(waitFor([&] { return top() == home->scanVC.get(); }));
    // Swapped while the scanner is open, after the tap has had its list, so the look that follows
    // the dropped request finds the new state. In the first round the flags turn to (false, true),
    // a running meeting; in the second they stay (true, false).
    server.setFixture("meeting/myBooking", json::array({booking(7, "MR-A301", !c.runsAfterwards, c.runsAfterwards)}));
    runCamera();
    // The cleared flag is waited for as well, since an empty queue alone does not show that the
    // check-in has been decided.
    ASSERT_TRUE(waitFor([&] { return top() != home->scanVC.get() && home->netCore->queue.empty() && !home->isCheckIn; }));
    EXPECT_TRUE(showsMessage(c.message));
    EXPECT_EQ(dynamic_cast<QZMeetingSignOutViewController*>(top()) != nullptr, c.runsAfterwards);
    // The home's own badge request and the one look, nothing more.
    const size_t looks = requestsTo("myBooking");
    letMessagesGo();
    ASSERT_TRUE(waitFor([&] { return home->netCore->queue.empty(); }));
    // An unchanged count after the messages have gone shows that the home does not keep asking.
    EXPECT_EQ(requestsTo("myBooking"), looks);
    router->popToRootViewControllerAnimated(false);
    settle();
    // The bookings fixture is set anew in each round, but the dropped check-in and the recorded
    // requests would carry over into the next one.
    server.clearBehaviors();
    server.clearRecords();
  }
}

TEST_F(MeetingHome, MyBookingsOpensTheListOrSaysThereIsNone) {
  QZMeetingViewController* home = openHomeWithoutGuide();
  ASSERT_TRUE(tap(*home->bookingButton));
  ASSERT_TRUE(waitFor([&] { return dynamic_cast<QZMyBookingViewController*>(top()) != nullptr; }));
  EXPECT_EQ(dynamic_cast<QZMyBookingViewController*>(top())->bookingInfoArr.size(), 4u);
  router->popViewControllerAnimated(false);
  ASSERT_TRUE(answered(*home->netCore));

  server.setFixture("meeting/myBooking", json::array());
  ASSERT_TRUE(tap(*home->bookingButton));
  // With nothing to list the home stays on top, so the finished request is the only sign that the
  // answer has been handled.
  ASSERT_TRUE(answered(*home->netCore));
  EXPECT_TRUE(showsMessage("当前没有预定的会议室"));
  EXPECT_EQ(top(), home);
  letMessagesGo();
  // The next "签入签出" runs the check-in road, not the list.
  server.setFixture("meeting/myBooking", json::array({booking(7, "MR-A301", true, false)}));
  showCameraRoom("MR-A301");
  ASSERT_TRUE(tap(*home->signButton));
  // Both buttons ask for the same bookings, so the home has to know which one asked. A choice left
  // over from the empty answer above would open the list here.
  ASSERT_TRUE(waitFor([&] { return top() == home->scanVC.get(); }));
}

TEST_F(MeetingHome, TheSearchButtonOpensTheFormWithTheBuildings) {
  QZMeetingViewController* home = openHomeWithoutGuide();
  ASSERT_TRUE(home->navigationItem().rightBarButtonItem()->press());
  settle();
  ASSERT_TRUE(waitFor([&] { return dynamic_cast<QZMeetingRoomExactSearchingViewController*>(top()) != nullptr; }));
  auto* form = dynamic_cast<QZMeetingRoomExactSearchingViewController*>(top());
  ASSERT_EQ(form->resultArray.size(), 3u);
  EXPECT_EQ(form->resultArray[0]["buildingNum"], "A座");
  EXPECT_FALSE(form->resultArray[0]["floors"].empty());
  // Only that the form starts with this time is checked here; the rounding behind it is covered in
  // meeting_records_test.cpp.
  EXPECT_EQ(form->timeStr, office::meeting::defaultStartTime());
}

// How the home answers each way a request can go wrong.
TEST_F(MeetingHome, RefusalsAndFailuresLiftTheOverlayAndSayWhatHappened) {
  struct Case {
    const char* name;
    std::function<void(MeetingHome&)> arrange;
    const char* message;
    // The expected canShark after the message: after a refused login the home takes no more
    // shakes, after a network failure the user may shake again.
    bool shakeAgain;
  };
  const Case cases[] = {
      {"no session id", [](MeetingHome& t) { t.context->passwd.clear(); }, "密码错误", false},
      {"password refused", [](MeetingHome& t) { t.context->passwd = "demo"; }, "身份验证失败", false},
      {"no answer",
       [](MeetingHome& t) {
         t.server.setBehavior("getBookableRoomOfCurrentDay",
                              portalserver::Behavior::make(portalserver::Behavior::Kind::Drop));
       },
       "网络错误", true},
      {"not JSON",
       [](MeetingHome& t) {
         t.server.setBehavior("getBookableRoomOfCurrentDay",
                              portalserver::Behavior::make(portalserver::Behavior::Kind::NotJson));
       },
       "网络错误", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QZMeetingViewController* home = openHomeWithoutGuide();
    // Arranged only after the home has opened, so the bookings request of the opening goes through
    // and the search alone meets the failure.
    c.arrange(*this);
    // Holding the answers back keeps the request running long enough to see the overlay; without
    // it the answer could come before the check.
    server.hold();
    shake();
    EXPECT_TRUE(waitingShown(home->waitingView.get()));
    server.release();
    ASSERT_TRUE(answered(*home->netCore));
    EXPECT_FALSE(waitingShown(home->waitingView.get()));
    // The last message is printed on failure; the empty list is handled apart because back() needs
    // an element.
    EXPECT_TRUE(showsMessage(c.message)) << (messages().empty() ? "" : messages().back());
    EXPECT_EQ(home->canShark, c.shakeAgain);
    letMessagesGo();
    router->popToRootViewControllerAnimated(false);
    settle();
    // The context outlives the page, so a password changed by one case would spoil the opening of
    // the home in the next.
    context->passwd = "RSA-ENCRYPTED-PASSWORD";
    server.clearBehaviors();
  }
}

TEST_F(MeetingHome, CancellingTheOverlayStopsTheRequestAndAllowsShaking) {
  QZMeetingViewController* home = openHomeWithoutGuide();
  server.hold();
  shake();
  // The first arrival is the bookings request of the opening, the second the search. Waiting for
  // it makes sure that the cancel meets a request the server already has.
  ASSERT_TRUE(server.waitForArrivals(2));
  ASSERT_TRUE(waitingShown(home->waitingView.get()));
  ASSERT_TRUE(tapCancel(*home->waitingView));
  server.release();
  EXPECT_FALSE(waitingShown(home->waitingView.get()));
  EXPECT_TRUE(home->canShark);
  EXPECT_TRUE(home->netCore->queue.empty());
  // The condition never holds, so this keeps the event loop running for the full 300 ms.
  waitFor([] { return false; }, std::chrono::milliseconds(300));  // a late answer would open the results
  EXPECT_EQ(top(), home);
}

// Every request carries the encrypted password in its address; neither
// the trace lines nor the web-service log may hold it.
TEST_F(MeetingHome, TheEncryptedPasswordReachesNoLog) {
  std::string trace;
  // Set before the home opens, so that the trace of its first request is collected too. Each line
  // is copied, because a string_view only borrows its text.
  platform::DebugLog::setSink([&](std::string_view line) { trace += std::string(line) + "\n"; });
  QZMeetingViewController* home = openHomeWithoutGuide();
  shake();
  ASSERT_TRUE(answered(*home->netCore));
  // The search may have opened the results page, and the scan button is on the home.
  router->popToViewController(home, false);
  settle();
  // An unknown room, so the trace and the log of a refused scan are looked through as well.
  showCameraRoom("MR-X999");
  ASSERT_TRUE(tap(*home->sweepButton));
  runCamera();
  ASSERT_TRUE(waitFor([&] { return requestsTo("roomDetailByRoomCode") == 1 && home->netCore->queue.empty(); }));
  letMessagesGo();
  platform::DebugLog::setSink({});
  const std::string webLog =
      platform::readWholeFile(platform::Paths::cachesFolder() / "webServiceLog.txt").value_or("");
  // The parameter's name must be in the log while its value, checked below, must not: the request
  // is logged, only without the password.
  EXPECT_NE(webLog.find("getBookableRoomOfCurrentDay?loginName=demo&passwd="), std::string::npos) << webLog;
  EXPECT_NE(webLog.find("roomDetailByRoomCode?loginName=demo&passwd="), std::string::npos) << webLog;
  EXPECT_EQ(webLog.find(context->passwd), std::string::npos) << webLog;
  EXPECT_EQ(trace.find(context->passwd), std::string::npos) << trace;
}

}  // namespace
