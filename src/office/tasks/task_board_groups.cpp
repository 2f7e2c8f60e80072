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
  if (v.is_string()) return platform::leadingInteger<long long>(v.get_ref<const std::string&>(), 0LL);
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
    const uint64_t start = platform::leadingInteger<unsigned long long>(dueDayKey(std::to_string(millis)), 0ULL);
    const uint64_t next = platform::leadingInteger<unsigned long long>(dueDayKey(std::to_string(start + 36 * 3600000ULL)), 0ULL);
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
// receives reads each row's few kept numbers, not its values. The number
// is the one its group goes by: an overdue row's day count, a dated row's
// due day (its 00:00); 0 for the other two.
struct Placement {
  enum Kind : uint32_t { kCompleted = 1, kOverdue, kUndated, kDay };
  Kind kind;
  uint64_t number;
};

// The kept facts' tag: its address tells the board's facts from another list's.
constexpr char kBoardFacts = 0;

Placement placementOf(const networks::ManagedObject& row, DayIntervals& days) {
  networks::RowFacts& facts = row.facts;
  if (facts.validFor(&kBoardFacts, row.values)) {
    return {static_cast<Placement::Kind>(facts.flags), static_cast<uint64_t>(facts.numbers[0])};
  }
  Placement p{Placement::kUndated, 0};
  if (isCompleted(row)) {
    p.kind = Placement::kCompleted;
  } else if (const int64_t d = daysOf(row); d < 0) {
    p = {Placement::kOverdue, static_cast<uint64_t>(d)};
  } else if (const std::optional<uint64_t> due = dueMillis(row)) {
    p = {Placement::kDay, days.dayStartOf(*due)};
  }
  facts = {&kBoardFacts, row.values.revision(), {static_cast<int64_t>(p.number), 0}, p.kind};
  return p;
}

// The groups met in a list, each a small slot number in the order first
// met, with its count of rows. A list has few of them (its due days and
// overdue day counts): a group is found in a small table probed in turn,
// by a hash of its kind and number, with no branch on the kind; past half
// of the table the rest go to hash maps.
class GroupSlots {
 public:
  GroupSlots() { table_.fill(kEmpty); }

  uint32_t slotOf(Placement p) {
    size_t at = hash(p);
    for (;; at = (at + 1) & (kTableSize - 1)) {
      const uint32_t slot = table_[at];
      if (slot == kEmpty) break;
      if (placements_[slot].number == p.number && placements_[slot].kind == p.kind) return slot;
    }
    if (placements_.size() < kTableSize / 2) {
      table_[at] = add(p);
      return table_[at];
    }
    const auto [it, added] = overflow_[p.kind & 3].try_emplace(p.number, 0);
    if (added) it->second = add(p);
    return it->second;
  }

  void count(uint32_t slot) { ++counts_[slot]; }
  uint32_t size() const { return static_cast<uint32_t>(placements_.size()); }
  uint32_t countOf(uint32_t slot) const { return counts_[slot]; }
  Placement placementOf(uint32_t slot) const { return placements_[slot]; }

 private:
  static constexpr size_t kTableSize = 256;
  static constexpr uint32_t kEmpty = UINT32_MAX;

  // Due days lie whole days apart and day counts one apart: the golden
  // ratio's multiple spreads both over the table's top bits.
  static size_t hash(Placement p) {
    return static_cast<size_t>(((p.number ^ (uint64_t{p.kind} << 59)) * 0x9E3779B97F4A7C15ULL) >> 56);
  }

  uint32_t add(Placement p) {
    placements_.push_back(p);
    counts_.push_back(0);
    return static_cast<uint32_t>(placements_.size() - 1);
  }

  std::array<uint32_t, kTableSize> table_;
  std::vector<Placement> placements_;
  std::vector<uint32_t> counts_;
  std::array<std::unordered_map<uint64_t, uint32_t>, 4> overflow_;
};

constexpr uint32_t kNoGroup = UINT32_MAX;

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
  GroupSlots slots;
  // First each row's group slot (pass one reads the rows), with the slots'
  // sizes; then every group is made once at its final size and filled in
  // the list's order (pass two).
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
    const uint32_t slot = slots.slotOf(placementOf(*rows[i], days));
    slots.count(slot);
    groupOf[i] = slot;
  }

  // Where each slot's rows go: a cursor into its group. The overdue group
  // holds the day counts' runs one after another, the most overdue first
  // (each run in the list's order); rows of no due time share the group of
  // the day whose key the calendar gives them, if that day is met too.
  const uint32_t count = slots.size();
  std::vector<uint32_t> cursorOf(count);
  std::vector<TaskRowRef*> cursors;
  std::vector<std::pair<std::vector<TaskRowRef>*, uint32_t>> groups;  // group, its rows
  std::vector<std::pair<uint64_t, std::string>> dayKeys;              // listed days
  std::vector<TaskRowRef>& overdue = g.data[kOverdueGroupKey];
  std::vector<std::pair<int64_t, uint32_t>> lateOrder;  // day count, slot
  std::string undatedKey;
  uint32_t undatedGroup = kNoGroup;
  auto openGroup = [&](uint32_t s, const std::string& key) {
    cursorOf[s] = static_cast<uint32_t>(groups.size());
    groups.emplace_back(&g.data[key], slots.countOf(s));
  };
  for (uint32_t s = 0; s < count; ++s) {
    const Placement p = slots.placementOf(s);
    if (p.kind == Placement::kOverdue) lateOrder.emplace_back(static_cast<int64_t>(p.number), s);
    if (p.kind != Placement::kUndated) continue;
    // Asked of the calendar only when some row has no due time.
    undatedKey = dueDayKey("");
    undatedGroup = s;
    openGroup(s, undatedKey);
    dayKeys.emplace_back(platform::leadingInteger<unsigned long long>(undatedKey, 0ULL), undatedKey);
  }
  for (uint32_t s = 0; s < count; ++s) {
    const Placement p = slots.placementOf(s);
    if (p.kind == Placement::kCompleted) openGroup(s, kCompletedGroupKey);
    if (p.kind != Placement::kDay) continue;
    std::string key = std::to_string(p.number);
    if (undatedGroup != kNoGroup && key == undatedKey) {
      // The same group as the rows of no due time, filled in the list's order.
      cursorOf[s] = cursorOf[undatedGroup];
      groups[cursorOf[s]].second += slots.countOf(s);
      continue;
    }
    openGroup(s, key);
    dayKeys.emplace_back(p.number, std::move(key));
  }
  cursors.reserve(groups.size() + lateOrder.size());
  for (auto& [group, rowsIn] : groups) {
    group->resize(rowsIn);
    cursors.push_back(group->data());
  }
  std::sort(lateOrder.begin(), lateOrder.end());
  size_t lateTotal = 0;
  for (const auto& late : lateOrder) lateTotal += slots.countOf(late.second);
  overdue.resize(lateTotal);
  TaskRowRef* run = overdue.data();
  for (const auto& [_, s] : lateOrder) {
    cursorOf[s] = static_cast<uint32_t>(cursors.size());
    cursors.push_back(run);
    run += slots.countOf(s);
  }

  for (size_t i = 0; i < rows.size(); ++i) {
    const uint32_t slot = groupOf[i];
    if (slot == kNoGroup) continue;
    *cursors[cursorOf[slot]]++ = TaskRowRef{i, rows[i].get()};
  }

  std::sort(dayKeys.begin(), dayKeys.end());
  g.taskAllKeys.reserve(dayKeys.size() + 2);
  g.taskAllKeys.push_back(kOverdueGroupKey);
  for (auto& d : dayKeys) g.taskAllKeys.push_back(std::move(d.second));
  g.taskAllKeys.push_back(kCompletedGroupKey);
  return g;
}

std::string groupTitle(const std::string& key, uint64_t todayMillis) {
  if (key == kOverdueGroupKey || key == kCompletedGroupKey) return key;
  const uint64_t day = platform::leadingInteger<unsigned long long>(key, 0ULL);
  if (day == todayMillis) return "今天";
  if (day == todayMillis + 86400000ULL) return "明天  " + QZUtils::dateStringWithTimeDateFormat(key, "M月d日");
  return QZUtils::dateStringWithTimeDateFormat(key, "yyyy年MM月dd日");
}

}  // namespace office
