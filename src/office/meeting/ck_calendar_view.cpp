/*
 * Draws one month as a grid of day buttons and reports the picked day to a delegate. The month
 * shown is held as a moment in seconds somewhere inside that month; the arrows replace it through
 * setMonthShowing, which lays the view out at once. layoutSubviews does the main work: it fits the
 * height to the number of weeks, then places, colours and enables the buttons from the shown
 * month, the picked date and the clock. The buttons are made once in the constructor and reused
 * for each month.
 */
#include "office/meeting/ck_calendar_view.h"

#include <algorithm>
#include <cmath>

#include "Utils/date_components.h"
#include "platform/clock.h"
#include "platform/date_format.h"
#include "platform/ui/graphics_context.h"
#include "platform/ui/image.h"

namespace {

using platform::ui::Color;
using platform::ui::Rect;

const Color kCalendarGrey = Color::rgb255(147, 156, 165);
const Color kCalendarDayGround = Color::rgb255(236, 239, 241);
const Color kCalendarPickGround = Color::rgb255(231, 124, 105);
const Color kCalendarPastText = Color::rgb255(215, 220, 223);
const Color kCalendarFixedTitle = Color::rgb255(64, 73, 81);

// The view keeps dates as seconds in a double while the platform calls take whole milliseconds;
// rounding keeps a fraction such as .9999 from slipping to the millisecond before.
int64_t calendarMillisOf(double seconds) { return static_cast<int64_t>(std::llround(seconds * 1000)); }
double calendarSecondsOf(int64_t millis) { return static_cast<double>(millis) / 1000.0; }

// Noon of a day: a day's date arithmetic never trips over a clock change.
int64_t calendarNoonOf(int year, int month, int day) {
  return utils::dateWithYearMonthDayHourMinuteSecond(static_cast<unsigned>(year), static_cast<unsigned>(month),
                                                     static_cast<unsigned>(day), 12, 0, 0);
}

// December asks for day 0 of month 13, so this relies on the date function carrying months and
// days over.
int calendarDaysInMonth(int year, int month) {
  // Day 0 of the next month is the last day of this one.
  return platform::calendarFields(calendarNoonOf(year, month + 1, 0)).day;
}

// The first n characters of a UTF-8 text (the whole text when shorter).
std::string calendarFirstCharacters(const std::string& text, int n) {
  // Counts code points, not bytes: after each lead byte the inner loop takes the continuation
  // bytes (10xxxxxx) too, so no character is split. With n = 2, "Sun" gives "Su", and two Chinese
  // characters of three bytes each give all 6 bytes.
  size_t at = 0;
  for (int count = 0; at < text.size() && count < n; ++count) {
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  }
  return text.substr(0, at);
}

std::shared_ptr<platform::ui::Button> calendarArrow(const char* picture, Rect frame) {
  auto b = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::Custom, frame);
  b->setImage(platform::ui::Image::pictureNamed(picture, {22, 22}));
  b->accessibilityLabel = picture;
  return b;
}

}  // namespace

void DateButton::setDate(double seconds) {
  date = seconds;
  setTitle(platform::formatDate(calendarMillisOf(seconds), "d"));
}

std::shared_ptr<CKCalendarView> CKCalendarView::initWithStartDayCalendarStlye(int startDay, int calendarStyle) {
  return std::make_shared<CKCalendarView>(startDay, calendarStyle);
}

// The order matters: the style setters loop over the labels and buttons, so these must exist
// first, and setMonthShowing comes last because it runs a layout with the colours set before it.
// The style argument is ignored, and the starting height gives way to the computed one.
CKCalendarView::CKCalendarView(int startDay, int /*calendarStyle*/) : View(Rect(0, 0, 320, 320)) {
  // Weekdays count from 1 for Sunday to 7 for Saturday; a value outside that range falls back to
  // Sunday.
  calendarStartDay = startDay >= 1 && startDay <= 7 ? startDay : 1;
  backgroundColor = Color::white();

  highlight = std::make_shared<platform::ui::View>();
  highlight->backgroundColor = Color::white(0.2);
  highlight->cornerRadius = 6;
  addSubview(highlight);

  fixedTitleLabel = std::make_shared<platform::ui::Label>(Rect(7, 10, 130, 20));
  fixedTitleLabel->text = "会议时间";
  fixedTitleLabel->font = platform::ui::Font::systemFont(16);
  fixedTitleLabel->textColor = kCalendarFixedTitle;
  fixedTitleLabel->backgroundColor = Color::clear();
  addSubview(fixedTitleLabel);

  titleLabel = std::make_shared<platform::ui::Label>();
  titleLabel->textAlignment = platform::ui::TextAlignment::Center;
  titleLabel->backgroundColor = Color::clear();
  addSubview(titleLabel);

  prevButton = calendarArrow("left_arrow", Rect(126, 9, 22, 22));
  prevButton->accessibilityLabel = "上个月";
  prevButton->addTarget([this](platform::ui::Control&) { moveCalendarToPreviousMonth(); },
                        platform::ui::kTouchUpInside, this);
  addSubview(prevButton);
  nextButton = calendarArrow("right_arrow", Rect(235, 9, 22, 22));
  nextButton->accessibilityLabel = "下个月";
  nextButton->addTarget([this](platform::ui::Control&) { moveCalendarToNextMonth(); }, platform::ui::kTouchUpInside,
                        this);
  addSubview(nextButton);
  closeButton = calendarArrow("up_arrow", Rect(265, 9, 22, 22));
  closeButton->accessibilityLabel = "收起日历";
  closeButton->addTarget([this](platform::ui::Control&) { closeCalendar(); }, platform::ui::kTouchUpInside, this);
  addSubview(closeButton);

  calendarContainer = std::make_shared<platform::ui::View>();
  calendarContainer->clipsToBounds = true;
  calendarContainer->backgroundColor = Color::white();
  addSubview(calendarContainer);

  // Only its frame is used; it is never shown.
  daysHeader = std::make_shared<GradientView>();
  daysHeader->setColors({Color::rgb255(245, 246, 247), Color::rgb255(236, 239, 241)});

  for (auto& label : dayOfWeekLabels) {
    label = std::make_shared<platform::ui::Label>();
    label->textAlignment = platform::ui::TextAlignment::Left;
    label->backgroundColor = Color::clear();
    calendarContainer->addSubview(label);
  }
  for (int i = 0; i < kDateButtonCount; ++i) {
    auto b = std::make_shared<DateButton>();
    // The handler holds a plain pointer, as a shared one would make the button own itself. The
    // buttons are not added to the container here; layoutSubviews adds those the month needs.
    DateButton* raw = b.get();
    b->addTarget([this, raw](platform::ui::Control&) { dateButtonPressed(*raw); }, platform::ui::kTouchUpInside, this);
    dateButtons.push_back(std::move(b));
  }

  // The default style.
  setTitleFont(platform::ui::Font::systemFont(16));
  setTitleColor(kCalendarGrey);
  setDayOfWeekFont(platform::ui::Font::systemFont(12));
  setDayOfWeekTextColor(kCalendarGrey);
  setDateFont(platform::ui::Font::systemFont(15));
  setDateTextColor(kCalendarGrey);
  setDateBackgroundColor(kCalendarDayGround);
  selectedDateTextColor = Color::white();
  selectedDateBackgroundColor = kCalendarPickGround;
  // Until the first pick today wears the same colours as a picked day; dateButtonPressed ends
  // that.
  currentDateTextColor = Color::white();
  currentDateBackgroundColor = kCalendarPickGround;

  updateDayOfWeekLabels();
  setMonthShowing(calendarSecondsOf(platform::Clock::current().wallMillis()));
}

void CKCalendarView::setLocaleIdentifier(const std::string& locale) {
  locale_ = locale;
  updateDayOfWeekLabels();
  // Setting the same month again rewrites the title in the new locale.
  setMonthShowing(monthShowing_);
}

void CKCalendarView::updateDayOfWeekLabels() {
  // 2027-01-03 is a Sunday; the names run from the first weekday on.
  const int64_t sunday = calendarNoonOf(2027, 1, 3);
  for (int i = 0; i < 7; ++i) {
    // With a start day of 2 the labels run from weekday 1, Monday, to weekday 0, Sunday.
    const int weekday = (calendarStartDay - 1 + i) % 7;  // 0 Sunday
    const std::string name = platform::formatDate(sunday + int64_t{weekday} * 86400000, "EEE", locale_);
    dayOfWeekLabels[i]->text = calendarFirstCharacters(name, 2);
  }
}

// Any moment of the month will do, since the layout reads just its year and month. The layout is
// forced before returning, so a change of height reaches the delegate during this call.
void CKCalendarView::setMonthShowing(double seconds) {
  monthShowing_ = seconds;
  titleLabel->text = platform::formatDate(calendarMillisOf(seconds), "MMMM yyyy", locale_);
  setNeedsLayout();
  layoutIfNeeded();
}

void CKCalendarView::setSelectedDate(std::optional<double> seconds) {
  selectedDate_ = seconds;
  setNeedsLayout();
  layoutIfNeeded();
}

int CKCalendarView::numberOfWeeksInMonthShowing() const {
  const auto f = platform::calendarFields(calendarMillisOf(monthShowing_));
  const auto first = platform::calendarFields(calendarNoonOf(f.year, f.month, 1));
  // Empty cells before the 1st. January 2027 begins on a Friday, weekday 6: a Monday start (2)
  // leaves 4 empty cells, a Sunday start (1) leaves 5.
  const int offset = (first.weekday - calendarStartDay + 7) % 7;
  // Adding 6 rounds the division up. For that January, (4 + 31 + 6) / 7 gives 5 weeks from Monday
  // and (5 + 31 + 6) / 7 gives 6 from Sunday.
  return (offset + calendarDaysInMonth(f.year, f.month) + 6) / 7;
}

// Compares calendar days rather than moments, so today's button, dated midnight, does not count as
// past.
bool CKCalendarView::isBeforeToday(double date) const {
  const auto today = platform::calendarFields(platform::Clock::current().wallMillis());
  const auto d = platform::calendarFields(calendarMillisOf(date));
  if (d.year != today.year) return d.year < today.year;
  if (d.month != today.month) return d.month < today.month;
  return d.day < today.day;
}

void CKCalendarView::layoutSubviews() {
  const double w = frame().width();
  // Seven cells, each with a one point gap, fill the width less the 5 point margins on both sides.
  cellWidth = (w - 10) / 7 - 1;
  const int weeks = numberOfWeeksInMonthShowing();
  const double containerHeight = (cellWidth + 1) * weeks + kDaysHeaderHeightPoints;
  const double height = containerHeight + 5 + kHeaderHeightPoints;
  const double old = frame().height();
  if (height != old) {
    // The delegate hears of the change before the frame is altered, with the direction and the
    // absolute difference. The first sizing is not reported: firstLayout_ stays set until an arrow
    // is used.
    if (!firstLayout_ && delegate) {
      delegate->calendarHeightDidAddedHeight(*this, height > old, std::fabs(height - old));
    }
    Rect f = frame();
    f.size.height = height;
    setFrame(f);
  }

  highlight->setFrame(Rect(1, 1, w - 2, 1));
  titleLabel->setFrame(Rect(143, 1, 94, 44));
  prevButton->setFrame(Rect(126, 9, 22, 22));
  nextButton->setFrame(Rect(235, 9, 22, 22));
  closeButton->setFrame(Rect(265, 9, 22, 22));
  calendarContainer->setFrame(Rect(5, 45, w - 10, containerHeight));
  daysHeader->setFrame(Rect(0, 0, w - 10, kDaysHeaderHeightPoints));
  for (int i = 0; i < 7; ++i) {
    dayOfWeekLabels[i]->setFrame(Rect(i * (cellWidth + 1) + 1, 0, cellWidth, kDaysHeaderHeightPoints));
  }

  // Taken out first, so that a shorter month does not keep the days 29 to 31 of the one before.
  for (auto& b : dateButtons) b->removeFromSuperview();
  const auto shown = platform::calendarFields(calendarMillisOf(monthShowing_));
  const auto today = platform::calendarFields(platform::Clock::current().wallMillis());
  const bool hasPick = selectedDate_.has_value();
  const platform::CalendarFields picked =
      hasPick ? platform::calendarFields(calendarMillisOf(*selectedDate_)) : platform::CalendarFields{};
  const int days = calendarDaysInMonth(shown.year, shown.month);
  const int offset =
      (platform::calendarFields(calendarNoonOf(shown.year, shown.month, 1)).weekday - calendarStartDay + 7) % 7;
  for (int day = 1; day <= days && day <= kDateButtonCount; ++day) {
    auto& b = dateButtons[day - 1];
    // Each button carries the day's midnight, and that is the value a pick hands to the delegate.
    const double date = calendarSecondsOf(
        utils::dateWithYearMonthDayHourMinuteSecond(static_cast<unsigned>(shown.year),
                                                    static_cast<unsigned>(shown.month), static_cast<unsigned>(day), 0,
                                                    0, 0));
    b->setDate(date);
    b->titleEdgeInsets = platform::ui::EdgeInsets{-5, -6, 11, 7.5};
    // Matched by year, month and day, so a selected date at any hour marks its day.
    const bool isPicked = hasPick && picked.year == shown.year && picked.month == shown.month && picked.day == day;
    const bool isToday = today.year == shown.year && today.month == shown.month && today.day == day;
    // The pick is tested before today, so its colours win when both fall on one day.
    if (isPicked) {
      b->setTitleColor(selectedDateTextColor);
      b->backgroundColor = selectedDateBackgroundColor;
    } else if (isToday) {
      b->setTitleColor(currentDateTextColor);
      b->backgroundColor = currentDateBackgroundColor;
    } else {
      b->setTitleColor(dateTextColor_);
      b->backgroundColor = dateBackgroundColor_;
    }
    // Counts cells from the grid's start. With 4 empty cells, day 4 is cell 7, which is column 0
    // of week 2.
    const int column = (offset + day - 1) % 7;
    const int week = (offset + day - 1) / 7 + 1;
    b->setFrame(Rect((cellWidth + 1) * column, (week - 1) * (cellWidth + 1) + kDaysHeaderHeightPoints + 1, cellWidth,
                     cellWidth));
    calendarContainer->addSubview(b);
    // Comes after the colouring above, so a picked day that has passed keeps its background but
    // takes the pale text. The buttons are reused, hence the explicit enabling in the other
    // branch.
    if (isBeforeToday(date)) {
      b->setEnabled(false);
      b->setTitleColor(kCalendarPastText, platform::ui::kStateDisabled);
      b->setTitleColor(kCalendarPastText);
    } else {
      b->setEnabled(true);
    }
  }
}

// The selection is stored and drawn before the delegate is called, so the delegate sees the new
// state. Setting the date through setSelectedDate redraws too but does not report a pick.
void CKCalendarView::dateButtonPressed(DateButton& button) {
  // After the first pick today is drawn like any other day.
  currentDateTextColor = dateTextColor_;
  currentDateBackgroundColor = dateBackgroundColor_;
  selectedDate_ = button.date;
  setNeedsLayout();
  layoutIfNeeded();
  if (delegate) delegate->calendarDidSelectDate(*this, button.date);
}

void CKCalendarView::moveCalendarToNextMonth() {
  const auto f = platform::calendarFields(calendarMillisOf(monthShowing_));
  // The same day a month on, held inside the next month (31 January gives
  // the last day of February).
  const int year = f.month == 12 ? f.year + 1 : f.year;
  // December gives 12 % 12 + 1 = 1, with the year raised above.
  const int month = f.month % 12 + 1;
  const int day = std::min(f.day, calendarDaysInMonth(year, month));
  // Cleared before the month is set, because the layout inside setMonthShowing already has to
  // report a change of height.
  firstLayout_ = false;
  setMonthShowing(calendarSecondsOf(calendarNoonOf(year, month, day)));
}

void CKCalendarView::moveCalendarToPreviousMonth() {
  const auto f = platform::calendarFields(calendarMillisOf(monthShowing_));
  const double first = calendarSecondsOf(
      utils::dateWithYearMonthDayHourMinuteSecond(static_cast<unsigned>(f.year), static_cast<unsigned>(f.month), 1, 0,
                                                  0, 0));
  firstLayout_ = false;
  // 100000 seconds are a little under 28 hours, so midnight of the 1st goes back to the evening of
  // the last day but one of the previous month: from 1 March 2027 to 27 February, 20:13:20. An
  // hour's clock change cannot push it out of that month.
  setMonthShowing(first - 100000);
}

// The view does not hide itself; taking it away is up to the delegate.
void CKCalendarView::closeCalendar() {
  if (delegate) delegate->closeCalendarViewByCalenderView();
}

void CKCalendarView::setTitleFont(platform::ui::Font font) { titleLabel->font = font; }
void CKCalendarView::setTitleColor(Color color) { titleLabel->textColor = color; }
void CKCalendarView::setDayOfWeekFont(platform::ui::Font font) {
  for (auto& l : dayOfWeekLabels) l->font = font;
}
void CKCalendarView::setDayOfWeekTextColor(Color color) {
  for (auto& l : dayOfWeekLabels) l->textColor = color;
}
void CKCalendarView::setDateFont(platform::ui::Font font) {
  dateFont_ = font;
  for (auto& b : dateButtons) b->titleLabel().font = font;
}
void CKCalendarView::setDateTextColor(Color color) {
  // Kept as well as applied, because each layout recolours the ordinary days from the stored
  // value, and a pick copies it to today's colour.
  dateTextColor_ = color;
  for (auto& b : dateButtons) b->setTitleColor(color);
}
void CKCalendarView::setDateBackgroundColor(Color color) {
  dateBackgroundColor_ = color;
  for (auto& b : dateButtons) b->backgroundColor = color;
}
void CKCalendarView::setDateBorderColor(Color color) {
  // With the container's white ground gone, the gaps between the cells show what lies behind it.
  calendarContainer->backgroundColor = Color::clear();
  for (auto& b : dateButtons) b->borderColor = color;
}
