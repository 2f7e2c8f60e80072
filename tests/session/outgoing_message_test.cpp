// Outgoing message contents and routes, built without an engine.
#include <gtest/gtest.h>

#include "session/messages/outgoing_message.h"
#include "store/records/conv_record.h"

namespace session {
namespace {

// Checks the bytes a message carries and where it is sent by calling the builders directly and
// comparing their results. The content tests pin fixed offsets, with a long message holding a
// whole file record between its zero prefix and its head. The route test runs a table of
// conversations through the text and file builders. The resend test compares its results with
// those same content builders, so it relies on the layouts checked first.
Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Stops at the first zero byte or at the end of the buffer, so an unterminated field is not
// overrun. The offset must not exceed the size, or the subtraction wraps.
std::string fieldAt(const Bytes& b, size_t at) {
  const char* c = reinterpret_cast<const char*>(b.data() + at);
  return std::string(c, strnlen(c, b.size() - at));
}

TEST(MessageContent, TextFileAndLongLayouts) {
  Bytes text = textMessageContent(0, "abc");
  ASSERT_EQ(text.size(), 13u);
  EXPECT_EQ(Bytes(text.begin(), text.begin() + 10), Bytes(10, 0));
  EXPECT_EQ(Bytes(text.begin() + 10, text.end()), bytesOf("abc"));
  // Type 3 text goes without the 10 zero bytes that type 0 puts in front.
  EXPECT_EQ(textMessageContent(3, "abc"), bytesOf("abc"));

  auto file = fileRecord(1, "a.pdf", "key");
  ASSERT_TRUE(file);
  // 4 bytes of size, a name field of 301 (offsets 4 to 304) and a key field of 41 (305 to 345).
  ASSERT_EQ(file->size(), 346u);
  EXPECT_EQ(Bytes(file->begin(), file->begin() + 4), (Bytes{0, 0, 0, 1}));
  EXPECT_EQ(fieldAt(*file, 4), "a.pdf");
  EXPECT_EQ(fieldAt(*file, 305), "key");

  // An 80-byte head keeps its first 50 bytes; the name is the URL + ".txt".
  auto lng = longMessageContent(7, std::string(80, 'h'), "url1");
  ASSERT_TRUE(lng);
  // 10 zero bytes + the 346-byte record + 50 bytes of head, which therefore starts at 356.
  ASSERT_EQ(lng->size(), 406u);
  EXPECT_EQ(Bytes(lng->begin(), lng->begin() + 10), Bytes(10, 0));
  EXPECT_EQ(fieldAt(*lng, 10 + 4), "url1.txt");
  EXPECT_EQ(fieldAt(*lng, 10 + 305), "url1");
  EXPECT_EQ(std::string(lng->begin() + 356, lng->end()), std::string(50, 'h'));
}

TEST(MessageContent, OversizedFieldsAreCutOnCharacterBoundariesOrRefused) {
  // A long name keeps its extension and ends on a whole character.
  std::string stem;
  for (int i = 0; i < 120; ++i) stem += "名";  // 3 bytes each
  auto file = fileRecord(5, stem + ".docx", "k");
  ASSERT_TRUE(file);
  std::string name = fieldAt(*file, 4);
  EXPECT_LE(name.size(), 300u);
  EXPECT_EQ(name.substr(name.size() - 5), ".docx");
  // The extension takes 5 of the 300 bytes, so at most 98 whole characters (294 bytes) fit in the
  // 295 left.
  EXPECT_EQ((name.size() - 5) % 3, 0u);
  // A key of 41 bytes would be cut into another key: refused.
  EXPECT_TRUE(fileRecord(1, "n", std::string(40, 'k')));
  EXPECT_FALSE(fileRecord(1, "n", std::string(41, 'k')));
  EXPECT_FALSE(longMessageContent(1, "h", std::string(41, 'k')));
  // The head is cut before a character that would not fit.
  std::string head = std::string(49, 'a') + "名";
  // 49 + 3 bytes would pass the limit of 50, so the last character is dropped whole.
  EXPECT_EQ(longMessageHead(head), std::string(49, 'a'));
}

OutgoingHeader header(int32_t type = 0) { return {type, 77, 1700000000, 1}; }

TEST(OutgoingRoute, ByConversationTypeAndKind) {
  struct Case {
    std::string convId;
    int32_t convType;
    bool systemGroup;
    bool fileStyle;
    std::optional<MessageRoute> route;
    uint32_t receiver;
    uint8_t groupKind;
    uint64_t extra;
    uint8_t receipt;
  };
  // For "900|1003" the part after the bar is the receiver and the part before it the extra value;
  // the receipt flag of 1 is then expected as 2.
  const Case cases[] = {
      {"1002", 0, false, false, MessageRoute::Single, 1002, 1, 0, 1},
      {"g1", 1, false, false, MessageRoute::Group, 0, 1, 0, 1},
      {"g1", 1, true, false, MessageRoute::Group, 0, 2, 0, 1},
      {"900|1003", 8, false, false, MessageRoute::Single, 1003, 1, 900, 2},
      {"9001003", 8, false, false, std::nullopt, 0, 0, 0, 0},        // text without "|": not sent
      {"9001003", 8, false, true, MessageRoute::Group, 0, 1, 0, 1},  // a file goes as a group message
      {"g1", 5, false, false, std::nullopt, 0, 0, 0, 0},
      {"g1", 5, false, true, MessageRoute::Group, 0, 1, 0, 1},
      {"10x2", 0, false, false, std::nullopt, 0, 0, 0, 0},  // not a number
      {std::string(20, 'g'), 1, false, false, std::nullopt, 0, 0, 0, 0},  // longer than the group field
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.convId + " type " + std::to_string(c.convType));
    OutgoingConversation conv{c.convId, c.convType, c.systemGroup};
    auto m = c.fileStyle ? fileOutgoing(conv, header(4), 10, "f.txt", "key") : textOutgoing(conv, header(), "hi");
    // Stops the test on a mismatch, so the expected route is present when it is dereferenced
    // below.
    ASSERT_EQ(m.has_value(), c.route.has_value());
    if (!m) continue;
    EXPECT_EQ(m->route, *c.route);
    EXPECT_EQ(m->msgId, 77u);
    EXPECT_EQ(m->time, 1700000000u);
    EXPECT_EQ(m->receiptFlag, c.receipt);
    if (m->route == MessageRoute::Single) {
      EXPECT_EQ(m->receiverId, c.receiver);
      EXPECT_EQ(m->extraValue, c.extra);
    } else {
      EXPECT_EQ(m->groupId, c.convId);
      EXPECT_EQ(m->groupKind, c.groupKind);
    }
  }
}

TEST(OutgoingRoute, ResendTakesEachKindFromTheStoredRecord) {
  ConvRecord r;
  r.conv_id = "1002";
  r.conv_type = 0;
  r.origin_msg_id = 4242;
  r.receiptMsgFlag = 1;
  r.msg_type = 0;
  r.msg_body = "again";
  auto text = resendOutgoing(r, 1800000000, false);
  ASSERT_TRUE(text);
  // The id is the record's origin id, while the time is the one passed in.
  EXPECT_EQ(text->msgId, 4242u);
  EXPECT_EQ(text->time, 1800000000u);
  EXPECT_EQ(text->receiptFlag, 1);
  EXPECT_EQ(text->content, textMessageContent(0, "again"));

  r.msg_type = 4;
  r.msg_body = "filekey";
  r.file_name = "report.pdf";
  r.file_size = "2048";
  auto file = resendOutgoing(r, 1800000000, false);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->content, *fileRecord(2048, "report.pdf", "filekey"));

  // The size and key set for the file above stay in the record; only the name field changes, now
  // holding the head.
  r.msg_type = 7;
  r.file_name = "the head";
  auto lng = resendOutgoing(r, 1800000000, false);
  ASSERT_TRUE(lng);
  EXPECT_EQ(lng->content, *longMessageContent(2048, "the head", "filekey"));

  r.msg_type = 8;
  EXPECT_FALSE(resendOutgoing(r, 1800000000, false));
}

}  // namespace
}  // namespace session
