/*
 * Turns a reminder's start time, held as text in epoch seconds, into a day text, then compares
 * neighbouring day texts to flag day changes and today's entries.
 */
#include "store/records/shared_records.h"

#include "platform/date_format.h"

LanguageDisplayModel& LanguageDisplayModel::getModel() {
  static LanguageDisplayModel model;
  return model;
}

namespace store {
namespace {

constexpr const char* kDayPattern = "yyyy年MM月dd日 EEEE";

std::string dayTextOfMillis(int64_t millis) { return platform::formatDate(millis, kDayPattern, "zh_CN"); }

}  // namespace

std::string reminderDayText(const std::string& start_time_seconds) {
  int64_t seconds = 0;
  try {
    seconds = std::stoll(start_time_seconds);
  } catch (...) {
    // Text without a leading number, or out of range, counts as 0 and gives the epoch's day.
    seconds = 0;
  }
  return dayTextOfMillis(seconds * 1000);
}

void markReminderDays(const std::vector<std::shared_ptr<helperObject>>& list, const int64_t* now_millis) {
  // No formatted day equals a single space, so the first entry differs.
  std::string previous = " ";
  std::string today = now_millis ? dayTextOfMillis(*now_millis) : std::string();
  for (const auto& item : list) {
    if (!item) continue;
    std::string day = reminderDayText(item->start_time.get());
    item->show_week = day != previous;
    if (now_millis) item->is_now = day == today;
    previous = day;
  }
}

}  // namespace store
