// The two small text logs in the caches folder, each started over once it
// passes its limit.
#include "Utils/log_manage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "Utils/redact.h"
#include "Utils/utils_tunables.h"
#include "platform/atomic_file.h"
#include "platform/clock.h"
#include "platform/console_log.h"
#include "platform/date_format.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

namespace {

void appendLine(const fs::path& file, const std::string& line) {
  std::error_code ec;
  auto size = fs::file_size(file, ec);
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
  const bool hasContent = ::fstat(fd, &st) == 0 && st.st_size > 0;
  const std::string added = hasContent ? "\n" + line : line;
  platform::writeAll(fd, added.data(), added.size());
  ::close(fd);
}

}  // namespace

void LogManage::writeToLog(const std::optional<std::string>& text) {
  if (!text) return;
  appendLine(platform::Paths::cachesFolder() / "log.txt", *text);
}

void LogManage::writeWebServiceToLog(const std::optional<std::string>& text) {
  if (!text) return;
  const std::string line =
      stringFromDate(platform::Clock::current().wallMillis()) + utils::redactSecrets(*text);
  const fs::path file = platform::Paths::cachesFolder() / "webServiceLog.txt";
  platform::Console::log(file.string());
  appendLine(file, line);
}

std::string LogManage::stringFromDate(int64_t millis) {
  return platform::formatDate(millis, "yyyy-MM-dd HH:mm:ss zzz", "en_US", "");
}
