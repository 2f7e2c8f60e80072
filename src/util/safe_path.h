// The one sanitiser for every path piece that comes from outside text
// (user and employee ids, app ids, conversation ids, versions, file names).
#pragma once

#include <string>
#include <string_view>

namespace util {

// Turns any text into a single safe file-name component: "/", "\" and
// control characters become "_", the result is cut to a valid UTF-8 prefix of
// at most kFileNameComponentMaxBytes bytes, and an empty result, "." or ".."
// becomes "_". The result never names a parent, a sub-folder or an absolute
// path, so joining it to a folder stays inside that folder.
std::string safeFileComponent(std::string_view text);

// True when the text is already a plain base name that safeFileComponent
// leaves unchanged.
bool isSafeFileComponent(std::string_view text);

}  // namespace util
