#include "hybrid/scan/format_reader_manager.h"

#include <ZXing/DecodeHints.h>
#include <ZXing/ImageView.h>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "hybrid/scan/barcode_library.h"
#include "hybrid/scan/finder_patterns.h"
#include "platform/bundle.h"
#include "platform/debug_log.h"

int QRCodeReader::libraryFormat() const { return static_cast<int>(ZXing::BarcodeFormat::QRCode); }
int DataMatrixReader::libraryFormat() const { return static_cast<int>(ZXing::BarcodeFormat::DataMatrix); }
int AztecReader::libraryFormat() const { return static_cast<int>(ZXing::BarcodeFormat::Aztec); }

namespace {

std::mutex& registryMutex() {
  static std::mutex m;
  return m;
}
std::unique_ptr<FormatReaderManager>& registryInstance() {
  static std::unique_ptr<FormatReaderManager> instance;
  return instance;
}

}  // namespace

FormatReaderManager::FormatReaderManager() {
  for (int32_t type = 0; type <= kFormatAztec; ++type) items.push_back(FormatReaderItem{type, "", false});
  items[kFormatQRCode] = FormatReaderItem{kFormatQRCode, "QRCodeReader", true};
  items[kFormatDataMatrix] = FormatReaderItem{kFormatDataMatrix, "DataMatrixReader", true};
  items[kFormatAztec] = FormatReaderItem{kFormatAztec, "AztecReader", true};
}

FormatReaderManager& FormatReaderManager::sharedInstance() {
  std::lock_guard<std::mutex> lock(registryMutex());
  auto& instance = registryInstance();
  if (!instance) instance.reset(new FormatReaderManager());
  return *instance;
}

void FormatReaderManager::releaseInstance() {
  std::lock_guard<std::mutex> lock(registryMutex());
  registryInstance().reset();
}

FormatReaderPtr FormatReaderManager::formatReaderWithType(int32_t type) const {
  if (type < 0 || static_cast<size_t>(type) >= items.size()) return nullptr;
  const FormatReaderItem& item = items[static_cast<size_t>(type)];
  if (item.strClass.empty()) return nullptr;
  return readerWithClassName(item.strClass);
}

FormatReaderPtr FormatReaderManager::readerWithClassName(const std::string& name) {
  static const std::map<std::string, std::function<FormatReaderPtr()>> classes = {
      {"QRCodeReader", [] { return std::make_shared<QRCodeReader>(); }},
      {"DataMatrixReader", [] { return std::make_shared<DataMatrixReader>(); }},
      {"AztecReader", [] { return std::make_shared<AztecReader>(); }},
  };
  auto it = classes.find(name);
  return it == classes.end() ? nullptr : it->second();
}

namespace hybrid {

std::string barcodeDetectionFailureReason() {
  const std::string key = "Decoder BarcodeDetectionFailure";
  std::string text = platform::Bundle::main().localizedString(key);
  return text == key ? "No barcode was found in the picture." : text;
}

namespace {

inline uint8_t lum(unsigned r, unsigned g, unsigned b) {
  return static_cast<uint8_t>((306u * r + 601u * g + 117u * b + 0x200u) >> 10);
}

// A row of four-byte pixels with the channels at offsets known here, so
// that the compiler converts many pixels at a time.
template <int R, int G, int B>
void lumRow(const uint8_t* p, int w, uint8_t* out) {
  for (int x = 0; x < w; ++x) out[x] = lum(p[4 * x + R], p[4 * x + G], p[4 * x + B]);
}

// The picture's luminance a byte a pixel, row after row, by the reader's own
// weights (0.299, 0.587, 0.114 in tenths of a thousandth, rounded): what the
// reader would convert the picture to itself. Converted once here, the
// finder-centre scan and the reader both read these bytes, and the buffer is
// the thread's own from frame to frame instead of a new one each time. A
// picture of luminance already is used as it stands.
ZXing::ImageView luminanceOf(const ZXing::ImageView& picture) {
  const int w = picture.width(), h = picture.height();
  const ZXing::ImageFormat format = picture.format();
  if (format == ZXing::ImageFormat::Lum && picture.pixStride() == 1) return picture;
  thread_local std::vector<uint8_t> buffer;
  buffer.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
  uint8_t* out = buffer.data();
  if (format == ZXing::ImageFormat::Lum) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) *out++ = *picture.data(x, y);
    }
  } else {
    const int r = ZXing::RedIndex(format), g = ZXing::GreenIndex(format), b = ZXing::BlueIndex(format);
    const int step = picture.pixStride();
    for (int y = 0; y < h; ++y, out += w) {
      const uint8_t* p = picture.data(0, y);
      if (step == 4 && r == 2 && g == 1 && b == 0) {
        lumRow<2, 1, 0>(p, w, out);  // the camera's BGRA
      } else if (step == 4 && r == 0 && g == 1 && b == 2) {
        lumRow<0, 1, 2>(p, w, out);
      } else {
        for (int x = 0; x < w; ++x, p += step) out[x] = lum(p[r], p[g], p[b]);
      }
    }
  }
  return ZXing::ImageView(buffer.data(), w, h, ZXing::ImageFormat::Lum);
}

}  // namespace

ScanDecodeResult decodeWithReaders(const std::vector<FormatReaderPtr>& readers, const ZXing::ImageView& colours) {
  ScanDecodeResult out;
  ZXing::BarcodeFormats formats;
  for (const auto& r : readers) {
    if (r) formats |= static_cast<ZXing::BarcodeFormat>(r->libraryFormat());
  }
  if (formats.empty() || colours.width() <= 0 || colours.height() <= 0) {
    out.reason = barcodeDetectionFailureReason();
    return out;
  }
  const ZXing::ImageView picture = luminanceOf(colours);
  ZXing::DecodeHints hints;
  hints.setFormats(formats);
  hints.setMaxNumberOfSymbols(1);
  // The finder centres the QR reader goes by, found also in a code whose
  // text cannot be read.
  if (formats.testFlag(ZXing::BarcodeFormat::QRCode)) out.possiblePoints = findFinderPatternCentres(picture);
  OrvixBarcodeRead read;
  if (!readBarcode(picture, hints, read)) {
    platform::debugLog("barcode reader: %s", read.text.c_str());
    out.reason = barcodeDetectionFailureReason();
    return out;
  }
  if (!read.valid) {
    out.reason = barcodeDetectionFailureReason();
    return out;
  }
  out.decoded = true;
  out.text = std::move(read.text);
  for (size_t i = 0; i < 4; ++i) {
    out.points.push_back(platform::ui::Point{double(read.corners[2 * i]), double(read.corners[2 * i + 1])});
  }
  return out;
}

}  // namespace hybrid
