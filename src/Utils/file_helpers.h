// Fixed working folders of the portal, finding files by name or extension,
// and the two small text logs ("log.txt" and "webServiceLog.txt" in the
// caches folder). Each log starts over once it passes a tenth of a MiB.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform::ui {
class Label;
class ViewController;
}  // namespace platform::ui

class PathManager {
 public:
  static PathManager& shareManager();
  std::string multipleImagePath();
  std::string barcodeImagePath();
  std::string databaseImagePath();
  std::string recordVideoPath();
};

class OATool {
 public:
  static std::string getUserIconPathDirectory();
  static std::string getRebellionImagePathDirectory();

  // The navigation-bar title look: bold 20-point white centred text on a
  // clear background with a black shadow one point down.
  static void setNavigationTitleLabel(const std::string& title, platform::ui::Label& label);
  // A back button of the image "nav_icon_back" as the screen's left bar
  // item; a tap (touch-up inside) runs the action.
  static void setNavigationBackButtonMethodSelf(platform::ui::ViewController& screen,
                                                std::function<void()> action);
};

namespace utils {
std::optional<std::string> pathForItemNamedInFolder(const std::string& name,
                                                    const std::string& folder);
std::optional<std::string> pathForDocumentNamed(const std::string& name);
std::optional<std::string> pathForBundleDocumentNamed(const std::string& name);
std::vector<std::string> filesInFolder(const std::string& folder);
std::vector<std::string> pathsForItemsMatchingExtensionInFolder(const std::string& extension,
                                                                const std::string& folder);
std::vector<std::string> pathsForDocumentsMatchingExtension(const std::string& extension);
std::vector<std::string> pathsForBundleDocumentsMatchingExtension(const std::string& extension);
// Sets the "user.skip_backup" extended attribute where the file system has
// them; false for a missing file. Takes a file URL or a plain path.
bool addSkipBackupAttributeToItemAtURL(const std::string& url);
}  // namespace utils

class LogManage {
 public:
  static void writeToLog(const std::optional<std::string>& text);
  // Secrets are redacted first (see utils::redactSecrets).
  static void writeWebServiceToLog(const std::optional<std::string>& text);
  static std::string stringFromDate(int64_t millis);
};
