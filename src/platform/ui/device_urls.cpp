#include "platform/ui/device_urls.h"

#include <cctype>

#include "platform/installed_applications.h"
#include "platform/telephone.h"
#include "platform/ui/application.h"

namespace platform::ui {

namespace {

bool isWebAddress(const std::string& url) {
  const size_t colon = url.find(':');
  if (colon == std::string::npos) return false;
  std::string scheme = url.substr(0, colon);
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return scheme == "http" || scheme == "https";
}

}  // namespace

bool deviceCanOpenURL(const std::string& url) {
  if (Telephone::isPhoneAddress(url)) return Telephone::shared().canCall();
  if (isWebAddress(url)) return true;
  return InstalledApplications::shared().canOpenURL(url);
}

bool deviceOpenURL(const std::string& url) {
  if (Telephone::isPhoneAddress(url)) return Telephone::shared().dial(url);
  // Other applications are not launched here: the address is recorded and
  // taken, as before a handler was installed.
  return true;
}

void installDeviceUrlHandlers() {
  auto& app = Application::shared();
  app.canOpenURLHandler = deviceCanOpenURL;
  app.urlHandler = deviceOpenURL;
}

}  // namespace platform::ui
