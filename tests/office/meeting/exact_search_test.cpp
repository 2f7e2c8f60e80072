// The exact room search form against the test portal: what its rows and
// panels show, the search parameters as the server received them, the
// hand-over to the results screen, and the failed and empty searches.
#include <gtest/gtest.h>

#include "office/meeting/qz_label.h"
#include "office/meeting/qz_meeting_room_exact_searching_view_controller.h"
#include "office/meeting/qz_meeting_search_result_view_controller.h"
#include "office/meeting/search_form_rows.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/display_list.h"
#include "rooms_search_fixture.h"

namespace roomsearchtest {
namespace {

// The data covers the odd shapes the form must take: ids as numbers and as text, floors out of
// order, a building with no floors and a record without an id.
json buildings() {
  return json::parse(R"([
    {"buildingNum": "A座", "buildingId": 11, "floors": [
      {"floorName": "3", "floorId": 203}, {"floorName": "1", "floorId": 201}, {"floorName": "10", "floorId": 210}]},
    {"buildingNum": "B", "buildingId": "12", "floors": [
      {"floorName": "5", "floorId": 305}, {"floorName": "2", "floorId": 302}]},
    {"buildingNum": "C", "buildingId": 13, "floors": []},
    {"buildingNum": "no id"}
  ])");
}

// The default answer for this fixture: with no rooms the form shows an alert and stays on top, so
// one test can search several times.
const json kNoRooms = {{"rooms", json::array()}, {"result", {{"message", "该时段没有空闲会议室"}}}};

class ExactSearch : public RoomsSearchFixture {
 protected:
  void SetUp() override {
    RoomsSearchFixture::SetUp();  // 09:10
    server.setFixture("meeting/searchRoomsInfo", kNoRooms);
  }
  // The list and the start time are set before the form is shown, because a form shown with an
  // empty list asks the server for buildings. The form is kept in the member that the search
  // helpers use.
  QZMeetingRoomExactSearchingViewController& open(const json& list = buildings(), const std::string& time = "09:30") {
    form = std::make_shared<QZMeetingRoomExactSearchingViewController>();
    form->setResultArray(list);
    form->setTimeStr(time);
    showRoot(form);
    return *form;
  }
  // Taps search and waits for the answer; the parameters sent.
  portalserver::RecordedRequest search() {
    // The earlier requests are counted first, so that a repeated search waits for its own request
    // and not for one already recorded.
    const size_t before = sent("searchRoomsInfo").size();
    // The checks in this helper are EXPECT and not ASSERT, since a fatal gtest assertion needs a
    // function that returns void.
    EXPECT_TRUE(tap(*form->searchButton));
    // Both conditions are needed: the request shows that the search went out, and the missing
    // overlay that the form has dealt with the answer.
    EXPECT_TRUE(waitFor([&] { return sent("searchRoomsInfo").size() > before && !waiting(); }))
        << "warning: " << lastWarning() << ", requests: " << server.requests().size() << ", waiting: " << waiting();
    auto all = sent("searchRoomsInfo");
    // With nothing recorded an empty request is returned, as back() on an empty vector is
    // undefined.
    return all.empty() ? portalserver::RecordedRequest{} : all.back();
  }
  // A search the server answers without rooms: its alert is closed.
  portalserver::RecordedRequest searchWithoutRooms() {
    // The alert is taken here so that it is not left in front of the form for the next tap.
    auto r = search();
    auto alert = takeAlert();
    EXPECT_TRUE(alert.has_value());
    return r;
  }
  void TearDown() override {
    form.reset();
    RoomsSearchFixture::TearDown();
  }
  static std::string startOf(int64_t millis) { return std::to_string(millis); }

  std::shared_ptr<QZMeetingRoomExactSearchingViewController> form;
};

TEST_F(ExactSearch, TheFirstSearchSendsTheFirstBuildingAllItsFloorsAndTodayAtTheStartTime) {
  QZMeetingRoomExactSearchingViewController& f = open();
  EXPECT_EQ(f.dateLabel->text, "2026-12-17");
  EXPECT_EQ(f.timeLabel->text, "09:30");
  EXPECT_EQ(f.buildingLabel->text, "A座");
  // With the whole building chosen at opening, the names stand in the order of the data, as do the
  // ids sent below: 203,201,210.
  EXPECT_EQ(f.floorLabel->text, "3,1,10");
  EXPECT_TRUE(f.seatCountArr[3]->isSelected());
  const json rooms = json::parse(R"([{"roomId": "r1", "buildingNum": "A座", "roomNum": "301",
                                       "freeStartTime": 1797471000000, "freeEndTime": 1797480000000}])");
  server.setFixture("meeting/searchRoomsInfo", {{"rooms", rooms}});
  auto r = search();
  EXPECT_EQ(param(r, "buildingId"), "11");
  EXPECT_EQ(param(r, "floorId"), "203,201,210");
  EXPECT_EQ(param(r, "startTime"), startOf(at(2026, 12, 17, 9, 30)));
  EXPECT_EQ(param(r, "minSeat"), "0");
  // A maximum of -1 means no upper limit; the chip labelled >12人 sends it too.
  EXPECT_EQ(param(r, "maxSeat"), "-1");
  EXPECT_EQ(param(r, "loginName"), "demo");

  // The results screen got the rooms and the search, and goes back to the form.
  auto* results = dynamic_cast<QZMeetingSearchResultViewController*>(topScreen());
  // The cast gives null if the form is still on top, so the test stops here before it reads the
  // results.
  ASSERT_NE(results, nullptr);
  EXPECT_EQ(results->resultInfoArr, rooms);
  EXPECT_EQ(results->buildingID, "11");
  EXPECT_EQ(results->floorID, "203,201,210");
  // The request carries the start in milliseconds, while the results screen holds it in seconds,
  // hence the division by 1000.0.
  EXPECT_EQ(results->startTime, static_cast<double>(at(2026, 12, 17, 9, 30)) / 1000.0);
  EXPECT_EQ(results->minNumber, "0");
  EXPECT_EQ(results->maxNumber, "-1");
  EXPECT_FALSE(results->isShark);
  auto back = results->navigationItem().leftBarButtonItem();
  ASSERT_TRUE(back && back->press());
  settle();
  // The same form object has to come back, not a new one, so its choices are still there.
  EXPECT_EQ(topScreen(), form.get());
}

TEST_F(ExactSearch, EachSeatChipSendsItsRange) {
  open();
  const struct {
    size_t chip;
    // Neighbouring ranges share their bounds: the first chip ends at 6 where the second starts,
    // and the second ends at 12 where the third starts.
    const char *min, *max;
  } cases[] = {{0, "0", "6"}, {1, "6", "12"}, {2, "12", "-1"}, {3, "0", "-1"}};
  for (const auto& c : cases) {
    ASSERT_TRUE(tap(*form->seatCountArr[c.chip]));
    // The chips exclude one another: after each tap the tapped one is selected and the other three
    // are not.
    for (size_t i = 0; i < form->seatCountArr.size(); ++i) {
      EXPECT_EQ(form->seatCountArr[i]->isSelected(), i == c.chip) << c.chip;
    }
    auto r = searchWithoutRooms();
    EXPECT_EQ(param(r, "minSeat"), c.min) << c.chip;
    EXPECT_EQ(param(r, "maxSeat"), c.max) << c.chip;
  }
  EXPECT_EQ(form->seatCountArr[2]->shownText(), ">12人");
  EXPECT_EQ(form->seatCountArr[0]->shownText(), "<6人");
}

TEST_F(ExactSearch, FloorsAreListedInOrderButSentInTheOrderChosen) {
  open();
  const double buttonTop = form->searchButton->frame().minY();
  ASSERT_TRUE(tap(*form->floorRow));
  advance(std::chrono::milliseconds(300));
  EXPECT_TRUE(form->isFloorShow);
  // The open panel pushes the search button down by exactly its own height.
  EXPECT_EQ(form->searchButton->frame().minY() - buttonTop, form->floorPanel->frame().height());
  // The first single floor replaces the choice of all floors, so after the taps on 3 and 1 floor
  // 10 is no longer included.
  ASSERT_TRUE(tapItem(*form->floorChoiceView, "3"));
  ASSERT_TRUE(tapItem(*form->floorChoiceView, "1"));
  // The label sorts the names, 1 before 3, while the request below keeps the order of the taps:
  // 203 for floor 3, then 201 for floor 1.
  EXPECT_EQ(form->floorLabel->text, "1,3");
  auto r = searchWithoutRooms();
  EXPECT_EQ(param(r, "floorId"), "203,201");
  ASSERT_TRUE(tapItem(*form->floorChoiceView, "全部"));
  // The sort goes by number: as text, 10 would come before 3.
  EXPECT_EQ(form->floorLabel->text, "1,3,10");
  r = searchWithoutRooms();
  EXPECT_EQ(param(r, "floorId"), "203,201,210");
  // The row closes its panel again; the button is back.
  ASSERT_TRUE(tap(*form->floorRow));
  EXPECT_FALSE(form->isFloorShow);
  EXPECT_EQ(form->searchButton->frame().minY(), buttonTop);
}

TEST_F(ExactSearch, AnotherBuildingBringsItsOwnFloors) {
  open();
  ASSERT_TRUE(tap(*form->buildingRow));
  advance(std::chrono::milliseconds(300));
  // The record without an id is not offered.
  EXPECT_EQ(states(*form->buildingChoiceView), (std::vector<std::string>{"A座*", "B", "C"}));
  ASSERT_TRUE(tapItem(*form->buildingChoiceView, "B"));
  // Choosing a building leaves its panel open, so the test can tap C further down without opening
  // the row again.
  EXPECT_TRUE(form->isBuildingShow);
  EXPECT_EQ(form->buildingLabel->text, "B");
  EXPECT_EQ(form->floorLabel->text, "5,2");
  EXPECT_EQ(states(*form->floorChoiceView), (std::vector<std::string>{"5", "2", "全部*"}));
  auto r = searchWithoutRooms();
  // This id is text in the data and the first building's is a number; both are sent as plain
  // digits.
  EXPECT_EQ(param(r, "buildingId"), "12");
  EXPECT_EQ(param(r, "floorId"), "305,302");

  ASSERT_TRUE(tapItem(*form->buildingChoiceView, "C"));
  EXPECT_EQ(form->floorLabel->text, "");
  EXPECT_EQ(states(*form->floorChoiceView), (std::vector<std::string>{"全部*"}));
  r = searchWithoutRooms();
  EXPECT_EQ(param(r, "buildingId"), "13");
  // A building without floors can still be searched; the floor parameter is then empty.
  EXPECT_EQ(param(r, "floorId"), "");
}

TEST_F(ExactSearch, TomorrowKeepsTheTimeAndTodayResetsIt) {
  open(buildings(), "14:00");
  const double timeRowTop = form->timeRow->frame().minY();
  ASSERT_TRUE(tap(*form->dateRow));
  advance(std::chrono::milliseconds(300));
  ASSERT_TRUE(form->isCalendaShow);
  // The calendar takes the place of the date row, which turns transparent, and moves the rows
  // below down by 256.
  EXPECT_EQ(form->timeRow->frame().minY() - timeRowTop, 256);
  EXPECT_EQ(form->dateRow->alpha, 0);
  // The buttons count from zero, so index 17 is the 18th and index 16 the 17th, which is today for
  // the fixture's clock.
  ASSERT_TRUE(tap(*form->calendarView->dateButtons[17]));  // the 18th
  EXPECT_EQ(form->dateLabel->text, "2026-12-18");
  EXPECT_EQ(form->timeLabel->text, "14:00");
  // The date label changes with the tap itself, but the calendar needs this time to fold away
  // before the row positions are back.
  advance(std::chrono::milliseconds(400));
  EXPECT_FALSE(form->isCalendaShow);
  EXPECT_EQ(form->timeRow->frame().minY(), timeRowTop);
  EXPECT_EQ(form->dateRow->alpha, 1);
  auto r = searchWithoutRooms();
  EXPECT_EQ(param(r, "startTime"), startOf(at(2026, 12, 18, 14, 0)));

  // Tomorrow's hours are open from 08 on.
  ASSERT_TRUE(tap(*form->timeRow));
  // No hour is in parentheses tomorrow, whereas today 08 is already past at 09:10.
  for (const auto& s : states(*form->hourChoiceView)) EXPECT_EQ(s.find('('), std::string::npos) << s;
  ASSERT_TRUE(tap(*form->timeRow));

  ASSERT_TRUE(tap(*form->dateRow));
  ASSERT_TRUE(tap(*form->calendarView->dateButtons[16]));  // today again
  // Going back to today does not bring back 14:00, although that is still ahead; the time returns
  // to 09:30.
  EXPECT_EQ(form->timeLabel->text, "09:30");
  advance(std::chrono::milliseconds(400));
  r = searchWithoutRooms();
  EXPECT_EQ(param(r, "startTime"), startOf(at(2026, 12, 17, 9, 30)));
}

TEST_F(ExactSearch, TheTimePanelPicksAnHourAndAMinuteAndFoldsAway) {
  open();
  const double seatsTop = form->seatRow->frame().minY();
  ASSERT_TRUE(tap(*form->timeRow));
  advance(std::chrono::milliseconds(300));
  ASSERT_TRUE(form->isTimeChoiceShow);
  EXPECT_EQ(form->seatRow->frame().minY() - seatsTop, 242);
  EXPECT_EQ(office::meeting::panels::arrowOfRow(*form->timeRow)->image->name, "up_arrow");
  auto hours = states(*form->hourChoiceView);
  EXPECT_EQ(hours[0], "(08)");  // before now
  EXPECT_EQ(hours[1], "09*");
  // At 09:10 the full hour is past and only the half hour is left for 09.
  EXPECT_EQ(states(*form->miniteChoiceView), (std::vector<std::string>{"(00)", "30*"}));

  ASSERT_TRUE(tapItem(*form->hourChoiceView, "18"));
  // 18:00 is the last start on offer: the half hour is closed for 18, so the selected minute moves
  // from 30 to 00.
  EXPECT_EQ(states(*form->miniteChoiceView), (std::vector<std::string>{"00*", "(30)"}));
  EXPECT_EQ(form->timeLabel->text, "18:00");
  ASSERT_TRUE(tapItem(*form->hourChoiceView, "10"));
  EXPECT_EQ(states(*form->miniteChoiceView), (std::vector<std::string>{"00*", "30"}));
  ASSERT_TRUE(tapItem(*form->miniteChoiceView, "30"));
  EXPECT_EQ(form->timeLabel->text, "10:30");
  // Picking an hour leaves the panel open for the minute; picking the minute closes it, and 100 ms
  // are enough for that.
  advance(std::chrono::milliseconds(100));
  EXPECT_FALSE(form->isTimeChoiceShow);
  EXPECT_EQ(form->seatRow->frame().minY(), seatsTop);
  EXPECT_EQ(office::meeting::panels::arrowOfRow(*form->timeRow)->image->name, "down_arrow");
  auto r = searchWithoutRooms();
  EXPECT_EQ(param(r, "startTime"), startOf(at(2026, 12, 17, 10, 30)));

  // Opening one panel closes the other.
  ASSERT_TRUE(tap(*form->timeRow));
  ASSERT_TRUE(tap(*form->buildingRow));
  EXPECT_FALSE(form->isTimeChoiceShow);
  EXPECT_TRUE(form->isBuildingShow);
  // The seat row is back in place although the building panel is open, so only the time panel
  // moves it.
  EXPECT_EQ(form->seatRow->frame().minY(), seatsTop);
}

TEST_F(ExactSearch, ASearchWithoutRoomsShowsTheServersMessageAndKeepsTheChoices) {
  open();
  // A chip other than the preselected last one, so that a reset to the default would be noticed
  // below.
  ASSERT_TRUE(tap(*form->seatCountArr[1]));
  search();
  auto alert = takeAlert();
  ASSERT_TRUE(alert.has_value());
  EXPECT_EQ(alert->title, "");
  EXPECT_EQ(alert->message, "该时段没有空闲会议室");
  EXPECT_EQ(alert->buttons, (std::vector<std::string>{"确认"}));
  EXPECT_EQ(topScreen(), form.get());
  EXPECT_TRUE(form->seatCountArr[1]->isSelected());
  // "rooms" null, or no message at all: still an answer for the user.
  server.setFixture("meeting/searchRoomsInfo", {{"rooms", nullptr}});
  search();
  alert = takeAlert();
  ASSERT_TRUE(alert.has_value());
  // Only the presence of a text is checked, since the server gave none and the form supplies its
  // own.
  EXPECT_FALSE(alert->message.empty());
}

TEST_F(ExactSearch, FailedSearchesRemoveTheOverlayAndSayWhy) {
  open();
  const struct {
    const char* name;
    // A function, so that the fault is set up inside the loop, after the reset to a working state
    // and just before the tap.
    std::function<void()> arrange;
    const char* warning;
  } cases[] = {
      {"no connection", [&] { server.setBehavior("meeting/searchRoomsInfo", portalserver::Behavior::make(portalserver::Behavior::Kind::Drop)); },
       "网络错误"},
      {"not JSON", [&] { server.setBehavior("meeting/searchRoomsInfo", portalserver::Behavior::make(portalserver::Behavior::Kind::NotJson)); },
       "网络错误"},
      // An answer without a session id fails with its own code; the form
      // still says only that the network failed.
      {"no session", [&] { context->passwd = ""; }, "网络错误"},
      // Fails before anything is sent: the overlay still goes.
      {"no server address", [&] { context->meeting.clear(); }, "网络错误"},
  };
  // Saved because the last case clears the address, and every round of the loop starts by putting
  // it back.
  const std::string address = context->meeting;
  for (const auto& c : cases) {
    server.clearBehaviors();
    context->passwd = "ZGUeds7zwxXloAW8NAY";
    context->meeting = address;
    c.arrange();
    ASSERT_TRUE(tap(*form->searchButton));
    // Waits for the overlay alone: the case without an address sends no request, so search() would
    // wait for one in vain.
    ASSERT_TRUE(waitFor([&] { return !waiting(); })) << c.name;
    EXPECT_EQ(lastWarning(), c.warning) << c.name;
    EXPECT_EQ(topScreen(), form.get()) << c.name;
    advance(std::chrono::seconds(3));
  }
}

TEST_F(ExactSearch, ARefusedPasswordLeavesTheOverlayForTheUserToCancel) {
  open();
  context->passwd = "demo";
  // Tapped directly, because search() waits for the overlay to go and here it stays until the user
  // cancels.
  ASSERT_TRUE(tap(*form->searchButton));
  ASSERT_TRUE(waitFor([&] { return !sent("searchRoomsInfo").empty(); }));
  // Gives the refusal time to reach the form, so that the overlay seen next has outlasted the
  // answer.
  serveFor(std::chrono::milliseconds(300));
  EXPECT_TRUE(waiting()) << "the refusal is not acted on";
  EXPECT_EQ(topScreen(), form.get());
  form->waitingView->cancelButton().simulateTap();
  settle();
  EXPECT_FALSE(waiting());
  EXPECT_EQ(topScreen(), form.get());
}

TEST_F(ExactSearch, CancellingTheOverlayDropsTheSearch) {
  open();
  server.hold();
  ASSERT_TRUE(tap(*form->searchButton));
  ASSERT_TRUE(waiting());
  // Cancelling before the request arrives would not test a dropped answer, so the test first waits
  // until the server holds it.
  ASSERT_TRUE(server.waitForArrivals(1));
  // The cancel area hangs below the overlay's box, out of a finger's reach
  // at its centre; the button is pressed as the overlay's cancel.
  form->waitingView->cancelButton().simulateTap();
  settle();
  EXPECT_FALSE(waiting());
  server.release();
  serveFor(std::chrono::milliseconds(300));  // nothing comes back
  EXPECT_EQ(topScreen(), form.get());
  // The held answer has no rooms and would raise an alert; no panel in front shows that it was
  // dropped.
  EXPECT_FALSE(platform::ui::ModalPanel::frontPanel());
}

TEST_F(ExactSearch, OpenedWithoutBuildingsItAsksTheServerForThem) {
  // Set before open(), since showing the form with an empty list already sends this request.
  server.setFixture("meeting/getBuildingsBasicData", buildings());
  open(json::array());
  // The request is part of the condition, because a missing overlay alone could also mean that
  // nothing was asked yet.
  ASSERT_TRUE(waitFor([&] { return !waiting() && !sent("getBuildingsBasicData").empty(); }));
  EXPECT_EQ(form->buildingLabel->text, "A座");
  EXPECT_EQ(form->floorLabel->text, "3,1,10");
  auto r = searchWithoutRooms();
  EXPECT_EQ(param(r, "buildingId"), "11");
}

}  // namespace
}  // namespace roomsearchtest

namespace roomsearchtest {
namespace {

// What a seat chip draws: its mark in its own face, its number placed by
// its length, the unit, each in its box; white when selected.
TEST(SeatChip, DrawsItsMarkNumberAndUnitInTheirBoxes) {
  using platform::ui::Rect;
  struct Piece {
    std::string text;
    Rect box;
    std::string face;
    double size;
  };
  // A short number starts further right than a long one, 6 at 17 and 12 at 13, while the unit
  // stays at 26. The chip for all sizes has a single text without mark or unit.
  const struct {
    const char* message;
    bool greater;
    std::vector<Piece> pieces;
  } cases[] = {
      {"6", false, {{"<", Rect(7.5, 4, 5, 13), "Euphemia UCAS", 11}, {"6", Rect(17, 5, 14, 13.5), "", 12},
                    {"人", Rect(26, 8, 8, 9.5), "", 8}}},
      {"12", true, {{">", Rect(7.5, 4, 5, 13), "Euphemia UCAS", 11}, {"12", Rect(13, 5, 14, 13.5), "", 12},
                    {"人", Rect(26, 8, 8, 9.5), "", 8}}},
      {"全部", false, {{"全部", Rect(9, 6, 26, 13.5), "", 12}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    auto chip = QZLabel::initWithMessage(c.message);
    chip->setIsGreaterThan(c.greater);
    // The same chip is drawn in both states against the same boxes, so selecting may change the
    // colour but not the layout.
    for (const bool selected : {false, true}) {
      chip->setSelected(selected);
      const platform::ui::DisplayList list = chip->drawing();
      const auto texts = list.all<platform::ui::draw::DrawText>();
      // Texts and pieces are paired by index, in drawing order, so a different count must stop the
      // test before the loop reads past the pieces.
      ASSERT_EQ(texts.size(), c.pieces.size());
      for (size_t i = 0; i < texts.size(); ++i) {
        const Piece& p = c.pieces[i];
        EXPECT_EQ(texts[i]->plainText, p.text);
        ASSERT_FALSE(texts[i]->fragments.empty());
        const auto& f = texts[i]->fragments[0];
        EXPECT_EQ(f.font.name, p.face) << p.text;
        EXPECT_EQ(f.font.pointSize, p.size) << p.text;
        EXPECT_EQ(f.color, selected ? platform::ui::Color::white() : platform::ui::Color::rgb255(147, 156, 165));
        // The start may lie anywhere from the left edge to the middle of the box: for the 6, from
        // 17 to 17 + 14 / 2 = 24. Vertically only the top edge is a limit.
        EXPECT_GE(f.frame.minX(), p.box.minX()) << p.text;
        EXPECT_GE(f.frame.minY(), p.box.minY()) << p.text;
        EXPECT_LE(f.frame.minX(), p.box.midX()) << p.text << " starts at its box";
      }
    }
  }
}

}  // namespace
}  // namespace roomsearchtest
