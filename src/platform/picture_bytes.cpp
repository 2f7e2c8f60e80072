#include "platform/picture_bytes.h"

#include <cstddef>
#include <cstdint>

namespace platform {

namespace {

constexpr size_t kMaxHuffmanCodes = 256;

// stb reads a zero past the end of its input.
uint8_t byteAt(std::string_view bytes, size_t at) {
  return at < bytes.size() ? static_cast<uint8_t>(bytes[at]) : 0;
}

// The tables of one DHT segment, `length` bytes from `at` (after its
// marker), read while the segment's length lasts, as stb reads them.
bool tablesFit(std::string_view bytes, size_t at, size_t length) {
  if (length < 2) return true;
  size_t left = length - 2;
  size_t p = at + 2;
  while (left > 0) {
    size_t codes = 0;
    for (size_t i = 1; i <= 16; ++i) codes += byteAt(bytes, p + i);
    if (codes > kMaxHuffmanCodes) return false;
    if (left <= 17 + codes) break;
    left -= 17 + codes;
    p += 17 + codes;
  }
  return true;
}

}  // namespace

bool jpegHuffmanTablesFit(std::string_view bytes) {
  // The start marker, after any fill bytes.
  size_t i = 0;
  if (byteAt(bytes, i) != 0xFF) return true;
  while (byteAt(bytes, i) == 0xFF && i < bytes.size()) ++i;
  if (byteAt(bytes, i) != 0xD8) return true;
  ++i;
  // Segments and, between them, entropy-coded data, scanned byte by byte
  // for the next marker as stb does.
  while (i + 1 < bytes.size()) {
    if (byteAt(bytes, i) != 0xFF) {
      ++i;
      continue;
    }
    const uint8_t marker = byteAt(bytes, i + 1);
    if (marker == 0xFF) {  // fill
      ++i;
      continue;
    }
    if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
      i += 2;  // stuffed byte, TEM, restart markers, SOI: no length follows
      continue;
    }
    if (marker == 0xD9) break;  // end of image
    const size_t length = static_cast<size_t>(byteAt(bytes, i + 2)) << 8 | byteAt(bytes, i + 3);
    if (marker == 0xC4 && !tablesFit(bytes, i + 2, length)) return false;
    i += 2 + (length < 2 ? 2 : length);
  }
  return true;
}

}  // namespace platform
