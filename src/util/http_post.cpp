/*
 * Sends POSTs through libcurl and returns the status along with the body. Both public calls create
 * a handle, attach their payload to it and pass it to perform, which sets the options they share
 * and runs the transfer. curl only borrows the form or the raw body, so the calling function keeps
 * it alive until perform returns.
 */
#include "util/http_post.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace util {
namespace {

struct EasyDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct FormDeleter {
  void operator()(curl_mime* m) const { curl_mime_free(m); }
};

void initCurl() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::optional<HttpAnswer> perform(CURL* curl, const std::string& url, int timeoutSeconds) {
  // Both kinds of POST share this bound of 64 KiB on the answer, whatever the size of what is
  // sent.
  LimitedBody body(fetchLimit(FetchKind::kUploadAnswer).maxBytes);
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, LimitedBody::curlWrite);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(timeoutSeconds));
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // CURLOPT_FAILONERROR is not set, so a 500 counts as an answer and keeps its body.
  if (curl_easy_perform(curl) != CURLE_OK || body.over()) return std::nullopt;
  HttpAnswer answer;
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  answer.status = static_cast<int>(status);
  answer.body = std::move(body.text());
  return answer;
}

}  // namespace

std::optional<HttpAnswer> httpPostForm(const std::string& url, const std::vector<HttpFormPart>& parts,
                                       int timeoutSeconds) {
  if (url.empty()) return std::nullopt;
  initCurl();
  std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
  if (!curl) return std::nullopt;
  std::unique_ptr<curl_mime, FormDeleter> form(curl_mime_init(curl.get()));
  for (const auto& p : parts) {
    curl_mimepart* part = curl_mime_addpart(form.get());
    curl_mime_name(part, p.name.c_str());
    // The explicit length lets a value contain zero bytes.
    curl_mime_data(part, p.value.data(), p.value.size());
    // A file name is what makes the receiver see a file part, so it is set only when given.
    if (!p.fileName.empty()) curl_mime_filename(part, p.fileName.c_str());
    if (!p.contentType.empty()) curl_mime_type(part, p.contentType.c_str());
  }
  curl_easy_setopt(curl.get(), CURLOPT_MIMEPOST, form.get());
  return perform(curl.get(), url, timeoutSeconds);
}

std::optional<HttpAnswer> httpPostBody(const std::string& url, const std::string& body, int timeoutSeconds) {
  if (url.empty()) return std::nullopt;
  initCurl();
  std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
  if (!curl) return std::nullopt;
  curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, body.data());
  // Without a size curl would measure the body up to its first zero byte. No content type is set,
  // so curl sends its default for POST, application/x-www-form-urlencoded.
  curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  return perform(curl.get(), url, timeoutSeconds);
}

}  // namespace util
