/*
 * Inflates the input in one pass into a buffer that grows in fixed steps, and gives the text out
 * only if the stream reached its end and is valid UTF-8.
 */
#include "util/GzipUtil.h"

#include <zlib.h>

#include <vector>

#include "util/utf8.h"

std::optional<std::string> GzipUtil::uncompressZippedData(const std::string& data) {
  if (data.empty()) return std::nullopt;
  const size_t n = data.size();
  const size_t growth = n / 2;
  std::vector<unsigned char> out(n + n / 2);

  z_stream stream{};
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(n);
  // 15 is the largest window; adding 32 makes zlib detect a zlib or gzip header.
  if (inflateInit2(&stream, 15 + 32) != Z_OK) return std::nullopt;

  bool ended = false;
  bool failed = false;
  while (!ended && !failed) {
    // Ten input bytes start with 15 bytes of room and grow by 5.
    if (stream.total_out >= out.size()) {
      if (growth == 0) {
        failed = true;  // the buffer cannot grow
        break;
      }
      out.resize(out.size() + growth);
    }
    // Set anew each round, because a resize may move the buffer.
    stream.next_out = out.data() + stream.total_out;
    stream.avail_out = static_cast<uInt>(out.size() - stream.total_out);
    const int status = inflate(&stream, Z_SYNC_FLUSH);
    if (status == Z_STREAM_END) {
      ended = true;
    } else if (status != Z_OK) {
      failed = true;
    }
  }
  const bool endedCleanly = inflateEnd(&stream) == Z_OK;
  if (!ended || failed || !endedCleanly) return std::nullopt;
  std::string text(reinterpret_cast<const char*>(out.data()), stream.total_out);
  if (!util::isValidUtf8(text)) return std::nullopt;
  return text;
}
