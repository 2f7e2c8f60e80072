/*
 * Runs a blocking libcurl transfer and hands the body on in pieces instead of collecting it.
 * httpStream keeps a StreamContext on its own stack and passes it to libcurl, which calls
 * streamBody on the same thread for each piece. The context carries the callbacks in and two flags
 * back out. From the flags httpStream tells a refusal by a callback from a failed transfer, and a
 * bodiless answer from one already reported.
 */
#include "util/http_stream.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace util {

namespace {

// The callback pointers borrow httpStream's arguments; they stay valid because curl_easy_perform
// returns before those go out of scope.
struct StreamContext {
  CURL* curl = nullptr;
  const std::function<bool(int, int64_t)>* onResponse = nullptr;
  const std::function<bool(const char*, size_t)>* onData = nullptr;
  bool responded = false;
  bool stopped = false;
};

// Global set-up must be finished before the first easy handle is made; call_once makes threads
// arriving together wait for it.
void streamCurlInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A return value other than n makes libcurl end the transfer with CURLE_WRITE_ERROR, so stopped is
// set first to mark the end as wanted.
size_t streamBody(char* data, size_t size, size_t count, void* context) {
  auto* c = static_cast<StreamContext*>(context);
  const size_t n = size * count;
  if (!c->responded) {
    c->responded = true;
    long status = 0;
    curl_easy_getinfo(c->curl, CURLINFO_RESPONSE_CODE, &status);
    // Stays -1 when the server states no length, as with a chunked answer.
    curl_off_t length = -1;
    curl_easy_getinfo(c->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (*c->onResponse && !(*c->onResponse)(static_cast<int>(status), static_cast<int64_t>(length))) {
      c->stopped = true;
      return 0;
    }
  }
  if (*c->onData && !(*c->onData)(data, n)) {
    c->stopped = true;
    return 0;
  }
  return n;
}

struct StreamCurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

}  // namespace

HttpStreamResult httpStream(const std::string& url, int timeoutSeconds,
                            const std::function<bool(int, int64_t)>& onResponse,
                            const std::function<bool(const char*, size_t)>& onData, int wholeSeconds) {
  HttpStreamResult result;
  if (url.empty()) {
    result.error = "no URL";
    return result;
  }
  streamCurlInit();
  std::unique_ptr<CURL, StreamCurlDeleter> curl(curl_easy_init());
  if (!curl) {
    result.error = "no HTTP client";
    return result;
  }
  StreamContext context;
  context.curl = curl.get();
  context.onResponse = &onResponse;
  context.onData = &onData;
  curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, streamBody);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &context);
  curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, static_cast<long>(timeoutSeconds));
  // Under 1 byte per second for timeoutSeconds counts as a stall; a slow transfer that keeps
  // moving goes on.
  curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_TIME, static_cast<long>(timeoutSeconds));
  if (wholeSeconds > 0) curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, static_cast<long>(wholeSeconds));
  // Keeps libcurl from using signals for its time-outs, which would disturb other threads.
  curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
  const CURLcode code = curl_easy_perform(curl.get());
  long status = 0;
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
  if (code != CURLE_OK && !(code == CURLE_WRITE_ERROR && context.stopped)) {
    result.error = curl_easy_strerror(code);
    return result;
  }
  if (context.stopped) {
    result.error = "stopped";
    return result;
  }
  // An empty body still answers.
  if (!context.responded && onResponse) onResponse(static_cast<int>(status), 0);
  // An error status such as 404 is an answer too; only a failed or stopped transfer is not.
  result.answered = true;
  result.status = static_cast<int>(status);
  return result;
}

}  // namespace util
