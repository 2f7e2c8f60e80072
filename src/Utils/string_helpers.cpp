/*
 * Works on UTF-8 std::string values and keeps nothing between calls but constant tables. Code that
 * counts or classifies characters converts to icu::UnicodeString through u16 and back through u8,
 * so its positions are UTF-16 units; escaping, splitting and URL parsing walk raw bytes. The
 * encoders share escapeBytes and differ in the bytes they keep. The decoders rest on
 * percentDecode, which answers nullopt for malformed input, and the query parsers differ in what
 * they do with that answer.
 */
#include "Utils/string_helpers.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/utf8.h>
#include <unicode/unistr.h>

#include <cctype>
#include <climits>
#include <cstdio>

#include "platform/caseless_text.h"
#include "platform/utf8.h"

namespace utils {
namespace {

// Malformed UTF-8 becomes U+FFFD here, so a trip through u16 and u8 gives back the same bytes only
// for well-formed text.
icu::UnicodeString u16(const std::string& s) { return icu::UnicodeString::fromUTF8(s); }

std::string u8(const icu::UnicodeString& s) {
  std::string out;
  s.toUTF8String(out);
  return out;
}

// These values all lie below U+10000, so callers may pass single UTF-16 units: half of a surrogate
// pair never matches.
bool isLineBreak(UChar32 c) {
  return c == '\n' || c == '\r' || c == 0x0B || c == 0x0C || c == 0x85 || c == 0x2028 ||
         c == 0x2029;
}

// Space, tab and the Unicode space separators (not the line breaks).
bool isSpace(UChar32 c) { return c == '\t' || u_charType(c) == U_SPACE_SEPARATOR; }

// The ranges are spelled out so that the C locale has no influence on what gets escaped.
bool isUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

// Escapes every byte for which keep() answers false.
template <typename Keep>
std::string escapeBytes(const std::string& s, Keep keep) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  out.reserve(s.size());
  // The byte must be unsigned: a negative char would make c >> 4 a negative index into kHex. For
  // 0xE4 the two indexes are 14 and 4, which gives "%E4".
  for (unsigned char c : s) {
    if (keep(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// Answers 0 to 15, or -1 for a character that is no hex digit; callers test for the negative value
// before combining digits.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool isValidUtf8(const std::string& s) { return platform::isValidUtf8(s); }

namespace {

std::optional<std::string> percentDecode(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      out += s[i];
      continue;
    }
    // Both digits must exist: "%41" has size 3 and passes at i = 0, while "%4" has size 2 and
    // fails.
    if (i + 2 >= s.size()) return std::nullopt;
    int hi = hexValue(s[i + 1]), lo = hexValue(s[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    // Skips the two digits; the loop's own ++i steps over the "%".
    i += 2;
  }
  // Checked only once all bytes are joined, because one character can be spread over several
  // escapes, as in "%E4%BD%A0".
  if (!isValidUtf8(out)) return std::nullopt;
  return out;
}

// Empty parts are kept, so n separators give n + 1 parts: "a&&b" gives "a", "" and "b", and an
// empty text gives one empty part. Callers that don't want empty parts skip them themselves.
std::vector<std::string> splitAtAny(const std::string& s, const std::string& separators) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : s) {
    if (separators.find(c) != std::string::npos) {
      parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  parts.push_back(cur);
  return parts;
}

// Exact, byte-wise replacement. The from text must not be empty, since find would then match at
// every position and the loop would not end.
std::string replacedAll(std::string s, const std::string& from, const std::string& to) {
  size_t pos = 0;
  while ((pos = s.find(from, pos)) != std::string::npos) {
    s.replace(pos, from.size(), to);
    // Continues behind the inserted text, so replacing "a" with "aa" does not match its own
    // output.
    pos += to.size();
  }
  return s;
}

}  // namespace

// A character beyond U+FFFF counts as 2.
size_t utf16Length(const std::string& s) { return static_cast<size_t>(u16(s).length()); }

bool isEmpty(const std::string& s) { return s.empty(); }
bool isNotEmpty(const std::string& s) { return !s.empty(); }
bool isNilOrEmpty(const std::optional<std::string>& s) { return !s || s->empty(); }

// An empty text answers true, as it does in isEmptyOrWhitespace.
bool isWhitespaceAndNewlines(const std::string& s) {
  icu::UnicodeString u = u16(s);
  for (int32_t i = 0; i < u.length(); ++i) {
    UChar c = u.charAt(i);
    if (!isSpace(c) && !isLineBreak(c)) return false;
  }
  return true;
}

bool isEmptyOrWhitespace(const std::string& s) {
  icu::UnicodeString u = u16(s);
  for (int32_t i = 0; i < u.length(); ++i) {
    if (!isSpace(u.charAt(i))) return false;
  }
  return true;
}

bool isLongerThan(const std::string& s, size_t count) { return utf16Length(s) > count; }

bool containsString(const std::string& s, const std::string& needle) {
  return containsStringOptions(s, needle, 1);
}

bool containsStringOptions(const std::string& s, const std::string& needle, unsigned options) {
  // std::string::find would report an empty needle at position 0; here it counts as not found.
  if (needle.empty()) return false;
  if (options & 1u) return platform::caselessFind(s, needle) != std::string::npos;
  return s.find(needle) != std::string::npos;
}

bool hasSubStringIsCaseInsensitive(const std::string& s, const std::optional<std::string>& needle,
                                   bool caseInsensitive) {
  if (!needle || needle->empty()) return false;
  return containsStringOptions(s, *needle, caseInsensitive ? 1u : 0u);
}

int compareTo(const std::optional<std::string>& a, const std::optional<std::string>& b) {
  if (!a && !b) return 0;
  if (!a) return 1;
  if (!b) return -1;
  // In UTF-16 code units, as the platform compares strings: a character
  // beyond U+FFFF sorts before U+E000..U+FFFF there, not after.
  const int8_t c = u16(*a).compare(u16(*b));
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// The whole text against "[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,4}",
// matched by hand in one pass: the library's regular expressions recurse
// once per character and overflow the stack on a long pasted text.
bool isValidEMail(const std::string& s) {
  auto alnum = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  };
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  const size_t at = s.find('@');
  // Covers a missing "@" and an empty part before it.
  if (at == 0 || at == std::string::npos) return false;
  for (size_t i = 0; i < at; ++i) {
    const char c = s[i];
    if (!alnum(c) && c != '.' && c != '_' && c != '%' && c != '+' && c != '-') return false;
  }
  // The domain holds no second "@"; its ending follows the last dot.
  const std::string domain = s.substr(at + 1);
  for (char c : domain) {
    if (!alnum(c) && c != '.' && c != '-') return false;
  }
  // Only letters may follow the dot that starts the ending, so that dot has to be the last one. A
  // dot at position 0 would leave no domain name in front of it.
  const size_t dot = domain.rfind('.');
  if (dot == std::string::npos || dot == 0) return false;
  // For the domain "b.com" the size is 5 and the dot is at 1, so the ending has 3 characters.
  const size_t ending = domain.size() - dot - 1;
  if (ending < 2 || ending > 4) return false;
  for (size_t i = dot + 1; i < domain.size(); ++i) {
    if (!letter(domain[i])) return false;
  }
  return true;
}

std::optional<std::string> trim(const std::optional<std::string>& s) {
  if (!s) return std::nullopt;
  return trimWhiteSpace(*s);
}

std::string trimWhiteSpace(const std::string& s) {
  icu::UnicodeString u = u16(s);
  // The kept text is the half-open range from b to e. For a text of white space alone the first
  // loop runs b up to e, the second does nothing, and the result is empty.
  int32_t b = 0, e = u.length();
  while (b < e && (isSpace(u.charAt(b)) || isLineBreak(u.charAt(b)))) ++b;
  while (e > b && (isSpace(u.charAt(e - 1)) || isLineBreak(u.charAt(e - 1)))) --e;
  return u8(u.tempSubString(b, e - b));
}

// Ignores case by searching a case-folded copy, then copies the stretches between hits from the
// unfolded text, so their case survives: replacing "ABC" with "x" in "Abc Def abC" gives "x Def
// x".
std::string stringByReplacingStringWithString(const std::string& s, const std::string& from,
                                              const std::string& to) {
  // Keeps an empty pattern away from replacedAll, which would not finish on it.
  if (from.empty()) return s;
  icu::UnicodeString text = u16(s), pattern = u16(from), folded = u16(s).foldCase();
  icu::UnicodeString foldedPattern = pattern.foldCase();
  // Folding keeps offsets only when it keeps lengths; otherwise match exactly.
  if (folded.length() != text.length() || foldedPattern.length() != pattern.length()) {
    // Folding can lengthen a text ("ß" becomes "ss"), and hits in the folded copy would then point
    // to the wrong places in the original. This path respects case.
    return replacedAll(s, from, to);
  }
  icu::UnicodeString out;
  int32_t pos = 0;
  while (true) {
    int32_t hit = folded.indexOf(foldedPattern, pos);
    if (hit < 0) break;
    out.append(text, pos, hit - pos);
    out.append(u16(to));
    // The pattern and its folded form have equal lengths here, so the same step is right for both
    // text and folded.
    pos = hit + pattern.length();
  }
  out.append(text, pos, text.length() - pos);
  return u8(out);
}

std::vector<std::string> stringDate(const std::string& s) { return splitAtAny(s, "-"); }

std::string stringByTruncatingToLength(const std::string& s, size_t length, int direction,
                                       const std::string& ellipsis) {
  icu::UnicodeString u = u16(s), e = u16(ellipsis);
  const int32_t len = u.length(), el = e.length(), L = static_cast<int32_t>(length);
  // A text that already fits comes back whole, without the ellipsis.
  if (L >= len) return s;
  if (direction == 0) {
    // With 10 units, length 6 and a 3-unit ellipsis the tail starts at 10 - 3 = 7, so "abcdefghij"
    // becomes "...hij".
    icu::UnicodeString tail = u.tempSubString(len - (L - el));
    return u8(icu::UnicodeString(e).append(tail));
  }
  if (direction == 1) {
    // The head is worked out first and the tail takes what is left. With length 7 and a 3-unit
    // ellipsis the head is 3 - 3 + 1 = 1 and the tail 7 - 3 - 1 = 3, so "abcdefghij" becomes
    // "a...hij". An even length takes one off the head: length 8 gives head 1 and tail 4.
    int32_t head = L / 2 - el + 1 - ((L % 2 == 0) ? 1 : 0);
    if (head < 0) head = 0;
    int32_t tail = L - el - head;
    if (tail < 0) tail = 0;
    icu::UnicodeString r = u.tempSubString(0, head);
    r.append(e).append(u.tempSubString(len - tail));
    return u8(r);
  }
  int32_t keep = L - el;
  if (keep < 0) keep = 0;
  icu::UnicodeString r = u.tempSubString(0, keep);
  r.append(e);
  // The last cut matters when the ellipsis alone is longer than the limit: length 2 gives "..".
  return u8(r.tempSubString(0, L));
}

// Reads an optional sign and the ASCII digits after it, stopping at the first other character; a
// text without leading digits gives 0. Values out of range are clamped to INT64_MIN or INT64_MAX,
// not wrapped.
int64_t longLongValue(const std::string& s) {
  // White space and line breaks of every script go first ("\u3000-42" is
  // -42), as the platform's scanner skips them.
  size_t i = 0;
  for (int32_t at = 0, length = static_cast<int32_t>(s.size()); at < length;) {
    UChar32 c = 0;
    // U8_NEXT moves at past the character it reads, so i follows only after that character proves
    // to be white space. It thus stays on the first byte of the number. Malformed bytes give a
    // negative c and end the skipping.
    U8_NEXT(s.data(), at, length, c);
    if (c < 0 || !(isSpace(c) || isLineBreak(c))) break;
    i = static_cast<size_t>(at);
  }
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  uint64_t value = 0;
  bool overflow = false;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    // Tests value * 10 + digit against 2^63 without computing it, as the product itself could
    // wrap. With value 922337203685477580 a digit 8 still fits (exactly 2^63), and a digit 9 sets
    // overflow.
    if (value > (static_cast<uint64_t>(INT64_MAX) + 1 - (s[i] - '0')) / 10) overflow = true;
    if (!overflow) value = value * 10 + static_cast<uint64_t>(s[i] - '0');
  }
  if (negative) {
    if (overflow || value > static_cast<uint64_t>(INT64_MAX) + 1) return INT64_MIN;
    // 2^63 has no positive int64_t form to negate, so INT64_MIN is returned directly.
    return value == static_cast<uint64_t>(INT64_MAX) + 1 ? INT64_MIN : -static_cast<int64_t>(value);
  }
  // The loop admits 2^63 for the sake of negative numbers; without a minus sign it is one too
  // large and is clamped.
  if (overflow || value > static_cast<uint64_t>(INT64_MAX)) return INT64_MAX;
  return static_cast<int64_t>(value);
}

// Keeps the low 32 bits of the clamped 64-bit value, so larger numbers wrap: "4294967297" gives 1,
// and a text beyond the 64-bit range gives -1.
int32_t longValue(const std::string& s) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(longLongValue(s))));
}

// Skips ASCII white space only, unlike longLongValue. "007" is yes, because the zeros are skipped
// and "7" decides.
bool boolValue(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r' || s[i] == '\v' ||
                          s[i] == '\f')) {
    ++i;
  }
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  while (i < s.size() && s[i] == '0') ++i;
  // Nothing left after the skipping, as with "", "-" or "000", means no.
  if (i == s.size()) return false;
  const char c = s[i];
  return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

// 10 marks a unit that is no ASCII digit; unsignedLongLongValue relies on it to skip such units.
int digitValue(char16_t unit) { return unit >= u'0' && unit <= u'9' ? unit - u'0' : 10; }

// Gathers the ASCII digits from anywhere in the text and ignores the rest, the sign included:
// "a1-2b3" gives 123 and "-5" gives 5. Too many digits wrap modulo 2^64.
uint64_t unsignedLongLongValue(const std::string& s) {
  uint64_t value = 0;
  icu::UnicodeString u = u16(s);
  for (int32_t i = 0; i < u.length(); ++i) {
    int d = digitValue(u.charAt(i));
    if (d != 10) value = value * 10 + static_cast<uint64_t>(d);
  }
  return value;
}

// Builds a random (version 4) UUID in upper-case hex. Callers get an empty string when the random
// generator fails, so the result needs a check where an identifier is required.
std::string createUuid() {
  unsigned char b[16];
  if (RAND_bytes(b, sizeof b) != 1) return {};
  // The high half of byte 6 carries the version, 4, and the top two bits of byte 8 carry the
  // variant, binary 10: 0xFF becomes 0x4F in the first and 0xBF in the second.
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
  // 32 hex digits, 4 hyphens and the terminator.
  char out[37];
  std::snprintf(out, sizeof out,
                "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b[0], b[1],
                b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14],
                b[15]);
  return out;
}

std::string md5(const std::string& s) {
  // Only the bytes before the first NUL are hashed. Without a NUL, find gives npos and substr
  // keeps the whole text.
  std::string bytes = s.substr(0, s.find('\0'));
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &n, EVP_md5(), nullptr);
  static const char* kHex = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < n; ++i) {
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 15];
  }
  return out;
}

// Keeps "%", so escapes already present are not escaped twice: "a%20b c" gives "a%20b%20c".
std::string URLEncodedString(const std::string& s) {
  return escapeBytes(s, [](unsigned char c) {
    return isUnreserved(c) || c == '%' || c == '[' || c == ']';
  });
}

// Escapes "%" itself, unlike URLEncodedString and urlencode: "100%" gives "100%25". A "+" stays,
// and urlDecoded would read it as a space.
std::string urlEncoded(const std::string& s) {
  return escapeBytes(s, [](unsigned char c) { return isUnreserved(c) || c == '\'' || c == '+'; });
}

std::string urlencode(const std::string& s) {
  return escapeBytes(s, [](unsigned char c) { return isUnreserved(c) || c == '%'; });
}

std::string percentEncodeExcept(const std::string& s, std::string_view allowed) {
  return escapeBytes(s, [allowed](unsigned char c) {
    return std::isalnum(c) || allowed.find(static_cast<char>(c)) != std::string_view::npos;
  });
}

std::string percentEncodeUnreserved(const std::string& s) { return escapeBytes(s, isUnreserved); }

std::optional<std::string> URLDecodedString(const std::string& s) { return percentDecode(s); }

std::optional<std::string> urlDecoded(const std::string& s) {
  // The plus signs must turn into spaces before decoding, or a decoded "%2B" would be lost too:
  // "a+b%2Bc" gives "a b+c".
  return percentDecode(replacedAll(s, "+", " "));
}

std::optional<std::string> urldecode(const std::string& s) { return percentDecode(s); }

namespace {

// The escapes replaced by their bytes, read in the encoding; nothing when
// an escape is cut or the bytes are no text of that encoding.
std::optional<std::string> percentDecodeIn(const std::string& s, const std::string& encoding) {
  // UTF-8 takes the path with the strict validity check and needs no converter.
  if (encoding == "UTF-8" || encoding == "utf-8") return percentDecode(s);
  std::string bytes;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      bytes += s[i];
      continue;
    }
    if (i + 2 >= s.size()) return std::nullopt;
    const int hi = hexValue(s[i + 1]), lo = hexValue(s[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    bytes += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open(encoding.c_str(), &status);
  if (U_FAILURE(status)) return std::nullopt;
  // By default the converter replaces malformed bytes with a substitute character; with the stop
  // callback it reports an error in status instead, which becomes nullopt below.
  ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  icu::UnicodeString text(bytes.data(), static_cast<int32_t>(bytes.size()), converter, status);
  // Closed before status is tested, so the converter is released on failure too.
  ucnv_close(converter);
  if (U_FAILURE(status)) return std::nullopt;
  return u8(text);
}

}  // namespace

std::map<std::string, std::vector<std::optional<std::string>>> queryContentsUsingEncoding(
    const std::string& query, const std::string& encoding) {
  std::map<std::string, std::vector<std::optional<std::string>>> out;
  for (const std::string& piece : splitAtAny(query, "&;")) {
    if (piece.empty()) continue;
    std::vector<std::string> kv = splitAtAny(piece, "=");
    // A piece with a second "=", such as "a=b=c", is dropped whole.
    if (kv.size() > 2) continue;
    std::string name = percentDecodeIn(kv[0], encoding).value_or(kv[0]);
    // "a" adds nullopt, while "a=" splits into two parts and adds an empty text.
    if (kv.size() == 1) {
      out[name].push_back(std::nullopt);
    } else {
      out[name].push_back(percentDecodeIn(kv[1], encoding).value_or(kv[1]));
    }
  }
  return out;
}

std::string stringByAddingQueryDictionary(const std::string& url, const QueryPairs& pairs) {
  std::string joined;
  for (const auto& [key, value] : pairs) {
    if (!joined.empty()) joined += '&';
    // In values only "?" and "=" are escaped; names and all other characters go in as given.
    joined += key + "=" + replacedAll(replacedAll(value, "?", "%3F"), "=", "%3D");
  }
  return url + (url.find('?') != std::string::npos ? "&" : "?") + joined;
}

// Of several pairs with one name the last wins. Only "&" separates pairs here, whereas
// queryContentsUsingEncoding also splits at ";".
std::map<std::string, std::string> params(const std::string& url) {
  std::map<std::string, std::string> out;
  size_t q = url.find('?');
  if (q == std::string::npos) return out;
  for (const std::string& piece : splitAtAny(url.substr(q + 1), "&")) {
    if (piece.empty()) continue;
    std::vector<std::string> kv = splitAtAny(piece, "=");
    // Skips names without "=" and pieces with more than one "=".
    if (kv.size() != 2) continue;
    auto name = urldecode(kv[0]);
    if (!name) continue;
    auto value = urldecode(kv[1]);
    if (!value) {
      // A value that does not decode also removes an earlier one of the same name: "?a=1&a=%ZZ"
      // leaves no "a".
      out.erase(*name);
      continue;
    }
    out[*name] = *value;
  }
  return out;
}

std::string protocol(const std::string& url) {
  size_t p = url.find("://");
  return p == std::string::npos ? std::string() : url.substr(0, p);
}

std::string addParams(const std::string& url, const QueryPairs& pairs) {
  std::string query = url.find('?') == std::string::npos ? "?" : "&";
  for (const auto& [key, value] : pairs) {
    if (value.empty()) continue;
    // Values pass through urlencode, which keeps "%", so escaped values stay as they are; the key
    // is added unescaped.
    query += key + "=" + urlencode(value) + "&";
  }
  // Drops the trailing "&". If every value was empty, it drops the leading "?" or "&" instead and
  // the URL comes back unchanged; query always holds at least that one character.
  query.pop_back();
  return url + query;
}

std::string hostOfUrl(const std::string& url) {
  size_t p = url.find("://");
  if (p == std::string::npos) return {};
  size_t start = p + 3;
  size_t end = url.find_first_of("/?#", start);
  std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
  size_t at = authority.rfind('@');
  if (at != std::string::npos) authority = authority.substr(at + 1);
  std::string host;
  // An IPv6 address contains colons, so it is cut at its closing bracket and not at the first
  // colon: "[::1]:80" gives "[::1]".
  if (!authority.empty() && authority[0] == '[') {
    size_t close = authority.find(']');
    host = authority.substr(0, close == std::string::npos ? std::string::npos : close + 1);
  } else {
    host = authority.substr(0, authority.find(':'));
  }
  // std::tolower is undefined for negative values, hence the cast to unsigned char.
  for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return host;
}

const std::map<std::string, std::string>& htmlEscapes() {
  static const std::map<std::string, std::string> kTable{
      {"&", "&amp;"}, {"<", "&lt;"}, {">", "&gt;"}};
  return kTable;
}

const std::map<std::string, std::string>& htmlUnescapes() {
  static const std::map<std::string, std::string> kTable{
      {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}};
  return kTable;
}

// One pass over the input, so the "&" of an inserted entity is not escaped again: "<" gives
// "&lt;", not "&amp;lt;".
std::string htmlEscapedString(const std::string& s) {
  std::string out;
  for (char c : s) {
    auto it = htmlEscapes().find(std::string(1, c));
    out += it == htmlEscapes().end() ? std::string(1, c) : it->second;
  }
  return out;
}

// Also a single pass: "&amp;lt;" gives "&lt;" and is not reduced further to "<". Entities outside
// the table stay as written.
std::string htmlUnescapedString(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    bool replaced = false;
    if (s[i] == '&') {
      // No entity in the table is a prefix of another, so the order of the map does not affect the
      // match.
      for (const auto& [entity, ch] : htmlUnescapes()) {
        if (s.compare(i, entity.size(), entity) == 0) {
          out += ch;
          i += entity.size();
          replaced = true;
          break;
        }
      }
    }
    if (!replaced) out += s[i++];
  }
  return out;
}

}  // namespace utils
