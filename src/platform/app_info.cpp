/*
 * Loads the application's facts from the bundle's Info.json into one process-wide record on first
 * use and hands out references to it. One mutex guards both the lookup and the replacement.
 */
#include "platform/app_info.h"

#include <fstream>
#include <mutex>

#include <nlohmann/json.hpp>
#include <iterator>

#include "platform/bundle.h"
#include "platform/json_text.h"

namespace platform {
namespace {

std::mutex& infoMutex() {
  static std::mutex m;
  return m;
}

AppInfo readInfo() {
  AppInfo info;
  const auto path = Bundle::main().pathForResource("Info", "json");
  if (path.empty()) return info;
  std::ifstream in(path);
  const nlohmann::json j = platform::parseJsonText(std::string(std::istreambuf_iterator<char>(in), {}));
  if (!j.is_object()) return info;
  // A key that is missing or not a string leaves the default, so a numeric version 2 still gives
  // "1.0.0".
  auto text = [&](const char* key, std::string& field) {
    auto it = j.find(key);
    if (it != j.end() && it->is_string()) field = it->get<std::string>();
  };
  text("CFBundleDisplayName", info.displayName);
  text("CFBundleShortVersionString", info.shortVersion);
  text("CFBundleIdentifier", info.bundleIdentifier);
  return info;
}

AppInfo& stored() {
  static AppInfo info = readInfo();
  return info;
}

}  // namespace

const AppInfo& AppInfo::current() {
  std::lock_guard<std::mutex> lock(infoMutex());
  return stored();
}

void AppInfo::reload() {
  std::lock_guard<std::mutex> lock(infoMutex());
  // Assigned in place, so references from current() stay valid and show the new values.
  stored() = readInfo();
}

}  // namespace platform
