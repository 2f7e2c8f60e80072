/*
 * Answers meeting-room requests from tables held in memory. answer() takes the operation from the
 * path, lays out the demo on the first call and passes the request to one handler. Free time is
 * not stored: daySlots() works it out from bookings_ for each question, and the room lists, the
 * room details and the search build on it, so booking, checking out and cancelling change what is
 * free just by changing bookings_. The lookups return pointers into the member vectors, so a
 * booking pointer must not be kept across an insert or erase. Nothing here locks, so calls on one
 * book must not overlap.
 */
#include "portal-server/meeting_book.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace portalserver {
namespace {

constexpr int64_t kMeetingMinuteMillis = 60 * 1000;
constexpr int64_t kMeetingHourMillis = 60 * kMeetingMinuteMillis;
// Gaps shorter than this are not offered as free time.
constexpr int64_t kMeetingShortestFreeMillis = 15 * kMeetingMinuteMillis;

// Rooms refer to these entries by buildingId and floorId, so the ids here and in demoRooms() must
// agree. An id without an entry leaves the names empty in roomRecord().
struct MeetingBuildingEntry {
  int buildingId;
  const char* buildingNum;
  std::vector<std::pair<int, const char*>> floors;  // floorId, floorName
};

const std::vector<MeetingBuildingEntry>& meetingBuildings() {
  // Built on first use and kept until the program ends, which is why meetingBuilding() can hand
  // out pointers into it.
  static const std::vector<MeetingBuildingEntry> buildings = {
      {1, "A座", {{11, "3"}, {12, "5"}}},
      {2, "B座", {{21, "1"}, {22, "2"}}},
      {3, "C座", {{31, "6"}}},
  };
  return buildings;
}

const MeetingBuildingEntry* meetingBuilding(int id) {
  for (const auto& b : meetingBuildings()) {
    if (b.buildingId == id) return &b;
  }
  return nullptr;
}

std::string meetingFloorName(const MeetingBuildingEntry& b, int floorId) {
  for (const auto& [id, name] : b.floors) {
    if (id == floorId) return name;
  }
  return "";
}

// A login name without a display name here is shown as it is.
std::string meetingUserName(const std::string& user) {
  if (user == "demo") return "演示用户";
  if (user == "lisi") return "李四";
  if (user == "wangwu") return "王五";
  return user;
}

// A missing parameter reads as empty text, just like one sent empty. meetingNumber() turns both
// into nothing, and the handlers then refuse or fall back to a default.
std::string meetingParam(const std::multimap<std::string, std::string>& params, const std::string& key) {
  auto it = params.find(key);
  return it == params.end() ? "" : it->second;
}

// A whole decimal number that is all of the text, or nothing.
std::optional<int64_t> meetingNumber(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  // strtoll() reports overflow through errno and does not clear it on success, so an older error
  // would otherwise reject a good number. The end pointer must reach the terminator: "12a" is
  // refused, while a sign is accepted, as the "-1" of the floor list needs.
  errno = 0;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || !end || *end != '\0') return std::nullopt;
  return v;
}

// Local time helpers: a moment's day and a clock time of that day.
std::tm meetingLocal(int64_t millis) {
  const std::time_t t = static_cast<std::time_t>(millis / 1000);
  std::tm fields{};
  localtime_r(&t, &fields);
  return fields;
}

// mktime() normalises the fields, so a dayOffset of 1 on the 31st gives the 1st of the next month.
// Stepping by calendar day also stays right on days that daylight saving makes 23 or 25 hours
// long.
int64_t meetingAt(const std::tm& day, int hour, int minute, int dayOffset = 0) {
  std::tm f = day;
  f.tm_mday += dayOffset;
  f.tm_hour = hour;
  f.tm_min = minute;
  f.tm_sec = 0;
  // Makes mktime() work out daylight saving for the new moment. The flag copied from `day` belongs
  // to another time and could move the result by an hour.
  f.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&f)) * 1000;
}

// The start of the half hour the moment lies in.
int64_t meetingHalfHourFloor(int64_t millis) {
  // Rounding uses the local clock fields, not the millisecond count, so it also holds in time
  // zones offset by a quarter of an hour.
  const std::tm f = meetingLocal(millis);
  return meetingAt(f, f.tm_hour, f.tm_min < 30 ? 0 : 30);
}

int64_t meetingHalfHourCeil(int64_t millis) {
  const int64_t floor = meetingHalfHourFloor(millis);
  // 10:10 becomes 10:30, while exactly 10:00 stays; one millisecond past 10:00 already gives
  // 10:30.
  return floor == millis ? floor : floor + 30 * kMeetingMinuteMillis;
}

nlohmann::json meetingRefusal(const std::string& message) { return {{"success", false}, {"message", message}}; }

}  // namespace

// seed() refers to these rooms by roomId. Room 302 is the closed one: it gets no time slots, so
// lists and searches leave it out, and book() refuses it.
std::vector<MeetingRoomEntry> MeetingBook::demoRooms() {
  // roomId, roomCode, building, floor, room, seats, video, phone, projection, usable
  return {
      {"101", "MR-A301", 1, 11, "301", 12, true, true, true, true},
      {"102", "MR-A302", 1, 11, "302", 6, false, true, false, true},
      {"103", "MR-A501", 1, 12, "501", 20, true, false, true, true},
      {"201", "MR-B101", 2, 21, "101", 8, false, true, false, true},
      {"202", "MR-B201", 2, 22, "201", 30, true, true, true, true},
      {"301", "MR-C601", 3, 31, "601", 4, false, false, false, true},
      {"302", "MR-C602", 3, 31, "602", 10, false, true, false, false},
  };
}

void MeetingBook::seed(int64_t now) {
  seeded_ = true;
  rooms_ = demoRooms();
  // With a first call at 10:10, h is 10:00. Room 101 is then taken 10:00-11:00 and 12:00-12:30,
  // room 201 9:30-11:30, room 103 13:00-14:00 and room 102 11:00-12:00.
  const int64_t h = meetingHalfHourFloor(now);
  const std::tm today = meetingLocal(now);
  auto add = [&](const std::string& room, const std::string& user, const std::string& subject, int64_t start,
                 int64_t end, bool checkedIn) {
    MeetingBookingEntry b;
    // The six demo bookings get 1001 to 1006 in the order of the calls below, and book() goes on
    // from there. Ids are not reused after a cancellation.
    b.bookingId = nextBookingId_++;
    b.roomId = room;
    b.userId = user;
    b.subject = subject;
    b.startMillis = start;
    b.endMillis = end;
    b.checkedIn = checkedIn;
    bookings_.push_back(b);
  };
  // The demo user's: one to check in now, one running (checked in), one
  // later today and one tomorrow; and two of colleagues' in the same rooms.
  add("101", "demo", "项目周会", h, h + kMeetingHourMillis, false);
  // Started half an hour before h and already checked in, so canCheckOut() holds for it at once.
  add("201", "demo", "产品评审", h - 30 * kMeetingMinuteMillis, h + 90 * kMeetingMinuteMillis, true);
  add("103", "demo", "客户沟通", h + 3 * kMeetingHourMillis, h + 4 * kMeetingHourMillis, false);
  add("202", "demo", "季度总结", meetingAt(today, 10, 0, 1), meetingAt(today, 11, 30, 1), false);
  add("101", "lisi", "技术分享", h + 2 * kMeetingHourMillis, h + 150 * kMeetingMinuteMillis, false);
  add("102", "wangwu", "面试", h + kMeetingHourMillis, h + 2 * kMeetingHourMillis, false);
}

const MeetingRoomEntry* MeetingBook::roomById(const std::string& id) const {
  for (const auto& r : rooms_) {
    if (r.roomId == id) return &r;
  }
  return nullptr;
}

const MeetingRoomEntry* MeetingBook::roomByCode(const std::string& code) const {
  for (const auto& r : rooms_) {
    if (r.roomCode == code) return &r;
  }
  return nullptr;
}

// Text that is not a number and an unknown id both give null. The pointer leads into bookings_ and
// lets the caller change the booking in place.
MeetingBookingEntry* MeetingBook::bookingById(const std::string& idText) {
  const std::optional<int64_t> id = meetingNumber(idText);
  if (!id) return nullptr;
  for (auto& b : bookings_) {
    if (b.bookingId == *id) return &b;
  }
  return nullptr;
}

// A booking from 10:00 to 11:00 can be checked in from 9:45 up to, but not including, 11:00, and
// just once.
bool MeetingBook::canCheckIn(const MeetingBookingEntry& b, int64_t now) const {
  return !b.checkedIn && !b.checkedOut && now >= b.startMillis - kCheckInLeadMillis && now < b.endMillis;
}

// Does not look at the start, so a booking checked in early can also be checked out before it
// begins.
bool MeetingBook::canCheckOut(const MeetingBookingEntry& b, int64_t now) const {
  return b.checkedIn && !b.checkedOut && now < b.endMillis;
}

nlohmann::json MeetingBook::buildingsAnswer() const {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& b : meetingBuildings()) {
    nlohmann::json floors = nlohmann::json::array();
    for (const auto& [id, name] : b.floors) floors.push_back({{"floorId", id}, {"floorName", name}});
    list.push_back({{"buildingId", b.buildingId}, {"buildingNum", b.buildingNum}, {"floors", floors}});
  }
  return list;
}

// Says nothing about `usable`; clients notice a closed room by its empty list of times.
nlohmann::json MeetingBook::roomRecord(const MeetingRoomEntry& room) const {
  const MeetingBuildingEntry* b = meetingBuilding(room.buildingId);
  return {{"roomId", room.roomId},
          {"roomCode", room.roomCode},
          {"buildingId", room.buildingId},
          {"buildingNum", b ? b->buildingNum : ""},
          {"floorId", room.floorId},
          {"floorName", b ? meetingFloorName(*b, room.floorId) : ""},
          {"roomNum", room.roomNum},
          {"isHasVideo", room.isHasVideo},
          {"isHasPhone", room.isHasPhone},
          {"isHasProjection", room.isHasProjection},
          {"seatsCount", room.seatsCount}};
}

// The two flags are worked out for `now` and are not stored, so the same booking can give
// different records as time passes. The room fields are added when the room is known.
nlohmann::json MeetingBook::bookingRecord(const MeetingBookingEntry& b, int64_t now) const {
  nlohmann::json record = {{"bookingId", b.bookingId},
                           {"roomId", b.roomId},
                           {"subject", b.subject},
                           {"freeStartTime", b.startMillis},
                           {"freeEndTime", b.endMillis},
                           {"canCheckIn", canCheckIn(b, now)},
                           {"canCheckOut", canCheckOut(b, now)}};
  if (const MeetingRoomEntry* room = roomById(b.roomId)) {
    const MeetingBuildingEntry* building = meetingBuilding(room->buildingId);
    record["roomCode"] = room->roomCode;
    record["buildingNum"] = building ? building->buildingNum : "";
    record["roomNum"] = room->roomNum;
  }
  return record;
}

// Walks the day's bookings in order of start and fills the gaps between them. For room 101 taken
// 10:00-11:00 and 12:00-12:30, asked at 10:10, the gap 8:00-10:00 is past and dropped; the slots
// are 10:00-11:00 taken, 11:00-12:00 free, 12:00-12:30 taken and 12:30-22:00 free.
nlohmann::json MeetingBook::daySlots(const MeetingRoomEntry& room, int64_t dayMillis, int64_t now) const {
  nlohmann::json slots = nlohmann::json::array();
  if (!room.usable) return slots;
  const std::tm day = meetingLocal(dayMillis);
  const int64_t dayStart = meetingAt(day, 0, 0), dayEnd = meetingAt(day, 0, 0, 1);
  const int64_t open = meetingAt(day, kOpenHour, 0), close = meetingAt(day, kCloseHour, 0);
  // On a later day the opening hour wins; on a past day this lies after closing, so no free slot
  // is left. book() is more lenient and still takes the half hour already running.
  const int64_t freeFrom = std::max(open, meetingHalfHourCeil(now));
  std::vector<const MeetingBookingEntry*> taken;
  for (const auto& b : bookings_) {
    // Takes any booking that touches the day, so one ending exactly at midnight does not count for
    // the day that follows. The last test drops the empty spans that an early checkOut() leaves.
    if (b.roomId == room.roomId && b.endMillis > dayStart && b.startMillis < dayEnd && b.endMillis > b.startMillis) {
      taken.push_back(&b);
    }
  }
  std::sort(taken.begin(), taken.end(),
            [](const MeetingBookingEntry* a, const MeetingBookingEntry* b) { return a->startMillis < b->startMillis; });
  // Cuts a gap to the bookable hours first and measures it afterwards. A gap wholly in the past or
  // after closing comes out negative and falls under the same minimum length.
  auto addFree = [&](int64_t from, int64_t to) {
    from = std::max(from, freeFrom);
    to = std::min(to, close);
    if (to - from >= kMeetingShortestFreeMillis) slots.push_back({{"freeStartTime", from}, {"freeEndTime", to}});
  };
  int64_t cursor = open;
  for (const MeetingBookingEntry* b : taken) {
    if (b->startMillis > cursor) addFree(cursor, b->startMillis);
    // Taken slots use the same two time keys as free ones and are not cut to the open hours. The
    // "userId" key is what tells them apart, and freeGapAt() and bookableToday() rely on it.
    slots.push_back({{"freeStartTime", b->startMillis},
                     {"freeEndTime", b->endMillis},
                     {"userId", b->userId},
                     {"userRealName", meetingUserName(b->userId)},
                     {"bookingId", std::to_string(b->bookingId)}});
    // The maximum keeps the cursor from moving back when a booking ends before opening or inside
    // an earlier one; otherwise taken time would be offered as free.
    cursor = std::max(cursor, b->endMillis);
  }
  addFree(cursor, close);
  return slots;
}

std::optional<std::pair<int64_t, int64_t>> MeetingBook::freeGapAt(const MeetingRoomEntry& room, int64_t at,
                                                                  int64_t now) const {
  // A wish for a time already past, or in the running half hour, moves to the next half hour, in
  // line with what daySlots() offers.
  const int64_t effective = std::max(at, meetingHalfHourCeil(now));
  for (const auto& slot : daySlots(room, at, now)) {
    if (slot.contains("userId")) continue;
    const int64_t from = slot["freeStartTime"].get<int64_t>(), to = slot["freeEndTime"].get<int64_t>();
    // The gap is returned from the wished time, not from its own start. With 11:00-12:00 free, a
    // wish for 11:15 gives 11:15-12:00, while 11:50 gives nothing because only ten minutes remain.
    if (from <= effective && effective < to && to - effective >= kMeetingShortestFreeMillis) {
      return std::make_pair(effective, to);
    }
  }
  return std::nullopt;
}

nlohmann::json MeetingBook::myBooking(const std::string& user, int64_t now) const {
  std::vector<const MeetingBookingEntry*> mine;
  for (const auto& b : bookings_) {
    // Drops bookings that are checked out or over. They stay in bookings_, so complain() can still
    // find them.
    if (b.userId == user && !b.checkedOut && b.endMillis > now) mine.push_back(&b);
  }
  std::sort(mine.begin(), mine.end(),
            [](const MeetingBookingEntry* a, const MeetingBookingEntry* b) { return a->startMillis < b->startMillis; });
  nlohmann::json list = nlohmann::json::array();
  for (const MeetingBookingEntry* b : mine) list.push_back(bookingRecord(*b, now));
  return list;
}

nlohmann::json MeetingBook::bookableToday(int64_t now) const {
  nlohmann::json rooms = nlohmann::json::array();
  for (const auto& room : rooms_) {
    for (const auto& slot : daySlots(room, now, now)) {
      if (slot.contains("userId")) continue;
      nlohmann::json record = roomRecord(room);
      record["freeStartTime"] = slot["freeStartTime"];
      record["freeEndTime"] = slot["freeEndTime"];
      rooms.push_back(record);
      // Each room is listed once, with its earliest free slot.
      break;
    }
  }
  if (rooms.empty()) {
    return {{"rooms", rooms}, {"result", {{"success", false}, {"message", "今天已没有可预定的会议室"}}}};
  }
  return {{"rooms", rooms}, {"result", {{"success", true}, {"message", ""}}}};
}

nlohmann::json MeetingBook::roomDetail(const std::multimap<std::string, std::string>& params, int64_t now) const {
  const MeetingRoomEntry* room = roomByCode(meetingParam(params, "roomCode"));
  if (!room) {
    return {{"room", nullptr}, {"times", nlohmann::json::array()},
            {"result", {{"success", false}, {"message", "没有此会议室"}}}};
  }
  // A missing or malformed "startTime" means today. Any moment of the wanted day will do, since
  // daySlots() takes the day from it.
  const int64_t day = meetingNumber(meetingParam(params, "startTime")).value_or(now);
  return {{"room", roomRecord(*room)}, {"times", daySlots(*room, day, now)}};
}

nlohmann::json MeetingBook::searchRooms(const std::multimap<std::string, std::string>& params, int64_t now) const {
  const nlohmann::json none = {{"rooms", nlohmann::json::array()},
                               {"result", {{"success", false}, {"message", "没有符合条件的会议室"}}}};
  const std::optional<int64_t> building = meetingNumber(meetingParam(params, "buildingId"));
  if (!building || !meetingBuilding(static_cast<int>(*building))) return none;
  // The floors asked, by id; none, or the "all" item (-1), means every floor.
  std::vector<int64_t> floors;
  bool allFloors = false;
  const std::string floorText = meetingParam(params, "floorId");
  size_t pos = 0;
  // The bound includes the end of the text, so an empty list or a trailing comma gives one last
  // empty part. substr() allows that position, and meetingNumber() rejects the part.
  while (pos <= floorText.size()) {
    const size_t comma = floorText.find(',', pos);
    const std::string part = floorText.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
    // Parts that are not numbers are skipped: "11,x" asks for floor 11, and "x" alone leaves the
    // list empty, which opens the search to every floor.
    if (auto id = meetingNumber(part)) {
      if (*id == -1) allFloors = true;
      floors.push_back(*id);
    }
    if (comma == std::string::npos) break;
    pos = comma + 1;
  }
  if (floors.empty()) allFloors = true;
  const int64_t at = meetingNumber(meetingParam(params, "startTime")).value_or(now);
  const int64_t minSeat = meetingNumber(meetingParam(params, "minSeat")).value_or(0);
  // A missing or negative maximum means no upper limit. Both limits are inclusive.
  const int64_t maxSeat = meetingNumber(meetingParam(params, "maxSeat")).value_or(-1);
  nlohmann::json rooms = nlohmann::json::array();
  for (const auto& room : rooms_) {
    if (room.buildingId != *building) continue;
    if (!allFloors && std::find(floors.begin(), floors.end(), room.floorId) == floors.end()) continue;
    if (room.seatsCount < minSeat || (maxSeat >= 0 && room.seatsCount > maxSeat)) continue;
    const auto gap = freeGapAt(room, at, now);
    if (!gap) continue;
    nlohmann::json record = roomRecord(room);
    record["freeStartTime"] = gap->first;
    record["freeEndTime"] = gap->second;
    rooms.push_back(record);
  }
  if (rooms.empty()) return none;
  return {{"rooms", rooms}, {"result", {{"success", true}, {"message", ""}}}};
}

// The door code names the room, not the booking, so the first of the user's bookings there that
// can be checked in now is taken, in the order of bookings_, not of start time.
nlohmann::json MeetingBook::checkIn(const std::string& user, const std::string& roomCode, int64_t now) {
  const MeetingRoomEntry* room = roomByCode(roomCode);
  if (!room) return meetingRefusal("没有此会议室");
  for (auto& b : bookings_) {
    if (b.userId == user && b.roomId == room->roomId && canCheckIn(b, now)) {
      b.checkedIn = true;
      return {{"success", true}, {"message", "签入成功"}, {"bookingId", b.bookingId}};
    }
  }
  return meetingRefusal("没有可签入的预定");
}

nlohmann::json MeetingBook::checkOut(const std::string& user, const std::string& bookingId, int64_t now) {
  MeetingBookingEntry* b = bookingById(bookingId);
  // Someone else's booking gets the same answer as an unknown one.
  if (!b || b->userId != user) return meetingRefusal("没有此预定");
  if (!canCheckOut(*b, now)) return meetingRefusal("该预定不在进行中");
  // checkedIn stays set, so cancel() goes on refusing this booking. If it is checked out before
  // its start, the end becomes the start and the span is empty.
  b->checkedOut = true;
  // The room is free again from now on.
  b->endMillis = std::max(b->startMillis, now);
  return {{"success", true}, {"message", "签出成功"}};
}

nlohmann::json MeetingBook::book(const std::string& user, const std::multimap<std::string, std::string>& params,
                                 int64_t now) {
  const MeetingRoomEntry* room = roomById(meetingParam(params, "roomId"));
  if (!room) return meetingRefusal("没有此会议室");
  if (!room->usable) return meetingRefusal("该会议室不可用");
  const std::optional<int64_t> start = meetingNumber(meetingParam(params, "startTime"));
  const std::optional<int64_t> end = meetingNumber(meetingParam(params, "endTime"));
  // The current half hour may still be booked; anything earlier is past.
  if (!start || !end || *start >= *end || *start < meetingHalfHourFloor(now)) return meetingRefusal("预定时间无效");
  const std::tm day = meetingLocal(*start);
  // The closing time is that of the start's day, so a span running past midnight is refused too.
  // An end at exactly 22:00 is allowed.
  if (*start < meetingAt(day, kOpenHour, 0) || *end > meetingAt(day, kCloseHour, 0)) {
    return meetingRefusal("超出会议室开放时间");
  }
  for (const auto& b : bookings_) {
    // Spans include their start but not their end: after 10:00-11:00, a booking from 11:00 fits,
    // while one from 10:59 is refused.
    if (b.roomId == room->roomId && b.startMillis < *end && *start < b.endMillis) {
      return meetingRefusal("该时段已被预定");
    }
  }
  MeetingBookingEntry b;
  b.bookingId = nextBookingId_++;
  b.roomId = room->roomId;
  b.userId = user;
  b.subject = meetingParam(params, "subject");
  b.startMillis = *start;
  b.endMillis = *end;
  bookings_.push_back(b);
  return {{"success", true}, {"message", "预定成功"}, {"bookingId", b.bookingId}};
}

nlohmann::json MeetingBook::cancel(const std::string& user, const std::string& bookingId, int64_t now) {
  MeetingBookingEntry* b = bookingById(bookingId);
  if (!b || b->userId != user) return meetingRefusal("没有此预定");
  if (b->checkedIn) return meetingRefusal("会议已签入，不能取消");
  if (b->endMillis <= now) return meetingRefusal("该预定已结束");
  // The pointer leads into the vector's storage, so its distance from data() is the index to
  // erase. It must not be used afterwards.
  bookings_.erase(bookings_.begin() + (b - bookings_.data()));
  return {{"success", true}, {"message", "取消成功"}};
}

nlohmann::json MeetingBook::complain(const std::string& user, const std::multimap<std::string, std::string>& params) {
  MeetingBookingEntry* b = bookingById(meetingParam(params, "bookingId"));
  // The complaint needs a booking and the room it belongs to, but the sender need not be the
  // booker.
  if (!b || b->roomId != meetingParam(params, "roomId")) return meetingRefusal("没有此预定");
  const std::string comments = meetingParam(params, "comments");
  if (comments.find_first_not_of(" \t\r\n") == std::string::npos) return meetingRefusal("投诉内容不能为空");
  complaints_.push_back({{"bookingId", b->bookingId}, {"roomId", b->roomId}, {"from", user}, {"comments", comments}});
  return {{"success", true}, {"message", "投诉成功"}};
}

std::optional<nlohmann::json> MeetingBook::answer(const std::string& path,
                                                  const std::multimap<std::string, std::string>& params,
                                                  int64_t now) {
  static const std::string kFolder = "/mobileOffice_if_v1_2/meeting/";
  // The folder may stand behind any prefix. What follows it is compared as a whole with the
  // operation names, exactly as spelt below.
  const size_t at = path.find(kFolder);
  if (at == std::string::npos) return std::nullopt;
  const std::string operation = path.substr(at + kFolder.size());
  // Must come before the handlers, since there are no rooms or bookings until then. Later calls
  // keep the layout of the first moment.
  if (!seeded_) seed(now);
  const std::string user = meetingParam(params, "loginName");
  if (operation == "myBooking") return myBooking(user, now);
  if (operation == "getBookableRoomOfCurrentDay") return bookableToday(now);
  if (operation == "roomDetailByRoomCode") return roomDetail(params, now);
  if (operation == "checkIn") return checkIn(user, meetingParam(params, "roomCode"), now);
  if (operation == "checkOut") return checkOut(user, meetingParam(params, "bookingId"), now);
  if (operation == "getBuildingsBasicData") return buildingsAnswer();
  if (operation == "searchRoomsInfo") return searchRooms(params, now);
  if (operation == "bookingRoom") return book(user, params, now);
  if (operation == "complaint") return complain(user, params);
  if (operation == "cancleBooking") return cancel(user, meetingParam(params, "bookingId"), now);
  // Still an answer, unlike the empty result above, which tells the caller that the path is not a
  // meeting-room one.
  return meetingRefusal("未知的操作");
}

}  // namespace portalserver
