// The spinning pickers: a date picker and a picker view of rows in
// components. Code sets them quietly; the user's spin (spinTo...) moves the
// selection within the allowed range and tells the target or delegate. Each
// shows what is selected in labels of its own, so a person reading the
// screen sees the choice.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/control.h"
#include "platform/ui/label.h"

namespace platform::ui {

enum class DatePickerMode { Time, Date, DateAndTime, CountDownTimer };

class DatePicker : public Control {
 public:
  static constexpr double kHeightPoints = 216;
  DatePicker();
  explicit DatePicker(Rect frame);

  DatePickerMode datePickerMode() const { return mode_; }
  void setDatePickerMode(DatePickerMode mode);
  // Milliseconds since 1970; a new picker shows the clock's now.
  int64_t date() const { return date_; }
  // From code: kept within the range, no event.
  void setDate(int64_t millis, bool animated = false);
  std::optional<int64_t> minimumDate;
  std::optional<int64_t> maximumDate;
  // Minutes the time wheel steps by (1 to 30).
  int minuteInterval = 1;
  // The count-down's length in seconds.
  double countDownDuration = 0;
  // The zone the wheels show (empty: the device's).
  std::string timeZone;
  std::string locale = "zh_CN";

  // The user spins the wheels to a date: it lands on the nearest step of
  // the minute interval within the range, and value-changed is sent when
  // the date changed.
  void spinToDate(int64_t millis);
  // The shown date as the wheels read it.
  const Label& valueLabel() const { return *label_; }

 private:
  int64_t clamp(int64_t millis) const;
  void refresh();
  DatePickerMode mode_ = DatePickerMode::DateAndTime;
  int64_t date_ = 0;
  std::shared_ptr<Label> label_;
};

class PickerView;

class PickerViewDataSource {
 public:
  virtual ~PickerViewDataSource() = default;
  virtual int numberOfComponentsInPickerView(PickerView&) = 0;
  virtual int pickerViewNumberOfRowsInComponent(PickerView&, int component) = 0;
};

// Every operation is optional.
class PickerViewDelegate {
 public:
  virtual ~PickerViewDelegate() = default;
  virtual std::string pickerViewTitleForRowForComponent(PickerView&, int /*row*/, int /*component*/) { return ""; }
  virtual double pickerViewWidthForComponent(PickerView&, int /*component*/) { return 0; }  // 0: share the width
  virtual double pickerViewRowHeightForComponent(PickerView&, int /*component*/) { return 0; }  // 0: the default
  virtual void pickerViewDidSelectRowInComponent(PickerView&, int /*row*/, int /*component*/) {}
};

class PickerView : public View {
 public:
  static constexpr double kHeightPoints = 216;
  static constexpr double kDefaultRowHeightPoints = 32;
  PickerView();
  explicit PickerView(Rect frame);

  PickerViewDataSource* dataSource = nullptr;  // not owned
  PickerViewDelegate* delegate = nullptr;      // not owned
  bool showsSelectionIndicator = false;

  int numberOfComponents() const { return static_cast<int>(rows_.size()); }
  int numberOfRowsInComponent(int component) const;
  double rowHeightForComponent(int component);
  // Asks the data source again; selections stay where their rows still are.
  void reloadAllComponents();
  void reloadComponent(int component);
  // From code: no delegate call.
  void selectRowInComponent(int row, int component, bool animated = false);
  // -1 for a component without rows.
  int selectedRowInComponent(int component) const;
  std::string titleForRowForComponent(int row, int component);

  // The user spins a wheel to the row (kept within the rows); the delegate
  // hears the selection.
  void spinToRowInComponent(int row, int component);
  // The selected row's title of each wheel, side by side.
  const std::vector<std::shared_ptr<Label>>& componentLabels() const { return labels_; }

  void layoutSubviews() override;

 private:
  void load();
  void refreshLabels();
  std::vector<int> rows_;
  std::vector<int> selected_;
  std::vector<std::shared_ptr<Label>> labels_;
  bool loaded_ = false;
};

}  // namespace platform::ui
