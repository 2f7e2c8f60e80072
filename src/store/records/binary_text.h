// A number written in base 2, most significant digit first, padded on the
// left with zeros to a number of digits.
#pragma once

#include <cstdint>
#include <string>

namespace store {

inline std::string binaryText(uint64_t value, size_t min_digits) {
  std::string out;
  do {
    out.insert(out.begin(), static_cast<char>('0' + (value & 1)));
    value >>= 1;
  } while (value);
  if (out.size() < min_digits) out.insert(0, min_digits - out.size(), '0');
  return out;
}

}  // namespace store
