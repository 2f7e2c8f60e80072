// Conversion of UTF-8 text to GB 18030 bytes through ICU.
#pragma once

#include <string>
#include <string_view>

namespace util {

// The GB 18030 bytes of the text; characters that cannot be converted (and
// invalid UTF-8) become the converter's substitute. Thread-safe: each thread
// keeps its own converter.
std::string toGb18030(std::string_view utf8);

}  // namespace util
