/*
 * Builds the contents of file and long messages and reads them back, with the same offsets in both
 * directions. A file message is the record alone; a long message is the text prefix, a record and
 * a head.
 */
#include "imserver/message_contents.h"

#include <algorithm>
#include <cstring>

#include "imserver/message_codec.h"

namespace imserver {

namespace {

// Does not write the closing zero: it is there only because the caller fills the buffer with zeros
// first. A 41-byte key field takes 40 bytes of text.
void putText(Bytes& out, size_t offset, size_t width, const std::string& text) {
  size_t n = std::min(text.size(), width - 1);
  std::memcpy(out.data() + offset, text.data(), n);
}

std::string textAt(const uint8_t* p, size_t width) {
  const char* c = reinterpret_cast<const char*>(p);
  return std::string(c, strnlen(c, width));
}

}  // namespace

Bytes fileContent(uint32_t size, const std::string& name, const std::string& key) {
  Bytes out(kFileRecordBytes, 0);
  storeBe32(out.data(), size);
  putText(out, kFileRecordNameOffset, kFileRecordNameBytes, name);
  putText(out, kFileRecordKeyOffset, kFileRecordKeyBytes, key);
  return out;
}

Bytes longContent(uint32_t size, const std::string& key, const std::string& head, bool fullHead) {
  ByteWriter w;
  w.zeros(kTextContentPrefixBytes).bytes(fileContent(size, key + ".txt", key));
  if (fullHead) {
    w.bytes(head);
  } else {
    w.fixed(head, kLongHeadBytes);
  }
  return w.take();
}

std::optional<FileRecordFields> readFileContent(uint8_t msgType, const Bytes& content) {
  // For type 7 the record starts at byte 10, so 356 bytes are needed, and a content of exactly 356
  // gives an empty head.
  size_t at = msgType == 7 ? kTextContentPrefixBytes : 0;
  if (content.size() < at + kFileRecordBytes) return std::nullopt;
  const uint8_t* r = content.data() + at;
  FileRecordFields f;
  f.size = loadBe32(r);
  f.name = textAt(r + kFileRecordNameOffset, kFileRecordNameBytes);
  f.key = textAt(r + kFileRecordKeyOffset, kFileRecordKeyBytes);
  if (msgType == 7) {
    size_t headAt = at + kFileRecordBytes;
    f.head = textAt(content.data() + headAt, content.size() - headAt);
  }
  return f;
}

}  // namespace imserver
