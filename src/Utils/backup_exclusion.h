// Keeping a file out of the device's backups.
#pragma once

#include <string>

namespace utils {
// Sets the "user.skip_backup" extended attribute where the file system has
// them; false for a missing file. Takes a file URL or a plain path.
bool addSkipBackupAttributeToItemAtURL(const std::string& url);
}  // namespace utils
