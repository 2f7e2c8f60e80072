// The content the engine carries behind its message header, by message
// kind: a text (ten zero bytes, then the UTF-8 text), a file-style message
// (the 346-byte file record of a picture, voice clip or file) and a long
// message (ten zero bytes, the file record of its uploaded body, then a
// 50-byte head).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace session {

using Bytes = std::vector<uint8_t>;

constexpr size_t kTextPrefixBytes = 10;
constexpr size_t kFileRecordBytes = 346;
constexpr size_t kFileRecordNameOffset = 4;
constexpr size_t kFileRecordNameBytes = 301;  // with its terminating zero
constexpr size_t kFileRecordUrlOffset = 305;
constexpr size_t kFileRecordUrlBytes = 41;    // with its terminating zero
constexpr size_t kLongHeadBytes = 50;
constexpr size_t kLongContentBytes = kTextPrefixBytes + kFileRecordBytes + kLongHeadBytes;

// Message type 0: ten zero bytes, then the text; any other type: the text
// alone.
Bytes textMessageContent(int32_t msgType, std::string_view text);

// The file record: the size big-endian, the file name and the file URL (the
// file service's key) zero-terminated in their fields. A name longer than
// its field is shortened on a character boundary, keeping a short
// extension; a URL longer than its field is refused (nothing), since a key
// cut short names another file.
std::optional<Bytes> fileRecord(uint32_t size, std::string_view fileName, std::string_view url);

// Ten zero bytes, the file record named url + ".txt", then the head: its
// first 50 bytes, ended on a character boundary and zero-filled. Nothing
// when the URL does not fit.
std::optional<Bytes> longMessageContent(uint32_t size, std::string_view head, std::string_view url);

// The head that fits the long message's field: at most 50 bytes, cut on a
// character boundary so the receiver can read it as text.
std::string longMessageHead(std::string_view text);

}  // namespace session
