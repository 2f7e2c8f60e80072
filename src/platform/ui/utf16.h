// UTF-8 <-> UTF-16 for the view layer: text lengths, ranges and advances are
// counted in UTF-16 units, as the screens count them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::ui {

// Malformed input becomes U+FFFD; it never throws.
std::u16string toUtf16(std::string_view utf8);
std::string toUtf8(std::u16string_view utf16);
// Length of the text in UTF-16 units.
size_t utf16Length(std::string_view utf8);

}  // namespace platform::ui

namespace platform::ui {

// A range of UTF-16 units.
struct TextRange {
  size_t location = 0;
  size_t length = 0;
  bool operator==(const TextRange&) const = default;
};

// The text with the range replaced; nothing when the range lies outside.
std::optional<std::string> replacingRange(std::string_view utf8, TextRange range,
                                          std::string_view replacement);

}  // namespace platform::ui
