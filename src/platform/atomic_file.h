// Whole-file writes that never leave a half-written file behind: the bytes
// go to a temporary file beside the target, which is flushed and renamed
// over it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

bool writeFileAtomically(const std::filesystem::path& path, const std::string& bytes,
                         std::filesystem::perms perms = std::filesystem::perms::owner_read |
                                                        std::filesystem::perms::owner_write);
std::optional<std::string> readWholeFile(const std::filesystem::path& path);

}  // namespace platform
