// Keeping a file out of the device's backups.
#include "Utils/backup_exclusion.h"

#include <sys/xattr.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "Utils/string_helpers.h"
#include "platform/console_log.h"

namespace fs = std::filesystem;

namespace utils {

bool addSkipBackupAttributeToItemAtURL(const std::string& url) {
  // A file URL ("file:///…", escaped) or a plain path.
  std::string path = url;
  if (path.rfind("file://", 0) == 0) {
    std::optional<std::string> decoded = urldecode(path.substr(7));
    if (!decoded) return false;
    path = *decoded;
  }
  std::error_code ec;
  if (path.empty() || !fs::exists(path, ec)) return false;
  if (setxattr(path.c_str(), "user.skip_backup", "1", 1, 0) != 0) {
    const int error = errno;
    platform::Console::log("Error excluding " + fs::path(path).filename().string() + " from backup " +
                           std::strerror(error));
    return false;
  }
  return true;
}

}  // namespace utils
