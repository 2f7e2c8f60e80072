/*
 * Signs in to a captive portal by steering a web view through its pages, and separately checks
 * whether the probe address answers as the open internet would. startProtalAuth loads the probe
 * page; the navigation callback spots the move to the portal and has sendAuthData replace the page
 * with a form that posts itself. The same callback then notes the success address, and the load
 * callbacks report when that page finishes or fails. The view's tag holds the current step, and
 * sucessURL is empty until the success page is requested.
 */
#include "hybrid/device/wifi_portal_manager.h"

#include <cctype>
#include <chrono>

#include <nlohmann/json.hpp>

#include "NetWorks/http/hop_by_hop.h"
#include "NetWorks/http/http_queue.h"
#include "NetWorks/http/http_request.h"
#include "Utils/string_helpers.h"
#include "platform/debug_log.h"
#include "platform/deployment_settings.h"
#include "platform/url_cache.h"

namespace {

std::string setting(const char* key, const char* fallback) {
  return platform::DeploymentSettings::current().string(key, fallback);
}

// A script string literal that cannot end its string, its script element
// or start markup: JSON-escaped, with "<", ">" and "&" as \u escapes.
std::string scriptString(const std::string& s) {
  // The dump includes the enclosing quotes, so callers insert the result without adding their own.
  // Invalid UTF-8 is replaced, where the default handler would throw.
  std::string j = nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::string out;
  for (size_t i = 0; i < j.size(); ++i) {
    const char c = j[i];
    // The line and paragraph separators end a string literal in older
    // script engines: they go in escaped.
    if (c == '\xE2' && i + 2 < j.size() && j[i + 1] == '\x80' && (j[i + 2] == '\xA8' || j[i + 2] == '\xA9')) {
      out += j[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
      i += 2;
    } else if (c == '<') {
      out += "\\u003c";
    } else if (c == '>') {
      out += "\\u003e";
    } else if (c == '&') {
      out += "\\u0026";
    } else {
      out += c;
    }
  }
  return out;
}

std::string pathOf(const std::string& url) {
  size_t start = url.find("://");
  start = start == std::string::npos ? 0 : url.find('/', start + 3);
  if (start == std::string::npos) return "/";
  const size_t end = url.find_first_of("?#", start);
  return url.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string queryOf(const std::string& url) {
  const size_t q = url.find('?');
  if (q == std::string::npos) return "";
  const size_t hash = url.find('#', q);
  return url.substr(q + 1, hash == std::string::npos ? std::string::npos : hash - q - 1);
}

bool hostEndsWith(const std::string& url, const std::string& setting) {
  // Host names are compared without regard to case, the setting's too.
  const std::string h = utils::hostOfUrl(url);
  std::string host = setting;
  for (char& c : host) c = char(std::tolower(static_cast<unsigned char>(c)));
  // An empty setting matches nothing, though every text ends with the empty one. The size check
  // keeps the subtraction from wrapping around.
  return !host.empty() && h.size() >= host.size() && h.compare(h.size() - host.size(), host.size(), host) == 0;
}

}  // namespace

wifiportalManager::wifiportalManager() = default;

wifiportalManager::~wifiportalManager() {
  *alive_ = false;
  timeout_.cancel();
  // The request and the web view are shared and may outlive this object, so their ways back to it
  // are cut here.
  if (check_) check_->clearDelegates();
  if (webView) webView->delegate = nullptr;
}

std::string wifiportalManager::probeUrl() { return setting("wifi_probe_url", "http://www.baidu.com/"); }
std::string wifiportalManager::portalHost() { return setting("wifi_portal_host", "portal.venue-wifi.cn"); }
std::string wifiportalManager::gatewayUrl() { return setting("wifi_gateway_url", "http://192.168.0.1"); }

std::string wifiportalManager::htmlStringForPostPasswordQsCMAC(const std::string& user, const std::string& password,
                                                               const std::string& qs, const std::string& mac) {
  std::string gateway = gatewayUrl();
  while (!gateway.empty() && gateway.back() == '/') gateway.pop_back();
  // The gateway address stands in an HTML attribute and the four values in a script, so each is
  // escaped for its own place. The script comes after the form because it looks the fields up as
  // soon as it runs.
  return "<html><head><title>portal</title></head><body>"
         "<form id=\"form1\" name=\"form1\" method=\"post\" action=\"" + utils::htmlEscapedString(gateway + "/u/") + "\">"
         "<input type=\"text\" name=\"username\" id=\"username\">"
         "<input type=\"password\" name=\"password\" id=\"password1\">"
         "<input type=\"text\" name=\"QS\" id=\"QS\">"
         "<input type=\"text\" name=\"CMAC\" id=\"CMAC\">"
         "</form><script>\n"
         "function loginWebPortal() {\n"
         "  document.getElementById(\"username\").value = " + scriptString(user) + ";\n"
         "  document.getElementById(\"password1\").value = " + scriptString(password) + ";\n"
         "  document.getElementById(\"QS\").value = " + scriptString(qs) + ";\n"
         "  document.getElementById(\"CMAC\").value = " + scriptString(mac) + ";\n"
         "  document.getElementById(\"form1\").submit();\n"
         "}\n"
         "loginWebPortal();\n"
         "</script></body></html>";
}

void wifiportalManager::checkNetwork() {
  // An earlier check still under way loses its callbacks, so only the newest one reports.
  if (check_) check_->clearDelegates();
  check_ = std::make_shared<networks::HttpRequest>(probeUrl());
  check_->tag = kTagCheck;
  networks::answerHopByHop(*check_);  // a redirection means a portal: not open
  check_->onFinished = [this](networks::HttpRequest& r) {
    const bool redirected = r.responseStatusCode >= 300 && r.responseStatusCode < 400;
    // An answer alone is not enough, since a portal can serve its own page here: the body must
    // hold the expected text. An empty body counts as open too.
    const bool open = !redirected && (r.responseBody.empty() || r.responseBody.find("百度") != std::string::npos);
    if (delegate_) delegate_->wifiportalManagerNetwrokCheckResult(*this, open);
  };
  check_->onFailed = [this](networks::HttpRequest&) {
    if (delegate_) delegate_->wifiportalManagerNetwrokCheckResult(*this, false);
  };
  networks::HttpQueue::shared().start(check_);
}

void wifiportalManager::startProtalAuth() {
  bHaveResult = false;
  sucessURL.clear();
  if (webView) webView->delegate = nullptr;
  webView = std::make_shared<platform::ui::WebView>(platform::ui::Rect(0, 0, 1, 1));
  webView->delegate = this;
  webView->tag = kTagProbe;
  // No answer kept from an earlier network may stand in for the portal's.
  platform::URLCache::sharedURLCache().removeAllCachedResponses();
  timeout_.cancel();
  std::weak_ptr<bool> alive = alive_;
  timeout_ = platform::RunLoop::main().performAfterDelay(
      std::chrono::duration_cast<platform::Clock::Duration>(std::chrono::duration<double>(kAuthTimeoutSeconds)),
      [this, alive] {
        // alive_ goes away with the manager, so an expired pointer means that its members must not
        // be touched.
        if (!alive.expired() && !bHaveResult) report(false);
      });
  // Loaded last because the callbacks it sets off need the delegate, the tag and the cleared state
  // in place.
  webView->loadRequest(probeUrl());
}

bool wifiportalManager::webViewShouldStartLoadWithRequestNavigationType(platform::ui::WebView& w,
                                                                       const std::string& url,
                                                                       platform::ui::WebViewNavigationType) {
  if (!hostEndsWith(url, portalHost())) return true;
  // The tag limits this to the first step: once the form is loaded, a return to the portal's root
  // does not start the login again.
  if (w.tag == kTagProbe && pathOf(url) == "/" && utils::params(url).count("CMAC")) {
    // Put off to the run loop, so the view is not given a new page while it is still asking about
    // this one. The address is copied because the reference may not last that long.
    platform::RunLoop::main().post([this, alive = std::weak_ptr<bool>(alive_), url] {
      if (!alive.expired()) sendAuthData(url);
    });
  } else if (w.tag == kTagForm && pathOf(url) == "/loginsuccess") {
    sucessURL = url;
  }
  return true;
}

void wifiportalManager::sendAuthData(const std::string& url) {
  std::string mac = utils::params(url)["CMAC"];
  std::string digits;
  for (char c : mac) {
    // Separators are dropped: "AA:BB-CC" becomes "AABBCC".
    if (c != ':' && c != '-') digits += c;
  }
  const std::string qs = queryOf(url);
  // Needs the view that startProtalAuth makes. The tag changes before the load so that the
  // navigation callback already sees the form step.
  webView->tag = kTagForm;
  // The page stands at the portal's address; it posts itself to the gateway.
  platform::debugLog("wifi: posting the portal login");
  webView->loadHTMLString(htmlStringForPostPasswordQsCMAC("", "", qs, digits), "http://" + portalHost() + "/post");
}

void wifiportalManager::webViewDidFinishLoad(platform::ui::WebView& w) {
  // The form page finishes loading as well; comparing with the noted address keeps it from
  // counting as a success.
  if (w.tag == kTagForm && !sucessURL.empty() && w.url() == sucessURL) report(true);
}

void wifiportalManager::webViewDidFailLoadWithError(platform::ui::WebView& w, int, const std::string&) {
  // A failure before the success address is known is not reported here, and the time-out ends such
  // an attempt.
  if (w.tag == kTagForm && !sucessURL.empty() && w.url() == sucessURL) report(false);
}

// Every outcome reaches the delegate, also a late one after the first (the
// success page loading again, or failing); only the time-out waits for none.
void wifiportalManager::report(bool success) {
  bHaveResult = true;
  timeout_.cancel();
  // The delegate comes last: if it starts a new sign-in from this call, a cancel after it would
  // stop the new time-out.
  if (delegate_) delegate_->wifiportalManagerAuthResult(*this, success);
}
