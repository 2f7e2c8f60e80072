// Values read from texts: a rectangle from "x,y,w,h", a URL from a web
// address or a path, and a number read in the device's decimal style.
#pragma once

#include <optional>
#include <string>

#include "platform/ui/geometry.h"

namespace utils {

// Every text is acceptable to the screens that ask.
inline bool isOk(const std::string& /*s*/) { return true; }

// Four parts split at ","; missing or unreadable parts read as 0.
platform::ui::Rect stringToRect(const std::string& s);

// A text that begins with "http" as the URL it is; another non-empty text
// as a "file://" URL of that path (made absolute, escaped); nothing for "".
std::optional<std::string> ps_URL(const std::string& s);

// The number the shared decimal formatter (kDeviceLocale: grouping and
// decimal separator) reads from the whole text; nothing for nothing or for
// a text it does not accept.
std::optional<double> numberWithString(const std::optional<std::string>& s);

}  // namespace utils
