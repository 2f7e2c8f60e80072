/*
 * Turns a drawn pattern into a salted PBKDF2 digest, keeps it in the keychain per user, and checks
 * later drawings against it. storePattern makes and writes the digest; verifyPattern reads it back
 * and compares, storing a fresh one when an MD5 digest matched. The count of wrong drawings is a
 * separate keychain item that verifyPattern does not raise, so its caller has to do that through
 * setFailureCount. An empty user id is never looked up or written.
 */
#include "shell/gesture_store.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdlib>
#include <vector>

#include "Utils/string_helpers.h"
#include "platform/checked_numbers.h"
#include "platform/keychain.h"
#include "shell/rez_account.h"
#include "shell/shell_tunables.h"

namespace shell::gesture {
namespace {

constexpr const char* kFailureService = "gesturePasscodeFailures";
constexpr size_t kDigestBytes = 32;

std::string hex(const unsigned char* bytes, size_t n) {
  static const char* kDigits = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 15];
  }
  return out;
}

// Takes lower-case digits only, which is what hex() writes; an odd length or another character
// gives nullopt. An empty string gives an empty vector, so a caller that needs bytes must test for
// that.
std::optional<std::vector<unsigned char>> unhex(const std::string& s) {
  if (s.size() % 2) return std::nullopt;
  std::vector<unsigned char> out;
  for (size_t i = 0; i < s.size(); i += 2) {
    auto nibble = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      return -1;
    };
    const int hi = nibble(s[i]), lo = nibble(s[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // For "a3" this is 10 * 16 + 3 = 163.
    out.push_back(static_cast<unsigned char>(hi * 16 + lo));
  }
  return out;
}

bool pbkdf2(const std::string& pattern, const std::vector<unsigned char>& salt, int rounds, unsigned char* out) {
  return PKCS5_PBKDF2_HMAC(pattern.data(), static_cast<int>(pattern.size()), salt.data(),
                           static_cast<int>(salt.size()), rounds, EVP_sha256(), static_cast<int>(kDigestBytes),
                           out) == 1;
}

// A PBKDF2 digest cannot pass for a legacy one, since its '$' signs fail unhex().
bool isLegacy(const std::string& digest) { return digest.size() == 32 && unhex(digest).has_value(); }

bool equalConstantTime(const std::string& a, const std::string& b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

// An empty result means that the salt or the derivation failed; storePattern then writes nothing.
std::string makeDigest(const std::string& pattern) {
  std::vector<unsigned char> salt(kGestureSaltBytes);
  if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) return {};
  unsigned char out[kDigestBytes];
  if (!pbkdf2(pattern, salt, kGestureDigestIterations, out)) return {};
  return "pbkdf2-sha256$" + std::to_string(kGestureDigestIterations) + "$" + hex(salt.data(), salt.size()) + "$" +
         hex(out, kDigestBytes);
}

bool digestMatches(const std::string& pattern, const std::string& digest) {
  if (isLegacy(digest)) return equalConstantTime(utils::md5(pattern), digest);
  const std::string prefix = "pbkdf2-sha256$";
  if (digest.compare(0, prefix.size(), prefix) != 0) return false;
  const size_t a = prefix.size();
  const size_t b = digest.find('$', a);
  if (b == std::string::npos) return false;
  const size_t c = digest.find('$', b + 1);
  if (c == std::string::npos) return false;
  const std::string roundsText = digest.substr(a, b - a);
  char* end = nullptr;
  // The rounds come from the stored text, not from kGestureDigestIterations, so digests made with
  // another setting still verify. The upper bound limits the time of one check and keeps the cast
  // to int in range; text after the digits, as in "1000x", is refused.
  const long rounds = std::strtol(roundsText.c_str(), &end, 10);
  if (roundsText.empty() || *end != '\0' || rounds < 1 || rounds > 10000000) return false;
  auto salt = unhex(digest.substr(b + 1, c - b - 1));
  if (!salt || salt->empty()) return false;
  const std::string expected = digest.substr(c + 1);
  if (expected.size() != kDigestBytes * 2) return false;
  unsigned char out[kDigestBytes];
  if (!pbkdf2(pattern, *salt, static_cast<int>(rounds), out)) return false;
  return equalConstantTime(hex(out, kDigestBytes), expected);
}

std::optional<std::string> storedDigest(const std::string& userid) {
  if (userid.empty()) return std::nullopt;
  return platform::Keychain::shared().password(REZAAccountManager::kGesturePasscodeService, userid);
}

bool storePattern(const std::string& userid, const std::string& pattern) {
  if (userid.empty()) return false;
  const std::string digest = makeDigest(pattern);
  if (digest.empty()) return false;
  setFailureCount(userid, 0);
  return platform::Keychain::shared().setPassword(REZAAccountManager::kGesturePasscodeService, userid, digest);
}

bool verifyPattern(const std::string& userid, const std::string& pattern) {
  auto digest = storedDigest(userid);
  if (!digest || !digestMatches(pattern, *digest)) return false;
  // Possible only at this point, because a new digest needs the plain pattern. The result is
  // ignored, so a failed upgrade still counts as a right drawing.
  if (isLegacy(*digest)) storePattern(userid, pattern);
  return true;
}

void wipe(const std::string& userid) {
  if (userid.empty()) return;
  platform::Keychain::shared().deletePassword(REZAAccountManager::kGesturePasscodeService, userid);
  platform::Keychain::shared().deletePassword(kFailureService, userid);
}

int failureCount(const std::string& userid) {
  if (userid.empty()) return 0;
  auto v = platform::Keychain::shared().password(kFailureService, userid);
  if (!v) return 0;
  return platform::leadingInteger<int>(*v, 0);
}

void setFailureCount(const std::string& userid, int count) {
  if (userid.empty()) return;
  // Zero is kept as a missing item, which failureCount reads back as 0.
  if (count <= 0) {
    platform::Keychain::shared().deletePassword(kFailureService, userid);
  } else {
    platform::Keychain::shared().setPassword(kFailureService, userid, std::to_string(count));
  }
}

}  // namespace shell::gesture
