// The application's home folder and the standard folders inside it:
//   <home>/Documents, <home>/Library, <home>/Library/Caches, <home>/tmp.
// The home folder defaults to ~/.local/share/TormiOffice; the command line
// (--home) and tests set another one. Each accessor creates its folder,
// private to the user (0700, like every folder made inside it).
#pragma once

#include <filesystem>

namespace platform {

class Paths {
 public:
  static std::filesystem::path homeFolder();
  static void setHomeFolder(const std::filesystem::path& home);
  static std::filesystem::path documentsFolder();
  static std::filesystem::path libraryFolder();
  static std::filesystem::path cachesFolder();
  static std::filesystem::path tmpFolder();
  // <home>/Library/Logs: the trace file of the console.
  static std::filesystem::path logsFolder();
  // The folder of the running executable (for resources shipped beside it).
  static std::filesystem::path executableFolder();
};

}  // namespace platform
