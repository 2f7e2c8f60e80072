#include "platform/utf8.h"

#include <cstdint>

namespace platform {

namespace {

// Longest ending (from the last '.') a shortened name keeps whole.
constexpr size_t kKeptEndingMaxBytes = 16;

// Length of the well-formed sequence at text[i], or 0 when the bytes there do
// not start one. For an ill-formed start, *bad is set to the length of its
// maximal ill-formed subpart (at least 1).
size_t sequenceAt(std::string_view text, size_t i, size_t* bad) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char c = byte(i);
  *bad = 1;
  if (c < 0x80) return 1;
  size_t n;
  unsigned char lo = 0x80;
  unsigned char hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c == 0xE0) {
    n = 3;
    lo = 0xA0;  // below is an overlong form
  } else if (c == 0xED) {
    n = 3;
    hi = 0x9F;  // above are the surrogates
  } else if (c >= 0xE1 && c <= 0xEF) {
    n = 3;
  } else if (c == 0xF0) {
    n = 4;
    lo = 0x90;  // below is an overlong form
  } else if (c >= 0xF1 && c <= 0xF3) {
    n = 4;
  } else if (c == 0xF4) {
    n = 4;
    hi = 0x8F;  // above is beyond U+10FFFF
  } else {
    return 0;
  }
  for (size_t k = 1; k < n; ++k) {
    if (i + k >= text.size()) return 0;
    const unsigned char t = byte(i + k);
    const unsigned char min = k == 1 ? lo : 0x80;
    const unsigned char max = k == 1 ? hi : 0xBF;
    if (t < min || t > max) return 0;
    *bad = k + 1;
  }
  return n;
}

}  // namespace

bool isValidUtf8(std::string_view text) {
  size_t i = 0;
  size_t bad;
  while (i < text.size()) {
    const size_t n = sequenceAt(text, i, &bad);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string toValidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  size_t bad;
  while (i < text.size()) {
    const size_t n = sequenceAt(text, i, &bad);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      i += bad;
    } else {
      out.append(text.substr(i, n));
      i += n;
    }
  }
  return out;
}

std::string validUtf8Prefix(std::string_view text, size_t maxBytes) {
  std::string clean = isValidUtf8(text) ? std::string(text) : toValidUtf8(text);
  if (clean.size() <= maxBytes) return clean;
  size_t cut = maxBytes;
  // Step back over continuation bytes so that no character is split.
  while (cut > 0 && (static_cast<unsigned char>(clean[cut]) & 0xC0) == 0x80) --cut;
  clean.resize(cut);
  return clean;
}

std::string validUtf8Field(std::string_view bytes) {
  // The last lead byte, at most three continuation bytes from the end.
  size_t lead = bytes.size();
  for (size_t back = 0; back < 4 && lead > 0; ++back) {
    --lead;
    if ((static_cast<unsigned char>(bytes[lead]) & 0xC0) != 0x80) break;
  }
  if (lead < bytes.size()) {
    const unsigned char c = static_cast<unsigned char>(bytes[lead]);
    size_t bad;
    if (c >= 0xC2 && c <= 0xF4 && sequenceAt(bytes, lead, &bad) == 0 && lead + bad == bytes.size()) {
      bytes = bytes.substr(0, lead);
    }
  }
  return isValidUtf8(bytes) ? std::string(bytes) : toValidUtf8(bytes);
}

std::string validUtf8NamePrefix(std::string_view name, size_t maxBytes) {
  std::string clean = isValidUtf8(name) ? std::string(name) : toValidUtf8(name);
  if (clean.size() <= maxBytes) return clean;
  const size_t dot = clean.rfind('.');
  if (dot != std::string::npos && dot > 0 && clean.size() - dot <= kKeptEndingMaxBytes &&
      clean.size() - dot < maxBytes) {
    const std::string ending = clean.substr(dot);
    return validUtf8Prefix(std::string_view(clean).substr(0, dot), maxBytes - ending.size()) + ending;
  }
  return validUtf8Prefix(clean, maxBytes);
}

}  // namespace platform
