#include "office/tasks/task_board_groups.h"

#include <algorithm>
#include <cmath>

#include "Utils/qz_utils.h"
#include "platform/checked_numbers.h"

namespace office {

int64_t taskDays(const networks::ManagedObject& row) {
  const nlohmann::json v = row.valueForKey("days");
  if (v.is_number()) return v.is_number_float() ? platform::checkedInteger<int64_t>(std::round(v.get<double>()), 0)
                                             : platform::jsonInteger<int64_t>(v, 0);
  if (v.is_string()) return std::strtoll(v.get<std::string>().c_str(), nullptr, 10);
  return 0;
}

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

}  // namespace

TaskGroups groupTasks(const std::vector<networks::ObjectPtr>& rows) {
  TaskGroups g;
  DayIntervals days;
  std::vector<networks::ObjectPtr>& overdue = g.data[kOverdueGroupKey];
  for (const auto& row : rows) {
    if (!row) continue;
    if (taskText(*row, "state") == kCompletedGroupKey) {
      g.data[kCompletedGroupKey].push_back(row);
    } else if (taskDays(*row) < 0) {
      overdue.push_back(row);
    } else {
      const std::string digits = QZUtils::stringToNumberString(taskText(*row, "endtime"));
      const uint64_t millis = std::strtoull(digits.c_str(), nullptr, 10);
      g.data[digits.empty() ? dueDayKey("") : std::to_string(days.dayStartOf(millis))].push_back(row);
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
  std::stable_sort(overdue.begin(), overdue.end(),
                   [](const networks::ObjectPtr& a, const networks::ObjectPtr& b) { return taskDays(*a) < taskDays(*b); });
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
