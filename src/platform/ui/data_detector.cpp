#include "platform/ui/data_detector.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace platform::ui {

namespace {

bool isAsciiAlpha(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool isAlnum(char16_t c) { return isAsciiAlpha(c) || isDigit(c); }
char16_t asciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

bool startsWithNoCase(std::u16string_view text, size_t at, std::u16string_view prefix) {
  if (text.size() - at < prefix.size()) return false;
  for (size_t k = 0; k < prefix.size(); ++k) {
    if (asciiLower(text[at + k]) != prefix[k]) return false;
  }
  return true;
}

// Top-level domains a bare host ("example.com") must end in to count; a
// name such as "report.txt" or "msg.id" is no address.
constexpr std::array<std::u16string_view, 44> kTopLevelDomains = {
    u"com", u"net", u"org", u"edu", u"gov", u"mil", u"int", u"info", u"biz", u"name", u"pro",
    u"io",  u"co",  u"me",  u"tv",  u"cc",  u"cn",  u"hk",  u"tw",   u"mo",  u"jp",   u"kr",
    u"uk",  u"us",  u"de",  u"fr",  u"ru",  u"au",  u"ca",  u"sg",   u"in",  u"eu",   u"asia",
    u"mobi", u"top", u"xyz", u"site", u"online", u"club", u"shop", u"app", u"dev", u"ltd", u"wang"};

bool isTopLevelDomain(std::u16string_view label) {
  std::u16string low;
  for (char16_t c : label) low.push_back(asciiLower(c));
  return std::find(kTopLevelDomains.begin(), kTopLevelDomains.end(), low) != kTopLevelDomains.end();
}

bool isHostChar(char16_t c) { return isAlnum(c) || c == u'-'; }
// What may follow a host in an address: ASCII that is not blank, quote or
// angle bracket. Anything else (CJK text, full-width punctuation) ends it.
bool isPathChar(char16_t c) {
  return c > 0x20 && c < 0x7F && c != u'<' && c != u'>' && c != u'"' && c != u'\'' && c != u'`';
}
bool isEmailLocalChar(char16_t c) {
  return isAlnum(c) || c == u'.' || c == u'_' || c == u'%' || c == u'+' || c == u'-';
}

// A host of dot-separated labels from `at`: its end and its last label's
// start, or nothing when it has fewer than `minLabels` labels.
std::optional<std::pair<size_t, size_t>> scanHost(std::u16string_view t, size_t at, int minLabels = 2) {
  size_t i = at, lastLabel = at;
  int labels = 0;
  while (true) {
    size_t s = i;
    while (i < t.size() && isHostChar(t[i])) ++i;
    if (i == s) return std::nullopt;
    ++labels;
    lastLabel = s;
    if (i + 1 < t.size() && t[i] == u'.' && isHostChar(t[i + 1])) {
      ++i;
      continue;
    }
    break;
  }
  if (labels < minLabels) return std::nullopt;
  return std::make_pair(i, lastLabel);
}

// Cuts sentence punctuation off an address's end; a closing bracket stays
// when the address opened one.
size_t trimAddressEnd(std::u16string_view t, size_t start, size_t end) {
  while (end > start) {
    char16_t c = t[end - 1];
    if (c == u'.' || c == u',' || c == u';' || c == u':' || c == u'!' || c == u'?') {
      --end;
    } else if (c == u')' || c == u']') {
      char16_t open = c == u')' ? u'(' : u'[';
      auto piece = t.substr(start, end - start);
      if (std::count(piece.begin(), piece.end(), open) >= std::count(piece.begin(), piece.end(), c)) break;
      --end;
    } else {
      break;
    }
  }
  return end;
}

std::optional<TextCheckingResult> webAddressAt(std::u16string_view t, size_t i) {
  if (i > 0) {
    char16_t p = t[i - 1];
    if (isAlnum(p) || p == u'@' || p == u'.' || p == u'_' || p == u'-' || p == u'/') return std::nullopt;
  }
  size_t hostStart = i;
  bool hasScheme = false;
  for (std::u16string_view scheme : {u"http://", u"https://", u"ftp://"}) {
    if (startsWithNoCase(t, i, scheme)) {
      hostStart = i + scheme.size();
      hasScheme = true;
      break;
    }
  }
  bool www = !hasScheme && startsWithNoCase(t, i, u"www.");
  auto host = scanHost(t, hostStart, hasScheme ? 1 : 2);
  if (!host) return std::nullopt;
  auto [end, lastLabel] = *host;
  if (!hasScheme && !www) {
    // A bare host needs a known top-level domain of letters.
    auto tld = t.substr(lastLabel, end - lastLabel);
    if (!isTopLevelDomain(tld)) return std::nullopt;
  }
  if (end < t.size() && (t[end] == u'@' || t[end] == u'_')) return std::nullopt;
  if (end < t.size() && (t[end] == u':' || t[end] == u'/' || t[end] == u'?' || t[end] == u'#')) {
    while (end < t.size() && isPathChar(t[end])) ++end;
  }
  end = trimAddressEnd(t, i, end);
  TextCheckingResult r;
  r.kind = TextCheckingResult::Kind::WebAddress;
  r.type = kTextCheckingTypeLink;
  r.range = TextRange{i, end - i};
  r.text = toUtf8(t.substr(i, end - i));
  r.url = hasScheme ? r.text : "http://" + r.text;
  return r;
}

std::optional<TextCheckingResult> emailAt(std::u16string_view t, size_t i) {
  if (i > 0 && isEmailLocalChar(t[i - 1])) return std::nullopt;
  if (!isAlnum(t[i])) return std::nullopt;
  size_t k = i;
  while (k < t.size() && isEmailLocalChar(t[k])) ++k;
  if (k >= t.size() || t[k] != u'@' || t[k - 1] == u'.') return std::nullopt;
  auto host = scanHost(t, k + 1);
  if (!host) return std::nullopt;
  auto [end, lastLabel] = *host;
  auto tld = t.substr(lastLabel, end - lastLabel);
  if (tld.size() < 2 || !std::all_of(tld.begin(), tld.end(), isAsciiAlpha)) return std::nullopt;
  TextCheckingResult r;
  r.kind = TextCheckingResult::Kind::EmailAddress;
  r.type = kTextCheckingTypeLink;
  r.range = TextRange{i, end - i};
  r.text = toUtf8(t.substr(i, end - i));
  r.url = "mailto:" + r.text;
  return r;
}

// Telephone numbers: an optional "+", then digits in groups parted by one
// blank, hyphen or bracket pair. What counts:
// - with a "+" or separators: 7 to 15 digits, unless the groups read as a
//   date (a four-digit year and two short groups);
// - a bare run of digits: a mobile number (11 digits from 13 to 19), a
//   number with its trunk 0 (10 to 12 digits), a 400 or 800 service number
//   (10 digits), or a local number of 7 or 8 digits. Other lengths (9, 10,
//   13 digits and more) are ids and timestamps far more often than phones.
// The number must stand apart: no letter, digit, underscore or address
// character on either side, and no ":" after it (a time).
std::optional<TextCheckingResult> phoneAt(std::u16string_view t, size_t i) {
  if (i > 0) {
    char16_t p = t[i - 1];
    if (isAlnum(p) || p == u'_' || p == u'.' || p == u'-' || p == u'/' || p == u'@' || p == u'#' ||
        p == u'=' || p == u'&' || p == u'%' || p == u'+' || p == u'(' || p == u'$')
      return std::nullopt;
  }
  size_t k = i;
  bool plus = false;
  if (t[k] == u'+') {
    plus = true;
    ++k;
  }
  std::vector<size_t> groups;  // digit counts
  bool separators = false;
  bool openBracket = false;
  size_t end = k;
  while (k < t.size()) {
    if (t[k] == u'(' && !openBracket && (groups.empty() || t[k - 1] == u' ')) {
      openBracket = true;
      separators = true;
      ++k;
      continue;
    }
    size_t s = k;
    while (k < t.size() && isDigit(t[k])) ++k;
    if (k == s) break;
    groups.push_back(k - s);
    end = k;
    if (k >= t.size()) break;
    char16_t c = t[k];
    if (c == u')' && openBracket) {
      openBracket = false;
      ++k;
      if (k < t.size() && t[k] == u' ') ++k;
      if (k < t.size() && isDigit(t[k])) continue;
      break;
    }
    if ((c == u' ' || c == u'-') && k + 1 < t.size() && (isDigit(t[k + 1]) || t[k + 1] == u'(')) {
      separators = true;
      ++k;
      continue;
    }
    break;
  }
  if (groups.empty() || openBracket) return std::nullopt;
  // What follows must not continue a word, an address, a decimal or a time.
  if (end < t.size()) {
    char16_t c = t[end];
    if (isAlnum(c) || c == u'_' || c == u'@' || c == u'/' || c == u':' || c == u'%' ||
        ((c == u'.' || c == u',') && end + 1 < t.size() && isDigit(t[end + 1])))
      return std::nullopt;
  }
  size_t digits = 0;
  for (size_t g : groups) digits += g;
  auto body = t.substr(i, end - i);
  auto firstDigits = [&](size_t n) {
    std::u16string d;
    for (char16_t c : body) {
      if (isDigit(c)) d.push_back(c);
      if (d.size() == n) break;
    }
    return d;
  };
  bool ok = false;
  if (plus || separators) {
    bool dateLike = !plus && groups.size() == 3 && groups[0] == 4 && groups[1] <= 2 && groups[2] <= 2;
    ok = digits >= 7 && digits <= 15 && !dateLike;
  } else {
    std::u16string lead = firstDigits(3);
    if (digits == 11 && lead[0] == u'1' && lead[1] >= u'3') ok = true;
    else if (lead[0] == u'0' && digits >= 10 && digits <= 12) ok = true;
    else if (digits == 10 && (lead == u"400" || lead == u"800")) ok = true;
    else if (digits == 7 || digits == 8) ok = lead[0] != u'0';
  }
  if (!ok) return std::nullopt;
  TextCheckingResult r;
  r.kind = TextCheckingResult::Kind::PhoneNumber;
  r.type = kTextCheckingTypePhoneNumber;
  r.range = TextRange{i, end - i};
  r.text = toUtf8(body);
  r.url = r.text;
  return r;
}

}  // namespace

std::vector<TextCheckingResult> DataDetector::matches(std::u16string_view t) const {
  std::vector<TextCheckingResult> out;
  bool links = (types_ & kTextCheckingTypeLink) != 0;
  bool phones = (types_ & kTextCheckingTypePhoneNumber) != 0;
  if (!links && !phones) return out;
  size_t i = 0;
  while (i < t.size()) {
    std::optional<TextCheckingResult> r;
    if (links && isAlnum(t[i])) r = emailAt(t, i);
    if (links && !r && isAlnum(t[i])) r = webAddressAt(t, i);
    if (phones && !r && (isDigit(t[i]) || t[i] == u'+' || t[i] == u'(')) r = phoneAt(t, i);
    if (r && r->range.length > 0) {
      i = r->range.location + r->range.length;
      out.push_back(std::move(*r));
      continue;
    }
    // Skip the rest of a word, so that a match never starts inside one.
    if (isAlnum(t[i])) {
      while (i < t.size() && (isAlnum(t[i]) || t[i] == u'_')) ++i;
    } else {
      ++i;
    }
  }
  return out;
}

std::vector<TextCheckingResult> DataDetector::matches(std::string_view utf8) const {
  return matches(std::u16string_view(toUtf16(utf8)));
}

std::optional<TextCheckingResult> DataDetector::firstMatch(std::string_view utf8) const {
  auto all = matches(utf8);
  if (all.empty()) return std::nullopt;
  return all.front();
}

std::optional<TextCheckingResult> DataDetector::matchAt(std::u16string_view text, size_t index) const {
  for (auto& r : matches(text)) {
    if (index >= r.range.location && index < r.range.location + r.range.length) return r;
  }
  return std::nullopt;
}

}  // namespace platform::ui
