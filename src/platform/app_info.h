// Facts about the running application (name, version, identifier): read
// once from the bundle's "Info.json", with built-in defaults.
#pragma once

#include <string>

namespace platform {

struct AppInfo {
  std::string displayName = "Quendal";  // CFBundleDisplayName
  std::string shortVersion = "1.0.0";   // CFBundleShortVersionString
  std::string bundleIdentifier = "com.tormi.office";  // CFBundleIdentifier

  // The facts of the bundle's Info.json (defaults for missing keys or file).
  static const AppInfo& current();
  // Re-reads Info.json (after Bundle::setResourcePath in tests).
  static void reload();
};

}  // namespace platform
