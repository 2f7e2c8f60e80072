// The file service's hexadecimal texts: raw bytes in lower-case hex, and
// the MD5 of a text that signatures and uploaded files are checked by.
#pragma once

#include <cstddef>
#include <string>

namespace imserver {
std::string hexOf(const unsigned char* p, size_t n);
std::string md5Hex(const std::string& bytes);
}  // namespace imserver
