// The shared download cache: answers kept as files under a cache folder,
// one per URL (named by the URL's MD5, so no URL text reaches the file
// system), kept until the folder is cleared. A download that uses it loads
// only what is not cached yet.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "NetWorks/http/http_request.h"

namespace networks {

std::filesystem::path downloadCacheEntry(const std::string& folder, const std::string& url);
std::optional<std::string> cachedDownload(const std::string& folder, const std::string& url);
// Keeps the body of a successful (2xx) answer; written whole or not at all.
void storeDownload(const std::string& folder, const HttpRequest& request);

// Starts the request through the cache: a cached URL is answered from its
// file on the main run loop, as the queue would answer it; any other is
// started on the shared queue and its answer kept.
void startCachedDownload(const std::string& folder, const std::shared_ptr<HttpRequest>& request);

}  // namespace networks
