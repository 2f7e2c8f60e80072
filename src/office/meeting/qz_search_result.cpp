/*
 * Builds the room card from one room record: name, equipment, seats, and the free span as text and
 * as a bar on a time axis. The views are laid out once, in the constructors. The card's label and
 * the shaft's bar both get their x from axisStartOf() followed by offsetOf(), which keeps them
 * lined up. The equipment row and the clock text are free functions, so they can be used without a
 * card.
 */
#include "office/meeting/qz_search_result.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "office/meeting/qz_meeting_records.h"
#include "platform/checked_numbers.h"
#include "platform/date_format.h"
#include "platform/ui/image.h"

namespace {
using platform::ui::Color;
using platform::ui::Rect;

// Has to be a whole hour: axisStartOf() casts it to int for the text form but multiplies it as it
// is in the fallback, so a fraction would make the two disagree.
constexpr double kSearchResultAxisStartHour = 8;
constexpr double kSearchResultSecondsPerQuarter = 900;

// One flag picks both the picture and the spoken label, so they cannot contradict each other: a
// room with video reads "有视频", one without "无视频".
std::shared_ptr<platform::ui::ImageView> searchResultIcon(const char* lit, const char* unlit, bool has,
                                                          const std::string& name, Rect frame) {
  auto icon = std::make_shared<platform::ui::ImageView>(frame);
  icon->image = platform::ui::Image::pictureNamed(has ? lit : unlit, frame.size);
  icon->accessibilityLabel = (has ? "有" : "无") + name;
  return icon;
}

}  // namespace

namespace office::meeting {

// Only the four images go into the given view; the seat number and its unit are children of the
// badge, so their frames count from the badge's corner. The views are returned so that the caller
// can keep hold of them.
RoomEquipmentViews addRoomEquipment(platform::ui::View& into, const nlohmann::json& room, double videoX,
                                    double phoneX, double projectorX, double badgeX, double y) {
  RoomEquipmentViews v;
  v.video = searchResultIcon("OAVideoH", "OAVideo", flagOf(room, "isHasVideo"), "视频", Rect(videoX, y, 20, 20));
  v.phone = searchResultIcon("OAPhoneH", "OAPhone", flagOf(room, "isHasPhone"), "电话", Rect(phoneX, y, 20, 20));
  v.projector = searchResultIcon("OAProjuctorH", "OAProjuctor", flagOf(room, "isHasProjection"), "投影仪",
                                 Rect(projectorX, y, 20, 20));
  v.badge = std::make_shared<platform::ui::ImageView>(Rect(badgeX, y, 33, 20));
  v.badge->image = platform::ui::Image::pictureNamed("OACountBg", {33, 20});
  v.seats = std::make_shared<platform::ui::Label>(Rect(7.4, 0, 23, 19));
  v.seats->text = textOf(room, "seatsCount");
  v.seats->font = platform::ui::Font::boldSystemFont(10.5);
  v.seats->textColor = Color::white();
  v.unit = std::make_shared<platform::ui::Label>(Rect(20, 6.5, 8, 8));
  v.unit->text = "人";
  v.unit->font = platform::ui::Font::systemFont(7);
  v.unit->textColor = Color::white();
  v.badge->addSubview(v.seats);
  v.badge->addSubview(v.unit);
  for (const auto& view : {v.video, v.phone, v.projector, v.badge}) into.addSubview(view);
  return v;
}

std::string clockText(int64_t millis) {
  const platform::CalendarFields f = platform::calendarFields(millis);
  char text[32];
  // The remainders cap each number at two digits and leave real hours and minutes as they are, so
  // 9:05 gives "09:05".
  std::snprintf(text, sizeof text, "%02d:%02d", f.hour % 100, f.minute % 100);
  return text;
}

}  // namespace office::meeting

// Finds the day's midnight, writes its date as text, appends the hour and parses the result: 14:20
// on 6 May 2014 becomes "2014-05-06 08:00".
double QZTimeShaft::axisStartOf(double secondsSince1970) {
  // A time at the edge of the millisecond range (a server's 2^63 - 1) is no
  // day of its own: read as the epoch rather than cast out of range.
  const int64_t millis = platform::checkedInteger<int64_t>(std::floor(secondsSince1970 * 1000), 0);
  const int64_t midnight = platform::startOfDay(millis);
  // Eight o'clock on the day's own clock: on a day the clocks change that is
  // not eight hours after midnight.
  char eight[8];
  // The leading space separates date and hour as the parse pattern expects. Six characters and the
  // terminator fit into the eight bytes.
  std::snprintf(eight, sizeof eight, " %02d:00", static_cast<int>(kSearchResultAxisStartHour));
  if (auto at = platform::parseDate(platform::formatDate(midnight, "yyyy-MM-dd") + eight, "yyyy-MM-dd HH:mm")) {
    return static_cast<double>(*at) / 1000;
  }
  // Used when the text does not parse: midnight plus 28800 seconds, which is eight o'clock unless
  // the clocks change in between.
  return static_cast<double>(midnight) / 1000 + kSearchResultAxisStartHour * 3600;
}

// 09:30 lies 5400 seconds after 08:00, that is 6 quarters or 42 points; 07:00 gives -28. Nothing
// is clamped here, so the callers deal with values off the axis.
double QZTimeShaft::offsetOf(double secondsSince1970, double dayStartSeconds) {
  return (secondsSince1970 - dayStartSeconds) / kSearchResultSecondsPerQuarter * kPointsPerQuarter;
}

QZTimeShaft::QZTimeShaft(double startSeconds, double endSeconds) : View(Rect(0, 0, kWidth, kHeight)) {
  clipsToBounds = true;  // a span from before 08:00 is cut at the axis's left edge
  background = std::make_shared<platform::ui::ImageView>(Rect(0, 13, kWidth, 10));
  background->image = platform::ui::Image::pictureNamed("OATimeBg", {kWidth, 10});
  addSubview(background);
  // The start decides which day's axis is used. A span from 09:00 to 10:30 begins at 28 and is 42
  // + 7 = 49 points wide.
  const double x = offsetOf(startSeconds, axisStartOf(startSeconds));
  // One quarter hour longer than the span, so a span's last quarter shows.
  const double width = (endSeconds - startSeconds) / kSearchResultSecondsPerQuarter * kPointsPerQuarter +
                       kPointsPerQuarter;
  segment = std::make_shared<platform::ui::ImageView>(Rect(x, 13, width, 10));
  // The picture is requested at least one point wide, because an end before the start can bring
  // the width to zero or less: 15 minutes back gives -7 + 7 = 0.
  segment->image = platform::ui::Image::pictureNamed("OATIme", {std::max(width, 1.0), 10});
  segment->accessibilityLabel = "空闲时段";
  addSubview(segment);
}

QZSearchResult::QZSearchResult(const nlohmann::json& room, Rect frame) : View(frame) {
  using office::meeting::millisOf;
  using office::meeting::textOf;
  backgroundColor = Color::clear();
  roomLabel = std::make_shared<platform::ui::Label>(Rect(0, 0, 155, 18));
  roomLabel->text = textOf(room, "buildingNum") + " " + textOf(room, "roomNum");
  roomLabel->font = platform::ui::Font::boldSystemFont(16);
  roomLabel->textColor = Color::black();
  addSubview(roomLabel);
  // Icons 20 points wide stand 5 apart, to the right of the name, which ends at 155; the 33-point
  // badge ends at 283, within the axis's 287.
  const auto equipment = office::meeting::addRoomEquipment(*this, room, 175, 200, 225, 250, 0);
  videoIcon = equipment.video;
  phoneIcon = equipment.phone;
  projectorIcon = equipment.projector;
  seatBadge = equipment.badge;
  seatLabel = equipment.seats;
  seatUnitLabel = equipment.unit;

  const int64_t startMs = millisOf(room, "freeStartTime").value_or(0);
  // A missing end falls back to the start, which leaves a bar of one quarter hour, 7 points.
  const int64_t endMs = millisOf(room, "freeEndTime").value_or(startMs);
  const double start = static_cast<double>(startMs) / 1000, end = static_cast<double>(endMs) / 1000;
  double x = QZTimeShaft::offsetOf(start, QZTimeShaft::axisStartOf(start));
  // 224 is 287 - 63, the last place where the whole label fits. A start at 16:30 would put it at
  // 238 and its end at 301, so it moves back.
  if (x + 63 > QZTimeShaft::kWidth) x = 224;
  // A span from before 08:00 keeps its label readable at the axis's start
  // instead of drawing it left of the card.
  if (x < 0) x = 0;
  freeTimeLabel = std::make_shared<platform::ui::Label>(Rect(x, 24, 63, 12));
  freeTimeLabel->text = office::meeting::clockText(startMs) + "~" + office::meeting::clockText(endMs);
  freeTimeLabel->font = platform::ui::Font::systemFont(10);
  freeTimeLabel->textColor = Color::rgb255(147, 156, 165);
  addSubview(freeTimeLabel);
  timeShaft = std::make_shared<QZTimeShaft>(start, end);
  // The shaft builds itself at the origin. Moved down by 22, its bar, 13 points further down,
  // starts at y 35, near the bottom edge of the time label (24 to 36).
  timeShaft->setFrame(Rect(0, 22, QZTimeShaft::kWidth, QZTimeShaft::kHeight));
  addSubview(timeShaft);
}
