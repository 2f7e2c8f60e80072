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

// Fault injection for tests: while a folder is set, a whole-file write into
// it fails as a full disk would (ENOSPC) and leaves nothing; an empty path
// ends it.
void failAtomicWritesIn(const std::filesystem::path& folder);

// Writes all `size` bytes to `fd`, again after an interruption or a short
// write. False when a write fails (errno tells why; ENOSPC when one wrote
// nothing).
bool writeAll(int fd, const char* bytes, size_t size);

}  // namespace platform
