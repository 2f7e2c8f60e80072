// One helper per outside service that the portal shares to or signs in
// with: Sina Weibo, QQ and WeChat. A helper wraps its SDK (the stand-ins of
// platform/share_sdks.h) and turns every answer into one report of
// OAuthHelperDelegate; it never shows anything itself.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/share_sdks.h"

namespace hybrid::share {

// The number is saved in the keychain as the record's "type", so renumbering would change the
// meaning of records already stored.
enum OAuthType : int { kOAuthTypeSinaWeibo = 1, kOAuthTypeQQ = 2, kOAuthTypeWeChat = 4 };

// A code has meaning only together with its domain: 100 in TencentSDKErrorDomain is a failed QQ
// sign-in, while codes in WeiboSDKErrorDomain, QQApiErrorDomain and WXErrorDomain are those SDKs'
// own, apart from -1 for a Weibo helper that is not set up.
struct OAuthError {
  std::string domain;
  int code = 0;
  std::string localizedDescription;
};

// The signed-in user of one service.
struct OAuthUserInfoData {
  int type = 0;
  std::string uid;
  std::string nick;
  std::string gender;
  std::string token;
  // Absent means that no expiry is known, which is not the same as zero: zero is a real, long past
  // moment.
  std::optional<double> expirationDate;  // seconds since 1970
  // Off by default, and then saving, reading and deleting all do nothing. Set it through
  // userInfoData before login, or a stored sign-in is not picked up.
  bool userKeyChain = false;

  // Empties the fields in memory but not the keychain; type and userKeyChain keep their values.
  void clear();
  // Six items of the service "keychainUlvaneOAuth" while userKeyChain is on.
  void saveToKeyChain() const;
  // Overwrites the whole record while the flag is on, so values not yet saved are lost, and items
  // missing from the keychain come back empty.
  void readFromKeyChain();
  void deleteFromKeyChain() const;
};

// Declared ahead because the delegate's reports take the helper by reference, while the helper in
// turn holds a pointer to the delegate.
class OAuthHelper;

// Every report is optional.
class OAuthHelperDelegate {
 public:
  virtual ~OAuthHelperDelegate() = default;
  // The last argument is the reporting helper, so one delegate can serve several services and tell
  // them apart by oauthType.
  virtual void oauth_didLogin(OAuthHelper&) {}
  virtual void oauth_didAlreadyLogin(OAuthHelper&) {}
  virtual void oauth_didLoginFailed(const OAuthError&, OAuthHelper&) {}
  virtual void oauth_didLogout(OAuthHelper&) {}
  virtual void user_didGetInfo(const nlohmann::json&, OAuthHelper&) {}
  virtual void user_didGetOtherUserInfo(const nlohmann::json&, OAuthHelper&) {}
  virtual void user_didGetInfoFailed(const OAuthError&, OAuthHelper&) {}
  virtual void user_didGetOtherUserInfoFailed(const OAuthError&, OAuthHelper&) {}
  virtual void message_didShare(const nlohmann::json&, OAuthHelper&) {}
  // The error is optional because Weibo can refuse a post in a normal answer, for which no error
  // object exists.
  virtual void message_didShareFailed(const std::optional<OAuthError>&, OAuthHelper&) {}
};

// Holds the sign-in flow that the services share. login and logout are written here in terms of
// virtual steps, and a service overrides the steps it supports; the defaults describe a service
// without sign-in.
class OAuthHelper {
 public:
  virtual ~OAuthHelper() = default;
  // Engines keep a pointer to their helper as delegate, so a copied helper would not be the one
  // that gets the answers.
  OAuthHelper(const OAuthHelper&) = delete;
  OAuthHelper& operator=(const OAuthHelper&) = delete;

  virtual int oauthType() const = 0;
  OAuthUserInfoData& userInfoData() { return user_; }
  // The helper sits in a static slot and can outlive a screen, so a delegate has to set this back
  // to null before it is destroyed.
  OAuthHelperDelegate* delegate = nullptr;  // not owned

  virtual void login();
  // Goes through the virtual unauthorized, so a service's engine is signed out along with the
  // record.
  virtual void logout() { unauthorized(); }
  virtual void unauthorized();
  // With the defaults below this is false, so a service has to override both checks before login
  // can report an existing sign-in.
  bool isAuthorizeValid() const { return isLoggedIn() && !isAuthorizeExpired(); }
  // Hook that login calls before it checks the sign-in; an override loads the saved record into
  // its engine.
  virtual void resetEngine() {}
  virtual void getUserInfo() {}
  virtual bool isLoggedIn() const { return false; }
  virtual bool isAuthorizeExpired() const { return true; }
  virtual void authorize() {}

  // This and the reports below are the helpers' one way out to the delegate. Each checks for null,
  // so a helper works without a delegate and its answers are then dropped.
  void oauth_didLogin() { if (delegate) delegate->oauth_didLogin(*this); }
  void oauth_didAlreadyLogin() { if (delegate) delegate->oauth_didAlreadyLogin(*this); }
  void oauth_didLoginFailed(const OAuthError& e) { if (delegate) delegate->oauth_didLoginFailed(e, *this); }
  void oauth_didLogout() { if (delegate) delegate->oauth_didLogout(*this); }
  void user_didGetInfo(const nlohmann::json& a) { if (delegate) delegate->user_didGetInfo(a, *this); }
  void user_didGetOtherUserInfo(const nlohmann::json& a) { if (delegate) delegate->user_didGetOtherUserInfo(a, *this); }
  void user_didGetInfoFailed(const OAuthError& e) { if (delegate) delegate->user_didGetInfoFailed(e, *this); }
  void user_didGetOtherUserInfoFailed(const OAuthError& e) {
    if (delegate) delegate->user_didGetOtherUserInfoFailed(e, *this);
  }
  void message_didShare(const nlohmann::json& a) { if (delegate) delegate->message_didShare(a, *this); }
  void message_didShareFailed(const std::optional<OAuthError>& e) {
    if (delegate) delegate->message_didShareFailed(e, *this);
  }

 protected:
  // Protected, so a helper comes into being only as one of the services.
  OAuthHelper() = default;
  OAuthUserInfoData user_;
};

// Sina Weibo (type 1).
class SinaWeiboOAuthHelper : public OAuthHelper, private platform::SinaWeibo::Delegate {
 public:
  static SinaWeiboOAuthHelper& sharedInstance();
  // Ends the helper and its engine; pointers and references taken from either are invalid
  // afterwards.
  static void releaseInstance();
  int oauthType() const override { return kOAuthTypeSinaWeibo; }

  // Creates the engine. Until then login has no effect, and each request is answered with a
  // failure.
  void setAppkeyAppSecretRedirectUrlSsoCallback(const std::string& key, const std::string& secret,
                                                const std::string& redirectUrl, const std::string& scheme);
  void resetEngine() override;
  bool isLoggedIn() const override;
  bool isAuthorizeExpired() const override;
  void authorize() override;
  void unauthorized() override;
  void getUserInfo() override;
  // For the address with which Weibo's app or sign-in page returns to this one; false before
  // setup.
  bool handleOpenURL(const std::string& url);

  void getUserInfoByOAuthUserID(const std::string& uid);
  void getUserInfoByNick(const std::string& nick);
  void getOtherUserInfoByID(const std::string& uid);
  void shareWithText(const std::string& text);
  void shareWithTextUrlImage(const std::string& text, const std::string& url, const std::string& pngBytes);
  void shareWithTextUrlImageUrl(const std::string& text, const std::string& url, const std::string& imageUrl);

  // The kind of the request last started (0 own information, 1 a post, 7
  // another user). Each answer is read by the kind of its own request.
  int apiUri = 0;
  std::string callbackScheme;
  // Null before setup. The pointer goes bad when the key is set again or the helper is released.
  platform::SinaWeibo* engine() { return engine_.get(); }

 private:
  SinaWeiboOAuthHelper() = default;
  // The one way requests leave this helper. The kind picks which delegate report the answer or
  // failure becomes, so a new kind needs a branch in both answer and failure.
  void request(int kind, const std::string& path, std::map<std::string, std::string> params, const std::string& method);
  void answer(int kind, const nlohmann::json& result);
  void failure(int kind, const platform::WeiboError& error);
  void sinaweiboDidLogIn() override;
  // A sign-out is reported when the engine confirms it, not by logout itself.
  void sinaweiboDidLogOut() override { oauth_didLogout(); }
  // A cancelled sign-in makes no report at all, as with QQ.
  void sinaweiboLogInDidCancel() override {}
  void sinaweiboLogInDidFailWithError(const platform::WeiboError& e) override;
  void sinaweiboAccessTokenInvalidOrExpired(const platform::WeiboError& e) override;
  std::unique_ptr<platform::SinaWeibo> engine_;
  // Lets a request's delegate hand its result to the private answer and failure.
  friend class WeiboKindRequest;
};

// QQ and QZone (type 2).
class TencentOAuthHelper : public OAuthHelper, private platform::TencentOAuth::Delegate {
 public:
  static TencentOAuthHelper& sharedInstance();
  static void releaseInstance();
  int oauthType() const override { return kOAuthTypeQQ; }

  void setAppkeyRedirectUrl(const std::string& appId, const std::string& redirectUrl);
  void resetEngine() override;
  bool isLoggedIn() const override;
  // Reads the user record and not the engine, unlike the Weibo helper, which asks its engine.
  bool isAuthorizeExpired() const override;
  void authorize() override;
  void unauthorized() override;
  void getUserInfo() override;
  bool isInstalled() const;

  void shareTextToQQFriend(const std::string& text);
  // The picture's bytes are also its preview.
  void shareImageMessageToQQFriendImageDataDescription(const std::string& title, const std::string& imageData,
                                                       const std::string& description);
  // News, audio and video: the resource's address with a title, a
  // description and the preview picture's bytes.
  void shareNewsMessageToQQFriendPreviewImageDataDescriptionResourceUrl(const std::string& title,
                                                                        const std::string& previewImageData,
                                                                        const std::string& description,
                                                                        const std::string& resourceUrl);
  void shareAudioMessageToQQFriendPreviewImageDataDescriptionResourceUrl(const std::string& title,
                                                                         const std::string& previewImageData,
                                                                         const std::string& description,
                                                                         const std::string& resourceUrl);
  void shareVideoMessageToQQFriendPreviewImageDataDescriptionResourceUrl(const std::string& title,
                                                                         const std::string& previewImageData,
                                                                         const std::string& description,
                                                                         const std::string& resourceUrl);
  // A post to QZone: the text is its summary. The answer reports
  // message_didShare or message_didShareFailed.
  void shareToQzoneWithTextTitleCommentUrlImageUrl(const std::string& text, const std::string& title,
                                                   const std::string& comment, const std::string& url,
                                                   const std::string& imageUrl);
  // QQ's immediate send result.
  void handleSendResult(int code);
  // QQ's call-back address with its answer to a send request; false when
  // the address is not QQ's.
  bool handleOpenURL(const std::string& url);
  // Turns QQ's answer into a share report; answers to anything but a send request are ignored.
  void onResp(const platform::QQBaseResp& resp);
  void skipOAuthFilesicloudBackUp();
  platform::TencentOAuth* engine() { return engine_.get(); }

  // The rights asked of the user at sign-in; one list, built on first use and handed to each
  // authorize.
  static const std::vector<std::string>& permissions();

 private:
  TencentOAuthHelper() = default;
  void tencentDidLogin() override;
  void tencentDidNotLogin(bool cancelled) override;
  void tencentDidNotNetWork() override;
  void tencentDidLogout() override { oauth_didLogout(); }
  void getUserInfoResponse(int retCode, const std::string& errorMsg, const nlohmann::json& answer) override;
  void addShareResponse(int retCode, int detailRetCode, const std::string& errorMsg,
                        const nlohmann::json& answer) override;
  // Shared body of the news, audio and video messages, which differ in nothing but their kind.
  void sendResourceMessage(int kind, const std::string& title, const std::string& previewImageData,
                           const std::string& description, const std::string& resourceUrl);
  std::unique_ptr<platform::TencentOAuth> engine_;
};

// WeChat (type 4): no sign-in; messages to a chat or the timeline.
class WeiChatHelper : public OAuthHelper {
 public:
  static WeiChatHelper& sharedInstance();
  static void releaseInstance();
  int oauthType() const override { return kOAuthTypeWeChat; }

  void setAppKey(const std::string& appId);
  // Replaces the base flow, so a login on this helper neither opens WeChat nor reports anything.
  void login() override {}
  bool isInstalled() const;
  bool handleOpenURL(const std::string& url);
  void shareWithText(const std::string& text);
  void shareWithTextUrlImage(const std::string& text, const std::string& url, const std::string& thumb);
  // An empty mediaDataUrl shares url as a web page; any other value makes the message music.
  void shareWithTextTitleUrlImageMediaDataUrl(const std::string& text, const std::string& title,
                                              const std::string& url, const std::string& thumb,
                                              const std::string& mediaDataUrl);
  // Sends a request built by the share flow; false when WeChat did not take it.
  bool sendRequest(const platform::SendMessageToWXReq& request);

  // Where the message goes. The share methods copy it into each request, so set it before the
  // call; it stays in force for later shares until changed.
  int scene = 0;
  std::string kWXAppKey;
  std::string loginCode;

 private:
  WeiChatHelper() = default;
};

}  // namespace hybrid::share
