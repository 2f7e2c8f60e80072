// Reading JSON text that came from outside (a server's answer, a stored
// record). The parser reads any depth, but copying, comparing, writing and
// freeing a value recurse once per level of nesting, so a few tens of
// kilobytes of brackets would overflow the stack wherever the value went
// next. Text nested deeper than kMaxJsonDepth is therefore refused, as text
// that is not JSON is; no answer of the servers comes near that depth.
#pragma once

#include <cstddef>
#include <string_view>

#include <nlohmann/json.hpp>

namespace platform {

constexpr size_t kMaxJsonDepth = 512;

// The deepest nesting of arrays and objects in the text (texts in quotes are
// skipped); counting stops once it passes `stopAbove`.
size_t jsonNestingDepth(std::string_view text, size_t stopAbove = kMaxJsonDepth);

// The parsed value, or a discarded one (is_discarded()) for text that is not
// JSON or nests deeper than kMaxJsonDepth. Never throws.
nlohmann::json parseJsonText(std::string_view text);

}  // namespace platform
