// Requests whose answer is the server's own, redirects included: the web
// view follows a redirect itself, one hop at a time, so that it can ask
// about each hop. Marked before the request starts; the mark is taken when
// the queue performs it.
#pragma once

#include "NetWorks/http/http_request.h"

namespace networks {

void answerHopByHop(const HttpRequest& request);
// True (once) for a marked request.
bool takeAnswersHopByHop(const HttpRequest& request);

}  // namespace networks
