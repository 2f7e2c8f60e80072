// The receive road's pure steps: the engine record as a notice, the
// conversation, the record states and the record dictionaries.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/commands/message.h"
#include "session/messages/received_message.h"

namespace session {
namespace {

// Hand-built engine records go through msgNoticeOf, and the resulting notices through
// receivedConvId, receivedStates and receivedRecords, with each result checked as plain values.
// The builders below lay bytes at the offsets msgNoticeOf reads from, so an offset changed on one
// side must change on the other. Neither a server nor a store takes part, and the tests share
// nothing but these builders and the ids: kMe is the user's own id, 1002 the peer.
constexpr int32_t kMe = 1001;

// The record starts zeroed, so whatever follows the copied content reads as zero bytes. The copy
// has no bound of its own: content must fit the record's content field.
_MSGNotice engineRecord(int8_t type, const std::vector<uint8_t>& content) {
  _MSGNotice r{};
  r.senderId = 1002;
  r.receiverId = kMe;
  r.messageId = 9000000000123ULL;
  r.messageType = type;
  r.time = 1700000000;
  r.netId = 55;
  r.groupTime = 12;
  r.contentLength = static_cast<uint16_t>(content.size());
  // The data pointer of an empty vector may be null, which memcpy must not be given even for zero
  // bytes.
  if (!content.empty()) std::memcpy(r.content, content.data(), content.size());
  return r;
}

// Text starts at byte 10 of the content; the ten bytes before it stay zero. "hello" thus makes 15
// bytes of content.
std::vector<uint8_t> text(const std::string& t) {
  std::vector<uint8_t> c(10 + t.size(), 0);
  if (!t.empty()) std::memcpy(c.data() + 10, t.data(), t.size());
  return c;
}

// Layout of a file's content: size in bytes 0 to 3, name from byte 4, key from byte 305, 346 bytes
// in total. The zero fill ends both strings, so a name may take at most 300 bytes to keep a zero
// before the key.
std::vector<uint8_t> fileContent(uint32_t size, const std::string& name, const std::string& key) {
  std::vector<uint8_t> c(346, 0);
  // Most significant byte first: 900 is 0x384 and becomes 0, 0, 3, 0x84.
  for (int i = 0; i < 4; ++i) c[static_cast<size_t>(i)] = static_cast<uint8_t>(size >> (24 - 8 * i));
  std::memcpy(c.data() + 4, name.data(), name.size());
  std::memcpy(c.data() + 305, key.data(), key.size());
  return c;
}

TEST(ReceivedMessage, EngineRecordBecomesANoticeOfEachKind) {
  auto t = msgNoticeOf(engineRecord(0, text("hello")));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->msgBody, "hello");
  EXPECT_EQ(t->msgId, 9000000000123LL);
  EXPECT_EQ(t->netID, 55);
  EXPECT_EQ(t->msgGroupTime, "12");

  auto f = msgNoticeOf(engineRecord(4, fileContent(3, "a.pdf", "k4")));
  ASSERT_TRUE(f);
  EXPECT_EQ(f->fileSize, 3);
  EXPECT_EQ(f->fileName, "a.pdf");
  EXPECT_EQ(f->msgBody, "k4");

  // Kind 7 puts ten bytes before the file header and its text after it. The text "head" ends up as
  // fileName and the key as msgBody, so the header's own name "k7.txt" does not show in the fields
  // checked here.
  std::vector<uint8_t> lng(10, 0);
  auto header = fileContent(900, "k7.txt", "k7");
  lng.insert(lng.end(), header.begin(), header.end());
  for (char c : std::string("head")) lng.push_back(static_cast<uint8_t>(c));
  auto l = msgNoticeOf(engineRecord(7, lng));
  ASSERT_TRUE(l);
  EXPECT_EQ(l->msgBody, "k7");
  EXPECT_EQ(l->fileName, "head");
  EXPECT_EQ(l->fileSize, 900);

  // A record without content gives no notice, so callers must test the result before they use it.
  EXPECT_FALSE(msgNoticeOf(engineRecord(0, {})));
  // A length field beyond the content area reads no further than the area.
  _MSGNotice big = engineRecord(0, text("x"));
  big.contentLength = 0xffff;
  auto b = msgNoticeOf(big);
  ASSERT_TRUE(b);
  // The zeros behind the "x" are not part of the body, although the length field claims 65535
  // bytes.
  EXPECT_EQ(b->msgBody, "x");
}

TEST(ReceivedMessage, FileFieldsAreReadAtTheirPlacesWhateverTheContentLength) {
  // A picture whose length covers only the size and the name still carries
  // its file key at byte 305 of the content field.
  _MSGNotice r = engineRecord(1, fileContent(2048, "photo.jpg", "pic-key"));
  // 20 bytes are the 4 of the size and 16 of the name, far short of the key.
  r.contentLength = 20;
  auto n = msgNoticeOf(r);
  ASSERT_TRUE(n);
  EXPECT_EQ(n->msgBody, "pic-key");
  EXPECT_EQ(n->fileName, "photo.jpg");
  EXPECT_EQ(n->fileSize, 2048);
  // Texts that run to the length still stop there.
  _MSGNotice t = engineRecord(0, text("hello world"));
  // 15 is the ten leading bytes plus five characters, which cuts "hello world" to "hello".
  t.contentLength = 15;
  EXPECT_EQ(msgNoticeOf(t)->msgBody, "hello");
}

TEST(ReceivedMessage, ConversationAndStates) {
  MsgNotice n;
  n.senderId = 1002;
  n.rcvId = kMe;
  // A one-to-one conversation is named after the other side: the sender for an incoming message,
  // the receiver for one the user sent.
  EXPECT_EQ(receivedConvId(n, kMe), "1002");
  n.senderId = kMe;
  n.rcvId = 1003;
  EXPECT_EQ(receivedConvId(n, kMe), "1003");  // sent from the user's other device
  ReceivedStates own = receivedStates(n, kMe, false);
  EXPECT_EQ(own.readFlag, 0);
  EXPECT_EQ(own.msgFlag, 0);
  n.isGroup = 1;
  n.groupId = "g77";
  EXPECT_EQ(receivedConvId(n, kMe), "g77");
  n.isGroup = 3;
  // A group kind of 3 gives an empty conversation id even though groupId is still set.
  EXPECT_EQ(receivedConvId(n, kMe), "");

  // With the peer as sender again, the message counts as incoming, which the msgFlag of 1 below
  // shows.
  n.senderId = 1002;
  struct Case {
    int32_t mode;
    bool muted;
    int32_t read;
    bool alert;
  };
  // msgTotal picks the states: 0 gives read 1 with an alert, 1 gives read 1 without one, 2 gives
  // read 0 without one. Muting takes away the alert of mode 0 and leaves its read flag alone.
  for (Case c : {Case{0, false, 1, true}, Case{1, false, 1, false}, Case{2, false, 0, false}, Case{0, true, 1, false}}) {
    n.msgTotal = c.mode;
    ReceivedStates s = receivedStates(n, kMe, c.muted);
    EXPECT_EQ(s.readFlag, c.read) << c.mode;
    EXPECT_EQ(s.msgFlag, 1);
    EXPECT_EQ(s.alert, c.alert) << c.mode << c.muted;
  }
}

TEST(ReceivedMessage, TextWithAPictureTokenBecomesThreeNumberedRecords) {
  auto n = msgNoticeOf(engineRecord(0, text("look [#sunset.jpg] nice")));
  ASSERT_TRUE(n);
  auto records = receivedRecords(*n, "1002", receivedStates(*n, kMe, false), kMe);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0]["msg_type"], "0");
  EXPECT_EQ(records[0]["msg_body"], "look ");
  // The pieces count down, so the first one carries the total, 3, and the last one 1.
  EXPECT_EQ(records[0]["origin_msg_id"], "9000000000123|3");
  EXPECT_EQ(records[1]["msg_type"], "1");
  EXPECT_EQ(records[1]["msg_body"], "sunset");
  EXPECT_EQ(records[1]["file_name"], "sunset.jpg");
  EXPECT_EQ(records[1]["origin_msg_id"], "9000000000123|2");
  // A picture cut out of a text lacks this field, while a picture message of its own has it set to
  // "1".
  EXPECT_FALSE(records[1].contains("is_set_redstate"));
  EXPECT_EQ(records[2]["msg_body"], " nice");
  EXPECT_EQ(records[2]["origin_msg_id"], "9000000000123|1");
  for (const auto& r : records) {
    EXPECT_EQ(r["conv_id"], "1002");
    EXPECT_EQ(r["emp_id"], "1002");
    EXPECT_EQ(r["read_flag"], "1");
    EXPECT_EQ(r["send_flag"], "1");
    EXPECT_EQ(r["msg_time"], "1700000000");
    EXPECT_EQ(r["rcv_msg_id"], 9000000000123LL);
    EXPECT_EQ(r["rcv_net_id"], 55);
  }
  // A token without a name still uses up its number.
  auto skipped = msgNoticeOf(engineRecord(0, text("a[#.png]b")));
  auto two = receivedRecords(*skipped, "1002", {}, kMe);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0]["origin_msg_id"], "9000000000123|3");
  EXPECT_EQ(two[1]["origin_msg_id"], "9000000000123|1");
}

TEST(ReceivedMessage, FileStyleRecordsAndPeerFileNamesStayInsideTheirFolder) {
  auto pic = msgNoticeOf(engineRecord(1, fileContent(10, "ignored", "picKey")));
  auto p = receivedRecords(*pic, "1002", {}, kMe);
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0]["msg_body"], "picKey");
  // A picture's file name is built from its key; the name sent along, "ignored", is not used.
  EXPECT_EQ(p[0]["file_name"], "picKey.png");
  EXPECT_EQ(p[0]["is_set_redstate"], "1");
  // A message that gives a single record keeps the bare id, without a "|" and number.
  EXPECT_EQ(p[0]["origin_msg_id"], "9000000000123");

  auto hostile = msgNoticeOf(engineRecord(4, fileContent(10, "../../etc/passwd", "../k")));
  auto h = receivedRecords(*hostile, "1002", {}, kMe);
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0]["msg_body"], "../k");  // the key is opaque and kept
  // Each slash becomes an underscore, so the peer's name stays one path component and cannot lead
  // out of the folder.
  EXPECT_EQ(h[0]["file_name"], ".._.._etc_passwd");
  auto hostilePic = msgNoticeOf(engineRecord(1, fileContent(10, "", "../../x")));
  // The picture's name comes from its key, so the key needs the same replacement when it serves as
  // a file name.
  EXPECT_EQ(receivedRecords(*hostilePic, "1002", {}, kMe)[0]["file_name"], ".._.._x.png");
  auto token = msgNoticeOf(engineRecord(0, text("[#../up.png]")));
  EXPECT_EQ(receivedRecords(*token, "1002", {}, kMe)[0]["file_name"], ".._up.png");

  // An empty key or a kind without content gives no record.
  EXPECT_TRUE(receivedRecords(*msgNoticeOf(engineRecord(4, fileContent(1, "n", ""))), "1002", {}, kMe).empty());
  EXPECT_TRUE(receivedRecords(*msgNoticeOf(engineRecord(5, text("x"))), "1002", {}, kMe).empty());
}

}  // namespace
}  // namespace session
