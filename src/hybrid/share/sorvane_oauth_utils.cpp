/*
 * Manages sign-in, user queries and sharing for Sina Weibo, QQ and WeChat through one helper
 * object per service. initAllKeys comes first: it hands out the app keys, restores the stored
 * users and makes the manager the helpers' delegate. A request puts its completion in the slot for
 * its kind and then calls the helper; while that helper is null, nothing is sent. Results come
 * back through the delegate methods at the end, which save the user record where needed and run
 * the slot. Each slot holds one completion, so a new request of a kind replaces the pending one,
 * even for another service.
 */
#include "hybrid/share/sorvane_oauth_utils.h"

#include "Utils/qz_utils.h"
#include "Utils/string_helpers.h"
#include "platform/keychain.h"
#include "platform/ui/image.h"
#include "platform/ui/utf16.h"
#include "platform/user_defaults.h"

namespace hybrid::share {
namespace {
// What stands in an address unescaped: the reserved characters and "%".
constexpr std::string_view kAddressCharacters = "-._~:/?#[]@!$&'()*+,;=%";

// Part of the address of each stored token: with another value, tokens saved earlier would not be
// found and the user would have to sign in again.
constexpr const char* kStoreKeychainService = "keychainUlvaneOAuth";

platform::UserDefaults& prefs() { return platform::UserDefaults::standard(); }

// Writes and synchronizes in one step. Clearing a name through this leaves the key in place with
// an empty string.
void putText(const char* key, const std::string& v) {
  prefs().setString(key, v);
  prefs().synchronize();
}
void putInt(const char* key, int v) {
  prefs().setInteger(key, v);
  prefs().synchronize();
}
// The key exists only while there is a date, which lets getDate tell "no date" from a date of 0.
void putDate(const char* key, std::optional<double> v) {
  if (v) {
    prefs().setDouble(key, *v);
  } else {
    prefs().removeObjectForKey(key);
  }
  prefs().synchronize();
}
// The type test comes before the read, because get<double> throws on a value that is not a number,
// such as a string.
std::optional<double> getDate(const char* key) {
  auto v = prefs().objectForKey(key);
  if (!v || !v->is_number()) return std::nullopt;
  return v->get<double>();
}
// Never reports a missing item as such: it reads as an empty token, which getToken's kind of check
// treats as none.
std::string getSecret(const char* account) {
  return platform::Keychain::shared().password(kStoreKeychainService, account).value_or("");
}
// An empty value means removal, so the keychain holds no empty passwords. Signing out relies on
// this when it saves an emptied record.
void putSecret(const char* account, const std::string& v) {
  if (v.empty()) {
    platform::Keychain::shared().deletePassword(kStoreKeychainService, account);
  } else {
    platform::Keychain::shared().setPassword(kStoreKeychainService, account, v);
  }
}
// The records use an empty string for "not known"; getUID and getToken turn it into an empty
// optional with this.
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
  // The slot is emptied before the call, so a completion that starts another sign-in can store its
  // new completion without losing it afterwards.
  F f = std::move(slot);
  // A moved-from std::function may still hold something, so the slot is set to null explicitly.
  slot = nullptr;
  f(std::forward<A>(args)...);
}

// Returns empty data for a null image as well as for a failed encoding, which also covers a failed
// rescale in weChatThumbData.
std::string pngOf(const platform::ui::Image* image) {
  if (!image) return {};
  return image->pngData().value_or("");
}

}  // namespace

// Takes the ready PNG along with the image so that a small picture is encoded only once. Only data
// above the byte limit causes a rescale, which starts from the image and not from the PNG.
std::string weChatThumbData(const platform::ui::Image& image, std::string png) {
  if (png.size() <= ShareLimits::kWeChatThumbMaxBytes) return png;
  auto small = QZUtils::rescaleImageToSizeWithImage(
      {ShareLimits::kWeChatThumbPoints, ShareLimits::kWeChatThumbPoints}, image);
  return pngOf(small.get());
}

// ---- text limits ----

std::string utf16Prefix(const std::string& text, size_t count) {
  // The count is in UTF-16 units, not bytes or characters. An emoji outside the basic plane takes
  // two units: "ab" plus such an emoji has 4, and a count of 3 would end on the first half of the
  // pair, so n drops to 2 and "ab" is returned.
  std::u16string units = platform::ui::toUtf16(text);
  if (units.size() <= count) return text;
  size_t n = count;
  // The test for n > 0 comes first, as a count of 0 would otherwise read before the start of the
  // string.
  if (n > 0 && units[n - 1] >= 0xD800 && units[n - 1] <= 0xDBFF) --n;  // keep a pair whole
  return platform::ui::toUtf8(std::u16string_view(units).substr(0, n));
}

// Limit decides whether to cut, keep how much stays. With limit 10 and keep 9, a text of 10 units
// is returned whole and one of 11 is cut to 9, or to 8 if the ninth unit opens a surrogate pair.
std::string cutToFit(const std::string& text, size_t limit, size_t keep) {
  return platform::ui::utf16Length(text) > limit ? utf16Prefix(text, keep) : text;
}

// ---- stored users ----

SorvaneOAuthEntity& SorvaneOAuthEntity::shared() {
  // A local static is built on first use, and the language makes that first use safe across
  // threads.
  static SorvaneOAuthEntity e;
  return e;
}

// The key strings in these accessors are the storage format. A getter and its setter must name the
// same key, and a renamed key loses sight of the value stored under the old one.
std::string SorvaneOAuthEntity::qq_uid() const { return prefs().stringForKey("kOAuthQQUID"); }
void SorvaneOAuthEntity::setQq_uid(const std::string& v) { putText("kOAuthQQUID", v); }
int SorvaneOAuthEntity::qq_gender() const { return static_cast<int>(prefs().integerForKey("kOAuthQQGender")); }
void SorvaneOAuthEntity::setQq_gender(int v) { putInt("kOAuthQQGender", v); }
std::string SorvaneOAuthEntity::qq_nick() const { return prefs().stringForKey("kOAuthQQNick"); }
void SorvaneOAuthEntity::setQq_nick(const std::string& v) { putText("kOAuthQQNick", v); }
// Tokens go through the keychain functions, unlike the other fields, so they do not end up in the
// preferences.
std::string SorvaneOAuthEntity::qq_token() const { return getSecret("kOAuthQQToken"); }
void SorvaneOAuthEntity::setQq_token(const std::string& v) { putSecret("kOAuthQQToken", v); }
std::optional<double> SorvaneOAuthEntity::qq_expiredate() const { return getDate("kOAuthQQExpireDate"); }
void SorvaneOAuthEntity::setQq_expiredate(std::optional<double> v) { putDate("kOAuthQQExpireDate", v); }

std::string SorvaneOAuthEntity::sina_uid() const { return prefs().stringForKey("kOAuthSinaUID"); }
void SorvaneOAuthEntity::setSina_uid(const std::string& v) { putText("kOAuthSinaUID", v); }
int SorvaneOAuthEntity::sina_gender() const { return static_cast<int>(prefs().integerForKey("kOAuthSinaGender")); }
void SorvaneOAuthEntity::setSina_gender(int v) { putInt("kOAuthSinaGender", v); }
std::string SorvaneOAuthEntity::sina_nick() const { return prefs().stringForKey("kOAuthSinaNick"); }
void SorvaneOAuthEntity::setSina_nick(const std::string& v) { putText("kOAuthSinaNick", v); }
std::string SorvaneOAuthEntity::sina_token() const { return getSecret("kOAuthSinaToken"); }
void SorvaneOAuthEntity::setSina_token(const std::string& v) { putSecret("kOAuthSinaToken", v); }
std::optional<double> SorvaneOAuthEntity::sina_expiredate() const { return getDate("kOAuthSinaExpireDate"); }
void SorvaneOAuthEntity::setSina_expiredate(std::optional<double> v) { putDate("kOAuthSinaExpireDate", v); }

// Each setter writes on its own, so the five fields are not cleared as one unit. The token goes
// with an empty string, which deletes its keychain item.
void SorvaneOAuthEntity::clearQQ() {
  setQq_uid("");
  setQq_gender(0);
  setQq_nick("");
  setQq_token("");
  setQq_expiredate(std::nullopt);
}

// The same steps for the Sina keys; the two users are independent of each other.
void SorvaneOAuthEntity::clearSina() {
  setSina_uid("");
  setSina_gender(0);
  setSina_nick("");
  setSina_token("");
  setSina_expiredate(std::nullopt);
}

// ---- manager ----

SorvaneOAuthUtils& SorvaneOAuthUtils::shared() {
  // One manager for the whole program, since the helpers report to it as their delegate and its
  // slots are shared by all callers.
  static SorvaneOAuthUtils u;
  return u;
}

// Puts the manager back to its state before initAllKeys, which has to run again before the next
// request. The stored users in the preferences and the keychain are left alone.
void SorvaneOAuthUtils::resetForTesting() {
  SorvaneOAuthUtils& u = shared();
  // The manager's pointers are dropped before the instances are released below, so it does not
  // keep pointers to released helpers.
  u.weiboHelp = u.qqHelp = u.weiChatHelp = nullptr;
  u.loginBlock = u.shareBlock = u.shareToFriendBlock = u.getUserInfoBlock = nullptr;
  u.getNickBlock = nullptr;
  u.keyed_ = false;
  SinaWeiboOAuthHelper::releaseInstance();
  TencentOAuthHelper::releaseInstance();
  WeiChatHelper::releaseInstance();
}

void SorvaneOAuthUtils::initAllKeys(const std::map<std::string, std::string>& keys) {
  // A key missing from the map is passed on as an empty string. Using find also leaves the
  // constant map untouched, where operator[] would need to insert.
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
  // Each pointer gets the helper of its own service. The static casts in the other methods rely on
  // this, as nothing checks the type at run time.
  weiboHelp = &weibo;
  qqHelp = &qq;
  weiChatHelp = &wechat;
  // From here on results of all three helpers arrive at the oauth_, user_ and message_ methods
  // below.
  weibo.delegate = qq.delegate = wechat.delegate = this;

  // The engines get back the uid, token and expiry date of the last run. WeChat has no stored
  // user, so only the other two are restored.
  SorvaneOAuthEntity& store = SorvaneOAuthEntity::shared();
  platform::SinaWeibo* w = weibo.engine();
  w->userID = store.sina_uid();
  w->accessToken = store.sina_token();
  w->expirationDate = store.sina_expiredate();
  platform::TencentOAuth* t = qq.engine();
  t->openId = store.qq_uid();
  t->accessToken = store.qq_token();
  t->expirationDate = store.qq_expiredate();

  // The helpers' records need the same values as the engines: getUID and getToken read the
  // records, and updateUserInfoWithClear writes a whole record back to the store.
  weibo.userInfoData().uid = w->userID;
  weibo.userInfoData().token = w->accessToken;
  weibo.userInfoData().expirationDate = w->expirationDate;
  qq.userInfoData().uid = t->openId;
  qq.userInfoData().token = t->accessToken;
  qq.userInfoData().expirationDate = t->expirationDate;
  keyed_ = true;
}

// Gives null for an unknown type and for a helper that is not set, so callers need a single null
// check for both.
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
  // Stored before login() is called, so that a report made during that call, for instance that the
  // user is already signed in, finds its completion.
  loginBlock = std::move(complete);
  if (OAuthHelper* h = helpForOAuthHelper(type)) h->login();
}

// Only the QQ and WeChat helpers are asked; Sina Weibo and unknown types give false.
bool SorvaneOAuthUtils::isInstalled(int type) const {
  if (type == kOAuthTypeQQ && qqHelp) return static_cast<TencentOAuthHelper*>(qqHelp)->isInstalled();
  if (type == kOAuthTypeWeChat && weiChatHelp) return static_cast<WeiChatHelper*>(weiChatHelp)->isInstalled();
  return false;
}

bool SorvaneOAuthUtils::isLogin(int type) const {
  // WeChat is turned away before the lookup, so its answer is false whatever its helper's state.
  if (type != kOAuthTypeSinaWeibo && type != kOAuthTypeQQ) return false;
  OAuthHelper* h = helpForOAuthHelper(type);
  return h && h->isLoggedIn();
}

bool SorvaneOAuthUtils::isAuthorized(int type) const {
  if (type != kOAuthTypeSinaWeibo && type != kOAuthTypeQQ) return false;
  OAuthHelper* h = helpForOAuthHelper(type);
  // Asks the helper whether the authorization is valid, a separate question from isLoggedIn above.
  // A missing helper counts as not authorized.
  return h && h->isAuthorizeValid();
}

// The uid matters for Sina Weibo only; the QQ query takes none. The answer comes through
// user_didGetInfo, which also saves the record before the completion runs.
void SorvaneOAuthUtils::getProfileByUIDUidComplete(int type, const std::string& uid, OAuthCompletion complete) {
  getUserInfoBlock = std::move(complete);
  if (type == kOAuthTypeQQ && qqHelp) qqHelp->getUserInfo();
  if (type == kOAuthTypeSinaWeibo && weiboHelp) static_cast<SinaWeiboOAuthHelper*>(weiboHelp)->getUserInfoByOAuthUserID(uid);
}

// An unsupported type, a missing helper and an empty uid all come out as no value. The uid is read
// from the helper's record, not from the store.
std::optional<std::string> SorvaneOAuthUtils::getUID(int type) const {
  if (type != kOAuthTypeSinaWeibo && type != kOAuthTypeQQ) return std::nullopt;
  OAuthHelper* h = helpForOAuthHelper(type);
  return h ? noneWhenEmpty(h->userInfoData().uid) : std::nullopt;
}

// Follows getUID, with the token of the record. It does not look at the expiry date; isAuthorized
// is the call that asks about validity.
std::optional<std::string> SorvaneOAuthUtils::getToken(int type) const {
  if (type != kOAuthTypeSinaWeibo && type != kOAuthTypeQQ) return std::nullopt;
  OAuthHelper* h = helpForOAuthHelper(type);
  return h ? noneWhenEmpty(h->userInfoData().token) : std::nullopt;
}

// Both services are signed out first and their records cleared and saved afterwards, so whatever
// logout() leaves in a record does not stay in the store. The WeChat helper is not touched.
void SorvaneOAuthUtils::logout() {
  if (weiboHelp) weiboHelp->logout();
  if (qqHelp) qqHelp->logout();
  if (weiboHelp) updateUserInfoWithClear(*weiboHelp, true);
  if (qqHelp) updateUserInfoWithClear(*qqHelp, true);
}

void SorvaneOAuthUtils::getNickByUIDUidComplete(int type, const std::string& uid, NickCompletion complete) {
  // This slot has its own completion type, which also carries the nick. Only Sina Weibo sends a
  // query; for another type the completion is just stored.
  getNickBlock = std::move(complete);
  if (type == kOAuthTypeSinaWeibo && weiboHelp) static_cast<SinaWeiboOAuthHelper*>(weiboHelp)->getOtherUserInfoByID(uid);
}

void SorvaneOAuthUtils::updateUserInfoWithClear(OAuthHelper& helper, bool clear) {
  // A reference, so clearing empties the helper's own record and not a copy. With clear false the
  // record is saved as it stands.
  OAuthUserInfoData& r = helper.userInfoData();
  if (clear) r.clear();
  SorvaneOAuthEntity& store = SorvaneOAuthEntity::shared();
  if (helper.oauthType() == kOAuthTypeSinaWeibo) {
    store.setSina_uid(r.uid);
    store.setSina_nick(r.nick);
    store.setSina_token(r.token);
    store.setSina_expiredate(r.expirationDate);
    // The store keeps the gender as a number: "m" becomes 1, and anything else, an empty value
    // included, becomes 0.
    store.setSina_gender(r.gender == "m" ? 1 : 0);
  } else if (helper.oauthType() == kOAuthTypeQQ) {
    store.setQq_uid(r.uid);
    store.setQq_nick(r.nick);
    store.setQq_token(r.token);
    store.setQq_expiredate(r.expirationDate);
    // QQ records are compared with "男" where Sina records use "m"; both end up as the same 1 or 0
    // in the store.
    store.setQq_gender(r.gender == "男" ? 1 : 0);
  }
}

bool SorvaneOAuthUtils::handleOpenURL(const std::string& url) {
  // WeChat is asked first, and Weibo sees the address only if WeChat did not take it. A result of
  // false means neither helper handled it.
  if (weiChatHelp && static_cast<WeiChatHelper*>(weiChatHelp)->handleOpenURL(url)) return true;
  if (weiboHelp && static_cast<SinaWeiboOAuthHelper*>(weiboHelp)->handleOpenURL(url)) return true;
  return false;
}

// ---- shares ----

void SorvaneOAuthUtils::shareTextComplete(int type, const std::string& text, OAuthCompletion complete) {
  // All shares use this one slot whatever the service; the type passed to the completion tells
  // which service answered.
  shareBlock = std::move(complete);
  if (type == kOAuthTypeWeChat && weiChatHelp) static_cast<WeiChatHelper*>(weiChatHelp)->shareWithText(text);
  if (type == kOAuthTypeSinaWeibo && weiboHelp) static_cast<SinaWeiboOAuthHelper*>(weiboHelp)->shareWithText(text);
}

void SorvaneOAuthUtils::shareTextImageUrlComplete(int type, const std::string& text, const platform::ui::Image* image,
                                                  const std::string& url, OAuthCompletion complete) {
  shareBlock = std::move(complete);
  if (type == kOAuthTypeWeChat && weiChatHelp) {
    auto* w = static_cast<WeiChatHelper*>(weiChatHelp);
    // Set before each send of this kind, as the helper keeps the scene of the share before it.
    w->scene = 1;
    w->shareWithTextUrlImage(text, url, pngOf(image));
  } else if (type == kOAuthTypeQQ && qqHelp) {
    platform::QQApiMessage m;
    m.kind = platform::QQApiMessage::Kind::News;
    // QQ gets the text as the title of a news message with no description, while the other two
    // services receive it as text.
    m.title = text;
    m.previewImageData = pngOf(image);
    m.url = url;
    static_cast<TencentOAuthHelper*>(qqHelp)->handleSendResult(platform::QQApiInterface::shared().sendReq(m));
  } else if (type == kOAuthTypeSinaWeibo && weiboHelp) {
    static_cast<SinaWeiboOAuthHelper*>(weiboHelp)->shareWithTextUrlImage(text, url, pngOf(image));
  }
}

void SorvaneOAuthUtils::shareTextImageComplete(int type, const std::string& text, const platform::ui::Image* image,
                                               OAuthCompletion complete) {
  // Forwards with an empty address, so the completion is moved on and stored by the called method.
  shareTextImageUrlComplete(type, text, image, std::string(), std::move(complete));
}

void SorvaneOAuthUtils::shareTextTitleImageUrlComplete(int type, const std::string& text, const std::string& title,
                                                       const platform::ui::Image* image, const std::string& url,
                                                       OAuthCompletion complete) {
  shareBlock = std::move(complete);
  // The completion is already stored at this point, so a call for another service still replaces
  // the previous one.
  if (type != kOAuthTypeWeChat || !weiChatHelp) return;
  auto* w = static_cast<WeiChatHelper*>(weiChatHelp);
  w->scene = 1;
  w->shareWithTextTitleUrlImageMediaDataUrl(text, title, url, pngOf(image), std::string());
}

void SorvaneOAuthUtils::shareToFriendTextTitleImageUrlComplete(int type, const std::string& text,
                                                               const std::string& title,
                                                               const platform::ui::Image* image,
                                                               const std::string& url, OAuthCompletion complete) {
  shareBlock = std::move(complete);
  if (type == kOAuthTypeWeChat && weiChatHelp) {
    auto* w = static_cast<WeiChatHelper*>(weiChatHelp);
    // The only difference from the WeChat call in shareTextTitleImageUrlComplete is this scene.
    w->scene = 0;
    w->shareWithTextTitleUrlImageMediaDataUrl(text, title, url, pngOf(image), std::string());
  } else if (type == kOAuthTypeQQ && qqHelp) {
    platform::QQApiMessage m;
    m.kind = platform::QQApiMessage::Kind::News;
    m.title = title;
    m.description = text;
    // JPEG at quality 1.0 instead of the PNG used by the other QQ share that carries image data.
    // The null check is needed here because pngOf, which has its own, is not used.
    m.previewImageData = image ? image->jpegData(1.0).value_or("") : std::string();
    m.url = url;
    static_cast<TencentOAuthHelper*>(qqHelp)->handleSendResult(platform::QQApiInterface::shared().sendReq(m));
  }
}

void SorvaneOAuthUtils::shareToWeChat(int scene, const std::string& title, const std::string& description,
                                      const platform::ui::Image* image, const std::string& url, int contentType,
                                      OAuthCompletion complete) {
  shareBlock = std::move(complete);
  // The cast comes before the test, which is fine for a null pointer as it stays null.
  auto* w = static_cast<WeiChatHelper*>(weiChatHelp);
  if (!w || (contentType != 0 && contentType != 1)) return;  // nothing sent; the completion stays pending
  platform::SendMessageToWXReq req;
  req.scene = scene;
  // Set in the helper as well as in the request, because the request is built here and not by the
  // helper.
  w->scene = scene;
  // Content type 0 sends a web page with title, description and link; 1 sends the image itself.
  // Other values have already returned above.
  if (contentType == 0) {
    req.message.title = cutToFit(title, ShareLimits::kWeChatTitleMax, ShareLimits::kWeChatTitleMax - 1);
    req.message.description =
        cutToFit(description, ShareLimits::kWeChatDescriptionMax, ShareLimits::kWeChatDescriptionMax - 1);
    // The image is encoded once and the PNG handed over; weChatThumbData shrinks it only when it
    // is over the byte limit.
    if (image) req.message.thumbData = weChatThumbData(*image, pngOf(image));
    req.message.object = platform::WXMediaMessage::Object::WebPage;
    req.message.webpageUrl = url;
  } else {
    // The thumbnail is a fixed bundled picture here, so the size rule of weChatThumbData is not
    // applied. If it cannot be loaded, pngOf gives empty data.
    auto thumb = platform::ui::Image::pictureNamed("res5thumb.png");
    req.message.thumbData = pngOf(thumb.get());
    req.message.object = platform::WXMediaMessage::Object::Image;
    // The full PNG of the image goes out as content; a null image gives empty data.
    req.message.imageData = pngOf(image);
  }
  w->sendRequest(req);
}

void SorvaneOAuthUtils::shareToQQFriend(const std::string& title, const std::string& description,
                                        const std::string& imageUrl, const std::string& url,
                                        OAuthCompletion complete) {
  shareBlock = std::move(complete);
  auto* q = static_cast<TencentOAuthHelper*>(qqHelp);
  if (!q) return;
  platform::QQApiMessage m;
  m.kind = platform::QQApiMessage::Kind::News;
  // Keeping one unit less than the limit applies only to texts that are too long; those at the
  // limit or below go out unchanged.
  m.title = cutToFit(title, ShareLimits::kQQTitleMax, ShareLimits::kQQTitleMax - 1);
  m.description = cutToFit(description, ShareLimits::kQQDescriptionMax, ShareLimits::kQQDescriptionMax - 1);
  // The link and the picture address go as addresses: what may not stand
  // in one is escaped as UTF-8, the reserved characters and escapes kept.
  m.url = utils::percentEncodeExcept(url, kAddressCharacters);
  // Escaping "%" again would break addresses that are already encoded, turning "%E5" into "%25E5",
  // so it is in the list of kept characters.
  m.previewImageUrl = utils::percentEncodeExcept(imageUrl, kAddressCharacters);
  q->handleSendResult(platform::QQApiInterface::shared().sendReq(m));
}

void SorvaneOAuthUtils::shareToSinaWeibo(const std::string& status, const std::string& url,
                                         const platform::ui::Image* image, OAuthCompletion complete) {
  shareBlock = std::move(complete);
  auto* w = static_cast<SinaWeiboOAuthHelper*>(weiboHelp);
  if (!w) return;
  // The status is cut to the full limit, without the one unit held back for WeChat and QQ. The
  // link is a separate argument and does not shorten the status.
  w->shareWithTextUrlImage(cutToFit(status, ShareLimits::kWeiboStatusMax, ShareLimits::kWeiboStatusMax), url,
                           pngOf(image));
}

void SorvaneOAuthUtils::shareToSinaWeiboImageUrl(const std::string& status, const std::string& url,
                                                 const std::string& imageUrl, OAuthCompletion complete) {
  shareBlock = std::move(complete);
  auto* w = static_cast<SinaWeiboOAuthHelper*>(weiboHelp);
  if (!w) return;
  // The variant for a picture known by its address: it goes to the helper as text, with no image
  // loaded or encoded here.
  w->shareWithTextUrlImageUrl(cutToFit(status, ShareLimits::kWeiboStatusMax, ShareLimits::kWeiboStatusMax), url,
                              imageUrl);
}

// ---- reports ----

void SorvaneOAuthUtils::oauth_didLogin(OAuthHelper& h) {
  // Saved before the completion runs, so that code in the completion already reads the new user
  // from the store.
  updateUserInfoWithClear(h, false);
  fireOnce(loginBlock, true, std::string(), h.oauthType());
}
// Nothing is saved, as no new sign-in took place. Unlike after a fresh sign-in, loginBlock stays
// set.
void SorvaneOAuthUtils::oauth_didAlreadyLogin(OAuthHelper& h) { fire(loginBlock, true, std::string(), h.oauthType()); }
// The completion stays in its slot after a failure, so a later success report still reaches it.
void SorvaneOAuthUtils::oauth_didLoginFailed(const OAuthError& e, OAuthHelper& h) {
  fire(loginBlock, false, e.localizedDescription, h.oauthType());
}
void SorvaneOAuthUtils::user_didGetInfo(const nlohmann::json&, OAuthHelper& h) {
  // The answer itself is ignored; the helper's record is what gets saved, and this happens before
  // the completion runs.
  updateUserInfoWithClear(h, false);
  fire(getUserInfoBlock, true, std::string(), h.oauthType());
}
void SorvaneOAuthUtils::user_didGetInfoFailed(const OAuthError& e, OAuthHelper& h) {
  // The stored user is left as it was, since a failed query says nothing about the record.
  fire(getUserInfoBlock, false, e.localizedDescription, h.oauthType());
}
void SorvaneOAuthUtils::user_didGetOtherUserInfo(const nlohmann::json& a, OAuthHelper& h) {
  if (!a.is_object()) return;
  // contains must come before the index, because reading a missing key of a constant json object
  // is undefined. A missing or non-text name still counts as success, with an empty nick.
  const std::string nick = a.contains("name") && a["name"].is_string() ? a["name"].get<std::string>() : "";
  fire(getNickBlock, true, std::string(), h.oauthType(), nick);
}
void SorvaneOAuthUtils::user_didGetOtherUserInfoFailed(const OAuthError&, OAuthHelper& h) {
  // The error's text is not passed on, so the completion has only the false flag to go by.
  fire(getNickBlock, false, std::string(), h.oauthType(), std::string());
}
void SorvaneOAuthUtils::message_didShare(const nlohmann::json&, OAuthHelper& h) {
  // Runs whichever share completion was stored last. It stays set, so a second report would run it
  // again.
  fire(shareBlock, true, std::string(), h.oauthType());
}
void SorvaneOAuthUtils::message_didShareFailed(const std::optional<OAuthError>& e, OAuthHelper& h) {
  // A failure may come without an error, and then the message is empty. A completion should
  // therefore judge by the flag and not by the text.
  fire(shareBlock, false, e ? e->localizedDescription : std::string(), h.oauthType());
}

}  // namespace hybrid::share
