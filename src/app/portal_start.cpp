#include "app/portal_start.h"

#include "Conv/list/contact_view_controller.h"

#include <cstdio>
#include <filesystem>

#include "app/console.h"
#include "app/im_login_setup.h"
#include "app/im_session_entry.h"
#include "org/new_org_view_controller.h"
#include "platform/notification_center.h"
#include "platform/atomic_file.h"
#include "platform/deployment_settings.h"
#include "NetWorks/http/image_fetcher.h"
#include "hybrid/hybrid_pages.h"
#include "office/office_pages.h"
#include "office/addressbook/a_book_view_controller.h"
#include "hybrid/page_fetcher.h"
#include "office/tasks/task_pages.h"
#include "platform/ui/web_view.h"
#include "util/StringUtil.h"
#include "util/http_fetch.h"
#include "shell/office_tab_view_controller.h"
#include "shell/portal_root.h"

namespace app {

namespace {
std::shared_ptr<ImSessionEntry>& imEntrySlot() {
  static std::shared_ptr<ImSessionEntry> entry;
  return entry;
}
}  // namespace

void applyPortalSettings(const Options& options) {
  platform::DeploymentSettings settings = platform::DeploymentSettings::current();
  if (!options.portal.empty()) {
    for (const char* environment : {"production", "test", "development", "intranet"}) {
      settings.portalBaseUrls[environment] = options.portal;
    }
    // The login's secure base too: a local portal speaks one protocol.
    settings.raw["portal_https_base_url"] = options.portal;
  }
  if (!options.accessHost.empty()) {
    settings.imHost = options.accessHost;
    settings.imPort = options.accessPort;
  }
  if (options.filePort != 0) settings.raw["im_file_port"] = options.filePort;
  if (!options.deviceNetworks.empty()) {
    settings.raw["wifi_probe_url"] = options.deviceNetworks + "/probe";
    settings.raw["wifi_gateway_url"] = options.deviceNetworks;
    settings.raw["wifi_portal_host"] = "127.0.0.1";
    settings.raw["indoor_server_url"] = options.deviceNetworks;
  }
  platform::DeploymentSettings::setCurrent(std::move(settings));
}

void installPortal(const Options& options) {
  // A server of one's own (the test server) brings its own public key.
  installServerKey(options);
  imEntrySlot() = std::make_shared<ImSessionEntry>();
  shell::ImEntry::install(imEntrySlot());
  setConsoleRootFactory([] { return shell::makePortalRoot(); });
  installImTabs();
  installWebLoader();
  office::installTaskPages();
}

void installWebLoader() {
  // Web pages come over the portal's HTTP stack (its cookies, certificate
  // checks on, redirects hop by hop) and open in the hybrid page host;
  // local files are read as the web view reads them by itself.
  hybrid::installHybridPages();
  networks::installImageFetcher();
  office::installOfficePages();
  addressbook::installAddressBookPages();
  platform::ui::WebView::setLoader([](const std::string& url) -> std::optional<std::string> {
    const std::string file = "file://";
    if (url.rfind(file, 0) != 0) return std::nullopt;
    return platform::readWholeFile(url.substr(file.size()));
  });
}

void installImTabs() {
  // The IM's screens in the portal's tab shell: the conversation list on
  // tab 1, the directory on tab 2.
  QZOfficeTabViewController::setImTabFactory([](int index) -> std::shared_ptr<platform::ui::ViewController> {
    if (index == 1) return std::make_shared<contactViewController>();
    if (index != 2) return nullptr;
    return std::make_shared<NewOrgViewController>();
  });
  // A chat that the directory, a card or a picker hands over is shown by
  // the chats tab, which the shell then selects.
}

void closePortal(std::ostream& out) {
  if (!imEntrySlot()) return;
  imEntrySlot()->shutdown(out);
  shell::ImEntry::install(nullptr);
  imEntrySlot().reset();
  platform::ui::WebView::setLoader(nullptr);
  hybrid::uninstallPageFetcher();
  networks::uninstallImageFetcher();
}

}  // namespace app
