// One blocking HTTP GET through libcurl, for the file service's downloads.
#pragma once

#include <optional>
#include <string>

namespace util {

// The body of a successful (2xx) answer; nullopt on a network error, an
// error status or an empty URL. Certificates are checked as usual.
std::optional<std::string> httpGet(const std::string& url, int timeoutSeconds);

}  // namespace util

namespace util {

// One blocking multipart POST of a file (form part `field`, content type
// "multipart/form-data"); the answer's body on a 2xx status, else nullopt.
std::optional<std::string> httpPostFile(const std::string& url, const std::string& field,
                                        const std::string& fileName, const std::string& bytes,
                                        int timeoutSeconds);

}  // namespace util
