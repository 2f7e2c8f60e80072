/*
 * Turns a message's raw text into label markup in one forward pass. The scan yields byte ranges,
 * and the builder then gets the stretches between them as text and each range as an image, or as
 * text again when no picture name comes back. The ranges must stay ascending and apart, since the
 * copying position only moves forward.
 */
#include "Conv/render/message_markup.h"

#include "Conv/render/face_tokens.h"
#include "Conv/render/markup_parser.h"

namespace conv {

namespace {

// The code point at `i` and its length in bytes (malformed bytes count as
// one non-blank unit).
std::pair<char32_t, size_t> codePointAt(std::string_view s, size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) return {b, 1};
  size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
  // A stray continuation byte, or a sequence cut short by the end of the text, becomes U+FFFD with
  // length 1, so the caller still advances and no byte past the end is read.
  if (n == 1 || i + n > s.size()) return {0xFFFD, 1};
  // The mask keeps the lead byte's payload: E3 80 80 has n = 3, 0xE3 & 0x0F gives 3, and two
  // shifts by 6 give 0x3000, which isBlank accepts.
  char32_t cp = b & (0x7F >> n);
  for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  return {cp, n};
}

bool isBlank(char32_t c) {
  return c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

}  // namespace

std::vector<FaceTokenMatch> matchFaceTokens(std::string_view text) {
  std::vector<FaceTokenMatch> out;
  size_t from = 0;
  while (true) {
    const size_t open = text.find("[/", from);
    if (open == std::string_view::npos) break;
    size_t i = open + 2;
    bool found = false;
    while (i < text.size()) {
      if (text[i] == ']') {
        found = true;
        break;
      }
      const auto [cp, len] = codePointAt(text, i);
      if (isBlank(cp)) break;
      i += len;
    }
    if (found) {
      out.push_back({open, i + 1 - open});
      from = i + 1;
    } else {
      // Retrying one byte on lets a later opening still match: in "[/a [/b]" the blank ends the
      // first try, and the next finds offset 4, length 4.
      from = open + 1;
    }
  }
  return out;
}

std::string facePictureOfToken(std::string_view token) {
  // The checks keep size() - 3 from wrapping below zero; for "[/05]" the call takes 2 bytes from
  // offset 2, "05".
  if (!token.starts_with("[/") || !token.ends_with("]") || token.size() < 3) return {};
  return facePictureName(token.substr(2, token.size() - 3));
}

std::string messageMarkup(std::string_view text, double faceSize) {
  MarkupBuilder builder;
  size_t at = 0;
  for (const auto& match : matchFaceTokens(text)) {
    builder.text(text.substr(at, match.offset - at));
    const std::string_view token = text.substr(match.offset, match.length);
    const std::string picture = facePictureOfToken(token);
    if (picture.empty()) {
      builder.text(token);
    } else {
      builder.image(picture, faceSize, faceSize);
    }
    at = match.offset + match.length;
  }
  builder.text(text.substr(at));
  return builder.markup();
}

}  // namespace conv
