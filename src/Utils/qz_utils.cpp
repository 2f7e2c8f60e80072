/*
 * Reads typed values out of parsed JSON and applies the number, text and deadline rules that
 * display strings are built from. The readers take a pointer that may be null, so the result of
 * member() goes straight into them and a missing field needs no test by the caller. parsedOfKind
 * serves both the dictionary and the array reader, and stringFromObject is the fallback of the
 * display helpers for values that are not text. Nothing here keeps state between calls, so the
 * functions can be called in any order.
 */
#include "Utils/qz_utils.h"
#include "platform/checked_numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Utils/string_helpers.h"
#include "platform/json_text.h"

namespace {

std::string describeNumber(const nlohmann::json& v) {
  if (v.is_number_integer()) return std::to_string(v.get<int64_t>());
  if (v.is_number_unsigned()) return std::to_string(v.get<uint64_t>());
  if (v.is_boolean()) return v.get<bool>() ? "1" : "0";
  const double d = v.get<double>();
  // A whole double prints without a fraction, so 3.0 gives "3". The finite test and the 1e15 bound
  // keep the cast within 64 bits; casting an infinity or a huge value would be undefined.
  if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) return std::to_string(static_cast<int64_t>(d));
  char buf[32];
  // Fifteen significant digits hide binary rounding: 0.30000000000000004 prints as "0.3". The
  // longest such text, with sign, point and exponent, fits the 32 bytes.
  std::snprintf(buf, sizeof buf, "%.15g", d);
  return buf;
}

// The kind is tested twice, on the value and again on the parse result, since a text may hold
// valid JSON of the other kind: "[1,2]" passes for an array and gives nothing when an object is
// wanted. The result is a copy, independent of the value passed in.
std::optional<nlohmann::json> parsedOfKind(const nlohmann::json* value, bool wantObject) {
  if (!value) return std::nullopt;
  auto fits = [wantObject](const nlohmann::json& j) { return wantObject ? j.is_object() : j.is_array(); };
  if (fits(*value)) return *value;
  if (!value->is_string()) return std::nullopt;
  nlohmann::json parsed = platform::parseJsonText(value->get<std::string>());
  if (parsed.is_discarded() || !fits(parsed)) return std::nullopt;
  return parsed;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The double value of a text as the platform reads it: blanks, an optional
// sign, decimal digits with an optional fraction and exponent; 0 when the
// text does not begin so. Hexadecimal, "inf" and "nan" are no numbers here.
double leadingDecimal(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
  const size_t start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const size_t digitsFrom = i;
  while (i < text.size() && isDigit(text[i])) ++i;
  // Digits on both sides of the point count together, so ".5" and "5." are numbers while a lone
  // "." or "-" gives 0.
  size_t digits = i - digitsFrom;
  if (i < text.size() && text[i] == '.') {
    ++i;
    const size_t fractionFrom = i;
    while (i < text.size() && isDigit(text[i])) ++i;
    digits += i - fractionFrom;
  }
  if (digits == 0) return 0;
  // The exponent is taken only when a digit follows it; otherwise i stays before the "e", and
  // "12em" reads as 12.
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && isDigit(text[j])) {
      while (j < text.size() && isDigit(text[j])) ++j;
      i = j;
    }
  }
  // Only the span checked above is converted: " -3.5kg" passes on "-3.5", and "0x1F" passes on
  // just "0".
  return platform::leadingNumber(text.substr(start, i - start), 0.0);
}

bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string trimSpaces(const std::string& s, const char* set) {
  const size_t b = s.find_first_not_of(set);
  if (b == std::string::npos) return {};
  const size_t e = s.find_last_not_of(set);
  return s.substr(b, e - b + 1);
}

std::string digitsOf(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c >= '0' && c <= '9') out += c;
  }
  return out;
}

}  // namespace

// The pointer refers into the object, so it must not outlive the object or a change to it. A key
// holding null gives a pointer to that null, not nullptr, and stringFromObject tells the two
// apart.
const nlohmann::json* QZUtils::member(const nlohmann::json& object, const std::string& key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

std::optional<std::string> QZUtils::stringFromObject(const nlohmann::json* value) {
  if (!value) return std::string();
  if (value->is_null()) return std::nullopt;
  if (value->is_string()) return value->get<std::string>();
  if (value->is_array() || value->is_object()) return platform::dumpReplacing(*value);
  if (value->is_number() || value->is_boolean()) return describeNumber(*value);
  return platform::dumpReplacing(*value);
}

std::optional<nlohmann::json> QZUtils::dictionaryFromObject(const nlohmann::json* value) {
  return parsedOfKind(value, true);
}

std::optional<nlohmann::json> QZUtils::arrayFromObject(const nlohmann::json* value) {
  return parsedOfKind(value, false);
}

std::optional<double> QZUtils::numberFromObject(const nlohmann::json* value) {
  if (!value) return std::nullopt;
  if (value->is_number()) return value->get<double>();
  // JSON booleans do not count as numbers for is_number(), so they need a branch of their own.
  if (value->is_boolean()) return value->get<bool>() ? 1.0 : 0.0;
  if (value->is_string()) return leadingDecimal(value->get<std::string>());  // 0 for no number
  return std::nullopt;
}

// The tests below match their patterns by hand, in one pass, so a long
// pasted text cannot overflow the stack as the library's regular
// expressions would. "^1\\d{10}$":
bool QZUtils::isAValidChinaMobileNumber(const std::string& text) {
  // The length test comes first, so text[0] is never read from an empty text.
  return text.size() == 11 && text[0] == '1' && std::all_of(text.begin(), text.end(), isDigit);
}

bool QZUtils::isValidateEmail(const std::string& text) { return utils::isValidEMail(text); }

// "^[1-9]\\d*|0$" over the whole text.
bool QZUtils::stringIsNumber(const std::string& text) {
  if (text == "0") return true;
  // Leading zeros are refused: "10" passes, "007" and "" do not.
  return !text.empty() && text[0] >= '1' && text[0] <= '9' && std::all_of(text.begin(), text.end(), isDigit);
}

bool QZUtils::isValidateDocument(const std::string& name) {
  for (const char* ending : {"doc", "docx", "pdf", "xlsx", "xls", "ppt", "pptx", "txt"}) {
    if (endsWith(name, ending)) return true;
  }
  return false;
}

bool QZUtils::hasPrefixWithWhiteSpaeOrPageHtml(const std::string& text) {
  return text.rfind(" ", 0) == 0 || (text.rfind("<p>", 0) == 0 && endsWith(text, "</p>"));
}

std::string QZUtils::stringFromIntPrice(int32_t hundredths) {
  char buf[64];
  const float value = static_cast<float>(hundredths) / 100.0f;
  std::snprintf(buf, sizeof buf, "%.2f", value);
  std::string text = buf;
  // The ".00" test must precede the "0" test: 1200 becomes "12.00" and then "12", where the later
  // branch would give "12.0". 1250 becomes "12.50" and then "12.5", and 1234 stays "12.34".
  if (endsWith(text, ".00")) return text.substr(0, text.find('.'));
  if (endsWith(text, "0")) {
    std::snprintf(buf, sizeof buf, "%.1f", value);
    return buf;
  }
  return text;
}

std::string QZUtils::stringFromIntPoint(int32_t hundredths) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f", static_cast<float>(hundredths) / 100.0f);
  std::string text = buf;
  if (endsWith(text, ".0")) return text.substr(0, text.find('.'));
  return text;
}

std::string QZUtils::safeFormatString(const nlohmann::json* value) {
  if (!value || value->is_null()) return {};
  if (!value->is_string()) return stringFromObject(value).value_or("");
  const std::string text = value->get<std::string>();
  return text == "(null)" ? std::string() : text;
}

// An absent number gives a notice to display, so a result that is not empty need not be a number
// to dial.
std::string QZUtils::stringFromTel(const nlohmann::json* value) {
  static const char* kNoTel = "该商户暂无电话";
  if (!value || value->is_null()) return kNoTel;
  if (!value->is_string()) return trimSpaces(stringFromObject(value).value_or(""), " \t\r\n");
  const std::string text = value->get<std::string>();
  if (text == "(null)") return kNoTel;
  return trimSpaces(text, " \t\r\n");
}

std::optional<std::string> QZUtils::numberStringWithString(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return digitsOf(*text);
}

std::string QZUtils::stringToNumberString(const std::string& text) { return digitsOf(text); }

std::string QZUtils::removePrefixWhiteSpaeAndPageTag(const std::string& text) {
  std::string s = text;
  // Each pass drops at least a leading space or a "<p>", so the loop ends. "<p><p>Hi</p></p>"
  // becomes "<p>Hi</p>" and then "Hi".
  while (hasPrefixWithWhiteSpaeOrPageHtml(s)) {
    s = trimSpaces(s, " \t");
    if (s.rfind("<p>", 0) == 0) {
      s = s.substr(3);
      // The closing tag is tested again because a text that entered the loop through its leading
      // space may have none, as " <p>Hi".
      if (endsWith(s, "</p>")) s = s.substr(0, s.size() - 4);
    }
  }
  return s;
}

std::string QZUtils::remainingTimeWithNewTimeEndTime(double now, double end) {
  // Floor, not truncation, keeps a deadline passed by an hour at -1, expired, instead of 0, due
  // today. Half a day ahead gives 0 and a day and a half gives 1.
  const float days = std::floor(static_cast<float>(end) / 86400.0f - static_cast<float>(now) / 86400.0f);
  // Times from an answer may be no number or beyond any clock: such a count
  // of days is none at all, or past every limit on its side.
  if (std::isnan(days)) return {};
  // The fallback 4 is the first count above the three-day limit, so it ends in the empty text.
  const int32_t d = platform::checkedInteger<int32_t>(days).value_or(days < 0 ? -1 : 4);
  if (d == 0) return "今天到期";
  if (d < 0) return "已过期";
  if (d <= 3) return "还有" + std::to_string(d) + "天到期";
  return {};
}

float QZUtils::progressFromBeginTimeEndTimeCurrentTime(float begin, float end, float current) {
  const float span = end - begin;
  // An empty or reversed span is settled here, before the division.
  if (span <= 0) return current >= end ? 1.0f : 0.0f;
  return std::max(0.0f, current - begin) / span;
}
