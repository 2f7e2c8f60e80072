/*
 * Signs users in to Sina Weibo and QQ, sends shares to those two and to WeChat, and turns each SDK
 * answer into a report to the helper's delegate. Each helper lives in a static slot that is filled
 * on first use and emptied by releaseInstance. The app key has to be set first, because that
 * creates the engine or registers the app. Sign-in data moves from the keychain to the user record
 * to the engine before a login, and back the other way after it. Weibo requests carry their own
 * kind, so overlapping answers are not mixed up.
 */
#include "hybrid/share/oauth_helper.h"

#include <cstdio>
#include <mutex>

#include "Utils/backup_exclusion.h"
#include "platform/checked_numbers.h"
#include "platform/debug_log.h"
#include "platform/keychain.h"
#include "platform/paths.h"
#include "platform/run_loop.h"

namespace hybrid::share {
namespace {

// Saved sign-ins are found again by this name, so changing it would leave the stored ones
// unreachable and users would have to sign in anew.
constexpr const char* kKeychainService = "keychainUlvaneOAuth";
// One lock for the three slots: it keeps two first calls from each building a helper, and a
// release from crossing a creation.
std::mutex g_helper_mutex;

// Keeps the SDK's code and text and adds the domain, which lets a delegate tell a Weibo code from
// an equal number of another service.
OAuthError weiboError(const platform::WeiboError& e) { return {"WeiboSDKErrorDomain", e.code, e.description}; }

}  // namespace

// ---- user record ----

void OAuthUserInfoData::clear() {
  // The keychain flag is left alone on purpose: OAuthHelper::unauthorized clears first and then
  // calls deleteFromKeyChain, which would return at once if the flag were gone.
  uid.clear();
  nick.clear();
  token.clear();
  gender.clear();
  // Zero is a moment in 1970, so TencentOAuthHelper::isAuthorizeExpired counts a cleared record as
  // expired.
  expirationDate = 0.0;
}

void OAuthUserInfoData::saveToKeyChain() const {
  // With the flag off the record lives in memory only, for as long as its helper does.
  if (!userKeyChain) return;
  auto& k = platform::Keychain::shared();
  char seconds[64];
  // Six decimals are written, so 1700000000.5 becomes "1700000000.500000". A record without an
  // expiry is written as zero and therefore reads back as the year 1970, not as absent. snprintf
  // cuts an oversized number to the buffer instead of running past it.
  std::snprintf(seconds, sizeof seconds, "%lf", expirationDate.value_or(0.0));
  k.setPassword(kKeychainService, "type", std::to_string(type));
  k.setPassword(kKeychainService, "userid", uid);
  k.setPassword(kKeychainService, "nick", nick);
  k.setPassword(kKeychainService, "gender", gender);
  k.setPassword(kKeychainService, "accessToken", token);
  k.setPassword(kKeychainService, "expirationDate", seconds);
}

void OAuthUserInfoData::readFromKeyChain() {
  if (!userKeyChain) return;
  auto& k = platform::Keychain::shared();
  // A missing item and an empty one look the same to the code below: both give an empty string.
  auto text = [&](const char* account) { return k.password(kKeychainService, account).value_or(""); };
  type = platform::leadingInteger<int>(text("type"), 0);
  uid = text("userid");
  nick = text("nick");
  gender = text("gender");
  token = text("accessToken");
  const std::string seconds = text("expirationDate");
  // No stored text means no expiry at all, which TencentOAuthHelper::isLoggedIn takes as not
  // signed in. Going through the number parser would turn it into 0.0, a value that is present.
  expirationDate = seconds.empty() ? std::nullopt : std::optional<double>(platform::leadingNumber(seconds, 0.0));
}

// Removes the three values that resetEngine hands to an engine, so the next login finds no uid,
// token or expiry to restore.
void OAuthUserInfoData::deleteFromKeyChain() const {
  if (!userKeyChain) return;
  auto& k = platform::Keychain::shared();
  k.deletePassword(kKeychainService, "userid");
  k.deletePassword(kKeychainService, "accessToken");
  k.deletePassword(kKeychainService, "expirationDate");
}

// ---- base ----

void OAuthHelper::login() {
  user_.type = oauthType();
  // Must come before the check: the Weibo and QQ helpers judge a sign-in by what their engine
  // holds, and this is the step that fills the engine from the record. Checked earlier, a saved
  // sign-in would be missed and the user asked again.
  resetEngine();
  if (isAuthorizeValid()) {
    // Reported before login returns, whereas a fresh sign-in is reported later, from the engine's
    // callback.
    oauth_didAlreadyLogin();
  } else {
    authorize();
  }
}

void OAuthHelper::unauthorized() {
  user_.clear();
  user_.deleteFromKeyChain();
}

// ---- Sina Weibo ----

namespace {
// The slot is a static inside a function, so it is built on first use and does not depend on the
// order in which globals are set up. The callbacks can look into it without creating a helper.
std::unique_ptr<SinaWeiboOAuthHelper>& weiboSlot() {
  static std::unique_ptr<SinaWeiboOAuthHelper> s;
  return s;
}
std::unique_ptr<TencentOAuthHelper>& qqSlot() {
  static std::unique_ptr<TencentOAuthHelper> s;
  return s;
}
std::unique_ptr<WeiChatHelper>& weChatSlot() {
  static std::unique_ptr<WeiChatHelper> s;
  return s;
}
}  // namespace

// One open-API request with the kind it was started as, so that its answer
// is read as that kind even when another request started meanwhile.
class WeiboKindRequest : public platform::WeiboRequestDelegate {
 public:
  explicit WeiboKindRequest(int kind) : kind_(kind) {}
  void requestDidFinishLoadingWithResult(const nlohmann::json& result) override {
    // Looks into the slot and does not call sharedInstance: an answer that arrives after
    // releaseInstance finds it empty and is dropped, where sharedInstance would build a new helper
    // without an engine. Holding no pointer to the helper also means none can go stale.
    if (auto& h = weiboSlot()) h->answer(kind_, result);
  }
  void requestDidFailWithError(const platform::WeiboError& error) override {
    if (auto& h = weiboSlot()) h->failure(kind_, error);
  }

 private:
  int kind_;
};

SinaWeiboOAuthHelper& SinaWeiboOAuthHelper::sharedInstance() {
  std::lock_guard<std::mutex> lock(g_helper_mutex);
  auto& s = weiboSlot();
  // The constructor is private, so make_unique could not reach it; plain new inside a member can.
  if (!s) s.reset(new SinaWeiboOAuthHelper());
  return *s;
}

// Destroys the helper together with its engine and user record, so references from sharedInstance
// must not be kept across this call. The next sharedInstance gives a blank helper that needs its
// key, delegate and keychain flag set again.
void SinaWeiboOAuthHelper::releaseInstance() {
  std::lock_guard<std::mutex> lock(g_helper_mutex);
  weiboSlot().reset();
}

void SinaWeiboOAuthHelper::setAppkeyAppSecretRedirectUrlSsoCallback(const std::string& key, const std::string& secret,
                                                                    const std::string& redirectUrl,
                                                                    const std::string& scheme) {
  callbackScheme = scheme;
  // A second call replaces the engine, and the new one knows no user until resetEngine or a
  // sign-in fills it. The cast is written out here because the delegate base is private: inside
  // this member it is allowed, inside make_unique the conversion would fail.
  engine_ = std::make_unique<platform::SinaWeibo>(key, secret, redirectUrl, scheme, static_cast<platform::SinaWeibo::Delegate*>(this));
}

void SinaWeiboOAuthHelper::resetEngine() {
  user_.readFromKeyChain();  // nothing while the keychain flag is off
  if (!engine_) return;
  // The record wins over whatever the engine held. An empty record therefore also empties the
  // engine's sign-in.
  engine_->userID = user_.uid;
  engine_->accessToken = user_.token;
  engine_->expirationDate = user_.expirationDate;
}

bool SinaWeiboOAuthHelper::isLoggedIn() const { return engine_ && engine_->isLoggedIn(); }
// Without an engine the sign-in counts as expired, in line with isLoggedIn giving false, so
// isAuthorizeValid fails on both counts.
bool SinaWeiboOAuthHelper::isAuthorizeExpired() const { return !engine_ || engine_->isAuthorizeExpired(); }
void SinaWeiboOAuthHelper::authorize() {
  if (engine_) engine_->logIn();
}
void SinaWeiboOAuthHelper::unauthorized() {
  // The record goes first, so that it is already empty when the engine reports the sign-out
  // through sinaweiboDidLogOut.
  OAuthHelper::unauthorized();
  if (engine_) engine_->logOut();
}
// The empty id is harmless without an engine, because request then sends nothing and reports a
// failure.
void SinaWeiboOAuthHelper::getUserInfo() { getUserInfoByOAuthUserID(engine_ ? engine_->userID : ""); }
bool SinaWeiboOAuthHelper::handleOpenURL(const std::string& url) { return engine_ && engine_->handleOpenURL(url); }

void SinaWeiboOAuthHelper::request(int kind, const std::string& path, std::map<std::string, std::string> params,
                                   const std::string& method) {
  apiUri = kind;
  if (!engine_) {
    // The failure is posted, not reported on the spot, so the caller gets it after its own call
    // has returned, as with a real answer. Only the kind is captured, since the helper may be
    // released before the post runs. For kind 7, for example, the delegate gets
    // user_didGetOtherUserInfoFailed with code -1.
    platform::RunLoop::main().post([kind] {
      if (auto& h = weiboSlot()) h->failure(kind, {-1, "Weibo is not set up"});
    });
    return;
  }
  // The kind travels inside the request's own delegate. If a post (1) is started and then a lookup
  // (7), apiUri is 7 by the time the post is answered, yet that answer is still read as 1.
  engine_->requestWithURL(path, params, method, std::make_shared<WeiboKindRequest>(kind));
}

void SinaWeiboOAuthHelper::getUserInfoByOAuthUserID(const std::string& uid) {
  request(0, "users/show.json", {{"uid", uid}}, "GET");
}
void SinaWeiboOAuthHelper::getUserInfoByNick(const std::string& nick) {
  request(0, "users/show.json", {{"screen_name", nick}}, "GET");
}
void SinaWeiboOAuthHelper::getOtherUserInfoByID(const std::string& uid) {
  // Same path as the user's own information, but under kind 7 answer passes the result on without
  // writing a stranger's nick and gender into the user record.
  request(7, "users/show.json", {{"uid", uid}}, "GET");
}
void SinaWeiboOAuthHelper::shareWithText(const std::string& text) {
  request(1, "statuses/update.json", {{"status", text}}, "POST");
}
void SinaWeiboOAuthHelper::shareWithTextUrlImage(const std::string& text, const std::string& url,
                                                 const std::string& pngBytes) {
  // Text and link are joined with nothing between them: "See" and "x.cn" give "Seex.cn". A caller
  // who wants a space has to end the text with one.
  request(1, "statuses/upload.json", {{"status", text + url}, {"pic", pngBytes}}, "POST");
}
void SinaWeiboOAuthHelper::shareWithTextUrlImageUrl(const std::string& text, const std::string& url,
                                                    const std::string& imageUrl) {
  // The "url" parameter is the picture's address; the shared link goes into the status text.
  request(1, "statuses/upload_url_text.json", {{"status", text + url}, {"url", imageUrl}}, "POST");
}

void SinaWeiboOAuthHelper::answer(int kind, const nlohmann::json& result) {
  switch (kind) {
    case 7:
      user_didGetOtherUserInfo(result);
      break;
    case 1: {
      // A finished request can still carry a refusal in its body. An error_code that is absent, 0,
      // "0" or "" means the post went through; 5, "5" or null means it was refused. The type is
      // tested before the value because get<double> throws on a non-number.
      const bool refused = result.is_object() && result.contains("error_code") &&
                           !(result["error_code"].is_number() && result["error_code"].get<double>() == 0) &&
                           !(result["error_code"].is_string() && (result["error_code"] == "0" || result["error_code"] == ""));
      if (refused) {
        // No error object here: the refusal came as a body and not as a WeiboError, so delegates
        // must cope with an empty optional.
        message_didShareFailed(std::nullopt);
      } else {
        message_didShare(result);
      }
      break;
    }
    case 0:
      if (result.is_object()) {
        // A missing or non-text field keeps the old value. The record is updated before the
        // report, so the delegate already finds the new nick and gender in userInfoData.
        if (result.contains("name") && result["name"].is_string()) user_.nick = result["name"];
        if (result.contains("gender") && result["gender"].is_string()) user_.gender = result["gender"];
      }
      user_didGetInfo(result);
      break;
    default:
      break;
  }
}

void SinaWeiboOAuthHelper::failure(int kind, const platform::WeiboError& error) {
  if (kind == 7) user_didGetOtherUserInfoFailed(weiboError(error));
  if (kind == 1) message_didShareFailed(weiboError(error));
  if (kind == 0) user_didGetInfoFailed(weiboError(error));
}

void SinaWeiboOAuthHelper::sinaweiboDidLogIn() {
  // The engine exists here, as it is the one calling. The record is filled and saved before the
  // report, so a delegate can use uid and token straight away.
  user_.uid = engine_->userID;
  user_.token = engine_->accessToken;
  user_.expirationDate = engine_->expirationDate;
  user_.saveToKeyChain();
  platform::debugLog("share: Weibo sign-in done");  // never the token
  oauth_didLogin();
}

void SinaWeiboOAuthHelper::sinaweiboLogInDidFailWithError(const platform::WeiboError& e) {
  oauth_didLoginFailed(weiboError(e));
}
void SinaWeiboOAuthHelper::sinaweiboAccessTokenInvalidOrExpired(const platform::WeiboError& e) {
  // A token rejected during some later request arrives as a failed login too, so delegates may get
  // this report without having called login.
  oauth_didLoginFailed(weiboError(e));
}

// ---- QQ ----

TencentOAuthHelper& TencentOAuthHelper::sharedInstance() {
  std::lock_guard<std::mutex> lock(g_helper_mutex);
  auto& s = qqSlot();
  if (!s) s.reset(new TencentOAuthHelper());
  return *s;
}

void TencentOAuthHelper::releaseInstance() {
  std::lock_guard<std::mutex> lock(g_helper_mutex);
  qqSlot().reset();
}

const std::vector<std::string>& TencentOAuthHelper::permissions() {
  static const std::vector<std::string> kPermissions = {
      "match_nick_tips_weibo", "upload_pic", "add_pic_t", "get_idollist", "check_page_fans", "add_one_blog",
      "get_fanslist", "get_repost_list", "get_simple_userinfo", "get_intimate_friends_weibo", "get_other_info",
      "get_info", "add_topic", "add_share", "get_vip_rich_info", "list_album", "get_user_info", "get_vip_info"};
  return kPermissions;
}

void TencentOAuthHelper::setAppkeyRedirectUrl(const std::string& appId, const std::string& redirectUrl) {
  // The engine gets a plain pointer to this helper. That holds because the helper owns the engine
  // and the two end together.
  engine_ = std::make_unique<platform::TencentOAuth>(appId, static_cast<platform::TencentOAuth::Delegate*>(this));
  engine_->redirectURI = redirectUrl;
}

void TencentOAuthHelper::resetEngine() {
  user_.readFromKeyChain();  // nothing while the keychain flag is off
  if (!engine_) return;
  engine_->openId = user_.uid;
  engine_->accessToken = user_.token;
  engine_->expirationDate = user_.expirationDate;
}

bool TencentOAuthHelper::isLoggedIn() const {
  // Tests the engine's values, while isAuthorizeExpired tests the record's. They agree because
  // resetEngine and tencentDidLogin copy all three values from one to the other.
  return engine_ && !engine_->openId.empty() && !engine_->accessToken.empty() && engine_->expirationDate.has_value();
}

// By the record's expiry; a record without one counts as expired.
bool TencentOAuthHelper::isAuthorizeExpired() const {
  // The exact second of expiry still counts as valid: with an expiry of 1000, a clock at 1000
  // passes and one at 1001 does not.
  return !user_.expirationDate || platform::wallSecondsNow() > *user_.expirationDate;
}

void TencentOAuthHelper::authorize() {
  if (engine_) engine_->authorize(permissions(), false);
}
void TencentOAuthHelper::unauthorized() {
  OAuthHelper::unauthorized();
  if (engine_) engine_->logout();
}
void TencentOAuthHelper::getUserInfo() {
  if (engine_) engine_->getUserInfo();
}
bool TencentOAuthHelper::isInstalled() const { return platform::QQApiInterface::shared().isQQInstalled(); }

void TencentOAuthHelper::shareTextToQQFriend(const std::string& text) {
  platform::QQApiMessage m;
  m.text = text;
  // The outcome reaches the delegate later, through onResp, once the app has passed QQ's call-back
  // address to handleOpenURL.
  handleSendResult(platform::QQApiInterface::shared().sendReq(m));
}

void TencentOAuthHelper::shareImageMessageToQQFriendImageDataDescription(const std::string& title,
                                                                         const std::string& imageData,
                                                                         const std::string& description) {
  platform::QQApiMessage m;
  m.kind = platform::QQApiMessage::Kind::Image;
  m.title = title;
  m.data = imageData;
  m.previewImageData = imageData;  // the picture is its own preview
  m.description = description;
  handleSendResult(platform::QQApiInterface::shared().sendReq(m));
}

void TencentOAuthHelper::sendResourceMessage(int kind, const std::string& title, const std::string& previewImageData,
                                             const std::string& description, const std::string& resourceUrl) {
  platform::QQApiMessage m;
  // The number must come from QQApiMessage::Kind, as the three callers below make sure; the cast
  // itself checks nothing.
  m.kind = static_cast<platform::QQApiMessage::Kind>(kind);
  m.title = title;
  m.description = description;
  m.previewImageData = previewImageData;
  m.url = resourceUrl;
  handleSendResult(platform::QQApiInterface::shared().sendReq(m));
}

void TencentOAuthHelper::shareNewsMessageToQQFriendPreviewImageDataDescriptionResourceUrl(
    const std::string& title, const std::string& previewImageData, const std::string& description,
    const std::string& resourceUrl) {
  sendResourceMessage(int(platform::QQApiMessage::Kind::News), title, previewImageData, description, resourceUrl);
}

void TencentOAuthHelper::shareAudioMessageToQQFriendPreviewImageDataDescriptionResourceUrl(
    const std::string& title, const std::string& previewImageData, const std::string& description,
    const std::string& resourceUrl) {
  sendResourceMessage(int(platform::QQApiMessage::Kind::Audio), title, previewImageData, description, resourceUrl);
}

void TencentOAuthHelper::shareVideoMessageToQQFriendPreviewImageDataDescriptionResourceUrl(
    const std::string& title, const std::string& previewImageData, const std::string& description,
    const std::string& resourceUrl) {
  sendResourceMessage(int(platform::QQApiMessage::Kind::Video), title, previewImageData, description, resourceUrl);
}

void TencentOAuthHelper::shareToQzoneWithTextTitleCommentUrlImageUrl(const std::string& text, const std::string& title,
                                                                    const std::string& comment, const std::string& url,
                                                                    const std::string& imageUrl) {
  if (!engine_) return;
  platform::QZoneShare share;
  share.title = title;
  share.comment = comment;
  share.summary = text;
  share.images = imageUrl;
  share.url = url;
  engine_->addShareWithParams(share);
}

void TencentOAuthHelper::handleSendResult(int /*code*/) { skipOAuthFilesicloudBackUp(); }

bool TencentOAuthHelper::handleOpenURL(const std::string& url) {
  // The app id to match the address against is kept in the engine, so before setup no address can
  // be taken as QQ's.
  if (!engine_) return false;
  return platform::QQApiInterface::handleOpenURL(url, engine_->appId,
                                                 [this](const platform::QQBaseResp& resp) { onResp(resp); });
}

void TencentOAuthHelper::onResp(const platform::QQBaseResp& resp) {
  skipOAuthFilesicloudBackUp();
  // Only the answer to a send request reports.
  if (resp.type != platform::QQBaseResp::kSendMessageToQQResp) return;
  const nlohmann::json answer = {{"type", resp.type}, {"result", resp.result}, {"errorDescription", resp.errorDescription}};
  // QQ gives its result as text, so success is the exact string "0".
  if (resp.result == "0") {
    message_didShare(answer);
    return;
  }
  // A text result such as "-4" becomes the number -4 for the error; -1 is the fallback for text
  // that holds no number.
  const int code = platform::leadingInteger<int>(resp.result, -1);
  message_didShareFailed(OAuthError{"QQApiErrorDomain", code, resp.errorDescription});
}

// The QQ SDK's own files are not the user's data: they are kept out of
// backups.
void TencentOAuthHelper::skipOAuthFilesicloudBackUp() {
  const auto documents = platform::Paths::documentsFolder();
  // The callbacks repeat this call instead of making it once at setup, so that files the SDK
  // creates later are covered as well.
  for (const char* name : {"TCSdkConfig.plist", "tencent_analysis.db"}) {
    utils::addSkipBackupAttributeToItemAtURL((documents / name).string());
  }
}

void TencentOAuthHelper::tencentDidLogin() {
  skipOAuthFilesicloudBackUp();
  user_.uid = engine_->openId;
  user_.token = engine_->accessToken;
  user_.expirationDate = engine_->expirationDate;
  user_.saveToKeyChain();
  oauth_didLogin();
}

void TencentOAuthHelper::tencentDidNotLogin(bool cancelled) {
  // Backing out is the user's choice and not an error, so the delegate hears nothing; a waiting
  // screen must not count on a report.
  if (cancelled) return;
  oauth_didLoginFailed({"TencentSDKErrorDomain", 100, "error"});
}

// Code 101 sets a missing network apart from the 100 of a sign-in that failed otherwise.
void TencentOAuthHelper::tencentDidNotNetWork() { oauth_didLoginFailed({"TencentSDKErrorDomain", 101, "error"}); }

void TencentOAuthHelper::addShareResponse(int retCode, int detailRetCode, const std::string& errorMsg,
                                          const nlohmann::json& answer) {
  skipOAuthFilesicloudBackUp();
  // Both codes have to be zero for a share to count as done.
  if (retCode != 0 || detailRetCode != 0) {
    message_didShareFailed(OAuthError{"TencentSDKErrorDomain", retCode, errorMsg});
    return;
  }
  message_didShare(answer);
}

void TencentOAuthHelper::getUserInfoResponse(int retCode, const std::string& errorMsg, const nlohmann::json& answer) {
  skipOAuthFilesicloudBackUp();
  if (retCode != 0) {
    user_didGetInfoFailed({"TencentSDKErrorDomain", retCode, errorMsg});
    return;
  }
  if (answer.is_object()) {
    // QQ calls the field "nickname" where Weibo uses "name". As there, a missing field keeps the
    // old value and the record is updated before the report.
    if (answer.contains("nickname") && answer["nickname"].is_string()) user_.nick = answer["nickname"];
    if (answer.contains("gender") && answer["gender"].is_string()) user_.gender = answer["gender"];
  }
  user_didGetInfo(answer);
}

// ---- WeChat ----

WeiChatHelper& WeiChatHelper::sharedInstance() {
  std::lock_guard<std::mutex> lock(g_helper_mutex);
  auto& s = weChatSlot();
  if (!s) s.reset(new WeiChatHelper());
  return *s;
}

void WeiChatHelper::releaseInstance() {
  std::lock_guard<std::mutex> lock(g_helper_mutex);
  weChatSlot().reset();
}

void WeiChatHelper::setAppKey(const std::string& appId) {
  kWXAppKey = appId;
  // The SDK has to know the app id before it takes requests, so this comes before any share.
  platform::WXApi::shared().registerApp(appId);
}

bool WeiChatHelper::isInstalled() const { return platform::WXApi::shared().isWXAppInstalled(); }

bool WeiChatHelper::handleOpenURL(const std::string& url) {
  return platform::WXApi::shared().handleOpenURL(url, [this](const platform::WXBaseResp& resp) {
    if (resp.errCode == 0) {
      message_didShare({{"errCode", 0}});
    } else {
      message_didShareFailed(OAuthError{"WXErrorDomain", resp.errCode, resp.errStr});
    }
  });
}

void WeiChatHelper::shareWithText(const std::string& text) {
  platform::SendMessageToWXReq req;
  // Marks the request as plain text, so its text field is used and not the message that the link
  // shares fill.
  req.bText = true;
  req.text = text;
  req.scene = scene;
  sendRequest(req);
}

void WeiChatHelper::shareWithTextUrlImage(const std::string& text, const std::string& url, const std::string& thumb) {
  // The empty last argument is what makes this a web page link and not music.
  shareWithTextTitleUrlImageMediaDataUrl(text, "", url, thumb, "");
}

void WeiChatHelper::shareWithTextTitleUrlImageMediaDataUrl(const std::string& text, const std::string& title,
                                                           const std::string& url, const std::string& thumb,
                                                           const std::string& mediaDataUrl) {
  platform::SendMessageToWXReq req;
  req.message.title = title;
  req.message.description = text;
  req.message.thumbData = thumb;
  // The media address decides the kind of message. With one it is music: url is the page to open
  // and mediaDataUrl the sound itself. Without one, url is shared as a web page.
  if (mediaDataUrl.empty()) {
    req.message.object = platform::WXMediaMessage::Object::WebPage;
    req.message.webpageUrl = url;
  } else {
    req.message.object = platform::WXMediaMessage::Object::Music;
    req.message.musicUrl = url;
    req.message.musicDataUrl = mediaDataUrl;
  }
  req.scene = scene;
  sendRequest(req);
}

bool WeiChatHelper::sendRequest(const platform::SendMessageToWXReq& request) {
  return platform::WXApi::shared().sendReq(request);
}

}  // namespace hybrid::share
