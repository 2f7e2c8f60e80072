// Checks of file modes: what the application keeps is private to the user.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// Permission bits of a path (not following a final link); -1 when absent.
inline int modeOf(const std::filesystem::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return -1;
  return static_cast<int>(st.st_mode & 07777);
}

// The folder and every entry below it that group or others may use, each
// as "<path relative to root> <octal mode>"; links are not followed.
inline std::vector<std::string> entriesOpenToOthers(const std::filesystem::path& root) {
  std::vector<std::string> open;
  auto check = [&](const std::filesystem::path& p) {
    const int mode = modeOf(p);
    if (mode < 0 || std::filesystem::is_symlink(p) || (mode & 077) == 0) return;
    char octal[8];
    std::snprintf(octal, sizeof octal, "%04o", mode);
    open.push_back(p.lexically_relative(root).string() + " " + octal);
  };
  check(root);
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    check(it->path());
  }
  return open;
}

// Sets the process's file creation mask for one scope (the permissive
// 022 of a typical login shell shows what code creates by itself).
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(old_); }
  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;

 private:
  mode_t old_;
};

}  // namespace testsupport
