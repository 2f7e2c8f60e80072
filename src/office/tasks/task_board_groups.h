// How "my tasks" are grouped on the task board: completed tasks last,
// overdue tasks first (most overdue on top), the rest by due day in the
// Asia/Shanghai zone, days in ascending order. Pure functions of the rows,
// so the board, its tests and the benchmark share them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "NetWorks/cache/portal_store.h"

namespace office {

constexpr const char* kOverdueGroupKey = "逾期";
constexpr const char* kCompletedGroupKey = "已完成";

// A row of the list grouped, by its place there and the row it was. A
// group holds no share of its rows (the list grouped holds them), so that
// grouping a long list reads each row once and writes none of them.
struct TaskRowRef {
  size_t index = 0;
  const networks::ManagedObject* row = nullptr;
  // The row itself, for as long as the list grouped holds it.
  const networks::ManagedObject& operator*() const { return *row; }
  const networks::ManagedObject* operator->() const { return row; }
};

// The row a reference names in the list it was grouped from: at its place,
// or where it is now if the list changed since; nothing once it is gone.
networks::ObjectPtr rowIn(const std::vector<networks::ObjectPtr>& rows, const TaskRowRef& ref);

struct TaskGroups {
  // Group key to rows; always holds the overdue group (maybe empty).
  std::map<std::string, std::vector<TaskRowRef>> data;
  // Overdue, the due days ascending, then completed (listed even when no
  // completed task exists; the board shows only groups that are in data).
  std::vector<std::string> taskAllKeys;
};

// The signed day count of a row ("days"; 0 when missing).
int64_t taskDays(const networks::ManagedObject& row);
// A row's text value ("" when missing).
std::string taskText(const networks::ManagedObject& row, const std::string& key);
// The key of a row's due day: the milliseconds of that day's 00:00 in
// Asia/Shanghai as decimal text.
std::string dueDayKey(const std::string& endtime);
TaskGroups groupTasks(const std::vector<networks::ObjectPtr>& rows);

// The section title of a group key, with today's 00:00 in milliseconds.
std::string groupTitle(const std::string& key, uint64_t todayMillis);

}  // namespace office
