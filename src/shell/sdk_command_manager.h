// The command bus of "qzdo" links: "qzdo://SERVICE/OPERATION?ARG=..." runs
// an operation of a registered service. The operation's name is a selector
// ("open", "showTitle:message:"); each part before a ":" names the query
// parameter that becomes that argument. Nothing is registered by default,
// so every command link is swallowed; every failure is silent.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class SDKCommandService {
 public:
  virtual ~SDKCommandService() = default;
  virtual bool respondsToSelector(const std::string& selector) const = 0;
  // The arguments in the selector's order; an absent parameter is nullopt.
  virtual void performSelector(const std::string& selector, const std::vector<std::optional<std::string>>& args) = 0;
};

class SDKCommandManager {
 public:
  // A second registration under a name replaces the first; nullptr removes it.
  static void setServiceForKey(std::shared_ptr<SDKCommandService> service, const std::string& key);
  static std::map<std::string, std::shared_ptr<SDKCommandService>>& serviceConfig();

  bool URLisExecScheme(const std::string& url) const;
  bool URLAvailable(const std::string& url) const;
  void execURL(const std::string& url);
};
