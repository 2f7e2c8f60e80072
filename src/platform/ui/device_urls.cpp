#include "platform/ui/device_urls.h"

#include "platform/installed_applications.h"
#include "platform/telephone.h"
#include "platform/ui/application.h"

namespace platform::ui {

bool deviceCanOpenURL(const std::string& url) {
  if (Telephone::isPhoneAddress(url)) return Telephone::shared().canCall();
  const std::string scheme = InstalledApplications::schemeOf(url);
  if (scheme == "http" || scheme == "https") return true;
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
