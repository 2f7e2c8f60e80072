// Substring patterns for LIKE: the search text is bound as a parameter and
// its own "%", "_" and "\" are escaped, so they match themselves and never
// act as wildcards. Every statement that binds such a pattern writes
// kLikeEscape right after its placeholder ("msg_body like ? escape '\'").
#pragma once

#include <string>

namespace store {

inline constexpr const char* kLikeEscape = " escape '\\'";

// The text with "\", "%" and "_" each preceded by "\".
inline std::string escapeLike(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 2);
  for (char c : text) {
    if (c == '\\' || c == '%' || c == '_') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

// "%" + the escaped text + "%": matches any value that contains the text.
inline std::string containsPattern(const std::string& text) { return "%" + escapeLike(text) + "%"; }

}  // namespace store
