// UTF-8 and UTF-16 helpers shared by the text operations.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace util {

// The IM's names for the one strict check and cut of platform/utf8.h.
bool isValidUtf8(std::string_view text);
// The longest prefix of at most maxBytes bytes that ends on a character
// boundary; invalid sequences are replaced by U+FFFD first.
std::string validUtf8Prefix(std::string_view text, size_t maxBytes);
std::u16string toUtf16(std::string_view utf8);
std::string toUtf8(std::u16string_view utf16);

}  // namespace util
