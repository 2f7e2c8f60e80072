/*
 * Checks the server's ciphers: AES on a single block and in the prefixed payload form, RSA over
 * small moduli carrying a session key one character at a time, and the pattern a session key must
 * have. Fixed vectors and primes pin exact values, round trips check that encryption and
 * decryption agree, and broken lengths, foreign keys and unfit primes must be refused.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "imserver/cipher.h"

namespace imserver {
namespace {

// Copies exactly 16 characters, so s must hold at least that many.
SessionKey keyOf(const std::string& s) {
  SessionKey k{};
  std::copy_n(s.begin(), 16, k.begin());
  return k;
}

TEST(ImServerCipher, AesMatchesTheFips197Vector) {
  SessionKey key{};
  for (int i = 0; i < 16; ++i) key[i] = static_cast<uint8_t>(i);
  const uint8_t plain[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                             0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
  uint8_t out[16];
  ASSERT_TRUE(aesEcb(true, key, plain, 16, out));
  EXPECT_EQ(hex(out, 16), "69c4e0d86a7b0430d8cdb78070b4c55a");
  uint8_t back[16];
  ASSERT_TRUE(aesEcb(false, key, out, 16, back));
  EXPECT_EQ(hex(back, 16), hex(plain, 16));
}

TEST(ImServerCipher, PayloadFormSizesAndRoundTrip) {
  struct Case {
    size_t plain, payload;
    uint8_t prefix;
  };
  const SessionKey key = keyOf("ABCDEFGHIJ012349");
  // The payload is one prefix byte plus the plain text rounded up to 16-byte blocks, and the
  // prefix is the plain size modulo 16. So 17 bytes give 1 + 32 = 33 with prefix 1, while 16 give
  // 17 with prefix 0 and no extra block.
  for (Case c : {Case{0, 1, 0}, Case{12, 17, 12}, Case{16, 17, 0}, Case{17, 33, 1}, Case{32, 33, 0}}) {
    Bytes plain(c.plain);
    for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>(i * 7 + 1);
    Bytes payload = aesPayloadEncrypt(key, plain.data(), plain.size());
    EXPECT_EQ(payload.size(), c.payload) << c.plain;
    EXPECT_EQ(payload[0], c.prefix) << c.plain;
    auto back = aesPayloadDecrypt(key, payload.data(), payload.size());
    ASSERT_TRUE(back) << c.plain;
    EXPECT_EQ(*back, plain);
  }
}

TEST(ImServerCipher, PayloadDecryptRefusesBrokenLengths) {
  const SessionKey key = keyOf("ABCDEFGHIJ012349");
  Bytes notBlocks(1 + 15, 0);
  Bytes badPrefix(1 + 16, 0);
  // The prefix counts the bytes used in the last block and a full block is written as 0, so 15 is
  // the highest valid value.
  badPrefix[0] = 16;
  Bytes prefixWithoutBlocks{5};
  EXPECT_FALSE(aesPayloadDecrypt(key, notBlocks.data(), notBlocks.size()));
  EXPECT_FALSE(aesPayloadDecrypt(key, badPrefix.data(), badPrefix.size()));
  EXPECT_FALSE(aesPayloadDecrypt(key, prefixWithoutBlocks.data(), prefixWithoutBlocks.size()));
  EXPECT_FALSE(aesPayloadDecrypt(key, nullptr, 0));
}

TEST(ImServerCipher, KnownRsaPairEncryptsAndRecoversEachCharacter) {
  auto pair = rsaKeyPairFromPrimes(40009, 40013, 65537);
  ASSERT_TRUE(pair);
  EXPECT_EQ(pair->n, 1600880117u);
  EXPECT_EQ(pair->d, 111186689u);
  Bytes rsa = rsaEncryptKey(*pair, "ABCDEFGHIJ012349");
  // Each of the 16 characters becomes an 8-byte value.
  ASSERT_EQ(rsa.size(), 128u);
  // 'A'^65537 mod n, computed independently, least significant byte first.
  uint64_t first = 0;
  for (int i = 0; i < 8; ++i) first |= uint64_t{rsa[i]} << (8 * i);
  EXPECT_EQ(first, 755164840u);
  auto key = rsaDecryptKey(*pair, rsa.data());
  ASSERT_TRUE(key);
  EXPECT_EQ(sessionKeyText(*key), "ABCDEFGHIJ012349");
  EXPECT_TRUE(isSessionKeyPattern(*key));
}

TEST(ImServerCipher, WrongKeyOrNoKeyDoesNotYieldASessionKey) {
  auto pair = rsaKeyPairFromPrimes(40009, 40013, 65537);
  auto other = rsaKeyPairFromPrimes(40031, 40037, 65537);
  ASSERT_TRUE(pair && other);
  Bytes rsa = rsaEncryptKey(*pair, "ABCDEFGHIJ012349");
  auto wrong = rsaDecryptKey(*other, rsa.data());
  // Decrypting with another pair may fail outright or yield some other text; either outcome
  // passes.
  EXPECT_TRUE(!wrong || sessionKeyText(*wrong) != "ABCDEFGHIJ012349");
  EXPECT_FALSE(rsaDecryptKey(RsaKeyPair{}, rsa.data()));
  EXPECT_FALSE(rsaKeyPairFromPrimes(40009, 40009, 65537));
  EXPECT_FALSE(rsaKeyPairFromPrimes(40009, 40011, 65537));  // 40011 is not prime
}

TEST(ImServerCipher, GeneratedPairsFitTheKeyFileAndReadBackAsSigned32BitFields) {
  std::set<uint64_t> moduli;
  for (int i = 0; i < 5; ++i) {
    RsaKeyPair pair = generateRsaKeyPair();
    moduli.insert(pair.n);
    // A modulus from 2^30 up to 2^31 - 1 has exactly ten decimal digits, which fills its field in
    // the key file, and still fits a signed 32-bit integer.
    EXPECT_GE(pair.n, 1u << 30);
    EXPECT_LT(pair.n, 1u << 31);
    EXPECT_EQ(modPow(modPow('Q', pair.e, pair.n), pair.d, pair.n), uint64_t{'Q'});
    std::string file = keyFileContents(pair);
    ASSERT_EQ(file.size(), 20u);
    // The client reads each 10-byte field as a decimal number.
    EXPECT_EQ(std::strtoll(file.substr(0, 10).c_str(), nullptr, 10), static_cast<long long>(pair.n));
    EXPECT_EQ(std::strtoll(file.substr(10, 10).c_str(), nullptr, 10), static_cast<long long>(pair.e));
  }
  // Two of the five may coincide by chance, so the test only asks that they are not all the same.
  EXPECT_GT(moduli.size(), 1u);
}

TEST(ImServerCipher, SessionKeyPattern) {
  // Ten capital letters, five digits below 9, then a closing 9.
  EXPECT_TRUE(isSessionKeyPattern(keyOf("QWERTYUIOP876549")));
  EXPECT_FALSE(isSessionKeyPattern(keyOf("QWERTYUIOP876548")));  // last is not 9
  EXPECT_FALSE(isSessionKeyPattern(keyOf("QWERTYUIOP896549")));  // 9 among the digits
  EXPECT_FALSE(isSessionKeyPattern(keyOf("QWERTYuIOP876549")));
}

}  // namespace
}  // namespace imserver
