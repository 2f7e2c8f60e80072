#include "engine/cipher.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include "engine/engine_config.h"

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

// A uniformly drawn value below `bound` from the cryptographic generator.
unsigned randomBelow(unsigned bound) {
  const unsigned limit = 256 - 256 % bound;
  for (;;) {
    unsigned char byte = 0;
    if (RAND_bytes(&byte, 1) != 1) continue;
    if (byte < limit) return byte % bound;
  }
}

struct CipherCtxDeleter {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxDeleter>;

// One encrypting and one decrypting context per thread, set up again
// whenever the process-wide key changes.
struct ThreadCiphers {
  CipherCtx encrypt{EVP_CIPHER_CTX_new()};
  CipherCtx decrypt{EVP_CIPHER_CTX_new()};
  uint64_t generation = ~uint64_t(0);

  // Whether the contexts hold the current key; one load on every frame.
  bool current() const { return generation == g_aes_generation.load(std::memory_order_acquire); }

  void refresh() {
    KeyState& k = keys();
    uint8_t key[16];
    uint64_t now;
    {
      std::lock_guard<std::mutex> lock(k.mutex);
      std::memcpy(key, k.aes_key, sizeof key);
      now = g_aes_generation.load(std::memory_order_relaxed);
    }
    EVP_EncryptInit_ex(encrypt.get(), EVP_aes_128_ecb(), nullptr, key, nullptr);
    EVP_CIPHER_CTX_set_padding(encrypt.get(), 0);
    EVP_DecryptInit_ex(decrypt.get(), EVP_aes_128_ecb(), nullptr, key, nullptr);
    EVP_CIPHER_CTX_set_padding(decrypt.get(), 0);
    OPENSSL_cleanse(key, sizeof key);
    generation = now;
  }
};

// The thread's contexts, reached on every frame through a plain pointer
// (no guard of a thread-local object to pass); made on a thread's first
// frame and set up again after a key change.
thread_local ThreadCiphers* t_ciphers = nullptr;

[[gnu::noinline]] ThreadCiphers& refreshedCiphers() {
  if (t_ciphers == nullptr) {
    thread_local ThreadCiphers ciphers;
    t_ciphers = &ciphers;
  }
  if (!t_ciphers->current()) t_ciphers->refresh();
  return *t_ciphers;
}

inline ThreadCiphers& threadCiphers() {
  ThreadCiphers* ciphers = t_ciphers;
  if (ciphers != nullptr && ciphers->current()) [[likely]] return *ciphers;
  return refreshedCiphers();
}

// AES-128-ECB over whole blocks, in place or not. EVP_Cipher goes straight
// to the cipher: the contexts have no padding and every call is whole
// blocks, so the buffering that EVP_EncryptUpdate keeps between calls is
// never needed.
void cipherBlocks(EVP_CIPHER_CTX* ctx, uint8_t* out, const uint8_t* in, int bytes) {
  if (bytes > 0) EVP_Cipher(ctx, out, in, static_cast<unsigned>(bytes));
}

}  // namespace

void CLIENT_MakeSessionKey() {
  KeyState& k = keys();
  std::lock_guard<std::mutex> lock(k.mutex);
  for (int i = 0; i < 10; ++i) k.session_key[i] = static_cast<char>('A' + randomBelow(26));
  for (int i = 10; i < 15; ++i) k.session_key[i] = static_cast<char>('0' + randomBelow(9));
  k.session_key[15] = '9';
  k.session_key[16] = 0;
}

void CLIENT_NewSessionKey() {
  {
    std::lock_guard<std::mutex> lock(keys().mutex);
    std::memset(keys().session_key, 0, sizeof keys().session_key);
  }
  CLIENT_MakeSessionKey();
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
  ThreadCiphers& c = threadCiphers();
  const int whole = length / 16 * 16;
  const int rest = length % 16;
  output[0] = static_cast<uint8_t>(rest);
  cipherBlocks(c.encrypt.get(), output + 1, plain, whole);
  int total = 1 + whole;
  if (rest != 0) {
    uint8_t block[16] = {};
    std::memcpy(block, plain + whole, static_cast<size_t>(rest));
    cipherBlocks(c.encrypt.get(), output + total, block, 16);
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

int aesEncryptPacket(const uint8_t* packet, size_t length, uint8_t* payload, bool secret) {
  // Copied to an aligned buffer of the thread rather than enciphered in
  // place: a frame's payload starts 6 bytes into a line, and the cipher's
  // loads would wait on the copy's stores at another alignment. Enciphering
  // straight from the caller's buffer would take a second cipher call for
  // the last, partial block.
  alignas(64) static thread_local uint8_t padded[kMaxSendPacketBytes + 16];
  if (length > kMaxSendPacketBytes) return kErrInvalidArgument;
  if (length > 0) std::memcpy(padded, packet, length);
  std::memset(padded + length, 0, 16);
  const int blocks = static_cast<int>((length + 15) / 16 * 16);
  payload[0] = static_cast<uint8_t>(length % 16);
  cipherBlocks(threadCiphers().encrypt.get(), payload + 1, padded, blocks);
  if (secret) OPENSSL_cleanse(padded, length);
  return blocks + 1;
}

// Everything a decoded frame needs is checked before the cipher runs, and
// the answer is worked out first, so that only it has to outlive the call.
int aesDecryptPayload(const uint8_t* payload, int payload_length, uint8_t* output, size_t capacity) {
  if (payload_length < 1 || (payload_length - 1) % 16 != 0) return kErrFrameShort;
  const int prefix = payload[0];
  const int blocks_bytes = payload_length - 1;
  if (prefix >= 16 || (prefix != 0 && blocks_bytes < 16)) return kErrFrameShort;
  if (static_cast<size_t>(blocks_bytes) > capacity) return kErrFrameTooLong;
  const int plain = prefix == 0 ? blocks_bytes : blocks_bytes - 16 + prefix;
  cipherBlocks(threadCiphers().decrypt.get(), output, payload + 1, blocks_bytes);
  return plain;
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
