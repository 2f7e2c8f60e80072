#include "office/tasks/task_board_groups.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "Utils/qz_utils.h"
#include "platform/checked_numbers.h"

namespace office {

namespace {

// A row's value read in place (nullptr when missing): grouping a long list
// reads several values of every row, and a copy of each adds up.
const nlohmann::json* fieldOf(const networks::ManagedObject& row, std::string_view key) {
  const auto it = row.values.find(key);
  return it == row.values.end() ? nullptr : &*it;
}

int64_t daysOf(const nlohmann::json& v) {
  if (v.is_number()) return v.is_number_float() ? platform::checkedInteger<int64_t>(std::round(v.get<double>()), 0)
                                             : platform::jsonInteger<int64_t>(v, 0);
  if (v.is_string()) return std::strtoll(v.get_ref<const std::string&>().c_str(), nullptr, 10);
  return 0;
}

int64_t daysOf(const networks::ManagedObject& row) {
  const nlohmann::json* v = fieldOf(row, "days");
  return v ? daysOf(*v) : 0;
}

// The due time of a row: the digits of its "endtime" text (as taskText
// gives it) read as one number, the largest one when they overflow, as
// strtoull reads them; nothing when it holds no digit.
std::optional<uint64_t> dueMillis(const networks::ManagedObject& row) {
  const nlohmann::json* v = fieldOf(row, "endtime");
  if (!v) return std::nullopt;
  std::string dumped;
  std::string_view text;
  if (v->is_string()) {
    text = v->get_ref<const std::string&>();
  } else if (v->is_number()) {
    dumped = v->dump();
    text = dumped;
  } else {
    return std::nullopt;
  }
  bool any = false;
  bool overflow = false;
  uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') continue;
    any = true;
    if (!overflow && (__builtin_mul_overflow(value, uint64_t{10}, &value) ||
                      __builtin_add_overflow(value, static_cast<uint64_t>(c - '0'), &value))) {
      overflow = true;
    }
  }
  if (!any) return std::nullopt;
  return overflow ? std::numeric_limits<uint64_t>::max() : value;
}

bool isCompleted(const networks::ManagedObject& row) {
  const nlohmann::json* v = fieldOf(row, "state");
  // A number's text is digits only, never the completed key.
  return v && v->is_string() && v->get_ref<const std::string&>() == kCompletedGroupKey;
}

}  // namespace

int64_t taskDays(const networks::ManagedObject& row) { return daysOf(row); }

std::string taskText(const networks::ManagedObject& row, const std::string& key) {
  const nlohmann::json v = row.valueForKey(key);
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number()) return v.dump();
  return "";
}

std::string dueDayKey(const std::string& endtime) {
  const std::string digits = QZUtils::stringToNumberString(endtime);
  const std::string day = QZUtils::dateStringWithTimeDateFormat(digits, "yyyy.MM.dd");
  return std::to_string(QZUtils::timeFromTimeStringDateFormat(day, "yyyy.MM.dd"));
}

namespace {

// The Shanghai days met so far, each [00:00, next 00:00) in milliseconds,
// so that a long list asks the calendar once per day, not once per row.
class DayIntervals {
 public:
  uint64_t dayStartOf(uint64_t millis) {
    auto it = std::upper_bound(starts_.begin(), starts_.end(), millis,
                               [](uint64_t m, const std::pair<uint64_t, uint64_t>& d) { return m < d.first; });
    if (it != starts_.begin() && millis < std::prev(it)->second) return std::prev(it)->first;
    const uint64_t start = std::strtoull(dueDayKey(std::to_string(millis)).c_str(), nullptr, 10);
    const uint64_t next = std::strtoull(dueDayKey(std::to_string(start + 36 * 3600000ULL)).c_str(), nullptr, 10);
    // A time the calendar cannot place keeps the calendar's own answer.
    if (next <= start || millis < start || millis >= next) return start;
    starts_.insert(std::upper_bound(starts_.begin(), starts_.end(), std::make_pair(start, next)), {start, next});
    return start;
  }

 private:
  std::vector<std::pair<uint64_t, uint64_t>> starts_;
};

// Where the board puts one row, worked out once per version of its values
// and kept with the row (RowFacts): a list regrouped on every page it
// receives reads each row's few kept numbers, not its values.
struct Placement {
  enum Kind : uint32_t { kCompleted = 1, kOverdue, kUndated, kDay };
  Kind kind;
  int64_t days;       // kOverdue: the day count
  uint64_t dayStart;  // kDay: the due day's 00:00
};

// The kept facts' tag: its address tells the board's facts from another list's.
constexpr char kBoardFacts = 0;

Placement placementOf(const networks::ManagedObject& row, DayIntervals& days) {
  networks::RowFacts& facts = row.facts;
  if (facts.validFor(&kBoardFacts, row.values)) {
    return {static_cast<Placement::Kind>(facts.flags), facts.numbers[0], static_cast<uint64_t>(facts.numbers[1])};
  }
  Placement p{Placement::kUndated, 0, 0};
  if (isCompleted(row)) {
    p.kind = Placement::kCompleted;
  } else if (const int64_t d = daysOf(row); d < 0) {
    p = {Placement::kOverdue, d, 0};
  } else if (const std::optional<uint64_t> due = dueMillis(row)) {
    p = {Placement::kDay, 0, days.dayStartOf(*due)};
  }
  facts = {&kBoardFacts, row.values.revision(), {p.days, static_cast<int64_t>(p.dayStart)}, p.kind};
  return p;
}

}  // namespace

namespace {

// Numbers to small slot numbers, in the order first met. A list has few
// due days and few overdue day counts: a number is found in a small table
// probed in turn (no node walk nor division by a bucket count); past half
// of the table the rest go to a hash map.
template <uint64_t kUnit>
class KeySlots {
 public:
  KeySlots() { table_.fill(kEmpty); }

  uint32_t slotOf(uint64_t key) {
    size_t at = (key / kUnit) & (kTableSize - 1);
    for (;; at = (at + 1) & (kTableSize - 1)) {
      const uint32_t slot = table_[at];
      if (slot == kEmpty) break;
      if (keys_[slot] == key) return slot;
    }
    if (keys_.size() < kTableSize / 2) {
      table_[at] = add(key);
      return table_[at];
    }
    const auto [it, added] = overflow_.try_emplace(key, 0);
    if (added) it->second = add(key);
    return it->second;
  }

  void count(uint32_t slot) { ++counts_[slot]; }
  uint32_t size() const { return static_cast<uint32_t>(keys_.size()); }
  uint32_t countOf(uint32_t slot) const { return counts_[slot]; }
  uint64_t keyOf(uint32_t slot) const { return keys_[slot]; }

 private:
  static constexpr size_t kTableSize = 256;
  static constexpr uint32_t kEmpty = UINT32_MAX;

  uint32_t add(uint64_t key) {
    keys_.push_back(key);
    counts_.push_back(0);
    return static_cast<uint32_t>(keys_.size() - 1);
  }

  std::array<uint32_t, kTableSize> table_;
  std::vector<uint64_t> keys_;
  std::vector<uint32_t> counts_;
  std::unordered_map<uint64_t, uint32_t> overflow_;
};

// Where a row goes, as pass one leaves it for pass two.
constexpr uint32_t kNoGroup = UINT32_MAX;
constexpr uint32_t kCompletedSlot = 0;
constexpr uint32_t kUndatedSlot = 1;
constexpr uint32_t kFirstDaySlot = 2;
constexpr uint32_t kLateBit = 0x80000000u;  // overdue, by its day count's slot

}  // namespace

networks::ObjectPtr rowIn(const std::vector<networks::ObjectPtr>& rows, const TaskRowRef& ref) {
  if (!ref.row) return nullptr;
  if (ref.index < rows.size() && rows[ref.index].get() == ref.row) return rows[ref.index];
  const auto it = std::find_if(rows.begin(), rows.end(), [&](const networks::ObjectPtr& r) { return r.get() == ref.row; });
  return it == rows.end() ? nullptr : *it;
}

TaskGroups groupTasks(const std::vector<networks::ObjectPtr>& rows) {
  TaskGroups g;
  DayIntervals days;
  KeySlots<86400000> dueDays;  // the due days' 00:00
  KeySlots<1> lateDays;        // the overdue rows' day counts
  uint32_t completed = 0, undated = 0;
  // First each row's group (pass one reads the rows), with the groups'
  // sizes; then every group is filled once at its final size.
  std::vector<uint32_t> groupOf(rows.size(), kNoGroup);
  // Rows lie apart in memory, mostly out of the cache after the rest of the
  // page's work: each is asked for well before it is read.
  constexpr size_t kAhead = 32;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i + kAhead < rows.size() && rows[i + kAhead]) {
      // The row's kept facts and the count after them may lie on two lines.
      const networks::ManagedObject* ahead = rows[i + kAhead].get();
      __builtin_prefetch(&ahead->facts);
      __builtin_prefetch(reinterpret_cast<const char*>(&ahead->values) + sizeof(uint64_t) - 1);
    }
    if (!rows[i]) continue;
    const Placement p = placementOf(*rows[i], days);
    uint32_t slot = kNoGroup;
    switch (p.kind) {
      case Placement::kCompleted:
        slot = kCompletedSlot;
        ++completed;
        break;
      case Placement::kUndated:
        slot = kUndatedSlot;
        ++undated;
        break;
      case Placement::kDay:
        slot = dueDays.slotOf(p.dayStart);
        dueDays.count(slot);
        slot += kFirstDaySlot;
        break;
      case Placement::kOverdue:
        slot = lateDays.slotOf(static_cast<uint64_t>(p.days));
        lateDays.count(slot);
        slot |= kLateBit;
        break;
    }
    groupOf[i] = slot;
  }

  // The groups by slot; the overdue group holds the day counts' runs one
  // after another, the most overdue first (each run in the list's order).
  std::vector<TaskRowRef>& overdue = g.data[kOverdueGroupKey];
  std::vector<std::vector<TaskRowRef>*> groups(kFirstDaySlot + dueDays.size(), nullptr);
  auto open = [&](uint32_t slot, std::string key, uint32_t count) {
    if (count == 0) return;
    std::vector<TaskRowRef>& group = g.data[key];
    group.reserve(group.size() + count);
    groups[slot] = &group;
  };
  open(kCompletedSlot, kCompletedGroupKey, completed);
  open(kUndatedSlot, dueDayKey(""), undated);
  for (uint32_t d = 0; d < dueDays.size(); ++d) {
    open(kFirstDaySlot + d, std::to_string(dueDays.keyOf(d)), dueDays.countOf(d));
  }
  std::vector<std::pair<int64_t, uint32_t>> lateOrder;  // day count, slot
  for (uint32_t l = 0; l < lateDays.size(); ++l) lateOrder.emplace_back(static_cast<int64_t>(lateDays.keyOf(l)), l);
  std::sort(lateOrder.begin(), lateOrder.end());
  std::vector<size_t> lateNext(lateDays.size());
  size_t lateTotal = 0;
  for (const auto& [_, l] : lateOrder) {
    lateNext[l] = lateTotal;
    lateTotal += lateDays.countOf(l);
  }
  overdue.resize(lateTotal);
  for (size_t i = 0; i < rows.size(); ++i) {
    const uint32_t slot = groupOf[i];
    if (slot == kNoGroup) continue;
    const TaskRowRef ref{i, rows[i].get()};
    if (slot & kLateBit) {
      overdue[lateNext[slot & ~kLateBit]++] = ref;
    } else {
      groups[slot]->push_back(ref);
    }
  }

  std::vector<std::pair<uint64_t, std::string>> dayKeys;
  for (const auto& [key, _] : g.data) {
    if (key == kOverdueGroupKey || key == kCompletedGroupKey) continue;
    dayKeys.emplace_back(std::strtoull(key.c_str(), nullptr, 10), key);
  }
  std::sort(dayKeys.begin(), dayKeys.end());
  g.taskAllKeys.push_back(kOverdueGroupKey);
  for (auto& d : dayKeys) g.taskAllKeys.push_back(std::move(d.second));
  g.taskAllKeys.push_back(kCompletedGroupKey);
  return g;
}

std::string groupTitle(const std::string& key, uint64_t todayMillis) {
  if (key == kOverdueGroupKey || key == kCompletedGroupKey) return key;
  const uint64_t day = std::strtoull(key.c_str(), nullptr, 10);
  if (day == todayMillis) return "今天";
  if (day == todayMillis + 86400000ULL) return "明天  " + QZUtils::dateStringWithTimeDateFormat(key, "M月d日");
  return QZUtils::dateStringWithTimeDateFormat(key, "yyyy年MM月dd日");
}

}  // namespace office
