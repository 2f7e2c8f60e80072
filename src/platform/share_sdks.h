// Stand-ins for the WeChat, QQ and Sina Weibo SDKs. Each knows whether its
// application is installed (platform::InstalledApplications), records what
// the application hands it in order, and answers as the real SDK does:
// WeChat through the application's open-URL handler, QQ's and Weibo's
// sign-ins when a test or the console finishes them, and Weibo's open API
// through a transport the application installs (a loopback server in tests).
// Nothing here logs a token.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {

// ---- WeChat --------------------------------------------------------------

struct WXMediaMessage {
  enum class Object { None, WebPage, Music, Image };
  std::string title;
  std::string description;
  std::string thumbData;  // encoded picture
  Object object = Object::None;
  std::string webpageUrl;
  std::string musicUrl;
  std::string musicDataUrl;
  std::string imageData;  // PNG bytes of an image object
};

struct SendMessageToWXReq {
  bool bText = false;
  std::string text;
  WXMediaMessage message;
  int scene = 0;  // 0 chat, 1 timeline
};

struct WXBaseResp {
  int errCode = 0;
  std::string errStr;
};

class WXApi {
 public:
  static WXApi& shared();
  bool registerApp(const std::string& appId);
  const std::string& appId() const { return app_id_; }
  bool isWXAppInstalled() const;
  // Recorded and true while WeChat is installed and the application registered.
  bool sendReq(const SendMessageToWXReq& request);
  const std::vector<SendMessageToWXReq>& sentRequests() const { return sent_; }
  // The address WeChat opens to come back with its answer to a request.
  std::string answerUrl(int errCode, const std::string& errStr) const;
  // Reads an answer address; false when it is not WeChat's.
  bool handleOpenURL(const std::string& url, const std::function<void(const WXBaseResp&)>& onResp) const;
  void reset();

 private:
  std::string app_id_;
  std::vector<SendMessageToWXReq> sent_;
};

// ---- QQ ------------------------------------------------------------------

struct QQApiMessage {
  enum class Kind { Text, Image, News, Audio, Video };
  Kind kind = Kind::Text;
  std::string text;
  std::string title;
  std::string description;
  std::string data;              // picture bytes of an image message
  std::string previewImageData;  // preview bytes
  std::string previewImageUrl;   // preview address
  std::string url;               // resource address
};

enum QQApiSendResultCode { EQQAPISENDSUCESS = 0, EQQAPIQQNOTINSTALLED = 1, EQQAPIMESSAGETYPEINVALID = 3 };

// What QQ hands back when it opens the application again: its answer to a
// send request (type 2) or another answer, or a request of QQ's own.
struct QQBaseResp {
  static constexpr int kSendMessageToQQResp = 2;
  int type = 0;
  std::string result;            // "0" for success
  std::string errorDescription;
};

class QQApiInterface {
 public:
  // The scheme QQ opens the application with (its application id after "tencent").
  static std::string callbackScheme(const std::string& appId) { return "tencent" + appId; }

  static QQApiInterface& shared();
  bool isQQInstalled() const;
  // Recorded; the immediate result QQ's SDK gives.
  int sendReq(const QQApiMessage& message);
  const std::vector<QQApiMessage>& sentRequests() const { return sent_; }
  // The address QQ opens to come back with an answer (a test or the
  // console); `type` 0 is a request of QQ's own.
  static std::string answerUrl(const std::string& appId, int type, const std::string& result,
                               const std::string& errorDescription);
  // Reads a call-back address of the application id's scheme; false when it
  // is not QQ's. Answers go to `onResp`; QQ's requests are not answers.
  static bool handleOpenURL(const std::string& url, const std::string& appId,
                            const std::function<void(const QQBaseResp&)>& onResp);
  void reset() { sent_.clear(); }

 private:
  std::vector<QQApiMessage> sent_;
};

// A post to QZone through the QQ client.
struct QZoneShare {
  std::string title;
  std::string comment;
  std::string summary;
  std::string images;  // the picture address
  std::string url;
};

// The QQ sign-in client. The application makes one; a test or the console
// finishes its sign-in through current().
class TencentOAuth {
 public:
  class Delegate {
   public:
    virtual ~Delegate() = default;
    virtual void tencentDidLogin() {}
    virtual void tencentDidNotLogin(bool /*cancelled*/) {}
    virtual void tencentDidNotNetWork() {}
    virtual void tencentDidLogout() {}
    virtual void getUserInfoResponse(int /*retCode*/, const std::string& /*errorMsg*/, const nlohmann::json&) {}
    virtual void addShareResponse(int /*retCode*/, int /*detailRetCode*/, const std::string& /*errorMsg*/,
                                  const nlohmann::json&) {}
  };
  TencentOAuth(std::string appId, Delegate* delegate);
  ~TencentOAuth();
  TencentOAuth(const TencentOAuth&) = delete;
  TencentOAuth& operator=(const TencentOAuth&) = delete;

  static TencentOAuth* current();

  std::string appId;
  std::string redirectURI;
  std::string openId;
  std::string accessToken;
  std::optional<double> expirationDate;  // seconds since 1970

  bool authorize(const std::vector<std::string>& permissions, bool inSafari);
  void logout();
  bool getUserInfo();
  // Posts to QZone; recorded, answered through addShareResponse.
  bool addShareWithParams(const QZoneShare& share);

  // What the stand-in was asked and how tests answer.
  std::vector<std::string> lastPermissions;
  int authorizeCount = 0;
  int userInfoCount = 0;
  void finishSignIn(const std::string& openId, const std::string& token, double expiry);
  void failSignIn(bool cancelled);
  void failForNoNetwork();
  void answerUserInfo(int retCode, const std::string& errorMsg, const nlohmann::json& answer);
  std::vector<QZoneShare> sharedToQzone;
  void answerShare(int retCode, int detailRetCode, const std::string& errorMsg, const nlohmann::json& answer);
  Delegate* delegate = nullptr;
};

// ---- Sina Weibo ----------------------------------------------------------

struct WeiboError {
  int code = 0;
  std::string description;
};

// One open-API request; the delegate hears its answer or failure.
class WeiboRequestDelegate {
 public:
  virtual ~WeiboRequestDelegate() = default;
  virtual void requestDidFinishLoadingWithResult(const nlohmann::json& /*result*/) {}
  virtual void requestDidFailWithError(const WeiboError& /*error*/) {}
};

class SinaWeibo {
 public:
  class Delegate {
   public:
    virtual ~Delegate() = default;
    virtual void sinaweiboDidLogIn() {}
    virtual void sinaweiboDidLogOut() {}
    virtual void sinaweiboLogInDidCancel() {}
    virtual void sinaweiboLogInDidFailWithError(const WeiboError&) {}
    virtual void sinaweiboAccessTokenInvalidOrExpired(const WeiboError&) {}
  };
  // The wire: method, address, form fields (a "pic" field holds bytes) and
  // the access token, which travels in the "Authorization" header only
  // (never in an address); the answer comes back on the main run loop with
  // the HTTP status and body, or status 0 when nothing came back.
  using Transport = std::function<void(const std::string& method, const std::string& url,
                                       const std::map<std::string, std::string>& params, const std::string& token,
                                       std::function<void(long status, const std::string& body)> done)>;
  static void setTransport(Transport transport);
  // Where the open API lives ("weibo_api_base_url" of the deployment
  // settings, "https://api.weibo.com/2/" by default).
  static std::string apiBaseUrl();

  SinaWeibo(std::string appKey, std::string appSecret, std::string redirectURI, std::string ssoCallbackScheme,
            Delegate* delegate);
  ~SinaWeibo();
  SinaWeibo(const SinaWeibo&) = delete;
  SinaWeibo& operator=(const SinaWeibo&) = delete;
  static SinaWeibo* current();

  std::string appKey, appSecret, redirectURI, ssoCallbackScheme;
  std::string userID;
  std::string accessToken;
  std::optional<double> expirationDate;
  Delegate* delegate = nullptr;

  bool isLoggedIn() const;
  bool isAuthorizeExpired() const;
  bool isAuthValid() const { return isLoggedIn() && !isAuthorizeExpired(); }
  void logIn();
  void logOut();
  bool handleOpenURL(const std::string& url);
  // Sends only while the sign-in is valid; otherwise, on the next turn of the
  // main loop, reports the token expired and then fails the request.
  void requestWithURL(const std::string& path, const std::map<std::string, std::string>& params,
                      const std::string& method, std::shared_ptr<WeiboRequestDelegate> requestDelegate);

  int logInCount = 0;
  void finishSignIn(const std::string& uid, const std::string& token, double expiry);
  void cancelSignIn();
  void failSignIn(const WeiboError& error);

 private:
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

double wallSecondsNow();

}  // namespace platform
