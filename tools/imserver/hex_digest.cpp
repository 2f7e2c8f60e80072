/*
 * Turns raw bytes, or the MD5 digest of a text, into lower-case hexadecimal.
 */
#include "imserver/hex_digest.h"

#include <openssl/evp.h>

namespace imserver {

std::string hexOf(const unsigned char* p, size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    // The high half goes first, so byte 0x5a becomes "5a".
    out.push_back(digits[p[i] >> 4]);
    out.push_back(digits[p[i] & 15]);
  }
  return out;
}

std::string md5Hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &n, EVP_md5(), nullptr);
  return hexOf(digest, n);
}

}  // namespace imserver
