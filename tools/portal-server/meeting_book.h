// The meeting-room book beside the portal: a demo office of three
// buildings with floors and rooms (seats, equipment, the code on each
// room's door) and the bookings made in it, answering every operation
// under "/mobileOffice_if_v1_2/meeting/". It keeps state: a booking made
// shows in the booker's "myBooking" and takes its span out of the free
// times, check-in and check-out change the booking's flags, cancelling
// removes it, and unknown rooms and bookings are refused. Times are
// milliseconds since 1970; days are the server's local days, so the demo
// bookings (one to check in now, one running to check out, one later, one
// tomorrow) sit around the day the book is first asked.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace portalserver {

struct MeetingRoomEntry {
  std::string roomId;
  std::string roomCode;  // the text of the QR code on the door
  int buildingId = 0;
  int floorId = 0;
  std::string roomNum;
  int seatsCount = 0;
  bool isHasVideo = false, isHasPhone = false, isHasProjection = false;
  bool usable = true;  // a closed room has no time slots
};

struct MeetingBookingEntry {
  int64_t bookingId = 0;
  std::string roomId;
  std::string userId;  // the booker's login name
  std::string subject;
  int64_t startMillis = 0, endMillis = 0;
  bool checkedIn = false;
  bool checkedOut = false;
};

class MeetingBook {
 public:
  // Open hours of every room, local time.
  static constexpr int kOpenHour = 8;
  static constexpr int kCloseHour = 22;
  // A booking can be checked in from this long before its start until its end.
  static constexpr int64_t kCheckInLeadMillis = 15 * 60 * 1000;
  // Free times start at the next half hour from now.
  static constexpr int64_t kSlotStepMillis = 30 * 60 * 1000;

  // The answer to a meeting-room path (".../meeting/<operation>"), asked by
  // the user named in "loginName"; nothing for any other path. The demo is
  // laid out around `nowMillis` on the first call.
  std::optional<nlohmann::json> answer(const std::string& path, const std::multimap<std::string, std::string>& params,
                                       int64_t nowMillis);

  // The demo rooms (their codes name the QR pictures under fixtures/meeting/).
  static std::vector<MeetingRoomEntry> demoRooms();
  const std::vector<MeetingBookingEntry>& bookings() const { return bookings_; }
  const std::vector<nlohmann::json>& complaints() const { return complaints_; }

 private:
  void seed(int64_t nowMillis);
  const MeetingRoomEntry* roomById(const std::string& id) const;
  const MeetingRoomEntry* roomByCode(const std::string& code) const;
  MeetingBookingEntry* bookingById(const std::string& idText);
  bool canCheckIn(const MeetingBookingEntry& b, int64_t now) const;
  bool canCheckOut(const MeetingBookingEntry& b, int64_t now) const;
  nlohmann::json buildingsAnswer() const;
  nlohmann::json roomRecord(const MeetingRoomEntry& room) const;
  nlohmann::json bookingRecord(const MeetingBookingEntry& b, int64_t now) const;
  // The room's day around `dayMillis`: booked slots and the free gaps
  // between them within the open hours, free time starting no earlier than
  // the next half hour from now.
  nlohmann::json daySlots(const MeetingRoomEntry& room, int64_t dayMillis, int64_t now) const;
  // The free gap of the room that holds `at` on its day, or nothing.
  std::optional<std::pair<int64_t, int64_t>> freeGapAt(const MeetingRoomEntry& room, int64_t at, int64_t now) const;

  nlohmann::json myBooking(const std::string& user, int64_t now) const;
  nlohmann::json bookableToday(int64_t now) const;
  nlohmann::json roomDetail(const std::multimap<std::string, std::string>& params, int64_t now) const;
  nlohmann::json searchRooms(const std::multimap<std::string, std::string>& params, int64_t now) const;
  nlohmann::json checkIn(const std::string& user, const std::string& roomCode, int64_t now);
  nlohmann::json checkOut(const std::string& user, const std::string& bookingId, int64_t now);
  nlohmann::json book(const std::string& user, const std::multimap<std::string, std::string>& params, int64_t now);
  nlohmann::json cancel(const std::string& user, const std::string& bookingId, int64_t now);
  nlohmann::json complain(const std::string& user, const std::multimap<std::string, std::string>& params);

  bool seeded_ = false;
  std::vector<MeetingRoomEntry> rooms_;
  std::vector<MeetingBookingEntry> bookings_;
  std::vector<nlohmann::json> complaints_;
  int64_t nextBookingId_ = 1001;
};

}  // namespace portalserver
