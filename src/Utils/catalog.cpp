/*
 * Builds paths under the library folder and the main bundle, and reads the bundle's JSON lists.
 * The bundle paths stack: pathOfMainBundle gives the root, pathOfBundle and pathOfDir append to
 * it, and buildCustomizeUIPath puts the folder chosen by fileInDir through pathOfDir before adding
 * the picture's extension. These builders return text only, so a returned path is no proof that
 * something exists there. The two methods that prepare a folder share makeFolder and then log what
 * the folder holds.
 */
#include "Utils/catalog.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Utils/collection_helpers.h"
#include "platform/bundle.h"
#include "platform/console_log.h"
#include "platform/paths.h"
#include "platform/ui/screen.h"
#include "platform/json_text.h"

namespace fs = std::filesystem;

namespace {

// The error_code overload makes a folder that cannot be opened yield an end iterator instead of an
// exception, so such a folder gives "()", the same text as an empty one.
std::string contentsOf(const fs::path& folder) {
  std::string out;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    out += (out.empty() ? "" : ", ") + entry.path().filename().string();
  }
  return "(" + out + ")";
}

bool makeFolder(const fs::path& folder) {
  std::error_code ec;
  if (fs::is_directory(folder, ec)) return true;
  fs::create_directories(folder, ec);
  // Asks the file system again because create_directories also returns false when the folder
  // already exists, for example when something else made it since the first check. A plain file at
  // this path gives false.
  return fs::is_directory(folder, ec);
}

}  // namespace

std::string Catalog::stringWithUUID() {
  uint8_t b[16];
  // Four draws of 32 bits fill the 16 bytes, each split from its lowest byte up.
  for (int i = 0; i < 16; i += 4) {
    const uint32_t r = utils::secureRandom32();
    for (int k = 0; k < 4; ++k) b[i + k] = static_cast<uint8_t>(r >> (8 * k));
  }
  // Only the high half of the byte is replaced: 0xAB becomes 0x4B, so the third group always
  // starts with 4.
  b[6] = static_cast<uint8_t>((b[6] & 0x0F) | 0x40);  // version 4
  // Only the top two bits are fixed: 0xFF becomes 0xBF, and the fourth group starts with 8, 9, A
  // or B.
  b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80);  // the RFC 4122 variant
  // 32 hex digits, 4 hyphens and the closing zero make 37.
  char out[37];
  std::snprintf(out, sizeof out, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b[0], b[1],
                b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  return out;
}

std::optional<nlohmann::json> Catalog::readList(const std::string& name) {
  const fs::path path = platform::Bundle::main().pathForResource(name, "json");
  if (path.empty()) return std::nullopt;
  std::ifstream in(path);
  nlohmann::json list = platform::parseJsonText(std::string(std::istreambuf_iterator<char>(in), {}));
  // Callers look values up by key, so a list whose top level is an array or a plain value counts
  // as absent.
  if (!list.is_object()) return std::nullopt;
  return list;
}

nlohmann::json Catalog::getAppPlistInfo() { return readList("Info").value_or(nlohmann::json::object()); }

std::optional<nlohmann::json> Catalog::getConfigureInfo() { return readList("Configure"); }
std::optional<nlohmann::json> Catalog::getPluginInfo() { return readList("ReaderPluginOptions"); }

std::optional<nlohmann::json> Catalog::getCustomizeUIInfo() {
  // The height must match exactly: a phone 667 points high gets the general list, just as a tablet
  // does.
  const bool tallPhone = platform::ui::Device::current().userInterfaceIdiom() == platform::ui::UserInterfaceIdiom::Phone &&
                         platform::ui::Screen::bounds().height() == 568;
  return readList(tallPhone ? "ReaderUIOptionsForiPhone5" : "ReaderUIOptions");
}

std::string Catalog::getDataDirectory() { return (platform::Paths::libraryFolder() / "Caches" / "IssueData").string(); }

std::string Catalog::getDownListFilePath() { return (platform::Paths::libraryFolder() / "downList.list").string(); }

std::optional<std::string> Catalog::getPublishingCoverCataLog() {
  const fs::path folder = platform::Paths::libraryFolder() / "PNG";
  platform::Console::log("pngDocumentsDirectory -----  " + folder.string());
  if (!makeFolder(folder)) {
    platform::Console::log("文件夹创建失败");
    return std::nullopt;
  }
  platform::Console::log("pngDocumentsDirectory----: " + contentsOf(folder));
  return folder.string();
}

bool Catalog::createCoreFilePath(const std::string& folder) {
  if (folder.empty() || !makeFolder(folder)) {
    platform::Console::log("文件夹创建失败");
    return false;
  }
  platform::Console::log("Documentsdirectory----: " + contentsOf(folder));
  return true;
}

std::string Catalog::pathOfMainBundle() { return platform::Bundle::main().resourcePath().string(); }

// No name gives no path. The name should be relative, since joining an absolute path would replace
// the bundle's root.
std::optional<std::string> Catalog::pathOfBundle(const std::optional<std::string>& name) {
  if (!name) return std::nullopt;
  return (fs::path(pathOfMainBundle()) / *name).string();
}

std::optional<std::string> Catalog::pathOfDir(const std::optional<std::string>& name) {
  if (!name) return std::nullopt;
  return (fs::path(pathOfMainBundle()) / "CustomizeUI.bundle" / *name).string();
}

std::string Catalog::pathOfCustomizeUI() {
  return (fs::path(pathOfMainBundle()) / "CustomizeUI.bundle" / "CustomizeUI").string();
}

// The first two characters choose the folder; only "02" looks further, at six. A prefix outside
// the table, such as "11", or a name shorter than two characters gives an empty string.
std::string Catalog::fileInDir(const std::string& name) {
  const std::string prefix = name.substr(0, 2);
  if (prefix == "02") {
    if (name.rfind("02Slid", 0) == 0) return "02BookStore/SlideView";
    if (name.rfind("02Grid", 0) == 0) return "02BookStore/GridView";
    return "02BookStore";
  }
  static const std::pair<const char*, const char*> kFolders[] = {
      {"00", "00Application"}, {"01", "01SplashPage"},   {"03", "03BookShelf"},   {"04", "04PreviewPage"},
      {"05", "05ClassifyPage"}, {"06", "06SettingPage"}, {"07", "07LoadingPage"}, {"08", "08RollingPage"},
      {"09", "09ReadingPage"},  {"10", "10HelpPage"},    {"13", "13CommentPage"}, {"14", "14WeiBo"},
      {"15", "15FeedbackPage"}};
  for (const auto& [p, folder] : kFolders) {
    if (prefix == p) return folder;
  }
  return {};
}

// "03shelf" leads to "CustomizeUI.bundle/03BookShelf/03shelf" plus the extension. With an unknown
// prefix the folder part is empty and the picture is sought directly in the bundle folder. The
// ".png" path is returned without a check. The extension is appended as text, so a dot within the
// name survives.
std::optional<std::string> Catalog::buildCustomizeUIPath(const std::optional<std::string>& name) {
  if (!name || name->empty()) return std::nullopt;
  const fs::path base = fs::path(*pathOfDir(fileInDir(*name))) / *name;
  std::error_code ec;
  const std::string jpg = base.string() + ".jpg";
  return fs::exists(jpg, ec) ? jpg : base.string() + ".png";
}

// Plain concatenation without separators: the folder must bring its own slashes, as in "/icons/"
// with "a.png".
std::string Catalog::buildPathFileName(const std::string& folder, const std::string& fileName) {
  return *pathOfBundle(std::string("CustomizeUI.bundle")) + folder + fileName;
}

std::string Catalog::buildCustomizeUIPathFileName(const std::string& folder, const std::string& fileName) {
  return pathOfCustomizeUI() + folder + fileName;
}

Resources& Resources::getInstance() {
  // Built on the first call; the language makes that first construction safe between threads.
  static Resources instance;
  return instance;
}

std::optional<std::string> Resources::bundle() const {
  const fs::path path = platform::Bundle::main().pathForResource("Resources", "bundle");
  if (path.empty()) return std::nullopt;
  return path.string();
}
