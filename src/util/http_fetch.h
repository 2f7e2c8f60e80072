// One blocking HTTP GET through libcurl, for the file service's downloads.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace util {

// The body of a successful (2xx) answer; nullopt on a network error, an
// error status or an empty URL. Certificates are checked as usual.
std::optional<std::string> httpGet(const std::string& url, int timeoutSeconds);

// A GET whose answer counts whatever its status: the status and the body;
// nullopt when no answer came (no connection, time-out without data).
struct HttpAnswer {
  int status = 0;
  std::string body;
};
std::optional<HttpAnswer> httpRequest(const std::string& url, int timeoutSeconds);

// A long download (a whole database): the body of a 2xx answer, or
// nullopt. A transfer fails only when no byte arrives for
// `idleTimeoutSeconds` (however long the whole takes), and such a time-out
// is tried again up to `retriesOnTimeout` times; any other failure is
// final. A body larger than `maxBytes` ends the transfer. `progress` is
// told the part received, 0.0 to 1.0, whenever it grows by a whole percent
// (only when the server gives the length), on the calling thread.
struct DownloadOptions {
  int idleTimeoutSeconds = 30;
  int retriesOnTimeout = 0;
  bool acceptCompressed = true;
  size_t maxBytes = 0;  // 0: no limit
  std::function<void(float)> progress;
};
std::optional<std::string> httpDownload(const std::string& url, const DownloadOptions& options);

// The URL as a log line may show it: scheme, host, port and path, without
// the query (tokens, signatures) or fragment.
std::string urlWithoutQuery(const std::string& url);

}  // namespace util

namespace util {

// One blocking multipart POST of a file (form part `field`, content type
// "multipart/form-data"); the answer's body on a 2xx status, else nullopt.
std::optional<std::string> httpPostFile(const std::string& url, const std::string& field,
                                        const std::string& fileName, const std::string& bytes,
                                        int timeoutSeconds);

}  // namespace util
