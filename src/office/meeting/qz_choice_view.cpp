/*
 * Builds a grid of square, tappable items from a JSON configuration and keeps track of what is
 * chosen in it. The mode, the limits and the current hour have to be set first, because
 * initWithDict reads them while it creates the items, enables or disables them and picks the
 * starting one. A tap goes from the item's recognizer to the grid through choiceItemDelegate; the
 * grid updates its state and then informs choiceViewDelegate. A single choice lives in
 * currentSelectedIndex_ and currentContentSelectedMessage_, a multiple one in selectedIds_ and
 * selectedNames_.
 */
#include "office/meeting/qz_choice_view.h"

#include <algorithm>
#include <cmath>

#include "platform/atomic_file.h"
#include "platform/bundle.h"
#include "platform/console_log.h"
#include "platform/date_format.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/checked_numbers.h"
#include "platform/json_text.h"

namespace {

using platform::ui::Color;
using platform::ui::Rect;

const Color kChoiceItemGround = Color::rgb255(236, 239, 241);
const Color kChoiceItemText = Color::rgb255(147, 156, 165);
const Color kChoiceItemDisabledText = Color::rgb255(215, 220, 223);
const Color kChoiceItemSelectedGround = Color::rgb255(231, 124, 105);

// "Cols" and "Rows" come as numbers or numeric texts; booleans as "0"/"1".
int choiceIntOf(const nlohmann::json& v) {
  if (v.is_number()) return platform::jsonInteger<int>(v, 0);
  if (v.is_string()) {
    return platform::leadingInteger<int>(v.get<std::string>(), 0);
  }
  if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
  // Null, arrays and objects count as 0, so a key missing from the configuration reads as 0 as
  // well.
  return 0;
}

// On for a non-zero number, a text such as "1", or true; a missing key is off.
bool choiceFlagOf(const nlohmann::json& dict, const char* key) {
  auto it = dict.find(key);
  return it != dict.end() && choiceIntOf(*it) != 0;
}

// An item's text read as a number ("00" is 0; a text that is no number is -1).
int choiceNumberOf(const std::string& text) {
  return platform::leadingInteger<int>(text, -1);
}

// Brings identifiers to one text form so they can be compared as strings: 12, "12" and 12.0 all
// give "12", while 1.5 keeps its JSON text. Other kinds of value give an empty text.
std::string choiceIdText(const nlohmann::json& id) {
  if (id.is_string()) return id.get<std::string>();
  if (id.is_number_integer()) return std::to_string(id.get<int64_t>());
  if (id.is_number()) {
    const double d = id.get<double>();
    // A whole double is converted only if it fits int64_t; otherwise the JSON text below is used.
    const std::optional<int64_t> whole = d == std::floor(d) ? platform::checkedInteger<int64_t>(d) : std::nullopt;
    if (whole) return std::to_string(*whole);
    return id.dump();
  }
  return {};
}

std::string choiceItemIdOf(const nlohmann::json& entry) {
  if (!entry.is_object()) return {};
  auto it = entry.find("itemId");
  return it == entry.end() ? std::string() : choiceIdText(*it);
}

std::string choiceShowName(const nlohmann::json& entry) {
  if (!entry.is_object()) return {};
  auto it = entry.find("showName");
  return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
}

struct ChoiceClock {
  int hour = 0, minute = 0;
};
// Rounds to whole milliseconds instead of truncating, so a double lying a hair under a full minute
// does not fall into the minute before.
ChoiceClock choiceClockOf(double seconds) {
  const auto f = platform::calendarFields(static_cast<int64_t>(std::llround(seconds * 1000)));
  return {f.hour, f.minute};
}

}  // namespace

const char* const QZChoiceItemView::kAllName = "全部";

// ---- the item

QZChoiceItemView::QZChoiceItemView() : View(Rect(0, 0, kSidePoints, kSidePoints)) {}

// The message set here is what a tap reports: the identifier when one is given, else the shown
// text. Floor and building grids therefore report ids, hour and minute grids their texts.
std::shared_ptr<QZChoiceItemView> QZChoiceItemView::initWithDefaultStrUnitIdStr(
    const std::string& text, const std::optional<std::string>& unit, const std::optional<std::string>& idStr) {
  auto item = std::make_shared<QZChoiceItemView>();
  item->backgroundColor = kChoiceItemGround;
  // Both conditions are needed: an entry that merely bears this name but has another identifier is
  // laid out as an ordinary item.
  item->isAll_ = text == kAllName && idStr && *idStr == "-1";
  if (item->isAll_) {
    item->itemMessage_ = kAllName;
    item->messageLabel_ = std::make_shared<platform::ui::Label>(Rect(2, 3, 48, 48));
    item->messageLabel_->textAlignment = platform::ui::TextAlignment::Center;
    item->messageLabel_->font = platform::ui::Font::systemFont(18);
    item->messageLabel_->text = kAllName;
  } else {
    item->itemMessage_ = idStr ? *idStr : text;
    item->unitStr = unit.value_or("");
    item->messageLabel_ = std::make_shared<platform::ui::Label>(Rect(5, 6, 44, 24));
    item->messageLabel_->font = platform::ui::Font::systemFont(21);
    item->messageLabel_->adjustsFontSizeToFitWidth = true;
    item->messageLabel_->text = text;
    item->unitLabel_ = std::make_shared<platform::ui::Label>(Rect(31.5, 13.5, 14.5, 14.5));
    item->unitLabel_->font = platform::ui::Font::systemFont(12);
    item->unitLabel_->text = item->unitStr;
    item->unitLabel_->backgroundColor = Color::clear();
  }
  item->messageLabel_->backgroundColor = Color::clear();
  item->addSubview(item->messageLabel_);
  if (item->unitLabel_) item->addSubview(item->unitLabel_);
  // A strong pointer in the closure would let the item keep itself alive through its own
  // recognizer.
  std::weak_ptr<QZChoiceItemView> weak = item;
  item->addGestureRecognizer(std::make_shared<platform::ui::TapGestureRecognizer>([weak](platform::ui::GestureRecognizer&) {
    if (auto self = weak.lock()) self->tapped();
  }));
  item->resetItemStyle();
  return item;
}

void QZChoiceItemView::tapped() {
  if (isAll_) {
    // A second tap does not switch the "all" item off; the grid clears its mark when another item
    // is tapped.
    if (isSelected_) return;
    isSelected_ = true;
    resetItemStyle();
    if (choiceItemDelegate) choiceItemDelegate->choiceItemdidTapedAllSelectedBtn(*this);
    return;
  }
  // An ordinary item leaves its own state alone, since only the grid knows whether the tap
  // selects, deselects or is ignored.
  if (choiceItemDelegate) choiceItemDelegate->choiceItemDidTaped(*this, itemMessage_);
}

// Paints the unselected look without touching isSelected_, so a selected item needs resetItemStyle
// afterwards to get its highlight back.
void QZChoiceItemView::setEnable(bool enable) {
  backgroundColor = kChoiceItemGround;
  const Color text = enable ? kChoiceItemText : kChoiceItemDisabledText;
  messageLabel_->textColor = text;
  if (unitLabel_) unitLabel_->textColor = text;
  // A disabled item takes no touches and keeps this look.
  userInteractionEnabled = enable;
}

void QZChoiceItemView::resetItemStyle() {
  // Leaves the greyed look from setEnable in place even if the item is marked as selected.
  if (!userInteractionEnabled) return;
  backgroundColor = isSelected_ ? kChoiceItemSelectedGround : kChoiceItemGround;
  const Color text = isSelected_ ? Color::white() : kChoiceItemText;
  messageLabel_->textColor = text;
  if (unitLabel_) unitLabel_->textColor = text;
}

// Disabled items print as "(08)", free ones as "[09]" and the selected one as "[10 *]".
std::string QZChoiceItemView::consoleDescription() const {
  const std::string shown = messageLabel_->text + (unitLabel_ ? unitLabel_->text : "");
  if (!userInteractionEnabled) return "(" + shown + ")";
  return "[" + shown + (isSelected_ ? " *]" : "]");
}

// ---- the grid

QZChoiceView::QZChoiceView() { backgroundColor = Color::clear(); }

nlohmann::json QZChoiceView::configurationNamed(const std::string& name) {
  // Property lists ship as JSON files of the same structure.
  const auto path = platform::Bundle::main().pathForResource(name, "json");
  if (path.empty()) {
    platform::Console::log("choice grid: no configuration " + name);
    return nlohmann::json::object();
  }
  const auto text = platform::readWholeFile(path);
  // A file that can't be read becomes null here and so takes the same path as one whose top level
  // is not an object.
  nlohmann::json dict = text ? platform::parseJsonText(*text) : nlohmann::json();
  if (!dict.is_object()) {
    platform::Console::log("choice grid: configuration " + name + " is not a dictionary");
    return nlohmann::json::object();
  }
  return dict;
}

// Entries may be texts or numbers; an index past the end gives an empty text, which valueOf turns
// into -1.
std::string QZChoiceView::entryText(size_t i) const {
  if (i >= contentArr_.size()) return {};
  const auto& e = contentArr_[i];
  if (e.is_string()) return e.get<std::string>();
  return choiceIdText(e);
}

int QZChoiceView::valueOf(size_t i) const { return choiceNumberOf(entryText(i)); }

// The message has several shapes: a text, a whole content entry with its showName, or a bare
// number, depending on the content and on whether selectCurrent or a tap stored it.
std::string QZChoiceView::currentText() const {
  const auto& m = currentContentSelectedMessage_;
  if (m.is_string()) return m.get<std::string>();
  if (m.is_object()) return choiceShowName(m);
  return choiceIdText(m);
}

// May be called again on the same grid: items and selection of the earlier configuration are
// dropped before the new ones are built. Anything but an object is treated as an empty
// configuration.
void QZChoiceView::initWithDict(const nlohmann::json& dict) {
  const nlohmann::json config = dict.is_object() ? dict : nlohmann::json::object();
  cols = std::max(0, choiceIntOf(config.value("Cols", nlohmann::json())));
  rows = std::max(0, choiceIntOf(config.value("Rows", nlohmann::json())));
  auto list = config.find("ContentList");
  contentArr_ = list != config.end() && list->is_array() ? *list : nlohmann::json::array();
  auto unit = config.find("Unit");
  unitStr_ = unit != config.end() && unit->is_string() ? unit->get<std::string>() : "";
  isMultiSelection_ = choiceFlagOf(config, "AllowMultiSelection");
  needAllSelectedButton_ = choiceFlagOf(config, "NeedAllSelectedButton");
  // The pitch is the 55-point side plus a 1-point gap, and the last gap is cut off: 5 columns give
  // 5 * 56 - 1 = 279 points. The lower bound keeps an empty grid at 0 instead of -1.
  setBounds(Rect(0, 0, std::max(0.0, cols * kPitchPoints - 1), std::max(0.0, rows * kPitchPoints - 1)));
  backgroundColor = Color::clear();
  selectedIds_.clear();
  selectedNames_.clear();
  hadRemoved = false;
  // The view tree refers to the items too, so clearing the vector alone would leave the old ones
  // on screen.
  for (auto& item : itemArr_) item->removeFromSuperview();
  itemArr_.clear();
  // A plain pointer into itemArr_, so it has to be reset together with the items.
  allSelectedItem_ = nullptr;
  currentSelectedIndex_ = 0;
  currentContentSelectedMessage_ = nlohmann::json();

  // Floor and building entries are objects with showName and itemId; the other modes use plain
  // values.
  const bool identified = isFloorMode() || isBuildingMode();
  for (size_t i = 0; i < contentArr_.size(); ++i) {
    const auto& entry = contentArr_[i];
    std::shared_ptr<QZChoiceItemView> item;
    if (identified) {
      const std::string name = choiceShowName(entry);
      const std::string id = choiceItemIdOf(entry);
      if (isFloorMode() && name == QZChoiceItemView::kAllName) {
        // The "all" item gets "-1" whatever itemId its entry has, which is what makes the factory
        // build the special layout. It starts selected and stays out of the two lists.
        item = QZChoiceItemView::initWithDefaultStrUnitIdStr(QZChoiceItemView::kAllName, std::nullopt, "-1");
        item->setIsSelected(true);
        allSelectedItem_ = item.get();
      } else {
        item = QZChoiceItemView::initWithDefaultStrUnitIdStr(name, std::nullopt, id);
        // The lists start out full, matching the preselected "all" item of a floor grid; the first
        // tap in a multiple selection empties them.
        selectedIds_.push_back(id);
        selectedNames_.push_back(name);
      }
    } else {
      item = QZChoiceItemView::initWithDefaultStrUnitIdStr(entryText(i), unitStr_, std::nullopt);
    }
    // Fills row by row: with 5 columns, index 7 lands in column 2, row 1. With no columns the
    // items form a single column, which also avoids dividing by zero.
    const int col = cols > 0 ? static_cast<int>(i) % cols : 0;
    const int row = cols > 0 ? static_cast<int>(i) / cols : static_cast<int>(i);
    item->setCenter({col * kPitchPoints + 27, row * kPitchPoints + 27});
    item->setItemIndex(static_cast<int>(i));
    item->choiceItemDelegate = this;
    itemArr_.push_back(item);
    addSubview(item);
  }
  // The rules need the complete item list and may move currentSelectedIndex_, so they run before
  // the current item is set. A floor grid skips that step because its "all" item holds the
  // selection.
  if (isHourMode()) applyHourRules();
  if (isMinuteMode()) applyMinuteRules();
  if (!isFloorMode()) setCurrentItem(currentSelectedIndex_);
  restyleAll();
}

// An hour is offered only if a start on the hour or half hour is left in it. With a start limit of
// 09:40, "09" is disabled because 40 > 30 and "10" becomes current; with 09:30, "09" stays.
void QZChoiceView::applyHourRules() {
  bool found = false;
  for (size_t i = 0; i < itemArr_.size(); ++i) {
    const int h = valueOf(i);
    bool enabled = true;
    if (limitStartDate) {
      const ChoiceClock s = choiceClockOf(*limitStartDate);
      if (h < s.hour || (h == s.hour && s.minute > 30)) enabled = false;
    }
    if (enabled && !found) {
      currentSelectedIndex_ = static_cast<int>(i);
      found = true;
    }
    // The end's own hour stays enabled; the minute grid narrows it further.
    if (limitEndDate && h > choiceClockOf(*limitEndDate).hour) enabled = false;
    itemArr_[i]->setEnable(enabled);
  }
}

void QZChoiceView::applyMinuteRules() {
  const int h = currentHour;
  // From 18 on only the full hour may be chosen, whatever the limits are.
  if (h >= 18) {
    currentSelectedIndex_ = 0;
    for (size_t i = 0; i < itemArr_.size(); ++i) itemArr_[i]->setEnable(entryText(i) == "00");
    return;
  }
  const bool hasS = limitStartDate.has_value(), hasE = limitEndDate.has_value();
  const ChoiceClock s = hasS ? choiceClockOf(*limitStartDate) : ChoiceClock{};
  const ChoiceClock e = hasE ? choiceClockOf(*limitEndDate) : ChoiceClock{};
  bool found = false;
  for (size_t i = 0; i < itemArr_.size(); ++i) {
    const int m = valueOf(i);
    bool enabled = true;
    // With a start limit of 09:30 and current hour 9, "00" is disabled and "30" becomes current.
    if (hasS && s.hour >= h && m < s.minute) enabled = false;
    // The window includes its end, and the end holds whatever the lower
    // limit's hour is, so a start is never offered after the chosen end.
    if (hasE && h == e.hour && m > e.minute) enabled = false;
    if (enabled && !found) {
      currentSelectedIndex_ = static_cast<int>(i);
      found = true;
    }
    itemArr_[i]->setEnable(enabled);
  }
}

void QZChoiceView::restyleAll() {
  for (auto& item : itemArr_) item->resetItemStyle();
}

// Selects by position without informing the delegate. An index out of range is ignored, so an
// empty grid keeps a null message.
void QZChoiceView::setCurrentItem(int index) {
  if (index < 0 || static_cast<size_t>(index) >= itemArr_.size()) return;
  for (auto& item : itemArr_) {
    if (item->isSelected() && item->itemIndex != index) {
      item->setIsSelected(false);
      item->resetItemStyle();
    }
  }
  currentSelectedIndex_ = index;
  selectCurrent();
}

// contentArr_ and itemArr_ share their indexes, which lets the item's position find its entry.
// Other items are not deselected here; callers do that first.
void QZChoiceView::selectCurrent() {
  if (currentSelectedIndex_ < 0 || static_cast<size_t>(currentSelectedIndex_) >= itemArr_.size()) return;
  auto& item = itemArr_[currentSelectedIndex_];
  item->setIsSelected(true);
  item->resetItemStyle();
  currentContentSelectedMessage_ = contentArr_[currentSelectedIndex_];
}

// The match is on text, not on value: "09:30" selects "09" or "30", but "9:30" finds no "09".
// Without a match the previous item is selected again.
void QZChoiceView::setDefaultStyleWithTime(const std::string& time) {
  if (isFloorMode()) return;
  if (currentSelectedIndex_ >= 0 && static_cast<size_t>(currentSelectedIndex_) < itemArr_.size()) {
    itemArr_[currentSelectedIndex_]->setIsSelected(false);
    itemArr_[currentSelectedIndex_]->resetItemStyle();
  }
  const size_t colon = time.find(':');
  const std::string part = isHourMode() ? time.substr(0, colon) : (colon == std::string::npos ? "" : time.substr(colon + 1));
  for (size_t i = 0; i < itemArr_.size(); ++i) {
    if (itemArr_[i]->itemMessage() == part) currentSelectedIndex_ = static_cast<int>(i);
  }
  selectCurrent();
}

// Goes by position, not by text, so the full hour has to be the first item. The old marks are
// cleared before selectCurrent sets the new one.
void QZChoiceView::set18style() {
  for (size_t i = 0; i < itemArr_.size(); ++i) {
    itemArr_[i]->setEnable(i == 0);
    itemArr_[i]->setIsSelected(false);
  }
  currentSelectedIndex_ = 0;
  selectCurrent();
  restyleAll();
}

// Enables the items afresh from the limits and currentHour, then moves the selection if its item
// has become disabled. Hour and floor grids are left alone.
void QZChoiceView::resetFunc() {
  if (isHourMode() || isFloorMode() || itemArr_.empty()) return;
  const int h = currentHour;
  for (auto& item : itemArr_) item->setIsSelected(false);
  const bool hasS = limitStartDate.has_value();
  const ChoiceClock s = hasS ? choiceClockOf(*limitStartDate) : ChoiceClock{};
  if (hasS && h == s.hour) {
    for (size_t i = 0; i < itemArr_.size(); ++i) itemArr_[i]->setEnable(valueOf(i) >= s.minute);
  } else {
    for (auto& item : itemArr_) item->setEnable(true);
  }
  if (limitEndDate) {
    const ChoiceClock e = choiceClockOf(*limitEndDate);
    if (h == e.hour) {
      for (size_t i = 0; i < itemArr_.size(); ++i) {
        // Only takes items away, so it must follow the lower limit, which sets the state of all
        // items.
        if (valueOf(i) > e.minute) itemArr_[i]->setEnable(false);
      }
    }
  }
  // The current item is the first enabled one at or after the position
  // kept, else the last enabled one before it: a selection never rests on
  // a disabled item (a start after the end, an end before the start).
  const int n = static_cast<int>(itemArr_.size());
  // The early return for an empty grid guarantees n >= 1, which clamp needs for a valid range.
  int at = std::clamp(currentSelectedIndex_, 0, n - 1);
  int pick = -1;
  for (int i = at; i < n && pick < 0; ++i) {
    if (itemArr_[i]->isEnabled()) pick = i;
  }
  // With "00" and "30", position 1 kept and an end of 17:00 in hour 17, the forward search finds
  // nothing and this one goes back to "00".
  for (int i = at - 1; i >= 0 && pick < 0; --i) {
    if (itemArr_[i]->isEnabled()) pick = i;
  }
  if (pick >= 0) currentSelectedIndex_ = pick;
  selectCurrent();
  restyleAll();
}

void QZChoiceView::choiceItemDidTaped(QZChoiceItemView& item, const std::string& message) {
  auto keep = shared_from_this();  // the delegate may discard the grid
  if (isMultiSelection_) {
    // The first tap after a rebuild or after "all" starts a new selection: with three floors
    // listed, tapping the second leaves only that one instead of adding to the full list.
    if (!hadRemoved) {
      selectedIds_.clear();
      selectedNames_.clear();
      hadRemoved = true;
    }
    if (item.isSelected()) {
      // Returning here also skips the delegate, as nothing has changed.
      if (selectedIds_.size() == 1 && selectedIds_[0] == message) return;  // the last choice stays
      // Runs backwards so that an erase does not shift the indexes still to be visited. Names are
      // added only in floor mode, hence the bounds check on the second list.
      for (size_t i = selectedIds_.size(); i-- > 0;) {
        if (selectedIds_[i] != message) continue;
        selectedIds_.erase(selectedIds_.begin() + static_cast<std::ptrdiff_t>(i));
        if (i < selectedNames_.size()) selectedNames_.erase(selectedNames_.begin() + static_cast<std::ptrdiff_t>(i));
      }
      item.setIsSelected(false);
    } else {
      selectedIds_.push_back(message);
      item.setIsSelected(true);
      if (isFloorMode()) {
        for (const auto& entry : contentArr_) {
          const std::string name = choiceShowName(entry);
          if (name == QZChoiceItemView::kAllName) continue;
          if (choiceItemIdOf(entry) == message) selectedNames_.push_back(name);
        }
      }
    }
    item.resetItemStyle();
  } else {
    item.setIsSelected(true);
    item.resetItemStyle();
    for (auto& other : itemArr_) {
      if (other.get() != &item && other->isSelected()) {
        other->setIsSelected(false);
        other->resetItemStyle();
      }
    }
    currentSelectedIndex_ = item.itemIndex;
    // A tap stores the item's message, where selectCurrent stores the content entry itself.
    currentContentSelectedMessage_ = message;
  }
  // The delegate is called before the "all" item loses its mark. The members used after the call
  // stay valid through keep, even if the delegate lets go of the grid.
  if (choiceViewDelegate) choiceViewDelegate->choiceViewDidTapped(*this);
  if (allSelectedItem_ && allSelectedItem_ != &item) {
    allSelectedItem_->setIsSelected(false);
    allSelectedItem_->resetItemStyle();
  }
}

// Choosing "all" lists the ids and names of the single entries in content order, so a reader of
// the lists needs no special case. The item has already marked itself as selected before calling.
void QZChoiceView::choiceItemdidTapedAllSelectedBtn(QZChoiceItemView& item) {
  // shared_from_this requires the grid to be owned by a shared_ptr.
  auto keep = shared_from_this();
  selectedIds_.clear();
  selectedNames_.clear();
  for (const auto& entry : contentArr_) {
    const std::string name = choiceShowName(entry);
    if (name == QZChoiceItemView::kAllName) continue;
    selectedNames_.push_back(name);
    selectedIds_.push_back(choiceItemIdOf(entry));
  }
  for (auto& other : itemArr_) {
    if (other.get() == &item) continue;
    other->setIsSelected(false);
    other->resetItemStyle();
  }
  // Makes the next tap on a single item replace this full list.
  hadRemoved = false;
  if (choiceViewDelegate) choiceViewDelegate->choiceViewDidTapped(*this);
}
