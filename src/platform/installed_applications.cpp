/*
 * Keeps a process-wide, mutex-guarded set of lower-case URL schemes and answers whether an address
 * could be opened. Names go through schemeForName both when stored and when looked up, so a
 * friendly name and its scheme meet in the same entry.
 */
#include "platform/installed_applications.h"

#include <algorithm>
#include <map>

namespace platform {

InstalledApplications& InstalledApplications::shared() {
  static InstalledApplications apps;
  return apps;
}

std::string InstalledApplications::schemeForName(const std::string& name) {
  static const std::map<std::string, std::string> kAliases = {
      {"wechat", "weixin"}, {"qq", "mqq"},       {"weibo", "sinaweibo"},
      {"baidu", "baidumap"}, {"gaode", "iosamap"}, {"google", "comgooglemaps"}};
  std::string lower = name;
  // The unsigned char parameter matters: std::tolower is undefined for negative char values.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  // "WeChat" becomes "wechat" and then "weixin". No alias target is itself an alias, so passing a
  // scheme through again changes nothing.
  auto it = kAliases.find(lower);
  return it == kAliases.end() ? lower : it->second;
}

void InstalledApplications::install(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  schemes_.insert(schemeForName(name));
}

void InstalledApplications::uninstall(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  schemes_.erase(schemeForName(name));
}

bool InstalledApplications::isInstalled(const std::string& name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return schemes_.count(schemeForName(name)) > 0;
}

std::string InstalledApplications::schemeOf(const std::string& url) {
  const size_t colon = url.find(':');
  if (colon == std::string::npos || colon == 0) return {};
  std::string scheme = url.substr(0, colon);
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  return scheme;
}

bool InstalledApplications::canOpenURL(const std::string& url) const {
  const std::string scheme = schemeOf(url);
  // isInstalled takes mutex_, which is not recursive, so it must not be held here.
  return !scheme.empty() && isInstalled(scheme);
}

std::vector<std::string> InstalledApplications::installed() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return {schemes_.begin(), schemes_.end()};
}

void InstalledApplications::reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  schemes_.clear();
}

}  // namespace platform
