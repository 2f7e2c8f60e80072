// The message contents the test server builds and reads, and pushes to one
// logged-in user with their receive acknowledgements.
#include <gtest/gtest.h>

#include "imserver/server_pair.h"
#include "tools/imserver/raw_client.h"

namespace {

using namespace rawclient;
using std::chrono::milliseconds;

// An upper bound for a single wait; a read returns as soon as its answer is complete.
constexpr milliseconds kPushWait(2000);

TEST(MessageContents, FileAndLongRecordsRoundTripAndCutTheirFields) {
  Bytes file = imserver::fileContent(1, std::string(400, 'n'), "key1");
  ASSERT_EQ(file.size(), 346u);
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 4), (Bytes{0, 0, 0, 1}));
  auto f = imserver::readFileContent(4, file);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->size, 1u);
  // The name of 400 letters comes back cut to the 300 that the record keeps.
  EXPECT_EQ(f->name, std::string(300, 'n'));
  EXPECT_EQ(f->key, "key1");

  Bytes lng = imserver::longContent(99, "k7", std::string(80, 'h'));
  // The fixed part takes 356 bytes and the head of 80 letters is cut to 50, which makes 406.
  ASSERT_EQ(lng.size(), 406u);
  auto l = imserver::readFileContent(7, lng);
  ASSERT_TRUE(l);
  EXPECT_EQ(l->name, "k7.txt");
  EXPECT_EQ(l->key, "k7");
  EXPECT_EQ(l->head, std::string(50, 'h'));
  // With the last argument true the head is written at its own length, here 10 letters.
  EXPECT_EQ(imserver::longContent(99, "k7", "whole head", true).size(), 356u + 10);

  // Both inputs are one byte shorter than the smallest record of their type, 346 and 356 bytes.
  EXPECT_FALSE(imserver::readFileContent(1, Bytes(345, 0)));
  EXPECT_FALSE(imserver::readFileContent(7, Bytes(355, 0)));
}

class PushTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(servers.start()); }
  void TearDown() override { servers.stop(); }
  imserver::ServerPair servers;
};

TEST_F(PushTest, PushToAUserRepeatsWithTheSameNetIdAndRecordsAcknowledgements) {
  imserver::MsgNotice n;
  n.senderId = 1002;
  n.receiverId = 1001;
  n.msgId = 555;
  n.content = imserver::textContent("hello");
  // The result is the net id used for the push, or 0 when that user has no connection.
  EXPECT_EQ(servers.im().pushMessageTo(1001, n), 0u);  // nobody logged in yet

  RawClient c;
  ASSERT_TRUE(c.connect(servers.im().port()));
  auto key = servers.im().keyPair();
  ASSERT_TRUE(c.sendLogin(key.n, key.e, "demo", "demo"));
  ASSERT_TRUE(c.readAnswer(kPushWait));
  EXPECT_EQ(servers.im().pushMessageTo(4242, n), 0u);  // not this user

  uint32_t netId = servers.im().pushMessageTo(1001, n);
  ASSERT_NE(netId, 0u);
  // With the id filled in, the second push is a repeat of the first and not a new one.
  n.netId = netId;
  EXPECT_EQ(servers.im().pushMessageTo(1001, n), netId);
  for (int i = 0; i < 2; ++i) {
    auto a = c.readAnswer(kPushWait);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->command, 63);
    EXPECT_EQ(get32(a->body, 65), netId);
  }
  Bytes ack;
  put32(ack, 1001);
  put64(ack, 555);
  put32(ack, netId);
  ASSERT_TRUE(c.sendRequest(64, ack));
  // Sending returns before the server has handled the packet, so the test waits for the request to
  // be logged before it reads the acknowledgements.
  ASSERT_TRUE(servers.im().requests().waitFor(64, kPushWait));
  auto acks = servers.im().receiveAcks();
  ASSERT_EQ(acks.size(), 1u);
  EXPECT_EQ(acks[0], std::make_pair(uint64_t{555}, netId));
}

}  // namespace
