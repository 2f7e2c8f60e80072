// Checks of picture bytes made before they reach the stb decoder, for the
// faults of the stb release we build with. Its JPEG reader writes a
// Huffman table's code lengths and symbols into arrays of 257 and 256
// entries without checking that the table's 16 counts add up to at most
// 256, so a received picture could write past them; and it decodes a scan
// with tables the stream never defined, reading their uninitialised
// memory as indexes. And it allocates
// whatever size a header declares (a 61-byte GIF asks for gigabytes). Its
// PNG reader copies a first image-data chunk of length 0 from a buffer it
// has not yet allocated (a null copy, undefined behaviour), and inflates
// the image data without a bound.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// False when the bytes are a JPEG stream (they start with its start
// marker) with a Huffman table of more than 256 codes, or a scan that uses
// a table not defined before it, walked the way stb walks the stream's
// segments; true for any other bytes.
bool jpegHuffmanTablesFit(std::string_view bytes);

// For PNG bytes (they start with its signature) that hold image-data
// chunks of length 0, the same picture without them (the data is the
// chunks' concatenation, so an empty one adds nothing); nothing for any
// other bytes, which go to the decoder as they are.
std::optional<std::string> pngWithoutEmptyDataChunks(std::string_view bytes);

// False when the bytes are a PNG whose image data inflates to more than
// its header's size can need (with room for interlacing), or with an
// image-data chunk longer than the bytes that follow: stb grows its
// buffers for whatever the data inflates to and for whatever length a
// chunk declares, so a picture of a few hundred bytes could take
// gigabytes. True for any other bytes, and for data that does not inflate
// at all (the decoder refuses that).
bool pngDataInflatesWithinItsSize(std::string_view bytes);

// The most pixels a decoded picture may have: well above any camera's
// (48 million), far below what a forged header can ask for.
inline constexpr long long kMaxPicturePixels = 64LL * 1024 * 1024;
// Whether a header's declared size may be decoded.
inline bool pictureSizeFits(int width, int height) {
  return width > 0 && height > 0 && static_cast<long long>(width) * height <= kMaxPicturePixels;
}

}  // namespace platform
