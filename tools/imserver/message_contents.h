// Contents of the message kinds beyond plain text, as a peer sends them and
// as the server pushes them: a file-style message (picture, voice clip,
// file), a long message (its body uploaded to the file service) and a text
// with picture tokens; and the reverse, reading a sent content back into its
// fields for the request log.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "imserver/byte_io.h"

namespace imserver {

constexpr size_t kFileRecordBytes = 346;
constexpr size_t kFileRecordNameOffset = 4;
constexpr size_t kFileRecordNameBytes = 301;
constexpr size_t kFileRecordKeyOffset = 305;
constexpr size_t kFileRecordKeyBytes = 41;
constexpr size_t kLongHeadBytes = 50;

// The 346-byte file record: big-endian size, zero-terminated name from
// byte 4, zero-terminated key from byte 305 (each cut to leave its zero).
Bytes fileContent(uint32_t size, const std::string& name, const std::string& key);
// Ten zero bytes, the file record of the uploaded body (named key + ".txt"),
// then the head text (the bytes given, up to 50 unless `fullHead`).
Bytes longContent(uint32_t size, const std::string& key, const std::string& head, bool fullHead = false);

struct FileRecordFields {
  uint32_t size = 0;
  std::string name;
  std::string key;
  std::string head;  // long messages only
};
// Reads a file-style (1, 2, 4) or long-message (7) content; nothing when it
// is shorter than its record.
std::optional<FileRecordFields> readFileContent(uint8_t msgType, const Bytes& content);

}  // namespace imserver
