/*
 * Runs a command link against a table of services shared by the whole process. The link's host
 * picks the service, and its decoded path without the leading slash is the selector. The
 * selector's parts are then looked up in the link's query to build the argument list, and the
 * service is called only when it says it answers that selector.
 */
#include "shell/sdk_command_manager.h"

#include "Utils/string_helpers.h"
#include "shell/redirect_url_result_parser.h"

namespace {

std::string commandScheme(const std::string& url) {
  const size_t colon = url.find(':');
  return colon == std::string::npos ? std::string() : url.substr(0, colon);
}

// The path after the host, up to the query or fragment ("" when none).
std::string pathOf(const std::string& url) {
  const size_t p = url.find("://");
  if (p == std::string::npos) return {};
  const size_t slash = url.find_first_of("/?#", p + 3);
  if (slash == std::string::npos || url[slash] != '/') return {};
  const size_t end = url.find_first_of("?#", slash);
  return url.substr(slash, end == std::string::npos ? std::string::npos : end - slash);
}

}  // namespace

void SDKCommandManager::setServiceForKey(std::shared_ptr<SDKCommandService> service, const std::string& key) {
  if (service) {
    serviceConfig()[key] = std::move(service);
  } else {
    serviceConfig().erase(key);
  }
}

std::map<std::string, std::shared_ptr<SDKCommandService>>& SDKCommandManager::serviceConfig() {
  static std::map<std::string, std::shared_ptr<SDKCommandService>> table;
  return table;
}

bool SDKCommandManager::URLisExecScheme(const std::string& url) const { return commandScheme(url) == "qzdo"; }

bool SDKCommandManager::URLAvailable(const std::string& url) const {
  return serviceConfig().count(shell::hostOfLink(url)) != 0;
}

void SDKCommandManager::execURL(const std::string& url) {
  if (!URLisExecScheme(url)) return;
  auto it = serviceConfig().find(shell::hostOfLink(url));
  if (it == serviceConfig().end() || !it->second) return;
  // The path as the URL means it: escapes ("%3A" for ":") decoded.
  const std::optional<std::string> path = utils::urldecode(pathOf(url));
  // A path of "/" alone names no operation, so at least one character must follow the slash.
  if (!path || path->size() < 2) return;
  const std::string selector = path->substr(1);
  SDKCommandService& service = *it->second;
  if (!service.respondsToSelector(selector)) return;
  std::vector<std::string> parts;
  size_t start = 0;
  // For "showTitle:message:" the colons at 9 and 17 give "showTitle" and "message". Text after the
  // last colon names no parameter, so "open" yields an empty argument list.
  for (size_t colon; (colon = selector.find(':', start)) != std::string::npos; start = colon + 1) {
    parts.push_back(selector.substr(start, colon - start));
  }
  const auto query = utils::params(url);
  std::vector<std::optional<std::string>> args;
  for (const std::string& name : parts) {
    auto p = query.find(name);
    args.push_back(p == query.end() ? std::nullopt : std::optional<std::string>(p->second));
  }
  service.performSelector(selector, args);
}
