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

// The local name under which a received file is kept: the file name made
// safe, with "_" and the part of the server key before its first "_"
// inserted before the extension (after the last "."; appended when there is
// none). The chat screens save the file under it and deleting the record
// removes the file by it, so both must use this one rule.
std::string receivedFileLocalName(std::string_view file_name, std::string_view key);

}  // namespace util
