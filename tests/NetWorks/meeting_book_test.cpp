// The test portal's meeting-room book: what a booking, a check-in, a
// check-out and a cancellation change in it, the refusals of unknown rooms
// and bookings, and how it sits beside the fixtures on the wire.
#include <gtest/gtest.h>

#include <ctime>

#include "NetWorks/meeting/qz_network.h"
#include "network_test_support.h"
#include "portal-server/meeting_book.h"
#include "portal-server/portal_server.h"
#include "support/time_zone.h"

namespace {

using nlohmann::json;
using MeetingBookParams = std::multimap<std::string, std::string>;

// Milliseconds of a local time on 2026-03-04 (a Wednesday).
int64_t meetingBookAt(int hour, int minute, int dayOffset = 0) {
  // The tm fields count years from 1900 and months from 0, so 126 and 2 mean March 2026. The -1
  // lets mktime work out daylight saving, and mktime also carries a day past the month's end into
  // the next. It reads the process's time zone, so the zone must be set before this is called.
  std::tm f{};
  f.tm_year = 126;
  f.tm_mon = 2;
  f.tm_mday = 4 + dayOffset;
  f.tm_hour = hour;
  f.tm_min = minute;
  f.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&f)) * 1000;
}

// These tests call the book directly, with no server between. The time goes along with each
// request, so it stands still until a test assigns now, which moves the clock for every later ask.
class MeetingBookTest : public ::testing::Test {
 protected:
  // An operation the book doesn't answer comes back as JSON null. The params are a multimap, so
  // emplace adds the user's name beside a loginName already given and does not replace it.
  json ask(const std::string& operation, MeetingBookParams params = {}, const std::string& user = "demo") {
    params.emplace("loginName", user);
    return book.answer("/mobileOffice_if_v1_2/meeting/" + operation, params, now).value_or(json());
  }
  json mine(const std::string& user = "demo") { return ask("myBooking", {}, user); }
  // The booking of that id in the list, or null.
  static json byId(const json& list, const json& id) {
    // The ids are compared as JSON values, so a number never matches the same digits held as text.
    // Pass the id as the list gave it.
    for (const auto& b : list) {
      if (b["bookingId"] == id) return b;
    }
    return nullptr;
  }
  json slotsOf(const std::string& code) { return ask("roomDetailByRoomCode", {{"roomCode", code}})["times"]; }
  // Spans that only touch do not overlap: a slot from 15:00 to 16:00 is clear of a booking from
  // 14:00 to 15:00, because 15:00 < 15:00 is false.
  static bool overlaps(const json& slot, int64_t from, int64_t to) {
    return slot["freeStartTime"].get<int64_t>() < to && from < slot["freeEndTime"].get<int64_t>();
  }

  // The zone must stay declared before now: members are initialised in order of declaration, and
  // meetingBookAt needs Shanghai time already in force.
  testsupport::ScopedTimeZone zone{"Asia/Shanghai"};
  int64_t now = meetingBookAt(10, 10);
  portalserver::MeetingBook book;
};

TEST_F(MeetingBookTest, TheDemoHasBuildingsRoomsAndBookingsAroundNow) {
  const json buildings = ask("getBuildingsBasicData");
  ASSERT_EQ(buildings.size(), 3u);
  for (const auto& b : buildings) EXPECT_FALSE(b["floors"].empty()) << b.dump();
  const json list = mine();
  ASSERT_EQ(list.size(), 4u);
  // Adding a bool adds 1 for true, so these count the bookings that can be checked in to and those
  // that are running.
  int toCheckIn = 0, running = 0;
  for (const auto& b : list) {
    toCheckIn += b["canCheckIn"].get<bool>();
    running += b["canCheckOut"].get<bool>();
    EXPECT_FALSE(b["roomCode"].get<std::string>().empty());
  }
  EXPECT_EQ(toCheckIn, 1);
  EXPECT_EQ(running, 1);
  EXPECT_TRUE(mine("nobody").empty());
  const json shake = ask("getBookableRoomOfCurrentDay");
  ASSERT_FALSE(shake["rooms"].empty());
  // At 10:10 no room may be offered from a time already begun; the earliest start allowed here is
  // 10:30.
  for (const auto& r : shake["rooms"]) EXPECT_GE(r["freeStartTime"].get<int64_t>(), meetingBookAt(10, 30));
  // After closing time nothing is left today, and the answer says so.
  now = meetingBookAt(22, 5);
  const json late = ask("getBookableRoomOfCurrentDay");
  EXPECT_TRUE(late["rooms"].empty());
  EXPECT_FALSE(late["result"]["message"].get<std::string>().empty());
}

TEST_F(MeetingBookTest, ABookingShowsInMyBookingsAndTakesItsSlot) {
  const int64_t from = meetingBookAt(14, 0), to = meetingBookAt(15, 0);
  const json made = ask("bookingRoom", {{"roomId", "301"}, {"startTime", std::to_string(from)},
                                        {"endTime", std::to_string(to)}, {"subject", "评审 & 讨论"}});
  ASSERT_TRUE(made["success"].get<bool>()) << made.dump();
  const json listed = byId(mine(), made["bookingId"]);
  ASSERT_FALSE(listed.is_null());
  EXPECT_EQ(listed["subject"], "评审 & 讨论");
  EXPECT_EQ(listed["roomCode"], "MR-C601");
  bool booked = false;
  for (const auto& slot : slotsOf("MR-C601")) {
    // The list mixes booked and free spans, and only a booked one has a userId. The new booking
    // must appear as a booked span, and no free span may still cover part of it.
    if (slot.contains("userId")) {
      booked = booked || (slot["freeStartTime"] == from && slot["userId"] == "demo");
    } else {
      EXPECT_FALSE(overlaps(slot, from, to)) << slot.dump();
    }
  }
  EXPECT_TRUE(booked);
  const json search = ask("searchRoomsInfo", {{"buildingId", "3"}, {"floorId", "31"}, {"startTime", std::to_string(from)},
                                              {"minSeat", "0"}, {"maxSeat", "-1"}});
  for (const auto& r : search["rooms"]) EXPECT_NE(r["roomId"], "301");

  struct Refusal {
    MeetingBookParams params;
    const char* why;
  };
  // Each entry breaks one rule. The first moves the booking by 1,800,000 ms, half an hour, so
  // 14:30 to 15:30 runs into 14:00 to 15:00. The one from 8:00 to 9:00 is past because now is
  // 10:10.
  const Refusal refusals[] = {
      {{{"roomId", "301"}, {"startTime", std::to_string(from + 1800000)}, {"endTime", std::to_string(to + 1800000)}},
       "overlaps the booking"},
      {{{"roomId", "999"}, {"startTime", std::to_string(from)}, {"endTime", std::to_string(to)}}, "no such room"},
      {{{"roomId", "302"}, {"startTime", std::to_string(from)}, {"endTime", std::to_string(to)}}, "a closed room"},
      {{{"roomId", "301"}, {"startTime", std::to_string(meetingBookAt(8, 0))}, {"endTime", std::to_string(meetingBookAt(9, 0))}},
       "in the past"},
      {{{"roomId", "301"}, {"startTime", std::to_string(to)}, {"endTime", std::to_string(from)}}, "ends before it starts"},
      {{{"roomId", "301"}, {"startTime", "x"}, {"endTime", std::to_string(to)}}, "not a time"},
  };
  for (const Refusal& r : refusals) {
    const json answer = ask("bookingRoom", r.params);
    EXPECT_FALSE(answer["success"].get<bool>()) << r.why;
    EXPECT_FALSE(answer["message"].get<std::string>().empty()) << r.why;
  }
  // The demo's four bookings and the one made above: none of the refused requests left a booking
  // behind.
  EXPECT_EQ(mine().size(), 5u);
}

TEST_F(MeetingBookTest, CheckingInAndOutChangesTheFlags) {
  const json* ready = nullptr;
  const json list = mine();
  // ready points into list, so list has to outlive it. It is a copy taken before the check-in and
  // won't show later changes, which is why mine() is asked again below.
  for (const auto& b : list) {
    if (b["canCheckIn"].get<bool>()) ready = &b;
  }
  ASSERT_NE(ready, nullptr);
  const json id = (*ready)["bookingId"];
  EXPECT_FALSE(ask("checkIn", {{"roomCode", "MR-C601"}})["success"].get<bool>()) << "no booking in that room";
  EXPECT_FALSE(ask("checkIn", {{"roomCode", "MR-X999"}})["success"].get<bool>());
  EXPECT_FALSE(ask("checkIn", {{"roomCode", (*ready)["roomCode"].get<std::string>()}}, "lisi")["success"].get<bool>())
      << "another user's booking";
  ASSERT_TRUE(ask("checkIn", {{"roomCode", (*ready)["roomCode"].get<std::string>()}})["success"].get<bool>());
  const json after = byId(mine(), id);
  ASSERT_FALSE(after.is_null());
  EXPECT_FALSE(after["canCheckIn"].get<bool>());
  EXPECT_TRUE(after["canCheckOut"].get<bool>());
  EXPECT_FALSE(ask("cancleBooking", {{"bookingId", id.dump()}})["success"].get<bool>()) << "a running meeting stays";

  const std::string idText = std::to_string(id.get<int64_t>());
  // The order matters here: the other user must be refused while the booking still runs, since
  // after the owner's check-out the id is refused for everyone.
  EXPECT_FALSE(ask("checkOut", {{"bookingId", idText}}, "lisi")["success"].get<bool>());
  ASSERT_TRUE(ask("checkOut", {{"bookingId", idText}})["success"].get<bool>());
  EXPECT_TRUE(byId(mine(), id).is_null()) << "a meeting checked out is over";
  EXPECT_FALSE(ask("checkOut", {{"bookingId", idText}})["success"].get<bool>());
  EXPECT_FALSE(ask("checkOut", {{"bookingId", "424242"}})["success"].get<bool>());
  EXPECT_FALSE(ask("checkOut", {{"bookingId", "abc"}})["success"].get<bool>());
}

TEST_F(MeetingBookTest, CancellingRemovesTheBookingAndFreesItsSlot) {
  const json list = mine();
  const json* later = nullptr;
  // A booking with neither flag is not running and not yet open for check-in, so it can still be
  // cancelled.
  for (const auto& b : list) {
    if (!b["canCheckIn"].get<bool>() && !b["canCheckOut"].get<bool>()) later = &b;
  }
  ASSERT_NE(later, nullptr);
  const std::string id = std::to_string((*later)["bookingId"].get<int64_t>());
  // The span is read from the earlier copy, as the book no longer lists it once cancelled. Booking
  // the same span again at the end shows that it was really freed.
  const int64_t from = (*later)["freeStartTime"].get<int64_t>(), to = (*later)["freeEndTime"].get<int64_t>();
  EXPECT_FALSE(ask("cancleBooking", {{"bookingId", id}}, "lisi")["success"].get<bool>()) << "not his";
  ASSERT_TRUE(ask("cancleBooking", {{"bookingId", id}})["success"].get<bool>());
  EXPECT_TRUE(byId(mine(), (*later)["bookingId"]).is_null());
  EXPECT_FALSE(ask("cancleBooking", {{"bookingId", id}})["success"].get<bool>()) << "already gone";
  // Its span can be booked again.
  const std::string roomId = (*later)["roomId"].get<std::string>();
  EXPECT_TRUE(ask("bookingRoom", {{"roomId", roomId}, {"startTime", std::to_string(from)},
                                  {"endTime", std::to_string(to)}})["success"].get<bool>());
}

TEST_F(MeetingBookTest, ComplaintsNeedABookingOfTheRoomAndAText) {
  const json slots = slotsOf("MR-A302");
  const json* taken = nullptr;
  for (const auto& s : slots) {
    if (s.contains("userId")) taken = &s;
  }
  ASSERT_NE(taken, nullptr);
  // In a room's slots the bookingId is text, while in myBooking it is a number, so the conversions
  // differ between the tests.
  const std::string id = (*taken)["bookingId"];
  EXPECT_TRUE(ask("complaint", {{"bookingId", id}, {"roomId", "102"}, {"comments", "超时未走"}})["success"].get<bool>());
  // The booking exists but belongs to room 102, so a complaint naming room 101 is refused. The
  // next two fail on a text of blanks and on an unknown booking.
  EXPECT_FALSE(ask("complaint", {{"bookingId", id}, {"roomId", "101"}, {"comments", "超时未走"}})["success"].get<bool>());
  EXPECT_FALSE(ask("complaint", {{"bookingId", id}, {"roomId", "102"}, {"comments", "  "}})["success"].get<bool>());
  EXPECT_FALSE(ask("complaint", {{"bookingId", "1"}, {"roomId", "102"}, {"comments", "x"}})["success"].get<bool>());
  // Only the first complaint was accepted, and the three refused ones must not have been stored.
  ASSERT_EQ(book.complaints().size(), 1u);
  EXPECT_TRUE(ask("roomDetailByRoomCode", {{"roomCode", "MR-X999"}})["room"].is_null());
}

// On the wire: the book answers what no fixture does, a test's fixture wins,
// and a caller whose password is refused changes nothing.
class MeetingBookServer : public nettest::NetworkTest {
 protected:
  // Stands in for the app's side of the meeting client. The test changes passwd between calls, and
  // the next request goes out with the new value.
  class Context : public networks::MeetingRoomContext {
   public:
    std::string serverBase(int type) override { return type == 3 ? base : ""; }
    std::string loginName() override { return "demo"; }
    std::optional<std::string> encryptedPassword() override { return passwd; }
    std::string base, passwd = "ENCRYPTED";
  };
  struct Recorder : QZNetworkDelegate {
    void networkFinishedWithObjectAndType(const std::optional<json>& o, const std::string&) override {
      // A missing answer is stored as null instead of being skipped, so the count grows with each
      // finished request and bookings() can wait on it.
      answers.push_back(o.value_or(json()));
    }
    void networkFailedInPasswordWithType(const std::string&) override { ++refusals; }
    std::vector<json> answers;
    int refusals = 0;
  };
  // The server must have started before baseUrl is read, as the port is known only then. The
  // context is installed with its base already filled in.
  void SetUp() override {
    NetworkTest::SetUp();
    ASSERT_GT(server_.start(), 0);
    server_.setLoginPassword("demo", "demo");
    context_ = std::make_shared<Context>();
    context_->base = server_.baseUrl() + "/mobileOffice_if_v1_2/meeting/";
    networks::MeetingRoomContext::install(context_);
    net_.delegate = &rec_;
  }
  void TearDown() override {
    net_.resetNetWorkFunc();
    networks::MeetingRoomContext::install(nullptr);
    server_.stop();
    NetworkTest::TearDown();
  }
  // The request is asynchronous, so the answers are counted first and the loop is pumped until one
  // more has come. If none comes, the expectation fails and null is returned; null counts as
  // empty, so that expectation is what fails a caller checking for an empty list.
  json bookings() {
    const size_t before = rec_.answers.size();
    net_.fetchMyBookingInfo();
    EXPECT_TRUE(pumpUntil([&] { return rec_.answers.size() > before; }));
    return rec_.answers.size() > before ? rec_.answers.back() : json();
  }
  portalserver::PortalServer server_;
  std::shared_ptr<Context> context_;
  QZNetwork net_;
  Recorder rec_;
};

TEST_F(MeetingBookServer, TheBookAnswersUnlessAFixtureDoesAndRefusedCallersChangeNothing) {
  const json list = bookings();
  ASSERT_EQ(list.size(), 4u);
  // Cancelling with a refused password: refused, and the booking stays.
  const json* later = nullptr;
  for (const auto& b : list) {
    if (!b["canCheckIn"].get<bool>() && !b["canCheckOut"].get<bool>()) later = &b;
  }
  ASSERT_NE(later, nullptr);
  // The server refuses this value and accepts "ENCRYPTED". The accepted one is put back before
  // bookings() is called, or that request would be refused too and bring no list.
  context_->passwd = "demo";
  net_.cancleMyBooking(std::to_string((*later)["bookingId"].get<int64_t>()));
  ASSERT_TRUE(pumpUntil([&] { return rec_.refusals == 1; }));
  context_->passwd = "ENCRYPTED";
  EXPECT_EQ(bookings().size(), 4u);

  // The book still holds four bookings, so an empty list can only come from the fixture, which is
  // therefore asked first.
  server_.setFixture("meeting/myBooking", json::array());
  EXPECT_TRUE(bookings().empty());
}

}  // namespace
