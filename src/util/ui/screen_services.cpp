/*
 * Keeps the one ScreenServices object that the screen helpers share and supplies its default
 * answers through StringUtil and the application's URL opening. The object is created on first
 * request unless one was installed before, and a mutex guards both paths.
 */
#include "util/ui/screen_services.h"

#include <mutex>

#include "platform/ui/application.h"
#include "util/StringUtil.h"

namespace util::ui {

namespace {
std::mutex g_mutex;
std::shared_ptr<ScreenServices> g_services;
}  // namespace

bool ScreenServices::isNetworkOK() { return StringUtil::isNetworkOK(); }

std::string ScreenServices::logoFilePath(const std::string& empId, const std::string& logo) {
  return StringUtil::getLogoFilePathByAndLogo(empId, logo);
}

std::string ScreenServices::microLogoFilePath(const std::string& empId, const std::string& logo) {
  return StringUtil::getMicroLogoFilePathByAndLogo(empId, logo);
}

void ScreenServices::downloadUserLogo(const std::string& empId, const std::string& logo) {
  StringUtil::downloadUserLogoAndLogoAndNeedSaveUrl(empId, logo, false);
}

void ScreenServices::callNumber(const std::string& number) {
  platform::ui::Application::shared().openURL("tel:" + number);
}

std::shared_ptr<ScreenServices> screenServices() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_services) g_services = std::make_shared<ScreenServices>();
  // The caller gets its own reference, so services replaced during a call stay alive until that
  // caller lets go.
  return g_services;
}

// After a null pointer is stored, the next screenServices() call builds a fresh default object.
void setScreenServices(std::shared_ptr<ScreenServices> services) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_services = std::move(services);
}

std::string localized(const std::string& key) {
  std::string text = StringUtil::getLocalizableString(key);
  return text.empty() ? key : text;
}

std::string appName() { return StringUtil::getAppName(); }

}  // namespace util::ui
