// Big-endian byte writing and bounds-checked reading for the wire records the
// test server builds and parses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace imserver {

using Bytes = std::vector<uint8_t>;

uint16_t loadBe16(const uint8_t* p);
uint32_t loadBe32(const uint8_t* p);
uint64_t loadBe64(const uint8_t* p);
void storeBe16(uint8_t* p, uint16_t v);
void storeBe32(uint8_t* p, uint32_t v);

// Appends network-order numbers and texts to a growing buffer.
class ByteWriter {
 public:
  ByteWriter& u8(uint8_t v);
  ByteWriter& u16(uint16_t v);
  ByteWriter& u32(uint32_t v);
  ByteWriter& u64(uint64_t v);
  ByteWriter& bytes(const void* data, size_t n);
  ByteWriter& bytes(std::string_view s) { return bytes(s.data(), s.size()); }
  ByteWriter& bytes(const Bytes& b) { return bytes(b.data(), b.size()); }
  ByteWriter& zeros(size_t n);
  // The text cut to `width` bytes, then zeros up to `width`.
  ByteWriter& fixed(std::string_view s, size_t width);
  // A length byte, then the text (cut to 255 bytes).
  ByteWriter& lengthByteText(std::string_view s);
  // The text length as `digits` ASCII decimal digits, then the text (cut to
  // what that many digits can count).
  ByteWriter& digitsText(std::string_view s, int digits);
  // One ASCII decimal digit (values above 9 are written as 9).
  ByteWriter& digit(unsigned v);

  void putU16At(size_t offset, uint16_t v);
  size_t size() const { return out_.size(); }
  const Bytes& data() const { return out_; }
  Bytes take() { return std::move(out_); }

 private:
  Bytes out_;
};

// Reads network-order numbers from a fixed span. A read past the end returns
// zeros and marks the reader failed; check ok() after a group of reads.
class ByteReader {
 public:
  ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  explicit ByteReader(const Bytes& b) : ByteReader(b.data(), b.size()) {}

  uint8_t u8();
  uint16_t u16();
  uint32_t u32();
  uint64_t u64();
  std::string text(size_t n);
  // A fixed-width field read up to its first zero byte.
  std::string fixedText(size_t width);
  void skip(size_t n);

  bool ok() const { return ok_; }
  size_t offset() const { return pos_; }
  size_t remaining() const { return size_ - pos_; }

 private:
  bool take(size_t n);

  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  bool ok_ = true;
};

std::string hex(const uint8_t* p, size_t n);
inline std::string hex(const Bytes& b) { return hex(b.data(), b.size()); }

}  // namespace imserver
