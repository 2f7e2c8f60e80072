#include "hybrid/scan/format_reader_manager.h"

#include <ZXing/ReadBarcode.h>

#include <functional>
#include <map>

#include "hybrid/scan/finder_patterns.h"
#include "platform/bundle.h"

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

ScanDecodeResult decodeWithReaders(const std::vector<FormatReaderPtr>& readers, const ZXing::ImageView& picture) {
  ScanDecodeResult out;
  ZXing::BarcodeFormats formats;
  for (const auto& r : readers) {
    if (r) formats |= static_cast<ZXing::BarcodeFormat>(r->libraryFormat());
  }
  if (formats.empty() || picture.width() <= 0 || picture.height() <= 0) {
    out.reason = barcodeDetectionFailureReason();
    return out;
  }
  ZXing::DecodeHints hints;
  hints.setFormats(formats);
  hints.setMaxNumberOfSymbols(1);
  // The finder centres the QR reader goes by, found also in a code whose
  // text cannot be read.
  if (formats.testFlag(ZXing::BarcodeFormat::QRCode)) out.possiblePoints = findFinderPatternCentres(picture);
  ZXing::Result result = ZXing::ReadBarcode(picture, hints);
  if (!result.isValid()) {
    out.reason = barcodeDetectionFailureReason();
    return out;
  }
  out.decoded = true;
  out.text = result.text();
  for (const auto& p : result.position()) out.points.push_back(platform::ui::Point{double(p.x), double(p.y)});
  return out;
}

}  // namespace hybrid
