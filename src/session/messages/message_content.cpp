/*
 * Lays out message bodies as byte vectors with fixed offsets. Each buffer is created zero-filled
 * and texts are copied into it, so terminators and padding need no separate writes.
 * longMessageContent embeds the result of fileRecord and passes on its refusal.
 */
#include "session/messages/message_content.h"

#include <cstring>

#include "util/utf8.h"

namespace session {

namespace {

constexpr size_t kKeptExtensionMaxBytes = 16;

// The caller must have sized the buffer for the text, as nothing is checked here. An empty view
// may hold a null pointer, which memcpy must not be given.
void putField(Bytes& out, size_t offset, std::string_view text) {
  if (!text.empty()) std::memcpy(out.data() + offset, text.data(), text.size());
}

// A file name that fits `maxBytes`: the stem is shortened on a character
// boundary and a short extension stays.
std::string fittedFileName(std::string_view name, size_t maxBytes) {
  if (name.size() <= maxBytes) return std::string(name);
  size_t dot = name.rfind('.');
  // The extension length includes its dot, and a leading dot does not count as one. With 300 bytes
  // allowed, a 400-byte name ending in ".pdf" keeps up to 296 bytes of stem. maxBytes must be at
  // least 16, or the subtraction below could wrap.
  if (dot != std::string_view::npos && dot > 0 && name.size() - dot <= kKeptExtensionMaxBytes) {
    std::string_view ext = name.substr(dot);
    return util::validUtf8Prefix(name.substr(0, dot), maxBytes - ext.size()) + std::string(ext);
  }
  return util::validUtf8Prefix(name, maxBytes);
}

}  // namespace

Bytes textMessageContent(int32_t msgType, std::string_view text) {
  size_t prefix = msgType == 0 ? kTextPrefixBytes : 0;
  Bytes out(prefix + text.size(), 0);
  putField(out, prefix, text);
  return out;
}

std::optional<Bytes> fileRecord(uint32_t size, std::string_view fileName, std::string_view url) {
  // One byte stays free for the terminating zero, so 40 bytes is the longest URL.
  if (url.size() > kFileRecordUrlBytes - 1) return std::nullopt;
  Bytes out(kFileRecordBytes, 0);
  out[0] = static_cast<uint8_t>(size >> 24);
  out[1] = static_cast<uint8_t>(size >> 16);
  out[2] = static_cast<uint8_t>(size >> 8);
  out[3] = static_cast<uint8_t>(size);
  putField(out, kFileRecordNameOffset, fittedFileName(fileName, kFileRecordNameBytes - 1));
  putField(out, kFileRecordUrlOffset, url);
  return out;
}

std::string longMessageHead(std::string_view text) {
  if (text.size() <= kLongHeadBytes) return std::string(text);
  return util::validUtf8Prefix(text, kLongHeadBytes);
}

std::optional<Bytes> longMessageContent(uint32_t size, std::string_view head, std::string_view url) {
  auto record = fileRecord(size, std::string(url) + ".txt", url);
  if (!record) return std::nullopt;
  Bytes out(kTextPrefixBytes, 0);
  out.insert(out.end(), record->begin(), record->end());
  std::string h = longMessageHead(head);
  out.insert(out.end(), h.begin(), h.end());
  // Pads a short head with zeros, so the content is 10 + 346 + 50 = 406 bytes whatever the head's
  // length.
  out.resize(kLongContentBytes, 0);
  return out;
}

}  // namespace session
