// Checks of picture bytes made before they reach the stb decoder, for the
// faults of the stb release we build with. Its JPEG reader writes a
// Huffman table's code lengths and symbols into arrays of 257 and 256
// entries without checking that the table's 16 counts add up to at most
// 256, so a received picture could write past them.
#pragma once

#include <string_view>

namespace platform {

// False when the bytes are a JPEG stream (they start with its start
// marker) with a Huffman table of more than 256 codes, walked the way stb
// walks the stream's segments; true for any other bytes.
bool jpegHuffmanTablesFit(std::string_view bytes);

}  // namespace platform
