// The sign-in manager: the helpers keyed and the stored sign-ins restored,
// the state of each service by type, sign-ins and look-ups, and the
// helpers' reports turned into the callers' completions.
#include "hybrid/share/sorvane_oauth_utils.h"

#include <utility>

#include "hybrid/share/sorvane_oauth_entity.h"

namespace hybrid::share {
namespace {
std::optional<std::string> noneWhenEmpty(const std::string& s) {
  return s.empty() ? std::nullopt : std::optional<std::string>(s);
}

// Runs a completion and keeps it set until the next request of its kind
// replaces it. A copy runs, so that the call may set a new one.
template <typename F, typename... A>
void fire(F& slot, A&&... args) {
  if (!slot) return;
  F f = slot;
  f(std::forward<A>(args)...);
}

// The completion of a fresh sign-in alone runs once: it is dropped first.
template <typename F, typename... A>
void fireOnce(F& slot, A&&... args) {
  if (!slot) return;
  F f = std::move(slot);
  slot = nullptr;
  f(std::forward<A>(args)...);
}

}  // namespace

SorvaneOAuthUtils& SorvaneOAuthUtils::shared() {
  static SorvaneOAuthUtils u;
  return u;
}

void SorvaneOAuthUtils::resetForTesting() {
  SorvaneOAuthUtils& u = shared();
  u.weiboHelp = u.qqHelp = u.weiChatHelp = nullptr;
  u.loginBlock = u.shareBlock = u.shareToFriendBlock = u.getUserInfoBlock = nullptr;
  u.getNickBlock = nullptr;
  u.keyed_ = false;
  SinaWeiboOAuthHelper::releaseInstance();
  TencentOAuthHelper::releaseInstance();
  WeiChatHelper::releaseInstance();
}

void SorvaneOAuthUtils::initAllKeys(const std::map<std::string, std::string>& keys) {
  auto key = [&](const char* name) {
    auto it = keys.find(name);
    return it == keys.end() ? std::string() : it->second;
  };
  SinaWeiboOAuthHelper& weibo = SinaWeiboOAuthHelper::sharedInstance();
  TencentOAuthHelper& qq = TencentOAuthHelper::sharedInstance();
  WeiChatHelper& wechat = WeiChatHelper::sharedInstance();
  weibo.setAppkeyAppSecretRedirectUrlSsoCallback(key("APP_WEIBO_KEY"), key("APP_WEIBO_SECRET"),
                                                 key("APP_WEIBO_REDURL"), "");
  qq.setAppkeyRedirectUrl(key("APP_QQ_KEY"), key("APP_QQ_REDURL"));
  wechat.setAppKey(key("APP_WEICHAT_KEY"));
  weiboHelp = &weibo;
  qqHelp = &qq;
  weiChatHelp = &wechat;
  weibo.delegate = qq.delegate = wechat.delegate = this;

  SorvaneOAuthEntity& store = SorvaneOAuthEntity::shared();
  platform::SinaWeibo* w = weibo.engine();
  w->userID = store.sina_uid();
  w->accessToken = store.sina_token();
  w->expirationDate = store.sina_expiredate();
  platform::TencentOAuth* t = qq.engine();
  t->openId = store.qq_uid();
  t->accessToken = store.qq_token();
  t->expirationDate = store.qq_expiredate();

  weibo.userInfoData().uid = w->userID;
  weibo.userInfoData().token = w->accessToken;
  weibo.userInfoData().expirationDate = w->expirationDate;
  qq.userInfoData().uid = t->openId;
  qq.userInfoData().token = t->accessToken;
  qq.userInfoData().expirationDate = t->expirationDate;
  keyed_ = true;
}

OAuthHelper* SorvaneOAuthUtils::helpForOAuthHelper(int type) const {
  switch (type) {
    case kOAuthTypeSinaWeibo:
      return weiboHelp;
    case kOAuthTypeQQ:
      return qqHelp;
    case kOAuthTypeWeChat:
      return weiChatHelp;
    default:
      return nullptr;
  }
}

void SorvaneOAuthUtils::loginComplete(int type, OAuthCompletion complete) {
  loginBlock = std::move(complete);
  if (OAuthHelper* h = helpForOAuthHelper(type)) h->login();
}

bool SorvaneOAuthUtils::isInstalled(int type) const {
  if (type == kOAuthTypeQQ && qqHelp) return static_cast<TencentOAuthHelper*>(qqHelp)->isInstalled();
  if (type == kOAuthTypeWeChat && weiChatHelp) return static_cast<WeiChatHelper*>(weiChatHelp)->isInstalled();
  return false;
}

bool SorvaneOAuthUtils::isLogin(int type) const {
  if (type != kOAuthTypeSinaWeibo && type != kOAuthTypeQQ) return false;
  OAuthHelper* h = helpForOAuthHelper(type);
  return h && h->isLoggedIn();
}

bool SorvaneOAuthUtils::isAuthorized(int type) const {
  if (type != kOAuthTypeSinaWeibo && type != kOAuthTypeQQ) return false;
  OAuthHelper* h = helpForOAuthHelper(type);
  return h && h->isAuthorizeValid();
}

void SorvaneOAuthUtils::getProfileByUIDUidComplete(int type, const std::string& uid, OAuthCompletion complete) {
  getUserInfoBlock = std::move(complete);
  if (type == kOAuthTypeQQ && qqHelp) qqHelp->getUserInfo();
  if (type == kOAuthTypeSinaWeibo && weiboHelp) static_cast<SinaWeiboOAuthHelper*>(weiboHelp)->getUserInfoByOAuthUserID(uid);
}

std::optional<std::string> SorvaneOAuthUtils::getUID(int type) const {
  if (type != kOAuthTypeSinaWeibo && type != kOAuthTypeQQ) return std::nullopt;
  OAuthHelper* h = helpForOAuthHelper(type);
  return h ? noneWhenEmpty(h->userInfoData().uid) : std::nullopt;
}

std::optional<std::string> SorvaneOAuthUtils::getToken(int type) const {
  if (type != kOAuthTypeSinaWeibo && type != kOAuthTypeQQ) return std::nullopt;
  OAuthHelper* h = helpForOAuthHelper(type);
  return h ? noneWhenEmpty(h->userInfoData().token) : std::nullopt;
}

void SorvaneOAuthUtils::logout() {
  if (weiboHelp) weiboHelp->logout();
  if (qqHelp) qqHelp->logout();
  if (weiboHelp) updateUserInfoWithClear(*weiboHelp, true);
  if (qqHelp) updateUserInfoWithClear(*qqHelp, true);
}

void SorvaneOAuthUtils::getNickByUIDUidComplete(int type, const std::string& uid, NickCompletion complete) {
  getNickBlock = std::move(complete);
  if (type == kOAuthTypeSinaWeibo && weiboHelp) static_cast<SinaWeiboOAuthHelper*>(weiboHelp)->getOtherUserInfoByID(uid);
}

void SorvaneOAuthUtils::updateUserInfoWithClear(OAuthHelper& helper, bool clear) {
  OAuthUserInfoData& r = helper.userInfoData();
  if (clear) r.clear();
  SorvaneOAuthEntity& store = SorvaneOAuthEntity::shared();
  if (helper.oauthType() == kOAuthTypeSinaWeibo) {
    store.setSina_uid(r.uid);
    store.setSina_nick(r.nick);
    store.setSina_token(r.token);
    store.setSina_expiredate(r.expirationDate);
    store.setSina_gender(r.gender == "m" ? 1 : 0);
  } else if (helper.oauthType() == kOAuthTypeQQ) {
    store.setQq_uid(r.uid);
    store.setQq_nick(r.nick);
    store.setQq_token(r.token);
    store.setQq_expiredate(r.expirationDate);
    store.setQq_gender(r.gender == "男" ? 1 : 0);
  }
}

bool SorvaneOAuthUtils::handleOpenURL(const std::string& url) {
  if (weiChatHelp && static_cast<WeiChatHelper*>(weiChatHelp)->handleOpenURL(url)) return true;
  if (weiboHelp && static_cast<SinaWeiboOAuthHelper*>(weiboHelp)->handleOpenURL(url)) return true;
  return false;
}

// ---- reports ----

void SorvaneOAuthUtils::oauth_didLogin(OAuthHelper& h) {
  updateUserInfoWithClear(h, false);
  fireOnce(loginBlock, true, std::string(), h.oauthType());
}
void SorvaneOAuthUtils::oauth_didAlreadyLogin(OAuthHelper& h) { fire(loginBlock, true, std::string(), h.oauthType()); }
void SorvaneOAuthUtils::oauth_didLoginFailed(const OAuthError& e, OAuthHelper& h) {
  fire(loginBlock, false, e.localizedDescription, h.oauthType());
}
void SorvaneOAuthUtils::user_didGetInfo(const nlohmann::json&, OAuthHelper& h) {
  updateUserInfoWithClear(h, false);
  fire(getUserInfoBlock, true, std::string(), h.oauthType());
}
void SorvaneOAuthUtils::user_didGetInfoFailed(const OAuthError& e, OAuthHelper& h) {
  fire(getUserInfoBlock, false, e.localizedDescription, h.oauthType());
}
void SorvaneOAuthUtils::user_didGetOtherUserInfo(const nlohmann::json& a, OAuthHelper& h) {
  if (!a.is_object()) return;
  const std::string nick = a.contains("name") && a["name"].is_string() ? a["name"].get<std::string>() : "";
  fire(getNickBlock, true, std::string(), h.oauthType(), nick);
}
void SorvaneOAuthUtils::user_didGetOtherUserInfoFailed(const OAuthError&, OAuthHelper& h) {
  fire(getNickBlock, false, std::string(), h.oauthType(), std::string());
}
void SorvaneOAuthUtils::message_didShare(const nlohmann::json&, OAuthHelper& h) {
  fire(shareBlock, true, std::string(), h.oauthType());
}
void SorvaneOAuthUtils::message_didShareFailed(const std::optional<OAuthError>& e, OAuthHelper& h) {
  fire(shareBlock, false, e ? e->localizedDescription : std::string(), h.oauthType());
}

}  // namespace hybrid::share
