/*
 * Makes names into single path components through utils::safeFileName, which documentZipPath()
 * applies before joining the id to its folder.
 */
#include "NetWorks/file_names.h"

#include "Utils/safe_file_name.h"
#include "platform/paths.h"

namespace networks {

std::string safeFileName(const std::string& name) { return utils::safeFileName(name); }

std::filesystem::path documentZipPath(const std::string& documentId) {
  return platform::Paths::documentsFolder() / "zip" / safeFileName(documentId);
}

}  // namespace networks
