// Where the reader module's configuration lists, customisation pictures
// and working folders are: paths under the library folder and the
// resources, the page folder of a page picture by its name's prefix, and
// the lists read as dictionaries (shipped as JSON beside the resources).
// `Resources` finds the "Resources.bundle" folder among the resources.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

class Catalog {
 public:
  // A random UUID in upper case, 8-4-4-4-12.
  static std::string stringWithUUID();

  // The main bundle's information dictionary (its "Info" list); empty when
  // the bundle has none.
  static nlohmann::json getAppPlistInfo();
  static std::optional<nlohmann::json> getConfigureInfo();
  static std::optional<nlohmann::json> getPluginInfo();
  // "ReaderUIOptionsForiPhone5" on a 568-point-high phone screen, else
  // "ReaderUIOptions" (always on a tablet).
  static std::optional<nlohmann::json> getCustomizeUIInfo();

  static std::string getDataDirectory();
  static std::string getDownListFilePath();
  // Made when missing; nothing when it can be neither found nor made.
  static std::optional<std::string> getPublishingCoverCataLog();
  static bool createCoreFilePath(const std::string& folder);
  static bool getiTuneCoreFilePath(const std::string& folder) { return createCoreFilePath(folder); }

  static std::string pathOfMainBundle();
  static std::optional<std::string> pathOfBundle(const std::optional<std::string>& name);
  static std::optional<std::string> pathOfDir(const std::optional<std::string>& name);
  static std::string pathOfCustomizeUI();

  // The page folder of a page picture, by the first characters of its name.
  static std::string fileInDir(const std::string& name);
  // The picture's ".jpg" path when that file exists, else its ".png" path.
  static std::optional<std::string> buildCustomizeUIPath(const std::optional<std::string>& name);
  static std::string buildPathFileName(const std::string& folder, const std::string& fileName);
  static std::string buildCustomizeUIPathFileName(const std::string& folder, const std::string& fileName);

 private:
  static std::optional<nlohmann::json> readList(const std::string& name);
};

class Resources {
 public:
  static Resources& getInstance();
  // The folder of "Resources.bundle", or nothing when it is not there.
  std::optional<std::string> bundle() const;
};
