// Messages, presence and directory pages between the engine and the test server.
#include "e2e_support.h"

namespace e2e {
namespace {

// Builds message content as ten zero bytes followed by the text, with no terminator. "hi" gives 12
// bytes, and whoever reads the text back has to start at offset 10 and take its length from the
// content length.
std::vector<uint8_t> textContent(const std::string& text) {
  std::vector<uint8_t> c(10 + text.size(), 0);
  std::memcpy(c.data() + 10, text.data(), text.size());
  return c;
}

// Follows one message out and back. The acknowledgement, matched by id, comes from the client's
// queue, while the fields as sent come from the server's own record of the request, so both ends
// of the link are compared with the same values.
TEST_F(EngineE2E, MessageSentIsAcknowledgedAndTheRobotsAnswerIsQueued) {
  // Declared ahead of the context and therefore destroyed after it, even when an ASSERT leaves the
  // test early.
  ClockPump pump(clock.clock(), 100ms);
  auto ctx = newContext();
  ASSERT_TRUE(connectAndLogin(ctx.get()));
  // A fixed time goes both into the message id and into the request, so the time the server
  // records can be compared exactly.
  uint32_t now = 1375100001;
  uint64_t id = CLIENT_NewMsgId(1001, 2, now);
  auto content = textContent("hi");
  ASSERT_EQ(CLIENT_SendSMSEx(ctx.get(), 1002, 0, content.data(), static_cast<uint16_t>(content.size()), id, now,
                             0, 0, 0, 1, 0),
            0);
  auto ack = waitItem(ctx.get(), 62);
  ASSERT_TRUE(ack);
  EXPECT_EQ(copyOf(ack->body<_SendMSGAck>().result), 0);
  EXPECT_EQ(copyOf(ack->body<_SendMSGAck>().messageId), id);
  auto sent = im().requests().waitFor(61, kWait);
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->fields["senderId"], 1001);
  EXPECT_EQ(sent->fields["receiverId"], 1002);
  EXPECT_EQ(sent->fields["msgId"], id);
  EXPECT_EQ(sent->fields["time"], now);
  EXPECT_EQ(sent->fields["receiptFlag"], 1);
  EXPECT_EQ(sent->fields["text"], "hi");
  // The packet header is 8 bytes, which leaves a body of 68: the 12 bytes of content and 56 for
  // everything else. A field added, dropped or resized in the request shows up here.
  EXPECT_EQ(sent->body.size() + 8, 76u);

  // The echo robot answers; the answer waits in the queue as item 63.
  auto echo = textContent("echo this");
  ASSERT_EQ(CLIENT_SendSMSEx(ctx.get(), 1005, 0, echo.data(), static_cast<uint16_t>(echo.size()),
                             CLIENT_NewMsgId(1001, 2, now), now, 0, 0, 0, 0, 0),
            0);
  auto answer = waitItem(ctx.get(), 63);
  ASSERT_TRUE(answer);
  auto notice = answer->body<_MSGNotice>();
  EXPECT_EQ(copyOf(notice.senderId), 1005u);
  EXPECT_EQ(copyOf(notice.receiverId), 1001u);
  // Must hold before the text is read: 10 leading bytes and the 9 letters of "echo this" make 19.
  // ASSERT rather than EXPECT, so that a shorter answer ends the test before the next line reads
  // those bytes.
  ASSERT_EQ(copyOf(notice.contentLength), echo.size());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(notice.content) + 10, 9), "echo this");

  // One content of 1,801 bytes is refused by the call itself, with an error code instead of a
  // queued item.
  std::vector<uint8_t> tooLong(1801, 'x');
  EXPECT_EQ(CLIENT_SendSMSEx(ctx.get(), 1002, 0, tooLong.data(), 1801, id, now, 0, 0, 0, 0, 0), engine::kErrTooLong);
  ctx = CLIENT_UnInit(std::move(ctx));
  // Two requests, "hi" and "echo this": the refused message must not have reached the server.
  EXPECT_EQ(im().requests().count(61), 2u);
}

TEST_F(EngineE2E, PushedMessageIsQueuedInHostOrderAndAcknowledged) {
  ClockPump pump(clock.clock(), 100ms);
  auto ctx = newContext();
  ASSERT_TRUE(connectAndLogin(ctx.get()));
  imserver::MsgNotice n;
  n.senderId = 7;
  n.receiverId = 9;
  // The id needs 63 bits, so a value cut to 32 bits or passed through a double would no longer
  // compare equal, neither in the queued notice nor in the acknowledgement.
  n.msgId = 4611686705622155521ULL;
  n.convKind = 4;
  n.time = 1375100001;
  n.netId = 3131;
  n.offlineTotal = 2;
  n.content = imserver::textContent("pushed");
  ASSERT_TRUE(im().pushMessage(n));
  auto item = waitItem(ctx.get(), 63);
  ASSERT_TRUE(item);
  auto notice = item->body<_MSGNotice>();
  // Kind 4 becomes a group message (1) with sender and receiver exchanged.
  EXPECT_EQ(copyOf(notice.conversationKind), 1);
  EXPECT_EQ(copyOf(notice.senderId), 9u);
  EXPECT_EQ(copyOf(notice.receiverId), 7u);
  EXPECT_EQ(copyOf(notice.messageId), 4611686705622155521ULL);
  EXPECT_EQ(copyOf(notice.time), 1375100001u);
  EXPECT_EQ(copyOf(notice.netId), 3131u);
  EXPECT_EQ(copyOf(notice.offlineTotal), 2);
  // The 6 letters of "pushed" after 10 leading bytes.
  EXPECT_EQ(copyOf(notice.contentLength), 16);
  // Id and net id are taken from the queued notice, not from the message pushed above, so the
  // server's record proves the whole round trip. The user id is not an argument; the server must
  // still see 1001, the user logged in, and neither 7 nor 9.
  ASSERT_EQ(CLIENT_SendMsgRecvAck(ctx.get(), copyOf(notice.messageId), copyOf(notice.netId)), 0);
  auto ack = im().requests().waitFor(64, kWait);
  ASSERT_TRUE(ack);
  EXPECT_EQ(ack->fields["userId"], 1001);
  EXPECT_EQ(ack->fields["msgId"], 4611686705622155521ULL);
  EXPECT_EQ(ack->fields["netId"], 3131);
  ctx = CLIENT_UnInit(std::move(ctx));
}

TEST_F(EngineE2E, PresenceInBothFormsBecomesStatusLists) {
  ClockPump pump(clock.clock(), 100ms);
  auto ctx = newContext();
  ASSERT_TRUE(connectAndLogin(ctx.get()));
  // Four groups, the third of them empty, are flattened into one list in group order. The empty
  // group adds no entry, so 1005 from the fourth group lands at index 3.
  ASSERT_TRUE(im().pushGroupedStatus({std::vector<uint32_t>{1002}, {1003, 1004}, {}, {1005}}));
  auto grouped = waitItem(ctx.get(), 25);
  ASSERT_TRUE(grouped);
  auto list = grouped->body<_UserStatusNoticeList>();
  ASSERT_EQ(copyOf(list.count), 4u);
  EXPECT_EQ(copyOf(list.entries[0].userId), 1002u);
  EXPECT_EQ(copyOf(list.entries[0].status), 0);
  EXPECT_EQ(copyOf(list.entries[3].userId), 1005u);
  EXPECT_EQ(copyOf(list.entries[3].loginType), 1);

  // 1,000 ids all away: lists of 400, 400 and 200.
  std::map<uint32_t, uint8_t> away;
  for (uint32_t id = 5000; id < 6000; ++id) away[id] = 1;
  ASSERT_TRUE(im().pushStatusBitmap(5000, 5999, away));
  std::vector<uint32_t> counts;
  // Runs on across the three lists instead of starting again in each: the second must begin at
  // 5400 and the third at 5800, so an id lost, repeated or out of order at a list boundary fails.
  uint32_t nextId = 5000;
  for (int i = 0; i < 3; ++i) {
    auto part = waitItem(ctx.get(), 25);
    ASSERT_TRUE(part);
    auto l = part->body<_UserStatusNoticeList>();
    counts.push_back(l.count);
    for (uint32_t k = 0; k < l.count; ++k) EXPECT_EQ(copyOf(l.entries[k].userId), nextId++);
  }
  EXPECT_EQ(counts, (std::vector<uint32_t>{400, 400, 200}));

  // The status query goes as a plain frame and is answered with a bitmap.
  engine::StatusQuery query{};
  query.companyId = 1;
  query.clientType = 2;
  query.userId = 1001;
  query.kind = 3;
  // Has to match the number of ids filled in below; the server's record is later expected to hold
  // exactly these two.
  query.count = 2;
  query.ids[0] = 1003;
  query.ids[1] = 1004;
  ASSERT_EQ(CLIENT_GetUserStatus(ctx.get(), &query), 0);
  auto answer = waitItem(ctx.get(), 25);
  ASSERT_TRUE(answer);
  auto q = answer->body<_UserStatusNoticeList>();
  ASSERT_EQ(copyOf(q.count), 2u);
  EXPECT_EQ(copyOf(q.entries[0].userId), 1003u);
  // Entry 1 is the second id asked for, 1004.
  EXPECT_EQ(copyOf(q.entries[1].status), 2);
  auto rec = im().requests().waitFor(182, kWait);
  ASSERT_TRUE(rec);
  EXPECT_EQ(rec->frameType, 105);
  EXPECT_EQ(rec->fields["ids"], nlohmann::json::array({1003, 1004}));
  ctx = CLIENT_UnInit(std::move(ctx));
}

TEST_F(EngineE2E, DirectoryPagesParseIntoRecords) {
  ClockPump pump(clock.clock(), 100ms);
  auto ctx = newContext();
  ASSERT_TRUE(connectAndLogin(ctx.get()));
  ASSERT_EQ(CLIENT_GetDeptList(ctx.get(), 0, 2), 0);
  auto page = waitItem(ctx.get(), 38);
  ASSERT_TRUE(page);
  auto ack = page->body<_GetDeptListAck>();
  std::vector<std::string> names;
  int cursor = 0;
  // Each call parses one record and moves the cursor on to the next, so the cursor must be kept
  // between calls and start at 0. Only the end code leaves the loop normally; another nonzero
  // result fails the test instead of looping on.
  for (;;) {
    engine::DeptListItem record{};
    int r = CLIENT_ParseDeptList(ack.area, &cursor, &record);
    if (r == engine::kListEnd) break;
    ASSERT_EQ(r, 0);
    names.emplace_back(record.name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Demo Company", "研发部", "市场部"}));
  // The count the answer carries must agree with the three records the parser found without being
  // told that count.
  EXPECT_EQ(copyOf(ack.recordCount), 3);
  auto rec = im().requests().waitFor(37, kWait);
  ASSERT_TRUE(rec);
  EXPECT_EQ(rec->fields["companyId"], 1);
  EXPECT_EQ(rec->fields["clientType"], 2);
  ctx = CLIENT_UnInit(std::move(ctx));
}

}  // namespace
}  // namespace e2e
