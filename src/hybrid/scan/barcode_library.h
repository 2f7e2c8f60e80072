// The barcode library, reached through the program's own module that is
// opened on the first code read or drawn (src/barcode_module,
// platform/lazy_library.h).
#pragma once

#include <ZXing/BitMatrix.h>
#include <ZXing/DecodeHints.h>
#include <ZXing/ImageView.h>
#include <ZXing/MultiFormatWriter.h>
#include <string>

#include "barcode_module/barcode_module.h"
#include "platform/lazy_library.h"

namespace hybrid {

const platform::LazyLibrary& barcodeLibrary();

// One symbol read from the picture; false with the reason in the read's
// text when the library failed or the module cannot be opened.
bool readBarcode(const ZXing::ImageView& picture, const ZXing::DecodeHints& hints, OrvixBarcodeRead& read);

// The writer's matrix for the text at the size; false with the reason in
// `error` when the text cannot be encoded or the module cannot be opened.
bool encodeBarcode(const ZXing::MultiFormatWriter& writer, const std::string& text, int width, int height,
                   ZXing::BitMatrix& matrix, std::string& error);

}  // namespace hybrid
