/*
 * Handles the zip archives of task reports, date texts in JSON, and the demo files of a local run.
 * Archives pass through temporary files, because minizip is used here by file path: zipEntryNames
 * writes one out to list it, and makeZip builds one and reads it back. refuseTaskReport judges an
 * upload by the names zipEntryNames finds, and serveDemoAttachments gives the server packages from
 * makeZip. datesFromToday changes a JSON value in place and reckons in Shanghai days.
 */
#include "portal-server/task_reports.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include "portal-server/portal_server.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace portalserver {

bool isTaskReportWithFile(const std::string& path) {
  for (const char* p : {"taskForFillOverAddFile.do", "taskForOnTimeAddFile.do", "taskInsertAddFile.do"}) {
    const std::string s(p);
    if (path.size() >= s.size() && path.compare(path.size() - s.size(), s.size(), s) == 0) return true;
  }
  return false;
}

// No value means the bytes did not open as a zip; a list, even an empty one, means they did. The
// process ID and the atomic counter in the file name keep parallel calls from sharing a file.
std::optional<std::vector<std::string>> zipEntryNames(const std::string& bytes) {
  static std::atomic<int> counter{0};
  const auto file = std::filesystem::temp_directory_path() /
                    ("portal-report-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".zip");
  {
    // The inner block closes the stream, and so flushes it, before unzOpen64 reads the file.
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::optional<std::vector<std::string>> names;
  if (unzFile uf = unzOpen64(file.c_str())) {
    names.emplace();
    for (int rc = unzGoToFirstFile(uf); rc == UNZ_OK; rc = unzGoToNextFile(uf)) {
      // One byte less than the buffer is offered, so the last zero stays and a name longer than
      // 1023 bytes is cut but still terminated.
      char name[1024] = {0};
      unz_file_info64 info;
      if (unzGetCurrentFileInfo64(uf, &info, name, sizeof(name) - 1, nullptr, 0, nullptr, 0) != UNZ_OK) break;
      names->push_back(name);
    }
    unzClose(uf);
  }
  std::error_code ec;
  std::filesystem::remove(file, ec);
  return names;
}

// No value means there is nothing to refuse: the path is not one of the report paths, or the
// archive holds "document.json". entries is filled as soon as the archive opens, so it also has
// the names of one refused for lacking that entry; on the earlier returns it is left as it was.
std::optional<nlohmann::json> refuseTaskReport(const std::string& path, const std::optional<std::string>& archive,
                                               std::vector<std::string>& entries) {
  if (!isTaskReportWithFile(path)) return std::nullopt;
  const nlohmann::json refusal = {{"status", 1}, {"msg", "附件无效"}};
  if (!archive) return refusal;
  auto names = zipEntryNames(*archive);
  if (!names) return refusal;
  entries = *names;
  if (std::find(entries.begin(), entries.end(), "document.json") == entries.end()) return refusal;
  return std::nullopt;
}

namespace {

constexpr int64_t kDayMillis = 86400000, kShanghaiMillis = 8 * 3600000;

int64_t todayMidnightMillis() {
  const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch()).count();
  // Shift to Shanghai time, cut to whole days, shift back. At 1773136800000, 18:00 on 2026-03-10,
  // this gives 1773072000000. Without the shift, the first eight hours of a Shanghai day would
  // count as the day before.
  return (now + kShanghaiMillis) / kDayMillis * kDayMillis - kShanghaiMillis;
}

// "yyyy-MM-dd" of the moment in Shanghai.
std::string shanghaiDay(int64_t millis) {
  // Integer division cuts towards zero, so moments before 1970 need the second form to round down:
  // a shifted value of -1 must give day -1, not 0.
  const int64_t days = (millis + kShanghaiMillis) >= 0 ? (millis + kShanghaiMillis) / kDayMillis
                                                       : ((millis + kShanghaiMillis) - kDayMillis + 1) / kDayMillis;
  // Civil date from days since 1970 (proleptic Gregorian).
  const int64_t z = days + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Takes out the leap days before dividing by 365. Day 20522 gives doe 9505, yoe 26, doy 9 and mp
  // 0, which stands for March, and so 2026-03-10.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  const int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  char text[64];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld", static_cast<long long>(y), static_cast<long long>(m),
                static_cast<long long>(d));
  return text;
}

// Every "/Day(@N)/" (N days from today) and "/Day(M)/" (M milliseconds) in
// the text written as that day.
std::string withDayTexts(std::string s) {
  size_t at = 0;
  while ((at = s.find("/Day(", at)) != std::string::npos) {
    const size_t close = s.find(")/", at);
    if (close == std::string::npos) break;
    const std::string inner = s.substr(at + 5, close - at - 5);
    const bool relative = !inner.empty() && inner[0] == '@';
    char* end = nullptr;
    const long long n = std::strtoll(inner.c_str() + (relative ? 1 : 0), &end, 10);
    // Either no digit was read or something follows the number. Such a text stays as it is, and
    // the search goes on behind it so that it is not found again.
    if (end == inner.c_str() + (relative ? 1 : 0) || *end != '\0') {
      at = close;
      continue;
    }
    const std::string day = shanghaiDay(relative ? todayMidnightMillis() + n * kDayMillis : n);
    s.replace(at, close + 2 - at, day);
    at += day.size();
  }
  return s;
}

}  // namespace

// Walks objects and arrays to their full depth and leaves keys alone. "/Day(" is handled anywhere
// in a text, while "/Date(@N)/" must be the whole text.
void datesFromToday(nlohmann::json& j) {
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    if (s.find("/Day(") != std::string::npos) {
      j = withDayTexts(s);
      return;
    }
    // Ten characters is the shortest full form, "/Date(@1)/". A date without the @ is already a
    // fixed moment and stays.
    if (s.rfind("/Date(@", 0) != 0 || s.size() < 10 || s.compare(s.size() - 2, 2, ")/") != 0) return;
    const long days = std::strtol(s.c_str() + 7, nullptr, 10);
    // Gives 18:00 of the day, the hour taskDayMillis also uses. On 2026-03-10, "/Date(@1)/"
    // becomes "/Date(1773223200000)/".
    j = "/Date(" + std::to_string(todayMidnightMillis() + days * kDayMillis + 18 * 3600000) + ")/";
  } else if (j.is_structured()) {
    for (auto& v : j) datesFromToday(v);
  }
}

// Returns the archive's bytes, or the empty text when the temporary file cannot be created. The
// file prefix must differ from that of zipEntryNames, since both counters start at 0.
std::string makeZip(const std::vector<std::pair<std::string, std::string>>& entries) {
  static std::atomic<int> counter{0};
  const auto file = std::filesystem::temp_directory_path() /
                    ("portal-package-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".zip");
  zipFile zf = zipOpen64(file.c_str(), APPEND_STATUS_CREATE);
  if (!zf) return "";
  for (const auto& [name, bytes] : entries) {
    // Method and level 0 store the entry uncompressed. A failure here ends the loop, and the
    // entries written so far remain.
    if (zipOpenNewFileInZip64(zf, name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0) != ZIP_OK) break;
    zipWriteInFileInZip(zf, bytes.data(), static_cast<unsigned>(bytes.size()));
    zipCloseFileInZip(zf);
  }
  // Closing writes the zip's central directory, so the file can be read back only after this.
  zipClose(zf, nullptr);
  std::ifstream in(file, std::ios::binary);
  std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::error_code ec;
  std::filesystem::remove(file, ec);
  return out;
}

void serveDemoAttachments(PortalServer& server) {
  // The office home of a local run offers the project module.
  nlohmann::json services = server.fixture("api/service/list.html");
  if (services.is_object() && services.contains("$pages") && services["$pages"].contains("default")) {
    services["$pages"]["default"]["data"].push_back(
        // The fixtures' own address, which start() moves to the server's.
        {{"id", "s4"}, {"iconurl", "http://127.0.0.1:8180/pictures/icon_task.png"}, {"appcode", "task"},
         {"serviceName", "任务"}, {"enName", "Tasks"},
         {"briefIntro", "任务板"}, {"enbriefIntro", "Task board"}, {"lastMsgTime", 1767225600000LL}, {"count", 0},
         {"appType", 1}, {"appUrl", "zozazez://tasktab"}, {"orderNo", 4}, {"welcomeMsg", ""}});
    // services is a separate value, so the added entry takes effect only once it is set back.
    server.setFixture("api/service/list.html", services);
  }
  // Each package holds "document.json", the entry the upload checks ask for. title goes into the
  // JSON unescaped, so it must hold no quote or backslash.
  const auto package = [](const std::string& title, const std::string& text) {
    return makeZip({{title + ".txt", text}, {"document.json", "{\"title\":\"" + title + "\"}"}});
  };
  server.setFile("/files/draft.zip", package("初稿", "销售部季度数据初稿"));
  server.setFile("/files/doc-1.zip", package("员工手册", "第一章 总则"));
  server.setFile("/files/doc-2.zip", package("报销制度", "第一条 报销范围"));
  server.setFile("/files/final.zip", package("定稿", "季度经营报告定稿"));
  server.setFile("/files/slow.zip", package("大文件", std::string(64 * 1024, 'x')));
  // The behaviour is tied to the file by path alone, so both calls must name the same one.
  server.setBehavior("/files/slow.zip", Behavior::make(Behavior::Kind::Fixture, {}, 1500));
  server.setFile("/files/dropped.zip", package("断开", "never arrives"));
  server.setBehavior("/files/dropped.zip", Behavior::make(Behavior::Kind::Drop));
}

}  // namespace portalserver
