// printf-style diagnostic lines of the session layer, through LogUtil.
// Never pass a password, a token or a message body: log ids and lengths.
#pragma once

namespace session {

void logf(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace session
