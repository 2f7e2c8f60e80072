/*
 * Encrypts payloads with AES-128 and carries the AES key itself through a small RSA, one character
 * at a time. The payload functions put the length prefix and zero padding around aesEcb, which
 * takes whole blocks only. On the RSA side, modInverse derives the private exponent and modPow
 * does the work in both directions. No state is kept between calls; failures show in the return
 * value, except that a failing random source aborts the program.
 */
#include "imserver/cipher.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdio>
#include <fstream>
#include <memory>

namespace imserver {

namespace {

constexpr size_t kAesBlockBytes = 16;
constexpr size_t kRsaValueBytes = 8;
constexpr size_t kSessionKeyChars = 16;
// Primes between these bounds make a modulus from 2^30 to just below 2^31.
constexpr uint64_t kPrimeLow = 32771;
// 46337 squared is 2147117569, below the 0x7fffffff cap in rsaKeyPairFromPrimes, so no pair drawn
// from this range is turned down for its size.
constexpr uint64_t kPrimeHigh = 46337;
// A prime larger than any p - 1 or q - 1 from the range above, so it shares no factor with phi and
// has an inverse. generateRsaKeyPair therefore retries only when both primes come out equal.
constexpr uint64_t kPublicExponent = 65537;

// Products of two values below 2^64 need 128 bits.
__extension__ typedef unsigned __int128 Uint128;

// Trial division up to the square root: at most 215 for the candidates of randomPrime, but slow
// for large 64-bit values.
bool isPrime(uint64_t v) {
  if (v < 2) return false;
  for (uint64_t f = 2; f * f <= v; ++f) {
    if (v % f == 0) return false;
  }
  return true;
}

// `bound` must not be 0. For the 13567 candidates of randomPrime, the bias from taking a remainder
// of a 64-bit draw is negligible.
uint64_t randomBelow(uint64_t bound) {
  uint64_t r = 0;
  if (RAND_bytes(reinterpret_cast<unsigned char*>(&r), sizeof r) != 1) std::abort();
  return r % bound;
}

uint64_t randomPrime() {
  for (;;) {
    uint64_t candidate = kPrimeLow + randomBelow(kPrimeHigh - kPrimeLow + 1);
    if (isPrime(candidate)) return candidate;
  }
}

// Inverse of a modulo m, or 0 when there is none.
uint64_t modInverse(uint64_t a, uint64_t m) {
  // Every value stays below the modulus (< 2^62), so 64-bit signed suffices.
  int64_t t = 0, newT = 1, r = static_cast<int64_t>(m), newR = static_cast<int64_t>(a % m);
  // Extended Euclid: each r equals t * a modulo m, so when r ends at 1, t is the inverse. For a =
  // 3 and m = 10, t ends at -3, which the last step lifts to 7, and 3 * 7 = 21 leaves 1.
  while (newR != 0) {
    int64_t q = r / newR;
    int64_t tmp = t - q * newT;
    t = newT;
    newT = tmp;
    tmp = r - q * newR;
    r = newR;
    newR = tmp;
  }
  if (r != 1) return 0;
  if (t < 0) t += static_cast<int64_t>(m);
  return static_cast<uint64_t>(t);
}

}  // namespace

bool aesEcb(bool encrypt, const SessionKey& key, const uint8_t* in, size_t n, uint8_t* out) {
  if (n % kAesBlockBytes != 0) return false;
  if (n == 0) return true;
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                      &EVP_CIPHER_CTX_free);
  if (!ctx) return false;
  if (EVP_CipherInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr, key.data(), nullptr, encrypt ? 1 : 0) != 1)
    return false;
  // With padding on, OpenSSL would add a whole block when encrypting and write past the n bytes of
  // `out`.
  EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
  int written = 0;
  if (EVP_CipherUpdate(ctx.get(), out, &written, in, static_cast<int>(n)) != 1) return false;
  int tail = 0;
  if (EVP_CipherFinal_ex(ctx.get(), out + written, &tail) != 1) return false;
  return static_cast<size_t>(written + tail) == n;
}

Bytes aesPayloadEncrypt(const SessionKey& key, const uint8_t* plain, size_t n) {
  // Rounds up: 20 bytes take 2 blocks, giving a 33-byte payload with prefix 4. 16 bytes take 1
  // block with prefix 0, and empty input gives the lone prefix byte 0.
  size_t blocks = (n + kAesBlockBytes - 1) / kAesBlockBytes;
  Bytes padded(plain, plain + n);
  padded.resize(blocks * kAesBlockBytes, 0);
  Bytes payload(1 + padded.size(), 0);
  payload[0] = static_cast<uint8_t>(n % kAesBlockBytes);
  // An empty result can only mean failure, as a successful one holds at least the prefix byte.
  if (!aesEcb(true, key, padded.data(), padded.size(), payload.data() + 1)) return {};
  return payload;
}

std::optional<Bytes> aesPayloadDecrypt(const SessionKey& key, const uint8_t* payload, size_t n) {
  if (n < 1 || (n - 1) % kAesBlockBytes != 0) return std::nullopt;
  uint8_t prefix = payload[0];
  if (prefix >= kAesBlockBytes) return std::nullopt;
  size_t blockBytes = n - 1;
  // Without this check the subtraction below would wrap round for a payload that has a prefix but
  // no blocks.
  if (prefix != 0 && blockBytes == 0) return std::nullopt;
  // Prefix 4 with 32 block bytes gives 32 - 16 + 4 = 20; prefix 0 means that the last block is
  // full.
  size_t plainLength = prefix == 0 ? blockBytes : blockBytes - kAesBlockBytes + prefix;
  Bytes plain(blockBytes, 0);
  if (!aesEcb(false, key, payload + 1, blockBytes, plain.data())) return std::nullopt;
  plain.resize(plainLength);
  return plain;
}

// Square and multiply, one exponent bit per round. For 3^5 mod 7 the result goes 3, 3, 5 while b
// goes 2, 4, 2.
uint64_t modPow(uint64_t base, uint64_t exponent, uint64_t modulus) {
  if (modulus == 0) return 0;
  Uint128 result = 1 % modulus;
  Uint128 b = base % modulus;
  while (exponent != 0) {
    if (exponent & 1) result = (result * b) % modulus;
    b = (b * b) % modulus;
    exponent >>= 1;
  }
  return static_cast<uint64_t>(result);
}

std::optional<RsaKeyPair> rsaKeyPairFromPrimes(uint64_t p, uint64_t q, uint64_t e) {
  if (!isPrime(p) || !isPrime(q) || p == q) return std::nullopt;
  uint64_t n = p * q;
  // A modulus above 255 keeps every byte value below n, so each one comes back unchanged from
  // decryption.
  if (n <= 255 || n > 0x7fffffffULL) return std::nullopt;
  uint64_t phi = (p - 1) * (q - 1);
  uint64_t d = modInverse(e, phi);
  if (d == 0) return std::nullopt;
  return RsaKeyPair{n, e, d};
}

RsaKeyPair generateRsaKeyPair() {
  for (;;) {
    uint64_t p = randomPrime();
    uint64_t q = randomPrime();
    if (auto pair = rsaKeyPairFromPrimes(p, q, kPublicExponent)) return *pair;
  }
}

std::string keyFileContents(const RsaKeyPair& key) {
  char text[21];
  // Ten digits hold any modulus below 2^31. An exponent of more than ten digits would widen its
  // field and be cut at 20 characters, so e must stay within ten.
  std::snprintf(text, sizeof text, "%10llu%10llu", static_cast<unsigned long long>(key.n),
                static_cast<unsigned long long>(key.e));
  return std::string(text, 20);
}

bool writeKeyFile(const std::filesystem::path& path, const RsaKeyPair& key) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out << keyFileContents(key);
  // The flush comes before the state is tested, so that a write error held back by buffering still
  // turns into false.
  return static_cast<bool>(out.flush());
}

Bytes rsaEncryptKey(const RsaKeyPair& key, std::string_view sessionKey) {
  Bytes out;
  for (unsigned char c : sessionKey) {
    uint64_t v = modPow(c, key.e, key.n);
    for (size_t i = 0; i < kRsaValueBytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  return out;
}

// `rsa128` must point to 128 readable bytes. A value of n or more cannot come from rsaEncryptKey
// with this key, and a result above 255 is no character, so either one rejects the whole key.
std::optional<SessionKey> rsaDecryptKey(const RsaKeyPair& key, const uint8_t* rsa128) {
  if (key.n == 0) return std::nullopt;
  SessionKey out{};
  for (size_t i = 0; i < kSessionKeyChars; ++i) {
    uint64_t c = 0;
    for (size_t b = 0; b < kRsaValueBytes; ++b) c |= uint64_t{rsa128[i * kRsaValueBytes + b]} << (8 * b);
    if (c >= key.n) return std::nullopt;
    uint64_t k = modPow(c, key.d, key.n);
    if (k > 255) return std::nullopt;
    out[i] = static_cast<uint8_t>(k);
  }
  return out;
}

bool isSessionKeyPattern(const SessionKey& key) {
  for (size_t i = 0; i < 10; ++i) {
    if (key[i] < 'A' || key[i] > 'Z') return false;
  }
  for (size_t i = 10; i < 15; ++i) {
    if (key[i] < '0' || key[i] > '8') return false;
  }
  return key[15] == '9';
}

std::string sessionKeyText(const SessionKey& key) { return std::string(key.begin(), key.end()); }

}  // namespace imserver
