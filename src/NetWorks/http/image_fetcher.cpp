#include "NetWorks/http/image_fetcher.h"

#include <strings.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "NetWorks/http/http_queue.h"
#include "platform/deployment_settings.h"
#include "platform/ui/web_image_manager.h"

namespace networks {

namespace {

// Pictures have a queue of their own, as wide as the downloader's workers,
// so that a screen full of pictures never holds up the portal's requests.
HttpQueue& pictureQueue() {
  static HttpQueue* queue = [] {
    auto* q = new HttpQueue(platform::ui::kWebImageWorkers);  // lives to the end of the process
    q->setCaInfo(platform::DeploymentSettings::current().string("portal_ca_file"));
    return q;
  }();
  return *queue;
}

// The host and path of an http(s) address.
std::pair<std::string, std::string> hostAndPath(const std::string& url) {
  const auto start = url.find("://");
  if (start == std::string::npos) return {};
  std::string rest = url.substr(start + 3);
  const auto slash = rest.find_first_of("/?#");
  std::string authority = rest.substr(0, slash);
  std::string path = slash == std::string::npos || rest[slash] != '/' ? "/" : rest.substr(slash);
  if (auto at = authority.rfind('@'); at != std::string::npos) authority = authority.substr(at + 1);
  if (!authority.empty() && authority[0] == '[') {
    authority = authority.substr(0, authority.find(']') + 1);
  } else if (auto colon = authority.find(':'); colon != std::string::npos) {
    authority = authority.substr(0, colon);
  }
  return {authority, path};
}

// The shared store's cookies for the address, as a Cookie header: a picture
// the portal guards with its session comes with it. The lines are the
// store's own ("domain<TAB>subdomains<TAB>path<TAB>secure<TAB>expiry<TAB>name<TAB>value").
std::string cookiesFor(const std::string& url) {
  const auto [host, path] = hostAndPath(url);
  const bool https = url.rfind("https:", 0) == 0;
  std::string header;
  for (std::string line : HttpQueue::shared().cookieList()) {
    const std::string httpOnly = "#HttpOnly_";
    if (line.rfind(httpOnly, 0) == 0) line = line.substr(httpOnly.size());
    std::vector<std::string> f;
    std::istringstream in(line);
    for (std::string part; std::getline(in, part, '\t');) f.push_back(part);
    if (f.size() < 7) continue;
    std::string domain = f[0];
    if (!domain.empty() && domain[0] == '.') domain = domain.substr(1);
    const bool sub = f[1] == "TRUE";
    const bool domainMatches =
        strcasecmp(host.c_str(), domain.c_str()) == 0 ||
        (sub && host.size() > domain.size() && host[host.size() - domain.size() - 1] == '.' &&
         strcasecmp(host.c_str() + host.size() - domain.size(), domain.c_str()) == 0);
    if (!domainMatches || path.rfind(f[2], 0) != 0 || (f[3] == "TRUE" && !https)) continue;
    header += (header.empty() ? "" : "; ") + f[5] + "=" + f[6];
  }
  return header;
}

}  // namespace

void installImageFetcher() {
  using Manager = platform::ui::WebImageManager;
  Manager::setFetcher([](const std::string& url, double timeoutSeconds, size_t maxBytes,
                         std::function<void(std::optional<Manager::FetchAnswer>)> done) {
    auto request = std::make_shared<HttpRequest>(url);
    request->timeoutSeconds = timeoutSeconds;
    request->cookieHeader = cookiesFor(url);
    // A picture over the bound is not read to its end: refused when it
    // announces its length, else once what came passes the bound.
    request->maxResponseBytes = maxBytes;
    auto announcedOver = std::make_shared<bool>(false);
    request->onFinished = [done](HttpRequest& r) {
      done(Manager::FetchAnswer{r.responseStatusCode, std::move(r.responseBody), false});
    };
    request->onFailed = [done, announcedOver](HttpRequest& r) {
      if (*announcedOver || (r.error && r.error->code == kResponseTooLargeErrorType)) {
        done(Manager::FetchAnswer{r.responseStatusCode, {}, true});
      } else {
        done(std::nullopt);
      }
    };
    request->onHeaders = [maxBytes, announcedOver](HttpRequest& r) {
      for (const auto& [name, value] : r.responseHeaders) {
        if (strcasecmp(name.c_str(), "Content-Length") != 0) continue;
        char* end = nullptr;
        unsigned long long length = std::strtoull(value.c_str(), &end, 10);
        if (end != value.c_str() && length > maxBytes) {
          *announcedOver = true;
          r.cancel();
        }
      }
    };
    pictureQueue().start(request);
  });
}

void uninstallImageFetcher() { platform::ui::WebImageManager::setFetcher(nullptr); }

}  // namespace networks
