/*
 * Keeps the application's side of sharing and signing in through WeChat, QQ and Sina Weibo. Share
 * requests are recorded in memory, and answers come back either as callback addresses, which are
 * built and parsed here with the same percent coding, or through methods that set the sign-in
 * fields and then call the delegate. Weibo API requests are the ones that leave through a
 * function, the transport set with setTransport(), and their outcome goes to the request's own
 * delegate. The latest TencentOAuth and SinaWeibo objects are reachable through current() while
 * they live.
 */
#include "platform/share_sdks.h"

#include <mutex>

#include "platform/checked_numbers.h"
#include "platform/clock.h"
#include "platform/deployment_settings.h"
#include "platform/installed_applications.h"
#include "platform/run_loop.h"
#include "platform/json_text.h"

namespace platform {
namespace {

std::string percentEncoded(const std::string& s) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  // Unsigned bytes keep the shift and the table index within 0 to 15 and give isalnum a valid
  // argument. Text in UTF-8 is escaped byte by byte, and a space (0x20) becomes "%20".
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string percentDecoded(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // A "%" without two hex digits after it is not an error: it is copied as it stands.
    if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      out += static_cast<char>(platform::hexIntegerInText<uint8_t>(std::string_view(s).substr(i + 1, 2)).value_or(0));
      i += 2;
    } else {
      // A bare "+" means a space, as in form data; a real plus survives the round trip because
      // percentEncoded() writes it as "%2B".
      out += s[i] == '+' ? ' ' : s[i];
    }
  }
  return out;
}

// Query fields of an address, each split at its first "=".
std::map<std::string, std::string> queryFields(const std::string& url) {
  std::map<std::string, std::string> fields;
  const size_t q = url.find('?');
  if (q == std::string::npos) return fields;
  size_t start = q + 1;
  while (start <= url.size()) {
    size_t end = url.find('&', start);
    if (end == std::string::npos) end = url.size();
    const std::string piece = url.substr(start, end - start);
    const size_t eq = piece.find('=');
    // Decoding comes after the split, so an escaped "&" or "=" inside a value does not cut it. A
    // piece without "=" is dropped, and of two fields with the same name the later wins.
    if (eq != std::string::npos) fields[percentDecoded(piece.substr(0, eq))] = percentDecoded(piece.substr(eq + 1));
    start = end + 1;
  }
  return fields;
}

TencentOAuth* g_tencent = nullptr;
SinaWeibo* g_weibo = nullptr;
std::mutex g_transport_mutex;
SinaWeibo::Transport& transportSlot() {
  // Built on first use, so it is ready even for a caller that runs during static initialisation.
  // Callers hold g_transport_mutex while they touch it.
  static SinaWeibo::Transport t;
  return t;
}

}  // namespace

// In seconds, the unit in which expirationDate is compared.
double wallSecondsNow() { return static_cast<double>(Clock::current().wallMillis()) / 1000.0; }

// ---- WeChat ----

WXApi& WXApi::shared() {
  static WXApi api;
  return api;
}

bool WXApi::registerApp(const std::string& appId) {
  app_id_ = appId;
  // An empty id still replaces the old one, which leaves sendReq() and handleOpenURL() refusing
  // until a real id is registered.
  return !appId.empty();
}

bool WXApi::isWXAppInstalled() const { return InstalledApplications::shared().isInstalled("weixin"); }

bool WXApi::sendReq(const SendMessageToWXReq& request) {
  if (app_id_.empty() || !isWXAppInstalled()) return false;
  // True means the request was recorded; the user's answer comes later through handleOpenURL().
  sent_.push_back(request);
  return true;
}

std::string WXApi::answerUrl(int errCode, const std::string& errStr) const {
  return app_id_ + "://platformId=wechat?errCode=" + std::to_string(errCode) + "&errStr=" + percentEncoded(errStr);
}

bool WXApi::handleOpenURL(const std::string& url, const std::function<void(const WXBaseResp&)>& onResp) const {
  // The result says whether the address was meant for WeChat, not whether sharing worked: false
  // lets the caller offer it to another handler.
  if (app_id_.empty() || url.rfind(app_id_ + "://platformId=wechat", 0) != 0) return false;
  const auto fields = queryFields(url);
  auto code = fields.find("errCode");
  if (code == fields.end()) return true;  // a request of WeChat's: ignored
  WXBaseResp resp;
  // The fallback is -1 and not 0, since 0 is WeChat's code for success.
  resp.errCode = platform::leadingInteger<int>(code->second, -1);
  auto text = fields.find("errStr");
  if (text != fields.end()) resp.errStr = text->second;
  if (onResp) onResp(resp);
  return true;
}

void WXApi::reset() {
  app_id_.clear();
  sent_.clear();
}

// ---- QQ ----

QQApiInterface& QQApiInterface::shared() {
  static QQApiInterface api;
  return api;
}

bool QQApiInterface::isQQInstalled() const { return InstalledApplications::shared().isInstalled("mqq"); }

int QQApiInterface::sendReq(const QQApiMessage& message) {
  // The installed check comes first, so a refused message is not recorded in sent_.
  if (!isQQInstalled()) return EQQAPIQQNOTINSTALLED;
  sent_.push_back(message);
  return EQQAPISENDSUCESS;
}

std::string QQApiInterface::answerUrl(const std::string& appId, int type, const std::string& result,
                                      const std::string& errorDescription) {
  return callbackScheme(appId) + "://response_from_qq?source=qq&type=" + std::to_string(type) +
         "&result=" + percentEncoded(result) + "&error_description=" + percentEncoded(errorDescription);
}

bool QQApiInterface::handleOpenURL(const std::string& url, const std::string& appId,
                                   const std::function<void(const QQBaseResp&)>& onResp) {
  if (appId.empty() || url.rfind(callbackScheme(appId) + "://", 0) != 0) return false;
  const auto fields = queryFields(url);
  QQBaseResp resp;
  auto type = fields.find("type");
  if (type != fields.end()) {
    resp.type = platform::leadingInteger<int>(type->second, 0);
  }
  // A missing type also ends here, because resp.type then still counts as 0 or was read as 0; the
  // address is claimed but onResp is not called.
  if (resp.type == 0) return true;  // a request of QQ's: not an answer
  auto result = fields.find("result");
  if (result != fields.end()) resp.result = result->second;
  auto text = fields.find("error_description");
  if (text != fields.end()) resp.errorDescription = text->second;
  if (onResp) onResp(resp);
  return true;
}

TencentOAuth::TencentOAuth(std::string id, Delegate* d) : appId(std::move(id)), delegate(d) { g_tencent = this; }
TencentOAuth::~TencentOAuth() {
  // A newer object may have taken the slot since, and destroying the older one must not clear it.
  if (g_tencent == this) g_tencent = nullptr;
}
TencentOAuth* TencentOAuth::current() { return g_tencent; }

bool TencentOAuth::authorize(const std::vector<std::string>& permissions, bool /*inSafari*/) {
  // Nothing is answered from here: the outcome reaches the delegate later through finishSignIn(),
  // failSignIn() or failForNoNetwork().
  lastPermissions = permissions;
  ++authorizeCount;
  return true;
}

void TencentOAuth::logout() {
  openId.clear();
  accessToken.clear();
  expirationDate.reset();
  // Called after the fields are cleared, so a delegate that reads them sees the signed-out state.
  if (delegate) delegate->tencentDidLogout();
}

bool TencentOAuth::getUserInfo() {
  ++userInfoCount;
  return true;
}

void TencentOAuth::finishSignIn(const std::string& id, const std::string& token, double expiry) {
  openId = id;
  accessToken = token;
  expirationDate = expiry;
  // Called last, so the delegate can already read the new id, token and expiry.
  if (delegate) delegate->tencentDidLogin();
}
void TencentOAuth::failSignIn(bool cancelled) {
  if (delegate) delegate->tencentDidNotLogin(cancelled);
}
void TencentOAuth::failForNoNetwork() {
  if (delegate) delegate->tencentDidNotNetWork();
}
bool TencentOAuth::addShareWithParams(const QZoneShare& share) {
  sharedToQzone.push_back(share);
  return true;
}

void TencentOAuth::answerShare(int retCode, int detailRetCode, const std::string& errorMsg,
                               const nlohmann::json& answer) {
  if (delegate) delegate->addShareResponse(retCode, detailRetCode, errorMsg, answer);
}

void TencentOAuth::answerUserInfo(int retCode, const std::string& errorMsg, const nlohmann::json& answer) {
  if (delegate) delegate->getUserInfoResponse(retCode, errorMsg, answer);
}

// ---- Sina Weibo ----

void SinaWeibo::setTransport(Transport transport) {
  std::lock_guard<std::mutex> lock(g_transport_mutex);
  transportSlot() = std::move(transport);
}

std::string SinaWeibo::apiBaseUrl() {
  std::string base = DeploymentSettings::current().string("weibo_api_base_url", "https://api.weibo.com/2/");
  if (!base.empty() && base.back() != '/') base += '/';
  return base;
}

SinaWeibo::SinaWeibo(std::string key, std::string secret, std::string redirect, std::string scheme, Delegate* d)
    : appKey(std::move(key)),
      appSecret(std::move(secret)),
      redirectURI(std::move(redirect)),
      ssoCallbackScheme(std::move(scheme)),
      delegate(d) {
  g_weibo = this;
}
SinaWeibo::~SinaWeibo() {
  *alive_ = false;
  if (g_weibo == this) g_weibo = nullptr;
}
SinaWeibo* SinaWeibo::current() { return g_weibo; }

// An expiry date has to be present but may have passed; isAuthorizeExpired() tells that apart.
bool SinaWeibo::isLoggedIn() const { return !userID.empty() && !accessToken.empty() && expirationDate.has_value(); }
// A missing date counts as expired, while the very second of expiry is still valid.
bool SinaWeibo::isAuthorizeExpired() const { return !expirationDate || wallSecondsNow() > *expirationDate; }

void SinaWeibo::logIn() { ++logInCount; }

void SinaWeibo::logOut() {
  userID.clear();
  accessToken.clear();
  expirationDate.reset();
  if (delegate) delegate->sinaweiboDidLogOut();
}

bool SinaWeibo::handleOpenURL(const std::string& url) {
  // Without a scheme of its own the app is called back on "sinaweibosso." plus its key. This just
  // matches the address and leaves the sign-in fields alone.
  if (ssoCallbackScheme.empty()) return url.rfind("sinaweibosso." + appKey + "://", 0) == 0;
  return url.rfind(ssoCallbackScheme + "://", 0) == 0;
}

void SinaWeibo::finishSignIn(const std::string& uid, const std::string& token, double expiry) {
  userID = uid;
  accessToken = token;
  expirationDate = expiry;
  if (delegate) delegate->sinaweiboDidLogIn();
}
void SinaWeibo::cancelSignIn() {
  if (delegate) delegate->sinaweiboLogInDidCancel();
}
void SinaWeibo::failSignIn(const WeiboError& error) {
  if (delegate) delegate->sinaweiboLogInDidFailWithError(error);
}

void SinaWeibo::requestWithURL(const std::string& path, const std::map<std::string, std::string>& params,
                               const std::string& method, std::shared_ptr<WeiboRequestDelegate> requestDelegate) {
  std::weak_ptr<bool> alive = alive_;
  if (!isAuthValid()) {
    // Posted rather than called here, so the caller has returned from requestWithURL() before
    // either delegate hears of the failure.
    RunLoop::main().post([this, alive, requestDelegate] {
      // The weak pointer expires with this object's alive_ member, so a task that runs after the
      // object is gone stops before it touches delegate.
      if (alive.expired()) return;
      const WeiboError error{21315, "access token expired"};
      if (delegate) delegate->sinaweiboAccessTokenInvalidOrExpired(error);
      if (requestDelegate) requestDelegate->requestDidFailWithError(error);
    });
    return;
  }
  Transport transport;
  {
    std::lock_guard<std::mutex> lock(g_transport_mutex);
    // Copied so that the mutex is free during the call; a transport that itself calls
    // setTransport() would otherwise deadlock.
    transport = transportSlot();
  }
  if (!transport) {
    // Captures the request's delegate but not this, so it needs no check that the object still
    // lives.
    RunLoop::main().post([requestDelegate] {
      if (requestDelegate) requestDelegate->requestDidFailWithError({-1, "no network"});
    });
    return;
  }
  // The completion holds the delegate by shared pointer and does not use this, so an answer can
  // arrive after the SinaWeibo object is destroyed. It runs on whatever thread the transport calls
  // it from.
  transport(method, apiBaseUrl() + path, params, accessToken, [requestDelegate](long status, const std::string& body) {
    if (!requestDelegate) return;
    // Status 0 stands for no HTTP answer at all, so the body is not looked at.
    if (status == 0) {
      requestDelegate->requestDidFailWithError({-1, "no answer"});
      return;
    }
    nlohmann::json answer = platform::parseJsonText(body);
    if (answer.is_discarded()) {
      requestDelegate->requestDidFailWithError({static_cast<int>(status), "answer is not JSON"});
      return;
    }
    // An error status with a JSON object goes on to the delegate as a result, so the delegate must
    // look for an error inside it. A 400 with an object is delivered, while a 502 with a JSON
    // array fails with code 502.
    if (status >= 400 && !answer.is_object()) {
      requestDelegate->requestDidFailWithError({static_cast<int>(status), "HTTP error"});
      return;
    }
    requestDelegate->requestDidFinishLoadingWithResult(answer);
  });
}

}  // namespace platform
