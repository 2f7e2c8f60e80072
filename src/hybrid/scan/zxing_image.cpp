/*
 * Reads a still picture with a single format's reader during the call, returns whether that
 * worked, and queues the same outcome for the delegate.
 */
#include "hybrid/scan/zxing_image.h"

#include <ZXing/ImageView.h>

#include "hybrid/scan/format_reader_manager.h"
#include "platform/run_loop.h"

// Queued answers hold a bare this and must be withdrawn before it goes.
ZXingImage::~ZXingImage() { platform::RunLoop::main().cancelPerformRequests(this); }

bool ZXingImage::decodeImage(const platform::ui::Image& picture) {
  return decodeImageWithType(picture, FormatReaderManager::kFormatQRCode);
}

bool ZXingImage::decodeImageWithType(const platform::ui::Image& picture, int32_t type) {
  FormatReaderPtr reader = FormatReaderManager::sharedInstance().formatReaderWithType(type);
  if (!reader) return false;
  ZXing::ImageView view(picture.rgba().data(), picture.pixelWidth(), picture.pixelHeight(), ZXing::ImageFormat::RGBX);
  ScanDecodeResult decoded = hybrid::decodeWithReaders({reader}, view);
  // The decoder's answer is queued, as the camera's are.
  platform::RunLoop::main().performAfterDelay(platform::Clock::Duration::zero(), this, [this, decoded] {
    // Checked when the answer runs, so a delegate cleared after the decode call hears nothing.
    if (!delegate) return;
    if (decoded.decoded) {
      delegate->zxingImageDidSuccessString(*this, decoded.text);
    } else {
      delegate->zxingImageDidFailedReason(*this, decoded.reason);
    }
  });
  return decoded.decoded;
}
