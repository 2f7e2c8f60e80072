#include "shell/placeholder_page.h"

#include "NetWorks/cache/portal_store.h"
#include "NetWorks/providers/office_list_providers.h"
#include "NetWorks/server_info.h"
#include "platform/notification_center.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "shell/app_delegate.h"
#include "shell/gesture_lock_view_controller.h"
#include "shell/home_office_view_controller.h"
#include "shell/hud.h"
#include "shell/oa_notice_view_controller.h"
#include "shell/im_entry.h"
#include "shell/login_manager.h"
#include "shell/login_view_controller.h"
#include "shell/oa_global_manager.h"
#include "shell/office_data_manager.h"
#include "shell/office_tab_view_controller.h"
#include "shell/portal_logout.h"
#include "shell/rez_account.h"
#include "shell/shell_texts.h"
#include "shell/upgrade_manager.h"

PlaceholderViewController::PlaceholderViewController(std::string pageName, const std::string& url,
                                                     const shell::Query& query)
    : QZViewController(url, query), page_name_(std::move(pageName)) {
  SDKViewController::setTitle(page_name_);
}

void PlaceholderViewController::viewDidLoad() {
  QZViewController::viewDidLoad();
  QZViewController::setTitle(page_name_);
  messageLabel_ = std::make_shared<platform::ui::Label>(platform::ui::Rect(15, 80, 290, 40));
  messageLabel_->text = shell::localizedFormat("portal_page_not_open", page_name_);
  messageLabel_->numberOfLines = 0;
  view()->addSubview(messageLabel_);
}

void HomePlaceholderViewController::viewDidLoad() {
  PlaceholderViewController::viewDidLoad();
  // The home page's own title, not its class name.
  QZViewController::setTitle(shell::localizedText("portal_home"));
  SDKViewController::setTitle(shell::localizedText("portal_home"));
  messageLabel_->text = shell::localizedText("portal_home");
  userLabel = std::make_shared<platform::ui::Label>(platform::ui::Rect(15, 130, 290, 30));
  imStateLabel = std::make_shared<platform::ui::Label>(platform::ui::Rect(15, 170, 290, 30));
  // Logs out, or asks for the login again after a logout.
  accountButton = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::System, platform::ui::Rect(15, 210, 120, 36));
  std::weak_ptr<ViewController> weak = weak_from_this();
  accountButton->addTarget(
      [weak](platform::ui::Control&) {
        auto self = std::static_pointer_cast<HomePlaceholderViewController>(weak.lock());
        if (!self) return;
        if (REZAAccountManager::sharedInstance().account()->isLogin()) {
          shell::requestPortalLogout();
        } else {
          LoginManager::sharedInstance().checkUserLoginNeedAutoOpenLoginComplete(*self, true, [weak](bool ok) {
            auto p = std::static_pointer_cast<HomePlaceholderViewController>(weak.lock());
            if (!p) return;
            p->refreshState();
            if (ok) p->refreshOfficeCounts();
            if (ok) p->openOfficeShell();
          });
        }
        self->refreshState();
      },
      platform::ui::kTouchUpInside, this);
  // The office counts and the icon badge, and the upgrade check the
  // settings page runs, until the office home and the settings are built.
  countsLabel = std::make_shared<platform::ui::Label>(platform::ui::Rect(15, 256, 290, 30));
  upgradeButton =
      std::make_shared<platform::ui::Button>(platform::ui::ButtonType::System, platform::ui::Rect(15, 296, 120, 36));
  upgradeButton->setTitle(shell::localizedText("portal_check_update"));
  upgradeButton->addTarget(
      [](platform::ui::Control&) {
        UpgradeManager::shared().checkUpgrade([](bool success, const std::string& message) {
          if (!success) {
            shell::Hud::showWarningWithText(message);
          } else if (UpgradeManager::shared().isLatestVersion) {
            shell::Hud::showWarningWithText(shell::localizedText("portal_latest_version"));
          }
        });
      },
      platform::ui::kTouchUpInside, this);
  view()->addSubview(userLabel);
  view()->addSubview(imStateLabel);
  view()->addSubview(accountButton);
  view()->addSubview(countsLabel);
  view()->addSubview(upgradeButton);
  ServerQZInfo::sharedInstance().userLocalLogout();
  // The home background of the time of day, fetched at every load.
  OAGlobalManager::sharedInstance().loadAppHomeBgImage();
  refreshState();
  auto& center = platform::NotificationCenter::defaultCenter();
  for (const char* name : {shell::kImConnectionStateNotification, shell::kImLoginNotification}) {
    center.addObserver(this, name, [this](const platform::Notification&) { refreshState(); });
  }
  center.addObserver(this, shell::kImKickNotification, [this](const platform::Notification&) { userKicked(); });
  center.addObserver(this, "com_tormi_orvix_im_unread", [this](const platform::Notification&) {
    OfficeDataManager::sharedInstance().updateIconBadgeNumber();
    refreshState();
  });
  for (const char* name : {"NN_NumberOfOA", "NN_NumberOfNotice", "NN_NumberOfReport"}) {
    center.addObserver(this, name, [this](const platform::Notification&) { refreshState(); });
  }
}

void HomePlaceholderViewController::openOfficeShell() {
  if (auto nav = navigator()) nav->openURLWithQuery("vivuruza://QZOfficeTabViewController", std::nullopt);
}

void HomePlaceholderViewController::userKicked() {
  auto alert = platform::ui::AlertView::make("", shell::localizedText("portal_kicked"), nullptr, shell::localizedText("portal_got_it"));
  alert->tag = kKickAlertTag;
  std::weak_ptr<ViewController> weak = weak_from_this();
  alert->completion = [weak](int) {
    shell::requestPortalLogout();
    if (auto self = std::static_pointer_cast<HomePlaceholderViewController>(weak.lock())) self->refreshState();
  };
  alert->show();
}

HomePlaceholderViewController::~HomePlaceholderViewController() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void HomePlaceholderViewController::viewDidAppear(bool animated) {
  PlaceholderViewController::viewDidAppear(animated);
  refreshState();
  if (LoginManager::sharedInstance().isShowLogin) return;
  std::weak_ptr<ViewController> weak = weak_from_this();
  // A login made here lands on the office tab shell; coming back to this
  // page while logged in stays here.
  const bool wasLoggedIn = REZAAccountManager::sharedInstance().account()->isLogin();
  // The completion also runs at once when the account is logged in already.
  LoginManager::sharedInstance().checkUserLoginNeedAutoOpenLoginComplete(*this, true, [weak, wasLoggedIn](bool ok) {
    auto self = std::static_pointer_cast<HomePlaceholderViewController>(weak.lock());
    if (!self) return;
    self->refreshState();
    if (ok) self->refreshOfficeCounts();
    if (ok && !wasLoggedIn) self->openOfficeShell();
  });
}

namespace {
// The providers of the office counts live here rather than in the page: the
// page hangs off the application's window, which outlives the portal store
// at exit, and a provider must go before the store it reads. Made after the
// store was first opened, this holder goes before it.
struct OfficeCountsProviders {
  std::shared_ptr<OaApproveListDataProvider> approvals;
  std::shared_ptr<OaNoticeDataProvider> notices;
};
OfficeCountsProviders& officeCountsProviders() {
  networks::PortalStore::shared();
  static OfficeCountsProviders providers;
  return providers;
}
}  // namespace

void HomePlaceholderViewController::refreshOfficeCounts() {
  const REZAAccount& account = *REZAAccountManager::sharedInstance().account();
  if (!account.isLogin() || !account.userid || account.userid->empty()) return;
  OfficeCountsProviders& p = officeCountsProviders();
  if (!p.approvals) p.approvals = DataProvider::initWithDelegate<OaApproveListDataProvider>(nullptr);
  if (!p.notices) p.notices = DataProvider::initWithDelegate<OaNoticeDataProvider>(nullptr);
  // The office home's lists: the approvals waiting (type 1) and the notices
  // (type 0), whose answers carry the counts.
  p.approvals->setParamListWithEmployeeIdAndDatetimeTypePageview(*account.userid, 0, 1,
                                                                OfficeDataManager::kPageOfficeHome);
  p.notices->setParamListWithEmployeeIdTypePagetype(*account.userid, 0, OfficeDataManager::kPageOfficeHome);
  p.approvals->refresh();
  p.notices->refresh();
}

void HomePlaceholderViewController::refreshState() {
  const REZAAccount& account = *REZAAccountManager::sharedInstance().account();
  const bool loggedIn = account.isLogin();
  userLabel->text = loggedIn ? shell::localizedFormat("portal_logged_in_as", account.loginName.value_or("")) : shell::localizedText("portal_not_logged_in");
  imStateLabel->text = "IM: " + shell::ImEntry::current().getTips();
  accountButton->setTitle(loggedIn ? shell::localizedText("portal_logout") : shell::localizedText("Login"));
  const OfficeDataManager& counts = OfficeDataManager::sharedInstance();
  countsLabel->text =
      shell::localizedFormat("portal_counts_approvals", std::to_string(counts.oaNumber())) + "  " +
      shell::localizedFormat("portal_counts_notices", std::to_string(counts.noticeNumber())) + "  " +
      shell::localizedFormat("portal_counts_badge",
                             std::to_string(platform::ui::Application::shared().applicationIconBadgeNumber));
}

namespace shell {

namespace {
PageClass placeholderClass(const std::string& name) {
  return PageClass{[name](const std::string& url, const Query& q) -> std::shared_ptr<SDKViewController> {
                     return std::make_shared<PlaceholderViewController>(name, url, q);
                   },
                   [name](const platform::ui::ViewController& vc) {
                     auto* p = dynamic_cast<const PlaceholderViewController*>(&vc);
                     return p && p->pageName() == name;
                   }};
}
}  // namespace

void registerShellPageClasses() {
  for (const std::string& name : AppDelegate::qzControllers()) registerPageClass(name, placeholderClass(name));
  for (const std::string& name : AppDelegate::oaControllers()) {
    if (name == "ShareViewController" || name == "NewDocumentViewController") continue;  // no such page
    registerPageClass(name, placeholderClass(name));
  }
  registerPageClass("HybridRootViewController", placeholderClass("HybridRootViewController"));
  registerPageClass("HomeViewController", pageClassOf<HomePlaceholderViewController>());
  registerPageClass("HomeOfficeViewController", pageClassOf<HomeOfficeViewController>());
  registerPageClass("QZOfficeTabViewController", pageClassOf<QZOfficeTabViewController>());
  registerPageClass("OaNoticeViewController", pageClassOf<OaNoticeViewController>());
  registerPageClass("LoginViewController", pageClassOf<LoginViewController>());
  registerPageClass("GestureLockViewController", pageClassOf<GestureLockViewController>());
}

}  // namespace shell
