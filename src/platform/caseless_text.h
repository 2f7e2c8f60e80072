// Text comparison that ignores letter case the way the system's
// case-insensitive search does: full Unicode case folding, so "É" matches
// "é", "Ä" matches "ä" and "ß" matches "SS", not only the ASCII letters.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

// A search text folded once, to be looked for in many fields.
class CaselessPattern {
 public:
  explicit CaselessPattern(std::string_view text);
  ~CaselessPattern();
  CaselessPattern(const CaselessPattern&) = delete;
  CaselessPattern& operator=(const CaselessPattern&) = delete;

  // Where the text first occurs in field when letter case is ignored,
  // counted in UTF-16 units of the case-folded field; npos when it does not
  // occur. 0 means the field begins with the text; an empty text answers 0.
  // Ill-formed UTF-8 is read with U+FFFD in place of the bad bytes.
  size_t findIn(std::string_view field) const;

 private:
  struct Folded;
  std::unique_ptr<Folded> folded_;
};

// The same for one field and one text.
size_t caselessFind(std::string_view field, std::string_view text);

// The text in lower case by the Unicode rules of no particular language
// ("ÄB" becomes "äb"). Ill-formed UTF-8 is read with U+FFFD in place of the
// bad bytes.
std::string lowercased(std::string_view text);

}  // namespace platform
