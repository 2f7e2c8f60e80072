#include "Utils/redact.h"

#include <regex>

namespace utils {

std::string redactSecrets(const std::string& line) {
  static const std::string kNames = "[A-Za-z0-9_]*(?:passwd|password|token)[A-Za-z0-9_]*";
  // key=value in queries and forms.
  static const std::regex kQuery("((?:^|[?&;\\s])" + kNames + "=)[^&\\s]*", std::regex::icase);
  // "key":"value" or "key":value in JSON.
  static const std::regex kJson("(\"" + kNames + "\"\\s*:\\s*)(\"(?:[^\"\\\\]|\\\\.)*\"|[^,}\\s]*)",
                                std::regex::icase);
  // Cookie headers: every name=value pair keeps its name only.
  static const std::regex kCookieHeader("((?:^|\\s|\")(?:set-)?cookie\"?\\s*[:=]\\s*\"?)([^\\r\\n\"]*)",
                                        std::regex::icase);
  std::string out = std::regex_replace(line, kQuery, "$1***");
  out = std::regex_replace(out, kJson, "$1\"***\"");
  std::string result;
  std::smatch m;
  std::string rest = out;
  while (std::regex_search(rest, m, kCookieHeader)) {
    result += m.prefix().str() + m[1].str();
    static const std::regex kPair("([^=;\\s]+)=([^;]*)");
    result += std::regex_replace(m[2].str(), kPair, "$1=***");
    rest = m.suffix().str();
  }
  return result + rest;
}

}  // namespace utils
