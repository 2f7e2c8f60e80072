/*
 * Checks how a client asks an access server where to log in: packing the request, receiving and
 * parsing the answer, and linking to the server it assigns. The helpers build answers byte by
 * byte, so the parser is tested against an independent layout. The plain tests call single steps
 * on memory or a socket pair, with a manual clock where waiting matters. ConnectByAccessTest runs
 * the whole path against local listeners, whose threads must be joined before the test reads what
 * they stored.
 */
#include <gtest/gtest.h>

#include "engine_test_util.h"

using namespace enginetest;
using namespace std::chrono_literals;

namespace {

// An access answer body: result, message, wait, address, port, update type,
// 16-bit, byte, newest version, update address, text.
Bytes answerBody(uint8_t result, const std::string& message, int16_t wait, const std::string& address, uint16_t port,
                 uint8_t update = 0) {
  // Strings carry a one-byte length in front, so a message can have at most 255 bytes.
  Bytes b{result, uint8_t(message.size())};
  b.insert(b.end(), message.begin(), message.end());
  // Numbers go high byte first: a wait of 300 is 0x012C and becomes 01 2C. The cast to unsigned
  // keeps the bits of a negative wait.
  b.push_back(uint8_t(uint16_t(wait) >> 8));
  b.push_back(uint8_t(wait));
  b.push_back(uint8_t(address.size()));
  b.insert(b.end(), address.begin(), address.end());
  b.push_back(uint8_t(port >> 8));
  b.push_back(uint8_t(port));
  b.push_back(update);
  b.insert(b.end(), {0x12, 0x34, 0x56});
  std::string version = "2.0.1";
  // The version has no length byte; it always fills 20 bytes, padded with zeros.
  version.resize(20, '\0');
  b.insert(b.end(), version.begin(), version.end());
  std::string url = "http://update";
  b.push_back(uint8_t(url.size()));
  b.insert(b.end(), url.begin(), url.end());
  // The closing text is empty, so its zero length is all there is of it.
  b.push_back(0);
  return b;
}

Bytes answerPacket(const Bytes& body) { return packet(10, body, 0); }

// Reads "req", the header and the body the client sent.
Bytes readRequest(int fd) {
  uint8_t head[11];
  if (!readExactly(fd, head, 11)) return {};
  // The length counts what follows "req", including the other 8 header bytes. With 0x0027, which
  // is 39, the packet has 3 + 39 = 42 bytes, and 39 - 8 = 31 of them are still to be read.
  size_t length = size_t(head[3]) << 8 | head[4];
  Bytes all(head, head + 11);
  all.resize(3 + length);
  readExactly(fd, all.data() + 11, length - 8);
  return all;
}

}  // namespace

TEST(AccessTest, ResultMapping) {
  // The cases sit at the edges of the ranges. In this table 1 to 17 keep their number except 4 and
  // 12, 20 and 41 are lowered by 2 (41 gives 0x27, which is 39), and 60 and 66 by 20 (66 gives
  // 0x2E, which is 46). The rest fall back to 0x80004005.
  struct Case { int result; uint32_t code; } cases[] = {
      {0, 0}, {1, 0xE0030001}, {2, 0xE0030002}, {3, 0xE0030003}, {4, 0xE0030033}, {5, 0xE0030005},
      {11, 0xE003000B}, {12, 0x80004005}, {13, 0xE003000D}, {17, 0xE0030011}, {18, 0x80004005},
      {19, 0x80004005}, {20, 0xE0030012}, {41, 0xE0030027}, {42, 0x80004005}, {59, 0x80004005},
      {60, 0xE0030028}, {66, 0xE003002E}, {67, 0x80004005}, {255, 0x80004005}};
  for (auto c : cases) EXPECT_EQ(uint32_t(CLIENT_AccessErrorCode(c.result)), c.code) << c.result;
}

TEST(AccessTest, RequestBytes) {
  engine::AccessRequest r = engine::makeAccessRequest("zhang", 1, "1.01.001", 2, "10.0.0.7", 9002);
  uint8_t out[200];
  // The fixed part is 1 + 20 + 1 + 1 + 1 + 2 = 26 bytes: flag, version, type, two string lengths
  // and the port. The account and the address add their own 5 and 8.
  ASSERT_EQ(CLIENT_PackAccessReq(&r, out), 26 + 5 + 8);
  // Packing begins at out + 2, and the returned size leaves out those first two bytes. The port
  // 9002 appears as 232a.
  EXPECT_EQ(toHex(out + 2, 39),
            "01" "312e30312e303031000000000000000000000000" "02" "05" "7a68616e67" "08" "31302e302e302e37" "232a");
  // An empty failed address carries a zero length and the caller's flag.
  r = engine::makeAccessRequest("ab", 0, "v", 2, "", 0);
  ASSERT_EQ(CLIENT_PackAccessReq(&r, out), 28);
  EXPECT_EQ(out[2], 0);
  // The offset skips the 2 leading bytes, the 22 fixed ones, the account's length byte and the two
  // letters of "ab".
  EXPECT_EQ(out[2 + 22 + 1 + 2], 0);  // address length
}

TEST(AccessTest, AnswerParsingAndMalformedAnswers) {
  Bytes body = answerBody(2, "busy", 120, "im.example", 9100, 3);
  tagLOGINACCESSACK a;
  ASSERT_EQ(CLIENT_UnpackAccessAck(&a, body.data(), body.size()), int(body.size()));
  EXPECT_EQ(+a.result, 2);
  // The unary plus hands the macro a promoted copy instead of a reference to the field, and lets a
  // one-byte value print as a number.
  EXPECT_EQ(+a.message.length, 4);
  // Read as a C string, so the parser has to end the text with a zero; the packet itself holds
  // none there.
  EXPECT_EQ(std::string(a.message.text), "busy");
  EXPECT_EQ(+a.overloadWait, 120);
  EXPECT_EQ(std::string(a.serverAddress.text), "im.example");
  EXPECT_EQ(+a.serverPort, 9100);
  EXPECT_EQ(+a.updateType, 3);
  EXPECT_EQ(+a.reserved327, 0x1234);
  EXPECT_EQ(std::string(a.newestVersion), "2.0.1");
  EXPECT_EQ(std::string(a.updateAddress.text), "http://update");
  // Cut anywhere: refused, never read past the end.
  for (size_t cut = 0; cut < body.size(); ++cut)
    EXPECT_EQ(CLIENT_UnpackAccessAck(&a, body.data(), cut), engine::kErrFrameShort) << cut;
  // An address longer than its 64-byte field.
  Bytes wide = answerBody(0, "", 0, std::string(65, 'a'), 1);
  // The frame is complete, yet 65 bytes do not fit the field, and this is reported with the same
  // code as a short frame.
  EXPECT_EQ(CLIENT_UnpackAccessAck(&a, wide.data(), wide.size()), engine::kErrFrameShort);
}

TEST(AccessTest, SplitAnswerIsReadToItsLength) {
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  Bytes answer = answerPacket(answerBody(0, "ok", 0, "127.0.0.1", 9002));
  platform::ScopedManualClock clock;
  testsupport::TestThread writer("sends the answer in three parts", [&] {
    // One byte goes out at once, so the receiver's first read cannot even hold the whole header.
    send(fds[1], answer.data(), 1, 0);
    using Part = std::pair<size_t, size_t>;
    // The second part brings the total to 21 bytes, past the 11-byte header but inside the body;
    // the third brings the rest.
    for (const auto& [from, to] : {Part{1, 21}, Part{21, answer.size()}}) {
      // Waiting until the receiver sleeps makes sure that it has used up the previous part, so the
      // pieces are not read as one.
      if (!testsupport::spinUntil([&] { return clock->sleepers() > 0; })) {
        ADD_FAILURE() << "the receiver did not wait for the rest of the answer";
        return;
      }
      send(fds[1], answer.data() + from, to - from, 0);
      // The clock moves only after the send, so the data is there when the receiver wakes.
      clock->advance(100ms);
    }
  });
  uint8_t buffer[2500];
  EXPECT_EQ(CLIENT_RecvAccessAck(fds[0], buffer, sizeof buffer, 5), int(answer.size()));
  writer.join();
  EXPECT_EQ(Bytes(buffer, buffer + answer.size()), answer);
  close(fds[0]);
  close(fds[1]);
}

TEST(AccessTest, SilentServerTimesOutAtTheFiftiethTry) {
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  platform::ScopedManualClock clock;
  uint8_t buffer[2500];
  {
    // The pump moves the clock whenever the receiver sleeps, so five seconds of waiting take
    // almost no real time. The other end stays open, which makes this silence and not a closed
    // connection.
    ClockPump pump(clock.clock(), 100ms);
    EXPECT_EQ(CLIENT_RecvAccessAck(fds[0], buffer, sizeof buffer, 5), engine::kErrRecvTimeout);
    // Five seconds in steps of 100 ms are 50 tries, with 49 sleeps between them; there is none
    // after the last.
    EXPECT_EQ(+pump.advances(), 49);
  }
  close(fds[0]);
  close(fds[1]);
}

class ConnectByAccessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The key file is written and its path set before the client is created.
    writeKeyFile(dir_ / "k");
    CLIENT_SetKeyFilePath((dir_ / "k").c_str());
    ctx_ = CLIENT_Init(0, (dir_ / "client").c_str());
    ctx_->log->setEcho(false);
  }
  // UnInit takes the client over and its result is stored back, so a test may already have shut it
  // down; this call then receives whatever the first one returned.
  void TearDown() override { ctx_ = CLIENT_UnInit(std::move(ctx_)); }
  testsupport::TempDir dir_;
  std::unique_ptr<_ConnCB> ctx_;
};

TEST_F(ConnectByAccessTest, OverloadedAnswerIsStoredAndNoLinkIsMade) {
  Listener access;
  Bytes request;
  access.serve([&](int fd) {
    // The request is read whole before the answer goes out, and is kept for the checks after the
    // join.
    request = readRequest(fd);
    Bytes a = answerPacket(answerBody(2, "wait", 300, "127.0.0.1", 1));
    send(fd, a.data(), a.size(), 0);
  });
  // A refused login comes back with the same code as a repeated connect, so a caller has to look
  // at the stored answer to tell them apart.
  EXPECT_EQ(CLIENT_ConnectByAccess(ctx_.get(), "127.0.0.1", access.port(), "zhang", 0, "1.01.001", 2, 5, 5, "", 0),
            engine::kErrAlreadyConnected);
  // The listener's thread fills `request`, so it may be read only after the join.
  access.join();
  ASSERT_GE(+request.size(), 11u);
  // "req", then the length 0x27, which is 39 = 8 header bytes + 26 fixed + 5 for "zhang", as the
  // failed address is empty.
  EXPECT_EQ(toHex(request.data(), 11), "726571" "0027" "0009" "00000000");
  tagLOGINACCESSACK a;
  // The answer stays available although the connect call failed; the wait of 300 can be learned
  // only from here.
  EXPECT_EQ(CLIENT_GetAccessAck(ctx_.get(), &a), 0);
  EXPECT_EQ(+a.result, 2);
  EXPECT_EQ(+a.overloadWait, 300);
  EXPECT_FALSE(ctx_->connected);
  EXPECT_EQ(CLIENT_GetMessage(ctx_.get(), std::vector<uint8_t>(2504).data()), engine::kErrNotConnected);
}

TEST_F(ConnectByAccessTest, AssignedServerIsConnectedAndRepeatConnectIsRefused) {
  Listener im;
  // Atomic because the listener's thread sets it and the test's thread reads it.
  std::atomic<bool> accepted{false};
  im.serve([&](int fd) {
    accepted = true;
    uint8_t b[1];
    // Holds the link open: the call returns when the client closes its end.
    recv(fd, b, 1, 0);  // until the client goes away
  });
  Listener access;
  access.serve([&](int fd) {
    readRequest(fd);
    // The answer names the port of the first listener, which therefore has to exist before this
    // one serves.
    Bytes a = answerPacket(answerBody(0, "", 0, "127.0.0.1", im.port()));
    send(fd, a.data(), a.size(), 0);
  });
  ASSERT_EQ(CLIENT_ConnectByAccess(ctx_.get(), "127.0.0.1", access.port(), "zhang", 0, "1", 2, 5, 5, "", 0), 0);
  EXPECT_TRUE(ctx_->connected);
  EXPECT_EQ(ctx_->running, 1);
  EXPECT_GT(ctx_->socket, 0);
  uint8_t item[2504];
  // A live link with nothing received gives kNoMessage, unlike the kErrNotConnected of the test
  // above.
  EXPECT_EQ(CLIENT_GetMessage(ctx_.get(), item), engine::kNoMessage);
  EXPECT_EQ(CLIENT_ConnectByAccess(ctx_.get(), "127.0.0.1", access.port(), "zhang", 0, "1", 2, 5, 5, "", 0),
            engine::kErrAlreadyConnected);
  // The direct connect treats an existing link as success, where the connect through the access
  // server refuses it.
  EXPECT_EQ(CLIENT_ConnectServer(ctx_.get(), "127.0.0.1", im.port(), 5), 0);  // already connected
  // The client must go before the join, because the listener's thread waits in recv until the link
  // closes; the other way round the test would hang.
  ctx_ = CLIENT_UnInit(std::move(ctx_));
  im.join();
  EXPECT_TRUE(accepted);
}

TEST_F(ConnectByAccessTest, UnreachableAndUnresolvableHosts) {
  // Taking a port from a listener that is closed again gives one where nobody answers, without
  // fixing a number that might be in use.
  uint16_t dead;
  {
    Listener gone;  // a free port whose listener is closed again
    dead = gone.port();
  }
  EXPECT_EQ(CLIENT_ConnectServer(ctx_.get(), "127.0.0.1", dead, 2), engine::kErrConnectFailed);
  // 999 is no valid part of an IPv4 address, so this fails when the host is resolved, before any
  // connection.
  EXPECT_EQ(CLIENT_ConnectServer(ctx_.get(), "999.1.1.1", 1, 2), engine::kErrServerResolve);
  EXPECT_EQ(CLIENT_ConnectByAccess(ctx_.get(), "no-such-host.invalid", 1, "a", 0, "1", 2, 2, 2, "", 0),
            engine::kErrAccessResolve);
  // The 33-character account must be refused for its length and not reported as a failed
  // connection.
  EXPECT_EQ(CLIENT_ConnectByAccess(ctx_.get(), "127.0.0.1", 1, std::string(33, 'a').c_str(), 0, "1", 2, 2, 2, "", 0),
            engine::kErrTooLong);
}
