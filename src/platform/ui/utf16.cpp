/*
 * Converts between UTF-8 and UTF-16 by hand, putting U+FFFD where the input is malformed. Lengths
 * are taken and ranges replaced in the UTF-16 form, and an edited text is then encoded back.
 * Searching without regard to case folds both strings unit by unit, so an index in the folded text
 * fits the original.
 */
#include "platform/ui/utf16.h"

#include <cstdint>

namespace platform::ui {

std::u16string toUtf16(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    // Stands unless the bytes decode, which covers stray continuation bytes and impossible lead
    // bytes.
    uint32_t cp = 0xFFFD;
    size_t len = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c >> 5) == 0x6) {
      len = 2;
    } else if ((c >> 4) == 0xE) {
      len = 3;
    } else if ((c >> 3) == 0x1E) {
      len = 4;
    }
    if (len > 1) {
      bool ok = i + len <= s.size();
      // Keeps the lead byte's payload bits. For C3 A9 that is 3, and the loop makes (3 << 6) |
      // 0x29 = 0xE9.
      uint32_t v = c & (0xFF >> (len + 1));
      for (size_t k = 1; ok && k < len; ++k) {
        auto cc = static_cast<unsigned char>(s[i + k]);
        if ((cc >> 6) != 0x2) ok = false;
        v = (v << 6) | (cc & 0x3F);
      }
      // The smallest value each length may carry: C0 80 decodes to 0, below 0x80, and is refused
      // as overlong.
      static const uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
      if (ok && v >= kMin[len] && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) {
        cp = v;
      } else {
        // Only the lead byte is consumed, so a valid character after it survives: E2 82 41 gives
        // two U+FFFD and then "A".
        len = 1;
      }
    }
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600, whose upper bits give D83D and lower ten bits DE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += len;
  }
  return out;
}

std::string toUtf8(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t cp = s[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
        s[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      // A surrogate without its partner has no UTF-8 form, as when a replaced range cuts a pair in
      // half.
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

size_t utf16Length(std::string_view utf8) { return toUtf16(utf8).size(); }

}  // namespace platform::ui

namespace platform::ui {

std::optional<std::string> replacingRange(std::string_view utf8, TextRange range,
                                          std::string_view replacement) {
  // The whole text is decoded and encoded again, so malformed bytes outside the range also come
  // back as U+FFFD.
  std::u16string text = toUtf16(utf8);
  // Subtracting instead of adding location and length avoids overflow. A location equal to the
  // size with length 0 passes and appends.
  if (range.location > text.size() || range.length > text.size() - range.location) {
    return std::nullopt;
  }
  text.replace(range.location, range.length, toUtf16(replacement));
  return toUtf8(text);
}

namespace {

// Units outside the listed ranges return unchanged, surrogates included, so pairs stay whole.
char16_t foldedUnit(char16_t c) {
  if (c < 0x80) return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
  // Latin-1: \u00C0 to \u00DE, less the multiplication sign.
  if (c >= 0x00C0 && c <= 0x00DE && c != 0x00D7) return static_cast<char16_t>(c + 32);
  if (c >= 0x0100 && c <= 0x017F) {
    // Latin Extended-A pairs capital and small letter; from \u0139 to
    // \u0148 and from \u0179 to \u017E the capital is the odd one.
    if (c == 0x0130 || c == 0x0131 || c == 0x0138 || c == 0x0149 || c == 0x017F) return c;
    if (c == 0x0178) return 0x00FF;
    const bool oddCapitals = (c >= 0x0139 && c <= 0x0148) || (c >= 0x0179 && c <= 0x017E);
    // 0x0100 is even and folds to 0x0101; 0x0139 lies in an odd run and folds to 0x013A.
    const bool capital = oddCapitals ? (c % 2 == 1) : (c % 2 == 0);
    return capital ? static_cast<char16_t>(c + 1) : c;
  }
  // Greek capitals (no capital final sigma), and the final sigma as sigma.
  if (c >= 0x0391 && c <= 0x03A9 && c != 0x03A2) return static_cast<char16_t>(c + 32);
  if (c == 0x03C2) return 0x03C3;
  // Cyrillic: \u0400 to \u040F and \u0410 to \u042F.
  if (c >= 0x0400 && c <= 0x040F) return static_cast<char16_t>(c + 80);
  if (c >= 0x0410 && c <= 0x042F) return static_cast<char16_t>(c + 32);
  // Full-width Latin capitals.
  if (c >= 0xFF21 && c <= 0xFF3A) return static_cast<char16_t>(c + 32);
  return c;
}

}  // namespace

std::u16string foldedCase(std::u16string_view utf16) {
  std::u16string out(utf16);
  for (char16_t& c : out) c = foldedUnit(c);
  return out;
}

size_t findIgnoringCase(std::u16string_view text, std::u16string_view needle, size_t from) {
  // An empty needle is turned away here because find would report it as a match at `from`.
  if (needle.empty() || from > text.size()) return std::u16string::npos;
  return foldedCase(text).find(foldedCase(needle), from);
}

}  // namespace platform::ui
