#include "shell/placeholder_page.h"

#include "NetWorks/server_info.h"
#include "platform/notification_center.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "shell/app_delegate.h"
#include "shell/gesture_lock_view_controller.h"
#include "shell/hud.h"
#include "shell/im_entry.h"
#include "shell/login_manager.h"
#include "shell/login_view_controller.h"
#include "shell/office_data_manager.h"
#include "shell/portal_logout.h"
#include "shell/rez_account.h"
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
  messageLabel_->text = page_name_ + ": 此页面尚未开放";
  messageLabel_->numberOfLines = 0;
  view()->addSubview(messageLabel_);
}

void HomePlaceholderViewController::viewDidLoad() {
  PlaceholderViewController::viewDidLoad();
  messageLabel_->text = "首页";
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
          LoginManager::sharedInstance().checkUserLoginNeedAutoOpenLoginComplete(*self, true, [weak](bool) {
            if (auto p = std::static_pointer_cast<HomePlaceholderViewController>(weak.lock())) p->refreshState();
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
  upgradeButton->setTitle("检查更新");
  upgradeButton->addTarget(
      [](platform::ui::Control&) {
        UpgradeManager::shared().checkUpgrade([](bool success, const std::string& message) {
          if (!success) {
            shell::Hud::showWarningWithText(message);
          } else if (UpgradeManager::shared().isLatestVersion) {
            shell::Hud::showWarningWithText("已经是最新版本");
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

void HomePlaceholderViewController::userKicked() {
  auto alert = platform::ui::AlertView::make("", "您的账号已在其它设备使用，请重新登录!", nullptr, "知道了");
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
  LoginManager::sharedInstance().checkUserLoginNeedAutoOpenLoginComplete(*this, true, [weak](bool) {
    if (auto self = std::static_pointer_cast<HomePlaceholderViewController>(weak.lock())) self->refreshState();
  });
}

void HomePlaceholderViewController::refreshState() {
  const REZAAccount& account = *REZAAccountManager::sharedInstance().account();
  const bool loggedIn = account.isLogin();
  userLabel->text = loggedIn ? "已登录: " + account.loginName.value_or("") : "未登录";
  imStateLabel->text = "IM: " + shell::ImEntry::current().getTips();
  accountButton->setTitle(loggedIn ? "退出登录" : "登录");
  const OfficeDataManager& counts = OfficeDataManager::sharedInstance();
  countsLabel->text = "待审批 " + std::to_string(counts.oaNumber()) + "  通知 " + std::to_string(counts.noticeNumber()) +
                      "  角标 " + std::to_string(platform::ui::Application::shared().applicationIconBadgeNumber);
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
  registerPageClass("LoginViewController", pageClassOf<LoginViewController>());
  registerPageClass("GestureLockViewController", pageClassOf<GestureLockViewController>());
}

}  // namespace shell
