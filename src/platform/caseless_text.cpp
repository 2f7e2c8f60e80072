#include "platform/caseless_text.h"

#include <unicode/stringpiece.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace platform {

size_t caselessFind(std::string_view field, std::string_view text) {
  if (text.empty()) return 0;
  icu::UnicodeString folded_field =
      icu::UnicodeString::fromUTF8(icu::StringPiece(field.data(), static_cast<int32_t>(field.size())));
  icu::UnicodeString folded_text =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  folded_field.foldCase(U_FOLD_CASE_DEFAULT);
  folded_text.foldCase(U_FOLD_CASE_DEFAULT);
  const int32_t at = folded_field.indexOf(folded_text);
  return at < 0 ? std::string::npos : static_cast<size_t>(at);
}

}  // namespace platform
