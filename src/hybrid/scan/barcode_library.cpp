/*
 * Passes barcode reading and encoding on to functions looked up by name in a module, and returns
 * false with a reason when it cannot be loaded.
 */
#include "hybrid/scan/barcode_library.h"

namespace hybrid {

namespace {

using ReadFn = bool (*)(const ZXing::ImageView*, const ZXing::DecodeHints*, OrvixBarcodeRead*);
using EncodeFn = bool (*)(const ZXing::MultiFormatWriter*, const std::string*, int, int, ZXing::BitMatrix*,
                          std::string*);

// Given the function barcodeLibrary, not a library object, so neither global relies on one built
// earlier.
const platform::LazyFunction<ReadFn> orvix_barcode_read{barcodeLibrary, "orvix_barcode_read"};
const platform::LazyFunction<EncodeFn> orvix_barcode_encode{barcodeLibrary, "orvix_barcode_encode"};

}  // namespace

const platform::LazyLibrary& barcodeLibrary() {
  // Built on the first call and shared by later ones.
  static const platform::LazyLibrary library("barcode", ORVIX_BARCODE_MODULE);
  return library;
}

bool readBarcode(const ZXing::ImageView& picture, const ZXing::DecodeHints& hints, OrvixBarcodeRead& read) {
  // Must come before the call through the looked-up function.
  if (!barcodeLibrary().loaded(&read.text)) return false;
  return orvix_barcode_read(&picture, &hints, &read);
}

bool encodeBarcode(const ZXing::MultiFormatWriter& writer, const std::string& text, int width, int height,
                   ZXing::BitMatrix& matrix, std::string& error) {
  if (!barcodeLibrary().loaded(&error)) return false;
  return orvix_barcode_encode(&writer, &text, width, height, &matrix, &error);
}

}  // namespace hybrid
