#include "Conv/render/link_detector.h"

#include <cctype>

#include "platform/ui/utf16.h"

namespace conv {

namespace {

bool isAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isAsciiWord(char c) { return isAsciiAlpha(c) || isDigit(c); }
// Characters an address may hold: printable ASCII other than blanks and the
// brackets and quotes that usually close around it.
bool isUrlChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u <= 0x20 || u >= 0x7f) return false;
  return c != '<' && c != '>' && c != '"' && c != '\'' && c != '[' && c != ']' && c != '(' &&
         c != ')' && c != '{' && c != '}';
}

size_t urlEnd(std::string_view s, size_t from) {
  size_t end = from;
  while (end < s.size() && isUrlChar(s[end])) ++end;
  // Sentence punctuation right after an address is not part of it.
  while (end > from && (s[end - 1] == '.' || s[end - 1] == ',' || s[end - 1] == '!' ||
                        s[end - 1] == '?' || s[end - 1] == ';' || s[end - 1] == ':')) {
    --end;
  }
  return end;
}

// A host of dotted labels whose last label has at least two letters.
bool looksLikeHost(std::string_view candidate) {
  const size_t hostEnd = candidate.find_first_of("/?#:");
  const std::string_view host = candidate.substr(0, hostEnd);
  const size_t lastDot = host.rfind('.');
  if (lastDot == std::string_view::npos || lastDot == 0) return false;
  const std::string_view tld = host.substr(lastDot + 1);
  if (tld.size() < 2) return false;
  for (const char c : tld) {
    if (!isAsciiAlpha(c)) return false;
  }
  for (const char c : host) {
    if (!isAsciiWord(c) && c != '.' && c != '-') return false;
  }
  return host.find("..") == std::string_view::npos;
}

// Length of a phone number at `from`, or 0.
size_t phoneLength(std::string_view s, size_t from) {
  size_t i = from;
  if (i < s.size() && s[i] == '+') ++i;
  size_t digits = 0;
  size_t last = 0;
  while (i < s.size()) {
    if (isDigit(s[i])) {
      ++digits;
      last = ++i;
    } else if ((s[i] == '-' || s[i] == ' ') && i + 1 < s.size() && isDigit(s[i + 1]) &&
               digits > 0) {
      ++i;
    } else {
      break;
    }
  }
  if (digits < 7 || digits > 15) return 0;
  if (last < s.size() && (isAsciiAlpha(s[last]) || s[last] == '.' || s[last] == '_')) {
    // "1234567.89" or "1234567abc" is no phone number.
    if (s[last] != '.' || (last + 1 < s.size() && isDigit(s[last + 1]))) return 0;
  }
  return last - from;
}

}  // namespace

std::vector<LinkMatch> detectLinks(std::string_view s, uint32_t types) {
  std::vector<LinkMatch> matches;
  // Most messages hold neither a dot nor a colon nor seven digits: nothing
  // can match there.
  size_t digits = 0;
  bool dotOrColon = false;
  for (const char c : s) {
    digits += isDigit(c) ? 1 : 0;
    dotOrColon = dotOrColon || c == '.' || c == ':';
  }
  if (!dotOrColon && digits < 7) return matches;
  const bool wantLinks = (types & static_cast<uint32_t>(LinkType::Link)) != 0;
  const bool wantPhones = (types & static_cast<uint32_t>(LinkType::PhoneNumber)) != 0;
  size_t i = 0;
  size_t units = 0;  // UTF-16 units before i
  auto advanceTo = [&](size_t to) {
    units += platform::ui::utf16Length(s.substr(i, to - i));
    i = to;
  };
  while (i < s.size()) {
    const bool atWordStart = i == 0 || !isAsciiWord(s[i - 1]);
    if (atWordStart && wantLinks && isAsciiAlpha(s[i])) {
      size_t end = 0;
      size_t letters = i;
      while (letters < s.size() && (isAsciiWord(s[letters]) || s[letters] == '+' ||
                                    s[letters] == '-' || s[letters] == '.')) {
        ++letters;
      }
      if (s.compare(letters, 3, "://") == 0 && letters + 3 < s.size() &&
          isUrlChar(s[letters + 3])) {
        end = urlEnd(s, i);
      } else {
        const size_t candidateEnd = urlEnd(s, i);
        if (candidateEnd > i && looksLikeHost(s.substr(i, candidateEnd - i))) end = candidateEnd;
      }
      if (end > i) {
        const size_t startUnits = units;
        const std::string_view text = s.substr(i, end - i);
        advanceTo(end);
        matches.push_back({LinkType::Link, startUnits, units - startUnits, text});
        continue;
      }
    }
    // A number does not start inside a decimal ("3.1415926").
    const bool afterNumberDot = i >= 2 && s[i - 1] == '.' && isDigit(s[i - 2]);
    if (atWordStart && !afterNumberDot && wantPhones && (isDigit(s[i]) || s[i] == '+')) {
      const size_t len = phoneLength(s, i);
      if (len > 0) {
        const size_t startUnits = units;
        const std::string_view text = s.substr(i, len);
        advanceTo(i + len);
        matches.push_back({LinkType::PhoneNumber, startUnits, units - startUnits, text});
        continue;
      }
    }
    // Skip the rest of an ASCII word, or one character.
    size_t next = i + 1;
    if (isAsciiWord(s[i])) {
      while (next < s.size() && isAsciiWord(s[next])) ++next;
    } else {
      while (next < s.size() && (static_cast<unsigned char>(s[next]) & 0xC0) == 0x80) ++next;
    }
    advanceTo(next);
  }
  return matches;
}

}  // namespace conv
