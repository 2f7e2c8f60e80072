#include "app/portal_start.h"

#include <cstdio>
#include <filesystem>

#include "app/console.h"
#include "app/im_session_entry.h"
#include "platform/atomic_file.h"
#include "platform/deployment_settings.h"
#include "util/StringUtil.h"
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
  platform::DeploymentSettings::setCurrent(std::move(settings));
}

void installPortal(const Options& options) {
  if (!options.serverKey.empty()) {
    // A server of one's own (the test server) brings its own public key.
    std::error_code ec;
    std::filesystem::create_directories(StringUtil::getHomeDir(), ec);
    auto key = platform::readWholeFile(options.serverKey);
    if (!key || !platform::writeFileAtomically(std::filesystem::path(StringUtil::getHomeDir()) / "rsa_public.key", *key)) {
      std::fprintf(stderr, "tormi: cannot use the server key %s\n", options.serverKey.c_str());
    }
  }
  imEntrySlot() = std::make_shared<ImSessionEntry>();
  shell::ImEntry::install(imEntrySlot());
  setConsoleRootFactory([] { return shell::makePortalRoot(); });
}

void closePortal(std::ostream& out) {
  if (!imEntrySlot()) return;
  imEntrySlot()->shutdown(out);
  shell::ImEntry::install(nullptr);
  imEntrySlot().reset();
}

}  // namespace app
