/*
 * Refuses too deeply nested JSON before parsing it, by counting brackets in one pass without
 * recursion.
 */
#include "platform/json_text.h"

namespace platform {

// Brackets are not matched by kind, and surplus closing ones are skipped so that depth cannot wrap
// below zero; judging such text is left to the parser.
size_t jsonNestingDepth(std::string_view text, size_t stopAbove) {
  size_t depth = 0, deepest = 0;
  bool inText = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inText) {
      if (c == '\\') {
        ++i;  // the escaped character, a quote among them
      } else if (c == '"') {
        inText = false;
      }
      continue;
    }
    if (c == '"') {
      inText = true;
    } else if (c == '[' || c == '{') {
      if (++depth > deepest) deepest = depth;
      if (deepest > stopAbove) return deepest;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

nlohmann::json parseJsonText(std::string_view text) {
  if (jsonNestingDepth(text) > kMaxJsonDepth) return nlohmann::json(nlohmann::json::value_t::discarded);
  return nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
}

}  // namespace platform
