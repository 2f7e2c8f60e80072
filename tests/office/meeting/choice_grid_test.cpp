// The choice grid: its geometry, the time windows of its hour and minute
// modes, and the selection rules of its building and floor modes, tapped
// through the window.
#include <gtest/gtest.h>

#include "office/meeting/qz_choice_view.h"
#include "platform/ui/view_controller.h"
#include "rooms_search_fixture.h"

namespace roomsearchtest {
namespace {

// Counts reports to the delegate, not touches: a tap that the grid turns down leaves the number as
// it was.
class CountingGridDelegate : public QZChoiceViewDelegate {
 public:
  void choiceViewDidTapped(QZChoiceView&) override { ++taps; }
  int taps = 0;
};

class ChoiceGrid : public RoomsSearchFixture {
 protected:
  void SetUp() override {
    RoomsSearchFixture::SetUp();
    host = std::make_shared<platform::ui::ViewController>();
    showRoot(host);
  }
  void TearDown() override {
    // The grid is given the address of a member it does not own, and delegate is declared after
    // grid, so it is destroyed first. Clearing the pointer keeps the grid from reaching a delegate
    // that is gone.
    if (grid) grid->choiceViewDelegate = nullptr;
    host.reset();
    RoomsSearchFixture::TearDown();
  }
  double seconds(int h, int m) const { return static_cast<double>(at(2026, 12, 17, h, m)) / 1000.0; }
  // A grid of the mode, configured and shown on the screen.
  QZChoiceView& make(const json& config, bool hourMode, std::optional<double> lower = std::nullopt,
                     std::optional<double> upper = std::nullopt, int hour = 0, bool building = false,
                     bool floor = false) {
    // The old grid has to leave the screen, or two would lie at the same place and a tap could
    // reach the wrong one. References from an earlier make() should not be used after this.
    if (grid) grid->removeFromSuperview();
    grid = std::make_shared<QZChoiceView>();
    grid->setIsHour(hourMode);
    grid->setIsBuilding(building);
    grid->setIsFloor(floor);
    grid->setLimitStartDate(lower);
    grid->setLimitEndDate(upper);
    grid->setCurrentHour(hour);
    grid->setChoiceViewDelegate(&delegate);
    // Mode, limits and hour are set first, because the items' states and the first choice depend
    // on them. A later change of the hour is applied with resetFunc().
    grid->initWithDict(config);
    grid->setFrame(platform::ui::Rect(10, 80, grid->bounds().width(), grid->bounds().height()));
    host->view()->addSubview(grid);
    settle();
    return *grid;
  }
  QZChoiceView& hours(std::optional<double> lower, std::optional<double> upper = std::nullopt) {
    return make(QZChoiceView::configurationNamed("HourChoice"), true, lower, upper);
  }
  QZChoiceView& minutes(int hour, std::optional<double> lower, std::optional<double> upper = std::nullopt) {
    // The name is spelled as the configuration has it; an unknown name gives an empty
    // configuration.
    return make(QZChoiceView::configurationNamed("MiniteChoice"), false, lower, upper, hour);
  }
  // Numbers and text are mixed, and the grid has to read both: the ids 101, 103 and 105 come back
  // as text. The last item, with the id -1, is the one for all floors.
  static json floorsConfig() {
    json list = json::array();
    for (int f : {1, 3, 5}) list.push_back({{"showName", std::to_string(f)}, {"itemId", 100 + f}});
    list.push_back({{"showName", "全部"}, {"itemId", "-1"}});
    return {{"Cols", 5}, {"Rows", "1"}, {"AllowMultiSelection", "1"}, {"NeedAllSelectedButton", "1"},
            {"ContentList", list}};
  }

  std::shared_ptr<platform::ui::ViewController> host;
  std::shared_ptr<QZChoiceView> grid;
  CountingGridDelegate delegate;
};

TEST_F(ChoiceGrid, TheShippedConfigurationsOfferTwoDigitHoursUpToSixAndHalfHours) {
  const json h = QZChoiceView::configurationNamed("HourChoice");
  const json m = QZChoiceView::configurationNamed("MiniteChoice");
  ASSERT_TRUE(h["ContentList"].is_array());
  ASSERT_TRUE(m["ContentList"].is_array());
  EXPECT_NE(std::find(h["ContentList"].begin(), h["ContentList"].end(), "18"), h["ContentList"].end());
  EXPECT_EQ(m["ContentList"][0], "00");
  EXPECT_NE(std::find(m["ContentList"].begin(), m["ContentList"].end(), "30"), m["ContentList"].end());
  for (const json* list : {&h["ContentList"], &m["ContentList"]}) {
    for (const auto& t : *list) {
      ASSERT_TRUE(t.is_string());
      EXPECT_EQ(t.get<std::string>().size(), 2u);
      EXPECT_EQ(t.get<std::string>().find_first_not_of("0123456789"), std::string::npos) << t;
    }
  }
  EXPECT_TRUE(QZChoiceView::configurationNamed("NoSuchChoice").empty());
}

TEST_F(ChoiceGrid, ItemsSitOnAFiftySixPointPitchInTheConfiguredSize) {
  QZChoiceView& g = hours(std::nullopt);
  const int cols = g.cols, rows = g.rows;
  // An item is 55 points wide with a gap of 1, and the last one has no gap after it: 3 columns by
  // 2 rows give 3 * 56 - 1 = 167 by 2 * 56 - 1 = 111.
  EXPECT_EQ(g.bounds().width(), cols * 56 - 1);
  EXPECT_EQ(g.bounds().height(), rows * 56 - 1);
  const auto& items = g.items();
  // Needs more than one row, since items[cols] below is read as the first item of the second row.
  ASSERT_GT(items.size(), static_cast<size_t>(cols));
  EXPECT_EQ(items[1]->center().x - items[0]->center().x, 56);
  EXPECT_EQ(items[cols]->center().y - items[0]->center().y, 56);
  EXPECT_EQ(items[cols]->center().x, items[0]->center().x);
  EXPECT_EQ(items[0]->frame().size, (platform::ui::Size{55, 55}));

  // An empty list: the configured size, nothing to select.
  QZChoiceView& empty = make({{"Cols", "3"}, {"Rows", 2}, {"ContentList", json::array()}}, true);
  EXPECT_EQ(empty.bounds().size, (platform::ui::Size{167, 111}));
  // There is no item 0 to choose here, and the call has to leave the text empty.
  empty.setCurrentItem(0);
  EXPECT_TRUE(empty.currentText().empty());
  EXPECT_TRUE(empty.items().empty());
}

TEST_F(ChoiceGrid, HoursBeforeTheLowerLimitAreDisabledAndTheFirstOpenHourIsCurrent) {
  // An hour stays open as long as its half past is not before the lower limit: at 09:40 the 9 is
  // out and 10 is current, at 09:20 and 09:30 the 9 remains. A limit of 07:00 lies before the
  // first item, so 08 is current.
  const struct {
    int h, m;
    std::optional<int> endHour;
    const char* current;
    std::vector<std::string> firstFour;
    const char* last;
  } cases[] = {
      {9, 40, std::nullopt, "10", {"(08)", "(09)", "10*", "11"}, "18"},
      {9, 20, std::nullopt, "09", {"(08)", "09*", "10", "11"}, "18"},
      {9, 30, std::nullopt, "09", {"(08)", "09*", "10", "11"}, "18"},
      {7, 0, 12, "08", {"08*", "09", "10", "11"}, "(18)"},
  };
  for (const auto& c : cases) {
    QZChoiceView& g = hours(seconds(c.h, c.m), c.endHour ? std::optional<double>(seconds(*c.endHour, 0)) : std::nullopt);
    auto s = states(g);
    EXPECT_EQ(g.currentText(), c.current) << c.h << ":" << c.m;
    EXPECT_EQ(std::vector<std::string>(s.begin(), s.begin() + 4), c.firstFour) << c.h << ":" << c.m;
    EXPECT_EQ(s.back(), c.last) << c.h << ":" << c.m;
  }
  // With an upper limit at 12, 12 stays and 13 goes.
  QZChoiceView& g = hours(seconds(9, 0), seconds(12, 0));
  EXPECT_TRUE(item(g, "12")->isEnabled());
  EXPECT_FALSE(item(g, "13")->isEnabled());  // and takes no touches
}

TEST_F(ChoiceGrid, MinutesFollowTheLimitsOfTheirHour) {
  // Both ends of the window belong to it. With a lower limit of 09:20, 09:00 is out and 09:30 is
  // in; an upper limit of 12:00 keeps 12:00 and shuts 12:30. Hour 18 shuts half past even without
  // an upper limit.
  const struct {
    const char* name;
    int hour;
    std::pair<int, int> lower;
    std::optional<std::pair<int, int>> upper;
    std::vector<std::string> expected;
  } cases[] = {
      {"the lower limit's hour, at :20", 9, {9, 20}, std::nullopt, {"(00)", "30*"}},
      {"a later hour", 10, {9, 20}, std::nullopt, {"00*", "30"}},
      {"six o'clock", 18, {9, 20}, std::nullopt, {"00*", "(30)"}},
      // The end is in the window: a start of 12:00 with an end of 12:00.
      {"the upper limit's hour", 12, {9, 30}, std::pair{12, 0}, {"00*", "(30)"}},
      {"the upper limit at half past", 10, {9, 30}, std::pair{10, 30}, {"00*", "30"}},
  };
  for (const auto& c : cases) {
    QZChoiceView& g = minutes(c.hour, seconds(c.lower.first, c.lower.second),
                              c.upper ? std::optional<double>(seconds(c.upper->first, c.upper->second)) : std::nullopt);
    EXPECT_EQ(states(g), c.expected) << c.name;
  }
}

TEST_F(ChoiceGrid, ResetAndTheSixOClockStyleNeverLeaveTheChoiceOnADisabledMinute) {
  QZChoiceView& g = minutes(9, seconds(9, 30), seconds(12, 0));
  EXPECT_EQ(states(g), (std::vector<std::string>{"(00)", "30*"}));
  // The upper limit's hour: half past is out, the choice moves back to 00.
  g.setCurrentHour(12);
  // Applies the new hour to the grid already shown. The choice was on 30, and 12:30 lies after the
  // limit, so it moves to the item still open.
  g.resetFunc();
  EXPECT_EQ(states(g), (std::vector<std::string>{"00*", "(30)"}));
  EXPECT_EQ(g.currentText(), "00");
  // Back to the lower limit's hour: 00 is out again.
  g.setCurrentHour(9);
  g.resetFunc();
  EXPECT_EQ(states(g), (std::vector<std::string>{"(00)", "30*"}));
  // An hour in between keeps the position.
  g.setCurrentHour(10);
  // Both minutes are open at 10, so the choice stays on the second item, where the previous hour
  // left it, and does not go back to 00.
  g.resetFunc();
  EXPECT_EQ(states(g), (std::vector<std::string>{"00", "30*"}));
  // Shuts half past whatever hour was set before: the current hour is still 10 here.
  g.set18style();
  EXPECT_EQ(states(g), (std::vector<std::string>{"00*", "(30)"}));
  EXPECT_EQ(g.currentText(), "00");
}

TEST_F(ChoiceGrid, TheDefaultTimeSelectsItsHourOrItsMinute) {
  QZChoiceView& h = hours(seconds(8, 0));
  h.setDefaultStyleWithTime("10:30");
  EXPECT_EQ(h.currentText(), "10");
  h.setDefaultStyleWithTime("25:30");  // no such hour: the choice stays
  EXPECT_EQ(h.currentText(), "10");
  QZChoiceView& m = minutes(10, seconds(8, 0));
  m.setDefaultStyleWithTime("10:30");
  EXPECT_EQ(states(m), (std::vector<std::string>{"00", "30*"}));
  // A tap picks a single item and reports it.
  ASSERT_TRUE(tapItem(m, "00"));
  EXPECT_EQ(states(m), (std::vector<std::string>{"00*", "30"}));
  EXPECT_EQ(m.currentSelectedIndex(), 0);
  // One report after one tap: the choices set by setDefaultStyleWithTime() above were not
  // reported.
  EXPECT_EQ(delegate.taps, 1);
}

TEST_F(ChoiceGrid, FloorsStartAllChosenAndTheLastChoiceCannotBeRemoved) {
  QZChoiceView& g = make(floorsConfig(), false, std::nullopt, std::nullopt, 0, false, true);
  using Names = std::vector<std::string>;
  // With all floors chosen the star is on 全部 alone, yet the lists hold the single floors, and its
  // own id -1 does not appear among them.
  EXPECT_EQ(g.currentSelectedShowNameList(), (Names{"1", "3", "5"}));
  EXPECT_EQ(g.currentContentSelectedContentList(), (Names{"101", "103", "105"}));
  EXPECT_EQ(states(g), (Names{"1", "3", "5", "全部*"}));

  // The first tap starts a new selection.
  ASSERT_TRUE(tapItem(g, "3"));
  EXPECT_EQ(g.currentContentSelectedContentList(), (Names{"103"}));
  EXPECT_EQ(states(g), (Names{"1", "3*", "5", "全部"}));
  EXPECT_EQ(delegate.taps, 1);
  ASSERT_TRUE(tapItem(g, "3"));  // the last choice stays, unreported
  EXPECT_EQ(g.currentContentSelectedContentList(), (Names{"103"}));
  EXPECT_EQ(delegate.taps, 1);

  ASSERT_TRUE(tapItem(g, "5"));
  ASSERT_TRUE(tapItem(g, "1"));
  // The lists keep the order of the taps, 3, 5, 1, not the order of the grid, and ids and names
  // run in step.
  EXPECT_EQ(g.currentContentSelectedContentList(), (Names{"103", "105", "101"}));
  EXPECT_EQ(g.currentSelectedShowNameList(), (Names{"3", "5", "1"}));
  ASSERT_TRUE(tapItem(g, "5"));  // removed with its name
  EXPECT_EQ(g.currentContentSelectedContentList(), (Names{"103", "101"}));
  EXPECT_EQ(g.currentSelectedShowNameList(), (Names{"3", "1"}));

  // "All" chooses every floor again and deselects the others.
  ASSERT_TRUE(tapItem(g, "全部"));
  EXPECT_EQ(g.currentContentSelectedContentList(), (Names{"101", "103", "105"}));
  EXPECT_EQ(states(g), (Names{"1", "3", "5", "全部*"}));
  const int before = delegate.taps;
  ASSERT_TRUE(tapItem(g, "全部"));  // already chosen: nothing
  EXPECT_EQ(delegate.taps, before);
  // After 全部 a tap on a floor replaces the whole selection, where between single floors it would
  // add to it.
  ASSERT_TRUE(tapItem(g, "5"));  // a new selection again
  EXPECT_EQ(g.currentContentSelectedContentList(), (Names{"105"}));
  EXPECT_EQ(states(g), (Names{"1", "3", "5*", "全部"}));
}

TEST_F(ChoiceGrid, ABuildingTapReportsItsPositionAndKeepsEveryName) {
  json list = json::array();
  for (const char* b : {"A座", "B座", "C座"}) list.push_back({{"showName", b}, {"itemId", std::string("id-") + b}});
  QZChoiceView& g = make({{"Cols", "5"}, {"Rows", "1"}, {"AllowMultiSelection", "0"}, {"ContentList", list}}, false,
                         std::nullopt, std::nullopt, 0, true);
  EXPECT_EQ(states(g), (std::vector<std::string>{"A座*", "B座", "C座"}));
  ASSERT_TRUE(tapItem(g, "C座"));
  EXPECT_EQ(g.currentSelectedIndex(), 2);
  // In building mode currentText() gives the item's id, and the name list holds the names of all
  // buildings whatever is chosen. The chosen name is therefore the one at currentSelectedIndex(),
  // here 2.
  EXPECT_EQ(g.currentText(), "id-C座");
  EXPECT_EQ(g.currentSelectedShowNameList(), (std::vector<std::string>{"A座", "B座", "C座"}));
  EXPECT_EQ(states(g), (std::vector<std::string>{"A座", "B座", "C座*"}));
}

}  // namespace
}  // namespace roomsearchtest
