#include "NetWorks/http/http_queue.h"

#include <curl/curl.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>

#include "NetWorks/http/hop_by_hop.h"
#include "NetWorks/networks_tunables.h"
#include "platform/atomic_file.h"
#include "platform/checked_numbers.h"
#include "platform/deployment_settings.h"
#include "platform/run_loop.h"

namespace networks {

struct HttpQueue::Impl {
  std::mutex mutex;
  std::condition_variable cv;
  std::deque<std::shared_ptr<HttpRequest>> pending;
  std::vector<std::thread> workers;
  int width = kHttpQueueWidth;
  int running = 0;
  bool stopping = false;
  std::string caInfo;

  CURLSH* share = nullptr;
  std::mutex shareLocks[CURL_LOCK_DATA_LAST];

  void workerLoop();
  void perform(const std::shared_ptr<HttpRequest>& request);
  CURL* newHandle();
};

namespace {

void lockShare(CURL*, curl_lock_data data, curl_lock_access, void* user) {
  static_cast<HttpQueue::Impl*>(user)->shareLocks[data].lock();
}
void unlockShare(CURL*, curl_lock_data data, void* user) {
  static_cast<HttpQueue::Impl*>(user)->shareLocks[data].unlock();
}

struct Transfer {
  HttpRequest* request;
  const bool* stopping;
  std::mutex* mutex;
  float lastProgress = -1;
  bool headersSeen = false;
  std::shared_ptr<HttpRequest> keep;
  curl_off_t resumedBytes = 0;  // already on the disk before this transfer
  size_t bound = 0;             // the most the body may hold (the request's responseBound())
  bool tooLarge = false;        // the body grew, or was announced, over the bound
  long statusOfHeaders = 0;  // the status line of the response whose headers arrive
  bool locationInHeaders = false;
};

// The start of a "Content-Range: bytes A-B/T" answer header, when present.
std::optional<unsigned long long> contentRangeStart(const HttpRequest& request) {
  for (const auto& [name, value] : request.responseHeaders) {
    if (name.size() != 13 || strncasecmp(name.c_str(), "Content-Range", 13) != 0) continue;
    if (value.rfind("bytes ", 0) != 0 || value.size() < 7 || !std::isdigit(static_cast<unsigned char>(value[6]))) {
      return std::nullopt;
    }
    return platform::leadingInteger<unsigned long long>(value.c_str() + 6, 0ULL);
  }
  return std::nullopt;
}

std::optional<std::string> readPartial(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return bytes;
}

void removePartial(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
}

// After a resumable download: the whole file in the body, or what came kept
// for the next try. Answers true when the answer cannot be used (a part that
// does not follow what is on the disk).
bool settleResumable(HttpRequest& request, bool transferred, const std::string& resumed) {
  const std::string partial = HttpRequest::partialDownloadPath(request.downloadDestination);
  const long status = request.responseStatusCode;
  const bool continues = status == 206 && !resumed.empty() && contentRangeStart(request) == resumed.size();
  if (status == 206 && !resumed.empty() && !continues) {
    removePartial(partial);  // another part than the one asked for
    return true;
  }
  if (continues) request.responseBody = resumed + request.responseBody;
  if (transferred) {
    // A 2xx answer is the whole file now; any other (416 among them) ends
    // this download, and the next one starts afresh.
    removePartial(partial);
    return false;
  }
  // Interrupted: keep what has come of the file itself (not an error page,
  // not an answer that never came) for the next try.
  if ((status == 200 || continues) && !request.responseBody.empty()) {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << request.responseBody;
    if (!out) removePartial(partial);
  }
  return false;
}

// What of the file is on the disk already when the answer continues it.
size_t resumedPart(const Transfer& t) {
  return t.statusOfHeaders == 206 ? static_cast<size_t>(t.resumedBytes) : 0;
}

size_t onBody(char* data, size_t size, size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t held = t->request->responseBody.size() + resumedPart(*t);
  if (t->tooLarge || held > t->bound || size * n > t->bound - held) {
    // Not a byte more: answering less than was given ends the transfer.
    t->tooLarge = true;
    return 0;
  }
  t->request->responseBody.append(data, size * n);
  return size * n;
}

// True when the final answer's "Content-Length" (with what is on the disk
// for a continued download) passes the bound. A compressed body may still
// inflate past it; that is counted as it comes.
bool announcedOverBound(const Transfer& t) {
  for (const auto& [name, value] : t.request->responseHeaders) {
    if (strcasecmp(name.c_str(), "Content-Length") != 0) continue;
    const std::optional<unsigned long long> length = platform::integerInText<unsigned long long>(value);
    if (length && *length > t.bound - std::min(t.bound, resumedPart(t))) return true;
  }
  return false;
}

size_t onHeader(char* data, size_t size, size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  // The final answer's headers have been handed over to the main thread,
  // which may be reading them: what comes after them (the trailers of a
  // chunked body) is not added.
  if (t->headersSeen) return size * n;
  std::string line(data, size * n);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  if (line.rfind("HTTP/", 0) == 0) {
    t->request->responseHeaders.clear();  // a new response (after a redirect or 100)
    const size_t space = line.find(' ');
    t->statusOfHeaders = space == std::string::npos ? 0 : std::strtol(line.c_str() + space + 1, nullptr, 10);
    t->locationInHeaders = false;
  } else if (line.empty()) {
    // Only the final answer's headers are handed over: an interim answer
    // (1xx) or a redirect that is followed is replaced by the next one,
    // whose headers this thread writes while the main thread would read.
    const bool interim = (t->statusOfHeaders >= 100 && t->statusOfHeaders < 200) ||
                         (t->statusOfHeaders >= 300 && t->statusOfHeaders < 400 && t->locationInHeaders);
    if (!interim && announcedOverBound(*t)) {
      // Refused before a byte of the body is read.
      t->tooLarge = true;
      return 0;
    }
    if (!interim && !t->headersSeen) {
      t->headersSeen = true;
      std::shared_ptr<HttpRequest> keep = t->keep;
      platform::RunLoop::main().post([keep] {
        // A copy runs: the call may clear the request's calls (a client that
        // ends the request on seeing its headers).
        if (auto call = keep->onHeaders; call && !keep->isCancelled()) call(*keep);
      });
    }
  } else {
    size_t colon = line.find(':');
    if (colon != std::string::npos) {
      if (colon == 8 && strncasecmp(line.c_str(), "location", 8) == 0) t->locationInHeaders = true;
      std::string value = line.substr(colon + 1);
      size_t b = value.find_first_not_of(" \t");
      t->request->responseHeaders.emplace_back(line.substr(0, colon),
                                               b == std::string::npos ? "" : value.substr(b));
    }
  }
  return size * n;
}

int onProgressInfo(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  if (t->request->isCancelled()) return 1;
  {
    std::lock_guard<std::mutex> lock(*t->mutex);
    if (*t->stopping) return 1;
  }
  if (t->request->reportProgress && dltotal > 0) {
    float p = static_cast<float>(t->resumedBytes + dlnow) / static_cast<float>(t->resumedBytes + dltotal);
    if (p - t->lastProgress >= 0.01f || (p >= 1.0f && t->lastProgress < 1.0f)) {
      t->lastProgress = p;
      std::shared_ptr<HttpRequest> keep = t->keep;
      platform::RunLoop::main().post([keep, p] {
        if (keep->onProgress && !keep->isCancelled()) keep->onProgress(p);
      });
    }
  }
  return 0;
}

constexpr long kMaxRedirects = 5;

// Scheme, host and port of a URL; "" when it cannot be read.
std::string originOf(const std::string& url) {
  std::string out;
  CURLU* u = curl_url();
  if (u && curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
    char* scheme = nullptr;
    char* host = nullptr;
    char* port = nullptr;
    if (curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
      std::string h = host;
      for (char& c : h) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      out = std::string(scheme) + "://" + h + ":" + port;
    }
    curl_free(scheme);
    curl_free(host);
    curl_free(port);
  }
  curl_url_cleanup(u);
  return out;
}

// A request that carries cookies of its own (the login cookies) follows its
// redirects here, one hop at a time: libcurl would send them on to whatever
// host a redirect names. They go along while the address stays at the
// request's own origin and are left behind for good at the first hop that
// leaves it; from there libcurl follows the rest.
CURLcode followKeepingCookiesHome(CURL* h, HttpRequest& request, CURLcode code) {
  const std::string home = originOf(request.url);
  bool post = request.method == HttpRequest::Method::Post;
  for (long hops = 0; code == CURLE_OK && !request.isCancelled(); ++hops) {
    long status = 0;
    char* location = nullptr;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &location);
    if (status < 300 || status > 399 || !location) return code;
    if (hops == kMaxRedirects) return CURLE_TOO_MANY_REDIRECTS;
    const std::string next = location;
    // As libcurl does: after a 303, and after a 301 or 302 to a POST, the
    // next hop is a GET.
    if (status == 303 || (post && (status == 301 || status == 302))) {
      curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
      post = false;
    }
    request.responseBody.clear();  // the redirect's own page is not the answer
    curl_easy_setopt(h, CURLOPT_URL, next.c_str());
    if (home.empty() || originOf(next) != home) {
      curl_easy_setopt(h, CURLOPT_COOKIE, static_cast<char*>(nullptr));
      curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
      curl_easy_setopt(h, CURLOPT_MAXREDIRS, kMaxRedirects - hops - 1);
      return curl_easy_perform(h);
    }
    code = curl_easy_perform(h);
  }
  return code;
}

RequestError errorFor(CURLcode code, bool cancelled) {
  if (cancelled) return {kRequestCancelledErrorType, "The request was cancelled"};
  if (code == CURLE_OPERATION_TIMEDOUT) return {kRequestTimedOutErrorType, "The request timed out"};
  return {kConnectionFailureErrorType,
          std::string("A connection failure occurred: ") + curl_easy_strerror(code)};
}

}  // namespace

CURL* HttpQueue::Impl::newHandle() {
  CURL* h = curl_easy_init();
  if (!h) return nullptr;
  curl_easy_setopt(h, CURLOPT_SHARE, share);
  curl_easy_setopt(h, CURLOPT_COOKIEFILE, "");  // cookie engine on, nothing read from disk
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  return h;
}

void HttpQueue::Impl::perform(const std::shared_ptr<HttpRequest>& request) {
  Transfer t{request.get(), &stopping, &mutex, -1.0f, false, request};
  t.bound = request->responseBound();
  CURLcode code = CURLE_FAILED_INIT;
  const bool resumable = request->allowResumeForFileDownloads && !request->downloadDestination.empty() &&
                         request->method == HttpRequest::Method::Get;
  std::string resumed;
  // The mark is taken whether or not the request runs, so that none is left
  // behind for a later request at the same address.
  const bool hopByHop = takeAnswersHopByHop(*request);
  if (!request->isCancelled()) {
    CURL* h = newHandle();
    curl_slist* headers = nullptr;
    curl_mime* mime = nullptr;
    std::string body;
    if (h) {
      {
        std::lock_guard<std::mutex> lock(mutex);
        if (!caInfo.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, caInfo.c_str());
      }
      curl_easy_setopt(h, CURLOPT_URL, request->url.c_str());
      if (hopByHop) curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
      const long timeoutMs = static_cast<long>(
          (request->timeoutSeconds > 0 ? request->timeoutSeconds : kHttpDefaultTimeoutSeconds) * 1000);
      curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, timeoutMs);
      curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
      curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, onBody);
      curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
      curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, onHeader);
      curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);
      curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
      curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, onProgressInfo);
      curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
      if (!request->cookieHeader.empty()) curl_easy_setopt(h, CURLOPT_COOKIE, request->cookieHeader.c_str());
      for (const auto& [name, value] : request->headers) {
        // "Name;" is how libcurl sends a header with an empty value ("Name:" removes it).
        headers = curl_slist_append(headers, (value.empty() ? name + ";" : name + ": " + value).c_str());
      }
      if (resumable) {
        resumed = readPartial(HttpRequest::partialDownloadPath(request->downloadDestination)).value_or("");
        if (!resumed.empty()) {
          t.resumedBytes = static_cast<curl_off_t>(resumed.size());
          headers = curl_slist_append(headers, ("Range: bytes=" + std::to_string(resumed.size()) + "-").c_str());
        }
      }
      if (request->method == HttpRequest::Method::Post) {
        if (request->multipart()) {
          mime = curl_mime_init(h);
          for (const FormPart& p : request->form) {
            curl_mimepart* part = curl_mime_addpart(mime);
            curl_mime_name(part, p.name.c_str());
            if (p.kind == FormPart::Kind::File) {
              curl_mime_filedata(part, p.filePath.c_str());
              curl_mime_filename(part, p.fileName.c_str());
            } else {
              curl_mime_data(part, p.value.data(), p.value.size());
              if (p.kind == FormPart::Kind::Data) curl_mime_filename(part, p.fileName.c_str());
            }
            if (!p.contentType.empty()) curl_mime_type(part, p.contentType.c_str());
          }
          curl_easy_setopt(h, CURLOPT_MIMEPOST, mime);
        } else if (request->form.empty() && request->postBody) {
          body = *request->postBody;
          headers = curl_slist_append(headers, "Content-Type: application/octet-stream");
          curl_easy_setopt(h, CURLOPT_POST, 1L);
          curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.c_str());
          curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
        } else {
          body = request->formUrlEncodedBody();
          headers = curl_slist_append(
              headers, "Content-Type: application/x-www-form-urlencoded; charset=utf-8");
          curl_easy_setopt(h, CURLOPT_POST, 1L);
          curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.c_str());
          curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
        }
      }
      if (headers) curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
      const bool ownCookies = !request->cookieHeader.empty() && !hopByHop;
      if (ownCookies) curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
      code = curl_easy_perform(h);
      if (ownCookies) code = followKeepingCookiesHome(h, *request, code);
      curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &request->responseStatusCode);
      curl_mime_free(mime);
      curl_slist_free_all(headers);
      curl_easy_cleanup(h);
    }
  }
  const bool cancelled = request->isCancelled();
  if (t.tooLarge) {
    // Nothing of an answer over its bound stays: neither the part read nor
    // what an earlier try left for this one to continue.
    request->responseBody.clear();
    request->responseBody.shrink_to_fit();
    if (resumable) removePartial(HttpRequest::partialDownloadPath(request->downloadDestination));
  } else if (resumable && settleResumable(*request, code == CURLE_OK && !cancelled, resumed)) {
    code = CURLE_RANGE_ERROR;
  }
  // Only a 2xx answer is the file: an error page never lands in its place.
  const bool success = request->responseStatusCode >= 200 && request->responseStatusCode < 300;
  if (code == CURLE_OK && !cancelled && success && !request->downloadDestination.empty()) {
    // Through a temporary file beside it: a failed write (a full disk)
    // leaves no partial document that would pass for a downloaded one.
    if (!platform::writeFileAtomically(request->downloadDestination, request->responseBody)) {
      code = CURLE_WRITE_ERROR;
    }
  }
  if (t.tooLarge && !cancelled) {
    request->error =
        RequestError{kResponseTooLargeErrorType, "The answer is larger than " + std::to_string(t.bound) + " bytes"};
  } else if (code != CURLE_OK || cancelled) {
    request->error = errorFor(code, cancelled);
  }
  std::shared_ptr<HttpRequest> keep = request;
  platform::RunLoop::main().post([keep] {
    if (keep->error) {
      if (keep->onFailed) keep->onFailed(*keep);
    } else if (keep->isCancelled()) {
      keep->error = errorFor(CURLE_OK, true);
      if (keep->onFailed) keep->onFailed(*keep);
    } else if (keep->onFinished) {
      keep->onFinished(*keep);
    }
  });
}

void HttpQueue::Impl::workerLoop() {
  std::unique_lock<std::mutex> lock(mutex);
  while (true) {
    cv.wait(lock, [&] { return stopping || (!pending.empty() && running < width); });
    if (stopping) return;
    std::shared_ptr<HttpRequest> request = std::move(pending.front());
    pending.pop_front();
    ++running;
    lock.unlock();
    perform(request);
    lock.lock();
    --running;
    cv.notify_all();
  }
}

HttpQueue::HttpQueue(int width) : impl_(std::make_unique<Impl>()) {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  impl_->width = width < 1 ? 1 : width;
  impl_->share = curl_share_init();
  curl_share_setopt(impl_->share, CURLSHOPT_LOCKFUNC, lockShare);
  curl_share_setopt(impl_->share, CURLSHOPT_UNLOCKFUNC, unlockShare);
  curl_share_setopt(impl_->share, CURLSHOPT_USERDATA, impl_.get());
  curl_share_setopt(impl_->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
  curl_share_setopt(impl_->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
}

HttpQueue::~HttpQueue() {
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->stopping = true;
  }
  impl_->cv.notify_all();
  for (std::thread& w : impl_->workers) w.join();
  curl_share_cleanup(impl_->share);
}

HttpQueue& HttpQueue::shared() {
  static HttpQueue* queue = [] {
    auto* q = new HttpQueue(kHttpQueueWidth);  // lives to the end of the process
    // A deployment whose portal has a certificate of its own CA names it.
    q->setCaInfo(platform::DeploymentSettings::current().string("portal_ca_file"));
    return q;
  }();
  return *queue;
}

void HttpQueue::start(std::shared_ptr<HttpRequest> request) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->pending.push_back(std::move(request));
  while (static_cast<int>(impl_->workers.size()) < impl_->width) {
    impl_->workers.emplace_back([impl = impl_.get()] { impl->workerLoop(); });
  }
  impl_->cv.notify_all();
}

void HttpQueue::setMaxConcurrentOperationCount(int width) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->width = width < 1 ? 1 : width;
  impl_->cv.notify_all();
}

int HttpQueue::maxConcurrentOperationCount() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->width;
}

void HttpQueue::setCaInfo(const std::string& pemPath) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->caInfo = pemPath;
}

void HttpQueue::setCookie(const std::string& domain, const std::string& path,
                          const std::string& name, const std::string& value) {
  CURL* h = impl_->newHandle();
  if (!h) return;
  std::string line = "Set-Cookie: " + name + "=" + value + "; domain=" + domain + "; path=" + path;
  curl_easy_setopt(h, CURLOPT_COOKIELIST, line.c_str());
  curl_easy_cleanup(h);
}

std::vector<std::string> HttpQueue::cookieList() {
  std::vector<std::string> out;
  CURL* h = impl_->newHandle();
  if (!h) return out;
  curl_slist* list = nullptr;
  curl_easy_getinfo(h, CURLINFO_COOKIELIST, &list);
  for (curl_slist* it = list; it; it = it->next) out.emplace_back(it->data);
  curl_slist_free_all(list);
  curl_easy_cleanup(h);
  return out;
}

void HttpQueue::addCookieLine(const std::string& line) {
  CURL* h = impl_->newHandle();
  if (!h) return;
  curl_easy_setopt(h, CURLOPT_COOKIELIST, line.c_str());
  curl_easy_cleanup(h);
}

void HttpQueue::clearCookies() {
  CURL* h = impl_->newHandle();
  if (!h) return;
  curl_easy_setopt(h, CURLOPT_COOKIELIST, "ALL");
  curl_easy_cleanup(h);
}

}  // namespace networks
