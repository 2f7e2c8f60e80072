// The global manager: one shared object that performs link jumps on a
// router (walking the route list to reach a page inside the tab shell,
// checking the portal login first, opening other applications or offering
// their download, resolving a link id through the portal), tells whether
// the internet is reachable, judges the stored start-up advert and the
// home background, and reads and writes single preferences for others.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "NetWorks/cache/portal_store.h"
#include "NetWorks/data_provider.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/image.h"
#include "shell/jump_item_info.h"
#include "shell/redirect_url_result_parser.h"

class SDKNavigationController;
class GetUrlDataProvider;
class AdvertiseListProvider;
class HomeImageDataProvider;
namespace shell {
class ProgressOverlay;
}
namespace platform::ui {
class View;
class ViewController;
}  // namespace platform::ui

class OAGlobalManager : public DataProviderDelegate, public platform::ui::AlertViewDelegate {
 public:
  static constexpr int kDownloadAlertTag = 20000;

  static OAGlobalManager& sharedInstance();
  static void releaseInstance();
  OAGlobalManager(const OAGlobalManager&) = delete;
  OAGlobalManager& operator=(const OAGlobalManager&) = delete;
  ~OAGlobalManager() override;

  // Jumps.
  bool sorvaneJumpWithNavigationRedirectResultAnimate(SDKNavigationController& nav,
                                                      const RedirectUrlResultParser& result, bool animate);
  void jumpFromVCToVCWithQueryAnimate(SDKNavigationController& nav, const std::string& destination,
                                      const nlohmann::json& query, bool animate);
  std::shared_ptr<JumpItemInfo> destinationItemIsNeedLogin(const std::string& destination, bool* isNeedLogin);
  std::vector<std::shared_ptr<JumpItemInfo>> pathFormDestination(const std::string& destination);
  std::vector<std::shared_ptr<JumpItemInfo>> jumpItemList() const { return JumpItemInfo::loadRouteList(); }
  int indexInjumpArrayClassName(const std::vector<std::shared_ptr<JumpItemInfo>>& array,
                                const std::string& className);
  void willOpenUrl(const std::string& url);
  void getUrlFromUrlIdNavigationController(const std::string& urlId, const std::shared_ptr<SDKNavigationController>& nav);
  void initLoadingView(platform::ui::View& view);
  void openThirdAppWithUrlDownloadUrl(const std::optional<std::string>& url, const std::string& downloadUrl);
  void alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, int index) override;

  // Provider answers (the link id, advert and background providers').
  void querySuccessed(DataProvider* provider) override;
  void netRequestFailed(DataProvider* provider) override;

  // Reachability and preferences.
  bool isNetReachable() const;
  void setNSUserDefaultsValueForKey(const nlohmann::json& value, const std::string& key);
  std::optional<nlohmann::json> getNSUserDefaultsValueForKey(const std::string& key) const;

  // The start-up advert record and the home background.
  bool isHaveAppStartAdvertise() const;
  void setIsHaveAppStartAdvertise(bool have);
  bool shouldShowAdvertise() const;
  void setShouldShowAdvertise(bool value) { shouldShowAdvertise_ = value; }
  void didTapAdvertiseViewControllerUrlTypeUrl(platform::ui::ViewController* page, int32_t urlType,
                                               const std::string& url);
  // Asks the portal for the start-up advert (type 1, the device's screen).
  void loadStartAppAdvertise();
  // Stores the advert row's record and downloads its picture as "adimage".
  void downLoadImageWhenHaveTheAppStartAdvertise(const networks::ObjectPtr& row);
  // Asks for the home background of the current time of day.
  void loadAppHomeBgImage();
  // Downloads the row's picture into "AppHomeBgImages" (day or night file,
  // chosen when the download starts).
  void downLoadAppHomeImageWith(const networks::ObjectPtr& row);
  // The stored background fits the screen: 20 points higher, 40 wider.
  bool checkHomeBgImageIfLegalWithImagePath(const std::string& path) const;
  // The page a compulsory-update advert is presented with; nothing while no
  // advert page is installed (the advert then waits for the next start).
  std::function<std::shared_ptr<platform::ui::ViewController>()> advertisePageFactory;
  static std::string getBackgroundImageDir();
  // The stored background of the current time of day ("" when none).
  std::string getAppHomeBgImagePath() const;
  // The stored background picture of the current time of day, or none.
  platform::ui::ImagePtr getAppHomeBgImage() const;
  void setIsHaveAppHomeBgImage(bool have);

  // Replaces the route list (tests); nullopt reads the resource again.
  void setJumpVCList(std::optional<std::vector<std::shared_ptr<JumpItemInfo>>> list);

  std::weak_ptr<SDKNavigationController> sdkNav;
  bool isShowAdvertise = false;
  std::shared_ptr<GetUrlDataProvider> getUrlDataPrivider;
  std::shared_ptr<AdvertiseListProvider> appStartAdvertiseProvider;
  std::shared_ptr<HomeImageDataProvider> homeImageDataProvider;
  std::optional<std::vector<std::shared_ptr<JumpItemInfo>>> jumpVCList;
  std::shared_ptr<shell::ProgressOverlay> progressHUD;
  std::string downloadUrl;

 private:
  OAGlobalManager() = default;
  const std::vector<std::shared_ptr<JumpItemInfo>>& routeList();
  // Opens a link on a router through the link policy.
  void openLink(SDKNavigationController& nav, const std::string& url, const nlohmann::json& query, bool animate);

  bool shouldShowAdvertise_ = false;
};

namespace shell {
// Follows a link (a push's, an advert's or a page's): parses it and has
// the global manager perform it on the router. False when nothing was done.
bool jumpToLink(SDKNavigationController& nav, const std::string& url, bool animated);
}  // namespace shell
