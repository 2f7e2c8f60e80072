/*
 * Checks how request packets become wire frames, how received frames become packets, and how both
 * behave on a socket that is slow, full or closed. A frame is a type byte, a four-byte big-endian
 * length that counts its own five-byte header, and a payload that some types encrypt. Expected
 * values come from constants, from the helpers' direct OpenSSL calls or, in one test, also from
 * the engine's own AES call. The session key and the RSA key are process-wide, so tests that
 * depend on one set it first. Socket tests use a local socket pair, and those that must wait
 * replace real time with a manual clock.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>

#include <algorithm>

#include "engine_test_util.h"

using namespace enginetest;
using namespace std::chrono_literals;

namespace {
// Sixteen characters, the key length AES-128 takes; the helpers read that many bytes from it
// without checking.
const std::string kKey = "QWERTYUIOP123459";

// Makes the engine and the OpenSSL helpers share one key. The key is stored first because the
// install call takes no argument and works from what is already set.
void useKnownKey() {
  engine::setSessionKeyForTesting(kKey);
  engine::installSessionKeyForAes();
}
}  // namespace

TEST(FrameBuildTest, SizesAndPrefixBytes) {
  useKnownKey();
  engine::setRsaKey(kTestN, kTestE);
  // Each row gives the packet size, the whole frame size, and the offset and value of the prefix
  // byte, with -1 where the type has none. The prefix is the packet size modulo 16. For type 101
  // and 50 bytes: 5 header + 128 RSA block + 1 prefix + 64 padded bytes = 198, with the prefix 50
  // % 16 = 2 at offset 133.
  struct Case { uint8_t type; size_t packet; int frame; int prefix_at; int prefix; } cases[] = {
      {103, 12, 22, 5, 12}, {103, 32, 38, 5, 0}, {103, 4096, 5 + 4097, 5, 0},
      {101, 50, 198, 133, 2}, {105, 20, 25, -1, 0}, {109, 3, 8, -1, 0}, {108, 1, 22, 5, 1}};
  for (auto c : cases) {
    Bytes packet(c.packet, 0xAB);
    uint8_t frame[engine::kMaxFrameBytes];
    ASSERT_EQ(engine::buildFrame(c.type, packet.data(), packet.size(), frame), c.frame) << int(c.type);
    EXPECT_EQ(frame[0], c.type);
    EXPECT_EQ(engine::loadBe32(frame + 1), uint32_t(c.frame));
    if (c.prefix_at >= 0) {
      EXPECT_EQ(frame[c.prefix_at], c.prefix) << int(c.type);
    }
  }
  // One byte over the 4,096 accepted above, so this pins the exact limit.
  Bytes too_long(4097);
  uint8_t frame[engine::kMaxFrameBytes];
  EXPECT_EQ(engine::buildFrame(103, too_long.data(), too_long.size(), frame), engine::kErrInvalidArgument);
  EXPECT_EQ(CLIENT_SendFrame(103, 1, too_long.data(), 4097), engine::kErrInvalidArgument);
  EXPECT_EQ(engine::buildFrame(100, too_long.data(), 10, frame), 0);  // not a request type
}

TEST(FrameBuildTest, LoginFrameCarriesRsaKeyThenAesPacket) {
  useKnownKey();
  engine::setRsaKey(kTestN, kTestE);
  Bytes packet(50);
  for (size_t i = 0; i < packet.size(); ++i) packet[i] = uint8_t(i);
  uint8_t frame[engine::kMaxFrameBytes];
  ASSERT_EQ(engine::buildFrame(101, packet.data(), packet.size(), frame), 198);
  std::string recovered;
  // Each of the 16 key bytes is encrypted on its own into an eight-byte field, which makes up the
  // 128 bytes before the AES payload.
  for (int i = 0; i < 16; ++i) {
    uint64_t c = 0;
    // The field is little-endian, unlike the frame length, so it is read from its last byte down.
    for (int b = 7; b >= 0; --b) c = c << 8 | frame[5 + i * 8 + b];
    __extension__ unsigned __int128 m = 1;
    for (uint64_t k = 0; k < kTestD; ++k) m = m * c % kTestN;  // decrypt with the private exponent
    recovered += char(uint64_t(m));
  }
  EXPECT_EQ(recovered, kKey);
  EXPECT_EQ(openPayload(kKey, frame + 133, 198 - 133), packet);
}

// The payload is enciphered where it lies in the frame: whatever the frame
// buffer held before, at any packet length and any alignment of the
// packet, it is the padded form CLIENT_AesEncrypt writes, and it opens to
// the packet. A packet that ends where its allocation ends is read no
// further (the sanitiser build checks that).
TEST(FrameBuildTest, PayloadIsTheAesFormAtEveryLengthAndAlignment) {
  useKnownKey();
  engine::setRsaKey(kTestN, kTestE);
  Bytes source(4096 + 3);
  // The factor 7 is odd, so the pattern repeats only after 256 bytes, and a block copied from the
  // wrong place shows up. The three extra bytes leave room for the shifted start at the greatest
  // length.
  for (size_t i = 0; i < source.size(); ++i) source[i] = uint8_t(i * 7 + 1);
  // Every length of the first three blocks (each size of the last, partial
  // block, from a short packet and from a longer one), each side of a few
  // cache lines, then longer packets.
  std::vector<size_t> lengths;
  for (size_t length = 0; length <= 48; ++length) lengths.push_back(length);
  for (size_t length : {63, 64, 65, 127, 128, 129, 200, 4031, 4032, 4033, 4095, 4096}) lengths.push_back(length);
  for (uint8_t type : {uint8_t{103}, uint8_t{101}}) {
    const size_t at = type == 101 ? 5 + 128 : 5;
    for (size_t length : lengths) {
      Bytes alone(source.begin(), source.begin() + std::ptrdiff_t(length));
      const uint8_t* starts[] = {source.data(), source.data() + 3, alone.data()};
      for (const uint8_t* packet : starts) {
        // The filler is not zero, so padding that was left unwritten would differ from the
        // expected zero-padded form.
        std::vector<uint8_t> frame(engine::kMaxFrameBytes, 0xEE);
        const int built = engine::buildFrame(type, packet, length, frame.data());
        // Room for the prefix byte and up to 15 bytes of padding.
        std::vector<uint8_t> expected(length + 17);
        const int payload = CLIENT_AesEncrypt(packet, int(length), expected.data(), nullptr);
        ASSERT_EQ(built, int(at) + payload) << int(type) << " " << length;
        EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + payload, frame.begin() + at))
            << int(type) << " " << length;
        EXPECT_EQ(openPayload(kKey, frame.data() + at, payload), Bytes(packet, packet + length)) << length;
      }
    }
  }
}

// Clears the process-wide RSA key and leaves it cleared; tests that build a type 101 frame set
// their own.
TEST(FrameBuildTest, LoginFrameRefusedWithoutRsaKey) {
  engine::setRsaKey(0, 0);
  uint8_t packet[10] = {};
  uint8_t frame[engine::kMaxFrameBytes];
  EXPECT_EQ(engine::buildFrame(101, packet, 10, frame), engine::kErrNoRsaKey);
}

TEST(FrameDecodeTest, TypesBecomePackets) {
  useKnownKey();
  uint8_t out[3000];
  int n = 0;
  // 110 with a 1,408-byte payload: a 1,416-byte packet with command 183, sequence 0.
  Bytes bitmap(1408, 0x11);
  Bytes f = frame(110, bitmap);
  ASSERT_EQ(CLIENT_DecodeFrame(f.data(), int(f.size()), out, &n, sizeof out), 1416);
  // The wrapping header in big-endian: 0x0588 is 1,416 (1,408 + 8), 0x00b7 is command 183, and the
  // sequence is zero.
  EXPECT_EQ(toHex(out, 8), "058800b700000000");
  EXPECT_EQ(out[8], 0x11);
  // 107 and 109 wrap with 25 and 200; 105 is copied; 104 and 101 are ignored.
  Bytes body = hex("0102030405");
  f = frame(107, body);
  ASSERT_EQ(CLIENT_DecodeFrame(f.data(), int(f.size()), out, &n, sizeof out), 13);
  EXPECT_EQ(toHex(out, 13), "000d001900000000" "0102030405");
  f = frame(109, body);
  ASSERT_EQ(CLIENT_DecodeFrame(f.data(), int(f.size()), out, &n, sizeof out), 13);
  EXPECT_EQ(out[3], 200);
  f = frame(105, body);
  EXPECT_EQ(CLIENT_DecodeFrame(f.data(), int(f.size()), out, &n, sizeof out), 5);
  // A result of 0 means the frame yielded no packet. 98 and 111 lie just outside the handled range
  // of 99 to 110.
  for (uint8_t ignored : {uint8_t(101), uint8_t(103), uint8_t(104), uint8_t(106), uint8_t(98), uint8_t(111)}) {
    f = frame(ignored, body);
    EXPECT_EQ(CLIENT_DecodeFrame(f.data(), int(f.size()), out, &n, sizeof out), 0) << int(ignored);
  }
  // 100/102 decrypt; 108 decrypts and wraps with 200.
  Bytes plain = packet(62, hex("00000000 0102030405060708"));
  f = frame(100, sealPayload(kKey, plain));
  ASSERT_EQ(CLIENT_DecodeFrame(f.data(), int(f.size()), out, &n, sizeof out), int(plain.size()));
  EXPECT_EQ(Bytes(out, out + n), plain);
  f = frame(108, sealPayload(kKey, body));
  ASSERT_EQ(CLIENT_DecodeFrame(f.data(), int(f.size()), out, &n, sizeof out), 13);
  EXPECT_EQ(toHex(out, 13), "000d00c800000000" "0102030405");
  // A wrapped body that does not fit the record is refused.
  Bytes huge(2501);
  f = frame(110, huge);
  EXPECT_EQ(CLIENT_DecodeFrame(f.data(), int(f.size()), out, &n, sizeof out), engine::kErrFrameTooLong);
}

TEST(FrameDecodeTest, NewServerKeyIsStoredAndEndsTheLink) {
  testsupport::TempDir dir;
  CLIENT_SetKeyFilePath((dir / "rsa_public.key").c_str());
  Bytes key(20);
  // The key text is two decimal numbers, modulus then exponent, each right-aligned in ten
  // characters. Only 20 bytes are copied, without the literal's terminating zero.
  memcpy(key.data(), "      9991        13", 20);
  Bytes f = frame(99, key);
  uint8_t out[64];
  int n = 0;
  EXPECT_EQ(CLIENT_DecodeFrame(f.data(), int(f.size()), out, &n, sizeof out), engine::kErrNewServerKey);
  EXPECT_EQ(testsupport::readFile(dir / "rsa_public.key"), "      9991        13");
  EXPECT_EQ(engine::rsaModulus(), 9991u);
  EXPECT_EQ(engine::rsaExponent(), 13u);
  // The parent folders do not exist, so the file cannot be created, and the result must differ
  // from that of a stored key.
  CLIENT_SetKeyFilePath((dir / "no" / "such" / "folder").c_str());
  EXPECT_EQ(CLIENT_DecodeFrame(f.data(), int(f.size()), out, &n, sizeof out), engine::kErrKeyFileWrite);
}

class RecvFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    client_ = fds[0];
    server_ = fds[1];
    useKnownKey();
  }
  void TearDown() override {
    close(client_);
    // A test that closes the server end itself sets it to -1, so the descriptor, which may have
    // been reused by then, is not closed twice.
    if (server_ >= 0) close(server_);
  }
  // A failed assertion returns from this helper only; the calling test goes on.
  void serverSends(const Bytes& b) { ASSERT_EQ(send(server_, b.data(), b.size(), 0), ssize_t(b.size())); }
  int client_ = -1, server_ = -1;
  uint8_t out_[3000] = {};
};

TEST_F(RecvFrameTest, WholeAndCoalescedFrames) {
  Bytes p1 = packet(84, hex("0000000100000002"));
  Bytes p2 = packet(86, hex("00000009"));
  Bytes both = frame(102, sealPayload(kKey, p1));
  Bytes second = frame(105, p2);
  both.insert(both.end(), second.begin(), second.end());
  serverSends(both);
  // Both frames are already in the socket, so the first call must take exactly one and leave the
  // second intact for the next call.
  ASSERT_EQ(CLIENT_RecvFrame(client_, out_, sizeof out_), int(p1.size()));
  EXPECT_EQ(Bytes(out_, out_ + p1.size()), p1);
  ASSERT_EQ(CLIENT_RecvFrame(client_, out_, sizeof out_), int(p2.size()));
  EXPECT_EQ(Bytes(out_, out_ + p2.size()), p2);
}

TEST_F(RecvFrameTest, SplitFrameIsWaitedFor) {
  platform::ScopedManualClock clock;
  Bytes f = frame(105, packet(86, hex("00000009")));
  // Seven of the frame's 17 bytes: the whole header and two bytes of payload.
  serverSends(Bytes(f.begin(), f.begin() + 7));
  testsupport::TestThread rest("sends the rest of the frame", [&] {
    // Sends the rest once the receiver waits for it.
    if (!testsupport::spinUntil([&] { return engine::Waiter::sleepers() + clock->sleepers() > 0; })) {
      ADD_FAILURE() << "the receiver did not wait for the rest of the frame";
      return;
    }
    // The bytes go out before the clock moves. In the other order the receiver could wake, find
    // nothing new and wait again on a clock that no one advances.
    serverSends(Bytes(f.begin() + 7, f.end()));
    clock->advance(100ms);
  });
  EXPECT_EQ(CLIENT_RecvFrame(client_, out_, sizeof out_), 12);
  rest.join();
}

TEST_F(RecvFrameTest, IncompleteFrameTimesOutAfterTenTries) {
  platform::ScopedManualClock clock;
  ClockPump pump(clock.clock(), 100ms);
  // A type 105 frame that announces 0x20 = 32 bytes, of which 7 arrive.
  serverSends(hex("69 00000020 0102"));
  EXPECT_EQ(CLIENT_RecvFrame(client_, out_, sizeof out_), engine::kErrRecvTimeout);
  // Ten tries have nine waits between them.
  EXPECT_EQ(+pump.advances(), 9);
  uint8_t peek[16];
  EXPECT_EQ(recv(client_, peek, sizeof peek, MSG_PEEK | MSG_DONTWAIT), 7);  // still there
}

TEST_F(RecvFrameTest, PeerClosingInMidFrameEndsTheLinkAtOnce) {
  platform::ScopedManualClock clock;
  serverSends(hex("69 00000020 0102"));
  // Ends the stream but leaves the seven bytes readable, so the receiver has to notice the close
  // behind an unfinished frame. Nothing advances the clock here, so it cannot rely on a retry
  // wait.
  shutdown(server_, SHUT_WR);
  EXPECT_EQ(CLIENT_RecvFrame(client_, out_, sizeof out_), engine::kErrPeerClosed);
}

TEST_F(RecvFrameTest, BadLengthsAreRefusedAtOnce) {
  struct Case { const char* bytes; int result; } cases[] = {
      {"64 00000000 00", engine::kErrFrameShort},      // length 0
      {"64 00000004 00", engine::kErrFrameShort},      // shorter than its own header
      {"64 00000bb9 00", engine::kErrFrameTooLong},    // 3,001: longer than the peek buffer
      {"64 7fffffff 00", engine::kErrFrameTooLong},
  };
  for (auto c : cases) {
    Bytes b = hex(c.bytes);
    serverSends(b);
    EXPECT_EQ(CLIENT_RecvFrame(client_, out_, sizeof out_), c.result) << c.bytes;
    // Empties the socket, so that bytes of a refused frame are not taken for the start of the next
    // case.
    uint8_t drain[16];
    recv(client_, drain, sizeof drain, MSG_DONTWAIT);
  }
}

TEST_F(RecvFrameTest, PeerCloseAndNoSocket) {
  close(server_);
  server_ = -1;
  EXPECT_EQ(CLIENT_RecvFrame(client_, out_, sizeof out_), engine::kErrPeerClosed);
  // Descriptor 0 counts as no socket.
  EXPECT_EQ(CLIENT_RecvFrame(0, out_, sizeof out_), engine::kErrNoSocket);
}

// A peer that reads nothing: the frame waits 100 ms at a time, 30 times,
// then the send fails rather than holding the link.
TEST(SendAllTest, AFullSocketIsTriedThirtyTimesThenFails) {
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  // Without non-blocking mode the filling loop below would block for good instead of ending with
  // an error once the buffer is full.
  ASSERT_EQ(fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK), 0);
  const uint8_t filler[4096] = {};
  while (send(fds[0], filler, sizeof filler, MSG_NOSIGNAL) > 0) {
  }
  ASSERT_TRUE(errno == EAGAIN || errno == EWOULDBLOCK);
  platform::ScopedManualClock clock;
  {
    ClockPump pump(clock.clock(), 100ms);
    EXPECT_EQ(CLIENT_SendAll(fds[0], filler, 16), engine::kErrSendFailed);
    // Here every one of the 30 retries has its own wait, 3 seconds on the manual clock, whereas
    // ten receive tries make nine.
    EXPECT_EQ(+pump.advances(), engine::kSendRetries);
  }
  EXPECT_EQ(engine::kSendRetries, 30);
  close(fds[0]);
  close(fds[1]);
}

TEST_F(RecvFrameTest, SendAllDeliversTheWholeFrame) {
  Bytes packet_bytes = packet(27, hex("00000005"));
  ASSERT_EQ(CLIENT_SendFrame(103, client_, packet_bytes.data(), int(packet_bytes.size())), 0);
  ReadFrame f;
  ASSERT_TRUE(readFrame(server_, &f));
  EXPECT_EQ(+f.type, 103);
  EXPECT_EQ(packetOf(f, kKey), packet_bytes);
  close(server_);
  server_ = -1;
  // The peer is gone, so the write must come back as an error code, without a SIGPIPE ending the
  // process.
  EXPECT_EQ(CLIENT_SendAll(client_, packet_bytes.data(), int(packet_bytes.size())), engine::kErrSendFailed);
}
