/*
 * Settles how an HttpRequest's form is encoded, which size bound applies and how its callbacks are
 * dropped.
 */
#include "NetWorks/http/http_request.h"

#include "Utils/string_helpers.h"

namespace networks {

void HttpRequest::clearDelegates() {
  onFinished = nullptr;
  onFailed = nullptr;
  onHeaders = nullptr;
  onProgress = nullptr;
}

size_t HttpRequest::responseBound() const {
  return maxResponseBytes > 0 ? maxResponseBytes : util::fetchLimit(kind).maxBytes;
}

bool HttpRequest::multipart() const {
  // An empty form is not multipart even when the flag is set.
  if (multipartForm && !form.empty()) return true;
  for (const FormPart& p : form) {
    if (p.kind != FormPart::Kind::Text) return true;
  }
  return false;
}

std::string HttpRequest::formUrlEncodedBody() const {
  std::string body;
  for (const FormPart& p : form) {
    // Joins pairs in form order, so fields "a b" and "c" valued 1 and 2 give "a%20b=1&c=2".
    if (!body.empty()) body += '&';
    body += utils::percentEncodeUnreserved(p.name) + "=" + utils::percentEncodeUnreserved(p.value);
  }
  return body;
}

}  // namespace networks
