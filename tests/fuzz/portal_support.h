// What the portal's fuzz targets share: the portal's hosts on a closed
// loopback port, no network, and the page classes mapped, in a scratch home.
#pragma once

#include <string>

#include "NetWorks/server_info.h"
#include "fuzz_support.h"
#include "platform/bundle.h"
#include "shell/app_delegate.h"
#include "shell/hud.h"

namespace fuzzsupport {

inline void offlinePortal(const std::string& name) {
  scratchHome(name);
  platform::Bundle::main().setResourcePath(ORVIX_RESOURCES_DIR);
  networks::PortalHosts h;
  h.production = h.productionHttps = h.test = h.intranet = "http://127.0.0.1:9/tormi3v";
  h.newspaper = h.newspaperIntranet = "http://127.0.0.1:9/newspaper";
  h.cookieDomain = h.imageHostDomain = "127.0.0.1";
  ServerQZInfo::sharedInstance().setHosts(h);
  shell::setInternetReachable(false);
  AppDelegate app;
  app.mappingQZControllers();
  app.mappingOAControllers();
}

}  // namespace fuzzsupport
