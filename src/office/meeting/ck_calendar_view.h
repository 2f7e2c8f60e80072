// The month calendar the room search picks its meeting date on: a header
// with the month and arrows to the months around it and a close button, the
// weekday names, and one button per day. Days before today cannot be
// picked. It tells its delegate of a pick, of the height it gained or lost
// on a month change, and of a tap on its close button.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/gradient_layer.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

class CKCalendarView;

class CKCalendarDelegate {
 public:
  virtual ~CKCalendarDelegate() = default;
  // date: seconds since 1970 of the picked day (its 00:00, device zone).
  virtual void calendarDidSelectDate(CKCalendarView& calendar, double date) = 0;
  // added: the calendar grew; height: the difference, positive.
  virtual void calendarHeightDidAddedHeight(CKCalendarView& calendar, bool added, double height) = 0;
  virtual void closeCalendarViewByCalenderView() {}
};

// A day button: its title is the day of the month.
class DateButton : public platform::ui::Button {
 public:
  DateButton() : Button(platform::ui::ButtonType::Custom) {}
  void setDate(double seconds);
  double date = 0;
};

// A view whose backing layer is a gradient: its colours, top first.
class GradientView : public platform::ui::GradientLayerView {
 public:
  using GradientLayerView::GradientLayerView;
  // The colours, top first, go to the backing gradient layer.
  void setColors(std::vector<platform::ui::Color> colors) { gradientLayer().setColors(std::move(colors)); }
  const std::vector<platform::ui::Color>& colors() const { return gradientLayer().colors(); }
};

class CKCalendarView : public platform::ui::View {
 public:
  static constexpr int kDateButtonCount = 43;
  static constexpr double kHeaderHeightPoints = 44;
  static constexpr double kDaysHeaderHeightPoints = 22;

  // startDay: the first day of the week, 1 Sunday .. 7 Saturday.
  CKCalendarView(int startDay, int calendarStyle);
  static std::shared_ptr<CKCalendarView> initWithStartDayCalendarStlye(int startDay, int calendarStyle);

  void setMonthShowing(double seconds);
  double monthShowing() const { return monthShowing_; }
  void setSelectedDate(std::optional<double> seconds);
  std::optional<double> selectedDate() const { return selectedDate_; }
  void setDelegate(CKCalendarDelegate* d) { delegate = d; }

  void moveCalendarToPreviousMonth();
  void moveCalendarToNextMonth();
  void closeCalendar();
  void dateButtonPressed(DateButton& button);

  // Style.
  void setTitleFont(platform::ui::Font font);
  void setTitleColor(platform::ui::Color color);
  void setDayOfWeekFont(platform::ui::Font font);
  void setDayOfWeekTextColor(platform::ui::Color color);
  void setDateFont(platform::ui::Font font);
  void setDateTextColor(platform::ui::Color color);
  void setDateBackgroundColor(platform::ui::Color color);
  void setDateBorderColor(platform::ui::Color color);

  void layoutSubviews() override;
  // The weeks the shown month spans, in this calendar's weeks.
  int numberOfWeeksInMonthShowing() const;
  // The locale whose weekday and month names are shown.
  void setLocaleIdentifier(const std::string& locale);

  int calendarStartDay = 1;
  double cellWidth = 0;
  CKCalendarDelegate* delegate = nullptr;  // not owned
  platform::ui::Color selectedDateTextColor, selectedDateBackgroundColor;
  platform::ui::Color currentDateTextColor, currentDateBackgroundColor;

  std::shared_ptr<platform::ui::View> highlight;
  std::shared_ptr<platform::ui::Label> fixedTitleLabel;
  std::shared_ptr<platform::ui::Label> titleLabel;
  std::shared_ptr<platform::ui::Button> prevButton, nextButton, closeButton;
  std::shared_ptr<platform::ui::View> calendarContainer;
  std::shared_ptr<GradientView> daysHeader;
  std::array<std::shared_ptr<platform::ui::Label>, 7> dayOfWeekLabels;
  std::vector<std::shared_ptr<DateButton>> dateButtons;

 private:
  void updateDayOfWeekLabels();
  bool isBeforeToday(double date) const;

  double monthShowing_ = 0;
  std::optional<double> selectedDate_;
  bool firstLayout_ = true;
  std::string locale_ = "zh_CN";
  platform::ui::Color dateTextColor_, dateBackgroundColor_;
  platform::ui::Font dateFont_;
};
