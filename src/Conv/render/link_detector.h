// Web addresses and phone numbers in message texts, each match with its
// type and its range in UTF-16 units. Used to mark a text message as link
// text; a tapped link is told apart from a phone number by the match's type,
// never by the shape of its text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace conv {

enum class LinkType : uint32_t { Link = 32, PhoneNumber = 2048 };
inline constexpr uint32_t kLinkAndPhoneTypes = 2080;

struct LinkMatch {
  LinkType type = LinkType::Link;
  size_t location = 0;  // UTF-16 units
  size_t length = 0;
  std::string_view text;  // the matched bytes of the scanned text
  bool operator==(const LinkMatch&) const = default;
};

// Links: "http://", "https://" or another "scheme://" address, or a
// "www." address, or a host name of at least two dotted labels ending in
// letters ("example.com/x"); they run to the next blank or CJK character.
// Phone numbers: 7 to 15 digits, optionally with a leading "+", single
// "-" or blanks between digit groups, not part of a longer word or number.
std::vector<LinkMatch> detectLinks(std::string_view utf8, uint32_t types = kLinkAndPhoneTypes);

}  // namespace conv
