// The month calendar: its geometry (cells, weeks, the height it adds on a
// month change), the days that can be picked, and what it tells its
// delegate, tapped through the window.
#include <gtest/gtest.h>

#include <cmath>

#include "office/meeting/ck_calendar_view.h"
#include "platform/ui/view_controller.h"
#include "rooms_search_fixture.h"

namespace roomsearchtest {
namespace {

class CalendarRecorder : public CKCalendarDelegate {
 public:
  void calendarDidSelectDate(CKCalendarView&, double date) override { picked.push_back(date); }
  void calendarHeightDidAddedHeight(CKCalendarView&, bool added, double height) override {
    heights.push_back({added, height});
  }
  std::vector<double> picked;
  std::vector<std::pair<bool, double>> heights;
};

class ClosingRecorder : public CalendarRecorder {
 public:
  void closeCalendarViewByCalenderView() override { ++closes; }
  int closes = 0;
};

class MonthCalendar : public RoomsSearchFixture {
 protected:
  void SetUp() override {
    RoomsSearchFixture::SetUp();  // Thursday 17 December 2026
    host = std::make_shared<platform::ui::ViewController>();
    showRoot(host);
  }
  void TearDown() override {
    if (calendar) calendar->delegate = nullptr;
    host.reset();
    RoomsSearchFixture::TearDown();
  }
  CKCalendarView& show(CKCalendarDelegate* d) {
    calendar = CKCalendarView::initWithStartDayCalendarStlye(1, 0);
    calendar->setSelectedDate(static_cast<double>(clock->wallMillis()) / 1000.0);
    calendar->setFrame(platform::ui::Rect(9, 16, 300, 470));
    calendar->layoutIfNeeded();
    calendar->delegate = d;
    host->view()->addSubview(calendar);
    settle();
    return *calendar;
  }
  // The shown day buttons, in day order.
  std::vector<DateButton*> days() const {
    std::vector<DateButton*> shown;
    for (auto& b : calendar->dateButtons) {
      if (b->superview()) shown.push_back(b.get());
    }
    return shown;
  }
  DateButton* day(int n) const { return days().at(n - 1); }

  std::shared_ptr<platform::ui::ViewController> host;
  std::shared_ptr<CKCalendarView> calendar;
};

TEST_F(MonthCalendar, CellsAndHeightFollowTheWidthAndTheWeeksOfTheMonth) {
  CalendarRecorder rec;
  CKCalendarView& c = show(&rec);
  EXPECT_NEAR(c.cellWidth, 40.43, 0.01);
  // December 2026 spans five weeks; its height is the calendar's own, not the
  // opener's, and the first layout reports nothing.
  EXPECT_EQ(c.numberOfWeeksInMonthShowing(), 5);
  EXPECT_NEAR(c.calendarContainer->frame().height(), 229.1, 0.05);
  EXPECT_NEAR(c.frame().height(), 278.1, 0.05);
  EXPECT_TRUE(rec.heights.empty());

  // January 2027 starts on a Friday: six weeks.
  ASSERT_TRUE(tap(*c.nextButton));
  EXPECT_EQ(c.numberOfWeeksInMonthShowing(), 6);
  EXPECT_NEAR(c.calendarContainer->frame().height(), 270.6, 0.05);
  EXPECT_NEAR(c.frame().height(), 319.6, 0.05);
  // February 2027: five weeks again.
  ASSERT_TRUE(tap(*c.nextButton));
  ASSERT_EQ(rec.heights.size(), 2u);
  EXPECT_TRUE(rec.heights[0].first);
  EXPECT_NEAR(rec.heights[0].second, 41.43, 0.01);
  EXPECT_FALSE(rec.heights[1].first);
  EXPECT_NEAR(rec.heights[1].second, 41.43, 0.01);
  // The 1st of January 2027 stands in the Friday column of the first week.
  ASSERT_TRUE(tap(*c.prevButton));
  EXPECT_NEAR(day(1)->frame().minX(), 5 * (c.cellWidth + 1), 0.01);
  EXPECT_NEAR(day(1)->frame().minY(), 23, 0.01);
  EXPECT_NEAR(day(31)->frame().minY(), 5 * (c.cellWidth + 1) + 23, 0.01);
  EXPECT_EQ(days().size(), 31u);
  EXPECT_EQ(day(31)->currentTitle(), "31");
}

TEST_F(MonthCalendar, DaysBeforeTodayCannotBePicked) {
  CalendarRecorder rec;
  CKCalendarView& c = show(&rec);
  EXPECT_FALSE(day(16)->enabled());
  EXPECT_TRUE(day(17)->enabled());
  EXPECT_TRUE(day(31)->enabled());
  ASSERT_TRUE(tap(*c.prevButton));  // November: all gone
  for (DateButton* b : days()) EXPECT_FALSE(b->enabled()) << b->currentTitle();
  EXPECT_EQ(days().size(), 30u);
  ASSERT_TRUE(tap(*c.nextButton));
  ASSERT_TRUE(tap(*c.nextButton));  // January of the next year: all open
  for (DateButton* b : days()) EXPECT_TRUE(b->enabled()) << b->currentTitle();
}

TEST_F(MonthCalendar, TodayIsDrawnAsChosenUntilTheFirstPick) {
  CalendarRecorder rec;
  CKCalendarView& c = show(&rec);
  c.setSelectedDate(std::nullopt);
  const auto picked = platform::ui::Color::rgb255(231, 124, 105);
  const auto plain = platform::ui::Color::rgb255(236, 239, 241);
  EXPECT_EQ(day(17)->backgroundColor, picked);
  ASSERT_TRUE(tap(*day(20)));
  ASSERT_EQ(rec.picked.size(), 1u);
  EXPECT_EQ(rec.picked[0], static_cast<double>(at(2026, 12, 20, 0, 0)) / 1000.0);
  EXPECT_EQ(c.selectedDate(), rec.picked[0]);
  EXPECT_EQ(day(20)->backgroundColor, picked);
  EXPECT_EQ(day(17)->backgroundColor, plain);
  // Also after the month changes and comes back.
  ASSERT_TRUE(tap(*c.nextButton));
  ASSERT_TRUE(tap(*c.prevButton));
  EXPECT_EQ(day(17)->backgroundColor, plain);
  EXPECT_EQ(day(20)->backgroundColor, picked);
}

TEST_F(MonthCalendar, TheCloseButtonAsksOnlyADelegateThatListens) {
  CalendarRecorder quiet;
  CKCalendarView& c = show(&quiet);
  ASSERT_TRUE(tap(*c.closeButton));  // nothing happens
  EXPECT_TRUE(c.superview());
  ClosingRecorder closing;
  c.delegate = &closing;
  ASSERT_TRUE(tap(*c.closeButton));
  EXPECT_EQ(closing.closes, 1);
}

TEST_F(MonthCalendar, WeekdayNamesAreTheLocalesShortNamesCutToTwoCharacters) {
  CalendarRecorder rec;
  CKCalendarView& c = show(&rec);
  EXPECT_EQ(c.dayOfWeekLabels[0]->text, "周日");
  EXPECT_EQ(c.dayOfWeekLabels[6]->text, "周六");
  EXPECT_EQ(c.titleLabel->text.find("2026"), c.titleLabel->text.size() - 4) << c.titleLabel->text;
  c.setLocaleIdentifier("en_US");
  std::vector<std::string> names;
  for (auto& l : c.dayOfWeekLabels) names.push_back(l->text);
  EXPECT_EQ(names, (std::vector<std::string>{"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"}));
  EXPECT_EQ(c.titleLabel->text, "December 2026");
  // A week that starts on Monday.
  auto monday = CKCalendarView::initWithStartDayCalendarStlye(2, 0);
  monday->setLocaleIdentifier("en_US");
  EXPECT_EQ(monday->dayOfWeekLabels[0]->text, "Mo");
  EXPECT_EQ(monday->dayOfWeekLabels[6]->text, "Su");
}

}  // namespace
}  // namespace roomsearchtest
