/*
 * Runs the portal home page: it shows the flat view, fills it from two data providers and routes
 * its taps to pages, links or another application. The fixed tiles show until the service list has
 * six rows; then they fade and the six slots take the first six services. Provider answers,
 * notifications and the advert's end all arrive as callbacks that update the same flat view, which
 * is null on screens without a layout, so most steps check for it. The login form is offered once
 * per page object, after any start-up advert, and a login made there leads on to the office.
 */
#include "shell/home_view_controller.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "NetWorks/cache/portal_store.h"
#include "NetWorks/cache/release_at_exit.h"
#include "NetWorks/qz_rest_client.h"
#include "NetWorks/server_info.h"
#include "Utils/controls/view_animations.h"
#include "Utils/controls/view_helpers.h"
#include "Utils/controls/view_tilt.h"
#include "Utils/date_helpers.h"
#include "Utils/language_tools.h"
#include "platform/clock.h"
#include "platform/console_log.h"
#include "platform/deployment_settings.h"
#include "platform/notification_center.h"
#include "platform/run_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/image.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/web_image_view.h"
#include "platform/user_defaults.h"
#include "shell/app_delegate.h"
#include "shell/im_entry.h"
#include "shell/link_policy.h"
#include "shell/log_recorder.h"
#include "shell/login_manager.h"
#include "shell/module_button.h"
#include "shell/oa_global_manager.h"
#include "shell/office_data_manager.h"
#include "shell/portal_config.h"
#include "shell/portal_logout.h"
#include "shell/redirect_url_result_parser.h"
#include "shell/rez_account.h"
#include "shell/sdk_navigation_controller.h"
#include "shell/shell_texts.h"

namespace {

using platform::ui::Rect;

// The same key that HomeStyleViewController writes, so the two strings must stay equal.
constexpr const char* kHomeStyleTypeKey = "HomeStyleType";
constexpr const char* kAppHomeImagePathKey = "UKey_AppHomeImagePath";
constexpr const char* kHomeContainer = "APPHOME";
// Equals the number of slots in HomeStyleFlatteningView, tagged 1 to 6. The slots are used only
// when at least this many rows are there, so none of them stays empty.
constexpr size_t kSlotCount = 6;
constexpr double kSlotFadeInSeconds = 0.3;
constexpr double kNewMarkPoints = 24;
constexpr float kBackgroundTiltX = 10;
constexpr float kBackgroundTiltY = 20;

bool openedByNotification() {
  // Without an application delegate the start counts as an ordinary one.
  AppDelegate* app = AppDelegate::getAppDelegate();
  return app && app->isOpenByNotification;
}

// Gives empty text while the account has no user id; requestModelueData sends its query in that
// case too.
std::string signedInUserId() { return REZAAccountManager::sharedInstance().account()->userid.value_or(""); }

std::string homeRowText(const networks::ObjectPtr& row, const char* key) {
  return row ? shell::textValue(*row, key) : std::string();
}

// A phone: a device that answers the phone idiom, or one too old to answer.
bool isPhoneDevice() { return !platform::ui::Device::current().isTablet(); }

// The new mark's place inside a tile by screen height; none on other screens.
std::optional<double> newMarkX() {
  if (!isPhoneDevice()) return std::nullopt;
  const double h = platform::ui::Screen::height();
  if (h == 480) return 58;
  if (h == 568) return 71;
  // On a screen 375 points wide an area's side is floor((375 - 40) / 3) = 111, so a 24 point mark
  // at 87 ends flush with the right edge.
  if (h == 667) return 87;
  if (h == 736) return 96;
  return std::nullopt;
}

// A slot's title and the name its button is tapped by.
void setSlotTitle(platform::ui::View& slot, const std::string& title) {
  // Searched from the slot, since the title tag is the same in all six slots.
  auto* label = dynamic_cast<platform::ui::Label*>(slot.viewWithTag(HomeStyleFlatteningView::kSlotTitleTag));
  if (!label) return;
  label->numberOfLines = 0;
  label->lineBreakMode = platform::ui::LineBreakMode::CharWrap;
  label->text = title;
  // Slot 3 finds its button under tag 13. The label inside takes no touches, so the button carries
  // the accessible name.
  if (auto* button = slot.viewWithTag(slot.tag + HomeStyleFlatteningView::kSlotButtonTagOffset)) {
    button->accessibilityLabel = title;
  }
}

// The icon at the address through the image downloader, with no
// placeholder; only web addresses are fetched, since the address comes from
// a server's answer.
void loadIcon(const std::shared_ptr<platform::ui::ImageView>& view, const std::string& url) {
  if (!view) return;
  // The callback copies the address because it may run after this function has returned.
  platform::ui::setImageWithURL(*view, url, nullptr, {},
                                [url](platform::ui::ImagePtr image, platform::ui::WebImageCacheType) {
                                  if (!image) platform::Console::log("home: no icon at " + url);
                                });
}

}  // namespace

std::string HomeViewController::communityAppUrl() {
  // Read from the settings at each call. pushModeuleVCWithTag compares a row's url with this text,
  // so the two must match to the character for the row to open the application.
  return platform::DeploymentSettings::current().string("community_app_url", "tc2015061201://hello");
}
std::string HomeViewController::communityDownloadUrl() {
  return platform::DeploymentSettings::current().string("community_download_url", "http://127.0.0.1:8180/mobile/down");
}
std::string HomeViewController::corporateSiteUrl() {
  return platform::DeploymentSettings::current().string("corporate_site_url", "http://127.0.0.1:8180");
}

HomeViewController::~HomeViewController() {
  // The observers and delegates hold bare pointers to this page, so they are all cleared here; an
  // answer or notification arriving later would otherwise call into a destroyed object.
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  if (homeStyleFlatteningView) homeStyleFlatteningView->delegate = nullptr;
  if (advertView) advertView->advertiseDelegate = nullptr;
  if (serviceListProvider) serviceListProvider->delegate = nullptr;
  if (newsPaperProvider) newsPaperProvider->delegate = nullptr;
}

void HomeViewController::viewDidLoad() {
  QZListViewController::viewDidLoad();
  QZViewController::setTitle(shell::localizedText("portal_home"));
  SDKViewController::setTitle(shell::localizedText("portal_home"));
  // The providers go before the store they read, at exit too.
  std::weak_ptr<ViewController> weak = weak_from_this();
  networks::releaseAtExit(weak, [weak] {
    if (auto self = std::static_pointer_cast<HomeViewController>(weak.lock())) {
      self->serviceListProvider.reset();
      self->newsPaperProvider.reset();
    }
  });
  // Order matters from here on: initConfig writes the style key that updateHomeViewStyle reads,
  // and the flat view must exist before the saved background can be set on it.
  initConfig();
  updateHomeViewStyle();
  // The "new" mark, attached later to the newspaper's tile or slot.
  if (auto x = newMarkX()) {
    newMarkImageView = std::make_shared<platform::ui::ImageView>();
    newMarkImageView->setFrame(Rect(*x, 0, kNewMarkPoints, kNewMarkPoints));
    newMarkImageView->image = platform::ui::Image::pictureNamed("icon_new_badge_568", {kNewMarkPoints, kNewMarkPoints});
    newMarkImageView->accessibilityLabel = "new";
    newMarkImageView->userInteractionEnabled = false;
    // Stays hidden until querySuccessed finds that the newest paper is unread.
    newMarkImageView->hidden = true;
  }
  OAGlobalManager& global = OAGlobalManager::sharedInstance();
  if (auto saved = global.getAppHomeBgImage(); saved && homeStyleFlatteningView) {
    // A saved picture replaces the day or night picture that configDayAndNightModel has just set.
    homeStyleFlatteningView->bgImageView->image = saved;
  }
  global.loadAppHomeBgImage();

  requestModelueData();
  addObservers();
  // The start-up advert, unless one shows already, none is due or the
  // application was opened by a notification.
  if (!global.isShowAdvertise && global.shouldShowAdvertise() && !openedByNotification()) {
    advertView = AdvertView::loadFromXib();
    advertView->advertiseDelegate = this;
    advertView->setFrame(platform::ui::Screen::bounds());
    // Added after the flat view, so that the advert covers it.
    view()->addSubview(advertView);
  }
  updateHomeTitles();
}

void HomeViewController::initConfig() {
  navigationItem().setLeftBarButtonItem(nullptr);
  platform::UserDefaults& defaults = platform::UserDefaults::standard();
  // Style 1 is the flat look, the one value updateHomeViewStyle builds a view for.
  defaults.setInteger(kHomeStyleTypeKey, 1);
  defaults.synchronize();
  // A cold start asks for the login again.
  ServerQZInfo::sharedInstance().userLocalLogout();
}

// Can run more than once: the flat view is built on the first call that finds a layout and reused
// afterwards, while its delegate and its place in the page are set again.
void HomeViewController::updateHomeViewStyle() {
  homeStyle = static_cast<int32_t>(platform::UserDefaults::standard().integerForKey(kHomeStyleTypeKey));
  if (homeStyle != 1) return;
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(true, false);
  if (!homeStyleFlatteningView) {
    homeStyleFlatteningView = HomeStyleFlatteningView::loadFromXib();
    // Null on a tablet or an unlisted screen height. The member then stays null, and the other
    // methods return early or skip the flat view.
    if (!homeStyleFlatteningView) {
      platform::Console::log("home: no flat home for this screen");
      return;
    }
    homeStyleFlatteningView->setAppHomeModuleFromType(1);
    // From system 7 on, the background tilts with the device: 10 points
    // across, 20 up and down.
    auto& bg = homeStyleFlatteningView->bgImageView;
    if (bg && !platform::ui::Device::current().systemVersionBefore(7)) {
      utils::setEffectGroup(*bg, std::make_shared<utils::MotionEffectGroup>());
      utils::addXAxisWithValueYAxisWithValue(*bg, kBackgroundTiltX, kBackgroundTiltY);
    }
    configDayAndNightModel();
  }
  // The flat view's frames are worked out for the full screen, so the page must not stretch or
  // shift them when its own size changes.
  view()->autoresizesSubviews = false;
  homeStyleFlatteningView->delegate = this;
  view()->addSubview(homeStyleFlatteningView);
}

void HomeViewController::configDayAndNightModel() {
  if (!homeStyleFlatteningView) return;
  // The name is put together from time of day and screen. A 568 point phone on system 7 or later
  // gets "bg_home_day_608" by day; a shorter phone on an older system gets "bg_home_night_480" at
  // night.
  const bool day = utils::isDayTime(platform::Clock::current().wallMillis());
  const bool tall = isPhoneDevice() && platform::ui::Screen::height() == 568;
  std::string size;
  if (!platform::ui::Device::current().systemVersionBefore(7)) {
    size = tall ? "_608" : "_520";
  } else {
    size = tall ? "" : "_480";
  }
  homeStyleFlatteningView->bgImageView->image =
      platform::ui::Image::pictureNamed(std::string("bg_home_") + (day ? "day" : "night") + size,
                                        homeStyleFlatteningView->bounds().size);
}

// The provider is made once and kept, with this page as its delegate; the answer comes back
// through querySuccessed or netRequestFailed. The parameters are set anew each time, since the
// user may have changed.
void HomeViewController::requestModelueData() {
  if (!serviceListProvider) serviceListProvider = DataProvider::initWithDelegate<ServiceListDataProvider>(this);
  serviceListProvider->setParamListWithEmployeeIdContainerCode(signedInUserId(), kHomeContainer);
  serviceListProvider->query();
}

void HomeViewController::requestNewsPaperData() {
  if (!newsPaperProvider) newsPaperProvider = DataProvider::initWithDelegate<NewsPaperDataProvider>(this);
  newsPaperProvider->setParam();
  newsPaperProvider->query();
}

void HomeViewController::addObservers() {
  auto& center = platform::NotificationCenter::defaultCenter();
  // These handlers capture this page as a bare pointer, which holds only because the destructor
  // removes the observer.
  center.addObserver(this, "RegistDeviceSuccess", [this](const platform::Notification&) { registerDeviceSuccess(); });
  center.addObserver(this, "NN_RemoveNewPaperTag", [this](const platform::Notification&) { readNewsPager(); });
  center.addObserver(this, shell::kImKickNotification, [this](const platform::Notification&) { userKicked(); });
  center.addObserver(this, "NN_ChangeAppHomeBgImage",
                     [this](const platform::Notification&) { changeAppHomeBgImage(); });
  center.addObserver(this, "NN_ChangeAppLanguage", [this](const platform::Notification&) { updateHomeTitles(); });
  // Captures nothing: the badge number is worked out by the shared manager and not by this page.
  center.addObserver(this, "com_tormi_orvix_im_unread", [](const platform::Notification&) {
    OfficeDataManager::sharedInstance().updateIconBadgeNumber();
  });
}

void HomeViewController::viewDidAppear(bool animated) {
  QZListViewController::viewDidAppear(animated);
  // The newspaper is asked for again on each appearance, but not before the device is registered;
  // registerDeviceSuccess makes up for the query skipped here.
  if (REZAConfigManager::sharedInstance().isDeviceRegister()) requestNewsPaperData();
  // The cold start's login, once: a user who put the form away is asked
  // again only by the pages that need the login (the office tile).
  if (!askedForLoginAtStart_) askForLoginOverHome();
}

void HomeViewController::didRemoveAdvertView(AdvertView& /*view*/) {
  // The advert was the first thing on show; the login comes after it, when
  // the home is still the page in front.
  if (auto* nav = navigationController(); nav && nav->topViewController() != this) return;
  // Nothing is opened over a page that is already presented, and the login is not offered a second
  // time.
  if (presentedViewController() || askedForLoginAtStart_) return;
  askForLoginOverHome();
}

void HomeViewController::askForLoginOverHome() {
  // The early returns leave askedForLoginAtStart_ unset, so that the next viewDidAppear or the end
  // of the advert can try again.
  if (LoginManager::sharedInstance().isShowLogin) return;
  // The start-up advert comes first: no login form covers it.
  if (advertView && OAGlobalManager::sharedInstance().isShowAdvertise) return;
  // A cold start asks for the login over the home; a login made here lands
  // on the office tab shell, while coming back here logged in stays here.
  askedForLoginAtStart_ = true;
  std::weak_ptr<ViewController> weak = weak_from_this();
  // Noted before the check, because once the completion runs with success the account no longer
  // tells a fresh login from an old one.
  const bool wasLoggedIn = REZAAccountManager::sharedInstance().account()->isLogin();
  LoginManager::sharedInstance().checkUserLoginNeedAutoOpenLoginComplete(*this, true, [weak, wasLoggedIn](bool ok) {
    auto self = std::static_pointer_cast<HomeViewController>(weak.lock());
    if (!self) return;
    // Opens the office only for a login made just now; a user who was logged in already stays on
    // the home.
    if (ok && !wasLoggedIn) {
      if (auto nav = self->navigator()) nav->openURLWithQuery(kOfficePage, std::nullopt);
    }
  });
}

void HomeViewController::registerDeviceSuccess() { requestNewsPaperData(); }

// Gives 0 before the provider exists, so callers that check the count may then read allDatas
// without a null check.
size_t HomeViewController::serviceCount() const {
  return serviceListProvider ? serviceListProvider->allDatas.size() : 0;
}

networks::ObjectPtr HomeViewController::latestNewspaper() const {
  // Null until a paper has been loaded. The first row is taken as the latest, so this relies on
  // the order the provider keeps.
  if (!newsPaperProvider || newsPaperProvider->allDatas.empty()) return nullptr;
  return newsPaperProvider->allDatas.front();
}

// One mark serves both the newspaper tile and the newspaper's slot. It is null on screens without
// a place for it, and the call then does nothing.
void HomeViewController::addNewMarkTo(platform::ui::View* view) {
  if (!newMarkImageView || !view) return;
  view->addSubview(newMarkImageView);
}

void HomeViewController::querySuccessed(DataProvider* provider) {
  // Both providers report to this method, so the pointer tells whose answer it is.
  if (serviceListProvider && provider == serviceListProvider.get()) {
    // Six rows switch to the slots; with five or fewer the view is left as it is.
    if (serviceCount() > 5 && homeStyleFlatteningView) {
      homeStyleFlatteningView->setAppHomeModuleFromType(0);
      updateHomeButtons();
    }
    return;
  }
  if (newsPaperProvider && provider == newsPaperProvider.get()) {
    if (auto paper = latestNewspaper(); paper && newMarkImageView) {
      // Sets only whether the mark shows; addNewMarkTo decides where it sits.
      newMarkImageView->hidden = DataProvider::numberValueFromObject(paper->valueForKey("ifread")) != 0;
    }
  }
}

void HomeViewController::netRequestFailed(DataProvider* provider) {
  // A failed newspaper query changes nothing. For the service list, the rows the provider still
  // holds decide what is shown.
  if (!serviceListProvider || provider != serviceListProvider.get() || !homeStyleFlatteningView) return;
  if (serviceCount() == 0) {
    // With no rows the fixed tiles come back, and the mark goes to the newspaper tile, tag 205.
    homeStyleFlatteningView->setAppHomeModuleFromType(1);
    addNewMarkTo(homeStyleFlatteningView->viewWithTag(HomeStyleFlatteningView::kNewspaperTileTag));
  } else if (serviceCount() >= kSlotCount) {
    homeStyleFlatteningView->setAppHomeModuleFromType(0);
    updateHomeButtons();
  }
  // With one to five rows cached the tiles stay.
}

void HomeViewController::updateHomeButtons() {
  if (serviceCount() < kSlotCount || !homeStyleFlatteningView) return;
  for (size_t i = 1; i <= kSlotCount; ++i) {
    platform::ui::View* slot = homeStyleFlatteningView->viewWithTag(static_cast<int>(i));
    if (!slot) continue;
    // The slots fade in over 0.3 seconds, as long as the tiles take to fade out, so one layer
    // replaces the other smoothly.
    utils::setAlphaDuration(*slot, 1, kSlotFadeInSeconds);
    // Slot numbers start at 1 and rows at 0: slot 1 shows row 0 and slot 6 row 5. The count check
    // at the top keeps the index in range.
    const networks::ObjectPtr& row = serviceListProvider->allDatas[i - 1];
    if (auto* picture = slot->viewWithTag(HomeStyleFlatteningView::kSlotPictureTag)) {
      loadIcon(std::dynamic_pointer_cast<platform::ui::ImageView>(picture->shared_from_this()),
               homeRowText(row, "iconurl"));
    }
    setSlotTitle(*slot, shell::moduleTitle(*row));
    // The mark follows the newspaper service to whichever slot it has; without such a row it stays
    // where it was.
    if (homeRowText(row, "appcode") == kMobileNewspaperCode) addNewMarkTo(slot);
  }
}

void HomeViewController::updateHomeTitles() {
  if (!homeStyleFlatteningView) return;
  homeStyleFlatteningView->updateTileTitles();
  // Rows take precedence over the fixed names. With three rows, slots 1 to 3 get new titles and
  // the others keep theirs.
  if (serviceCount() > 0) {
    // The six slots hold the first six services; a later row has no slot
    // (a tag search for it would find another view that carries its number).
    for (size_t k = 0; k < std::min<size_t>(serviceCount(), 6); ++k) {
      if (auto* slot = homeStyleFlatteningView->viewWithTag(static_cast<int>(k + 1))) {
        setSlotTitle(*slot, shell::moduleTitle(*serviceListProvider->allDatas[k]));
      }
    }
    return;
  }
  // Used while no rows are loaded. The order matches the tiles of HomeStyleFlatteningView, so the
  // slot under a tile has the same name.
  static const char* kKeys[] = {"NewsCenter", "VideoCenter", "Monthly", "OAOffice", "MobileNews", "SmileyWall"};
  for (int i = 1; i <= 6; ++i) {
    if (auto* slot = homeStyleFlatteningView->viewWithTag(i)) setSlotTitle(*slot, shell::localizedText(kKeys[i - 1]));
  }
}

void HomeViewController::changeAppHomeBgImage() {
  if (!homeStyleFlatteningView) return;
  const std::string path = platform::UserDefaults::standard().stringForKey(kAppHomeImagePathKey);
  std::error_code ec;
  // The error code overload keeps a file system error from throwing. With no path, no file or an
  // unreadable picture, the present background stays.
  if (path.empty() || !std::filesystem::exists(path, ec)) return;
  auto image = platform::ui::Image::fromFile(path);
  if (!image) return;
  utils::imageViewEaseOutAndInAnimationWithEaseInImage(*homeStyleFlatteningView->bgImageView, image);
}

void HomeViewController::openLinkWithModel(const std::string& link, const std::string& model,
                                           const std::string& appcode) {
  // The model and the code travel as query values beside the link, so the page that opens can tell
  // which module it serves.
  nlohmann::json query = {{"model", model}, {"appcode", appcode}};
  if (auto nav = navigator()) nav->openStringWithQuery(link, query);
}

void HomeViewController::pushViewControllerWithtag(int tag) {
  const std::string site = corporateSiteUrl();
  // The tags are those of kTiles and the settings button in HomeStyleFlatteningView; another
  // number does nothing.
  switch (tag) {
    case 201:
      openLinkWithModel(site + "/mobile/newsroom/?s=t", "新闻中心", kNewsCentreCode);
      break;
    case 202:
      openLinkWithModel(site + "/mobile/videos/?s=t", "视频中心", kVideoCentreCode);
      break;
    case 203:
      openLinkWithModel(site + "/mobile/newspaper/?s=t", "Tormi月刊", kMonthlyCode);
      break;
    case 204:
      LogRecorder::sharedInstance().logUrlModelServiceAppCode(kOfficePage, "移动办公", "", kMobileOfficeCode);
      officeButtonAction();
      break;
    case 205: {
      if (auto paper = latestNewspaper()) {
        // With a paper at hand its own address is opened and the paper is marked as read first;
        // without one the newspaper's front page opens and nothing is marked.
        const std::string url = homeRowText(paper, "url");
        readNewsPager();
        openLinkWithModel(url, "手机报", kMobileNewspaperCode);
      } else {
        // The front page lies on the portal host, beside the client path.
        openLinkWithModel(REZAConfigManager::portalHost() + "/newspaper/front/news", "手机报",
                          kMobileNewspaperCode);
      }
      break;
    }
    case 206:
      LogRecorder::sharedInstance().logUrlModelServiceAppCode(communityAppUrl(), "笑脸墙", "", kSmileWallCode);
      jumpToSmileFaceWallApp();
      break;
    case 207:
      settingAction();
      break;
    default:
      break;
  }
}

void HomeViewController::pushModeuleVCWithTag(int tag) {
  // Rejects a tap while fewer than six rows are loaded and a number outside 1 to 6, so the index
  // below stays in range: slot 3 reads row 2.
  if (serviceCount() < kSlotCount || tag < 1 || tag > static_cast<int>(kSlotCount)) return;
  const networks::ObjectPtr row = serviceListProvider->allDatas[static_cast<size_t>(tag - 1)];
  const std::string url = homeRowText(row, "url");
  if (homeRowText(row, "appcode") == kMobileNewspaperCode) {
    // The paper is marked as read before its page opens, as on the fixed newspaper tile.
    readNewsPager();
    shell::didSelectedModuleButton(*this, row);
  } else if (url == communityAppUrl()) {
    LogRecorder::sharedInstance().logUrlModelServiceAppCode(url, homeRowText(row, "servicename"), std::nullopt,
                                                            homeRowText(row, "appcode"));
    jumpToSmileFaceWallApp();
  } else if (url == kOfficeLink) {
    // The office does not open straight from the row's address: officeButtonAction checks the
    // login first.
    officeButtonAction();
    LogRecorder::sharedInstance().logUrlModelServiceAppCode(url, homeRowText(row, "servicename"), std::nullopt,
                                                            homeRowText(row, "appcode"));
  } else {
    shell::didSelectedModuleButton(*this, row);
  }
}

void HomeViewController::officeButtonAction() {
  std::weak_ptr<ViewController> weak = weak_from_this();
  LoginManager::sharedInstance().checkUserLoginNeedAutoOpenLoginComplete(*this, true, [weak](bool ok) {
    auto self = std::static_pointer_cast<HomeViewController>(weak.lock());
    if (!self) return;
    // The office page opens only after a successful login check. When the check fails on a device
    // that is not registered, the registration is started here and its result is ignored.
    if (ok) {
      if (auto nav = self->navigator()) nav->openURLWithQuery(kOfficePage, std::nullopt);
    } else if (!REZAConfigManager::sharedInstance().isDeviceRegister()) {
      REZAConfigManager::sharedInstance().registerDeviceWithCompletion([](bool, const std::optional<std::string>&) {});
    }
  });
}

void HomeViewController::settingAction() {
  if (auto nav = navigator()) nav->openURLWithQuery("vivuruza://SettingViewController?settingType=0", std::nullopt);
}

void HomeViewController::jumpToSmileFaceWallApp() {
  platform::ui::Application& app = platform::ui::Application::shared();
  // Opens the application when the system can handle its address; otherwise the alert offers the
  // download page.
  if (app.canOpenURL(communityAppUrl())) {
    app.openURL(communityAppUrl());
    return;
  }
  auto alert = platform::ui::AlertView::make(shell::localizedText("portal_alert_title"),
                                             shell::localizedText("portal_community_missing"), nullptr,
                                             shell::localizedText("cancel"), {shell::localizedText("confirm")});
  alert->tag = kInstallAlertTag;
  std::weak_ptr<ViewController> weak = weak_from_this();
  // The completion keeps a bare pointer, since an alert that owned itself through its own
  // completion would never be freed.
  auto* raw = alert.get();
  alert->completion = [weak, raw](int index) {
    if (auto self = std::static_pointer_cast<HomeViewController>(weak.lock())) {
      self->alertViewClickedButtonAtIndex(*raw, index);
    }
  };
  alert->show();
}

void HomeViewController::alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, int index) {
  // The two alerts share this method and are told apart by tag. The install alert acts only on
  // index 1, the confirm button, while the kick alert logs out whichever index comes back.
  if (alert.tag == kInstallAlertTag) {
    if (index == 1) platform::ui::Application::shared().openURL(communityDownloadUrl());
  } else if (alert.tag == kKickAlertTag) {
    requestLogout();
  }
}

void HomeViewController::readNewsPager() {
  if (auto paper = latestNewspaper();
      paper && DataProvider::numberValueFromObject(paper->valueForKey("ifread")) == 0) {
    // Made at the first unread paper and kept for later ones. It holds this page weakly, so a
    // running request does not keep the page alive.
    if (!serverReadNewsApi) {
      std::weak_ptr<ServerApiDelegate> delegate =
          std::static_pointer_cast<HomeViewController>(shared_from_this());
      serverReadNewsApi = PortalApi::make("ServerReadNewsApi", delegate);
    }
    // The date, eight digits, from the ten characters after "date=".
    const std::string url = homeRowText(paper, "url");
    const size_t at = url.find("date=");
    // A match at position at means that at + 5 is not past the end, so the subtraction cannot wrap
    // below zero. Ten characters of the form yyyy-mm-dd become the eight of yyyymmdd once the
    // dashes are removed.
    if (serverReadNewsApi && at != std::string::npos && url.size() - (at + 5) >= 10) {
      std::string date = url.substr(at + 5, 10);
      date.erase(std::remove(date.begin(), date.end(), '-'), date.end());
      serverReadNewsApi->setParamList("setParamListWithHistory:", {date});
      QZRestClient::execute(serverReadNewsApi);
    }
    // The paper is marked as read locally without waiting for the server, and also when its
    // address has no usable date. Storing it at once keeps the state beyond this page, and a
    // second call then skips this block.
    paper->values["ifread"] = 1;
    networks::PortalStore& store = networks::PortalStore::shared();
    store.updateObject(paper);
    store.save();
  }
  // Runs without a paper too, so the mark is gone after each call.
  if (newMarkImageView) newMarkImageView->hidden = true;
}

void HomeViewController::userKicked() {
  auto alert = platform::ui::AlertView::make("", shell::localizedText("portal_kicked"), nullptr,
                                             shell::localizedText("portal_got_it"));
  alert->tag = kKickAlertTag;
  std::weak_ptr<ViewController> weak = weak_from_this();
  auto* raw = alert.get();
  alert->completion = [weak, raw](int index) {
    if (auto self = std::static_pointer_cast<HomeViewController>(weak.lock())) {
      self->alertViewClickedButtonAtIndex(*raw, index);
    } else {
      // The page may be gone by the time the alert is answered; the logout is requested even so,
      // only without the return to the root page.
      shell::requestPortalLogout();
    }
  };
  alert->show();
}

void HomeViewController::requestLogout() {
  // The portal's logout request, the local logout, the warning (success
  // only when the login is gone) and the IM's logout.
  shell::requestPortalLogout();
  std::weak_ptr<ViewController> weak = weak_from_this();
  // The pop waits kLogoutPopSeconds, converted to whole milliseconds. The weak pointer turns it
  // into a no-op if the page has gone by then.
  platform::RunLoop::main().performAfterDelay(
      std::chrono::milliseconds(static_cast<int64_t>(kLogoutPopSeconds * 1000)), this, [weak] {
        auto self = std::static_pointer_cast<HomeViewController>(weak.lock());
        if (!self) return;
        if (auto* nav = self->navigationController()) nav->popToRootViewControllerAnimated(true);
      });
}

void HomeViewController::didTapAdvertViewUrlTypeUrl(AdvertView& /*view*/, int32_t urlType, const std::string& url) {
  if (url.empty()) return;
  // Splits the advert's address into the target and its parameters.
  RedirectUrlResultParser parser = RedirectUrlResultParser::initWithString(url);
  if (urlType == 3 || urlType == 4) {
    // The link came with the advert from the server: it leaves only
    // through the link policy.
    shell::links::openInSystem(parser.vcString);
  } else if (urlType == 1 || urlType == 2) {
    // Types 1 and 2 open inside the application, with the parsed parameters as the query. A type
    // outside 1 to 4 does nothing.
    if (auto nav = navigator()) nav->openStringWithQuery(parser.vcString, parser.paramsDic);
  }
}
