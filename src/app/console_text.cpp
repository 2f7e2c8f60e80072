/*
 * Measures, wraps, flattens and joins UTF-8 text for a terminal. Measuring and wrapping step
 * through the string with the same decoder, whose byte length advances the loop. Both count a
 * combining code point as 0 columns, a wide one as 2 and others as 1, so wrapped lines agree with
 * measured widths.
 */
#include "app/console_text.h"

#include <algorithm>

namespace app {

namespace {

// The code point at `i` and its length in bytes (a stray byte counts as one).
char32_t decodeAt(const std::string& s, size_t i, size_t& length) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  if (i + extra >= s.size()) extra = 0;  // a sequence cut short
  // The mask keeps the lead byte's payload bits: for three bytes 0x3F >> 2 is 0x0F, so E5 85 B3
  // gives 5, then 0x145, then 0x5173.
  char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  length = static_cast<size_t>(extra) + 1;
  return cp;
}

bool isWide(char32_t cp) {
  return (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0xA4CF) || (cp >= 0xAC00 && cp <= 0xD7A3) ||
         (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
         (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x1F300 && cp <= 0x1FAFF) || cp >= 0x20000;
}

bool isCombining(char32_t cp) { return (cp >= 0x0300 && cp <= 0x036F) || cp == 0x200B || cp == 0xFE0F; }

}  // namespace

int displayWidth(const std::string& text) {
  int width = 0;
  for (size_t i = 0, n = 0; i < text.size(); i += n) {
    char32_t cp = decodeAt(text, i, n);
    if (isCombining(cp)) continue;
    width += isWide(cp) ? 2 : 1;
  }
  return width;
}

std::vector<std::string> wrapToColumns(const std::string& text, int columns) {
  std::vector<std::string> lines;
  std::string line;
  int width = 0;
  size_t lastSpace = std::string::npos;  // in `line`
  for (size_t i = 0, n = 0; i < text.size(); i += n) {
    char32_t cp = decodeAt(text, i, n);
    if (cp == '\n') {
      lines.push_back(line);
      line.clear();
      width = 0;
      lastSpace = std::string::npos;
      continue;
    }
    int w = isCombining(cp) ? 0 : isWide(cp) ? 2 : 1;
    // An empty line takes its character even when that is wider than `columns`; otherwise an empty
    // line would be pushed before it.
    if (width + w > columns && !line.empty()) {
      if (cp == ' ') {
        lines.push_back(line);
        line.clear();
        width = 0;
        lastSpace = std::string::npos;
        continue;
      }
      // With 5 columns, "ab cdef" overflows at "e": "ab" is pushed, the space is dropped and "cd"
      // starts the next line. A space at index 0 is no break point, as it would leave an empty
      // line.
      if (lastSpace != std::string::npos && lastSpace > 0) {
        std::string rest = line.substr(lastSpace + 1);
        line.erase(lastSpace);
        lines.push_back(line);
        line = rest;
      } else {
        lines.push_back(line);
        line.clear();
      }
      width = displayWidth(line);
      lastSpace = std::string::npos;
    }
    if (cp == ' ') lastSpace = line.size();
    line.append(text, i, n);
    width += w;
  }
  // Empty text gives one empty line, but a final line break adds none after it.
  if (!line.empty() || lines.empty()) lines.push_back(line);
  return lines;
}

std::string oneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

std::string joinTexts(const std::vector<std::string>& parts, const std::string& separator) {
  std::string out;
  for (const auto& p : parts) {
    if (p.empty()) continue;
    if (!out.empty()) out += separator;
    out += p;
  }
  return out;
}

}  // namespace app
