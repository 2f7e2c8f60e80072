#include "portal-server/task_reports.h"

#include <minizip/unzip.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace portalserver {

bool isTaskReportWithFile(const std::string& path) {
  for (const char* p : {"taskForFillOverAddFile.do", "taskForOnTimeAddFile.do"}) {
    const std::string s(p);
    if (path.size() >= s.size() && path.compare(path.size() - s.size(), s.size(), s) == 0) return true;
  }
  return false;
}

std::optional<std::vector<std::string>> zipEntryNames(const std::string& bytes) {
  static std::atomic<int> counter{0};
  const auto file = std::filesystem::temp_directory_path() /
                    ("portal-report-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".zip");
  {
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::optional<std::vector<std::string>> names;
  if (unzFile uf = unzOpen64(file.c_str())) {
    names.emplace();
    for (int rc = unzGoToFirstFile(uf); rc == UNZ_OK; rc = unzGoToNextFile(uf)) {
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

}  // namespace portalserver
