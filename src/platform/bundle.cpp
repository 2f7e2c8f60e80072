/*
 * Finds the resources folder and looks up localised strings in it. The folder is resolved on first
 * use and remembered; string tables are loaded on demand and cached by language and table name. A
 * lookup that fails returns the key and records it once. One mutex guards the folder, the cache,
 * the language and the list of misses.
 */
#include "platform/bundle.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/atomic_file.h"
#include "platform/debug_log.h"
#include "platform/paths.h"
#include "platform/strings_file.h"

#ifndef ORVIX_DEFAULT_RESOURCES_DIR
#define ORVIX_DEFAULT_RESOURCES_DIR ""
#endif

namespace platform {

Bundle& Bundle::main() {
  static Bundle* bundle = new Bundle();  // lives until exit
  return *bundle;
}

// Takes the mutex itself, so it must not be called with the lock held. An empty resources_ means
// not resolved yet, and setting an empty path therefore starts the search again.
std::filesystem::path Bundle::resourcePath() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!resources_.empty()) return resources_;
  if (const char* env = std::getenv("TORMI_RESOURCES"); env && *env) {
    resources_ = env;
    return resources_;
  }
  std::filesystem::path dir = Paths::executableFolder();
  for (int i = 0; i < 5 && !dir.empty(); ++i) {
    if (std::filesystem::is_directory(dir / "resources")) {
      resources_ = dir / "resources";
      return resources_;
    }
    // A root folder is its own parent, so the climb has to stop here.
    if (dir == dir.parent_path()) break;
    dir = dir.parent_path();
  }
  resources_ = ORVIX_DEFAULT_RESOURCES_DIR;
  return resources_;
}

void Bundle::setResourcePath(const std::filesystem::path& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  resources_ = path;
  // The cached tables came from the previous folder. The list of missing keys is kept.
  tables_.clear();
}

std::filesystem::path Bundle::pathForResource(const std::string& name, const std::string& ext,
                                              const std::string& subfolder) {
  auto dir = resourcePath();
  if (!subfolder.empty()) dir /= subfolder;
  auto p = dir / (ext.empty() ? name : name + "." + ext);
  return std::filesystem::is_regular_file(p) ? p : std::filesystem::path();
}

std::string Bundle::preferredLanguage() {
  std::lock_guard<std::mutex> lock(mutex_);
  return language_;
}

void Bundle::setPreferredLanguage(const std::string& language) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The cache needs no clearing, as the language is part of its key.
  language_ = language;
}

// Call with the mutex held and resources_ already resolved. The reference survives later
// insertions into the map, but not setResourcePath(), so it must not be used after unlocking.
const std::map<std::string, std::string>& Bundle::tableLocked(const std::string& language,
                                                              const std::string& table) {
  auto key = std::make_pair(language, table);
  auto it = tables_.find(key);
  if (it != tables_.end()) return it->second;
  std::map<std::string, std::string> loaded;
  auto file = resources_ / (language + ".lproj") / (table + ".strings");
  if (auto text = readWholeFile(file)) {
    std::string error;
    if (auto parsed = parseStringsFile(*text, &error)) {
      loaded = std::move(*parsed);
    } else {
      debugLog("Bundle: %s: %s\n", file.c_str(), error.c_str());
    }
  }
  // A table that is absent or fails to parse is cached as empty, so it is not read again for each
  // key.
  return tables_.emplace(key, std::move(loaded)).first->second;
}

std::string Bundle::localizedString(const std::string& key, const std::string& table,
                                    const std::string& language) {
  resourcePath();  // resolves the folder before the lock is taken below
  std::lock_guard<std::mutex> lock(mutex_);
  const auto& t = tableLocked(language.empty() ? language_ : language, table);
  auto it = t.find(key);
  if (it != t.end()) return it->second;
  // The table name is left out, so a key missing from two tables of one language is listed once.
  std::string miss = (language.empty() ? language_ : language) + ": " + key;
  if (std::find(missing_.begin(), missing_.end(), miss) == missing_.end()) missing_.push_back(std::move(miss));
  return key;
}

std::vector<std::string> Bundle::missingKeys() {
  std::lock_guard<std::mutex> lock(mutex_);
  return missing_;
}

void Bundle::clearMissingKeys() {
  std::lock_guard<std::mutex> lock(mutex_);
  missing_.clear();
}

}  // namespace platform

#undef ORVIX_DEFAULT_RESOURCES_DIR
