// Golden bytes of every request builder: the packet as the server decrypts it.
#include <gtest/gtest.h>

#include <functional>

#include "engine_test_util.h"

using namespace enginetest;

namespace {

// Calls the engine's request builders on a linked context and compares the decrypted packets with
// expected bytes. One table-driven test pairs builder calls with their frame type, command and
// body; the other tests cover size limits, refusals before login, the login packet, log lines and
// the layout of message ids. A packet opens with an 8-byte big-endian header: length in 2 bytes,
// command in 2, sequence in 4. A successful build leaves a packet on the link, and nextPacket()
// must take it before a later one can be read. The sequence and message counters are reached
// without a context, so tests peek at or set them right before the call they check.
struct BuilderCase {
  const char* name;
  std::function<int(_ConnCB*)> build;
  uint8_t frame;
  uint16_t command;
  const char* body;  // hex
};

// Skips the 8 header bytes. The subtraction is unsigned, so a packet shorter than 8 bytes would
// wrap to a huge length: callers assert the size first.
std::string bodyHex(const Bytes& packet) { return toHex(packet.data() + 8, packet.size() - 8); }

}  // namespace

TEST(BuildersTest, GoldenBodies) {
  // The default context is logged in as user 5 of company 9, which is where the 00000005 and
  // 00000009 in the expected bodies come from.
  LinkedContext link;
  static const uint32_t three[] = {7, 8, 9};
  // User 5, the type byte 03, then the length byte 3c = 60. The loop adds 50 bytes of 'v' (0x76),
  // so the expected packet carries 50 value bytes for the 60 passed in.
  std::string kModifyBody = "00000005033c";
  for (int i = 0; i < 50; ++i) kModifyBody += "76";
  // User id, "g1" zero-padded to 20 bytes, a zero byte, then "abc" with 48 zero bytes (96 hex
  // digits) to fill a 51-byte name, and 16 as the last word.
  const std::string kRenameBody = "00000005" "6731000000000000000000000000000000000000" "00" "616263" +
                                  std::string(96, '0') + "00000010";
  // The table keeps plain pointers into kModifyBody and kRenameBody, so both strings must be
  // complete before this point and outlive the loop below.
  std::vector<BuilderCase> cases = {
      {"logout", [](_ConnCB* c) { return CLIENT_Logout(c, 3, 0); }, 103, 23, "00000005 03 00 00"},
      {"heartbeat", [](_ConnCB* c) { return CLIENT_SendAlive(c); }, 103, 27, "00000005"},
      {"check time", [](_ConnCB* c) { return CLIENT_CheckTime(c, 0x01020304); }, 103, 83, "01020304"},
      {"offline count", [](_ConnCB* c) { return CLIENT_GetOfflineMsgNum(c, 2); }, 103, 85, "00000005 02"},
      {"unread", [](_ConnCB* c) { return CLIENT_SendUnreadCount(c, 17); }, 103, 115, "00000005 00000011"},
      {"recv ack", [](_ConnCB* c) { return CLIENT_SendMsgRecvAck(c, 0x0102030405060708ull, 9); }, 103, 64,
       "00000005 0102030405060708 00000009"},
      {"read notice", [](_ConnCB* c) { return CLIENT_SendMsgReadNotice(c, 77, 0x1122334455667788ull, 1, 1375100001); },
       103, 73, "00000005 0000004d 1122334455667788 01 51f65c61"},
      {"text message",
       [](_ConnCB* c) {
         // Ten zero bytes come before "hi", so the content length is 12 (000c) and a builder that
         // stopped at the first zero byte would send nothing of it.
         uint8_t content[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'h', 'i'};
         return CLIENT_SendSMSEx(c, 8, 0, content, 12, 0xAABBCCDD00112233ull, 1375100001, 0, 0, 0, 1, 0);
       },
       103, 61,
       "00000005 00000008 " "0000000000000000000000000000000000000000" " aabbccdd00112233 00 00 00 01"
       " 0000000000000000 51f65c61 00 00 000c 00000000000000000000 6869"},
      {"group message",
       [](_ConnCB* c) {
         uint8_t content[1] = {'x'};
         // The group id has 22 characters but its field has 20 bytes: the first 19 are sent,
         // followed by a zero byte, and the call still succeeds.
         return CLIENT_SendGroupSMS(c, "g123456789012345678901", 0, content, 1, 1, 2, 2, 0, 0, 0);
       },
       103, 61,
       "00000005 00000000 67313233343536373839303132333435363738 00 0000000000000001 02 00 00 00"
       " 0000000000000000 00000002 00 00 0001 78"},
      {"modify info 60 bytes",
       [](_ConnCB* c) { return CLIENT_ModifyUserInfo(c, 3, 60, std::string(60, 'v').c_str()); }, 103, 29,
       kModifyBody.c_str()},
      {"dept list", [](_ConnCB* c) { return CLIENT_GetDeptList(c, 100, 2); }, 103, 37, "00000005 00000009 02 00000064"},
      {"user list", [](_ConnCB* c) { return CLIENT_GetUserList(c, 1, 2); }, 103, 41, "00000005 00000009 02 00000001"},
      {"user dept list", [](_ConnCB* c) { return CLIENT_GetUserDeptList(c, 2, 2); }, 103, 43, "00000005 00000009 02 00000002"},
      {"areas", [](_ConnCB* c) { return CLIENT_GetOrgAttrInfo(c, 121, 3, 2); }, 103, 121, "00000005 00000009 02 00000003"},
      {"avatars", [](_ConnCB* c) { return CLIENT_SyncUserLogo(c, 4, 2); }, 105, 159, "00000005 00000009 02 00000004"},
      {"user info", [](_ConnCB* c) { return CLIENT_GetUserInfo(c, 42, 1); }, 103, 45, "0000002a 00000001"},
      {"org sync type",
       [](_ConnCB* c) {
         // The record holds just what follows the user and company ids in the body; those two are
         // taken from the context.
         engine::OrgSyncTypeRecord r{2, 0, 1, 1, 0, 10, 11, 0};
         return CLIENT_GetOrgSyncType(c, &r);
       },
       103, 106, "00000005 00000009 02 00 01 01 00 0000000a 0000000b 00000000"},
      {"group info", [](_ConnCB* c) { return CLIENT_GetGroupInfo(c, "g1"); }, 103, 55,
       "00000005 6731000000000000000000000000000000000000"},
      {"quit group", [](_ConnCB* c) { return CLIENT_QuitGroup(c, "g1"); }, 103, 89,
       "00000005 6731000000000000000000000000000000000000"},
      {"remove three members", [](_ConnCB* c) { return CLIENT_ModifyGroupMember(c, "g1", three, 3, 1, 16); }, 103, 57,
       "00000005 6731000000000000000000000000000000000000 01 00000010 0003 00000007 00000008 00000009"},
      {"rename group", [](_ConnCB* c) { return CLIENT_ModifyGroup(c, "g1", "abc", 0, 16); }, 103, 51,
       kRenameBody.c_str()},
      {"system groups", [](_ConnCB* c) { return CLIENT_SyncSystemGroup(c, 99); }, 103, 81, "00000005 00000063"},
      {"receive flag", [](_ConnCB* c) { return CLIENT_SetConvRecvFlag(c, "c1", 1); }, 103, 113,
       "6331000000000000000000000000000000000000 00000005 00000001"},
      {"clean org ack", [](_ConnCB* c) { return CLIENT_SendCleanOrgAck(c, 1000, 2); }, 103, 193,
       "00000005 000003e8 02"},
      {"status query",
       [](_ConnCB* c) {
         // Unlike the org sync record, this one carries its own company and user ids. Count 2
         // decides how many ids are sent: the body ends after 70 (0x46) and 71 (0x47).
         engine::StatusQuery q{};
         q.companyId = 9;
         q.clientType = 2;
         q.userId = 5;
         q.kind = 3;
         q.count = 2;
         q.ids[0] = 70;
         q.ids[1] = 71;
         return CLIENT_GetUserStatus(c, &q);
       },
       105, 182, "00000009 02 00000005 03 0002 00000046 00000047"},
      {"roaming sync",
       [](_ConnCB* c) {
         engine::SyncUserDataRecord r{9, 5, 2, 1, 123};
         return CLIENT_SyncUserData(c, &r);
       },
       103, 175, "00000009 00000005 02 01 0000007b"},
      {"roaming change three ids",
       [](_ConnCB* c) {
         // Value-initialised, so fields not assigned below are zero. The count of 3 is sent as two
         // bytes, 0003, followed by exactly three ids.
         engine::ModifyUserDataRecord r{};
         r.userId = 5;
         r.clientType = 2;
         r.dataType = 1;
         r.updateType = 1;
         r.count = 3;
         r.ids[0] = 1;
         r.ids[1] = 2;
         r.ids[2] = 3;
         return CLIENT_ModifyUserData(c, &r);
       },
       103, 177, "00000005 00000000 02 01 01 0003 00000001 00000002 00000003"},
      {"robots",
       [](_ConnCB* c) {
         engine::SyncRobotRecord r{9, 5, 2, 0, 8};
         return CLIENT_SyncRobotInfo(c, &r);
       },
       103, 190, "00000009 00000005 02 00 00000008"},
  };
  for (const auto& c : cases) {
    // Must be read before the build, which uses up this number; the header is compared with it
    // below.
    const uint32_t sequence = engine::peekSequence();
    ASSERT_EQ(+c.build(link.ctx()), 0) << c.name;
    Bytes p = link.nextPacket();
    // An assertion rather than an expectation: the header loads and bodyHex() below would read
    // past a shorter packet.
    ASSERT_GE(+p.size(), 8u) << c.name;
    EXPECT_EQ(+link.lastType(), c.frame) << c.name;
    // The length field counts the whole packet, its own 8-byte header included.
    EXPECT_EQ(engine::loadBe16(p.data()), p.size()) << c.name;
    EXPECT_EQ(engine::loadBe16(p.data() + 2), c.command) << c.name;
    EXPECT_EQ(engine::loadBe32(p.data() + 4), sequence) << c.name;
    // Passing the expected text through hex() and toHex() puts both sides in the same form,
    // whatever spacing the table uses.
    EXPECT_EQ(bodyHex(p), toHex(hex(c.body))) << c.name;
  }
}

TEST(BuildersTest, PacketLengthsAndLimits) {
  LinkedContext link;
  // One more than the limit of 500, so that even the refused call is given an array as long as its
  // count says.
  std::vector<uint32_t> members(501, 1);
  std::string name50(50, 'n');
  EXPECT_EQ(CLIENT_CreateGroup(link.ctx(), "g", name50.c_str(), 50, members.data(), 500, 1), 0);
  // 500 ids of 4 bytes are 2000 of the 2089 bytes; the header takes 8 and the other fields 81.
  EXPECT_EQ(+link.nextPacket().size(), 2089u);
  EXPECT_EQ(CLIENT_CreateGroup(link.ctx(), "g", name50.c_str(), 50, members.data(), 501, 1), engine::kErrTooLong);
  // 51 characters are refused although the name field is 51 bytes wide: the last byte is kept for
  // the terminating zero.
  EXPECT_EQ(CLIENT_CreateGroup(link.ctx(), "g", std::string(51, 'n').c_str(), 51, members.data(), 1, 1),
            engine::kErrTooLong);
  EXPECT_EQ(CLIENT_CreateGroup(link.ctx(), "g", nullptr, 0, members.data(), 1, 1), engine::kErrInvalidArgument);
  std::vector<uint8_t> content(1801, 'c');
  EXPECT_EQ(CLIENT_SendSMSEx(link.ctx(), 1, 0, content.data(), 1800, 1, 1, 0, 0, 0, 0, 0), 0);
  // 64 is the 8-byte header plus the 56 fixed bytes that stand before the content, as in the text
  // message case above.
  EXPECT_EQ(+link.nextPacket().size(), 64u + 1800u);
  EXPECT_EQ(CLIENT_SendSMSEx(link.ctx(), 1, 0, content.data(), 1801, 1, 1, 0, 0, 0, 0, 0), engine::kErrTooLong);
  EXPECT_EQ(CLIENT_SendGroupSMS(link.ctx(), nullptr, 0, content.data(), 1, 1, 1, 1, 0, 0, 0),
            engine::kErrInvalidArgument);
  // The conversation id also has a 20-byte field, but here 20 characters give an error instead of
  // being cut as a group id is in a group send.
  EXPECT_EQ(CLIENT_SetConvRecvFlag(link.ctx(), std::string(20, 'c').c_str(), 1), engine::kErrTooLong);
  EXPECT_EQ(CLIENT_SyncUserData(link.ctx(), nullptr), engine::kErrInvalidArgument);
  EXPECT_EQ(CLIENT_NotifyLogoChange(link.ctx(), nullptr), engine::kErrInvalidArgument);
  engine::LogoChangeRecord logo{};
  logo.userId = 5;
  logo.fieldType = 7;
  logo.userCount = 2;
  logo.userIds[0] = 0x01020304;
  logo.userIds[1] = 6;
  logo.userIds[2] = 0x0A0B0C0D;  // past the count: left as it is
  EXPECT_EQ(CLIENT_NotifyLogoChange(link.ctx(), &logo), 0);
  Bytes p = link.nextPacket();
  ASSERT_EQ(+p.size(), 306u);
  // From offset 56 of the body: the count byte, then the ids. The two counted ids are big-endian;
  // the third, 0x0A0B0C0D, keeps the little-endian order it has in memory.
  EXPECT_EQ(toHex(p.data() + 8 + 56, 13), "02" "01020304" "00000006" "0d0c0b0a");
}

// Without a context the answer is kErrNoContext; with one that has not logged in, kErrNotLoggedIn.
TEST(BuildersTest, ContractBeforeLoginAndWithoutContext) {
  LinkedContext link(false);
  EXPECT_EQ(CLIENT_SendAlive(nullptr), engine::kErrNoContext);
  EXPECT_EQ(CLIENT_SendAlive(link.ctx()), engine::kErrNotLoggedIn);
  EXPECT_EQ(CLIENT_GetDeptList(link.ctx(), 0, 2), engine::kErrNotLoggedIn);
  EXPECT_EQ(CLIENT_QuitGroup(link.ctx(), "g"), engine::kErrNotLoggedIn);
}

TEST(BuildersTest, LoginPacketAndItsLimits) {
  LinkedContext link(false);
  const uint8_t mac[6] = {'m', 'a', 'c', 0, 0, 0};
  ASSERT_EQ(CLIENT_Login(link.ctx(), "abc", "secret", 2, "1.01.001", mac, ""), 0);
  Bytes p = link.nextPacket();
  EXPECT_EQ(+link.lastType(), 101);
  // 8 header bytes and 48 of body: version 20, a length byte with "abc" 4, client type 1, password
  // 16, mac 6, and a zero length byte for the empty last text.
  ASSERT_EQ(+p.size(), 56u);
  EXPECT_EQ(engine::loadBe16(p.data() + 2), 21);
  EXPECT_EQ(bodyHex(p), toHex(hex("312e30312e30303100000000000000000000000003616263" "02"
                                  "73656372657400000000000000000000" "6d6163000000" "00")));
  EXPECT_EQ(CLIENT_Login(nullptr, "a", "b", 2, "", nullptr, nullptr), engine::kErrInvalidArgument);
  EXPECT_EQ(CLIENT_Login(link.ctx(), "a", nullptr, 2, "", nullptr, nullptr), engine::kErrInvalidArgument);
  // 33 characters are one too many for the account, and 17 for the password, whose field in the
  // packet has 16 bytes.
  EXPECT_EQ(CLIENT_Login(link.ctx(), std::string(33, 'a').c_str(), "p", 2, "", nullptr, nullptr), engine::kErrTooLong);
  EXPECT_EQ(CLIENT_Login(link.ctx(), "a", std::string(17, 'p').c_str(), 2, "", nullptr, nullptr), engine::kErrTooLong);
  // Logged in already: the answer is 0 and no login packet is built (a
  // re-sent one would answer 0 too).
  link.ctx()->loggedIn = true;
  // An unchanged sequence is the proof that no packet was built, since the return value alone
  // cannot tell.
  const uint32_t sequence = engine::peekSequence();
  EXPECT_EQ(CLIENT_Login(link.ctx(), "abc", "secret", 2, "1", mac, ""), 0);
  EXPECT_EQ(engine::peekSequence(), sequence);
  // The flag has to be cleared first: a logged-in context answers 0 before the key is looked at.
  link.ctx()->loggedIn = false;
  engine::setRsaKey(0, 0);  // an unreadable key file
  EXPECT_EQ(CLIENT_Login(link.ctx(), "abc", "secret", 2, "1", mac, ""), engine::kErrNoRsaKey);
}

// A single chat's send leaves its line in the engine log with the sequence
// and length it used; a group send writes none.
TEST(BuildersTest, OnlyTheSingleChatSendWritesItsLogLine) {
  LinkedContext link;
  const uint8_t hi[2] = {'h', 'i'};
  // The group send comes first, while the log cannot yet hold a line from a single send.
  ASSERT_EQ(CLIENT_SendGroupSMS(link.ctx(), "g1", 0, hi, 2, 1, 1, 1, 0, 0, 0), 0);
  // Takes the group packet off the link, so that the next one read belongs to the single send.
  link.nextPacket();
  EXPECT_EQ(link.engineLog().find("CLIENT_SendSMSEx"), std::string::npos) << link.engineLog();
  const uint32_t sequence = engine::peekSequence();
  ASSERT_EQ(CLIENT_SendSMSEx(link.ctx(), 8, 0, hi, 2, 1, 1, 0, 0, 0, 0, 0), 0);
  const Bytes p = link.nextPacket();
  // Built from the packet that really arrived: with 2 content bytes its length is 64 + 2 = 66.
  const std::string line = "CLIENT_SendSMSEx cmd=CMD_SENDMSG, seq= " + std::to_string(sequence) +
                           ", length=" + std::to_string(p.size()) + " [Succeed]";
  EXPECT_NE(link.engineLog().find(line), std::string::npos) << link.engineLog();
}

TEST(BuildersTest, LoginSecretsNeverReachTheLog) {
  LinkedContext link(false);
  ASSERT_EQ(CLIENT_Login(link.ctx(), "abc", "TopSecret1", 2, "1", nullptr, "tok"), 0);
  link.nextPacket();
  // The marker shows that the log was written and found; on an empty log the two searches for
  // secrets would succeed without proving anything.
  CLIENT_Log(link.ctx(), "marker");
  std::string log;
  for (const auto& e : std::filesystem::directory_iterator(link.dir().path()))
    if (e.path().extension() == ".log") log += testsupport::readFile(e.path());
  EXPECT_NE(+log.find("marker"), std::string::npos);
  EXPECT_EQ(+log.find("TopSecret1"), std::string::npos);
  EXPECT_EQ(+log.find(link.key()), std::string::npos);
}

TEST(MessageIdTest, LayoutAndCounter) {
  engine::setMessageCounterForTesting(0);
  // Client type 2 << 61, user 5 << 37, seconds since 1375100000 (here 1) << 8, and counter 1 add
  // up to this value.
  EXPECT_EQ(CLIENT_NewMsgId(5, 2, 1375100001), 4611686705622155521ull);
  // The low byte runs from 0 to 249: from 248 the next ids carry 249, 0 and 1.
  engine::setMessageCounterForTesting(248);
  EXPECT_EQ(CLIENT_NewMsgId(5, 2, 1375100001) & 0xFF, 249u);
  EXPECT_EQ(CLIENT_NewMsgId(5, 2, 1375100001) & 0xFF, 0u);  // the 250th
  EXPECT_EQ(CLIENT_NewMsgId(5, 2, 1375100001) & 0xFF, 1u);
  // Each part is one its field cannot hold: type 10 leaves 2, the user id loses its top bit, and
  // 2^29 + 3 seconds leave 3.
  const uint64_t id = CLIENT_NewMsgId(0x1ABCDEF, 10, 1375100000 + (1u << 29) + 3);
  EXPECT_EQ(id >> 61, 2u);                  // client type mod 8
  EXPECT_EQ((id >> 37) & 0xFFFFFF, 0xABCDEFu);  // low 24 bits of the user id
  EXPECT_EQ((id >> 8) & 0x1FFFFFFF, 3u);    // seconds mod 2^29
}
