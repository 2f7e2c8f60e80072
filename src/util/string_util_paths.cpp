// The IM file layout under the home (documents) folder.
#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/paths.h"
#include "platform/private_files.h"
#include "util/LogUtil.h"
#include "util/StringUtil.h"
#include "util/console.h"
#include "util/im_services.h"
#include "util/safe_path.h"
#include "util/tunables.h"

namespace fs = std::filesystem;

namespace {

// An absolute name would replace the folder instead of extending it, so outside text has to pass
// safeFileComponent before it gets here.
std::string join(const std::string& folder, const std::string& name) {
  return (fs::path(folder) / name).string();
}

// The folder, created when missing; the fallback when creation fails.
std::string madeOr(const std::string& folder, const std::string& fallback) {
  return StringUtil::createFolderForPath(folder) ? folder : fallback;
}

// The id is cleaned together with its suffix: "7" with "_big_" gives "7_big_0.png".
std::string logoName(const std::string& empId, const char* middle) {
  return util::safeFileComponent(empId + middle + "0.png");
}

}  // namespace

std::string StringUtil::getHomeDir() { return platform::Paths::documentsFolder().string(); }

std::string StringUtil::getLogFilePath() { return join(getHomeDir(), "Orvix.log"); }

// The user id is read at each call, so every path built on this one changes with the login; a path
// kept from before still points to the earlier folder.
std::string StringUtil::getFileDir() {
  const std::string user = util::imServices()->userId();
  // Before the first login there is no per-user folder: the home folder
  // stands in, and no caller writes there.
  if (user.empty()) return getHomeDir();
  return join(getHomeDir(), util::safeFileComponent(user));
}

// Not a plain getter: it creates the folder when missing, and answers the user's folder itself if
// that fails. The avatar paths below are built on it, so asking for one can also create the
// folder.
std::string StringUtil::newLogoPath() {
  const std::string dir = getFileDir();
  return madeOr(join(dir, "logo"), dir);
}

std::string StringUtil::newRcvFilePath() {
  const std::string dir = getFileDir();
  return madeOr(join(dir, "receiveFile"), dir);
}

std::string StringUtil::newRcvFileTemPath() {
  const std::string dir = getFileDir();
  return madeOr(join(dir, "receiveTempFile"), dir);
}

// Has no fallback, unlike newLogoPath: the path is returned even when the folder could not be
// created, and a later write there would fail.
std::string StringUtil::newChatBackgroudPath() {
  const std::string path = join(getFileDir(), "chatBackgroud");
  createFolderForPath(path);
  return path;
}

std::string StringUtil::newPomvelPath() {
  const std::string path = join(getFileDir(), "pomvelFile");
  createFolderForPath(path);
  return path;
}

// Only the id is cleaned, since the other parts are fixed; "a/b" becomes the single folder "a_b"
// instead of two levels.
std::string StringUtil::newAppIconPathWithAppid(const std::string& appId) {
  const std::string path = join(join(getFileDir(), "appIcons"), util::safeFileComponent(appId));
  createFolderForPath(path);
  return path;
}

std::string StringUtil::getDataDbFilePath() { return join(getFileDir(), "orvix.sqlite"); }

std::string StringUtil::getDownloadorvixUserDbPath() {
  return join(getFileDir(), "orvix_user.sqlite");
}

std::string StringUtil::getZipDbFilePath() { return join(getFileDir(), "Orvix_encrypt.zip"); }

std::string StringUtil::getUpdateInfoFilePath() {
  const std::string home = getHomeDir();
  const std::string folder = join(home, "updateInfo");
  if (!createFolderForPath(folder)) return home;
  // The default services give an empty version, which makes the name "ios_.txt".
  const std::string version = util::imServices()->updateVersion();
  return join(folder, util::safeFileComponent("ios_" + version + ".txt"));
}

void StringUtil::downloadUpdateInfo() {}

std::string StringUtil::getEmpLogoPath(const std::string& empId) {
  return join(newLogoPath(), util::safeFileComponent(empId + ".png"));
}

// The logo value is ignored, so an employee has one file of this kind, such as "7_0.png", and a
// new avatar overwrites the old one.
std::string StringUtil::getLogoFilePathByAndLogo(const std::string& empId, const std::string&) {
  return join(newLogoPath(), logoName(empId, "_"));
}

std::string StringUtil::getOfflineLogoFilePathByAndLogo(const std::string& empId,
                                                        const std::string& logo) {
  return getLogoFilePathByAndLogo(empId, logo);
}

std::string StringUtil::getBigLogoFilePathByAndLogo(const std::string& empId, const std::string&) {
  return join(newLogoPath(), logoName(empId, "_big_"));
}

std::string StringUtil::getMicroLogoFilePathByAndLogo(const std::string& empId,
                                                      const std::string&) {
  return join(newLogoPath(), logoName(empId, "_micro_"));
}

// An empty id gives an empty name; otherwise conversations without an id would share the file
// ".png".
std::string StringUtil::getDetailMergedGroupLogoName(const std::string& convId) {
  if (convId.empty()) return {};
  return util::safeFileComponent(convId + ".png");
}

std::string StringUtil::getMergedGroupLogoPathWithName(const std::string& name) {
  return join(newLogoPath(), util::safeFileComponent(name));
}

// An empty name is turned into "_" by the path method, so the target is a file inside the logo
// folder and not the folder itself. A missing file is no error.
void StringUtil::deleteMergedGroupLogoByName(const std::string& name) {
  std::error_code ec;
  fs::remove(getMergedGroupLogoPathWithName(name), ec);
}

// The "_" closes the id: for "12" the files "12_0.png" and "12_big_0.png" match, while "123_0.png"
// does not. Nor does "12.png", the name getEmpLogoPath gives, so that file stays.
void StringUtil::deleteUserLogoIfExist(const std::string& empId) {
  const std::string prefix = util::safeFileComponent(empId + "_");
  std::error_code ec;
  // Matches are collected first and removed after the loop, because a directory iterator need not
  // reflect changes made while it runs.
  std::vector<fs::path> doomed;
  for (const auto& entry : fs::directory_iterator(newLogoPath(), ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) == 0 && entry.path().extension() == ".png") {
      doomed.push_back(entry.path());
    }
  }
  for (const auto& p : doomed) fs::remove(p, ec);
}

bool StringUtil::createFolderForPath(const std::string& path) {
  std::error_code ec;
  if (fs::exists(path, ec)) return true;
  // Private to the user, like everything under the home folder; a folder
  // made meanwhile by another caller counts.
  if (!platform::createPrivateDirectories(path)) {
    util::console("创建应用程序目录失败");
    return false;
  }
  return true;
}

// A path that does not exist is passed over silently. A folder goes only if it is empty; otherwise
// the removal fails and is logged.
void StringUtil::deleteFile(const std::string& path) {
  std::error_code ec;
  if (!fs::exists(path, ec)) return;
  fs::remove(path, ec);
  if (ec) util::console(std::string("error is ") + ec.category().name());
}

// The receiveFile folder doubles as the mark that transferFileToNewDir has already run.
bool StringUtil::isFilePathExist() {
  std::error_code ec;
  return fs::is_directory(join(getFileDir(), "receiveFile"), ec);
}

// Sorts loose files of the user's folder into the logo and receiveFile folders, once. The check
// must come before newRcvFilePath, which creates the very folder it looks for; the other way round
// nothing would ever be moved.
void StringUtil::transferFileToNewDir() {
  if (isFilePathExist()) {
    util::console("文件目录已经存在");
    return;
  }
  const std::string logo = newLogoPath();
  const std::string receive = newRcvFilePath();
  const fs::path base = getFileDir();
  std::error_code ec;
  // Filled completely before the first move, so that renaming does not change the tree while it is
  // being walked.
  std::vector<fs::path> files;
  std::string prefix;
  for (auto it = fs::recursive_directory_iterator(base, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    const std::string relative = it->path().lexically_relative(base).string();
    if (it->is_directory(ec)) {
      prefix = relative + "/";
      continue;
    }
    if (!prefix.empty() && relative.rfind(prefix, 0) == 0) continue;
    prefix.clear();
    files.push_back(it->path());
  }
  for (const auto& file : files) {
    const std::string name = file.filename().string();
    util::console("move " + name);
    // A file of the same name already in its folder is kept: the move is
    // skipped, as a move that fails is.
    auto moveTo = [&](const fs::path& folder) {
      if (!fs::exists(folder / name, ec)) fs::rename(file, folder / name, ec);
    };
    // A PNG with "_" in its name, such as "7_0.png", is taken for an avatar. The database test
    // compares the beginning only, so SQLite's side files such as "orvix.sqlite-wal" stay beside
    // their database.
    if (name.find('_') != std::string::npos && file.extension() == ".png") {
      moveTo(fs::path(logo));
    } else if (name.rfind("orvix.sqlite", 0) == 0) {
      // the database stays where it is
    } else {
      moveTo(fs::path(receive));
    }
  }
}

// Considers only names that start with "client" and end in ".log", so Orvix.log is left alone.
// Files go in text order of their names, not by file time, so the oldest are removed first only if
// the names sort by age.
void StringUtil::clearLogFile() {
  std::error_code ec;
  std::vector<std::string> logs;
  for (const auto& entry : fs::directory_iterator(getHomeDir(), ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("client", 0) == 0 && entry.path().extension() == ".log") logs.push_back(name);
  }
  std::sort(logs.begin(), logs.end());
  if (logs.size() <= util::kEngineLogFilesKept) return;
  LogUtil::debug("日志文件个数" + std::to_string(logs.size()));
  // Removes from the front until kEngineLogFilesKept remain: with 5 files and 3 to keep, indexes 0
  // and 1 go. Adding to i avoids subtracting unsigned values.
  for (size_t i = 0; i + util::kEngineLogFilesKept < logs.size(); ++i) {
    LogUtil::debug("remove " + logs[i]);
    fs::remove(fs::path(getHomeDir()) / logs[i], ec);
  }
}
