#include "hybrid/scan/qr_code_image.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>

#include <string>

#include "hybrid/scan/barcode_library.h"
#include "platform/debug_log.h"

namespace hybrid {

platform::ui::ImagePtr qrCodeImage(const std::string& text, int side) {
  if (text.empty() || side < 1 || side > kMaxQRCodeSidePixels) return nullptr;
  ZXing::BitMatrix matrix;
  ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
  writer.setEncoding(ZXing::CharacterSet::UTF8).setEccLevel(0);
  // The writer scales the modules to whole pixels and centres them with
  // the quiet zone; a side too small for the modules yields the code's own
  // size, which is then sampled down to the side.
  if (std::string error; !encodeBarcode(writer, text, side, side, matrix, error)) {
    platform::debugLog("qr code: cannot encode %zu bytes: %s", text.size(), error.c_str());
    return nullptr;
  }
  const int mw = matrix.width(), mh = matrix.height();
  if (mw <= 0 || mh <= 0) return nullptr;
  std::vector<uint8_t> rgba(size_t(side) * side * 4, 0xff);
  for (int y = 0; y < side; ++y) {
    const int my = int(int64_t(y) * mh / side);
    for (int x = 0; x < side; ++x) {
      const int mx = int(int64_t(x) * mw / side);
      if (!matrix.get(mx, my)) continue;
      uint8_t* p = &rgba[(size_t(y) * side + x) * 4];
      p[0] = p[1] = p[2] = 0;
    }
  }
  return std::make_shared<platform::ui::Image>(side, side, 1, std::move(rgba));
}

}  // namespace hybrid
