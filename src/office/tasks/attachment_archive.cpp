/*
 * Works as a chain of callbacks: packAttachments lists the documents whose local file is absent,
 * archiveFetchMissing fetches these one by one, and its callback zips the whole list and writes
 * the result. The first failure ends the chain, and done then carries the message for that stage.
 * With nothing to fetch, the whole chain runs before packAttachments returns.
 */
#include "office/tasks/attachment_archive.h"

#include "Utils/qz_utils.h"
#include "office/tasks/file_fetch.h"
#include "platform/atomic_file.h"

namespace office {

namespace {
std::string archiveField(const nlohmann::json& record, const char* key) {
  return QZUtils::stringFromObject(QZUtils::member(record, key)).value_or("");
}

// The existence test and the download share this path, so a document fetched once is found by the
// next call.
std::filesystem::path localCopy(const nlohmann::json& document) {
  return attachmentPath(archiveField(document, "documentID") + ".zip");
}

// The documents not on the device, fetched one after the other; then
// whether all of them arrived.
void archiveFetchMissing(std::vector<nlohmann::json> missing, std::function<void(bool)> done) {
  if (missing.empty()) {
    done(true);
    return;
  }
  // The document leaves the list before the callback copies it, so each step passes on a shorter
  // list and the recursion ends.
  const nlohmann::json doc = missing.back();
  missing.pop_back();
  auto fetch = FileFetch::start(archiveField(doc, "downloadURL"), localCopy(doc),
                                [missing, done](FileFetch::Outcome o) {
                                  if (o != FileFetch::Outcome::Saved) {
                                    done(false);
                                    return;
                                  }
                                  archiveFetchMissing(missing, done);
                                });
  if (!fetch) done(false);
}
}  // namespace

void packAttachments(std::vector<nlohmann::json> documents, const std::string& archiveName,
                     const std::string& description, AttachmentsPacked done) {
  std::vector<nlohmann::json> missing;
  for (const auto& d : documents) {
    std::error_code ec;
    if (!std::filesystem::exists(localCopy(d), ec)) missing.push_back(d);
  }
  archiveFetchMissing(std::move(missing), [documents, archiveName, description, done](bool ok) {
    if (!ok) {
      done(std::nullopt, "附件下载失败");
      return;
    }
    std::vector<ZipDocumentRecord> records;
    // Built from the full list in the caller's order, not just from the documents fetched now.
    for (const auto& d : documents) records.push_back({archiveField(d, "documentID"), archiveField(d, "title")});
    const auto bytes = QZUtils::zipDocumentTaskNameTaskDes(records, archiveName, description);
    const auto archive = attachmentPath(archiveName);
    if (!bytes || !platform::writeFileAtomically(archive, *bytes)) {
      done(std::nullopt, "附件打包失败");
      return;
    }
    done(archive, "");
  });
}

}  // namespace office
