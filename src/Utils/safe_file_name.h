// The one rule by which an id or a name that came from a server or a caller
// becomes a file name, so that none of them can climb out of its folder.
#pragma once

#include <string>

namespace utils {

// A single path component: "/" and "\" and control characters become "_",
// a leading dot is dropped ("..", ".hidden"), and an empty result is "_".
// It is valid UTF-8 of at most 255 bytes: a longer name is cut on a
// character boundary and keeps its ending (".zip").
std::string safeFileName(const std::string& name);

}  // namespace utils
