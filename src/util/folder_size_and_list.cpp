#include "util/folder_size_and_list.h"

#include <filesystem>

#include "util/StringUtil.h"
#include "util/UserDefaults.h"

namespace fs = std::filesystem;

namespace {

enum class Kind { kThumbnail, kVoice, kPicture, kFile };

std::string extensionOf(const std::string& name) {
  auto dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

// By name, in this order, exact and case-sensitive.
Kind kindOf(const std::string& name) {
  const std::string ext = extensionOf(name);
  if (name.rfind("small", 0) == 0 && ext == "png") return Kind::kThumbnail;
  if (ext == "amr") return Kind::kVoice;
  if (ext == "png") return Kind::kPicture;
  return Kind::kFile;
}

// The received-files folder, or nothing when it cannot be made: the paths'
// fallback is then the user's own folder, which holds the databases and
// must never be listed, measured or cleared as if it were the receive
// folder.
std::optional<std::string> receiveFolder() {
  const std::string folder = StringUtil::newRcvFilePath();
  if (fs::path(folder).filename() != "receiveFile") return std::nullopt;
  return folder;
}

}  // namespace

std::optional<std::vector<std::string>> folderSizeAndList::getFileList(const std::string&) {
  const auto folder = receiveFolder();
  if (!folder) return std::nullopt;
  std::error_code ec;
  fs::directory_iterator it(*folder, ec);
  if (ec) return std::nullopt;
  std::vector<std::string> names;
  for (const auto& entry : it) names.push_back(entry.path().filename().string());
  return names;
}

int64_t folderSizeAndList::fileSizeAtPath(const std::string& path) {
  std::error_code ec;
  auto n = fs::file_size(path, ec);
  return ec ? 0 : static_cast<int64_t>(n);
}

int64_t folderSizeAndList::getALLFileSizeLong(const std::string& unused) {
  const auto receive = receiveFolder();
  if (!receive) return 0;
  const std::string folder = *receive;
  int64_t pictures = 0, files = 0;
  for (const auto& name : getFileList(unused).value_or(std::vector<std::string>{})) {
    Kind kind = kindOf(name);
    if (kind == Kind::kThumbnail || kind == Kind::kVoice) continue;
    int64_t size = fileSizeAtPath((fs::path(folder) / name).string());
    (kind == Kind::kPicture ? pictures : files) += size;
  }
  UserDefaults::setPicStorage(pictures);
  UserDefaults::setFileStorage(files);
  return pictures + files;
}

void folderSizeAndList::clearStorage(bool pictures, bool files) {
  if (!pictures && !files) return;
  const auto receive = receiveFolder();
  if (!receive) return;
  const std::string folder = *receive;
  folderSizeAndList lister;
  for (const auto& name : lister.getFileList(folder).value_or(std::vector<std::string>{})) {
    Kind kind = kindOf(name);
    if (kind == Kind::kThumbnail || kind == Kind::kVoice) continue;
    if ((kind == Kind::kPicture && pictures) || (kind == Kind::kFile && files)) {
      // One entry at a time and never into a sub-folder.
      std::error_code ec;
      fs::remove(fs::path(folder) / name, ec);
    }
  }
  // The stored sizes are what the cache page shows: measured again, so they
  // say what is left (a file that could not be removed still counts).
  lister.getALLFileSizeLong(folder);
}
