// Reading numbers from text the way the IM's stored values expect.
#pragma once

#include <cstdint>
#include <string_view>

namespace util {

// Leading blanks, an optional sign and the digits that follow; 0 when the
// text does not start with a number; clamped to the 32-bit range.
int32_t intValue(std::string_view text);
// The same for 64-bit values.
int64_t longLongValue(std::string_view text);

}  // namespace util
