#include "hybrid/scan/parsed_result.h"

#include <cctype>

namespace hybrid {
namespace {

// Only the text is lowered, so the prefix must be given in lower case.
bool startsWithNoCase(const std::string& s, const char* prefix) {
  size_t i = 0;
  for (; prefix[i]; ++i) {
    if (i >= s.size() || std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  }
  return true;
}

// "scheme://rest" with a scheme of letters, digits, "+", "-" and ".".
bool hasUriScheme(const std::string& s) {
  const size_t colon = s.find("://");
  if (colon == std::string::npos || colon == 0) return false;
  if (!std::isalpha(static_cast<unsigned char>(s[0]))) return false;
  for (size_t i = 0; i < colon; ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return colon + 3 < s.size();
}

bool hasWhitespace(const std::string& s) {
  for (unsigned char c : s) {
    if (std::isspace(c)) return true;
  }
  return false;
}

bool looksLikeMailAddress(const std::string& s) {
  const size_t at = s.find('@');
  if (at == std::string::npos || at == 0 || s.find('@', at + 1) != std::string::npos || hasWhitespace(s)) return false;
  const size_t dot = s.find('.', at);
  return dot != std::string::npos && dot > at + 1 && dot + 1 < s.size();
}

}  // namespace

ParsedResult parseResult(const std::string& text) {
  ParsedResult r;
  r.text = text;
  r.displayResult = text;
  // A space or line break anywhere makes the text plain; Wi-Fi texts are exempt, as network names
  // may hold spaces.
  if (hasWhitespace(text) && !startsWithNoCase(text, "wifi:")) return r;
  auto after = [&](size_t n) { return text.substr(n); };
  if (startsWithNoCase(text, "mailto:")) {
    r.type = ParsedResultType::EmailAddress;
    r.displayResult = after(7).substr(0, after(7).find('?'));
  } else if (startsWithNoCase(text, "tel:")) {
    r.type = ParsedResultType::Tel;
    r.displayResult = after(4);
  } else if (startsWithNoCase(text, "smsto:") || startsWithNoCase(text, "sms:") || startsWithNoCase(text, "mmsto:") ||
             startsWithNoCase(text, "mms:")) {
    r.type = ParsedResultType::SMS;
    // The four prefixes differ in length, so the cut is at the first colon: "smsto:123:hi" leaves
    // "123:hi" and shows "123".
    const std::string rest = after(text.find(':') + 1);
    r.displayResult = rest.substr(0, rest.find_first_of(":?"));
  } else if (startsWithNoCase(text, "geo:")) {
    r.type = ParsedResultType::Geo;
    r.displayResult = after(4).substr(0, after(4).find('?'));
  } else if (startsWithNoCase(text, "wifi:")) {
    r.type = ParsedResultType::WiFi;
  } else if (startsWithNoCase(text, "urlto:")) {
    r.type = ParsedResultType::URI;
    r.displayResult = after(6);
  } else if (startsWithNoCase(text, "url:")) {
    r.type = ParsedResultType::URI;
    r.displayResult = after(4);
  } else if (hasUriScheme(text)) {
    r.type = ParsedResultType::URI;
  } else if (startsWithNoCase(text, "www.") && text.size() > 4) {
    r.type = ParsedResultType::URI;
    r.displayResult = "http://" + text;
  } else if (looksLikeMailAddress(text)) {
    r.type = ParsedResultType::EmailAddress;
  }
  return r;
}

}  // namespace hybrid
