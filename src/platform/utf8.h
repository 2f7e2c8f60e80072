// The one strict UTF-8 check of the application. Text from outside (a server,
// a sender, a page, a file name) is checked or cleaned here before it is
// stored, cut to a size or written as JSON.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// True when text is well-formed UTF-8: no stray continuation bytes, no
// truncated sequence, no overlong form, no surrogate (U+D800..U+DFFF) and
// nothing above U+10FFFF.
bool isValidUtf8(std::string_view text);

// The text with every ill-formed sequence replaced by U+FFFD (one per
// maximal ill-formed subpart, as ICU and nlohmann's replacing handler do).
std::string toValidUtf8(std::string_view text);

// The longest prefix of at most maxBytes bytes that ends on a character
// boundary; ill-formed sequences are replaced by U+FFFD first.
std::string validUtf8Prefix(std::string_view text, size_t maxBytes);

// The text of a fixed-size field that the sender cut by bytes: a character
// cut off at its end is dropped, other ill-formed sequences are replaced by
// U+FFFD.
std::string validUtf8Field(std::string_view bytes);

// A name cut to at most maxBytes bytes on a character boundary, keeping its
// ending (the part from the last '.', e.g. ".zip", up to 16 bytes) whole;
// the stem is shortened instead.
std::string validUtf8NamePrefix(std::string_view name, size_t maxBytes);

}  // namespace platform
