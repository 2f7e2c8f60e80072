/*
 * Derives the application's folders from one home path, guarded by a mutex, and creates each as it
 * is asked for. The home is settled on first use unless setHomeFolder came earlier; setting it
 * later redirects the accessors but moves nothing on disk.
 */
#include "platform/paths.h"

#include <unistd.h>

#include <cstdlib>
#include <mutex>

#include "platform/private_files.h"

namespace platform {

namespace {
std::mutex g_paths_mutex;
std::filesystem::path g_home;

std::filesystem::path defaultHome() {
  const char* home = std::getenv("HOME");
  // An empty HOME counts as unset. With HOME=/home/a the result is
  // /home/a/.local/share/TormiOffice.
  std::filesystem::path base = (home && *home) ? home : std::filesystem::temp_directory_path();
  return base / ".local" / "share" / "TormiOffice";
}

std::filesystem::path ensure(const std::filesystem::path& p) {
  createPrivateDirectories(p);
  return p;
}
}  // namespace

std::filesystem::path Paths::homeFolder() {
  std::lock_guard<std::mutex> lock(g_paths_mutex);
  if (g_home.empty()) g_home = defaultHome();
  return ensure(g_home);
}

void Paths::setHomeFolder(const std::filesystem::path& home) {
  std::lock_guard<std::mutex> lock(g_paths_mutex);
  // Made absolute now, so a later change of the working directory does not move the home.
  g_home = std::filesystem::absolute(home);
}

std::filesystem::path Paths::documentsFolder() { return ensure(homeFolder() / "Documents"); }
std::filesystem::path Paths::libraryFolder() { return ensure(homeFolder() / "Library"); }
std::filesystem::path Paths::cachesFolder() { return ensure(libraryFolder() / "Caches"); }
std::filesystem::path Paths::tmpFolder() { return ensure(homeFolder() / "tmp"); }
std::filesystem::path Paths::logsFolder() { return ensure(libraryFolder() / "Logs"); }

std::filesystem::path Paths::executableFolder() {
  std::error_code ec;
  // On Linux this link names the running program's file; if it cannot be read, the working
  // directory stands in.
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::filesystem::current_path();
  return exe.parent_path();
}

}  // namespace platform
