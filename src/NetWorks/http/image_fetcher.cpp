#include "NetWorks/http/image_fetcher.h"

#include <strings.h>

#include <cstdlib>
#include <memory>
#include <optional>

#include "NetWorks/http/http_queue.h"
#include "platform/ui/web_image_manager.h"

namespace networks {

void installImageFetcher() {
  using Manager = platform::ui::WebImageManager;
  Manager::setFetcher([](const std::string& url, double timeoutSeconds, size_t maxBytes,
                         std::function<void(std::optional<Manager::FetchAnswer>)> done) {
    auto request = std::make_shared<HttpRequest>(url);
    request->timeoutSeconds = timeoutSeconds;
    request->onFinished = [done](HttpRequest& r) {
      done(Manager::FetchAnswer{r.responseStatusCode, std::move(r.responseBody)});
    };
    request->onFailed = [done](HttpRequest&) { done(std::nullopt); };
    // A picture announced over the bound is not read to its end.
    request->onHeaders = [maxBytes](HttpRequest& r) {
      for (const auto& [name, value] : r.responseHeaders) {
        if (strcasecmp(name.c_str(), "Content-Length") != 0) continue;
        char* end = nullptr;
        unsigned long long length = std::strtoull(value.c_str(), &end, 10);
        if (end != value.c_str() && length > maxBytes) r.cancel();
      }
    };
    HttpQueue::shared().start(request);
  });
}

void uninstallImageFetcher() { platform::ui::WebImageManager::setFetcher(nullptr); }

}  // namespace networks
