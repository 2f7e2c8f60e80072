/*
 * Runs blocking libcurl transfers and hands back their bodies from memory. Each call gets a handle
 * from openTransfer, adds its own time-outs and options, and performs it while a LimitedBody
 * gathers the pieces; a piece past the kind's bound makes the write callback return a short count,
 * which aborts the transfer. httpRequest accepts any status, while the other calls let curl fail
 * on an error status. httpDownload also reports progress and repeats attempts that timed out.
 */
#include "util/http_fetch.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace util {
namespace {

struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct MimeDeleter {
  void operator()(curl_mime* m) const { curl_mime_free(m); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;

void initCurlOnce() {
  static std::once_flag once;
  // Threads that arrive together wait here until the global set-up is done, so none of them
  // creates a handle before it.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A transfer of `url` whose body goes to `write(data)`: curl raises no
// signals, and only http and https addresses are fetched. Empty when curl
// cannot start one.
CurlHandle openTransfer(const std::string& url, curl_write_callback write, void* data) {
  initCurlOnce();
  CurlHandle curl(curl_easy_init());
  if (!curl) return curl;
  curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, write);
  // curl keeps just this pointer, so the object must stay in place until the transfer ends.
  // Callers declare it before the handle, which is therefore destroyed first.
  curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, data);
  curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
  return curl;
}

// The whole body, or nothing when the transfer failed or outgrew its limit.
std::optional<std::string> performForBody(CURL* curl, LimitedBody& body) {
  if (curl_easy_perform(curl) != CURLE_OK || body.over()) return std::nullopt;
  // Moves the bytes out instead of copying them; the LimitedBody is spent afterwards.
  return std::move(body.text());
}

}  // namespace

const FetchLimit& fetchLimit(FetchKind kind) {
  for (const FetchLimit& limit : kFetchLimits) {
    if (limit.kind == kind) return limit;
  }
  return kFetchLimits[0];  // every kind has its row (checked by the tests)
}

bool LimitedBody::append(const char* data, size_t size) {
  // Comparing with the room left avoids the overflow a sum of sizes could have, and the difference
  // cannot wrap because append never lets the body pass its bound. With a bound of 10 and 8 bytes
  // held, a piece of 3 is refused whole, and over_ then refuses even a later piece of 1.
  if (over_ || size > max_bytes_ - body_.size()) {
    over_ = true;
    return false;
  }
  body_.append(data, size);
  return true;
}

size_t LimitedBody::curlWrite(char* data, size_t size, size_t count, void* body) {
  const size_t bytes = size * count;
  // Any other count than the one handed in ends the transfer.
  return static_cast<LimitedBody*>(body)->append(data, bytes) ? bytes : 0;
}

std::optional<std::string> httpGet(const std::string& url, FetchKind kind, int timeoutSeconds) {
  if (url.empty()) return std::nullopt;
  LimitedBody body(fetchLimit(kind).maxBytes);
  CurlHandle curl = openTransfer(url, LimitedBody::curlWrite, &body);
  if (!curl) return std::nullopt;
  // Covers connecting and receiving together; libcurl takes 0 as no limit.
  curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, static_cast<long>(timeoutSeconds));
  curl_easy_setopt(curl.get(), CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_ACCEPT_ENCODING, "");
  return performForBody(curl.get(), body);
}

std::optional<std::string> httpPostFile(const std::string& url, const std::string& field,
                                        const std::string& fileName, const std::string& bytes,
                                        int timeoutSeconds) {
  if (url.empty()) return std::nullopt;
  // Bounds only the answer; the size of the uploaded file is not checked.
  LimitedBody body(fetchLimit(FetchKind::kUploadAnswer).maxBytes);
  CurlHandle curl = openTransfer(url, LimitedBody::curlWrite, &body);
  if (!curl) return std::nullopt;
  // curl borrows the form through CURLOPT_MIMEPOST, so it must live until the transfer is over.
  std::unique_ptr<curl_mime, MimeDeleter> mime(curl_mime_init(curl.get()));
  curl_mimepart* part = curl_mime_addpart(mime.get());
  curl_mime_name(part, field.c_str());
  curl_mime_filename(part, fileName.c_str());
  // curl makes its own copy, so the file's bytes are in memory twice during the upload.
  curl_mime_data(part, bytes.data(), bytes.size());
  curl_easy_setopt(curl.get(), CURLOPT_MIMEPOST, mime.get());
  curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, static_cast<long>(timeoutSeconds));
  curl_easy_setopt(curl.get(), CURLOPT_FAILONERROR, 1L);
  return performForBody(curl.get(), body);
}

std::optional<HttpAnswer> httpRequest(const std::string& url, FetchKind kind, int timeoutSeconds) {
  if (url.empty()) return std::nullopt;
  LimitedBody body(fetchLimit(kind).maxBytes);
  CurlHandle curl = openTransfer(url, LimitedBody::curlWrite, &body);
  if (!curl) return std::nullopt;
  curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, static_cast<long>(timeoutSeconds));
  // Together with the next option: fails once the speed stays below 1 byte per second for
  // timeoutSeconds.
  curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_TIME, static_cast<long>(timeoutSeconds));
  const int whole = fetchLimit(kind).maxSeconds;
  // With a timeoutSeconds of 20, a kPage request gets 20 seconds in all, but a kChatPicture one
  // may run for 600 as long as it does not stall.
  curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, static_cast<long>(whole > 0 ? whole : timeoutSeconds));
  if (curl_easy_perform(curl.get()) != CURLE_OK || body.over()) return std::nullopt;
  HttpAnswer answer;
  long status = 0;
  // Without CURLOPT_FAILONERROR a 404 also gets here, with its body.
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
  answer.status = static_cast<int>(status);
  answer.body = std::move(body.text());
  return answer;
}

namespace {

struct DownloadState {
  explicit DownloadState(size_t maxBytes) : body(maxBytes) {}
  LimitedBody body;
  const std::function<void(float)>* progress = nullptr;
  // Starts at -1 so that 0 percent differs from it and is reported too.
  int reportedPercent = -1;
};

// The context is the whole DownloadState, which reportProgress shares, so the body is picked out
// before curlWrite sees it.
size_t appendLimited(char* data, size_t size, size_t count, void* context) {
  return LimitedBody::curlWrite(data, size, count, &static_cast<DownloadState*>(context)->body);
}

// Returns 0 on each path, since any other value would make curl abort the transfer.
int reportProgress(void* context, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
  auto* state = static_cast<DownloadState*>(context);
  // The total is 0 while the length is unknown; leaving here also avoids dividing by it.
  if (total <= 0 || now < 0 || !state->progress || !*state->progress) return 0;
  const curl_off_t done = now > total ? total : now;
  // Rounds down: of 2000 bytes, 30 and 39 both give 1 percent, so only the first is reported, and
  // 40 gives 2. The callback gets the exact fraction, such as 0.015.
  const int percent = static_cast<int>(done * 100 / total);
  if (percent == state->reportedPercent) return 0;
  state->reportedPercent = percent;
  (*state->progress)(static_cast<float>(done) / static_cast<float>(total));
  return 0;
}

}  // namespace

std::optional<std::string> httpDownload(const std::string& url, const DownloadOptions& options) {
  if (url.empty()) return std::nullopt;
  const long idle = options.idleTimeoutSeconds > 0 ? options.idleTimeoutSeconds : 30;
  const FetchLimit& limit = fetchLimit(options.kind);
  // A caller can lower the kind's bound but not raise it: for kDirectoryDatabase, 100 MiB stays
  // 100 MiB, while 1 GiB becomes 512 MiB.
  const size_t maxBytes = options.maxBytes != 0 ? std::min(options.maxBytes, limit.maxBytes) : limit.maxBytes;
  // Counts the first try as well: 2 retries make three attempts, and a negative number still makes
  // one.
  for (int attempt = 0; attempt <= std::max(options.retriesOnTimeout, 0); ++attempt) {
    // New for each attempt, so a retry starts from an empty body and the reported progress falls
    // back to the beginning.
    DownloadState state(maxBytes);
    state.progress = &options.progress;
    CurlHandle curl = openTransfer(url, appendLimited, &state);
    if (!curl) return std::nullopt;
    curl_easy_setopt(curl.get(), CURLOPT_XFERINFOFUNCTION, reportProgress);
    curl_easy_setopt(curl.get(), CURLOPT_XFERINFODATA, &state);
    curl_easy_setopt(curl.get(), CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, idle);
    curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_TIME, idle);
    // Limits one attempt, not the loop: a kind with 3600 seconds and 2 retries can take three
    // hours.
    if (limit.maxSeconds > 0) curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, static_cast<long>(limit.maxSeconds));
    curl_easy_setopt(curl.get(), CURLOPT_FAILONERROR, 1L);
    if (options.acceptCompressed) curl_easy_setopt(curl.get(), CURLOPT_ACCEPT_ENCODING, "");
    const CURLcode result = curl_easy_perform(curl.get());
    if (state.body.over()) return std::nullopt;
    if (result == CURLE_OK) return std::move(state.body.text());
    // Connecting too slowly, stalling and passing the total time all give this one code, so each
    // of them is tried again.
    if (result != CURLE_OPERATION_TIMEDOUT) return std::nullopt;
  }
  return std::nullopt;
}

std::string urlWithoutQuery(const std::string& url) {
  // Cuts at whichever mark comes first: "/a#b?c" becomes "/a".
  auto cut = url.find_first_of("?#");
  return cut == std::string::npos ? url : url.substr(0, cut);
}

}  // namespace util
