// Which plug-in class answers a web name. The names come from the
// container's configuration file beside the executable
// ("hybrid/config.json" in the resources: {"plugins": {"Echo":
// "EchoPlugin", ...}}); the classes register their factories by class name.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "hybrid/bridge/hybrid_plugin.h"

namespace hybrid {

class PluginRegistry {
 public:
  using Factory = std::function<std::unique_ptr<HybridPlugin>()>;
  static PluginRegistry& shared();

  void registerPluginClass(const std::string& className, Factory factory);
  // The class of a web name, from the configuration file (read on first use).
  std::optional<std::string> classForWebName(const std::string& webName);
  std::unique_ptr<HybridPlugin> make(const std::string& className) const;
  // Reads the configuration file again (tests).
  void reload();

 private:
  std::map<std::string, Factory> factories_;
  std::optional<std::map<std::string, std::string>> names_;
};

// Registers the application's plug-ins (idempotent).
void registerApplicationPlugins();

}  // namespace hybrid
