#include "office/tasks/task_board_groups.h"

#include <algorithm>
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

TaskGroups groupTasks(const std::vector<networks::ObjectPtr>& rows) {
  TaskGroups g;
  DayIntervals days;
  std::vector<networks::ObjectPtr>& overdue = g.data[kOverdueGroupKey];
  // Overdue rows with their day counts, sorted once all are in.
  std::vector<std::pair<int64_t, networks::ObjectPtr>> late;
  // The group of each due day met so far (map values keep their place).
  std::unordered_map<uint64_t, std::vector<networks::ObjectPtr>*> byDay;
  std::vector<networks::ObjectPtr>* undated = nullptr;
  std::vector<networks::ObjectPtr>* completed = nullptr;
  constexpr size_t kAhead = 8;  // rows lie apart in memory: ask for them early
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i + kAhead < rows.size() && rows[i + kAhead]) {
      // The row's kept facts and the count in front of it may lie on two lines.
      const networks::ManagedObject* ahead = rows[i + kAhead].get();
      __builtin_prefetch(reinterpret_cast<const char*>(ahead) - 16);
      __builtin_prefetch(reinterpret_cast<const char*>(&ahead->values) + sizeof(uint64_t));
    }
    const networks::ObjectPtr& row = rows[i];
    if (!row) continue;
    const Placement p = placementOf(*row, days);
    switch (p.kind) {
      case Placement::kCompleted:
        if (!completed) completed = &g.data[kCompletedGroupKey];
        completed->push_back(row);
        break;
      case Placement::kOverdue:
        late.emplace_back(p.days, row);
        break;
      case Placement::kUndated:
        if (!undated) undated = &g.data[dueDayKey("")];
        undated->push_back(row);
        break;
      case Placement::kDay: {
        auto [it, added] = byDay.try_emplace(p.dayStart, nullptr);
        if (added) it->second = &g.data[std::to_string(p.dayStart)];
        it->second->push_back(row);
        break;
      }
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
  // Most overdue first; rows of the same count keep the server's order.
  std::stable_sort(late.begin(), late.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  overdue.reserve(late.size());
  for (auto& entry : late) overdue.push_back(std::move(entry.second));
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
