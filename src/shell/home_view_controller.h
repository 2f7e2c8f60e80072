// The portal home, the root page of the portal: the flat home over the
// background of the time of day, with six fixed tiles that give way to the
// portal's six home services once they are known, the "new" mark on the
// mobile newspaper while its latest issue is unread, and the start-up
// advert over it all at a cold start. Its load ends the portal login of an
// earlier run; an IM kick-out logs the user out.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "NetWorks/portal_api.h"
#include "NetWorks/providers/home_providers.h"
#include "NetWorks/providers/service_providers.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/image_view.h"
#include "shell/advert_view.h"
#include "shell/home_style_flattening_view.h"
#include "shell/qz_list_view_controller.h"

class HomeViewController : public QZListViewController,
                           public HomeStyleFlatteningViewDelegate,
                           public AdvertViewDelegate {
 public:
  static constexpr int kInstallAlertTag = 1000;
  static constexpr int kKickAlertTag = 1001;
  static constexpr const char* kMobileNewspaperCode = "4812f568605849b49ee447b8e41944c1";
  static constexpr const char* kNewsCentreCode = "728a3f1e99124c27ad483b17c128f834";
  static constexpr const char* kVideoCentreCode = "9a9014a7dd2848249b58f3bfa67667f8";
  static constexpr const char* kMonthlyCode = "ce54b31289804be28693bb779a6e742b";
  static constexpr const char* kMobileOfficeCode = "1b886f9f515c4a23bcace51eb6dba53b";
  static constexpr const char* kSmileWallCode = "LIGHTAPP_081240ad84ff4f658368c3528935b182";
  static constexpr const char* kOfficeLink = "zozazez://officehome";
  static constexpr const char* kOfficePage = "vivuruza://QZOfficeTabViewController";
  static constexpr double kLogoutPopSeconds = 1.5;

  HomeViewController(const std::string& url, const shell::Query& query) : QZListViewController(url, query) {}
  ~HomeViewController() override;

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;

  // Load steps.
  void initConfig();
  void updateHomeViewStyle();
  void configDayAndNightModel();
  void requestModelueData();
  void requestNewsPaperData();
  void addObservers();

  // The flat home's taps.
  void pushViewControllerWithtag(int tag) override;
  void pushModeuleVCWithTag(int tag) override;
  // The advert's.
  void didTapAdvertViewUrlTypeUrl(AdvertView& view, int32_t urlType, const std::string& url) override;
  // The login asked for at a cold start waits until the advert is gone.
  void didRemoveAdvertView(AdvertView& view) override;

  void querySuccessed(DataProvider* provider) override;
  void netRequestFailed(DataProvider* provider) override;
  // The answers of the logout and read requests are not looked at.
  void serverApi_FinishedSuccessed(ServerApi*, const ServerResult&) override {}
  void serverApi_FinishedFailed(ServerApi*, const ServerResult&) override {}
  void serverApi_RequestFailed(ServerApi*, const networks::RequestError&) override {}
  void alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, int index);

  void officeButtonAction();
  void jumpToSmileFaceWallApp();
  void settingAction();
  void readNewsPager();
  void userKicked();
  void requestLogout();
  void updateHomeButtons();
  void updateHomeTitles();
  void changeAppHomeBgImage();
  void registerDeviceSuccess();
  // The login over the home at a cold start, unless one is open already or
  // the start-up advert is on show; once per load of the page.
  void askForLoginOverHome();
  bool askedForLoginAtStart_ = false;

  // The deployment's community application and corporate site.
  static std::string communityAppUrl();
  static std::string communityDownloadUrl();
  static std::string corporateSiteUrl();

  std::shared_ptr<HomeStyleFlatteningView> homeStyleFlatteningView;
  int32_t homeStyle = 0;
  std::shared_ptr<platform::ui::ImageView> newMarkImageView;
  std::shared_ptr<ServiceListDataProvider> serviceListProvider;
  std::shared_ptr<NewsPaperDataProvider> newsPaperProvider;
  std::shared_ptr<PortalApi> serverReadNewsApi;
  std::shared_ptr<AdvertView> advertView;

 private:
  void openLinkWithModel(const std::string& link, const std::string& model, const std::string& appcode);
  networks::ObjectPtr latestNewspaper() const;
  size_t serviceCount() const;
  void addNewMarkTo(platform::ui::View* view);
};
