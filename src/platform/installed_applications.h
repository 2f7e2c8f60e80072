// The other applications on the device, as the application can see them:
// which are installed (by their URL scheme, "weixin", "mqq", "sinaweibo",
// "baidumap", "iosamap", "comgooglemaps" ...), fed by tests and the console's
// `installed NAME`. What the application opens is logged by
// platform::ui::Application::openURL.
#pragma once

#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace platform {

class InstalledApplications {
 public:
  static InstalledApplications& shared();

  // Friendly names ("wechat", "qq", "weibo", "baidu", "gaode", "google")
  // stand for their schemes; any other name is taken as a scheme.
  static std::string schemeForName(const std::string& name);
  // The address's scheme in lower case ("TEL://1" -> "tel"); empty when it
  // has none.
  static std::string schemeOf(const std::string& url);

  void install(const std::string& name);
  void uninstall(const std::string& name);
  bool isInstalled(const std::string& name) const;
  // Whether an installed application answers the address's scheme.
  bool canOpenURL(const std::string& url) const;
  std::vector<std::string> installed() const;
  void reset();

 private:
  mutable std::mutex mutex_;
  std::set<std::string> schemes_;
};

}  // namespace platform
