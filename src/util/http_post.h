// Blocking HTTP POSTs whose answer counts whatever its status: a multipart
// form of text fields and data parts, or one body sent as it stands.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "util/http_fetch.h"

namespace util {

struct HttpFormPart {
  std::string name;
  std::string value;     // the text, or the bytes of a data part
  std::string fileName;  // empty: a text field
  std::string contentType;
};

// nullopt when no answer came (no connection, time-out, an empty URL) or
// the answer passed the bound of an upload's answer.
std::optional<HttpAnswer> httpPostForm(const std::string& url, const std::vector<HttpFormPart>& parts,
                                       int timeoutSeconds);
std::optional<HttpAnswer> httpPostBody(const std::string& url, const std::string& body, int timeoutSeconds);

}  // namespace util
