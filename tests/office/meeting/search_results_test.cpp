/*
 * Drives the room search results page against the test portal in its two modes: exact, which
 * carries the search's own values and can repeat it, and shake, which shows a notice and leads to
 * the exact search form. The tests give the page its rooms and mode before pushing it, then act
 * through its bar buttons, rows and overlay. Where a test must look at a running search, it holds
 * the server's answer, waits for the request to arrive, looks, and then releases it. Table rows,
 * the count line, recorded requests and shown warnings tell how each search ended.
 */
#include "office/meeting/qz_meeting_search_result_view_controller.h"

#include <gtest/gtest.h>

#include "Utils/oa_tool.h"
#include "office/meeting/qz_booking_detail_view_controller.h"
#include "office/meeting/qz_meeting_room_exact_searching_view_controller.h"
#include "office/meeting/qz_meeting_room_texts.h"
#include "office/meeting/qz_search_result.h"
#include "office/meeting/room_screens_fixture.h"
#include "platform/ui/image_view.h"
#include "platform/ui/screen.h"
#include "platform/user_defaults.h"

namespace roomtest_results {

using roomtest::json;
using roomtest::room;
using roomtest::rooms;

class ResultsTest : public roomtest::RoomScreensFixture {
 protected:
  // The screen size is shared by the whole process and the count line test changes it, so it goes
  // back to the normal phone here, or later tests would lay out for the wrong height.
  void TearDown() override {
    platform::ui::Screen::setSize({320, platform::ui::Screen::kHeightPoints});
    RoomScreensFixture::TearDown();
  }
  // The rooms and the mode are set before the push, because the page builds its notice and its
  // right bar button for the mode it has when its view loads.
  std::shared_ptr<QZMeetingSearchResultViewController> openShake(const json& list) {
    auto page = std::make_shared<QZMeetingSearchResultViewController>();
    page->setResultInfoArr(list);
    page->setIsShark(true);
    return push(page);
  }
  // Gives the page the values that a refresh has to send again. The start time is in seconds here,
  // while roomtest::at gives milliseconds, hence the division by 1000. The floor list keeps its
  // closing comma.
  std::shared_ptr<QZMeetingSearchResultViewController> openExact(const json& list) {
    auto page = std::make_shared<QZMeetingSearchResultViewController>();
    page->setResultInfoArr(list);
    page->setIsShark(false);
    page->setBuildingID("b-2");
    page->setFloorID("3,5,");
    page->setStartTime(static_cast<double>(roomtest::at("2026-12-21 14:30")) / 1000);
    page->setMinNumber("6");
    page->setMaxNumber("20");
    return push(page);
  }
  // The texts of the line's labels come joined by " | ", so three rooms read as "当前共有 | 3 |
  // 个会议室可预定".
  static std::string countLine(QZMeetingSearchResultViewController& page) { return texts(*page.countLine); }
};

// A row takes 77 points and the table stops growing at a limit set by the phone: 2 rooms give 154,
// while 10 rooms would need 770 and get 448 on the 568-point screen or 390 on the 480-point one.
// The number's label widens with its digits: 8, 17 and 25 points for one, two and three.
TEST_F(ResultsTest, CountLineAndTableHeightFollowTheRoomsAndThePhone) {
  const struct {
    int rooms;
    bool shake;
    double screenHeight, numberWidth, tableHeight;
  } cases[] = {
      {1, false, 568, 8, 77},     {9, false, 480, 8, 390},    {10, false, 568, 17, 448},
      {99, false, 568, 17, 448},  {100, false, 480, 25, 390}, {7, true, 568, 8, 413},  // notice shown: 35 less
      {7, true, 480, 8, 355},     {2, true, 568, 8, 154},     {0, false, 568, 8, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.rooms) + (c.shake ? " shake " : " exact ") + std::to_string(c.screenHeight));
    // The size has to be in place before the page opens, since the expected heights are those of a
    // layout made for this phone.
    platform::ui::Screen::setSize({320, c.screenHeight});
    auto page = c.shake ? openShake(rooms(c.rooms)) : openExact(rooms(c.rooms));
    EXPECT_EQ(countLine(*page), "当前共有 | " + std::to_string(c.rooms) + " | 个会议室可预定");
    EXPECT_DOUBLE_EQ(page->countNumberLabel->frame().width(), c.numberWidth);
    EXPECT_EQ(page->countNumberLabel->visibleText(), std::to_string(c.rooms)) << "the whole count shows";
    // The text after the number starts two points after it.
    EXPECT_DOUBLE_EQ(page->countTailLabel->frame().minX(), page->countNumberLabel->frame().maxX() + 2);
    EXPECT_DOUBLE_EQ(page->resultTable->frame().height(), c.tableHeight);
    EXPECT_EQ(page->resultTable->numberOfRowsInSection(0), c.rooms);
    // Takes this case's page away, so that the next one is not stacked on it.
    navigation().popViewControllerAnimated(false);
    settle();
  }
}

// Covers exact mode, then the dismissal in shake mode, then a fresh shake page that has to read
// the stored choice. The exact page comes first, while nothing is stored yet, so its missing
// notice is due to the mode alone.
TEST_F(ResultsTest, TheNoticeShowsInShakeModeUntilDismissedOnce) {
  auto exact = openExact(rooms(7));
  EXPECT_EQ(exact->noticeBar, nullptr) << "exact mode never shows the notice";
  EXPECT_EQ(labelWithText(*exact->view(), "默认搜索B座空闲会议室，如需修改请登录办公管理系统进行设置"), nullptr);
  navigation().popViewControllerAnimated(false);

  auto shake = openShake(rooms(7));
  ASSERT_NE(labelWithText(*shake->view(), "默认搜索B座空闲会议室，如需修改请登录办公管理系统进行设置"), nullptr);
  // Taken before the notice goes, as the checks below compare positions with and without its 35
  // points.
  const double countY = shake->countLine->frame().minY(), tableTop = shake->resultTable->frame().minY();
  const double tableHeight = shake->resultTable->frame().height();
  ASSERT_TRUE(tap(*buttonTitled(*shake->view(), "× 取消")));
  EXPECT_EQ(labelWithText(*shake->view(), "默认搜索B座空闲会议室，如需修改请登录办公管理系统进行设置"), nullptr);
  EXPECT_DOUBLE_EQ(shake->countLine->frame().minY(), 5);
  EXPECT_DOUBLE_EQ(countY - shake->countLine->frame().minY(), 35);
  EXPECT_DOUBLE_EQ(tableTop - shake->resultTable->frame().minY(), 35);
  // The growth shows only because seven rooms need 7 x 77 = 539 points, more than the table may
  // take. With two rooms the height would be 154 with or without the notice.
  EXPECT_DOUBLE_EQ(shake->resultTable->frame().height() - tableHeight, 35);
  // Stored at once: on the device's disk, not only in memory.
  platform::UserDefaults fromDisk(platform::UserDefaults::standard().file());
  EXPECT_TRUE(fromDisk.boolForKey("showBuildingNumAlert"));
  navigation().popViewControllerAnimated(false);

  // A new page object has no memory of the tap, so a missing notice here comes from the stored
  // preference.
  auto again = openShake(rooms(7));
  EXPECT_EQ(again->noticeBar, nullptr);
  EXPECT_DOUBLE_EQ(again->countLine->frame().minY(), 5);
}

TEST_F(ResultsTest, RefreshRepeatsTheSameExactSearch) {
  auto page = openExact(rooms(3));
  server.setFixture("meeting/searchRoomsInfo",
                    {{"rooms", json::array({room("701", "2026-12-21 14:30", "2026-12-21 16:00"),
                                            room("702", "2026-12-21 15:00", "2026-12-21 18:00")})}});
  // Without the hold the answer could arrive before the overlay is looked at.
  server.hold();
  ASSERT_TRUE(pressRight(*page));
  EXPECT_EQ(rightBarView(*page)->accessibilityLabel, "刷新");
  ASSERT_TRUE(server.waitForArrivals(1));
  EXPECT_NE(overlay(), nullptr) << "the waiting overlay shows while the search runs";
  server.release();
  ASSERT_TRUE(waitFor([&] { return overlay() == nullptr; }));
  const auto sent = requestsTo("searchRoomsInfo");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(param(sent[0], "buildingId"), "b-2");
  EXPECT_EQ(param(sent[0], "floorId"), "3,5,");
  // The page holds the start time in seconds and the request carries whole milliseconds, so this
  // also checks that the way there and back loses nothing.
  EXPECT_EQ(param(sent[0], "startTime"), std::to_string(roomtest::at("2026-12-21 14:30")));
  EXPECT_EQ(param(sent[0], "minSeat"), "6");
  EXPECT_EQ(param(sent[0], "maxSeat"), "20");
  EXPECT_EQ(countLine(*page), "当前共有 | 2 | 个会议室可预定");
  ASSERT_EQ(page->resultTable->numberOfRowsInSection(0), 2);
  EXPECT_NE(labelWithText(*cellAt(*page->resultTable, 1), "B座 702"), nullptr);
  EXPECT_DOUBLE_EQ(page->resultTable->contentOffset().y, 0);

  // No rooms, "rooms" null or missing: an empty list and 0.
  for (const json& answer : {json{{"rooms", json::array()}}, json{{"rooms", nullptr}}, json::object()}) {
    SCOPED_TRACE(answer.dump());
    server.setFixture("meeting/searchRoomsInfo", answer);
    // Starts the search without the bar button. The wait below ends once the overlay has gone, so
    // the overlay must already be up when this call returns.
    page->refreshAction();
    ASSERT_TRUE(waitFor([&] { return overlay() == nullptr; }));
    EXPECT_EQ(countLine(*page), "当前共有 | 0 | 个会议室可预定");
    EXPECT_EQ(page->resultTable->numberOfRowsInSection(0), 0);
    EXPECT_DOUBLE_EQ(page->countNumberLabel->frame().width(), 8) << "the number keeps its width";
    // Puts three rooms back, so the next empty answer has a list to clear. Otherwise that pass
    // could succeed on the empty list left by the one before.
    page->setResultInfoArr(rooms(3));
  }
  // One request from the button and one for each of the three empty answers.
  EXPECT_EQ(requestsTo("searchRoomsInfo").size(), 4u);
  // A search that finds no rooms is a valid result and must not warn.
  EXPECT_EQ(shell::Hud::shownWarnings(), std::vector<std::string>{});
}

// The first two cases break the answer, and the third sends the clear password in place of its
// encrypted form, which the portal refuses. In each case the three rooms already listed must stay.
TEST_F(ResultsTest, FailuresRemoveTheOverlayAndKeepTheList) {
  using Kind = portalserver::Behavior::Kind;
  const struct {
    const char* name;
    std::string sealed;  // the password that goes out
    Kind answer;
    std::string warning;
  } cases[] = {
      {"transport", "c2VhbGVk", Kind::Drop, office::meeting::kNetworkErrorText},
      {"no JSON", "c2VhbGVk", Kind::NotJson, office::meeting::kNetworkErrorText},
      {"password refused", "demo", Kind::Fixture, office::meeting::kPasswordRefusedText},
      {"no session id", "", Kind::Fixture, "密码错误"},
  };
  auto page = openExact(rooms(3));
  server.setFixture("meeting/searchRoomsInfo", {{"rooms", json::array()}});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The wait below takes any shown warning as the end of the search, so one left from the
    // previous case would end it too early.
    shell::Hud::clearShownWarnings();
    context->sealed = c.sealed;
    server.clearBehaviors();
    server.setBehavior("searchRoomsInfo", portalserver::Behavior::make(c.answer));
    ASSERT_TRUE(pressRight(*page));
    ASSERT_TRUE(waitFor([&] { return !shell::Hud::shownWarnings().empty(); }));
    EXPECT_EQ(lastWarning(), c.warning);
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_EQ(page->resultTable->numberOfRowsInSection(0), 3);
  }
}

// The page sets up its own bar when its view loads, which must not replace a back action that its
// opener installed earlier.
TEST_F(ResultsTest, ABackButtonGivenBeforeTheViewLoadsStays) {
  auto page = std::make_shared<QZMeetingSearchResultViewController>();
  page->setIsShark(false);
  int backs = 0;
  OATool::setNavigationBackButtonMethodSelf(*page, [&] { ++backs; });
  push(page);
  ASSERT_TRUE(page->navigationItem().leftBarButtonItem()->press());
  EXPECT_EQ(backs, 1);
  // The handler above only counts, so the press has not closed the page.
  navigation().popViewControllerAnimated(false);
}

// The held answer is an empty list, so if it still reached the page after the cancel, the three
// rows would drop to none.
TEST_F(ResultsTest, CancellingTheOverlayDropsTheSearch) {
  auto page = openExact(rooms(3));
  server.setFixture("meeting/searchRoomsInfo", {{"rooms", json::array()}});
  server.hold();
  ASSERT_TRUE(pressRight(*page));
  ASSERT_TRUE(server.waitForArrivals(1));
  ASSERT_NE(overlay(), nullptr);
  ASSERT_TRUE(tapCancelOnOverlay());
  EXPECT_EQ(overlay(), nullptr);
  server.release();
  serveFor(std::chrono::milliseconds(300));  // the answer, were it delivered, would have come
  EXPECT_EQ(page->resultTable->numberOfRowsInSection(0), 3);
  EXPECT_EQ(shell::Hud::shownWarnings(), std::vector<std::string>{});
}

TEST_F(ResultsTest, AScreenThatGoesWhileSearchingTakesItsOverlayAlong) {
  auto page = openExact(rooms(3));
  server.setFixture("meeting/searchRoomsInfo", {{"rooms", json::array()}});
  server.hold();
  ASSERT_TRUE(pressRight(*page));
  ASSERT_TRUE(server.waitForArrivals(1));
  ASSERT_NE(overlay(), nullptr);
  navigation().popViewControllerAnimated(false);
  // The navigation controller and this pointer both hold the page. Only when both have let go can
  // it be destroyed with its search still open.
  page.reset();
  settle();
  EXPECT_EQ(overlay(), nullptr) << "nothing may cover the screen below";
  server.release();
  serveFor(std::chrono::milliseconds(300));
  EXPECT_EQ(shell::Hud::shownWarnings(), std::vector<std::string>{});
}

// The form gets the buildings exactly as the portal sent them, and the overlay has gone by the
// time the form is in front.
TEST_F(ResultsTest, ShakeModeOpensTheExactSearchFormOnce) {
  auto page = openShake(rooms(1));
  EXPECT_EQ(rightBarView(*page)->accessibilityLabel, "精确查找");
  const json buildings =
      json::array({{{"buildingId", 2}, {"buildingNum", "B座"}, {"floors", json::array({{{"floorId", 8}, {"floorName", "8层"}}})}}});
  server.setFixture("meeting/getBuildingsBasicData", buildings);
  ASSERT_TRUE(pressRight(*page));
  ASSERT_TRUE(waitFor([&] { return topScreen() != page.get(); }));
  auto* form = dynamic_cast<QZMeetingRoomExactSearchingViewController*>(topScreen());
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->timeStr, "09:30");  // the clock says 09:10
  EXPECT_EQ(form->resultArray, buildings);
  EXPECT_EQ(overlay(), nullptr);
  // A second answer while the form is in front opens no second form.
  page->searchAction();
  // Both conditions are needed: the request count shows that the second search went out, and the
  // missing overlay that its answer was dealt with.
  ASSERT_TRUE(waitFor([&] { return requestsTo("getBuildingsBasicData").size() == 2 && overlay() == nullptr; }));
  // The screen below, the results page and one form. A second form would make four.
  EXPECT_EQ(navigation().viewControllers().size(), 3u);
  navigation().popViewControllerAnimated(false);
}

TEST_F(ResultsTest, ARowOpensTheBookingFormForItsRoom) {
  json list = rooms(3);
  // The middle room differs from its neighbours in number, times and id, so a form opened for the
  // wrong row would not match.
  list[1] = room("802", "2026-12-20 13:00", "2026-12-20 15:30", {{"roomId", 42}});
  auto page = openShake(list);
  auto cell = cellAt(*page->resultTable, 1);
  ASSERT_NE(labelWithText(*cell, "B座 802"), nullptr);
  auto* background = dynamic_cast<platform::ui::ImageView*>(cell->contentView().viewWithTag(1001));
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(background->highlightedImage->name, "QZMeetingBgSelected");
  ASSERT_TRUE(tapRow(*page->resultTable, {0, 1}));
  auto* form = dynamic_cast<QZBookingDetailViewController*>(topScreen());
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->infoDict, list[1]);
  // The form takes the room's start as seconds, again a thousandth of what roomtest::at gives.
  EXPECT_DOUBLE_EQ(form->bookingDate, static_cast<double>(roomtest::at("2026-12-20 13:00")) / 1000);
  EXPECT_TRUE(background->highlighted);
  // The highlight ends on the manual clock, so 600 ms pass here without real waiting.
  advance(std::chrono::milliseconds(600));
  EXPECT_FALSE(background->highlighted);
  // The form's back button comes back to the results.
  auto back = form->navigationItem().leftBarButtonItem();
  ASSERT_TRUE(back && back->press());
  settle();
  EXPECT_EQ(topScreen(), page.get());
}

TEST_F(ResultsTest, ReusedRowsShowTheirOwnRoom) {
  json list = json::array();
  for (int i = 0; i < 12; ++i) list.push_back(room(std::to_string(900 + i), "2026-12-20 09:00", "2026-12-20 10:00"));
  auto page = openExact(list);
  // Twelve rows are higher than the table, so jumping from the last to the first and then to the
  // middle makes cells come back for other rooms.
  for (int row : {11, 0, 6}) {
    auto cell = cellAt(*page->resultTable, row);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(find<QZSearchResult>(*cell, [](QZSearchResult&) { return true; })->roomLabel->text,
              "B座 " + std::to_string(900 + row));
    int cards = 0;
    // The test function answers false for the first card, so the search goes on and would count a
    // second one. A reused cell that was given another card on top of its old one ends with 2.
    find<QZSearchResult>(*cell, [&](QZSearchResult&) { return ++cards > 1; });
    EXPECT_EQ(cards, 1) << "row " << row;
  }
}

}  // namespace roomtest_results
