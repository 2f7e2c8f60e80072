// Finding files in a folder tree: by name, by extension, or all of them.
#include "Utils/folder_search.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/bundle.h"
#include "platform/console_log.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

namespace {

std::string lowerExtension(const fs::path& p) {
  std::string e = p.extension().string();
  if (!e.empty() && e[0] == '.') e.erase(0, 1);
  std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return std::tolower(c); });
  return e;
}

}  // namespace

namespace utils {

std::optional<std::string> pathForItemNamedInFolder(const std::string& name,
                                                    const std::string& folder) {
  std::error_code ec;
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
  std::string want = lowerExtension(fs::path("x." + extension));
  std::vector<std::string> out;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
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

}  // namespace utils
