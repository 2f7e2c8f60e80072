// The portal's fixed working folders, each made on first use.
#include "Utils/path_manager.h"
#include "Utils/oa_tool.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/paths.h"

namespace fs = std::filesystem;

namespace {

std::string ensureFolder(const fs::path& p) {
  std::error_code ec;
  // An existing folder is no error, and the error code keeps a failure from throwing. The failure
  // is not reported: the path comes back either way, so a caller cannot take it as proof that the
  // folder exists.
  fs::create_directories(p, ec);
  return p.string();
}

}  // namespace

PathManager& PathManager::shareManager() {
  static PathManager instance;
  return instance;
}

std::string PathManager::multipleImagePath() {
  return ensureFolder(platform::Paths::documentsFolder() / "cacheRoot" / "multipleImage");
}
std::string PathManager::barcodeImagePath() {
  return ensureFolder(platform::Paths::documentsFolder() / "cacheRoot" / "barcodeImage");
}
std::string PathManager::databaseImagePath() {
  // The folder on disk is "basePath"; another name here would leave the files already stored there
  // behind.
  return ensureFolder(platform::Paths::documentsFolder() / "cacheRoot" / "basePath");
}
std::string PathManager::recordVideoPath() {
  return ensureFolder(platform::Paths::documentsFolder() / "cacheRoot" / "recordVideoPath");
}

std::string OATool::getUserIconPathDirectory() {
  // iOS may empty Library/Caches when space runs short, so what is kept here must be replaceable.
  return ensureFolder(platform::Paths::homeFolder() / "Library/Caches/OA/UserIcon");
}
std::string OATool::getRebellionImagePathDirectory() {
  return ensureFolder(platform::Paths::homeFolder() / "Library/Caches/Rebellion");
}
