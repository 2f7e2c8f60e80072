// Text measures and string helpers of StringUtil.
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <cctype>
#include <cstdio>
#include <regex>

#include "util/LogUtil.h"
#include "util/StringUtil.h"
#include "util/console.h"
#include "util/im_services.h"
#include "util/tunables.h"
#include "util/utf8.h"

// Converts, measures, classifies and takes apart short texts such as names, colours, messages and
// picture addresses. Strings are handled as UTF-8; where characters matter more than bytes they
// are first turned into UTF-16 code units, which is also what the character tests take. No results
// are kept between calls, and unusable input tends to give a neutral value, such as an empty text
// or white, rather than an error.
std::string StringUtil::getStringValue(int32_t value) { return std::to_string(value); }

std::string StringUtil::getStringByCString(const char* text) {
  if (text == nullptr) return {};
  std::string s(text);
  return util::isValidUtf8(s) ? s : std::string();
}

// The pointer belongs to the argument and holds only while that string lives unchanged, so the
// result for a temporary must not be kept.
const char* StringUtil::getCStringByString(const std::string& text) { return text.c_str(); }

std::string StringUtil::fillFormat(const std::string& format, const std::vector<std::string>& args) {
  std::string out;
  size_t next = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == '@') {
      // A placeholder without an argument vanishes and surplus arguments are ignored: "%@ of %@"
      // with only "3" gives "3 of ".
      if (next < args.size()) out += args[next++];
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

std::string StringUtil::trimString(const std::string& text) {
  const std::u16string u = util::toUtf16(text);
  size_t begin = 0;
  size_t end = u.size();
  auto isSpace = [](char16_t c) { return u_isUWhiteSpace(c) || c == u'\n' || c == u'\r'; };
  while (begin < end && isSpace(u[begin])) ++begin;
  while (end > begin && isSpace(u[end - 1])) --end;
  return util::toUtf8(std::u16string_view(u).substr(begin, end - begin));
}

size_t StringUtil::getMsgLen(const std::string& text) { return text.size(); }

// A Hanzi of the range below counts 3 and any other code unit 1, so "a" followed by one Hanzi
// measures 4.
size_t StringUtil::lenghtWithString(const std::string& text) {
  const std::u16string u = util::toUtf16(text);
  size_t length = u.size();
  for (char16_t c : u) {
    if (c >= 0x4E00 && c <= 0x9FA5) length += 2;
  }
  return length;
}

std::optional<std::string> StringUtil::getNewGrpName(const std::string& name) {
  if (name.empty()) return std::nullopt;
  // Cut at whole characters so that the name never exceeds the engine's
  // limit in bytes: a Hanzi is three bytes, as the limit's units count it,
  // and a character outside the basic plane is kept or dropped whole.
  return util::validUtf8Prefix(name, util::kGroupNameMaxBytes);
}

bool StringUtil::isHanzi(int codeUnit) { return codeUnit >= 0x4E00 && codeUnit <= 0x9FFF; }

bool StringUtil::isLetter(int codeUnit) {
  return (codeUnit >= 'a' && codeUnit <= 'z') || (codeUnit >= 'A' && codeUnit <= 'Z');
}

bool StringUtil::isNumber(int codeUnit) { return codeUnit >= '0' && codeUnit <= '9'; }

// Tests the first byte only, in lower case. The set holds no i, u or v, and the lead byte of a
// Hanzi does not match.
bool StringUtil::isShengMu(const std::string& text) {
  if (text.empty()) return false;
  static const std::string kInitials = "aoebpmfdtnlgkhjqxzcsryw";
  const char first = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return kInitials.find(first) != std::string::npos;
}

// Answers 0 for text that starts with a Latin letter, 2 for other text and 3 for text that is too
// short. With 1001 employees "a" gives 3, with 1000 it gives 0.
int StringUtil::getStringType(const std::string& text) {
  if (text.empty()) {
    util::console("_str is nil or '' ");
    return 3;
  }
  const size_t employees = util::imServices()->loadEmployeeListCount();
  const size_t minimum = employees > util::kLargeDirectoryEmployees ? 2 : 1;
  const std::u16string u = util::toUtf16(text);
  // The minimum is at least 1, so this also guards the read of u[0] below.
  if (u.size() < minimum) return 3;
  if (isLetter(u[0]) && !isHanzi(u[0])) return 0;
  return 2;
}

bool StringUtil::isEmail(const std::string& text) {
  static const std::regex kPattern(R"(^[_\.0-9a-zA-Z-]+@([0-9a-zA-Z][0-9a-zA-Z-]+\.)+[a-zA-Z]{2,4}$)");
  return std::regex_match(text, kPattern);
}

util::Color StringUtil::colorWithHexString(const std::string& text) {
  std::string s = trimString(text);
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const util::Color white;
  if (s.size() <= 5) return white;
  if (s[0] == '#') s.erase(0, 1);
  // "#12345" passes the length test above but has five digits left here and gives white; component
  // relies on exactly six characters.
  if (s.size() != 6) return white;
  auto component = [&](size_t at) -> double {
    unsigned value = 0;
    for (size_t i = at; i < at + 2; ++i) {
      const char c = s[i];
      unsigned digit;
      if (c >= '0' && c <= '9') {
        digit = static_cast<unsigned>(c - '0');
      } else if (c >= 'A' && c <= 'F') {
        digit = static_cast<unsigned>(c - 'A' + 10);
      } else {
        // Real components lie in 0..1, so a negative value can mark a bad digit. "#FF8000" gives
        // 1, 128/255 and 0.
        return -1;  // not hexadecimal
      }
      value = value * 16 + digit;
    }
    return value / 255.0;
  };
  const double r = component(0), g = component(2), b = component(4);
  if (r < 0 || g < 0 || b < 0) return white;
  return util::Color{r, g, b, 1.0};
}

// Appends to pieces in reading order without clearing them: "hi[#a]yo" adds "hi", "[#a]" and "yo".
// A mark that is never closed stays in one piece with the text around it.
void StringUtil::seperateMsgAndImageArray(const std::string& text,
                                          std::vector<std::string>& pieces) {
  std::string rest = text;
  while (true) {
    const size_t open = rest.find("[#");
    if (open == std::string::npos) {
      pieces.push_back(rest);
      return;
    }
    const size_t close = rest.find(']', open);
    if (close == std::string::npos) {
      pieces.push_back(rest);
      return;
    }
    if (open > 0) pieces.push_back(rest.substr(0, open));
    pieces.push_back(rest.substr(open, close - open + 1));
    if (close + 1 >= rest.size()) return;
    rest = rest.substr(close + 1);
  }
}

std::string StringUtil::toBinaryStr(int value) {
  if (value <= 0) return "0";
  std::string digits;
  auto v = static_cast<unsigned>(value);
  while (v > 0) {
    // The lowest bit comes first, so each digit goes in front: 6 yields 0, 1, 1 and reads "110".
    digits.insert(digits.begin(), static_cast<char>('0' + (v & 1)));
    v >>= 1;
  }
  return digits;
}

std::string StringUtil::toBinaryStrAndByteCount(int value, int byteCount) {
  std::string digits = toBinaryStr(value);
  // Pads but never cuts: 5 in one byte gives "00000101", while 300 keeps its nine digits. Byte
  // counts other than 1 and 2 pad nothing.
  const size_t width = byteCount == 1 ? 8 : byteCount == 2 ? 16 : 0;
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return digits;
}

// Tries three forms in order: the text between "&token=" and a later "&userid=", then, without
// "&uid=", whatever follows the last "=" (or the whole address), and last the text between "&key="
// and "&uid=". If none fits, the key is empty and nothing is logged.
std::string StringUtil::getKeyStrOfPicUrl(const std::string& url) {
  std::string key;
  bool found = true;
  const size_t token = url.find("&token=");
  const size_t user = url.find("&userid=");
  if (token != std::string::npos && user != std::string::npos && token < user) {
    const size_t from = token + 7;
    key = url.substr(from, user - from);
  } else if (url.find("&uid=") == std::string::npos) {
    const size_t eq = url.rfind('=');
    key = eq == std::string::npos ? url : url.substr(eq + 1);
  } else {
    const size_t k = url.find("&key=");
    const size_t uid = url.find("&uid=");
    if (k != std::string::npos && k < uid) {
      key = url.substr(k + 5, uid - (k + 5));
    } else {
      found = false;
    }
  }
  if (!found) return key;
  // The key may be a transfer token: log only its length.
  char line[96];
  std::snprintf(line, sizeof line, "%s keyStr length is %zu", "+[StringUtil getKeyStrOfPicUrl:]",
                key.size());
  LogUtil::debug(line);
  return key;
}

std::string StringUtil::getProperFileName(const std::string& fileName) {
  const size_t dot = fileName.rfind('.');
  const size_t underscore = fileName.rfind('_');
  // Only an underscore before the last dot starts a suffix to drop: "report_12.pdf" becomes
  // "report.pdf", while "a.b_c" stays whole.
  if (dot == std::string::npos || underscore == std::string::npos || underscore > dot) {
    return fileName;
  }
  return fileName.substr(0, underscore) + fileName.substr(dot);
}
