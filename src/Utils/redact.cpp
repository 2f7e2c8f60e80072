#include "Utils/redact.h"

#include <cctype>
#include <string_view>

namespace utils {
namespace {

// The scans below walk the line once each, by hand: the library's regular
// expressions recurse once per character matched and overflow the stack on
// a long request line (a pasted search text in a query, say).

bool isSpaceChar(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// A name of letters, digits and "_" that holds "passwd", "password" or
// "token" in any case.
bool isSecretName(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.find("passwd") != std::string::npos || lower.find("password") != std::string::npos ||
         lower.find("token") != std::string::npos;
}

size_t nameEnd(const std::string& s, size_t from) {
  while (from < s.size() && isNameChar(s[from])) ++from;
  return from;
}

// key=value in queries and forms: the value up to "&" or white space.
std::string redactQuery(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const bool atStart = i == 0 || s[i - 1] == '?' || s[i - 1] == '&' || s[i - 1] == ';' || isSpaceChar(s[i - 1]);
    if (atStart) {
      const size_t end = nameEnd(s, i);
      if (end < s.size() && s[end] == '=' && isSecretName(std::string_view(s).substr(i, end - i))) {
        out.append(s, i, end + 1 - i);
        out += "***";
        i = end + 1;
        while (i < s.size() && s[i] != '&' && !isSpaceChar(s[i])) ++i;
        continue;
      }
      if (end > i) {
        // No secret starts inside a name: copy it whole.
        out.append(s, i, end - i);
        i = end;
        continue;
      }
    }
    out += s[i++];
  }
  return out;
}

// "key":"value" or "key":value in JSON: a quoted value (with its escapes)
// or one up to ",", "}" or white space.
std::string redactJson(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] == '"') {
      const size_t end = nameEnd(s, i + 1);
      if (end < s.size() && s[end] == '"' && isSecretName(std::string_view(s).substr(i + 1, end - i - 1))) {
        size_t j = end + 1;
        while (j < s.size() && isSpaceChar(s[j])) ++j;
        if (j < s.size() && s[j] == ':') {
          ++j;
          while (j < s.size() && isSpaceChar(s[j])) ++j;
          out.append(s, i, j - i);
          size_t v = j;
          bool quoted = false;
          if (v < s.size() && s[v] == '"') {
            size_t k = v + 1;
            while (k < s.size() && s[k] != '"') k += (s[k] == '\\' && k + 1 < s.size()) ? 2 : 1;
            if (k < s.size()) {
              v = k + 1;
              quoted = true;
            }
          }
          if (!quoted) {
            while (v < s.size() && s[v] != ',' && s[v] != '}' && !isSpaceChar(s[v])) ++v;
          }
          out += "\"***\"";
          i = v;
          continue;
        }
      }
    }
    out += s[i++];
  }
  return out;
}

bool startsWithNoCase(const std::string& s, size_t at, std::string_view word) {
  if (s.size() - at < word.size()) return false;
  for (size_t k = 0; k < word.size(); ++k) {
    if (std::tolower(static_cast<unsigned char>(s[at + k])) != word[k]) return false;
  }
  return true;
}

// The pairs of a cookie header's value keep their names only.
std::string redactPairs(const std::string& value) {
  std::string out;
  size_t i = 0;
  auto pairChar = [](char c) { return c != '=' && c != ';' && !isSpaceChar(c); };
  while (i < value.size()) {
    if (!pairChar(value[i])) {
      out += value[i++];
      continue;
    }
    size_t end = i;
    while (end < value.size() && pairChar(value[end])) ++end;
    if (end < value.size() && value[end] == '=') {
      out.append(value, i, end - i);
      out += "=***";
      i = end + 1;
      while (i < value.size() && value[i] != ';') ++i;
    } else {
      out.append(value, i, end - i);
      i = end;
    }
  }
  return out;
}

// Cookie and Set-Cookie headers: the value up to a line end or a quote.
std::string redactCookieHeaders(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const bool atStart = i == 0 || isSpaceChar(s[i - 1]) || s[i - 1] == '"';
    if (atStart) {
      size_t j = i;
      if (startsWithNoCase(s, j, "set-")) j += 4;
      if (startsWithNoCase(s, j, "cookie")) {
        j += 6;
        if (j < s.size() && s[j] == '"') ++j;
        while (j < s.size() && isSpaceChar(s[j])) ++j;
        if (j < s.size() && (s[j] == ':' || s[j] == '=')) {
          ++j;
          while (j < s.size() && isSpaceChar(s[j])) ++j;
          if (j < s.size() && s[j] == '"') ++j;
          size_t v = j;
          while (v < s.size() && s[v] != '\r' && s[v] != '\n' && s[v] != '"') ++v;
          out.append(s, i, j - i);
          out += redactPairs(s.substr(j, v - j));
          i = v;
          continue;
        }
      }
    }
    out += s[i++];
  }
  return out;
}

}  // namespace

std::string redactSecrets(const std::string& line) {
  return redactCookieHeaders(redactJson(redactQuery(line)));
}

}  // namespace utils
