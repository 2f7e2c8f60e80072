/*
 * Wires the sign-in helpers and the HTTP queue into the start-up services and the Weibo client.
 * Once installShareServices has run, share keys go on to the shared sign-in manager and call-back
 * addresses to the helpers it holds. Weibo requests are built by weiboOverHttp, given the token
 * and queued, and the outcome comes back through the callback.
 */
#include "hybrid/share/share_services.h"

#include "NetWorks/http/http_queue.h"
#include "NetWorks/http/http_request.h"
#include "Utils/string_helpers.h"
#include "hybrid/share/sorvane_oauth_utils.h"
#include "shell/outside_services.h"

namespace hybrid::share {
namespace {

class ShareOutsideServices : public shell::OutsideServices {
 public:
  void initAllShareKeys(const std::map<std::string, std::string>& keys) override {
    shell::OutsideServices::initAllShareKeys(keys);  // the call log names the keys, never their values
    SorvaneOAuthUtils::shared().initAllKeys(keys);
  }
  // False when the manager holds no helper. The cast is unchecked, so weiChatHelp must point to a
  // WeiChatHelper.
  bool handleWeChatOpenURL(const std::string& url) override {
    auto* h = SorvaneOAuthUtils::shared().weiChatHelp;
    return h && static_cast<WeiChatHelper*>(h)->handleOpenURL(url);
  }
  bool handleWeiboOpenURL(const std::string& url) override {
    auto* h = SorvaneOAuthUtils::shared().weiboHelp;
    return h && static_cast<SinaWeiboOAuthHelper*>(h)->handleOpenURL(url);
  }
};

// GET puts the parameters in the address in key order, such as "?a=1&b=2"; any other method posts
// them as form parts, with "pic" sent as a PNG file.
void weiboOverHttp(const std::string& method, const std::string& url, const std::map<std::string, std::string>& params,
                   const std::string& token, std::function<void(long, const std::string&)> done) {
  std::shared_ptr<networks::HttpRequest> request;
  if (method == "GET") {
    std::string query;
    for (const auto& [k, v] : params) {
      query += (query.empty() ? "" : "&") + utils::percentEncodeUnreserved(k) + "=" + utils::percentEncodeUnreserved(v);
    }
    request = std::make_shared<networks::HttpRequest>(url + (query.empty() ? "" : "?" + query));
  } else {
    request = std::make_shared<networks::HttpRequest>(url, networks::HttpRequest::Method::Post);
    for (const auto& [k, v] : params) {
      if (k == "pic" && v.empty()) continue;  // no picture: nothing to upload
      networks::FormPart part = networks::FormPart::text(k, v);
      if (k == "pic") {
        part.kind = networks::FormPart::Kind::Data;
        part.fileName = "pic.png";
        part.contentType = "image/png";
      }
      request->form.push_back(std::move(part));
    }
  }
  request->headers.emplace_back("Authorization", "OAuth2 " + token);
  // Both handlers share one holder, and the one that runs moves the callback out before calling
  // it. A failed request reports status 0 and an empty body.
  auto once = std::make_shared<std::function<void(long, const std::string&)>>(std::move(done));
  request->onFinished = [once](networks::HttpRequest& r) {
    if (auto f = std::move(*once)) f(r.responseStatusCode, r.responseBody);
  };
  request->onFailed = [once](networks::HttpRequest&) {
    if (auto f = std::move(*once)) f(0, "");
  };
  networks::HttpQueue::shared().start(request);
}

}  // namespace

void installShareServices() {
  shell::OutsideServices::install(std::make_shared<ShareOutsideServices>());
  platform::SinaWeibo::setTransport(weiboOverHttp);
}

}  // namespace hybrid::share
