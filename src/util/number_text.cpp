/*
 * Reads a leading decimal number without throwing; intValue narrows the result of longLongValue,
 * so both treat blanks, signs and trailing text alike ("12ab" gives 12).
 */
#include "util/number_text.h"

#include <limits>

namespace util {

int64_t longLongValue(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' ||
                             text[i] == '\r' || text[i] == '\f' || text[i] == '\v')) {
    ++i;
  }
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const int digit = text[i] - '0';
    // Tested before multiplying, so value cannot overflow. At 922337203685477580 a next digit 7
    // still fits, while 8 exceeds the limit 922337203685477579 and clamps; with a minus sign that
    // clamp is the exact minimum.
    if (value > (kMax - digit) / 10) return negative ? std::numeric_limits<int64_t>::min() : kMax;
    value = value * 10 + digit;
  }
  return negative ? -value : value;
}

int32_t intValue(std::string_view text) {
  const int64_t v = longLongValue(text);
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

}  // namespace util
