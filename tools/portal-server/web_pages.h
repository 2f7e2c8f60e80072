// The test portal's web pages, under "/web/": static pages from the pages
// folder (approvals, the plug-in demo, a posting form), and a few made per
// request: "/web/redirect?to=URL" (302 to URL), "/web/cookies.html" (sets
// "signature" twice and "requestTs", quoted and percent-encoded, as the
// portal's servers do), "/web/posted" (shows the posted fields), and the
// portal's authentication-error page "/tormi3v/userautherror.jsp".
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace portalserver {

struct WebAnswer {
  int status = 200;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};

std::optional<WebAnswer> webPage(const std::string& path, const std::multimap<std::string, std::string>& params);

}  // namespace portalserver
