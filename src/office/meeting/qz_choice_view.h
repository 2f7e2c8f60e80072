// The grid of square choice items the meeting-room forms pick an hour, a
// minute, a building or floors with. A configuration dictionary gives its
// size, its items and whether several may be chosen; the mode, set before
// the configuration is applied, decides how items are built and which are
// enabled (hours and minutes inside a window of time, one building, floors
// with an "all" item).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/ui/label.h"
#include "platform/ui/view.h"

class QZChoiceItemView;
class QZChoiceView;

class QZChoiceItemDelegate {
 public:
  virtual ~QZChoiceItemDelegate() = default;
  virtual void choiceItemDidTaped(QZChoiceItemView& /*item*/, const std::string& /*message*/) {}
  virtual void choiceItemdidTapedAllSelectedBtn(QZChoiceItemView& /*item*/) {}
};

class QZChoiceViewDelegate {
 public:
  virtual ~QZChoiceViewDelegate() = default;
  virtual void choiceViewDidTapped(QZChoiceView& /*grid*/) {}
};

// One 55 x 55 item: its text with a unit beside it, or the "all" item.
class QZChoiceItemView : public platform::ui::View {
 public:
  static constexpr double kSidePoints = 55;
  static const char* const kAllName;  // "全部"

  // unit and idStr may be absent; an item whose text is "全部" and whose
  // identifier is "-1" is the "all" item.
  static std::shared_ptr<QZChoiceItemView> initWithDefaultStrUnitIdStr(const std::string& text,
                                                                       const std::optional<std::string>& unit,
                                                                       const std::optional<std::string>& idStr);
  QZChoiceItemView();

  void setEnable(bool enable);
  bool isEnabled() const { return userInteractionEnabled; }
  void resetItemStyle();
  void setIsSelected(bool selected) { isSelected_ = selected; }
  bool isSelected() const { return isSelected_; }
  void setItemIndex(int index) { itemIndex = index; }
  const std::string& itemMessage() const { return itemMessage_; }
  bool isAllItem() const { return isAll_; }
  std::string consoleDescription() const override;

  int itemIndex = 0;
  std::string unitStr;
  QZChoiceItemDelegate* choiceItemDelegate = nullptr;  // the grid; not owned

  platform::ui::Label& messageLabel() { return *messageLabel_; }

 private:
  void tapped();

  std::string itemMessage_;
  bool isSelected_ = false;
  bool isAll_ = false;
  std::shared_ptr<platform::ui::Label> messageLabel_;
  std::shared_ptr<platform::ui::Label> unitLabel_;
};

class QZChoiceView : public platform::ui::View, public QZChoiceItemDelegate {
 public:
  static constexpr double kPitchPoints = 56;

  QZChoiceView();

  // Set before initWithDict. Floor mode wins over building mode; with
  // neither, hour mode when isHour, else minute mode.
  void setIsHour(bool hour) { isHour = hour; }
  void setIsBuilding(bool building) { isBuilding_ = building; }
  void setIsFloor(bool floor) { isFloor = floor; }
  // Seconds since 1970; nothing for no limit.
  void setLimitStartDate(std::optional<double> seconds) { limitStartDate = seconds; }
  void setLimitEndDate(std::optional<double> seconds) { limitEndDate = seconds; }
  void setCurrentHour(int hour) { currentHour = hour; }
  void setChoiceViewDelegate(QZChoiceViewDelegate* delegate) { choiceViewDelegate = delegate; }

  // Builds the grid from the configuration ("Cols", "Rows", "ContentList",
  // "Unit", "AllowMultiSelection", "NeedAllSelectedButton").
  void initWithDict(const nlohmann::json& dict);
  // A bundle configuration ("HourChoice", "MiniteChoice"): the dictionary,
  // or an empty one (an empty grid) when the file is missing or broken.
  // The shipped ones offer the office day's hours "08" to "18" (the last
  // start the forms allow, after which only ":00" remains) in a 5 x 3 grid,
  // and the minutes "00" and "30": the search form's default start times
  // fall on the hour or the half hour, and so do the rooms' free spans, so
  // a user is never shown a time the records cannot hold.
  static nlohmann::json configurationNamed(const std::string& name);

  // "HH:MM": selects the hour (hour mode) or the minute (minute mode).
  void setDefaultStyleWithTime(const std::string& time);
  // Minute mode, for the last hour: only the first item stays.
  void set18style();
  // Minute mode: applies the limits again after currentHour changed.
  void resetFunc();
  void setCurrentItem(int index);

  const nlohmann::json& currentContentSelectedMessage() const { return currentContentSelectedMessage_; }
  // The current message as a text (hour and minute grids hold texts).
  std::string currentText() const;
  const std::vector<std::string>& currentContentSelectedContentList() const { return selectedIds_; }
  const std::vector<std::string>& currentSelectedShowNameList() const { return selectedNames_; }
  int currentSelectedIndex() const { return currentSelectedIndex_; }
  QZChoiceItemView* allSelectedItem() const { return allSelectedItem_; }
  const std::vector<std::shared_ptr<QZChoiceItemView>>& items() const { return itemArr_; }
  bool isFloorMode() const { return isFloor; }
  bool isBuildingMode() const { return !isFloor && isBuilding_; }
  bool isHourMode() const { return !isFloor && !isBuilding_ && isHour; }
  bool isMinuteMode() const { return !isFloor && !isBuilding_ && !isHour; }

  void choiceItemDidTaped(QZChoiceItemView& item, const std::string& message) override;
  void choiceItemdidTapedAllSelectedBtn(QZChoiceItemView& item) override;

  int cols = 0, rows = 0;
  bool isHour = false;
  bool isFloor = false;
  std::optional<double> limitStartDate, limitEndDate;
  int currentHour = 0;
  bool hadRemoved = false;
  QZChoiceViewDelegate* choiceViewDelegate = nullptr;  // not owned; cleared before a grid is discarded

 private:
  void applyHourRules();
  void applyMinuteRules();
  void selectCurrent();
  void restyleAll();
  int valueOf(size_t i) const;
  std::string entryText(size_t i) const;

  nlohmann::json contentArr_ = nlohmann::json::array();
  std::string unitStr_;
  bool isMultiSelection_ = false;
  bool needAllSelectedButton_ = false;
  bool isBuilding_ = false;
  std::vector<std::shared_ptr<QZChoiceItemView>> itemArr_;
  int currentSelectedIndex_ = 0;
  nlohmann::json currentContentSelectedMessage_;
  std::vector<std::string> selectedIds_;
  std::vector<std::string> selectedNames_;
  QZChoiceItemView* allSelectedItem_ = nullptr;
};
