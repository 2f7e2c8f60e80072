/*
 * Binds each plug-in name to a factory for its class in the shared registry. No plug-in is
 * constructed here; the registry receives only functions that can make one. Repeated calls of the
 * entry point change nothing after the first that completes.
 */
#include "hybrid/bridge/plugin_registry.h"
#include "hybrid/map/map_plugin.h"
#include "hybrid/plugins/database_plugin.h"
#include "hybrid/plugins/halvern_plugin.h"
#include "hybrid/plugins/home_path_plugin.h"
#include "hybrid/plugins/image_plugin.h"
#include "hybrid/plugins/photograph_plugin.h"
#include "hybrid/plugins/qr_code_plugin.h"
#include "hybrid/plugins/record_plugins.h"
#include "hybrid/plugins/simple_plugins.h"

namespace hybrid {

namespace {
template <typename T>
void add(PluginRegistry& r, const char* name) {
  // The lambda captures nothing, and every call of it makes a fresh object owned by the caller.
  r.registerPluginClass(name, [] { return std::make_unique<T>(); });
}
}  // namespace

void registerApplicationPlugins() {
  // A local static is initialised once, even when threads race here; were a registration to throw,
  // the next call would start the list again.
  static const bool done = [] {
    PluginRegistry& r = PluginRegistry::shared();
    add<EchoPlugin>(r, "EchoPlugin");
    add<AppInfoPlugin>(r, "AppInfoPlugin");
    add<LoginPlugin>(r, "LoginPlugin");
    add<MakeCallPlugin>(r, "MakeCallPlugin");
    add<NaviPlugin>(r, "NaviPlugin");
    add<MotionPlugin>(r, "MotionPlugin");
    add<HalvernPlugin>(r, "HalvernPlugin");
    add<DatabasePlugin>(r, "DatabasePlugin");
    add<HomePathPlugin>(r, "HomePathPlugin");
    add<QRCodePlugin>(r, "QRCodePlugin");
    add<PhotographPlugin>(r, "PhotographPlugin");
    add<ImagePlugin>(r, "ImagePlugin");
    add<RecordPlugin>(r, "RecordPlugin");
    add<VideoPlayerPlugin>(r, "VideoPlayerPlugin");
    add<MapPlugin>(r, "MapPlugin");
    return true;
  }();
  (void)done;
}

}  // namespace hybrid
