/*
 * Turns a web name into a plug-in object in two steps: classForWebName finds the class name in the
 * bundled configuration, and make calls the factory registered under that name. A name missing
 * from either table yields nothing.
 */
#include "hybrid/bridge/plugin_registry.h"

#include "platform/bundle.h"
#include "platform/debug_log.h"
#include "platform/atomic_file.h"
#include "platform/json_text.h"

namespace hybrid {

PluginRegistry& PluginRegistry::shared() {
  static PluginRegistry registry;
  return registry;
}

void PluginRegistry::registerPluginClass(const std::string& className, Factory factory) {
  // Registering a name again replaces its factory.
  factories_[className] = std::move(factory);
}

void PluginRegistry::reload() { names_.reset(); }

std::optional<std::string> PluginRegistry::classForWebName(const std::string& webName) {
  if (!names_) {
    // Made before the file is read, so a missing or malformed file leaves an empty map and is not
    // read again until reload.
    names_.emplace();
    const auto path = platform::Bundle::main().pathForResource("config", "json", "hybrid");
    auto text = platform::readWholeFile(path);
    const nlohmann::json config = text ? platform::parseJsonText(*text) : nlohmann::json();
    if (config.is_object() && config.contains("plugins") && config["plugins"].is_object()) {
      for (auto it = config["plugins"].begin(); it != config["plugins"].end(); ++it) {
        if (it.value().is_string()) (*names_)[it.key()] = it.value().get<std::string>();
      }
    } else {
      platform::debugLog("hybrid: no plug-in names in %s", path.string().c_str());
    }
  }
  auto it = names_->find(webName);
  if (it == names_->end()) return std::nullopt;
  return it->second;
}

std::unique_ptr<HybridPlugin> PluginRegistry::make(const std::string& className) const {
  auto it = factories_.find(className);
  return it == factories_.end() ? nullptr : it->second();
}

}  // namespace hybrid
