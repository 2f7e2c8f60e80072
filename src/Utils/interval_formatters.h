// Formatters that turn a span of time into a text through the format keys of
// the application's default string table ("Localizable" of the main bundle,
// not the in-app language choice): minutes as "1.5" hours or "2小时5分钟",
// a set of day/hour/minute/second parts as "1天2小时3分钟", and single units.
// Each answers nothing where its input or style has no text.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace utils {

// Parts of a span; an absent part is undefined. A part counts as present
// when it is defined and not 0.
struct IntervalComponents {
  std::optional<int64_t> day, hour, minute, second;
};

// Calendar parts of a date; absent ones take their first value (year 1,
// month 1, day 1, zero time).
struct CalendarComponents {
  std::optional<int32_t> year, month, day, hour, minute, second;
};

}  // namespace utils

// The shape the formatters share: one value in, one text out.
class Formatter {
 public:
  virtual ~Formatter() = default;
};

class IntervalFormatter : public Formatter {
 public:
  // 0 hours as a decimal number, 1 short "ShortInterval_*", 2 medium
  // "MediumInterval_*", 3 and 4 the parts form; others give nothing.
  int32_t style = 0;
  // minutes: a floating-point number of minutes; nothing gives "".
  std::optional<std::string> stringForObjectValue(std::optional<double> minutes) const;
};

class IntervalComponentsFormatter : public Formatter {
 public:
  int32_t style = 0;
  std::optional<std::string> stringForObjectValue(const utils::IntervalComponents& parts) const;
};

class MinutesFormatter : public Formatter {
 public:
  int32_t style = 0;  // 3 abbreviates
  std::optional<std::string> stringForObjectValue(int64_t minutes) const;
};

class HoursFormatter : public Formatter {
 public:
  int32_t style = 0;  // 3 abbreviates
  std::optional<std::string> stringForObjectValue(int64_t hours) const;
};

class DaysFormatter : public Formatter {
 public:
  int32_t style = 0;  // not used
  std::optional<std::string> stringForObjectValue(int64_t days) const;
};

// Parts made into a date of the current calendar (device zone) and shown in
// the platform's date and time styles: 0 none, 1 short, 2 medium, 3 long,
// 4 full.
class DateComponentsFormatter : public Formatter {
 public:
  DateComponentsFormatter();
  ~DateComponentsFormatter() override;
  DateComponentsFormatter(const DateComponentsFormatter&) = delete;
  DateComponentsFormatter& operator=(const DateComponentsFormatter&) = delete;

  uint32_t dateStyle = 0;
  uint32_t timeStyle = 0;
  std::optional<std::string> stringForObjectValue(const utils::CalendarComponents& parts) const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

namespace utils {
// A localised format with its "%d", "%@" and positional "%1$@" / "%2$d"
// marks filled, in order, from the given texts; "%%" is a percent sign.
std::string fillFormat(const std::string& format, const std::vector<std::string>& args);
}  // namespace utils
