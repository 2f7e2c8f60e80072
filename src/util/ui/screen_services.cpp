#include "util/ui/screen_services.h"

#include <mutex>

#include "platform/bundle.h"
#include "platform/ui/application.h"

namespace util::ui {

namespace {
std::mutex g_mutex;
std::shared_ptr<ScreenServices> g_services;
}  // namespace

void ScreenServices::callNumber(const std::string& number) {
  platform::ui::Application::shared().openURL("tel://" + number);
}

std::shared_ptr<ScreenServices> screenServices() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_services) g_services = std::make_shared<ScreenServices>();
  return g_services;
}

void setScreenServices(std::shared_ptr<ScreenServices> services) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_services = std::move(services);
}

std::string localized(const std::string& key) { return platform::Bundle::main().localizedString(key); }

std::string appName() {
  auto& bundle = platform::Bundle::main();
  if (bundle.preferredLanguage() != "zh-Hans") return "Quendal";
  std::string name = bundle.localizedString("CFBundleDisplayName", "InfoPlist");
  return name == "CFBundleDisplayName" ? "Quendal" : name;
}

}  // namespace util::ui
