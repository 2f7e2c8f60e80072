#include "hybrid/scan/zxing_image.h"

#include <ZXing/ImageView.h>

#include "hybrid/scan/format_reader_manager.h"

bool ZXingImage::decodeImage(const platform::ui::Image& picture) {
  return decodeImageWithType(picture, FormatReaderManager::kFormatQRCode);
}

bool ZXingImage::decodeImageWithType(const platform::ui::Image& picture, int32_t type) {
  FormatReaderPtr reader = FormatReaderManager::sharedInstance().formatReaderWithType(type);
  if (!reader) return false;
  ZXing::ImageView view(picture.rgba().data(), picture.pixelWidth(), picture.pixelHeight(), ZXing::ImageFormat::RGBX);
  ScanDecodeResult decoded = hybrid::decodeWithReaders({reader}, view);
  if (delegate) {
    if (decoded.decoded) {
      delegate->zxingImageDidSuccessString(*this, decoded.text);
    } else {
      delegate->zxingImageDidFailedReason(*this, decoded.reason);
    }
  }
  return decoded.decoded;
}
