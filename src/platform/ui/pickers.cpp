/*
 * Draws two kinds of wheel as plain labels showing only the chosen value. Both separate a change
 * made by the program, which is silent, from a spin, which follows the same limits and then tells
 * the listener. The date picker rewrites its label from its state after each change. The picker
 * view asks its data source for counts on first use, caches them with the selection, and takes
 * titles and sizes from its delegate.
 */
#include "platform/ui/pickers.h"

#include <algorithm>

#include "platform/clock.h"
#include "platform/date_format.h"
#include "platform/ui/screen.h"

namespace platform::ui {

namespace {
constexpr int64_t kMinuteMillis = 60 * 1000;

std::shared_ptr<Label> wheelLabel() {
  auto l = std::make_shared<Label>();
  l->textAlignment = TextAlignment::Center;
  l->font = Font::systemFont(21);
  l->userInteractionEnabled = false;
  return l;
}
}  // namespace

DatePicker::DatePicker() : DatePicker(Rect(0, 0, Screen::kWidthPoints, kHeightPoints)) {}

DatePicker::DatePicker(Rect frame) : Control(frame), date_(Clock::current().wallMillis()), label_(wheelLabel()) {
  backgroundColor = Color::white();
  label_->setFrame(Rect(0, frame.height() / 2 - 16, frame.width(), 32));
  label_->autoresizingMask = kFlexibleWidth | kFlexibleTopMargin | kFlexibleBottomMargin;
  addSubview(label_);
  refresh();
}

void DatePicker::setDatePickerMode(DatePickerMode mode) {
  mode_ = mode;
  refresh();
}

int64_t DatePicker::clamp(int64_t millis) const {
  // The maximum is applied last, so it wins if the two limits cross.
  if (minimumDate && millis < *minimumDate) millis = *minimumDate;
  if (maximumDate && millis > *maximumDate) millis = *maximumDate;
  return millis;
}

void DatePicker::setDate(int64_t millis, bool) {
  date_ = clamp(millis);
  refresh();
}

void DatePicker::spinToDate(int64_t millis) {
  if (!enabled()) return;
  // Kept within 1 to 30, so the unit below is never zero or negative.
  int step = std::clamp(minuteInterval, 1, 30);
  if (mode_ != DatePickerMode::Date && step > 1) {
    // The minute wheel only has the steps of the interval.
    int64_t unit = step * kMinuteMillis;
    // The remainder of a negative number is negative in C++, so a unit is added and the remainder
    // taken again. With 15-minute steps (900000) and millis at -60000, the remainder becomes
    // 840000 and the floor -900000.
    int64_t floor = millis - ((millis % unit) + unit) % unit;
    // Half a step or more rounds up: with 15-minute steps, 7 minutes past goes back to 0 and 8
    // minutes goes on to 15.
    millis = millis - floor >= unit / 2 ? floor + unit : floor;
  }
  // Limits come after rounding, so a limit that lies between two steps can itself be the result.
  int64_t next = clamp(millis);
  // A spin that rounds or clamps back to the current date sends no event.
  if (next == date_) return;
  date_ = next;
  refresh();
  sendActionsForControlEvents(kValueChanged);
}

void DatePicker::refresh() {
  switch (mode_) {
    case DatePickerMode::Time:
      label_->text = formatDate(date_, "HH:mm", locale, timeZone);
      break;
    case DatePickerMode::Date:
      label_->text = formatDate(date_, "yyyy-MM-dd", locale, timeZone);
      break;
    case DatePickerMode::DateAndTime:
      label_->text = formatDate(date_, "yyyy-MM-dd HH:mm", locale, timeZone);
      break;
    case DatePickerMode::CountDownTimer: {
      // This mode shows the duration, not the date, and drops spare seconds: 3900 gives 65
      // minutes, shown as "1:05".
      int minutes = static_cast<int>(countDownDuration / 60);
      label_->text = std::to_string(minutes / 60) + ":" + (minutes % 60 < 10 ? "0" : "") + std::to_string(minutes % 60);
      break;
    }
  }
}

PickerView::PickerView() : PickerView(Rect(0, 0, Screen::kWidthPoints, kHeightPoints)) {}

PickerView::PickerView(Rect frame) : View(frame) { backgroundColor = Color::white(); }

int PickerView::numberOfRowsInComponent(int component) const {
  return component >= 0 && component < numberOfComponents() ? rows_[static_cast<size_t>(component)] : 0;
}

double PickerView::rowHeightForComponent(int component) {
  double h = delegate ? delegate->pickerViewRowHeightForComponent(*this, component) : 0;
  // Zero or a negative height from the delegate means the default.
  return h > 0 ? h : kDefaultRowHeightPoints;
}

void PickerView::load() {
  if (!loaded_) reloadAllComponents();
}

void PickerView::reloadAllComponents() {
  // Set before anything else, because layoutSubviews() below calls load(), which would otherwise
  // start this reload again without end.
  loaded_ = true;
  int n = dataSource ? std::max(0, dataSource->numberOfComponentsInPickerView(*this)) : 0;
  rows_.assign(static_cast<size_t>(n), 0);
  // Resizing keeps the selections of the components that remain; reloadComponent() then fits each
  // to its new row count.
  selected_.resize(static_cast<size_t>(n), 0);
  for (int c = 0; c < n; ++c) reloadComponent(c);
  while (labels_.size() > rows_.size()) {
    labels_.back()->removeFromSuperview();
    labels_.pop_back();
  }
  while (labels_.size() < rows_.size()) {
    labels_.push_back(wheelLabel());
    addSubview(labels_.back());
  }
  layoutSubviews();
  refreshLabels();
}

void PickerView::reloadComponent(int component) {
  if (component < 0 || component >= numberOfComponents()) return;
  auto c = static_cast<size_t>(component);
  rows_[c] = dataSource ? std::max(0, dataSource->pickerViewNumberOfRowsInComponent(*this, component)) : 0;
  // If 10 rows shrink to 4, a selection of 7 becomes 3. With no rows it is held at 0, and
  // selectedRowInComponent() reports -1.
  selected_[c] = std::clamp(selected_[c], 0, std::max(0, rows_[c] - 1));
  refreshLabels();
}

void PickerView::selectRowInComponent(int row, int component, bool) {
  load();
  if (component < 0 || component >= numberOfComponents()) return;
  auto c = static_cast<size_t>(component);
  // Without rows the upper bound below would be -1, under the lower one, which std::clamp doesn't
  // allow.
  if (rows_[c] == 0) return;
  selected_[c] = std::clamp(row, 0, rows_[c] - 1);
  refreshLabels();
}

int PickerView::selectedRowInComponent(int component) const {
  if (component < 0 || component >= numberOfComponents()) return -1;
  auto c = static_cast<size_t>(component);
  return rows_[c] == 0 ? -1 : selected_[c];
}

std::string PickerView::titleForRowForComponent(int row, int component) {
  return delegate ? delegate->pickerViewTitleForRowForComponent(*this, row, component) : "";
}

void PickerView::spinToRowInComponent(int row, int component) {
  load();
  if (component < 0 || component >= numberOfComponents() || rows_[static_cast<size_t>(component)] == 0) return;
  selectRowInComponent(row, component);
  // The delegate hears the row after clamping, and hears it even when the same row was chosen
  // again.
  if (delegate) delegate->pickerViewDidSelectRowInComponent(*this, selectedRowInComponent(component), component);
}

void PickerView::layoutSubviews() {
  load();
  Rect b = bounds();
  size_t n = labels_.size();
  if (n == 0) return;
  // Own widths first; the rest of the width is shared by the others.
  std::vector<double> widths(n, 0);
  double fixed = 0;
  int shared = 0;
  for (size_t c = 0; c < n; ++c) {
    widths[c] = delegate ? std::max(0.0, delegate->pickerViewWidthForComponent(*this, static_cast<int>(c))) : 0;
    fixed += widths[c];
    shared += widths[c] == 0;
  }
  // At 320 points wide with own widths of 100, 0 and 0, the two others share 220 and get 110 each,
  // so the labels start at 0, 100 and 210. Own widths that exceed the view leave the others 0.
  double each = shared ? std::max(0.0, b.width() - fixed) / shared : 0;
  double x = 0;
  for (size_t c = 0; c < n; ++c) {
    double w = widths[c] > 0 ? widths[c] : each;
    double h = rowHeightForComponent(static_cast<int>(c));
    labels_[c]->setFrame(Rect(x, b.height() / 2 - h / 2, w, h));
    x += w;
  }
}

void PickerView::refreshLabels() {
  // Both sizes are checked because reloadComponent() gets here during a full reload, before the
  // labels match the new component count.
  for (size_t c = 0; c < labels_.size() && c < rows_.size(); ++c) {
    labels_[c]->text = rows_[c] ? titleForRowForComponent(selected_[c], static_cast<int>(c)) : "";
  }
}

}  // namespace platform::ui
