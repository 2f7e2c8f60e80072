/*
 * Maps a request path to a complete answer, trying the fixed and generated pages before files in
 * the pages folder. No value means the path is outside these pages, so the caller can tell that
 * from a 404, which is an answer for an unknown name under the prefix.
 */
#include "portal-server/web_pages.h"

#include <fstream>
#include <sstream>

namespace portalserver {

namespace {
// Builds a new string in one pass, so the ampersands it adds are not escaped again: "a<b&c" gives
// "a&lt;b&amp;c".
std::string escaped(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '&') out += "&amp;";
    else out.push_back(c);
  }
  return out;
}

std::optional<std::string> pageFile(const std::string& name) {
  // A name with a slash or ".." counts as not found, so "/web/a/b.html" ends in the 404 answer.
  if (name.find('/') != std::string::npos || name.find("..") != std::string::npos) return std::nullopt;
  std::ifstream in(std::string(PORTAL_SERVER_PAGES_DIR) + "/" + name, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}
}  // namespace

std::optional<WebAnswer> webPage(const std::string& path, const std::multimap<std::string, std::string>& params) {
  WebAnswer a;
  if (path == "/tormi3v/userautherror.jsp") {
    a.body = "<html><title>认证失败</title><body>认证失败，请重新登录</body></html>";
    return a;
  }
  const std::string prefix = "/web/";
  if (path.rfind(prefix, 0) != 0) return std::nullopt;
  const std::string name = path.substr(prefix.size());
  if (name == "redirect") {
    auto to = params.find("to");
    a.status = 302;
    a.headers.emplace_back("Location", to == params.end() ? "/web/approvals.html" : to->second);
    return a;
  }
  if (name == "posted") {
    a.body = "<html><title>已提交</title><body>";
    // The multimap iterates in key order, not posting order, and a repeated field gets one
    // paragraph per value.
    for (const auto& [k, v] : params) a.body += "<p>" + escaped(k) + " = " + escaped(v) + "</p>";
    a.body += "</body></html>";
    return a;
  }
  // No return here: the headers are added, then the body is read from the file of that name.
  if (name == "cookies.html") {
    a.headers.emplace_back("Set-Cookie", "signature=\"first\"; Path=/");
    a.headers.emplace_back("Set-Cookie", "signature=\"%E7%AD%BE%20%22sig%22\"; Path=/");
    a.headers.emplace_back("Set-Cookie", "requestTs=\"1700000000%2B8\"; Path=/");
  }
  auto body = pageFile(name);
  if (!body) {
    a.status = 404;
    a.body = "<html><title>404</title><body>没有这个页面</body></html>";
    return a;
  }
  a.body = *body;
  return a;
}

}  // namespace portalserver
