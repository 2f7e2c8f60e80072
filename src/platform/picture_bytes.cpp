#include "platform/picture_bytes.h"

#include <cstddef>
#include <cstdint>

#include <zlib.h>

namespace platform {

namespace {

constexpr size_t kMaxHuffmanCodes = 256;

// stb reads a zero past the end of its input.
uint8_t byteAt(std::string_view bytes, size_t at) {
  return at < bytes.size() ? static_cast<uint8_t>(bytes[at]) : 0;
}

// The tables a stream has defined so far, by class (0 DC, 1 AC) and id,
// and whether its frame is progressive.
struct DefinedTables {
  bool defined[2][4] = {};
  bool progressive = false;
};

// The tables of one DHT segment, `length` bytes from `at` (after its
// marker), read while the segment's length lasts, as stb reads them.
bool tablesFit(std::string_view bytes, size_t at, size_t length, DefinedTables& tables) {
  if (length < 2) return true;
  size_t left = length - 2;
  size_t p = at + 2;
  while (left > 0) {
    const uint8_t classAndId = byteAt(bytes, p);
    // stb refuses any other class or id itself.
    if ((classAndId >> 4) <= 1 && (classAndId & 15) <= 3) tables.defined[classAndId >> 4][classAndId & 15] = true;
    size_t codes = 0;
    for (size_t i = 1; i <= 16; ++i) codes += byteAt(bytes, p + i);
    if (codes > kMaxHuffmanCodes) return false;
    if (left <= 17 + codes) break;
    left -= 17 + codes;
    p += 17 + codes;
  }
  return true;
}

// Whether every table a scan's components name has been defined before
// it. stb decodes with whatever an undefined table's memory holds (it is
// never initialised), which indexes its symbols anywhere. A baseline scan
// needs both kinds (stb reads its spectral end as 63 whatever it says); a
// progressive scan of DC coefficients (spectral start 0) the DC tables, one
// of AC coefficients (end above 0) the AC ones.
bool scanTablesDefined(std::string_view bytes, size_t at, size_t length, const DefinedTables& tables) {
  const size_t components = byteAt(bytes, at + 2);
  if (length < 6 + 2 * components) return true;  // stb refuses the header
  const size_t spectral = at + 3 + 2 * components;
  const bool dc = !tables.progressive || byteAt(bytes, spectral) == 0;
  const bool ac = !tables.progressive || byteAt(bytes, spectral + 1) > 0;
  for (size_t c = 0; c < components; ++c) {
    const uint8_t selectors = byteAt(bytes, at + 3 + 2 * c + 1);
    const size_t dcId = selectors >> 4, acId = selectors & 15;
    if (dcId > 3 || acId > 3) continue;  // stb refuses these itself
    if (dc && !tables.defined[0][dcId]) return false;
    if (ac && !tables.defined[1][acId]) return false;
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
  DefinedTables tables;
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
    if (marker == 0xC2) tables.progressive = true;
    if (marker == 0xC4 && !tablesFit(bytes, i + 2, length, tables)) return false;
    if (marker == 0xDA && !scanTablesDefined(bytes, i + 2, length, tables)) return false;
    i += 2 + (length < 2 ? 2 : length);
  }
  return true;
}

std::optional<std::string> pngWithoutEmptyDataChunks(std::string_view bytes) {
  constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);
  if (bytes.substr(0, kSignature.size()) != kSignature) return std::nullopt;
  // Chunks: a 4-byte length (high byte first), a 4-byte type, the data, a
  // 4-byte check. Walked while whole; what follows a broken one is kept
  // for the decoder to refuse.
  auto lengthAt = [&](size_t at) {
    return static_cast<size_t>(byteAt(bytes, at)) << 24 | static_cast<size_t>(byteAt(bytes, at + 1)) << 16 |
           static_cast<size_t>(byteAt(bytes, at + 2)) << 8 | byteAt(bytes, at + 3);
  };
  std::string out;
  bool dropped = false;
  size_t i = kSignature.size();
  size_t kept = 0;  // the bytes before this are in out
  while (i + 12 <= bytes.size()) {
    const size_t length = lengthAt(i);
    if (length > bytes.size() - i - 12) break;
    if (length == 0 && bytes.substr(i + 4, 4) == "IDAT") {
      if (!dropped) out.reserve(bytes.size());
      out.append(bytes.substr(kept, i - kept));
      kept = i + 12;
      dropped = true;
    }
    i += 12 + length;
  }
  if (!dropped) return std::nullopt;
  out.append(bytes.substr(kept));
  return out;
}

bool pngDataInflatesWithinItsSize(std::string_view bytes) {
  constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);
  if (bytes.substr(0, kSignature.size()) != kSignature) return true;
  auto be32 = [&](size_t at) {
    return static_cast<uint64_t>(byteAt(bytes, at)) << 24 | static_cast<uint64_t>(byteAt(bytes, at + 1)) << 16 |
           static_cast<uint64_t>(byteAt(bytes, at + 2)) << 8 | byteAt(bytes, at + 3);
  };
  uint64_t limit = 0;
  std::string data;
  for (size_t i = kSignature.size(); i + 12 <= bytes.size();) {
    const uint64_t length = be32(i);
    const std::string_view type = bytes.substr(i + 4, 4);
    // stb makes room for an image-data chunk's declared length before it
    // reads it: one longer than the bytes that follow could ask for 2 GiB.
    if (length > bytes.size() - i - 12) return type != "IDAT";
    if (type == "IHDR" && length >= 13) {
      const uint64_t width = be32(i + 8), height = be32(i + 12);
      const int depth = byteAt(bytes, i + 16), colour = byteAt(bytes, i + 17);
      const int channels = colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 1;
      if (width == 0 || height == 0 || width * height > static_cast<uint64_t>(kMaxPicturePixels)) return true;
      const uint64_t row = (width * static_cast<uint64_t>(channels) * static_cast<uint64_t>(depth) + 7) / 8 + 1;
      // Interlacing's seven passes add at most a filter byte and a part
      // byte per pass and row.
      limit = row * height + 16 * height + 1024;
    } else if (type == "IDAT") {
      data.append(bytes.substr(i + 8, static_cast<size_t>(length)));
    }
    i += 12 + static_cast<size_t>(length);
  }
  if (limit == 0 || data.empty()) return true;
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return true;
  z.next_in = reinterpret_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  unsigned char out[16384];
  uint64_t total = 0;
  int rc = Z_OK;
  while (rc == Z_OK) {
    z.next_out = out;
    z.avail_out = sizeof out;
    rc = inflate(&z, Z_NO_FLUSH);
    total += sizeof out - z.avail_out;
    if (total > limit) break;
    if (rc == Z_BUF_ERROR && z.avail_in == 0) break;  // cut short: the decoder says so
  }
  inflateEnd(&z);
  return total <= limit;
}

}  // namespace platform
