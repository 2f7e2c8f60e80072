// Finding files in a folder tree: by name, by extension, or all of them.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace utils {
// The full path of the first file or folder with exactly this name; nothing when none is found.
std::optional<std::string> pathForItemNamedInFolder(const std::string& name,
                                                    const std::string& folder);
std::optional<std::string> pathForDocumentNamed(const std::string& name);
std::optional<std::string> pathForBundleDocumentNamed(const std::string& name);
// Paths relative to the folder, at any depth, without the directories themselves.
std::vector<std::string> filesInFolder(const std::string& folder);
// Ignores case and accepts a leading dot; folders with the extension are included.
std::vector<std::string> pathsForItemsMatchingExtensionInFolder(const std::string& extension,
                                                                const std::string& folder);
std::vector<std::string> pathsForDocumentsMatchingExtension(const std::string& extension);
std::vector<std::string> pathsForBundleDocumentsMatchingExtension(const std::string& extension);
}  // namespace utils
