// Names of the files that voice clips are stored under.
#pragma once

#include <functional>
#include <string>

namespace fileassistant {

// A single file name component: path separators, control characters and the
// names "." and ".." cannot pass, and the name is cut to 255 bytes on a
// character boundary. An empty result becomes "_".
std::string sanitizeFileName(const std::string& name);

// A stem made of the wall-clock seconds since 1970 ("1767225600"). Two stems
// asked for within the same second differ ("1767225600_1", ...), and a stem
// for which taken() answers true is passed over.
std::string nextTimeStem(const std::function<bool(const std::string& stem)>& taken = {});

}  // namespace fileassistant
