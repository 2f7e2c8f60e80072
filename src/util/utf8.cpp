/*
 * Checks, cuts and converts text: the check and the cut are handed on to the platform's helpers,
 * and the two conversions go through an ICU string.
 */
#include "util/utf8.h"

#include <unicode/unistr.h>

#include "platform/utf8.h"

namespace util {

bool isValidUtf8(std::string_view text) { return platform::isValidUtf8(text); }

std::string validUtf8Prefix(std::string_view text, size_t maxBytes) {
  return platform::validUtf8Prefix(text, maxBytes);
}

std::u16string toUtf16(std::string_view utf8) {
  // ICU puts U+FFFD in place of malformed bytes, so bad input raises no error.
  icu::UnicodeString s =
      icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  return std::u16string(s.getBuffer(), static_cast<size_t>(s.length()));
}

std::string toUtf8(std::u16string_view utf16) {
  std::string out;
  icu::UnicodeString(utf16.data(), static_cast<int32_t>(utf16.size())).toUTF8String(out);
  return out;
}

}  // namespace util
