// The one place where an id or a name that came from a server or a caller
// becomes a file name: document ids, upload names and downloaded files all
// pass through here, so none of them can climb out of its folder.
#pragma once

#include <filesystem>
#include <string>

namespace networks {

// A single path component: "/" and "\" and control characters become "_",
// a leading dot is dropped ("..", ".hidden"), and an empty result is "_".
std::string safeFileName(const std::string& name);
// <Documents>/zip/<safe id>, the folder of document downloads and uploads.
std::filesystem::path documentZipPath(const std::string& documentId);

}  // namespace networks
