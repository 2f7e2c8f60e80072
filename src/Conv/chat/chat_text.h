// What the chat does with typed text before it sends it: its length in
// UTF-8 bytes, which road it takes (a text message, or a long message
// carried in a text file), and the cuts a long message gets. A cut counts
// UTF-16 units, as the input does, and never splits a character: not a
// surrogate pair, and not a base character from the combining marks that
// follow it.
#pragma once

#include <cstddef>
#include <string>

namespace conv {

// A text of this many UTF-8 bytes or more is sent as a long message.
constexpr size_t kLongMsgMinBytes = 1791;
// A long message keeps at most this many UTF-16 units.
constexpr size_t kLongMsgMaxUnits = 10000;
// The head sent with a long message.
constexpr size_t kLongMsgHeadUnits = 16;

size_t msgByteLength(const std::string& text);
bool isLongMessage(const std::string& text);
// At most `units` UTF-16 units from the start of the text, ending on a
// character boundary (a character with its combining marks is kept whole
// or dropped whole).
std::string cutToUnits(const std::string& text, size_t units);

}  // namespace conv
