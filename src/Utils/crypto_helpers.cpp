/*
 * Encrypts text with the RSA public key of a DER certificate and converts between bytes and
 * Base64, with a small MD5 wrapper beside them. Text passes block by block through encryptWith,
 * and the joined cipher bytes become one Base64 string that is then URL-encoded. The bundled
 * certificate's key is loaded on first use and kept in globals under a mutex, while a certificate
 * given by path is read again for each call. The utils functions at the end wrap the Base64 class,
 * and decoding to text adds checks on the alphabet and on UTF-8.
 */
#include "Utils/crypto_helpers.h"

#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <fstream>
#include <iterator>
#include <mutex>

#include "Utils/string_helpers.h"
#include "platform/bundle.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

struct KeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;

std::mutex g_key_mutex;
KeyPtr g_key;
// Tells a null g_key that was already tried from one not yet loaded.
bool g_key_loaded = false;

// Only the key of the certificate is used; whether the certificate itself
// would pass a trust evaluation does not matter for encrypting to it.
KeyPtr loadKeyFromDer(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  std::string der((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const unsigned char* p = reinterpret_cast<const unsigned char*>(der.data());
  // d2i_X509 advances the pointer it is given, hence the separate p.
  X509* cert = d2i_X509(nullptr, &p, static_cast<long>(der.size()));
  if (!cert) return nullptr;
  KeyPtr key(X509_get_pubkey(cert));
  // X509_get_pubkey returned its own reference, so the key outlives the certificate.
  X509_free(cert);
  if (key && EVP_PKEY_base_id(key.get()) != EVP_PKEY_RSA) return nullptr;
  return key;
}

std::optional<std::string> encryptWith(EVP_PKEY* key, const std::string& text) {
  if (!key) return std::nullopt;
  const int k = EVP_PKEY_get_size(key);
  // PKCS#1 v1.5 padding takes 11 bytes of every block: a key of 11 bytes or
  // fewer leaves no room for the text (and a block of 0 bytes would never
  // move through it).
  if (k <= 11) return std::nullopt;
  const size_t block = static_cast<size_t>(k) - 11;
  std::vector<uint8_t> cipher;
  std::unique_ptr<EVP_PKEY_CTX, void (*)(EVP_PKEY_CTX*)> ctx(EVP_PKEY_CTX_new(key, nullptr),
                                                              EVP_PKEY_CTX_free);
  if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) <= 0 ||
      EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) <= 0) {
    return std::nullopt;
  }
  // With a 2048-bit key k is 256 and block 245, so 300 bytes of text go as 245 and 55 and give 512
  // cipher bytes. Empty text runs no round, and one failed block discards the whole result.
  for (size_t off = 0; off < text.size(); off += block) {
    size_t n = std::min(block, text.size() - off);
    // EVP_PKEY_encrypt reads this as the buffer's room and overwrites it with the bytes written,
    // so it is set anew for each block.
    size_t outLen = static_cast<size_t>(k);
    std::vector<uint8_t> out(outLen);
    if (EVP_PKEY_encrypt(ctx.get(), out.data(), &outLen,
                         reinterpret_cast<const unsigned char*>(text.data()) + off, n) <= 0) {
      return std::nullopt;
    }
    cipher.insert(cipher.end(), out.begin(), out.begin() + static_cast<long>(outLen));
  }
  return utils::URLEncodedString(Base64EncodeDecode::encode(cipher));
}

}  // namespace

// The cache keeps ownership: callers must not free the pointer or use it after resetKey. A failed
// load is remembered too, and gives null until resetKey allows another attempt.
EVP_PKEY* RSAEncrypter::getPublicKey() {
  std::lock_guard<std::mutex> lock(g_key_mutex);
  if (!g_key_loaded) {
    g_key_loaded = true;
    std::filesystem::path path = platform::Bundle::main().pathForResource("public_key", "der");
    if (!path.empty()) g_key = loadKeyFromDer(path.string());
  }
  return g_key.get();
}

std::optional<std::string> RSAEncrypter::rsaEncryptString(const std::string& text) {
  return encryptWith(getPublicKey(), text);
}

std::optional<std::string> RSAEncrypter::rsaEncryptStringWithCertificate(
    const std::string& text, const std::string& derPath) {
  KeyPtr key = loadKeyFromDer(derPath);
  return encryptWith(key.get(), text);
}

void RSAEncrypter::resetKey() {
  std::lock_guard<std::mutex> lock(g_key_mutex);
  g_key.reset();
  g_key_loaded = false;
}

std::optional<std::string> EncryptHelper::md5Encrypt(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return utils::md5(*text);
}

std::string Base64EncodeDecode::encode(const std::vector<uint8_t>& data) {
  return encodeLength(data.data(), static_cast<int32_t>(data.size()));
}

std::string Base64EncodeDecode::encodeLength(const uint8_t* bytes, int32_t length) {
  std::string out;
  if (length <= 0) return out;
  out.reserve(4 * ((static_cast<size_t>(length) + 2) / 3));
  // Three bytes fill 24 bits, read out as four 6-bit indexes. A lone last byte 0x4D makes v
  // 0x4D0000, with indexes 19 and 16, giving "TQ==".
  for (int32_t i = 0; i < length; i += 3) {
    uint32_t v = static_cast<uint32_t>(bytes[i]) << 16;
    if (i + 1 < length) v |= static_cast<uint32_t>(bytes[i + 1]) << 8;
    if (i + 2 < length) v |= bytes[i + 2];
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += i + 1 < length ? kAlphabet[(v >> 6) & 63] : '=';
    out += i + 2 < length ? kAlphabet[v & 63] : '=';
  }
  return out;
}

std::optional<std::vector<uint8_t>> Base64EncodeDecode::decode(
    const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  for (unsigned char c : *text) {
    if (c > 127) return std::nullopt;
  }
  return decodeLength(text->data(), static_cast<int32_t>(text->size()));
}

std::optional<std::vector<uint8_t>> Base64EncodeDecode::decodeLength(const char* chars,
                                                                     int32_t length) {
  static const std::vector<uint8_t> kTable = [] {
    // Characters outside the alphabet keep the value 0, the same as 'A'.
    std::vector<uint8_t> t(128, 0);
    for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<uint8_t>(i);
    return t;
  }();
  if (!chars || length < 0 || length % 4 != 0) return std::nullopt;
  int32_t n = length;
  // Held at four times the byte count so that each "=" can take off a whole 3. For "TQ==" it goes
  // from 12 to 6, and the later division by 4 gives 1 byte.
  int64_t outLen = 3LL * length;
  while (n > 0 && chars[n - 1] == '=') {
    --n;
    outLen -= 3;
  }
  // Padding only closes the text: at most two "=", and none before them.
  // A "=" inside would otherwise read as a zero and give wrong bytes.
  if (length - n > 2) return std::nullopt;
  for (int32_t i = 0; i < n; ++i) {
    if (chars[i] == '=') return std::nullopt;
  }
  outLen /= 4;
  std::vector<uint8_t> out;
  out.reserve(static_cast<size_t>(outLen));
  for (int32_t i = 0; i < n && static_cast<int64_t>(out.size()) < outLen; i += 4) {
    uint32_t v = 0;
    for (int32_t k = 0; k < 4; ++k) {
      // Positions past n held padding; 'A' fills them with zero bits so the group still shifts to
      // a full 24.
      unsigned char c = i + k < n ? static_cast<unsigned char>(chars[i + k]) : 'A';
      v = (v << 6) | (c < 128 ? kTable[c] : 0);
    }
    // Takes the high byte first and stops at outLen, which keeps the filler bits out of the
    // result.
    for (int s = 16; s >= 0 && static_cast<int64_t>(out.size()) < outLen; s -= 8) {
      out.push_back(static_cast<uint8_t>((v >> s) & 0xFF));
    }
  }
  return out;
}

namespace utils {

// The length argument is ignored and all of data is encoded.
std::string base64StringFromDataLength(const std::vector<uint8_t>& data, int32_t /*length*/) {
  return Base64EncodeDecode::encode(data);
}

std::string encodeBase64String(const std::string& text) {
  return Base64EncodeDecode::encodeLength(reinterpret_cast<const uint8_t*>(text.data()),
                                          static_cast<int32_t>(text.size()));
}

std::optional<std::string> decodeBase64String(const std::string& base64) {
  if (base64.size() % 4 != 0) return std::nullopt;
  for (unsigned char c : base64) {
    // decode would read other ASCII characters as zero, so they are refused before it runs.
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '+' || c == '/' || c == '=';
    if (!ok) return std::nullopt;
  }
  auto bytes = Base64EncodeDecode::decode(base64);
  if (!bytes) return std::nullopt;
  std::string text(bytes->begin(), bytes->end());
  if (!utils::isValidUtf8(text)) return std::nullopt;
  return text;
}

}  // namespace utils
