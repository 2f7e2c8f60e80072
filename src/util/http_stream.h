// One blocking HTTP GET that reports as it goes: the answer's status and
// expected length once the headers are in, then every piece of the body.
// Either callback may stop the transfer by answering false.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace util {

struct HttpStreamResult {
  bool answered = false;  // false: no answer (no connection, time-out, stopped)
  int status = 0;
  std::string error;      // why there was no answer
};

// `timeoutSeconds` bounds the connection and any stall, `wholeSeconds` the
// whole transfer (0: no bound beyond the stall's).
HttpStreamResult httpStream(const std::string& url, int timeoutSeconds,
                            const std::function<bool(int status, int64_t expectedLength)>& onResponse,
                            const std::function<bool(const char* data, size_t size)>& onData,
                            int wholeSeconds = 0);

}  // namespace util
