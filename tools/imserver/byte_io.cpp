/*
 * Converts between numbers or text and big-endian bytes. The writer's methods append to one buffer
 * and return the writer, so a record can be built as a single chain of calls. The reader's methods
 * all ask take() for room before they touch the data or move the position. One failed read makes
 * every later read fail too, so a position that no longer matches the record is not read from.
 */
#include "imserver/byte_io.h"

#include <algorithm>
#include <cstring>

namespace imserver {

uint16_t loadBe16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

uint32_t loadBe32(const uint8_t* p) {
  // The widening comes before the shift because a plain uint8_t is promoted to a signed int, where
  // a top byte of 0x80 or more would reach the sign bit.
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

uint64_t loadBe64(const uint8_t* p) { return (uint64_t{loadBe32(p)} << 32) | loadBe32(p + 4); }

void storeBe16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}

void storeBe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

ByteWriter& ByteWriter::u8(uint8_t v) {
  out_.push_back(v);
  return *this;
}

ByteWriter& ByteWriter::u16(uint16_t v) {
  uint8_t b[2];
  storeBe16(b, v);
  return bytes(b, 2);
}

ByteWriter& ByteWriter::u32(uint32_t v) {
  uint8_t b[4];
  storeBe32(b, v);
  return bytes(b, 4);
}

ByteWriter& ByteWriter::u64(uint64_t v) {
  u32(static_cast<uint32_t>(v >> 32));
  return u32(static_cast<uint32_t>(v));
}

ByteWriter& ByteWriter::bytes(const void* data, size_t n) {
  const auto* p = static_cast<const uint8_t*>(data);
  out_.insert(out_.end(), p, p + n);
  return *this;
}

ByteWriter& ByteWriter::zeros(size_t n) {
  out_.insert(out_.end(), n, 0);
  return *this;
}

// A text of exactly `width` bytes or more leaves no terminating zero. The cut counts bytes and may
// split a multi-byte character.
ByteWriter& ByteWriter::fixed(std::string_view s, size_t width) {
  size_t n = std::min(s.size(), width);
  bytes(s.data(), n);
  return zeros(width - n);
}

ByteWriter& ByteWriter::lengthByteText(std::string_view s) {
  size_t n = std::min<size_t>(s.size(), 255);
  u8(static_cast<uint8_t>(n));
  return bytes(s.data(), n);
}

// With 3 digits the limit is 1000, so at most 999 bytes are written, and "hello" becomes
// "005hello". `digits` must be at least 1, or the padding count below would go under zero.
ByteWriter& ByteWriter::digitsText(std::string_view s, int digits) {
  size_t limit = 1;
  for (int i = 0; i < digits; ++i) limit *= 10;
  size_t n = std::min(s.size(), limit - 1);
  std::string count = std::to_string(n);
  count.insert(0, static_cast<size_t>(digits) - count.size(), '0');
  bytes(count);
  return bytes(s.data(), n);
}

ByteWriter& ByteWriter::digit(unsigned v) { return u8(static_cast<uint8_t>('0' + std::min(v, 9u))); }

// Overwrites two bytes already written, such as a length known only later; an offset without two
// bytes there changes nothing.
void ByteWriter::putU16At(size_t offset, uint16_t v) {
  if (offset + 2 <= out_.size()) storeBe16(out_.data() + offset, v);
}

bool ByteReader::take(size_t n) {
  // Comparing with the remaining size, instead of adding n to pos_, keeps a huge n from wrapping
  // round. pos_ stays at or below size_.
  if (!ok_ || n > size_ - pos_) {
    ok_ = false;
    return false;
  }
  return true;
}

uint8_t ByteReader::u8() {
  if (!take(1)) return 0;
  return data_[pos_++];
}

uint16_t ByteReader::u16() {
  if (!take(2)) return 0;
  uint16_t v = loadBe16(data_ + pos_);
  pos_ += 2;
  return v;
}

uint32_t ByteReader::u32() {
  if (!take(4)) return 0;
  uint32_t v = loadBe32(data_ + pos_);
  pos_ += 4;
  return v;
}

uint64_t ByteReader::u64() {
  if (!take(8)) return 0;
  uint64_t v = loadBe64(data_ + pos_);
  pos_ += 8;
  return v;
}

std::string ByteReader::text(size_t n) {
  if (!take(n)) return {};
  std::string s(reinterpret_cast<const char*>(data_ + pos_), n);
  pos_ += n;
  return s;
}

// The position moves on by the full width even when the text ends sooner, so the next field starts
// in the right place.
std::string ByteReader::fixedText(size_t width) {
  std::string s = text(width);
  size_t zero = s.find('\0');
  if (zero != std::string::npos) s.resize(zero);
  return s;
}

void ByteReader::skip(size_t n) {
  if (take(n)) pos_ += n;
}

std::string hex(const uint8_t* p, size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  s.reserve(n * 2);
  for (size_t i = 0; i < n; ++i) {
    s.push_back(digits[p[i] >> 4]);
    s.push_back(digits[p[i] & 15]);
  }
  return s;
}

}  // namespace imserver
