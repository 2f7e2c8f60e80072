/*
 * Computes MD5 through OpenSSL and CRC-8 by hand, and writes both as lower-case hexadecimal. The
 * functions in util do the work, while the C-style ones and CRCUtil wrap them for callers with
 * fixed buffers or text.
 */
#include "util/digest.h"

#include <openssl/evp.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

#include "util/tunables.h"

namespace util {
namespace {

// Frees the context on every return path of fileMd5Hex, including the early ones.
struct MdCtxDeleter {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxDeleter>;

std::string toHex(const unsigned char* digest, unsigned int n) {
  static const char* kDigits = "0123456789abcdef";
  std::string hex;
  hex.reserve(n * 2);
  for (unsigned int i = 0; i < n; ++i) {
    // High half first: byte 0xA3 becomes "a3".
    hex.push_back(kDigits[digest[i] >> 4]);
    hex.push_back(kDigits[digest[i] & 0x0F]);
  }
  return hex;
}

}  // namespace

unsigned char crc8(const unsigned char* bytes, size_t length) {
  unsigned char crc = 0;
  for (size_t i = 0; i < length; ++i) {
    crc ^= bytes[i];
    for (int bit = 0; bit < 8; ++bit) {
      // Shifts out the top bit and folds in the polynomial when that bit was set. The single byte
      // 0x01 shifts seven times to 0x80, and the eighth step gives 0x07.
      crc = (crc & 0x80) ? static_cast<unsigned char>((crc << 1) ^ 0x07)
                         : static_cast<unsigned char>(crc << 1);
    }
  }
  return crc;
}

std::string md5Hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &n, EVP_md5(), nullptr);
  return toHex(digest, n);
}

std::optional<std::string> fileMd5Hex(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  MdCtx ctx(EVP_MD_CTX_new());
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1) return std::nullopt;
  std::vector<char> chunk(kFileDigestChunkBytes);
  while (in) {
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    // The last read usually comes up short and ends the loop, yet its bytes still count, so gcount
    // is used instead of the stream state.
    const std::streamsize got = in.gcount();
    if (got > 0) EVP_DigestUpdate(ctx.get(), chunk.data(), static_cast<size_t>(got));
  }
  // Reaching the end also sets the fail state, so only bad marks a real read error.
  if (in.bad()) return std::nullopt;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  if (EVP_DigestFinal_ex(ctx.get(), digest, &n) != 1) return std::nullopt;
  return toHex(digest, n);
}

}  // namespace util

void md5_hex(const char* text, size_t length, char out[33]) {
  const std::string hex = util::md5Hex(std::string_view(text, length));
  std::snprintf(out, 33, "%s", hex.c_str());
}

int crc8_hex(const unsigned char* bytes, size_t length, char out[3]) {
  const unsigned char crc = util::crc8(bytes, length);
  if (crc == 0) {
    out[0] = '\0';
    return -1;
  }
  // No padding, so 0x07 gives "7"; two digits and the terminator fill the buffer.
  std::snprintf(out, 3, "%x", crc);
  return 0;
}

std::string CRCUtil::getCrc8(std::string_view text) {
  char out[3];
  // The result can be ignored because a zero CRC already leaves an empty text in the buffer.
  crc8_hex(reinterpret_cast<const unsigned char*>(text.data()), text.size(), out);
  return out;
}
