#include <gtest/gtest.h>

#include <openssl/rand.h>

#include <atomic>
#include <regex>
#include <set>
#include <thread>

#include "engine_test_util.h"
#include "platform/secure_random.h"

using namespace enginetest;

TEST(AesTest, Fips197VectorThroughThePayloadForm) {
  Bytes key = hex("000102030405060708090a0b0c0d0e0f");
  CLIENT_AesKeyExpand(key.data());
  Bytes plain = hex("00112233445566778899aabbccddeeff");
  uint8_t out[40];
  int n = 0;
  EXPECT_EQ(CLIENT_AesEncrypt(plain.data(), 16, out, &n), 17);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(toHex(out + 1, 16), "69c4e0d86a7b0430d8cdb78070b4c55a");
  uint8_t back[32];
  EXPECT_EQ(CLIENT_AesDecrypt(out, 17, back, &n, sizeof back), 16);
  EXPECT_EQ(toHex(back, 16), toHex(plain));
}

TEST(AesTest, PayloadLengthsPrefixesAndRoundTrip) {
  engine::setSessionKeyForTesting("ABCDEFGHIJ012349");
  engine::installSessionKeyForAes();
  struct Case { int plain, payload, prefix; } cases[] = {{0, 1, 0}, {12, 17, 12}, {16, 17, 0}, {17, 33, 1}, {32, 33, 0}, {4096, 4097, 0}};
  for (auto c : cases) {
    Bytes plain(size_t(c.plain));
    for (size_t i = 0; i < plain.size(); ++i) plain[i] = uint8_t(i * 7 + 1);
    Bytes out(plain.size() + 17);
    int n = 0;
    ASSERT_EQ(CLIENT_AesEncrypt(plain.data(), c.plain, out.data(), &n), c.payload) << c.plain;
    EXPECT_EQ(out[0], c.prefix);
    // Same bytes as OpenSSL over the zero-padded input.
    EXPECT_EQ(toHex(out.data(), size_t(n)), toHex(sealPayload("ABCDEFGHIJ012349", plain)));
    Bytes back(out.size());
    EXPECT_EQ(CLIENT_AesDecrypt(out.data(), n, back.data(), nullptr, back.size()), c.plain);
    back.resize(size_t(c.plain));
    EXPECT_EQ(back, plain);
  }
}

// Each thread keeps its own cipher contexts; a key change reaches a thread
// that already enciphered at its next frame, and a thread started later
// begins with the key in force.
TEST(AesTest, EveryThreadEnciphersWithTheKeyInForceAtItsFrame) {
  Bytes plain(40);
  for (size_t i = 0; i < plain.size(); ++i) plain[i] = uint8_t(i * 5 + 3);
  auto seal = [&] {
    Bytes out(plain.size() + 17);
    int n = 0;
    CLIENT_AesEncrypt(plain.data(), int(plain.size()), out.data(), &n);
    out.resize(size_t(n));
    return toHex(out);
  };
  engine::setSessionKeyForTesting("ABCDEFGHIJ012349");
  engine::installSessionKeyForAes();
  EXPECT_EQ(seal(), toHex(sealPayload("ABCDEFGHIJ012349", plain)));
  engine::setSessionKeyForTesting("KLMNOPQRST567809");
  engine::installSessionKeyForAes();
  EXPECT_EQ(seal(), toHex(sealPayload("KLMNOPQRST567809", plain)));
  std::string other;
  std::thread([&] { other = seal(); }).join();
  EXPECT_EQ(other, toHex(sealPayload("KLMNOPQRST567809", plain)));
}

TEST(AesTest, MalformedPayloadsAreRefused) {
  // A payload's shape is checked before its room: a malformed payload is
  // short whatever the room, a sound one too long only when it does not fit.
  struct Case {
    uint8_t prefix;
    int length;
    size_t room;
    int expected;
  } cases[] = {
      {0, 0, 64, engine::kErrFrameShort},       // no prefix
      {0, -1, 64, engine::kErrFrameShort},      // a negative length
      {0, 10, 64, engine::kErrFrameShort},      // not whole blocks
      {0, 18, 64, engine::kErrFrameShort},
      {16, 17, 64, engine::kErrFrameShort},     // prefix out of range
      {255, 33, 16, engine::kErrFrameShort},    // ... even where the room is short too
      {3, 1, 64, engine::kErrFrameShort},       // prefix without a block
      {0, 33, 16, engine::kErrFrameTooLong},    // output too small
      {15, 33, 31, engine::kErrFrameTooLong},
      {0, 1, 0, 0},                             // the empty packet
      {15, 33, 32, 31},
      {0, 33, 32, 32},
  };
  for (const Case& c : cases) {
    uint8_t payload[40] = {};
    payload[0] = c.prefix;
    uint8_t out[64];
    int got = -1;
    EXPECT_EQ(CLIENT_AesDecrypt(payload, c.length, out, &got, c.room), c.expected)
        << int(c.prefix) << " " << c.length << " " << c.room;
    if (c.expected >= 0) {
      EXPECT_EQ(got, c.expected);
    }
  }
}

TEST(SessionKeyTest, EveryKeyKeepsThePatternAndKeysDiffer) {
  std::regex pattern("^[A-Z]{10}[0-8]{5}9$");
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    CLIENT_NewSessionKey();
    std::string key = engine::currentSessionKey();
    ASSERT_TRUE(std::regex_match(key, pattern)) << key;
    seen.insert(key);
  }
  EXPECT_GT(+seen.size(), 195u);
}

namespace {
std::atomic<int> g_random_calls{0};
std::atomic<int> g_random_failures_left{0};
int countedRandom(unsigned char* out, int count) {
  ++g_random_calls;
  if (g_random_failures_left.fetch_sub(1) > 0) return 0;
  return RAND_bytes(out, count);
}

// Restores the real generator however the test ends.
struct FailingRandom {
  explicit FailingRandom(int failures) {
    g_random_calls = 0;
    g_random_failures_left = failures;
    platform::setRandomSourceForTesting(countedRandom);
  }
  ~FailingRandom() { platform::setRandomSourceForTesting(nullptr); }
};
}  // namespace

// A generator that never seeds ends the key with an error after a bounded
// number of draws; one that fails a few times still gives a whole key.
TEST(SessionKeyTest, AFailingRandomSourceGivesAnErrorNotAHang) {
  {
    FailingRandom random(1 << 30);
    EXPECT_EQ(CLIENT_NewSessionKey(), engine::kErrAccessUnknown);
    EXPECT_EQ(g_random_calls.load(), engine::kRandomAttempts);
    EXPECT_EQ(engine::currentSessionKey().find_first_not_of('\0'), std::string::npos);

    testsupport::TempDir dir;
    writeKeyFile(dir / "k");
    CLIENT_SetKeyFilePath((dir / "k").c_str());
    EXPECT_EQ(CLIENT_Init(0, (dir / "client").c_str()), nullptr);
  }
  {
    FailingRandom random(engine::kRandomAttempts - 1);
    EXPECT_EQ(CLIENT_NewSessionKey(), 0);
    EXPECT_TRUE(std::regex_match(engine::currentSessionKey(), std::regex("^[A-Z]{10}[0-8]{5}9$")));
  }
}

TEST(RsaTest, PerCharacterValues) {
  struct Case { uint64_t base, e, n, expected; } cases[] = {
      {65, 17, 3233, 2790},           // textbook pair
      {200, 1, 97, 200 % 97},         // exponent 1: k mod n, k not reduced first
      {66, 0, 3233, 1},
      {90, 65537, 4294967291ull, 0},  // filled below with a 128-bit reference
  };
  // Reference by repeated multiplication for the large modulus.
  __extension__ unsigned __int128 r = 1;
  for (int i = 0; i < 65537; ++i) r = r * 90 % 4294967291ull;
  cases[3].expected = uint64_t(r);
  for (auto c : cases) EXPECT_EQ(engine::rsaModPow(c.base, c.e, c.n), c.expected) << c.base << "^" << c.e;
  // A sign-extended negative modulus is a huge unsigned value: no overflow.
  const uint64_t big = engine::parseKeyField("-000000007", 10);
  EXPECT_EQ(big, uint64_t(-7));
  EXPECT_EQ(engine::rsaModPow(3, 3, big), 27u);
}

TEST(RsaTest, ValuesAreStoredLeastSignificantByteFirst) {
  engine::setRsaKey(3233, 17);
  uint8_t in[2] = {'A', 1};
  uint8_t out[16];
  int n = 0;
  EXPECT_EQ(CLIENT_RsaEncrypt(in, 2, out, &n), 16);
  EXPECT_EQ(toHex(out, 16), "e60a000000000000" "0100000000000000");  // 2790 = 0x0ae6
}

TEST(KeyFileTest, FieldsParseLikeSigned32BitDecimals) {
  struct Case { const char* field; uint64_t value; } cases[] = {
      {"      3233", 3233}, {"17        ", 17}, {"  +42abc  ", 42}, {"xyz       ", 0},
      {"-1        ", ~uint64_t(0)}, {"4294967297", 1}, {"2147483648", uint64_t(int64_t(INT32_MIN))}};
  for (auto c : cases) EXPECT_EQ(engine::parseKeyField(c.field, 10), c.value) << c.field;
}

TEST(KeyFileTest, ReadKeyFileSetsKeyAndMissingFileKeepsIt) {
  testsupport::TempDir dir;
  writeKeyFile(dir / "k", 3233, 17);
  EXPECT_EQ(CLIENT_ReadKeyFile((dir / "k").c_str()), 0);
  EXPECT_EQ(engine::rsaModulus(), 3233u);
  EXPECT_EQ(engine::rsaExponent(), 17u);
  EXPECT_EQ(CLIENT_ReadKeyFile((dir / "missing").c_str()), -1);
  EXPECT_EQ(engine::rsaModulus(), 3233u);
  testsupport::writeFile(dir / "short", "123");
  EXPECT_EQ(CLIENT_ReadKeyFile((dir / "short").c_str()), 0);
  EXPECT_EQ(engine::rsaModulus(), 123u);
  EXPECT_EQ(engine::rsaExponent(), 0u);
}
