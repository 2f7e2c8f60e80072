// What the barcode module hands back for a read: plain values, so that the
// caller needs none of the library's own code to hold them.
#pragma once

#include <array>
#include <string>

struct OrvixBarcodeRead {
  bool valid = false;  // a symbol was found and read
  std::string text;    // its text, or the library's reason when the read failed
  // The symbol's corners as the library gives them (x, y four times).
  std::array<int, 8> corners{};
};
