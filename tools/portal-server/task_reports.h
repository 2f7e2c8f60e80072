// What the portal checks of a task report with attachments: the file part
// "filename" must be a zip archive that opens and holds the report's
// manifest "document.json". The entries found are recorded.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace portalserver {

// True for the report and new-task paths that carry an archive.
bool isTaskReportWithFile(const std::string& path);
// The entry names of the archive bytes, or nothing when they are no zip.
std::optional<std::vector<std::string>> zipEntryNames(const std::string& bytes);
// The refusal for a report whose archive is missing or broken (nothing when
// it is sound); fills the entries found.
std::optional<nlohmann::json> refuseTaskReport(const std::string& path, const std::optional<std::string>& archive,
                                               std::vector<std::string>& entries);

// The demo's task dates stay near today: every text "/Date(@N)/" becomes
// the server's date text of today's 18:00 in Asia/Shanghai plus N days,
// and "/Day(@N)/" (or "/Day(M)/", M milliseconds) within a text becomes
// that day written "yyyy-MM-dd".
void datesFromToday(nlohmann::json& answer);

// A zip archive of stored entries (name, bytes), as the document packages
// the portal serves for download.
std::string makeZip(const std::vector<std::pair<std::string, std::string>>& entries);
// The demo of a local run: the project module on the office home, and the
// task attachments at their download addresses (two packages served whole,
// one served after a delay and one whose connection drops).
class PortalServer;
void serveDemoAttachments(PortalServer& server);

}  // namespace portalserver
