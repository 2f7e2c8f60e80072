// Limits and fixed values of the portal utilities, in one place.
#pragma once

namespace utils {

// A text log is deleted (and starts over) once it is larger than this.
constexpr double kLogLimitMebibytes = 0.1;

// The working day of the meeting-room screens.
constexpr int kWorkBeginHour = 9;
constexpr int kWorkBeginMinute = 30;
constexpr int kWorkEndHour = 18;
constexpr int kWorkEndMinute = 0;

// The locale of number and date texts (grouping, decimal separator, names).
constexpr const char* kDeviceLocale = "zh_CN";

// The rounded section card behind a grouped table's cell.
constexpr double kGroupedCardInsetPoints = 8;
constexpr double kGroupedCardCornerRadius = 5;
constexpr double kGroupedCardFillAlpha = 0.8;

}  // namespace utils
