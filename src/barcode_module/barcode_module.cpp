// The barcode library behind a loadable module of the program's own: the
// scanner and the code pictures open it on their first use, so a run that
// reads and draws no code never maps the library (its start-up alone
// touches half a megabyte). The module's two functions have C names, to be
// found by name; the objects they take are the library's own, built from
// the same headers on both sides.
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>

#include <exception>
#include <string>

#include "barcode_module/barcode_module.h"

// One symbol read from the picture into `read`; false with the reason in
// its text when the library failed.
extern "C" __attribute__((visibility("default"))) bool orvix_barcode_read(const ZXing::ImageView* picture,
                                                                          const ZXing::DecodeHints* hints,
                                                                          OrvixBarcodeRead* read) {
  try {
    const ZXing::Result result = ZXing::ReadBarcode(*picture, *hints);
    read->valid = result.isValid();
    read->text = read->valid ? result.text() : std::string();
    const auto& corners = result.position();
    for (size_t i = 0; i < 4; ++i) {
      read->corners[2 * i] = corners[i].x;
      read->corners[2 * i + 1] = corners[i].y;
    }
    return true;
  } catch (const std::exception& e) {
    read->valid = false;
    read->text = e.what();
    return false;
  }
}

// The writer's matrix for the text at the size; false with the reason in
// `error` when the text cannot be encoded.
extern "C" __attribute__((visibility("default"))) bool orvix_barcode_encode(const ZXing::MultiFormatWriter* writer,
                                                                            const std::string* text, int width,
                                                                            int height, ZXing::BitMatrix* matrix,
                                                                            std::string* error) {
  try {
    *matrix = writer->encode(*text, width, height);
    return true;
  } catch (const std::exception& e) {
    *error = e.what();
    return false;
  }
}
