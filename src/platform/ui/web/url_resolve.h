// Resolving a page's links against the page's own address, as a browser
// does for the usual forms: absolute ("https://h/p"), scheme-relative
// ("//h/p"), root-relative ("/p"), query ("?q"), fragment ("#f") and
// path-relative ("p", "../p").
#pragma once

#include <string>

namespace platform::ui::web {

std::string resolveUrl(const std::string& base, const std::string& ref);
// An address as trace lines show it: without its query and fragment,
// which may carry tokens.
std::string addressForLog(const std::string& url);
// A form value percent-encoded as UTF-8 bytes ("x y" -> "x%20y").
std::string formEncode(const std::string& text);

}  // namespace platform::ui::web
