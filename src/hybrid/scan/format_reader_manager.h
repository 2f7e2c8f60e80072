// The barcode readers by format number, and the one decoding step every
// scanner shares: a picture (or a part of one) read with a set of readers.
// The format numbers are the barcode library's classic ones (1 QR Code,
// 2 Data Matrix, 10 Aztec); rows without a reader yield none.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/geometry.h"

namespace ZXing {
class ImageView;
}

// One reader of one symbology. Readers are made by class name from the
// registry; the set a scanner holds decides which symbols it reads.
class FormatReader {
 public:
  virtual ~FormatReader() = default;
  virtual std::string className() const = 0;
  // The barcode library's format flag this reader stands for.
  virtual int libraryFormat() const = 0;
};
using FormatReaderPtr = std::shared_ptr<FormatReader>;

class QRCodeReader : public FormatReader {
 public:
  std::string className() const override { return "QRCodeReader"; }
  int libraryFormat() const override;
};
class DataMatrixReader : public FormatReader {
 public:
  std::string className() const override { return "DataMatrixReader"; }
  int libraryFormat() const override;
};
class AztecReader : public FormatReader {
 public:
  std::string className() const override { return "AztecReader"; }
  int libraryFormat() const override;
};

struct FormatReaderItem {
  int32_t type = 0;
  std::string strClass;
  bool enable = false;
};

class FormatReaderManager {
 public:
  static constexpr int32_t kFormatQRCode = 1;
  static constexpr int32_t kFormatDataMatrix = 2;
  static constexpr int32_t kFormatAztec = 10;

  static FormatReaderManager& sharedInstance();
  static void releaseInstance();
  FormatReaderManager(const FormatReaderManager&) = delete;
  FormatReaderManager& operator=(const FormatReaderManager&) = delete;

  // Eleven rows indexed by format number.
  std::vector<FormatReaderItem> items;

  // A new reader of the row's class; nothing for a row without one and for
  // numbers outside the table.
  FormatReaderPtr formatReaderWithType(int32_t type) const;
  // A new reader of the class name; nothing for an unknown name.
  static FormatReaderPtr readerWithClassName(const std::string& name);

 private:
  FormatReaderManager();
};

// What one decode found: the text exactly as the symbol holds it and the
// symbol's corner points in the decoded picture's pixels; or a failure with
// the reason the decoder gives. Possible points are the finder centres
// the decoder met on its way, read or not (a torn code gives only these).
struct ScanDecodeResult {
  bool decoded = false;
  std::string text;
  std::vector<platform::ui::Point> points;
  std::vector<platform::ui::Point> possiblePoints;
  std::string reason;
};

namespace hybrid {
// The reason text of a picture in which no symbol was found.
std::string barcodeDetectionFailureReason();
// Reads the picture with the readers (nothing is read without readers).
ScanDecodeResult decodeWithReaders(const std::vector<FormatReaderPtr>& readers, const ZXing::ImageView& picture);
}  // namespace hybrid
