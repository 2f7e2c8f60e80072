// The application's shipped resources: the resources folder and the
// localised ".strings" tables in its language folders ("zh-Hans.lproj",
// "en.lproj").
#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

class Bundle {
 public:
  static Bundle& main();

  // The resources folder: the one set here, else $TORMI_RESOURCES, else a
  // "resources" folder beside the executable or up to four levels above it,
  // else the source tree's folder this build was made from.
  std::filesystem::path resourcePath();
  void setResourcePath(const std::filesystem::path& path);

  // <resources>/<name>.<ext>, or empty when there is no such file.
  std::filesystem::path pathForResource(const std::string& name, const std::string& ext,
                                        const std::string& subfolder = "");

  // The text for key in table of language ("" = the preferred language);
  // the key itself when no table has it.
  std::string localizedString(const std::string& key, const std::string& table = "Localizable",
                              const std::string& language = "");

  // The "language: key" of every key asked for that its table did not
  // have, in the order first asked (tests look for raw keys on screens).
  std::vector<std::string> missingKeys();
  void clearMissingKeys();

  // The preferred language folder name without ".lproj" (default "zh-Hans").
  std::string preferredLanguage();
  void setPreferredLanguage(const std::string& language);

 private:
  const std::map<std::string, std::string>& tableLocked(const std::string& language,
                                                        const std::string& table);

  std::mutex mutex_;
  std::filesystem::path resources_;
  std::string language_ = "zh-Hans";
  std::map<std::pair<std::string, std::string>, std::map<std::string, std::string>> tables_;
  std::vector<std::string> missing_;
};

}  // namespace platform
