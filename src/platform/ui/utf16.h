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

// The text with its letters in one case, for matching that ignores case:
// ASCII, Latin-1, Latin Extended-A, Greek, Cyrillic and the full-width
// Latin letters of East Asian input. Each unit maps to one unit, so
// positions in the folded text are positions in the text.
std::u16string foldedCase(std::u16string_view utf16);
// Where needle first occurs in text at or after `from`, ignoring case as
// foldedCase does; npos when it does not, or when the needle is empty.
size_t findIgnoringCase(std::u16string_view text, std::u16string_view needle, size_t from = 0);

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
