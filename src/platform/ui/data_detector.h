// Finds web addresses, e-mail addresses and telephone numbers in a text, with
// their ranges in UTF-16 units. A small matcher of our own with the type
// numbers screens pass: links 32 (web and e-mail addresses), phone numbers
// 2048. It leans towards missing a doubtful number over marking one: a long
// message id, a timestamp, a time of day or a date is never a phone number.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/utf16.h"

namespace platform::ui {

enum TextCheckingType : uint64_t {
  kTextCheckingTypeLink = 1ull << 5,
  kTextCheckingTypePhoneNumber = 1ull << 11,
};

struct TextCheckingResult {
  enum class Kind { WebAddress, EmailAddress, PhoneNumber };
  Kind kind = Kind::WebAddress;
  // kTextCheckingTypeLink for web and e-mail addresses.
  uint64_t type = kTextCheckingTypeLink;
  TextRange range;
  // The matched text as it stands.
  std::string text;
  // Web addresses with their scheme ("http://" added when the text has
  // none), e-mail addresses as "mailto:"; the number as typed for phones.
  std::string url;
  bool operator==(const TextCheckingResult&) const = default;
};

class DataDetector {
 public:
  explicit DataDetector(uint64_t types) : types_(types) {}
  uint64_t types() const { return types_; }

  // Every match in text order; matches never overlap.
  std::vector<TextCheckingResult> matches(std::string_view utf8) const;
  std::vector<TextCheckingResult> matches(std::u16string_view text) const;
  std::optional<TextCheckingResult> firstMatch(std::string_view utf8) const;
  // The first match whose range holds the unit index.
  std::optional<TextCheckingResult> matchAt(std::u16string_view text, size_t index) const;

 private:
  uint64_t types_;
};

}  // namespace platform::ui
