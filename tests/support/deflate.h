// Bytes compressed as a server compresses an answer, for the tests of
// compressed bodies (a small answer that inflates to a great deal).
#pragma once

#include <zlib.h>

#include <string>

namespace testsupport {

// The text deflated in a gzip (windowBits 31) or zlib (15) frame.
inline std::string deflated(const std::string& text, int windowBits = 31) {
  z_stream z{};
  deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 9, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, text.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

}  // namespace testsupport
