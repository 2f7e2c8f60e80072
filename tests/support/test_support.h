// Helpers shared by the test suites.
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

// A fresh folder under the system temporary folder, removed at destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& bytes);

// A socket listening on a free loopback port; fd is below 0 when none could
// be made. The caller closes it.
struct LoopbackListener {
  int fd = -1;
  int port = 0;
};
LoopbackListener listenOnLoopback(int backlog, int socketFlags = 0);

}  // namespace testsupport
