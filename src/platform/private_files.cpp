/*
 * Creates files and folders with owner-only permissions and narrows those that exist. The mode
 * goes into the creating system call itself, so a new entry is never wider for a moment; the umask
 * can only take bits away. Existing files are narrowed when opened for writing or appending, or in
 * bulk by walking a tree.
 */
#include "platform/private_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace platform {

namespace {

constexpr mode_t kPrivateFolderMode = 0700;
constexpr mode_t kPrivateFileMode = 0600;
constexpr mode_t kGroupAndOtherBits = 077;

// Strips group and other bits from an entry we own (never through a link).
void tightenEntry(const std::filesystem::path& path) {
  struct stat st {};
  // lstat describes the link itself, whereas chmod would act on the link's target.
  if (::lstat(path.c_str(), &st) != 0 || S_ISLNK(st.st_mode) || st.st_uid != ::geteuid()) return;
  // The owner's bits stay as they are: 0644 becomes 0600 and 0755 becomes 0700.
  if ((st.st_mode & kGroupAndOtherBits) == 0) return;
  ::chmod(path.c_str(), st.st_mode & 07700 & ~kGroupAndOtherBits);
}

}  // namespace

bool createPrivateDirectories(const std::filesystem::path& folder) {
  if (folder.empty()) return false;
  std::error_code ec;
  if (std::filesystem::is_directory(folder, ec)) return true;
  std::filesystem::path made;
  // Parents come first: /a, then /a/b. EEXIST is normal for a folder already there; if the name
  // belongs to a file instead, the next mkdir fails or the final check answers false.
  for (const auto& part : folder) {
    made /= part;
    if (::mkdir(made.c_str(), kPrivateFolderMode) != 0 && errno != EEXIST) return false;
  }
  return std::filesystem::is_directory(folder, ec);
}

std::FILE* openPrivateFile(const std::filesystem::path& path, const char* mode) {
  if (mode == nullptr || *mode == '\0') return nullptr;
  const bool update = std::strchr(mode, '+') != nullptr;
  int flags = O_CLOEXEC;
  // fopen takes no permission argument, so its modes are turned into open flags: "a+" becomes
  // O_RDWR, O_CREAT and O_APPEND. The read modes never create a file.
  switch (mode[0]) {
    case 'r': flags |= update ? O_RDWR : O_RDONLY; break;
    case 'w': flags |= (update ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC; break;
    case 'a': flags |= (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; break;
    default: return nullptr;
  }
  const int fd = ::open(path.c_str(), flags, kPrivateFileMode);
  if (fd < 0) return nullptr;
  struct stat st {};
  // The mode given to open applies only to a file it creates, so an existing one is narrowed here,
  // through the descriptor, which stays with the opened file even if the path is renamed.
  if (mode[0] != 'r' && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
      (st.st_mode & kGroupAndOtherBits) != 0) {
    ::fchmod(fd, st.st_mode & 07700 & ~kGroupAndOtherBits);
  }
  std::FILE* file = ::fdopen(fd, mode);
  // Once fdopen succeeds the stream owns the descriptor and fclose closes it; after a failure it
  // is still ours to close.
  if (file == nullptr) ::close(fd);
  return file;
}

bool ensurePrivateFile(const std::filesystem::path& path) {
  // O_EXCL makes open fail on an existing file, whose contents and mode stay untouched.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kPrivateFileMode);
  if (fd >= 0) {
    ::close(fd);
    return true;
  }
  std::error_code ec;
  return errno == EEXIST && std::filesystem::is_regular_file(path, ec);
}

void tightenPrivateTree(const std::filesystem::path& folder) {
  std::error_code ec;
  // symlink_status does not follow links, so a link given as the folder itself is left alone.
  if (!std::filesystem::is_directory(std::filesystem::symlink_status(folder, ec))) return;
  tightenEntry(folder);
  // The iterator does not follow links to folders unless asked.
  for (auto it = std::filesystem::recursive_directory_iterator(
           folder, std::filesystem::directory_options::skip_permission_denied, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    tightenEntry(it->path());
  }
}

}  // namespace platform
