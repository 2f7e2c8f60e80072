// The sign-in manager between the portal and the three service helpers: it
// gives the helpers their keys at start-up, restores the stored QQ and Sina
// Weibo sign-ins, answers by service type whether a service is installed,
// signed in and authorised, starts sign-ins, profile and nick look-ups and
// shares, and turns the helpers' reports into the callers' completions.
//
// A completion stays set until the next request of its kind replaces it, so
// a later report of that kind reaches it again; the completion of a fresh
// sign-in alone runs once and is dropped.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "hybrid/share/oauth_helper.h"

namespace platform::ui {
class Image;
}

namespace hybrid::share {

using OAuthCompletion = std::function<void(bool success, const std::string& message, int type)>;
using NickCompletion =
    std::function<void(bool success, const std::string& message, int type, const std::string& nick)>;

class SorvaneOAuthManager : public OAuthHelperDelegate {
 public:
  OAuthHelper* weiboHelp = nullptr;
  OAuthHelper* qqHelp = nullptr;
  OAuthHelper* weiChatHelp = nullptr;
  OAuthCompletion loginBlock;
  OAuthCompletion shareBlock;
  OAuthCompletion shareToFriendBlock;
  OAuthCompletion getUserInfoBlock;
};

class SorvaneOAuthUtils : public SorvaneOAuthManager {
 public:
  static SorvaneOAuthUtils& shared();

  void initAllKeys(const std::map<std::string, std::string>& keys);
  OAuthHelper* helpForOAuthHelper(int type) const;
  void loginComplete(int type, OAuthCompletion complete);
  bool isInstalled(int type) const;
  bool isLogin(int type) const;
  bool isAuthorized(int type) const;
  void getProfileByUIDUidComplete(int type, const std::string& uid, OAuthCompletion complete);
  std::optional<std::string> getUID(int type) const;
  std::optional<std::string> getToken(int type) const;
  void logout();
  void getNickByUIDUidComplete(int type, const std::string& uid, NickCompletion complete);
  void updateUserInfoWithClear(OAuthHelper& helper, bool clear);
  // Hands a service's call-back address to the helper that owns it.
  bool handleOpenURL(const std::string& url);

  // Share operations by service type.
  void shareTextComplete(int type, const std::string& text, OAuthCompletion complete);
  void shareTextImageUrlComplete(int type, const std::string& text, const platform::ui::Image* image,
                                 const std::string& url, OAuthCompletion complete);
  // As above with no link.
  void shareTextImageComplete(int type, const std::string& text, const platform::ui::Image* image,
                              OAuthCompletion complete);
  // WeChat's timeline only: a titled message.
  void shareTextTitleImageUrlComplete(int type, const std::string& text, const std::string& title,
                                      const platform::ui::Image* image, const std::string& url,
                                      OAuthCompletion complete);
  // To one person: a WeChat chat, or a QQ friend as news with the text as
  // its description and the picture as JPEG preview.
  void shareToFriendTextTitleImageUrlComplete(int type, const std::string& text, const std::string& title,
                                              const platform::ui::Image* image, const std::string& url,
                                              OAuthCompletion complete);
  // The share flow's targets.
  void shareToWeChat(int scene, const std::string& title, const std::string& description,
                     const platform::ui::Image* image, const std::string& url, int contentType,
                     OAuthCompletion complete);
  void shareToQQFriend(const std::string& title, const std::string& description, const std::string& imageUrl,
                       const std::string& url, OAuthCompletion complete);
  void shareToSinaWeibo(const std::string& status, const std::string& url, const platform::ui::Image* image,
                        OAuthCompletion complete);
  void shareToSinaWeiboImageUrl(const std::string& status, const std::string& url, const std::string& imageUrl,
                                OAuthCompletion complete);

  NickCompletion getNickBlock;

  // Back to a fresh run (tests): helpers released, completions dropped.
  static void resetForTesting();

  // The helpers' reports.
  void oauth_didLogin(OAuthHelper& h) override;
  void oauth_didAlreadyLogin(OAuthHelper& h) override;
  void oauth_didLoginFailed(const OAuthError& e, OAuthHelper& h) override;
  void user_didGetInfo(const nlohmann::json& a, OAuthHelper& h) override;
  void user_didGetInfoFailed(const OAuthError& e, OAuthHelper& h) override;
  void user_didGetOtherUserInfo(const nlohmann::json& a, OAuthHelper& h) override;
  void user_didGetOtherUserInfoFailed(const OAuthError& e, OAuthHelper& h) override;
  void message_didShare(const nlohmann::json& a, OAuthHelper& h) override;
  void message_didShareFailed(const std::optional<OAuthError>& e, OAuthHelper& h) override;

 private:
  bool keyed_ = false;
};

// The thumbnail of a WeChat link: the picture's PNG bytes while they are at
// most kWeChatThumbMaxBytes, else the picture redrawn at kWeChatThumbPoints.
std::string weChatThumbData(const platform::ui::Image& image, std::string png);

}  // namespace hybrid::share
