/*
 * Finds and lowers text by turning UTF-8 into ICU's UTF-16 strings first. A pattern is folded once
 * when built, a searched field is folded on each call, and the two folded strings are then
 * compared unit by unit.
 */
#include "platform/caseless_text.h"

#include <unicode/locid.h>
#include <unicode/stringpiece.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace platform {
namespace {

icu::UnicodeString folded(std::string_view text) {
  icu::UnicodeString s = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  s.foldCase(U_FOLD_CASE_DEFAULT);
  return s;
}

}  // namespace

struct CaselessPattern::Folded {
  icu::UnicodeString text;
};

CaselessPattern::CaselessPattern(std::string_view text) : folded_(std::make_unique<Folded>(Folded{folded(text)})) {}

CaselessPattern::~CaselessPattern() = default;

size_t CaselessPattern::findIn(std::string_view field) const {
  if (folded_->text.isEmpty()) return 0;
  const icu::UnicodeString f = folded(field);
  if (f.length() < folded_->text.length()) return std::string::npos;
  const int32_t at = f.indexOf(folded_->text);
  // The index counts folded units, which can differ from the field's own: "a" in "ßa" is found at
  // 2, because "ß" folds to "ss".
  return at < 0 ? std::string::npos : static_cast<size_t>(at);
}

size_t caselessFind(std::string_view field, std::string_view text) { return CaselessPattern(text).findIn(field); }

std::string lowercased(std::string_view text) {
  icu::UnicodeString s = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  s.toLower(icu::Locale::getRoot());
  std::string out;
  s.toUTF8String(out);
  return out;
}

}  // namespace platform
