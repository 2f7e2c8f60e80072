#include "shell/shell_portal_context.h"

#include <memory>

#include "NetWorks/portal_context.h"
#include "shell/app_config.h"
#include "shell/office_data_manager.h"
#include "shell/portal_config.h"
#include "shell/rez_account.h"

namespace shell {
namespace {

class ShellPortalContext : public networks::PortalContext {
 public:
  std::optional<std::string> vid() override {
    auto v = REZAAccountManager::sharedInstance().account()->vid;
    return v && !v->empty() ? v : std::nullopt;
  }
  std::optional<std::string> loginName() override {
    return REZAAccountManager::sharedInstance().account()->loginName;
  }
  nlohmann::json& cookies() override { return REZAAccountManager::sharedInstance().account()->cookies; }
  void userLogout() override { REZAAccountManager::sharedInstance().userLogout(); }
  int apiAddressType() override { return REZAConfigManager::sharedInstance().apiAddressType; }
  std::string pushToken() override { return AppConfig::sharedInstance().pushToken(); }
  std::string imei() override { return AppConfig::sharedInstance().imei(); }
  std::string stringClientVersion() override { return AppConfig::sharedInstance().stringClientVersion(); }
  std::string clientVersionBuild() override { return AppConfig::sharedInstance().bundleVersion(); }
  std::string systemVersion() override { return AppConfig::sharedInstance().systemVersion(); }
  std::string systemName() override { return AppConfig::sharedInstance().systemName(); }
  std::string platformString() override { return AppConfig::sharedInstance().platformString(); }
  std::string resolutionString() override { return AppConfig::sharedInstance().resolutionString(); }
  int apiVersion() override { return AppConfig::sharedInstance().apiVersion(); }
  void didLocalLogout() override { OfficeDataManager::sharedInstance().clearData(); }
};

}  // namespace

void installPortalContext() { networks::PortalContext::install(std::make_shared<ShellPortalContext>()); }

}  // namespace shell
