// The test server driven over loopback by the raw client.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "imserver/server_pair.h"
#include "tools/imserver/raw_client.h"

namespace {

using namespace rawclient;
using imserver::AccessReply;
using imserver::AccessStep;
using std::chrono::milliseconds;

// Upper limit for waits that should succeed. Checks for silence pass a shorter time of their own,
// because they use up their whole wait when they pass.
constexpr milliseconds kWait(2000);

// Builds one access request: the three letters "req", then a packet whose body has an account with
// a one-byte length in front. For "demo" the body is 1 + 20 + 1 + 1 + 4 + 1 + 2 = 30 bytes. The
// length byte limits an account to 255 bytes.
Bytes accessRequest(const std::string& account) {
  Bytes body{0};
  Bytes version(20, 0);
  // The five version characters go into a 20-byte field whose other 15 bytes stay zero. The server
  // has to drop that padding, since the log is later compared with plain "2.0.1".
  std::copy_n("2.0.1", 5, version.begin());
  body.insert(body.end(), version.begin(), version.end());
  body.push_back(2);
  body.push_back(static_cast<uint8_t>(account.size()));
  body.insert(body.end(), account.begin(), account.end());
  body.push_back(0);
  put16(body, 0);
  Bytes req{'r', 'e', 'q'};
  Bytes p = packet(9, 0, body);
  req.insert(req.end(), p.begin(), p.end());
  return req;
}

// Packs the values as consecutive 32-bit fields, high byte first, so 1001 becomes 00 00 03 e9.
// Most request bodies below start with such a block.
Bytes body32(std::initializer_list<uint32_t> values) {
  Bytes b;
  for (uint32_t v : values) put32(b, v);
  return b;
}

// gtest builds a new fixture object for each test, so scripts, switches, groups and logged
// requests of one test don't reach the next.
class ImServerTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps gtest from running the test body, so no test talks to servers that
  // didn't start. TearDown still runs.
  void SetUp() override { ASSERT_TRUE(servers.start()); }
  void TearDown() override { servers.stop(); }

  imserver::ImServer& im() { return servers.im(); }

  // Connects and logs in as the demo user; returns the login answer.
  Answer login(RawClient& c, const std::string& account = "demo") {
    // EXPECT is used here because gtest's ASSERT macros return without a value and so don't
    // compile in a function that returns an Answer.
    EXPECT_TRUE(c.connect(im().port()));
    // The key pair is asked for at each login because the server can replace it while running, as
    // the new-key test does.
    auto key = im().keyPair();
    EXPECT_TRUE(c.sendLogin(key.n, key.e, account, "demo"));
    auto a = c.readAnswer(kWait);
    EXPECT_TRUE(a);
    // Without an answer the test has already failed. The empty Answer only spares callers from
    // dereferencing an empty optional.
    return a ? *a : Answer{};
  }

  // Reads one access answer whole: its first two bytes give its length.
  Bytes accessAnswer(RawClient& c) {
    Bytes head = c.read(2, kWait);
    // A short head is handed back as it is, so the caller's own size check reports the failure and
    // no length is taken from missing bytes.
    if (head.size() < 2) return head;
    // The length counts its own two bytes, which are already read: a stated length of 50 leaves 48
    // to fetch.
    Bytes rest = c.read(get16(head, 0) - 2u, kWait);
    head.insert(head.end(), rest.begin(), rest.end());
    return head;
  }

  imserver::ServerPair servers;
};

TEST_F(ImServerTest, AccessAnswersFromTheScript) {
  struct Case {
    AccessReply reply;
    uint8_t result;
    int16_t wait;
    uint8_t updateType;
  };
  uint16_t imPort = im().port();
  // Each row pairs a scripted reply with the result, wait and update type expected on the wire. An
  // update offer still carries result 0 and the IM address, while overload and refusal are told by
  // results 2 and 12.
  const Case cases[] = {
      {servers.assignReply(), 0, 0, 0},
      {AccessReply::overload(30), 2, 30, 0},
      {AccessReply::update(1, "9.0.0", "http://up", "127.0.0.1", imPort), 0, 0, 1},
      {AccessReply::update(3, "9.0.0", "http://up", "127.0.0.1", imPort), 0, 0, 3},
      {AccessReply::refusal(12, "no"), 12, 0, 0},
  };
  // The whole script is queued before the first connection. Each request then takes one step, so
  // the second loop must go through the cases in the same order.
  for (const Case& c : cases) servers.access().enqueue(AccessStep::answer(c.reply));
  for (const Case& c : cases) {
    RawClient client;
    ASSERT_TRUE(client.connect(servers.access().port()));
    ASSERT_TRUE(client.send(accessRequest("demo")));
    Bytes a = accessAnswer(client);
    // Eight header bytes come before the result. The size is checked first because the offsets
    // below index into the answer directly.
    ASSERT_GE(a.size(), 8u + 30);
    EXPECT_EQ(get16(a, 0), a.size());
    size_t at = 8;
    EXPECT_EQ(a[at], c.result);
    // Skips the result byte, the text's length byte and the text. With no text the next field is
    // at 8 + 1 + 1 = 10; with the refusal's "no" it is at 12.
    at += 1 + 1 + a[at + 1];
    // The wait is compared as a signed 16-bit number, the type it has in the case table.
    EXPECT_EQ(static_cast<int16_t>(get16(a, at)), c.wait);
    at += 2;
    std::string host(a.begin() + static_cast<long>(at) + 1, a.begin() + static_cast<long>(at) + 1 + a[at]);
    at += 1 + a[at];
    // The address is checked only where the result is 0, as only those replies assign a server.
    // The port is read right behind the host text.
    if (c.result == 0) {
      EXPECT_EQ(host, "127.0.0.1");
      EXPECT_EQ(get16(a, at), imPort);
    }
    // Here the position is still that of the two-byte port, so the update type is two bytes
    // further on.
    EXPECT_EQ(a[at + 2], c.updateType);
  }
  // When the script is used up, the default assigns the IM server.
  RawClient client;
  ASSERT_TRUE(client.connect(servers.access().port()));
  ASSERT_TRUE(client.send(accessRequest("carol")));
  // at() throws on a short answer, where plain indexing would read past its end.
  EXPECT_EQ(accessAnswer(client).at(8), 0);
  auto requests = servers.access().requests();
  // Five scripted requests and the one served by the default: the log goes on counting after the
  // script runs out.
  ASSERT_EQ(requests.size(), 6u);
  EXPECT_EQ(requests.back().account, "carol");
  EXPECT_EQ(requests.back().clientVersion, "2.0.1");
}

TEST_F(ImServerTest, AccessSplitAnswerSilenceAndClose) {
  // Cuts the answer after 2 and after 5 bytes with 40 ms between pieces. The first piece is just
  // the length field, which a client may well receive alone.
  servers.access().enqueue(AccessStep::split(servers.assignReply(), {2, 5}, milliseconds(40)));
  servers.access().enqueue(AccessStep::silence());
  servers.access().enqueue(AccessStep::closeWithoutReply());

  RawClient split;
  ASSERT_TRUE(split.connect(servers.access().port()));
  // The request itself may arrive in pieces too.
  Bytes req = accessRequest("demo");
  // Five bytes are the "req" letters and two bytes of the packet, so the server has to keep the
  // beginning until the rest comes.
  ASSERT_TRUE(split.send(Bytes(req.begin(), req.begin() + 5)));
  std::this_thread::sleep_for(milliseconds(20));
  ASSERT_TRUE(split.send(Bytes(req.begin() + 5, req.end())));
  // A count of 0 asks for whatever comes in the given time. The 25 ms window has to stay below the
  // 40 ms pause, or the second piece would be read too and the size would not be 2.
  Bytes first = split.read(0, milliseconds(25));
  EXPECT_EQ(first.size(), 2u);
  Bytes rest = split.read(get16(first, 0) - first.size(), kWait);
  EXPECT_EQ(first.size() + rest.size(), get16(first, 0));

  RawClient silent;
  ASSERT_TRUE(silent.connect(servers.access().port()));
  ASSERT_TRUE(silent.send(accessRequest("demo")));
  EXPECT_TRUE(silent.read(0, milliseconds(300)).empty());
  // No data and an open link together are what set silence apart from the step that closes without
  // a reply.
  EXPECT_FALSE(silent.peerClosed(milliseconds(50)));

  RawClient closing;
  ASSERT_TRUE(closing.connect(servers.access().port()));
  ASSERT_TRUE(closing.send(accessRequest("demo")));
  EXPECT_TRUE(closing.peerClosed(kWait));
  // The requests that got no reply are logged as well, so all three must show up.
  EXPECT_TRUE(servers.access().waitForRequests(3, kWait));
}

TEST_F(ImServerTest, LoginRecoversTheSessionKeyAndAnswersWithTheScriptedParameters) {
  imserver::LoginReply reply;
  reply.aliveInterval = 300;
  reply.message = "welcome";
  im().setLoginReply(reply);
  // This is a copy. The change to the demo user reaches the server only through setDirectory, and
  // it has to be there before the login whose answer reports it.
  imserver::Directory dir = im().directory();
  for (auto& e : dir.emps) {
    if (e.account == "demo") e.sex = 1;
  }
  im().setDirectory(dir);
  RawClient c;
  Answer a = login(c);
  EXPECT_EQ(a.frameType, 100);
  ASSERT_EQ(a.command, 22);
  // The length in the packet header counts its own 8 bytes as well as the body.
  EXPECT_EQ(a.length, 8 + a.body.size());
  EXPECT_EQ(a.body[0], 0);
  size_t at = 1;
  std::vector<std::string> texts;
  // Four texts follow the result byte, each with its length in one byte. "welcome" starts with its
  // length at 1, so the second text begins at 1 + 1 + 7 = 9.
  for (int i = 0; i < 4; ++i) {
    texts.emplace_back(a.body.begin() + static_cast<long>(at) + 1,
                       a.body.begin() + static_cast<long>(at) + 1 + a.body[at]);
    at += 1 + a.body[at];
  }
  EXPECT_EQ(texts[0], "welcome");
  EXPECT_EQ(texts[3], "Demo User");
  // After the texts comes a part of fixed size. Its offsets are counted from the end of the last
  // text, because the texts move it.
  ASSERT_EQ(a.body.size(), at + 407);
  EXPECT_EQ(get32(a.body, at + 8), 1001u);         // user id
  EXPECT_EQ(a.body[at + 12], 1);                    // the account's sex, from the directory
  // The difference comes to 190, the distance of this field from the start of the fixed part.
  EXPECT_EQ(get16(a.body, at + 961 - 771), 300u);  // alive interval

  // The log shows what the server made of the encrypted login. The fields below can match only if
  // it decoded the frame correctly.
  auto rec = im().requests().waitFor(21, kWait);
  ASSERT_TRUE(rec);
  EXPECT_EQ(rec->frameType, 101);
  EXPECT_EQ(rec->fields["account"], "demo");
  EXPECT_EQ(rec->fields["password"], "demo");
  EXPECT_EQ(rec->fields["clientType"], 2);
  EXPECT_EQ(rec->fields["device"], "6d6163000000");
  // The client chose this key and sent it protected by the server's public key, so equality shows
  // that the private half recovered it.
  EXPECT_EQ(rec->fields["sessionKey"], c.sessionKey());
  EXPECT_EQ(rec->fields["sessionKeyPattern"], true);
  EXPECT_EQ(im().loggedInUser(), 1001u);
}

TEST_F(ImServerTest, ScriptedLoginRefusalAndPasswordCheck) {
  // Password checking has to be switched on. The wrong password then gives result 3 and leaves no
  // user logged in.
  im().setCheckPasswords(true);
  RawClient wrong;
  ASSERT_TRUE(wrong.connect(im().port()));
  auto key = im().keyPair();
  ASSERT_TRUE(wrong.sendLogin(key.n, key.e, "demo", "not-it"));
  auto a = wrong.readAnswer(kWait);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->body[0], 3);
  EXPECT_FALSE(im().loggedInUser());

  imserver::LoginReply disabled;
  // A scripted result decides the answer even when the password is right. The login helper fits
  // here because it only requires that an answer comes, whatever its result.
  disabled.result = 12;
  im().setLoginReply(disabled);
  RawClient c;
  EXPECT_EQ(login(c).body.at(0), 12);
}

TEST_F(ImServerTest, FramesSplitByteByByteAndCoalescedAreAllRead) {
  RawClient c;
  ASSERT_TRUE(c.connect(im().port()));
  auto key = im().keyPair();
  Bytes loginFrame = c.loginFrame(key.n, key.e, "demo", "demo", "ZYXWVUTSRQ876549");
  // One send for each byte makes the server collect the login frame from many small reads before
  // it can decode it.
  for (uint8_t byte : loginFrame) ASSERT_TRUE(c.send(Bytes{byte}));
  auto loggedIn = c.readAnswer(kWait);
  ASSERT_TRUE(loggedIn);
  EXPECT_EQ(loggedIn->command, 22);
  Bytes both = c.requestFrame(27, body32({1001}));
  Bytes check = c.requestFrame(83, body32({77}));
  both.insert(both.end(), check.begin(), check.end());
  // Seven single bytes cover the 5-byte frame header and two bytes of payload. The last send then
  // holds the rest of the first frame together with the whole second one, so both splitting and
  // joining are tested.
  for (size_t i = 0; i < 7; ++i) ASSERT_TRUE(c.send(Bytes{both[i]}));
  ASSERT_TRUE(c.send(Bytes(both.begin() + 7, both.end())));
  auto alive = c.readAnswer(kWait);
  auto time = c.readAnswer(kWait);
  ASSERT_TRUE(alive && time);
  EXPECT_EQ(alive->command, 28);
  EXPECT_EQ(time->command, 84);
  // The answer to request 83 returns the value sent, which ties it to its own request and not just
  // to its command number.
  EXPECT_EQ(get32(time->body, 0), 77u);
  EXPECT_TRUE(im().requests().errors().empty());
}

TEST_F(ImServerTest, HeartbeatAnswersFollowTheScript) {
  // Each heartbeat takes one queued result. The fourth request finds the queue empty and gets 0,
  // which is why four values are expected from three queued ones.
  im().queueHeartbeatResult(0);
  im().queueHeartbeatResult(2);
  im().queueHeartbeatResult(12);
  RawClient c;
  login(c);
  for (uint32_t expected : {0u, 2u, 12u, 0u}) {
    ASSERT_TRUE(c.sendRequest(27, body32({1001})));
    auto a = c.readAnswer(kWait);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->command, 28);
    EXPECT_EQ(get32(a->body, 0), expected);
  }
  EXPECT_EQ(im().requests().count(27), 4u);
}

// Lays out a send request: sender at 0, receiver at 4, a 20-byte group id at 8, message id at 28,
// four bytes at 36, a 64-bit field at 40, the time at 48, the content length at 54 and the content
// from 56. Helpers further down patch bytes at these fixed offsets, so moving a field means
// changing them too.
Bytes sendMsgBody(uint32_t from, uint32_t to, uint64_t msgId, const std::string& text) {
  Bytes b = body32({from, to});
  b.resize(b.size() + 20, 0);
  put64(b, msgId);
  // The last of these four bytes, at offset 39, is the flag that the receipt and mass helpers
  // overwrite.
  b.insert(b.end(), {0, 0, 0, 0});
  put64(b, 0);
  put32(b, 1375100001);
  b.insert(b.end(), {0, 0});
  // The content length includes a 10-byte header in front of the text, so "hi" is sent as 12.
  put16(b, static_cast<uint16_t>(10 + text.size()));
  b.resize(b.size() + 10, 0);
  b.insert(b.end(), text.begin(), text.end());
  return b;
}

TEST_F(ImServerTest, MessagesAreAcknowledgedRecordedAndEchoedByTheRobot) {
  RawClient c;
  login(c);
  ASSERT_TRUE(c.sendRequest(61, sendMsgBody(1001, 1002, 4242, "hi")));
  auto ack = c.readAnswer(kWait);
  ASSERT_TRUE(ack);
  EXPECT_EQ(ack->command, 62);
  EXPECT_EQ(get32(ack->body, 0), 0u);
  EXPECT_EQ(get64(ack->body, 4), 4242u);
  auto rec = im().requests().waitFor(61, kWait);
  ASSERT_TRUE(rec);
  EXPECT_EQ(rec->fields["text"], "hi");
  EXPECT_EQ(rec->fields["contentLength"], 12);
  EXPECT_EQ(rec->fields["receiverId"], 1002);

  // Receiver 1005 is the robot. Its acknowledgement comes first and the echo second, so the two
  // reads must stay in this order.
  ASSERT_TRUE(c.sendRequest(61, sendMsgBody(1001, 1005, 5000, "echo me")));
  auto echoAck = c.readAnswer(kWait);
  auto echo = c.readAnswer(kWait);
  ASSERT_TRUE(echoAck && echo);
  EXPECT_EQ(echo->frameType, 102);
  ASSERT_EQ(echo->command, 63);
  EXPECT_EQ(get32(echo->body, 0), 1005u);
  EXPECT_EQ(get32(echo->body, 4), 1001u);
  // A pushed message has its content from offset 69, again with 10 header bytes before the text.
  EXPECT_EQ(std::string(echo->body.begin() + 69 + 10, echo->body.end()), "echo me");

  // From here on the acknowledgement carries result 5 in its first field, the way a client learns
  // of a refused message.
  im().setMessageAckResult(5);
  ASSERT_TRUE(c.sendRequest(61, sendMsgBody(1001, 1002, 4243, "no")));
  auto refused = c.readAnswer(kWait);
  ASSERT_TRUE(refused);
  EXPECT_EQ(get32(refused->body, 0), 5u);
}

TEST_F(ImServerTest, PushedMessageArrivesAndItsAcknowledgementIsRecorded) {
  RawClient c;
  login(c);
  imserver::MsgNotice n;
  n.senderId = 1002;
  n.receiverId = 1001;
  n.msgId = 777;
  n.netId = 31;
  n.content = imserver::textContent("pushed");
  ASSERT_TRUE(im().pushMessage(n));
  auto a = c.readAnswer(kWait);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->frameType, 102);
  EXPECT_EQ(a->command, 63);
  EXPECT_EQ(get64(a->body, 28), 777u);
  // The net id at 65 is the last field before the content at 69. The acknowledgement has to repeat
  // both it and the message id.
  EXPECT_EQ(get32(a->body, 65), 31u);
  Bytes ackBody = body32({1001});
  put64(ackBody, 777);
  put32(ackBody, 31);
  ASSERT_TRUE(c.sendRequest(64, ackBody));
  // No answer to request 64 is read, so the server's log is where its arrival is checked.
  auto rec = im().requests().waitFor(64, kWait);
  ASSERT_TRUE(rec);
  EXPECT_EQ(rec->fields["msgId"], 777);
  EXPECT_EQ(rec->fields["netId"], 31);
}

TEST_F(ImServerTest, StatusQueriesGetBitmapOrGroupedAnswers) {
  RawClient c;
  login(c);
  // The 16-bit count has to match the ids that follow it. The third argument of sendRequest below
  // sets frame type 105, which the log confirms later.
  Bytes query = body32({1});
  query.push_back(2);
  put32(query, 1001);
  query.push_back(3);
  put16(query, 3);
  for (uint32_t id : {1002u, 1003u, 1004u}) put32(query, id);
  ASSERT_TRUE(c.sendRequest(182, query, 105));
  auto bitmap = c.readAnswer(kWait);
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(bitmap->frameType, 110);
  // The size is fixed: two ids for the ends of the range and 1400 bytes of states, though only
  // three people were asked for.
  ASSERT_EQ(bitmap->body.size(), 1408u);
  EXPECT_EQ(get32(bitmap->body, 0), 1002u);
  EXPECT_EQ(get32(bitmap->body, 4), 1004u);
  // 1002 online (sent as away, 1), 1003 away (1), 1004 offline (2).
  EXPECT_EQ(bitmap->body[8], 0x01 | 0x01 << 2 | 0x02 << 4);

  im().setPresenceAsBitmap(false);
  ASSERT_TRUE(c.sendRequest(182, query, 105));
  auto grouped = c.readAnswer(kWait);
  ASSERT_TRUE(grouped);
  EXPECT_EQ(grouped->frameType, 107);
  // Four 16-bit counts, here 1, 1, 1 and 0, then the ids in the same order of groups. In this form
  // online 1002 and away 1003 are kept apart, while the bitmap gives both the value 1.
  EXPECT_EQ(grouped->body, (Bytes{0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0x03, 0xea, 0, 0, 0x03, 0xeb, 0, 0, 0x03, 0xec}));
  auto rec = im().requests().waitFor(182, kWait);
  ASSERT_TRUE(rec);
  EXPECT_EQ(rec->frameType, 105);
  EXPECT_EQ(rec->fields["ids"], nlohmann::json::array({1002, 1003, 1004}));

  // The pushed range starts at 1000, so that person's state 3 fills the lowest two bits. The byte
  // equals 3 only if the three people after 1000 are left at 0.
  ASSERT_TRUE(im().pushStatusBitmap(1000, 1009, {{1000, 3}}));
  auto pushed = c.readAnswer(kWait);
  ASSERT_TRUE(pushed);
  EXPECT_EQ(pushed->body[8], 0x03);
}

TEST_F(ImServerTest, DirectoryListsArriveInPages) {
  RawClient c;
  login(c);
  struct Case {
    uint16_t request;
    uint16_t answer;
    uint16_t records;
  };
  // Lists 41 and 43 differ in size, 5 against 6, because the first counts people and the second
  // their places in departments. One person has two.
  for (Case k : {Case{37, 38, 3}, Case{41, 42, 5}, Case{43, 44, 6}}) {
    Bytes body = body32({1001, 1});
    body.push_back(2);
    put32(body, 0);
    ASSERT_TRUE(c.sendRequest(k.request, body));
    auto a = c.readAnswer(kWait);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->command, k.answer);
    EXPECT_EQ(get16(a->body, 9), k.records) << k.request;
    // Four decimal characters give the bytes used in the list area, themselves included. An empty
    // page therefore says "0004", as checked at the end.
    std::string used(a->body.begin() + 11, a->body.begin() + 15);
    EXPECT_EQ(std::stoul(used), a->body.size() - 11) << k.request;
  }
  // A client as new as the server gets one empty page.
  Bytes current = body32({1001, 1});
  current.push_back(2);
  put32(current, 100);
  ASSERT_TRUE(c.sendRequest(37, current));
  auto empty = c.readAnswer(kWait);
  ASSERT_TRUE(empty);
  EXPECT_EQ(std::string(empty->body.begin() + 11, empty->body.end()), "0004");
}

TEST_F(ImServerTest, GroupAndRoamingRequestsAreAnswered) {
  RawClient c;
  login(c);
  // The request has the creator at 0, the group id at 4, the name at 24, the time at 75, the
  // member count at 79 and the members from 81. The count has to equal the number of ids added.
  Bytes create = body32({1001});
  Bytes gid(20, 0);
  std::copy_n("g42", 3, gid.begin());
  create.insert(create.end(), gid.begin(), gid.end());
  Bytes name(51, 0);
  std::copy_n("team", 4, name.begin());
  create.insert(create.end(), name.begin(), name.end());
  put32(create, 1375100001);
  put16(create, 2);
  put32(create, 1002);
  put32(create, 1003);
  ASSERT_TRUE(c.sendRequest(47, create));
  auto created = c.readAnswer(kWait);
  ASSERT_TRUE(created);
  EXPECT_EQ(created->command, 48);
  EXPECT_EQ(get16(created->body, 79), 2);

  Bytes info = body32({1001});
  info.insert(info.end(), gid.begin(), gid.end());
  ASSERT_TRUE(c.sendRequest(55, info));
  auto got = c.readAnswer(kWait);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->command, 56);
  EXPECT_EQ(get32(got->body, 0), 0u);
  EXPECT_EQ(get16(got->body, 134), 2);
  // Members start at 136, right after their count, so the second is at 140. They come back in the
  // order sent, with no entry added for the creator.
  EXPECT_EQ(get32(got->body, 140), 1003u);

  Bytes change = body32({1001, 0});
  change.insert(change.end(), {2, 2, 1});
  put16(change, 3);
  for (uint32_t id : {7u, 8u, 9u}) put32(change, id);
  ASSERT_TRUE(c.sendRequest(177, change));
  auto changed = c.readAnswer(kWait);
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->command, 178);
  EXPECT_EQ(changed->body[13], 2);
  EXPECT_EQ(get16(changed->body, 15), 3);
  // The ids begin at 17 after the count at 15, so the third is at 17 + 2 * 4 = 25.
  EXPECT_EQ(get32(changed->body, 25), 9u);
}

TEST_F(ImServerTest, KickForbidAndNewKey) {
  RawClient c;
  login(c);
  ASSERT_TRUE(im().pushKick(1001));
  ASSERT_TRUE(im().pushForbid(1001));
  auto kick = c.readAnswer(kWait);
  auto forbid = c.readAnswer(kWait);
  ASSERT_TRUE(kick && forbid);
  EXPECT_EQ(kick->command, 184);
  EXPECT_EQ(kick->body, body32({1001}));
  EXPECT_EQ(forbid->command, 185);
  EXPECT_EQ(forbid->body.size(), 9u);

  // The old pair has to be kept before sendNewKey replaces it; the stale login below needs it.
  auto oldKey = im().keyPair();
  ASSERT_TRUE(im().sendNewKey());
  // The key is read as a bare frame, since its payload is plain text and not a packet with a
  // command.
  auto f = c.readFrame(kWait);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->type, 99);
  ASSERT_EQ(f->payload.size(), 20u);
  std::string text(f->payload.begin(), f->payload.end());
  // Two decimal fields of ten characters each. stoull skips leading blanks, so a short exponent
  // padded on the left still parses.
  uint64_t n = std::stoull(text.substr(0, 10));
  uint64_t e = std::stoull(text.substr(10));
  EXPECT_EQ(n, im().keyPair().n);
  EXPECT_NE(n, oldKey.n);

  // The old key no longer opens a session; the new one does.
  RawClient stale;
  ASSERT_TRUE(stale.connect(im().port()));
  ASSERT_TRUE(stale.sendLogin(oldKey.n, oldKey.e, "demo", "demo"));
  // A login under the old key gets no answer at all, so a short wait has to stand for the refusal.
  EXPECT_FALSE(stale.readAnswer(milliseconds(300)));
  RawClient fresh;
  ASSERT_TRUE(fresh.connect(im().port()));
  ASSERT_TRUE(fresh.sendLogin(n, e, "demo", "demo"));
  auto a = fresh.readAnswer(kWait);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->command, 22);
}

TEST_F(ImServerTest, FaultFramesOversizedTruncatedAndCutShort) {
  RawClient c;
  login(c);
  ASSERT_TRUE(im().sendOversizedFrame(3500));
  auto big = c.readFrame(kWait);
  ASSERT_TRUE(big);
  // The frame length counts its own 5-byte header, so 3500 leaves 3495 bytes of payload.
  EXPECT_EQ(big->payload.size() + 5, 3500u);

  ASSERT_TRUE(im().sendPacketWithHeaderLength(63, 2000, Bytes(20, 1)));
  auto truncated = c.readAnswer(kWait);
  ASSERT_TRUE(truncated);
  // The header claims 2000 while 20 bytes of body came. The raw client reports both numbers as
  // received, which lets a test see the mismatch.
  EXPECT_EQ(truncated->length, 2000);
  EXPECT_EQ(truncated->body.size(), 20u);

  ASSERT_TRUE(im().sendFrameWithLengthField(100, 3, {}));
  // A length of 3 is less than the header it should include, so the five header bytes are read raw
  // instead of as a frame.
  Bytes header = c.read(5, kWait);
  EXPECT_EQ(get32(header, 1), 3u);

  ASSERT_TRUE(im().closeMidFrame());
  Bytes partial = c.read(0, milliseconds(200));
  ASSERT_GE(partial.size(), 5u);
  // Fewer bytes than the frame announces, and then a closed link, show that the cut fell inside
  // the frame.
  EXPECT_LT(partial.size(), get32(partial, 1));
  EXPECT_TRUE(c.peerClosed(kWait));
}

TEST_F(ImServerTest, ClientFaultsAreRecordedAndBadLengthsCloseTheLink) {
  RawClient early;
  ASSERT_TRUE(early.connect(im().port()));
  ASSERT_TRUE(early.send(frame(103, Bytes(17, 0))));  // encrypted before any login
  // Waiting here fixes the order of the log: errors[0] has to come from this client before the
  // next one makes its own mistake.
  ASSERT_TRUE(im().requests().waitForErrors(1, kWait));

  RawClient c;
  login(c);
  // A complete header with length 3, below the 5 bytes it must count. The server records this and
  // closes the link.
  ASSERT_TRUE(c.send(Bytes{103, 0, 0, 0, 3}));
  EXPECT_TRUE(c.peerClosed(kWait));
  ASSERT_TRUE(im().requests().waitForErrors(2, kWait));
  auto errors = im().requests().errors();
  EXPECT_NE(errors[0].find("before the login frame"), std::string::npos);
  EXPECT_NE(errors[1].find("length 3"), std::string::npos);
}

TEST_F(ImServerTest, LogoutIsAnsweredWithItsTypeAndDisconnectClosesTheLink) {
  RawClient c;
  login(c);
  Bytes body = body32({1001});
  // The 3 at offset 4 comes back at the same place in the answer, while the two bytes after it are
  // logged as exit type 0.
  body.insert(body.end(), {3, 0, 0});
  ASSERT_TRUE(c.sendRequest(23, body));
  auto a = c.readAnswer(kWait);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->command, 24);
  EXPECT_EQ(a->body[4], 3);
  auto rec = im().requests().waitFor(23, kWait);
  ASSERT_TRUE(rec);
  EXPECT_EQ(rec->fields["exitType"], 0);
  im().disconnect();
  EXPECT_TRUE(c.peerClosed(kWait));
}

TEST(ImServerKeyFile, WritesTheTwentyByteFileOfThePublicHalf) {
  // The modulus is 40009 * 40013 = 1600880117, already ten digits. The exponent 65537 gets five
  // blanks in front, so the file is 20 bytes long.
  auto pair = imserver::rsaKeyPairFromPrimes(40009, 40013, 65537);
  imserver::ImServer server(imserver::Directory::demo(), pair);
  // The process id keeps test runs going on at the same time from writing to one another's file.
  auto path = std::filesystem::temp_directory_path() / ("imserver_key_" + std::to_string(::getpid()));
  ASSERT_TRUE(server.writePublicKeyFile(path));
  std::ifstream in(path, std::ios::binary);
  std::string contents((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(contents, "1600880117     65537");
  std::filesystem::remove(path);
}

}  // namespace

namespace {

// A receipt message (flag 1) to a group of the four demo people.
Bytes receiptToGroup(uint64_t msgId) {
  Bytes b = sendMsgBody(1001, 0, msgId, "please read");
  const std::string group = "g-receipt";
  // The receiver is 0 and the group id takes the field at offset 8. Its 9 characters fit in the 20
  // zero bytes, so the rest stays as padding.
  std::copy(group.begin(), group.end(), b.begin() + 8);
  b[39] = 1;
  return b;
}

TEST_F(ImServerTest, DemoPeopleWhoArePresentReadAReceiptMessageAtOnce) {
  imserver::GroupRecord g;
  g.id = "g-receipt";
  g.name = "receipt";
  g.creatorId = 1001;
  g.members = {1001, 1002, 1003, 1004};
  im().putGroup(g);
  RawClient c;
  login(c);
  // Off (the default): the answer to the next request follows the ack.
  ASSERT_TRUE(c.sendRequest(61, receiptToGroup(6001)));
  // This request serves as a marker. Read notices would come between the acknowledgement and
  // answer 28, so getting 28 second shows there were none.
  ASSERT_TRUE(c.sendRequest(27, body32({1001})));
  auto ack = c.readAnswer(kWait);
  auto next = c.readAnswer(kWait);
  ASSERT_TRUE(ack && next);
  EXPECT_EQ(ack->command, 62);
  EXPECT_EQ(next->command, 28);

  // On: the online (1002) and the away (1003) member read it; the offline
  // one (1004) and the sender do not.
  im().setDemoReadsReceipts(true);
  ASSERT_TRUE(c.sendRequest(61, receiptToGroup(6002)));
  ASSERT_TRUE(c.sendRequest(27, body32({1001})));
  std::vector<uint32_t> readers;
  // Reads up to the marker's answer 28 and passes over the acknowledgement. The readers gathered
  // before it are the full set.
  for (;;) {
    auto a = c.readAnswer(kWait);
    ASSERT_TRUE(a);
    if (a->command == 28) break;
    if (a->command != 75) continue;
    readers.push_back(get32(a->body, 0));
    EXPECT_EQ(get32(a->body, 4), 1001u);
    EXPECT_EQ(get64(a->body, 8), 6002u);
  }
  EXPECT_EQ(readers, (std::vector<uint32_t>{1002, 1003}));
}

// One copy of a mass message (flag 2) whose id is `massId`.
Bytes massCopyTo(uint32_t to, uint64_t msgId, uint64_t massId) {
  Bytes b = sendMsgBody(1001, to, msgId, "周五开会");
  b[39] = 2;
  // Writes the id high byte first into offsets 40 to 47. For 7000, or 0x1b58, the bytes are zero
  // up to 45, then 0x1b and 0x58.
  for (int i = 0; i < 8; ++i) b[40 + i] = static_cast<uint8_t>(massId >> (56 - 8 * i));
  return b;
}

TEST_F(ImServerTest, DemoPeopleWhoArePresentReplyToAMassMessageAndReadNoReceipt) {
  RawClient c;
  login(c);
  // Receipts are switched on so that a missing notice 75 is due to the mass flag and not to the
  // switch being off.
  im().setDemoReadsReceipts(true);
  auto repliesTo = [&](uint64_t massId) {
    // The online (1002), the away (1003) and the offline (1004) receiver.
    for (uint32_t to : {1002u, 1003u, 1004u}) EXPECT_TRUE(c.sendRequest(61, massCopyTo(to, massId + to, massId)));
    // Another marker: its answer 28 ends the loop, so the case without replies needs no timeout.
    EXPECT_TRUE(c.sendRequest(27, body32({1001})));
    std::vector<uint32_t> repliers;
    for (;;) {
      auto a = c.readAnswer(kWait);
      // ASSERT can't be used in a lambda that returns a value, so the failure is recorded and the
      // loop is left by hand.
      if (!a) {
        ADD_FAILURE() << "no alive answer";
        break;
      }
      if (a->command == 28) break;
      EXPECT_NE(a->command, 75) << "a mass copy asks for no read receipt";
      if (a->command != 63) continue;
      repliers.push_back(get32(a->body, 0));
      EXPECT_EQ(get32(a->body, 4), 1001u);
      EXPECT_EQ(a->body[44], 2) << "a reply to a mass message";
      // The reply has to name the shared mass id and not the id of the single copy, which differs
      // for each receiver.
      EXPECT_EQ(get64(a->body, 45), massId);
      EXPECT_EQ(imserver::textOfContent(Bytes(a->body.begin() + 69, a->body.end())), "收到，谢谢！");
    }
    return repliers;
  };
  // Off (the default), nobody answers; on, the present receivers do.
  EXPECT_TRUE(repliesTo(7000).empty());
  im().setDemoRepliesToMass(true);
  EXPECT_EQ(repliesTo(8000), (std::vector<uint32_t>{1002, 1003}));
}

}  // namespace

namespace {

TEST_F(ImServerTest, WhatTheUserSentElsewhereFollowsTheDeliveryAndIsReadOnceStored) {
  imserver::GroupRecord g;
  g.id = "g-receipt";
  g.name = "receipt";
  g.creatorId = 1001;
  g.members = {1001, 1002, 1003, 1004};
  im().putGroup(g);
  im().setDemoReadsReceipts(true);
  im().offline().queueText(1001, 1002, "m0", 1700000000);
  imserver::MsgNotice own;
  own.senderId = own.receiverId = 1001;
  own.groupId = g.id;
  own.convKind = 1;
  own.msgId = 9001;
  own.receiptFlag = 1;
  own.content = imserver::textContent("材料");
  // This message, sent by the user to a group, is held until the ordinary offline message is
  // acknowledged. It isn't part of the announced count, which is 1 below.
  im().offline().queueAfterDelivery(1001, own);

  RawClient c;
  login(c);
  Bytes ask;
  put32(ask, 1001);
  ask.push_back(2);
  ASSERT_TRUE(c.sendRequest(85, ask));
  auto count = c.readAnswer(kWait);
  auto offline = c.readAnswer(kWait);
  ASSERT_TRUE(count && offline);
  EXPECT_EQ(get32(count->body, 0), 1u);
  EXPECT_EQ(offline->command, 63);
  EXPECT_FALSE(c.readAnswer(std::chrono::milliseconds(100))) << "nothing before the acknowledgement";
  // Builds an acknowledgement from a received message: the user, then the message id from offset
  // 28 and the net id from 65. Both messages in this test go through it.
  auto ackOf = [](const Answer& m) {
    Bytes b;
    put32(b, 1001);
    put64(b, get64(m.body, 28));
    put32(b, get32(m.body, 65));
    return b;
  };
  ASSERT_TRUE(c.sendRequest(64, ackOf(*offline)));
  auto sent = c.readAnswer(kWait);
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->command, 63);
  EXPECT_EQ(get32(sent->body, 0), 1001u);
  EXPECT_EQ(get64(sent->body, 28), 9001u);
  // In a pushed message the receipt flag is at 44, not at 39 as in a send request.
  EXPECT_EQ(sent->body[44], 1);
  EXPECT_FALSE(c.readAnswer(std::chrono::milliseconds(100))) << "read only once the device has it";

  // Stored here: the present members read it, the offline one does not.
  ASSERT_TRUE(c.sendRequest(64, ackOf(*sent)));
  std::vector<uint32_t> readers;
  // Waits the full time until two readers are in, then 100 ms more to catch an unwanted third. The
  // loop ends at the first wait without an answer.
  while (auto a = c.readAnswer(readers.size() < 2 ? kWait : std::chrono::milliseconds(100))) {
    EXPECT_EQ(a->command, 75);
    EXPECT_EQ(get64(a->body, 8), 9001u);
    readers.push_back(get32(a->body, 0));
  }
  EXPECT_EQ(readers, (std::vector<uint32_t>{1002, 1003}));
}

}  // namespace
