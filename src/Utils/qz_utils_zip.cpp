// QZUtils: the documents of a task packed into one zip archive for upload.
#include <ctime>
#include <filesystem>

#include <minizip/zip.h>

#include "Utils/qz_utils.h"
#include "Utils/safe_file_name.h"
#include "platform/atomic_file.h"
#include "platform/console_log.h"
#include "platform/paths.h"
#include "platform/checked_numbers.h"

namespace fs = std::filesystem;

namespace {

// Zip entries carry local time without a zone, hence localtime_r. minizip takes months from 0 as
// std::tm does, but here gets the full year, so 124 becomes 2024.
zip_fileinfo nowInfo() {
  zip_fileinfo info{};
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  info.tmz_date.tm_sec = static_cast<uInt>(local.tm_sec);
  info.tmz_date.tm_min = static_cast<uInt>(local.tm_min);
  info.tmz_date.tm_hour = static_cast<uInt>(local.tm_hour);
  info.tmz_date.tm_mday = static_cast<uInt>(local.tm_mday);
  info.tmz_date.tm_mon = static_cast<uInt>(local.tm_mon);
  info.tmz_date.tm_year = static_cast<uInt>(local.tm_year + 1900);
  return info;
}

// One entry stored without compression.
bool addStored(zipFile zf, const std::string& name, const std::string& bytes) {
  zip_fileinfo info = nowInfo();
  // Method 0 and level 0 store the bytes as they are. The zip64 flag goes up at 0xFFFFFFFF bytes,
  // a value the plain 32-bit size field reserves as a marker.
  if (zipOpenNewFileInZip64(zf, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0,
                            bytes.size() >= 0xFFFFFFFFull ? 1 : 0) != ZIP_OK) {
    return false;
  }
  const bool written =
      bytes.empty() || zipWriteInFileInZip(zf, bytes.data(), static_cast<unsigned>(bytes.size())) == ZIP_OK;
  // The entry is closed before the write's result is looked at, so a failed write does not leave
  // it open in the archive.
  return zipCloseFileInZip(zf) == ZIP_OK && written;
}

bool entryEndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The result is a key of the manifest built in zipDocumentTaskNameTaskDes and must match one of
// its arrays. Endings are compared with case, and null keeps the entry out of the manifest.
const char* manifestKindOf(const std::string& entry) {
  if (entryEndsWith(entry, ".jpg") || entryEndsWith(entry, ".png") || entryEndsWith(entry, ".jpeg")) return "image";
  if (entryEndsWith(entry, ".mp3")) return "audio";
  if (entryEndsWith(entry, ".mp4")) return "video";
  if (QZUtils::isValidateDocument(entry) || entryEndsWith(entry, ".zip")) return "document";
  return nullptr;
}

}  // namespace

std::optional<std::string> QZUtils::zipDocumentTaskNameTaskDes(const std::vector<ZipDocumentRecord>& documents,
                                                               const std::string& taskName,
                                                               const std::string& taskDes) {
  // An empty list ends here, before any folder or file is touched.
  if (documents.empty()) return std::nullopt;
  // Ids, titles and the task name come from the server or the user: each
  // becomes one file name that stays inside its folder.
  const std::string archiveName = utils::safeFileName(taskName);
  const fs::path home = platform::Paths::homeFolder();
  const fs::path zipFolder = platform::Paths::documentsFolder() / "zip";
  const fs::path archive = home / "tmp" / archiveName;
  std::error_code ec;
  fs::create_directories(archive.parent_path(), ec);
  // A leftover of the same name from an earlier run is removed first.
  fs::remove(archive, ec);
  zipFile zf = zipOpen64(archive.c_str(), APPEND_STATUS_CREATE);
  if (!zf) {
    platform::Console::log("zipDocument: cannot create " + archive.string());
    return std::nullopt;
  }
  nlohmann::json manifest = {{"title", taskName},
                             {"content", taskDes},
                             {"image", nlohmann::json::array()},
                             {"audio", nlohmann::json::array()},
                             {"video", nlohmann::json::array()},
                             {"document", nlohmann::json::array()}};
  bool ok = true;
  for (const ZipDocumentRecord& d : documents) {
    const std::string entry = utils::safeFileName(d.title + ".zip");
    if (const char* kind = manifestKindOf(entry)) manifest[kind].push_back(entry);
    // The file is looked up by document id but stored under its title. One that cannot be read
    // becomes an empty entry and does not fail the archive.
    const std::string bytes =
        platform::readWholeFile(zipFolder / utils::safeFileName(d.documentID + ".zip")).value_or("");
    // After the first failure no further entry is written, though the loop runs on.
    ok = ok && addStored(zf, entry, bytes);
  }
  ok = ok && addStored(zf, "document.json", platform::dumpReplacing(manifest));
  // zipClose stands on the left of && so that it runs even after a failure; it releases the handle
  // and writes the archive's directory.
  ok = zipClose(zf, nullptr) == ZIP_OK && ok;
  if (!ok) {
    platform::Console::log("zipDocument: cannot write " + archive.string());
    fs::remove(archive, ec);
    return std::nullopt;
  }
  // The content is read before the rename takes the file from this path. The rename's own failure
  // is not reported, so the caller may hold the bytes while no copy was kept.
  std::optional<std::string> content = platform::readWholeFile(archive);
  fs::create_directories(zipFolder, ec);
  const fs::path kept = zipFolder / archiveName;
  if (!fs::exists(kept, ec)) fs::rename(archive, kept, ec);  // a file already there stays; the copy is ignored
  return content;
}
