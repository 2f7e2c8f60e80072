// The attachments a task form or a report sends, packed into one archive:
// the documents that are not on the device yet are fetched first (a form
// never goes out with an empty stand-in for one), then all of them are
// zipped with the description into the attachment folder.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace office {

// done(archive, "") once the archive lies at attachmentPath(archiveName);
// done(nothing, the message for the user) when a document could not be
// fetched ("附件下载失败") or the archive could not be written ("附件打包失败").
// Documents are {"title", "documentID", "downloadURL"} records; the archive
// is written whole, replacing an older one of the same name.
using AttachmentsPacked = std::function<void(std::optional<std::filesystem::path> archive, const std::string& failure)>;
void packAttachments(std::vector<nlohmann::json> documents, const std::string& archiveName,
                     const std::string& description, AttachmentsPacked done);

}  // namespace office
