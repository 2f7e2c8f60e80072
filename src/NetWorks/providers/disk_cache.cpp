/*
 * Stores JSON values as one file per key. The three operations find the file through fileFor(), so
 * changing the digest or the folder name makes values already stored unreachable.
 */
#include "NetWorks/providers/disk_cache.h"

#include <filesystem>

#include "Utils/string_helpers.h"
#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "platform/checked_numbers.h"
#include "platform/json_text.h"

namespace networks {
namespace {
std::filesystem::path fileFor(const std::string& key) {
  return platform::Paths::cachesFolder() / "PortalDiskCache" / utils::md5(key);
}
}  // namespace

DiskCache& DiskCache::sharedCache() {
  static DiskCache cache;
  return cache;
}

bool DiskCache::setObjectForKey(const nlohmann::json& value, const std::string& key) {
  const std::filesystem::path path = fileFor(key);
  std::error_code ec;
  // The error is not looked at here: without the folder the write below fails and returns false.
  std::filesystem::create_directories(path.parent_path(), ec);
  return platform::writeFileAtomically(path, platform::dumpReplacing(value));
}

std::optional<nlohmann::json> DiskCache::objectForKey(const std::string& key) const {
  std::optional<std::string> text = platform::readWholeFile(fileFor(key));
  if (!text) return std::nullopt;
  nlohmann::json j = platform::parseJsonText(*text);
  // Text that does not parse counts as absent, whereas a stored JSON null comes back as a value.
  if (j.is_discarded()) return std::nullopt;
  return j;
}

void DiskCache::removeObjectForKey(const std::string& key) {
  std::error_code ec;
  // The error_code form does not throw, and a missing file is no error.
  std::filesystem::remove(fileFor(key), ec);
}

}  // namespace networks
