// The background fetch of the channels' pictures (public-service logos, app
// icons and summary pictures): a server-given URL text is percent-escaped,
// accepted only with the http or https scheme and a host, fetched on the
// serial queue of its kind and written atomically to its file. Nothing is
// announced; the next request for the picture finds the file.
#pragma once

#include <chrono>
#include <string>

#include "util/http_fetch.h"

namespace channel_pictures {

// Escapes what a URL may not hold as it stands (blanks, controls, bytes
// outside ASCII, a "%" that starts no escape); reserved characters and
// existing escapes stay.
std::string percentEscaped(const std::string& text);
// True for an escaped URL text with the http or https scheme and a host.
bool isWebUrl(const std::string& url);

struct LogTexts {
  const char* saved;   // fetched and written
  const char* unsaved; // fetched, the write failed
  const char* failed;  // nothing fetched
};

// Queues the fetch of `url` (escaped already) into `path` on the serial
// queue labelled `queueLabel`. A URL that is not a web URL is refused with a
// log line. A second request for a path whose fetch is still queued adds
// nothing. `logUrl` is the text the log lines carry. An answer over the
// bound of the picture's kind is a failed fetch: nothing is written.
void fetchInto(const std::string& queueLabel, util::FetchKind kind, const std::string& url,
               const std::string& path, const std::string& logUrl, const LogTexts& texts);

// Waits until every fetch queued so far has ended (tests, shutdown).
void drainAll();
// The same within a limit: false when a fetch still ran by then.
bool drainAllFor(std::chrono::milliseconds limit);

}  // namespace channel_pictures
