/*
 * Replaces whole files by writing a temporary sibling and renaming it over the target, and reads
 * whole files back. A mutex-guarded folder setting is checked first and can make such writes fail
 * before anything touches the disk.
 */
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/private_files.h"
#include "platform/utf8.h"

namespace platform {
namespace {
std::mutex& faultMutex() {
  static std::mutex m;
  return m;
}
std::filesystem::path& faultFolder() {
  static std::filesystem::path folder;
  return folder;
}
bool faultArmedFor(const std::filesystem::path& path) {
  std::lock_guard lock(faultMutex());
  // Only direct children of the folder match, compared as written: with "/a" set, "/a/b/f" still
  // gets written.
  return !faultFolder().empty() && path.parent_path() == faultFolder();
}
}  // namespace

void failAtomicWritesIn(const std::filesystem::path& folder) {
  std::lock_guard lock(faultMutex());
  faultFolder() = folder;
}

bool writeFileAtomically(const std::filesystem::path& path, const std::string& bytes,
                         std::filesystem::perms perms) {
  if (faultArmedFor(path)) {
    errno = ENOSPC;
    return false;
  }
  if (!path.parent_path().empty()) createPrivateDirectories(path.parent_path());
  // The temporary file's name holds the target's with a dot and a suffix
  // around it; a long target name (up to the 255 bytes a name may have) is
  // shortened there so that the temporary name fits as well.
  constexpr size_t kNameMaxBytes = 255;
  const std::string suffix = ".XXXXXX";
  // The leading dot and the seven-byte suffix leave 247 bytes for the stem.
  const std::string stem = validUtf8Prefix(path.filename().string(), kNameMaxBytes - 1 - suffix.size());
  std::string tmpl = (path.parent_path() / ("." + stem + suffix)).string();
  int fd = mkstemp(tmpl.data());
  if (fd < 0) return false;
  fchmod(fd, static_cast<mode_t>(perms));
  if (!writeAll(fd, bytes.data(), bytes.size())) {
    ::close(fd);
    ::unlink(tmpl.c_str());
    return false;
  }
  // Flushed before the rename, so the target's name does not come to refer to data not yet on
  // disk.
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    ::unlink(tmpl.c_str());
    return false;
  }
  // Both names share a folder, hence a file system, so the rename replaces the target in one step.
  if (::rename(tmpl.c_str(), path.c_str()) != 0) {
    ::unlink(tmpl.c_str());
    return false;
  }
  return true;
}

bool writeAll(int fd, const char* bytes, size_t size) {
  size_t off = 0;
  while (off < size) {
    const ssize_t n = ::write(fd, bytes + off, size - off);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of zero bytes sets no errno, so one is supplied for the caller.
      if (n == 0) errno = ENOSPC;
      return false;
    }
    off += static_cast<size_t>(n);
  }
  return true;
}

std::optional<std::string> readWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  // An empty file gives an empty string; nullopt means it could not be opened or read.
  if (in.bad()) return std::nullopt;
  return out.str();
}

}  // namespace platform
