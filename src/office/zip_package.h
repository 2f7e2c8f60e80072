// Documents and attachments come from the portal as zip packages; a name
// (or address) ending in "zip" is one, whatever comes before the ending.
#pragma once

#include <string_view>

namespace office {
inline bool endsWithZip(std::string_view name) { return name.ends_with("zip"); }
}  // namespace office
