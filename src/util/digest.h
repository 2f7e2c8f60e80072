// MD5 and CRC-8 digests as the file service and the avatar URLs use them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// MD5 of the bytes as 32 lower-case hexadecimal digits, zero-terminated, into
// a buffer of at least 33 bytes.
void md5_hex(const char* text, size_t length, char out[33]);
// CRC-8 (polynomial 0x07, initial 0, no reflection, no final XOR) of the
// bytes, written as lower-case hexadecimal without leading zeros. Returns 0,
// or -1 (with an empty text) when the CRC is 0. The buffer holds 3 bytes.
int crc8_hex(const unsigned char* bytes, size_t length, char out[3]);

class CRCUtil {
 public:
  // CRC-8 of the text's UTF-8 bytes; an empty text when the CRC is 0.
  static std::string getCrc8(std::string_view text);
};

namespace util {

// The raw CRC-8 register after the bytes.
unsigned char crc8(const unsigned char* bytes, size_t length);
// MD5 of the bytes as 32 lower-case hexadecimal digits.
std::string md5Hex(std::string_view bytes);
// MD5 of a file's bytes, read in chunks; nullopt when it cannot be read.
std::optional<std::string> fileMd5Hex(const std::string& path);

}  // namespace util
