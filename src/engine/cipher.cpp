#include "engine/cipher.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <atomic>
#include <bit>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>

#include "engine/byte_order.h"
#include "engine/engine_config.h"
#include "platform/secure_random.h"

namespace {

struct KeyState {
  std::mutex mutex;
  char session_key[17] = {};
  uint8_t aes_key[16] = {};
  std::atomic<uint64_t> rsa_n{0};
  std::atomic<uint64_t> rsa_e{0};
  std::string key_file_path;
};

KeyState& keys() {
  static KeyState state;
  return state;
}

// Bumped whenever the AES key changes; read on every frame, so it lives
// outside the key state (no guard of a function-local static to pass).
constinit std::atomic<uint64_t> g_aes_generation{0};

// A uniformly drawn value below `bound` from the cryptographic generator;
// nothing when it failed kRandomAttempts times (an unseedable generator
// would otherwise hold CLIENT_Init for ever).
std::optional<unsigned> randomBelow(unsigned bound) {
  const unsigned limit = 256 - 256 % bound;
  for (int attempt = 0; attempt < engine::kRandomAttempts;) {
    unsigned char byte = 0;
    if (!platform::secureRandomBytes(&byte, 1)) {
      ++attempt;
      continue;
    }
    if (byte < limit) return byte % bound;
  }
  return std::nullopt;
}

// One encrypting and one decrypting context per thread, set up again
// whenever the process-wide key changes. Plain pointers in a trivially
// destructible thread-local, so that a frame reaches its context in one
// load from the thread's block (no guard, no pointer to follow first); the
// contexts are freed by an owner made on the thread's first frame.
struct ThreadCiphers {
  EVP_CIPHER_CTX* encrypt;
  EVP_CIPHER_CTX* decrypt;
  uint64_t generation;
};
constinit thread_local ThreadCiphers t_ciphers{nullptr, nullptr, ~uint64_t(0)};

struct ThreadCiphersOwner {
  ThreadCiphersOwner() {
    t_ciphers.encrypt = EVP_CIPHER_CTX_new();
    t_ciphers.decrypt = EVP_CIPHER_CTX_new();
  }
  ~ThreadCiphersOwner() {
    EVP_CIPHER_CTX_free(t_ciphers.encrypt);
    EVP_CIPHER_CTX_free(t_ciphers.decrypt);
    t_ciphers = {nullptr, nullptr, ~uint64_t(0)};
  }
};

[[gnu::noinline]] void refreshThreadCiphers() {
  static thread_local ThreadCiphersOwner owner;
  (void)owner;
  KeyState& k = keys();
  uint8_t key[16];
  uint64_t now;
  {
    std::lock_guard<std::mutex> lock(k.mutex);
    std::memcpy(key, k.aes_key, sizeof key);
    now = g_aes_generation.load(std::memory_order_relaxed);
  }
  EVP_EncryptInit_ex(t_ciphers.encrypt, engine::frameCipher(), nullptr, key, nullptr);
  EVP_CIPHER_CTX_set_padding(t_ciphers.encrypt, 0);
  EVP_DecryptInit_ex(t_ciphers.decrypt, engine::frameCipher(), nullptr, key, nullptr);
  EVP_CIPHER_CTX_set_padding(t_ciphers.decrypt, 0);
  OPENSSL_cleanse(key, sizeof key);
  t_ciphers.generation = now;
}

// Whether the thread's contexts hold the key in force; one compare.
inline bool threadCiphersCurrent() {
  return t_ciphers.generation == g_aes_generation.load(std::memory_order_acquire);
}

// The thread's contexts with the current key.
inline const ThreadCiphers& threadCiphers() {
  if (!threadCiphersCurrent()) [[unlikely]] refreshThreadCiphers();
  return t_ciphers;
}

// AES-128-ECB over whole blocks, in place or not. EVP_Cipher goes straight
// to the cipher: the contexts have no padding and every call is whole
// blocks, so the buffering that EVP_EncryptUpdate keeps between calls is
// never needed.
void cipherBlocks(EVP_CIPHER_CTX* ctx, uint8_t* out, const uint8_t* in, int bytes) {
  if (bytes > 0) EVP_Cipher(ctx, out, in, static_cast<unsigned>(bytes));
}

}  // namespace

int CLIENT_MakeSessionKey() {
  char drawn[17] = {};
  for (int i = 0; i < 15; ++i) {
    const bool letter = i < 10;
    const std::optional<unsigned> v = randomBelow(letter ? 26 : 9);
    if (!v) return engine::kErrAccessUnknown;  // the key buffer is left as it was
    drawn[i] = static_cast<char>((letter ? 'A' : '0') + *v);
  }
  drawn[15] = '9';
  KeyState& k = keys();
  std::lock_guard<std::mutex> lock(k.mutex);
  std::memcpy(k.session_key, drawn, sizeof drawn);
  OPENSSL_cleanse(drawn, sizeof drawn);
  return 0;
}

int CLIENT_NewSessionKey() {
  {
    std::lock_guard<std::mutex> lock(keys().mutex);
    std::memset(keys().session_key, 0, sizeof keys().session_key);
  }
  return CLIENT_MakeSessionKey();
}

int CLIENT_ReadKeyFile(const char* path) {
  if (path == nullptr) return -1;
  FILE* file = fopen(path, "r");
  if (file == nullptr) return -1;
  char fields[20] = {};
  size_t got = fread(fields, 1, sizeof fields, file);
  fclose(file);
  // A short file leaves the missing digits as zeros (a modulus of 0 is
  // refused at login).
  (void)got;
  engine::setRsaKey(engine::parseKeyField(fields, 10), engine::parseKeyField(fields + 10, 10));
  return 0;
}

int CLIENT_RsaEncrypt(const uint8_t* bytes, int count, uint8_t* output, int* out_length) {
  const uint64_t n = engine::rsaModulus();
  const uint64_t e = engine::rsaExponent();
  for (int i = 0; i < count; ++i) {
    uint64_t c = engine::rsaModPow(bytes[i], e, n);
    for (int b = 0; b < 8; ++b) output[i * 8 + b] = static_cast<uint8_t>(c >> (8 * b));
  }
  if (out_length) *out_length = count * 8;
  return count * 8;
}

void CLIENT_AesKeyExpand(const uint8_t* key) {
  KeyState& k = keys();
  std::lock_guard<std::mutex> lock(k.mutex);
  std::memcpy(k.aes_key, key, sizeof k.aes_key);
  g_aes_generation.fetch_add(1, std::memory_order_release);
}

int CLIENT_AesEncrypt(const uint8_t* plain, int length, uint8_t* output, int* out_length) {
  if (length < 0) return engine::kErrInvalidArgument;
  const ThreadCiphers& c = threadCiphers();
  const int whole = length / 16 * 16;
  const int rest = length % 16;
  output[0] = static_cast<uint8_t>(rest);
  cipherBlocks(c.encrypt, output + 1, plain, whole);
  int total = 1 + whole;
  if (rest != 0) {
    uint8_t block[16] = {};
    std::memcpy(block, plain + whole, static_cast<size_t>(rest));
    cipherBlocks(c.encrypt, output + total, block, 16);
    total += 16;
  }
  if (out_length) *out_length = total;
  return total;
}

int CLIENT_AesDecrypt(const uint8_t* payload, int payload_length, uint8_t* output, int* out_length,
                      size_t capacity) {
  const int plain = engine::aesDecryptPayload(payload, payload_length, output, capacity);
  if (plain >= 0 && out_length) *out_length = plain;
  return plain;
}

namespace engine {

std::string currentSessionKey() {
  std::lock_guard<std::mutex> lock(keys().mutex);
  return std::string(keys().session_key, 16);
}

void setSessionKeyForTesting(const std::string& key16) {
  std::lock_guard<std::mutex> lock(keys().mutex);
  std::memset(keys().session_key, 0, sizeof keys().session_key);
  std::memcpy(keys().session_key, key16.data(), key16.size() < 16 ? key16.size() : 16);
}

uint64_t rsaModulus() { return keys().rsa_n.load(); }
uint64_t rsaExponent() { return keys().rsa_e.load(); }

void setRsaKey(uint64_t modulus, uint64_t exponent) {
  keys().rsa_n.store(modulus);
  keys().rsa_e.store(exponent);
}

uint64_t rsaModPow(uint64_t base, uint64_t exponent, uint64_t modulus) {
  __extension__ typedef unsigned __int128 u128;
  if (modulus == 0) return 0;  // callers refuse a zero modulus before this
  uint64_t result = 1;
  while (exponent != 0) {
    while ((exponent & 1) == 0) {
      exponent >>= 1;
      base = static_cast<uint64_t>(u128(base) * base % modulus);
    }
    --exponent;
    result = static_cast<uint64_t>(u128(result) * base % modulus);
  }
  return result;
}

uint64_t parseKeyField(const char* field, size_t width) {
  size_t i = 0;
  while (i < width && (field[i] == ' ' || (field[i] >= '\t' && field[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < width && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
  int64_t value = 0;
  while (i < width && field[i] >= '0' && field[i] <= '9') value = value * 10 + (field[i++] - '0');
  if (negative) value = -value;
  int32_t wrapped = static_cast<int32_t>(static_cast<uint32_t>(value));
  return static_cast<uint64_t>(static_cast<int64_t>(wrapped));
}

namespace {

// The thread's buffer a packet is padded in before it is enciphered. Copied
// rather than enciphered in place: a frame's payload starts 6 bytes into a
// line, and the cipher's loads would wait on the copy's stores at another
// alignment. Enciphering straight from the caller's buffer would take a
// second cipher call for the last, partial block.
alignas(64) thread_local uint8_t t_padded[kMaxSendPacketBytes + 16];

using Block = uint8_t __attribute__((vector_size(16)));
using BlockWords = uint64_t __attribute__((vector_size(16)));

inline uint64_t load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The two words as one 16-byte store (the first word at the lower address
// on a little-endian processor).
inline void storeBlock(uint8_t* to, uint64_t low, uint64_t high) {
  const BlockWords words = {low, high};
  std::memcpy(to, &words, sizeof words);
}

// Copies the packet into t_padded a block per store, the last, partial
// block zero-filled in registers: each of the cipher's block loads then
// finds its 16 bytes in one store. A copy of mixed widths (the library's
// copy, then a zero fill over the partial block) leaves a block split over
// two stores, and its load waits until both reach the cache.
[[gnu::always_inline]] inline void padPacket(const uint8_t* packet, size_t length) {
  const size_t whole = length / 16 * 16;
  size_t i = 0;
  for (; i + 64 <= whole; i += 64) {
    Block a, b, c, d;
    std::memcpy(&a, packet + i, sizeof a);
    std::memcpy(&b, packet + i + 16, sizeof b);
    std::memcpy(&c, packet + i + 32, sizeof c);
    std::memcpy(&d, packet + i + 48, sizeof d);
    std::memcpy(t_padded + i, &a, sizeof a);
    std::memcpy(t_padded + i + 16, &b, sizeof b);
    std::memcpy(t_padded + i + 32, &c, sizeof c);
    std::memcpy(t_padded + i + 48, &d, sizeof d);
  }
  for (; i < whole; i += 16) {
    Block block;
    std::memcpy(&block, packet + i, sizeof block);
    std::memcpy(t_padded + i, &block, sizeof block);
  }
  const size_t rest = length % 16;
  if (rest == 0) return;
  uint8_t* last = t_padded + whole;
  if (std::endian::native == std::endian::little && length >= 16) {
    // Loads that end at the packet's last byte (a whole block lies before
    // it), shifted down past the bytes that are not the partial block's or
    // are in the first word already.
    if (rest > 8) {
      storeBlock(last, load64(packet + whole), load64(packet + length - 8) >> (8 * (16 - rest)));
    } else {
      storeBlock(last, load64(packet + length - 8) >> (8 * (8 - rest)), 0);
    }
  } else {
    uint8_t bytes[16] = {};
    std::memcpy(bytes, packet + whole, rest);
    std::memcpy(last, bytes, sizeof bytes);
  }
}

// The payload form of a packet of at most kMaxSendPacketBytes: the length
// of its last partial block, then its blocks, zero-padded. Returns the
// payload length.
[[gnu::always_inline]] inline int encipherPacket(EVP_CIPHER_CTX* encrypt, const uint8_t* packet, size_t length,
                                                 uint8_t* payload) {
  padPacket(packet, length);
  const int blocks = static_cast<int>((length + 15) / 16 * 16);
  payload[0] = static_cast<uint8_t>(length % 16);
  cipherBlocks(encrypt, payload + 1, t_padded, blocks);
  return blocks + 1;
}

// Everything a decoded payload needs is checked before the cipher runs.
// The answer is known before the cipher runs too (it cannot fail), so it is
// given first, and only the length has to outlive the call.
[[gnu::always_inline]] inline int decipherPayload(EVP_CIPHER_CTX* decrypt, const uint8_t* payload,
                                                  int payload_length, uint8_t* output, size_t capacity,
                                                  int* out_length) {
  if (payload_length < 1 || (payload_length - 1) % 16 != 0) return kErrFrameShort;
  const int prefix = payload[0];
  const int blocks_bytes = payload_length - 1;
  if (prefix >= 16 || (prefix != 0 && blocks_bytes < 16)) return kErrFrameShort;
  if (static_cast<size_t>(blocks_bytes) > capacity) return kErrFrameTooLong;
  const int plain = prefix == 0 ? blocks_bytes : blocks_bytes - 16 + prefix;
  if (out_length) *out_length = plain;
  cipherBlocks(decrypt, output, payload + 1, blocks_bytes);
  return plain;
}

}  // namespace

int aesEncryptPacket(const uint8_t* packet, size_t length, uint8_t* payload, bool secret) {
  if (length > kMaxSendPacketBytes) return kErrInvalidArgument;
  const int written = encipherPacket(threadCiphers().encrypt, packet, length, payload);
  if (secret) OPENSSL_cleanse(t_padded, length);
  return written;
}

int aesDecryptPayload(const uint8_t* payload, int payload_length, uint8_t* output, size_t capacity) {
  return decipherPayload(threadCiphers().decrypt, payload, payload_length, output, capacity, nullptr);
}

// The two frames nearly every exchange is made of, each one function from
// the header to the cipher and back (a frame costs about as much as its
// cipher calls, so every call and check on the way shows).
//
// The contexts are checked first, and a key change is taken on a road of its
// own that comes back here: with no call but the cipher's on the common road,
// nothing but the answer has to be kept across a call.
namespace {

[[gnu::cold, gnu::noinline]] int buildAesFrameWithNewKey(uint8_t type, const uint8_t* packet, size_t length,
                                                         uint8_t* frame) {
  refreshThreadCiphers();
  return buildAesFrame(type, packet, length, frame);
}

[[gnu::cold, gnu::noinline]] int decodeAesFrameWithNewKey(const uint8_t* frame, int frame_length, uint8_t* out,
                                                          int* out_length, size_t capacity) {
  refreshThreadCiphers();
  return decodeAesFrame(frame, frame_length, out, out_length, capacity);
}

}  // namespace

int buildAesFrame(uint8_t type, const uint8_t* packet, size_t length, uint8_t* frame) {
  if (!threadCiphersCurrent()) [[unlikely]] return buildAesFrameWithNewKey(type, packet, length, frame);
  if (length > kMaxSendPacketBytes) return kErrInvalidArgument;
  // The header first: little has to outlive the calls below.
  const int total = static_cast<int>(kFrameHeaderBytes + 1 + (length + 15) / 16 * 16);
  frame[0] = type;
  storeBe32(frame + 1, static_cast<uint32_t>(total));
  encipherPacket(t_ciphers.encrypt, packet, length, frame + kFrameHeaderBytes);
  return total;
}

int decodeAesFrame(const uint8_t* frame, int frame_length, uint8_t* out, int* out_length, size_t capacity) {
  if (!threadCiphersCurrent()) [[unlikely]] return decodeAesFrameWithNewKey(frame, frame_length, out, out_length, capacity);
  return decipherPayload(t_ciphers.decrypt, frame + kFrameHeaderBytes, frame_length - static_cast<int>(kFrameHeaderBytes), out,
                         capacity, out_length);
}

// The cipher the frames' contexts are set up with. OpenSSL 3 reaches a
// provider's cipher from EVP_Cipher through several calls (the provider's
// dispatch, its checks, its block routine) before its AES code runs, which
// for a chat packet is about as long as the AES itself; a copy of the
// library's own AES-128-ECB method (the form an engine would install) runs
// that same AES code from EVP_Cipher at once. Where the library offers no
// such methods, or the copy fails, the provider's cipher is used.
const EVP_CIPHER* frameCipher() {
#ifndef OPENSSL_NO_DEPRECATED_3_0
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  static const EVP_CIPHER* const direct = EVP_CIPHER_meth_dup(EVP_aes_128_ecb());
#pragma GCC diagnostic pop
  if (direct != nullptr) return direct;
#endif
  return EVP_aes_128_ecb();
}

void installSessionKeyForAes() {
  uint8_t key[16];
  {
    std::lock_guard<std::mutex> lock(keys().mutex);
    std::memcpy(key, keys().session_key, sizeof key);
  }
  CLIENT_AesKeyExpand(key);
  OPENSSL_cleanse(key, sizeof key);
}

void setKeyFilePath(const char* path) {
  std::lock_guard<std::mutex> lock(keys().mutex);
  keys().key_file_path = path ? std::string(path).substr(0, 199) : std::string();
}

std::string keyFilePath() {
  std::lock_guard<std::mutex> lock(keys().mutex);
  return keys().key_file_path;
}

}  // namespace engine
