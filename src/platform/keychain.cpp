/*
 * Stores secrets by service and account in keychain.json, each sealed with AES-256-GCM and written
 * as base64, under a random key kept in keychain.key in the same folder. setPassword seals and
 * saves; password finds, decodes and opens. These methods and deletePassword take mutex_ and then
 * call the Locked helpers, which expect it held and load the key and the items on first need.
 */
#include "platform/keychain.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/debug_log.h"
#include "platform/paths.h"
#include "platform/checked_numbers.h"
#include "platform/json_text.h"

namespace platform {

namespace {
constexpr size_t kKeyBytes = 32;
// 12 bytes is the nonce length OpenSSL takes for GCM by default, so seal and open set none.
// Changing these sizes makes stored items unreadable.
constexpr size_t kNonceBytes = 12;
constexpr size_t kTagBytes = 16;

std::string base64Encode(const std::string& in) {
  // EVP_EncodeBlock adds a zero byte that its result does not count, hence the + 1: 33 bytes need
  // 45 here and leave 44 characters.
  std::string out(4 * ((in.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(in.data()),
                          static_cast<int>(in.size()));
  out.resize(static_cast<size_t>(n));
  return out;
}

// EVP_DecodeBlock counts padding as data, so the "=" signs are subtracted: "QQ==" gives n = 3, pad
// = 2 and the single byte "A".
std::optional<std::string> base64Decode(const std::string& in) {
  if (in.size() % 4 != 0) return std::nullopt;
  std::string out(in.size() / 4 * 3 + 1, '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(in.data()),
                          static_cast<int>(in.size()));
  if (n < 0) return std::nullopt;
  size_t pad = 0;
  if (!in.empty() && in.back() == '=') ++pad;
  if (in.size() > 1 && in[in.size() - 2] == '=') ++pad;
  out.resize(static_cast<size_t>(n) - pad);
  return out;
}

// The zero byte keeps the pairs "ab", "c" and "a", "bc" apart. This text is authenticated along
// with the secret, so an item copied under another service or account does not open.
std::string aad(const std::string& service, const std::string& account) {
  return service + '\0' + account;
}

// nonce | ciphertext | tag
std::optional<std::string> seal(const std::string& key, const std::string& ad,
                                const std::string& plain) {
  // Each seal needs a fresh nonce, since using one twice with the same key breaks GCM. It is not
  // secret and travels in front of the ciphertext.
  std::string nonce(kNonceBytes, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), kNonceBytes) != 1)
    return std::nullopt;
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                      EVP_CIPHER_CTX_free);
  const auto* k = reinterpret_cast<const unsigned char*>(key.data());
  const auto* iv = reinterpret_cast<const unsigned char*>(nonce.data());
  std::string out = nonce;
  // GCM ciphertext is as long as the plaintext: a secret of 5 bytes gives 12 + 5 + 16 = 33.
  out.resize(kNonceBytes + plain.size() + kTagBytes);
  auto* ct = reinterpret_cast<unsigned char*>(out.data()) + kNonceBytes;
  int len = 0, total = 0;
  if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, k, iv) != 1) return std::nullopt;
  // A null output marks ad as data to authenticate but not encrypt; it has to go in before the
  // plaintext.
  if (EVP_EncryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(ad.data()),
                        static_cast<int>(ad.size())) != 1)
    return std::nullopt;
  if (EVP_EncryptUpdate(ctx.get(), ct, &len, reinterpret_cast<const unsigned char*>(plain.data()),
                        static_cast<int>(plain.size())) != 1)
    return std::nullopt;
  total = len;
  if (EVP_EncryptFinal_ex(ctx.get(), ct + total, &len) != 1) return std::nullopt;
  total += len;
  // The tag can be fetched only after the final step.
  if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, ct + total) != 1)
    return std::nullopt;
  return out;
}

std::optional<std::string> open(const std::string& key, const std::string& ad,
                                const std::string& sealed) {
  // An empty secret seals to 28 bytes; with fewer, ct_len would wrap around.
  if (sealed.size() < kNonceBytes + kTagBytes) return std::nullopt;
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                      EVP_CIPHER_CTX_free);
  const auto* bytes = reinterpret_cast<const unsigned char*>(sealed.data());
  const size_t ct_len = sealed.size() - kNonceBytes - kTagBytes;
  std::string plain(ct_len, '\0');
  int len = 0;
  if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr,
                         reinterpret_cast<const unsigned char*>(key.data()), bytes) != 1)
    return std::nullopt;
  if (EVP_DecryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(ad.data()),
                        static_cast<int>(ad.size())) != 1)
    return std::nullopt;
  if (EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &len,
                        bytes + kNonceBytes, static_cast<int>(ct_len)) != 1)
    return std::nullopt;
  std::vector<unsigned char> tag(bytes + kNonceBytes + ct_len, bytes + sealed.size());
  if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) != 1)
    return std::nullopt;
  int fin = 0;
  // The tag is checked here, so plain holds unverified bytes until this call succeeds and must not
  // be used earlier.
  if (EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + len, &fin) != 1)
    return std::nullopt;  // tampered or wrong key
  return plain;
}
}  // namespace

Keychain::Keychain(std::filesystem::path folder) : folder_(std::move(folder)) {}

Keychain& Keychain::shared() {
  static std::mutex mutex;
  static std::unique_ptr<Keychain> current;
  static std::vector<std::unique_ptr<Keychain>> retired;
  auto folder = Paths::libraryFolder() / "Keychain";
  std::lock_guard<std::mutex> lock(mutex);
  // The library folder may differ between calls. A new folder gets its own Keychain, and the old
  // one is kept so that references to it stay valid.
  if (!current || current->folder_ != folder) {
    if (current) retired.push_back(std::move(current));
    current = std::make_unique<Keychain>(folder);
  }
  return *current;
}

bool Keychain::loadKeyLocked() {
  if (key_.size() == kKeyBytes) return true;
  const auto key_file = folder_ / "keychain.key";
  if (auto bytes = readWholeFile(key_file); bytes && bytes->size() == kKeyBytes) {
    key_ = *bytes;
    return true;
  }
  if (std::filesystem::exists(key_file)) {
    // A damaged key cannot open the items it sealed; keep both files for
    // inspection rather than silently sealing new items under a new key.
    debugLog("Keychain: key file %s is damaged\n", key_file.c_str());
    return false;
  }
  std::string key(kKeyBytes, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), kKeyBytes) != 1) return false;
  // The key reaches the disk before key_ is set, so no item is sealed under a key that a restart
  // would lose.
  if (!writeFileAtomically(key_file, key)) return false;
  key_ = key;
  return true;
}

bool Keychain::loadItemsLocked() {
  if (loaded_) return true;
  if (auto bytes = readWholeFile(folder_ / "keychain.json")) {
    auto parsed = platform::parseJsonText(*bytes);
    if (!parsed.is_object()) {
      debugLog("Keychain: item file is damaged; starting empty\n");
      parsed = nlohmann::json::object();
    }
    items_ = std::move(parsed);
  }
  loaded_ = true;
  return true;
}

bool Keychain::saveItemsLocked() {
  return writeFileAtomically(folder_ / "keychain.json", platform::dumpReplacing(items_));
}

bool Keychain::setPassword(const std::string& service, const std::string& account,
                           const std::string& secret) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The key comes first, so a damaged key file ends the call before the items are touched.
  if (!loadKeyLocked() || !loadItemsLocked()) return false;
  auto sealed = seal(key_, aad(service, account), secret);
  if (!sealed) return false;
  items_[service][account] = base64Encode(*sealed);
  return saveItemsLocked();
}

std::optional<std::string> Keychain::password(const std::string& service,
                                              const std::string& account) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!loadItemsLocked()) return std::nullopt;
  auto s = items_.find(service);
  if (s == items_.end() || !s->is_object()) return std::nullopt;
  auto a = s->find(account);
  if (a == s->end() || !a->is_string()) return std::nullopt;
  // Loaded only once an item is found, because loadKeyLocked makes a key file where there is none;
  // a lookup that finds nothing leaves the folder without one.
  if (!loadKeyLocked()) return std::nullopt;
  auto sealed = base64Decode(a->get<std::string>());
  if (!sealed) return std::nullopt;
  return open(key_, aad(service, account), *sealed);
}

// Needs no key, so an item can be removed even when the key file is damaged. False can also mean
// that there was nothing to delete.
bool Keychain::deletePassword(const std::string& service, const std::string& account) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!loadItemsLocked()) return false;
  auto s = items_.find(service);
  if (s == items_.end() || !s->is_object() || !s->contains(account)) return false;
  s->erase(account);
  // A service goes with its last account, so no empty objects pile up in the file.
  if (s->empty()) items_.erase(service);
  return saveItemsLocked();
}

}  // namespace platform
