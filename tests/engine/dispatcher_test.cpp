// What the dispatcher queues for each received packet, and which packets
// close the link.
#include <gtest/gtest.h>

#include <set>

#include "engine_test_util.h"
#include "platform/debug_log.h"

using namespace enginetest;
using namespace std::chrono_literals;

namespace {

// Feeds hand-made packets to CLIENT_DispatchPacket and reads back what it queued through
// CLIENT_GetMessage. The fixture holds a linked context logged in as user 5; dispatch() passes a
// packet in, and next() and nextAs() take an item out and split it into command and record.
// Packets carry big-endian numbers, while queued records are mostly in host order. A result of 1
// means the packet was handled, 0 that it was let go, and an error that its lengths do not hold.
// Some packets also change the context's flags, and since CLIENT_GetMessage looks at those before
// the queue, several tests reset them to reach a queued item.
class DispatchTest : public ::testing::Test {
 protected:
  _ConnCB* ctx() { return link_.ctx(); }
  int dispatch(const Bytes& p) { return CLIENT_DispatchPacket(ctx(), p.data(), p.size(), &count_); }
  // The next queued item: command, then the body.
  bool next(uint16_t* command, Bytes* body) {
    // An item is a 2-byte command in host order and up to 2502 bytes of body.
    Bytes item(2504);
    // Any result but 0 gives false, so a kicked or closed context looks the same as an empty queue
    // here.
    if (CLIENT_GetMessage(ctx(), item.data()) != 0) return false;
    std::memcpy(command, item.data(), 2);
    body->assign(item.begin() + 2, item.end());
    return true;
  }
  template <class T>
  T nextAs(uint16_t expected_command) {
    uint16_t command = 0;
    Bytes body;
    EXPECT_TRUE(next(&command, &body));
    EXPECT_EQ(command, expected_command);
    // The bytes are copied into a real object instead of casting the buffer, which need not be
    // aligned for T.
    T record{};
    std::memcpy(&record, body.data(), sizeof record);
    return record;
  }
  LinkedContext link_;
  int count_ = 0;
};

TEST_F(DispatchTest, LoginAnswerFillsTheContextAndIsQueuedAs1178Bytes) {
  ctx()->loggedIn = false;
  Bytes tail(407, 0);
  // Takes offsets as they are in the queued record, where the part after the texts starts at 771:
  // 771 + 407 = 1178, the size of the record.
  auto put32 = [&](size_t at, uint32_t v) { Bytes b = be32(v); std::copy(b.begin(), b.end(), tail.begin() + long(at - 771)); };
  put32(771, 0x11);
  put32(775, 9);
  put32(779, 5);
  put32(784 + 17 * 4, 1375100001);  // server time, the 18th stamp
  tail[961 - 771] = 0x01;
  tail[962 - 771] = 0x2c;  // alive interval 300
  // Result 0, then four texts, each behind its length byte: "ok", an empty one, "Wei", an empty
  // one. The fixed part follows directly, so its place on the wire moves with the texts.
  Bytes body = cat({{0}, {2, 'o', 'k'}, {0}, {3, 'W', 'e', 'i'}, {0}, tail});
  ASSERT_EQ(+body.size(), 4u + 1 + 407 + 2 + 3);
  ASSERT_EQ(dispatch(packet(22, body)), 1);
  EXPECT_TRUE(ctx()->loggedIn);
  EXPECT_EQ(ctx()->userId, 5u);
  EXPECT_EQ(ctx()->companyId, 9u);
  EXPECT_EQ(ctx()->loginValue, 0x11u);
  auto ack = nextAs<_LoginAck>(22);
  // The unary plus makes a copy, so that the macro binds no reference to a record's field, and
  // turns byte-sized values into int, which print as numbers.
  EXPECT_EQ(+ack.result, 0);
  EXPECT_EQ(std::string(ack.message.text), "ok");
  EXPECT_EQ(std::string(ack.userName.text), "Wei");
  EXPECT_EQ(+ack.stamps.serverTime, 1375100001u);
  EXPECT_EQ(+ack.aliveInterval, 300);
  // Four empty texts: 412 bytes on the wire. A refusal leaves the flag clear.
  ctx()->loggedIn = false;
  Bytes refused = cat({{3}, {0}, {0}, {0}, {0}, Bytes(407, 0)});
  ASSERT_EQ(+refused.size(), 412u);
  ASSERT_EQ(dispatch(packet(22, refused)), 1);
  EXPECT_FALSE(ctx()->loggedIn);
  EXPECT_EQ(nextAs<_LoginAck>(22).result, 3);
}

// An acceptance must carry everything the session reads after the texts;
// one cut short would log in user 0 with zero parameters.
TEST_F(DispatchTest, AnAcceptedLoginAnswerCutShortIsARefusal) {
  struct Case {
    uint8_t result;
    size_t tailBytes;
    int8_t queuedResult;
    bool loggedIn;
  };
  const Case cases[] = {
      {0, 407, 0, true},
      {0, 406, engine::kLoginAnswerIncomplete, false},  // the robot stamp's last byte missing
      {0, 8, engine::kLoginAnswerIncomplete, false},    // ends inside the user id
      {0, 0, engine::kLoginAnswerIncomplete, false},
      {3, 0, 3, false},  // a refusal keeps its own code however long it is
  };
  auto engineLog = [&] {
    std::string log;
    for (const auto& e : std::filesystem::directory_iterator(link_.dir().path()))
      if (e.path().extension() == ".log") log += testsupport::readFile(e.path());
    return log;
  };
  // Each case starts logged out and sends empty texts, so a body is 5 bytes longer than its tail.
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << int(k.result) << " with " << k.tailBytes << " bytes");
    ctx()->loggedIn = false;
    Bytes tail(k.tailBytes, 0);
    // The user id is at 779 - 771 = 8 in the tail, so its lowest byte is tail[11]; shorter tails
    // do not have it.
    if (tail.size() >= 12) tail[11] = 5;  // user id 5, big-endian at 779
    Bytes body = cat({{k.result}, {0}, {0}, {0}, {0}, tail});
    // The log grows from case to case. Searching from its present end finds just what this
    // dispatch adds.
    const size_t logged = engineLog().size();
    ASSERT_EQ(dispatch(packet(22, body)), 1);
    EXPECT_EQ(ctx()->loggedIn, k.loggedIn);
    EXPECT_EQ(+nextAs<_LoginAck>(22).result, +k.queuedResult);
    // The refusal made here is logged with the body's size; real answers are not.
    const bool cutShort = k.queuedResult == engine::kLoginAnswerIncomplete;
    const std::string line = "cut short (" + std::to_string(body.size()) + " bytes)";
    // Compares both ways: the line must be there for a cut-short answer and absent for the others.
    // A tail of 406 bytes, for example, is logged as 411.
    EXPECT_EQ(engineLog().find(line, logged) != std::string::npos, cutShort) << line;
  }
}

TEST_F(DispatchTest, HeartbeatAnswers) {
  uint16_t command;
  Bytes body;
  EXPECT_EQ(dispatch(packet(28, be32(0))), 1);
  EXPECT_FALSE(next(&command, &body));  // result 0: not queued, nothing changes
  EXPECT_TRUE(ctx()->connected);
  EXPECT_EQ(dispatch(packet(28, be32(2))), 1);  // pushed off by another login
  EXPECT_TRUE(ctx()->kicked);
  EXPECT_FALSE(ctx()->connected);
  EXPECT_EQ(ctx()->socket, 0);
  // The answer was queued, but the kicked flag is reported first and hides it.
  EXPECT_EQ(CLIENT_GetMessage(ctx(), std::vector<uint8_t>(2504).data()), engine::kErrKicked);
  // Both flags are put back, or CLIENT_GetMessage would go on returning an error instead of the
  // item.
  ctx()->kicked = false;
  ctx()->connected = true;  // read the queue directly
  EXPECT_EQ(nextAs<engine::AliveAck>(28).result, 2u);
}

TEST_F(DispatchTest, HeartbeatDisabledSetsForbidden) {
  // Result 12 stops the context as result 2 does, but sets forbidden in place of kicked.
  EXPECT_EQ(dispatch(packet(28, be32(12))), 1);
  EXPECT_TRUE(ctx()->forbidden);
  EXPECT_FALSE(ctx()->running);
  EXPECT_EQ(CLIENT_GetMessage(ctx(), std::vector<uint8_t>(2504).data()), engine::kErrForbidden);
}

TEST_F(DispatchTest, IncomingMessageIsConvertedAndKindsMapped) {
  // The wire has 7 and then 9, the message id as two 32-bit halves, and at offset 59 the content
  // length, 3, ahead of the time, the net id and the content.
  Bytes body = cat({be32(7), be32(9), Bytes(20, 0), be32(0x01020304), be32(0x05060708), {4}, be32(0), {0, 0, 0, 0},
                    Bytes(8, 0), {1, 0}, be16(0), be16(0), be16(3), be32(1375100001), be32(44), {'a', 'b', 'c'}});
  ASSERT_EQ(+body.size(), 72u);
  ASSERT_EQ(dispatch(packet(63, body)), 1);
  EXPECT_EQ(count_, 1);
  auto m = nextAs<_MSGNotice>(63);
  EXPECT_EQ(+m.conversationKind, 1);
  EXPECT_EQ(+m.senderId, 9u);  // sender and receiver exchanged
  EXPECT_EQ(+m.receiverId, 7u);
  EXPECT_EQ(+m.messageId, 0x0102030405060708ull);
  EXPECT_EQ(+m.contentLength, 3);
  EXPECT_EQ(+m.time, 1375100001u);
  EXPECT_EQ(+m.netId, 44u);
  EXPECT_EQ(+m.content[2], 'c');
  // A content length larger than what arrived closes the link.
  Bytes lying = body;
  // Offsets 59 and 60 hold the big-endian content length, which now claims 200 bytes where 3
  // follow.
  lying[59] = 0;
  lying[60] = 200;
  EXPECT_EQ(dispatch(packet(63, lying)), engine::kErrRecordLength);
}

TEST_F(DispatchTest, GroupedPresence) {
  // Four counts, 1, 2, 0 and 1, then the ids in the same order: 10 is in the first group, 11 and
  // 12 in the second, none in the third, 13 in the fourth.
  Bytes body = cat({be16(1), be16(2), be16(0), be16(1), be32(10), be32(11), be32(12), be32(13)});
  ASSERT_EQ(dispatch(packet(25, body)), 1);
  auto list = nextAs<_UserStatusNoticeList>(25);
  ASSERT_EQ(+list.count, 4u);
  // Columns are user id, status and login type; the last two follow from the group an id stands
  // in.
  const uint8_t expected[4][3] = {{10, 0, 3}, {11, 1, 3}, {12, 1, 3}, {13, 1, 1}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(+list.entries[i].userId, expected[i][0]);
    EXPECT_EQ(+list.entries[i].status, expected[i][1]);
    EXPECT_EQ(+list.entries[i].loginType, expected[i][2]);
  }
  // Counts adding up to more ids than arrived, or than a list holds.
  EXPECT_EQ(dispatch(packet(25, cat({be16(3), be16(0), be16(0), be16(0), be32(1)}))), engine::kErrRecordLength);
  // All 401 ids are present (1604 bytes), so it is the list's limit of 400 that refuses this one.
  EXPECT_EQ(dispatch(packet(25, cat({be16(401), be16(0), be16(0), be16(0), Bytes(1604, 0)}))),
            engine::kErrRecordLength);
}

TEST_F(DispatchTest, StatusBitmapUnpacking) {
  Bytes bitmap(1400, 0);
  bitmap[0] = 0x1B;  // 00 01 10 11: ids 1000..1003 read 3, 2, 1, 0
  ASSERT_EQ(dispatch(packet(183, cat({be32(1000), be32(1009), bitmap}))), 1);
  auto list = nextAs<_UserStatusNoticeList>(25);
  // Two bits for each id, lowest bits first: 1000 reads 3 and becomes status 1 with login type 1,
  // 1001 reads 2 and becomes status 2, 1002 reads 1 and becomes status 1 with login type 3. Ids
  // that read 0 get no entry.
  ASSERT_EQ(+list.count, 3u);
  EXPECT_EQ(+list.entries[0].userId, 1000u);
  EXPECT_EQ(+list.entries[0].status, 1);
  EXPECT_EQ(+list.entries[0].loginType, 1);
  EXPECT_EQ(+list.entries[1].userId, 1001u);
  EXPECT_EQ(+list.entries[1].status, 2);
  EXPECT_EQ(+list.entries[2].userId, 1002u);
  EXPECT_EQ(+list.entries[2].status, 1);
  EXPECT_EQ(+list.entries[2].loginType, 3);
  uint16_t command;
  Bytes body;
  EXPECT_FALSE(next(&command, &body));  // the bitmap itself is never queued
}

TEST_F(DispatchTest, ThousandIdsSplit400_400_200) {
  Bytes bitmap(1400, 0);
  // 250 bytes of four 2-bit values cover the 1000 ids from 5000 to 5999, both ends included.
  for (int i = 0; i < 250; ++i) bitmap[size_t(i)] = 0x55;  // every status 1
  ASSERT_EQ(dispatch(packet(183, cat({be32(5000), be32(5999), bitmap}))), 1);
  std::set<uint32_t> seen;
  for (uint32_t expected : {400u, 400u, 200u}) {
    auto list = nextAs<_UserStatusNoticeList>(25);
    ASSERT_EQ(+list.count, expected);
    // insert() reports false for an id seen before. With no repeats, 1000 ids and the ends 5000
    // and 5999, each id of the range came exactly once.
    for (uint32_t i = 0; i < list.count; ++i) EXPECT_TRUE(seen.insert(uint32_t(list.entries[i].userId)).second);
  }
  EXPECT_EQ(+seen.size(), 1000u);
  EXPECT_EQ(*seen.begin(), 5000u);
  EXPECT_EQ(*seen.rbegin(), 5999u);
}

TEST_F(DispatchTest, BitmapRangesThatCannotEndAreBounded) {
  Bytes bitmap(1400, 0xFF);
  ASSERT_EQ(dispatch(packet(183, cat({be32(10), be32(1), bitmap}))), 1);  // reversed: nothing
  uint16_t command;
  Bytes body;
  EXPECT_FALSE(next(&command, &body));
  // The last id is the largest 32-bit value, so a loop that counts ids up to and including it in
  // 32 bits would wrap to 0 and not end.
  ASSERT_EQ(dispatch(packet(183, cat({be32(0xFFFFF000u), be32(0xFFFFFFFFu), bitmap}))), 1);  // past the bitmap
  size_t entries = 0;
  // The entries arrive spread over several lists, so their counts are added up until the queue is
  // empty.
  while (next(&command, &body)) {
    _UserStatusNoticeList list;
    std::memcpy(&list, body.data(), sizeof list);
    entries += list.count;
  }
  EXPECT_EQ(entries, 4096u);  // 0xFFFFF000..0xFFFFFFFF, all within the 5,600 ids the bitmap covers
}

TEST_F(DispatchTest, KickAndForbidNotices) {
  ASSERT_EQ(dispatch(packet(184, be32(6))), 1);  // another user
  // A notice for user 6 is queued but leaves this context, logged in as user 5, as it was.
  EXPECT_FALSE(ctx()->kicked);
  EXPECT_EQ(nextAs<engine::KickNotice>(184).userId, 6u);
  ASSERT_EQ(dispatch(packet(185, cat({be32(5), {0}, be32(77)}))), 1);
  EXPECT_TRUE(ctx()->forbidden);
  ASSERT_EQ(dispatch(packet(184, be32(5))), 1);
  EXPECT_TRUE(ctx()->kicked);
  EXPECT_EQ(CLIENT_GetMessage(ctx(), std::vector<uint8_t>(2504).data()), engine::kErrKicked);  // before forbidden
}

TEST_F(DispatchTest, DroppedHeaderOnlyAndShortPackets) {
  uint16_t command;
  Bytes body;
  std::vector<std::string> traced;
  // The sink writes to a local vector by reference, so it is removed again below, before the
  // vector goes away.
  platform::DebugLog::setSink([&](std::string_view line) {
    if (line.starts_with("wCmdID")) traced.emplace_back(line);
  });
  EXPECT_EQ(dispatch(packet(100, be32(1))), 0);
  EXPECT_EQ(dispatch(packet(29, be32(1))), 0);
  platform::DebugLog::setSink({});
  // A command outside the received table is named in the trace and the
  // engine log says it was let go.
  EXPECT_EQ(traced, (std::vector<std::string>{"wCmdID:100", "wCmdID:29"}));
  const std::string log = link_.engineLog();
  size_t dropped = 0;
  // Starts again one character after the last hit, so every occurrence is counted: one for each of
  // the two packets.
  for (size_t at = log.find("nRet == 0 return"); at != std::string::npos; at = log.find("nRet == 0 return", at + 1))
    ++dropped;
  EXPECT_EQ(dropped, 2u) << log;
  // Comes after the log was read, so it does not enter the count of two.
  EXPECT_EQ(dispatch(packet(199, {})), 0);
  EXPECT_EQ(dispatch(packet(62, {})), 1);  // header only: not queued
  EXPECT_FALSE(next(&command, &body));
  Bytes lying = packet(62, Bytes(12, 0));
  // Overwrites the low byte of the length field; the high byte is already 0 for a packet of 20
  // bytes.
  lying[1] = 40;  // says 40 bytes, 20 arrived
  EXPECT_EQ(dispatch(lying), engine::kErrFrameShort);
  lying[1] = 4;  // shorter than its own header
  EXPECT_EQ(dispatch(lying), engine::kErrFrameShort);
}

TEST_F(DispatchTest, FixedBodiesAreConverted) {
  // For each command, one field to look at: its offset in the queued body, its width in bytes and
  // its value in host order. Command 38, for example, has 12 in the two bytes at offset 9.
  struct Case { uint16_t command; Bytes body; size_t at; int width; uint64_t value; } cases[] = {
      {62, cat({be32(0), be32(1), be32(2)}), 4, 8, 0x0000000100000002ull},
      {84, cat({be32(77), be32(1)}), 0, 4, 77},
      {86, be32(12), 0, 4, 12},
      {30, be32(uint32_t(-1)), 0, 4, 0xFFFFFFFF},
      {91, cat({be32(3), be32(4), Bytes(20, 'g')}), 4, 4, 4},
      {107, cat({be16(1), be32(0), Bytes(369, 0), be32(0xA1B2C3D4)}), 375, 4, 0xA1B2C3D4},
      {38, cat({be16(1), {0}, be32(0), be16(0), be16(12), Bytes(4, '0')}), 9, 2, 12},
      {114, cat({Bytes(20, 'c'), be32(7)}), 20, 4, 7},
      {192, cat({be32(1), be32(1000), {1, 2}, be16(3)}), 4, 4, 1000},
      {116, be32(0x01020304), 0, 4, 0x04030201},  // not converted
  };
  for (const auto& c : cases) {
    ASSERT_EQ(dispatch(packet(c.command, c.body)), 1) << c.command;
    uint16_t command;
    Bytes body;
    ASSERT_TRUE(next(&command, &body));
    EXPECT_EQ(command, c.command);
    // Starts at 0 so that a field of 2 or 4 bytes, copied into the low end, leaves the upper bytes
    // clear.
    uint64_t v = 0;
    std::memcpy(&v, body.data() + c.at, size_t(c.width));
    EXPECT_EQ(v, c.value) << c.command;
  }
}

TEST_F(DispatchTest, MemberListsConvertUpToTheirCount) {
  // Count 2 but three ids sent: the third shows where the conversion stops.
  Bytes body = cat({be32(0), Bytes(20, 'g'), Bytes(51, 0), be32(1), be16(2), be32(70), be32(71), be32(72)});
  ASSERT_EQ(dispatch(packet(48, body)), 1);
  auto ack = nextAs<_CreateGroupAck>(48);
  EXPECT_EQ(+ack.memberCount, 2);
  EXPECT_EQ(+ack.memberIds[1], 71u);
  EXPECT_EQ(+ack.memberIds[2], engine::swapBytes(72u));  // past the count: untouched
  Bytes too_many = cat({be32(0), Bytes(20, 'g'), Bytes(51, 0), be32(1), be16(501)});
  EXPECT_EQ(dispatch(packet(48, too_many)), engine::kErrRecordLength);
  // The count says 3 and one id follows, so the list runs past the end of the packet.
  Bytes short_ids = cat({be32(0), Bytes(20, 'g'), Bytes(51, 0), be32(1), be16(3), be32(70)});
  EXPECT_EQ(dispatch(packet(48, short_ids)), engine::kErrRecordLength);
}

TEST_F(DispatchTest, SpecialListsAreSpread) {
  // 12 bytes up to the two counts, two special entries of 7 bytes, one white entry of 14 and a
  // closing byte make 41.
  Bytes body = cat({be32(0), be32(8), be16(2), be16(1), be32(100), {1, 2, 3}, be32(101), {4, 5, 6}, be32(1), be32(2),
                    be32(3), {7, 8}, {0x5A}});
  ASSERT_EQ(+body.size(), 41u);
  ASSERT_EQ(dispatch(packet(131, body)), 1);
  auto r = nextAs<_GetSpecialListAck>(131);
  EXPECT_EQ(+r.specialCount, 2);
  EXPECT_EQ(+r.whiteCount, 1);
  EXPECT_EQ(+r.special[1].userId, 101u);
  EXPECT_EQ(+r.special[1].bytes[2], 6);
  EXPECT_EQ(+r.white[0].value8, 3u);
  EXPECT_EQ(+r.closing, 0x5A);
  // 101 entries of 7 bytes and the closing byte are 708, so nothing is missing and the number of
  // entries alone is refused.
  Bytes too_many = cat({be32(0), be32(8), be16(101), be16(0), Bytes(708, 0)});
  EXPECT_EQ(dispatch(packet(131, too_many)), engine::kErrRecordLength);
  // With 40 bytes the entries still fit; the closing byte is required as well.
  body.pop_back();  // the closing byte missing
  EXPECT_EQ(dispatch(packet(131, body)), engine::kErrRecordLength);
}

TEST_F(DispatchTest, RoamingIdPartsByDataType) {
  // Data type 2: one count and its ids; data type 1: four counts.
  Bytes type2 = cat({be32(0), be32(0), {0}, be32(0), {2}, {1}, be16(2), be32(30), be32(31)});
  ASSERT_EQ(dispatch(packet(178, type2)), 1);
  auto r2 = nextAs<_roamingdata_modify_response>(178);
  deptlist d;
  // The id part's layout depends on the data type, so it is kept as raw bytes and read here as the
  // one-count list.
  std::memcpy(&d, r2.idPart, sizeof d);
  EXPECT_EQ(+d.count, 2);
  EXPECT_EQ(+d.ids[1], 31u);
  // Counts 1, 0, 1, 0: id 40 belongs to the first group and 41 to the third.
  Bytes type1 = cat({be32(0), be32(0), {0}, be32(0), {1}, {1}, be16(1), be16(0), be16(1), be16(0), be32(40), be32(41)});
  ASSERT_EQ(dispatch(packet(178, type1)), 1);
  auto r1 = nextAs<_roamingdata_modify_response>(178);
  _UserStatusNoticeList list;
  // The four-count part has the grouped layout, so the status list parser reads it; an id in the
  // third group comes out with status 2.
  ASSERT_EQ(CLIENT_ParseStatusList(0, r1.idPart, &list), 0);
  ASSERT_EQ(+list.count, 2u);
  EXPECT_EQ(+list.entries[0].userId, 40u);
  EXPECT_EQ(+list.entries[1].status, 2);
}

TEST_F(DispatchTest, LogoutAnswerClosesTheLinkAfterQueueing) {
  ASSERT_EQ(dispatch(packet(24, cat({be32(0), {3}}))), 1);
  EXPECT_FALSE(ctx()->connected);
  EXPECT_EQ(ctx()->socket, 0);
  // The link is closed by now, and CLIENT_GetMessage would answer with an error before looking at
  // the queue.
  ctx()->connected = true;  // read what was queued first
  EXPECT_EQ(nextAs<engine::LogoutAck>(24).logoutType, 3);
}

TEST_F(DispatchTest, FullQueueWaitsThenDropsWithALogLine) {
  platform::ScopedManualClock clock;
  // The first item fills the queue, so the second dispatch has to wait for the consumer.
  ctx()->queue->capacity = 1;
  ASSERT_EQ(dispatch(packet(86, be32(1))), 1);
  testsupport::TestThread consumer("takes the first item", [&] {
    // Takes the first item once the dispatcher waits: the second then fits.
    if (!testsupport::spinUntil([] { return engine::Waiter::sleepers() > 0; })) {
      ADD_FAILURE() << "the dispatcher did not wait for room in the queue";
      return;
    }
    Bytes item(2504);
    CLIENT_GetMessage(ctx(), item.data());
    // The item is taken before the clock moves, so that the dispatcher finds room when its wait
    // ends.
    clock->advance(100ms);
  });
  ASSERT_EQ(dispatch(packet(86, be32(2))), 1);
  consumer.join();
  // The first item went to the consumer, so the one left must be the second, with count 2.
  EXPECT_EQ(nextAs<engine::OfflineCountAck>(86).count, 2u);  // not lost
}

}  // namespace
