/*
 * Creates the working folders, searches folder trees, marks files to be left out of backups and
 * keeps two text logs. Each folder getter creates its folder on every call before returning the
 * path. The searches share one walking pattern that ends at the first walking error and returns
 * what was found until then. Log text goes through LogManage, where web service text gains a time
 * and loses its secrets, and on to appendLine, which applies the size limit and writes.
 */
#include "Utils/file_helpers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "Utils/date_helpers.h"
#include "Utils/redact.h"
#include "Utils/string_helpers.h"
#include "Utils/utils_tunables.h"
#include "platform/atomic_file.h"
#include "platform/bundle.h"
#include "platform/clock.h"
#include "platform/console_log.h"
#include "platform/date_format.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

namespace {

// Missing parents are created too and an existing folder is no error. A failure is dropped, so the
// returned path does not prove that the folder exists.
std::string ensureFolder(const fs::path& p) {
  std::error_code ec;
  fs::create_directories(p, ec);
  return p.string();
}

std::string lowerExtension(const fs::path& p) {
  std::string e = p.extension().string();
  if (!e.empty() && e[0] == '.') e.erase(0, 1);
  // The parameter is unsigned because tolower is undefined for negative values, which bytes of
  // non-ASCII names can be where char is signed.
  std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return std::tolower(c); });
  return e;
}

void appendLine(const fs::path& file, const std::string& line) {
  std::error_code ec;
  // A log that does not exist yet sets the error code, which skips the removal.
  auto size = fs::file_size(file, ec);
  // The size is tested before the new line is added, so a log may pass the limit by its last line
  // and is removed at the next one.
  if (!ec && static_cast<double>(size) / 1024.0 / 1024.0 > utils::kLogLimitMebibytes) {
    fs::remove(file, ec);
  }
  // The old content followed by a line feed and the line, or the line alone
  // in an empty log: added at the end in one write instead of the whole
  // file read and written again for every line, so that a line costs the
  // same however long the log has grown and two writers lose none of
  // each other's lines.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;  // errors are ignored
  struct stat st {};
  // Asked of the open file, since the removal above may just have emptied the log.
  const bool hasContent = ::fstat(fd, &st) == 0 && st.st_size > 0;
  // The line feed goes in front, so "a" then "b" leaves "a\nb" with none at the end.
  const std::string added = hasContent ? "\n" + line : line;
  platform::writeAll(fd, added.data(), added.size());
  ::close(fd);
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
  return ensureFolder(platform::Paths::documentsFolder() / "cacheRoot" / "basePath");
}
std::string PathManager::recordVideoPath() {
  return ensureFolder(platform::Paths::documentsFolder() / "cacheRoot" / "recordVideoPath");
}

std::string OATool::getUserIconPathDirectory() {
  return ensureFolder(platform::Paths::homeFolder() / "Library/Caches/OA/UserIcon");
}
std::string OATool::getRebellionImagePathDirectory() {
  return ensureFolder(platform::Paths::homeFolder() / "Library/Caches/Rebellion");
}

namespace utils {

std::optional<std::string> pathForItemNamedInFolder(const std::string& name,
                                                    const std::string& folder) {
  std::error_code ec;
  // A missing folder and a step that fails both end the loop, and the answer is then nothing.
  // Folders match as well as files, and among equal names the first one walked wins, in no fixed
  // order.
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    // The walked path as it stands: a link found is named where it lies,
    // never by where it leads.
    if (it->path().filename() == name) return it->path().string();
  }
  return std::nullopt;
}

std::optional<std::string> pathForDocumentNamed(const std::string& name) {
  return pathForItemNamedInFolder(name, platform::Paths::documentsFolder().string());
}

std::optional<std::string> pathForBundleDocumentNamed(const std::string& name) {
  return pathForItemNamedInFolder(name, platform::Bundle::main().resourcePath().string());
}

std::vector<std::string> filesInFolder(const std::string& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    // Kept apart from the walk's own error code, so that one unreadable entry is skipped without
    // ending the loop.
    std::error_code kindError;
    const bool directory = it->is_directory(kindError);
    if (kindError && kindError != std::errc::no_such_file_or_directory) {
      // A link that loops (or cannot be read) is no file of the folder.
      platform::Console::log("Skipping " + it->path().filename().string() + " in a folder listing: " +
                             kindError.message());
      continue;
    }
    // A link leading nowhere lists as the item it is.
    if (!directory) out.push_back(it->path().lexically_relative(folder).string());
  }
  return out;
}

std::vector<std::string> pathsForItemsMatchingExtensionInFolder(const std::string& extension,
                                                                const std::string& folder) {
  // The "x." prefix lets the wanted extension be parsed like a file's: "PNG" and ".png" both give
  // "png", and "tar.gz" gives "gz". An empty extension matches items that have none.
  std::string want = lowerExtension(fs::path("x." + extension));
  std::vector<std::string> out;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    // No check of the kind is made, so a folder whose name has this extension is listed too.
    if (lowerExtension(it->path()) == want) out.push_back(it->path().string());
  }
  return out;
}

std::vector<std::string> pathsForDocumentsMatchingExtension(const std::string& extension) {
  return pathsForItemsMatchingExtensionInFolder(extension,
                                                platform::Paths::documentsFolder().string());
}

std::vector<std::string> pathsForBundleDocumentsMatchingExtension(const std::string& extension) {
  return pathsForItemsMatchingExtensionInFolder(extension, platform::Bundle::main().resourcePath().string());
}

bool addSkipBackupAttributeToItemAtURL(const std::string& url) {
  // A file URL ("file:///…", escaped) or a plain path.
  std::string path = url;
  if (path.rfind("file://", 0) == 0) {
    std::optional<std::string> decoded = urldecode(path.substr(7));
    if (!decoded) return false;
    path = *decoded;
  }
  std::error_code ec;
  if (path.empty() || !fs::exists(path, ec)) return false;
  // Flags of 0 create or replace the attribute, so marking a file twice succeeds.
  if (setxattr(path.c_str(), "user.skip_backup", "1", 1, 0) != 0) {
    // Saved at once, because building the message may change errno.
    const int error = errno;
    platform::Console::log("Error excluding " + fs::path(path).filename().string() + " from backup " +
                           std::strerror(error));
    return false;
  }
  return true;
}

}  // namespace utils

// The text is written as it comes, without time or redaction; text that may hold secrets belongs
// in writeWebServiceToLog.
void LogManage::writeToLog(const std::optional<std::string>& text) {
  if (!text) return;
  appendLine(platform::Paths::cachesFolder() / "log.txt", *text);
}

void LogManage::writeWebServiceToLog(const std::optional<std::string>& text) {
  if (!text) return;
  // Redaction happens before anything reaches appendLine, and the time is joined to the text with
  // no space between.
  const std::string line =
      stringFromDate(platform::Clock::current().wallMillis()) + utils::redactSecrets(*text);
  const fs::path file = platform::Paths::cachesFolder() / "webServiceLog.txt";
  platform::Console::log(file.string());
  appendLine(file, line);
}

std::string LogManage::stringFromDate(int64_t millis) {
  return platform::formatDate(millis, "yyyy-MM-dd HH:mm:ss zzz", "en_US", "");
}
