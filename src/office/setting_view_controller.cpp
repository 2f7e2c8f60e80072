#include "office/setting_view_controller.h"

#include <cstdlib>

#include "office/office_time.h"
#include "office/personal_page_rows.h"
#include "office/setting_cell.h"
#include "platform/checked_numbers.h"
#include "platform/deployment_settings.h"
#include "platform/notification_center.h"
#include "platform/ui/application.h"
#include "platform/ui/image.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/user_defaults.h"
#include "shell/app_config.h"
#include "shell/hud.h"
#include "shell/im_entry.h"
#include "shell/link_policy.h"
#include "shell/oa_global_manager.h"
#include "shell/portal_config.h"
#include "shell/portal_logout.h"
#include "shell/rez_account.h"
#include "shell/sdk_navigation_controller.h"
#include "shell/shell_texts.h"
#include "shell/upgrade_manager.h"

namespace {
using platform::ui::Rect;
using Row = SettingViewController::Row;

struct RowLook {
  Row row;
  const char* titleKey;
  double height;
  int32_t position;
};
const std::vector<RowLook>& fullRows() {
  static const std::vector<RowLook> rows = {
      {Row::Blank, "", 15, GroupTableViewCell::kMiddle},
      {Row::MessageAlert, "Message Alert", 44, GroupTableViewCell::kFirst},
      {Row::ImSettings, "Quendal Settings", 44, GroupTableViewCell::kLast},
      {Row::Spacer, "", 20, GroupTableViewCell::kNoLines},
      {Row::ClearCache, "Clear Cache", 44, GroupTableViewCell::kSingle},
      {Row::Spacer, "", 20, GroupTableViewCell::kNoLines},
      {Row::Language, "Language", 44, GroupTableViewCell::kSingle},
      {Row::Spacer, "", 20, GroupTableViewCell::kNoLines},
      {Row::Gesture, "Setting Gesture Password", 44, GroupTableViewCell::kSingle},
      {Row::Spacer, "", 20, GroupTableViewCell::kNoLines},
      {Row::Feedback, "Feedback", 44, GroupTableViewCell::kFirst},
      {Row::RateMe, "Rate Me", 44, GroupTableViewCell::kLast},
      {Row::Spacer, "", 20, GroupTableViewCell::kNoLines},
      {Row::CheckUpdate, "Check Update", 44, GroupTableViewCell::kSingle},
  };
  return rows;
}
const std::vector<RowLook>& shortRows() {
  static const std::vector<RowLook> rows = {
      {Row::Blank, "", 15, GroupTableViewCell::kMiddle},
      {Row::Feedback, "Feedback", 44, GroupTableViewCell::kFirst},
      {Row::RateMe, "Rate Me", 44, GroupTableViewCell::kLast},
      {Row::Spacer, "", 20, GroupTableViewCell::kNoLines},
      {Row::CheckUpdate, "Check Update", 44, GroupTableViewCell::kSingle},
  };
  return rows;
}
const std::vector<RowLook>& looksOf(bool full) { return full ? fullRows() : shortRows(); }

}  // namespace

int32_t SettingViewController::settingTypeOf(const std::string& text) {
  if (text.empty()) return 0;
  // Read as an integer; a value beyond the integer range is no variant's
  // number and must not wrap round onto 1.
  return platform::leadingInteger<int32_t>(text, 0);
}

SettingViewController::~SettingViewController() {
  pop_.cancel();
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

const std::vector<Row>& SettingViewController::rows() const {
  static const std::vector<Row> full = [] {
    std::vector<Row> r;
    for (const auto& l : fullRows()) r.push_back(l.row);
    return r;
  }();
  static const std::vector<Row> brief = [] {
    std::vector<Row> r;
    for (const auto& l : shortRows()) r.push_back(l.row);
    return r;
  }();
  return isFullVariant() ? full : brief;
}

int SettingViewController::rowOf(Row row) const {
  const auto& r = rows();
  for (size_t i = 0; i < r.size(); ++i) {
    if (r[i] == row) return static_cast<int>(i);
  }
  return -1;
}

void SettingViewController::viewDidLoad() {
  QZListViewController::viewDidLoad();
  const auto it = params().find("settingType");
  const std::string type = it != params().end() ? it->second : queryText("settingType");
  settingType = settingTypeOf(type);
  // Pushes are received again whenever the settings page is opened.
  REZAConfigManager::sharedInstance().setIsReceiverPush(true);
  const Rect b = view()->bounds();
  tableView = std::make_shared<platform::ui::TableView>(Rect(0, 0, b.width(), b.height()),
                                                        platform::ui::TableViewStyle::Plain);
  tableView->setDataSource(this);
  tableView->setDelegate(this);
  tableView->separatorStyle = platform::ui::TableViewCellSeparatorStyle::None;
  tableView->backgroundColor = platform::ui::Color::clear();
  view()->addSubview(tableView);
  versionInfoLabel = std::make_shared<platform::ui::Label>();
  versionInfoLabel->font = platform::ui::Font::systemFont(13);
  versionInfoLabel->textColor = platform::ui::Color::rgb255(0x77, 0x80, 0x8f);
  versionInfoLabel->textAlignment = platform::ui::TextAlignment::Center;
  buildFooter();
  progressHUD = std::make_shared<platform::ui::ProgressHUD>(*view());
  progressHUD->labelText = "检查中...";
  progressHUD->removeFromSuperViewOnHide = false;
  progressHUD->hidden = true;
  view()->addSubview(progressHUD);
  platform::NotificationCenter::defaultCenter().addObserver(this, "NN_ChangeAppLanguage",
                                                            [this](const platform::Notification&) {
                                                              QZViewController::setTitle(shell::localizedText("Settings"));
                                                              rebuildTitles();
                                                            });
}

void SettingViewController::buildFooter() {
  const double w = platform::ui::Screen::width();
  if (settingType != 0) {
    auto footer = std::make_shared<platform::ui::View>(Rect(0, 0, w, 130));
    if (!logoutLockButton) {
      logoutLockButton = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::Custom,
                                                                Rect((w - 137) / 2, 20, 300, 42));
      logoutLockButton->setBackgroundImage(platform::ui::Image::pictureNamed("btn_login_default"));
      logoutLockButton->setBackgroundImage(platform::ui::Image::pictureNamed("btn_login_select"),
                                           platform::ui::kStateHighlighted);
      logoutLockButton->titleLabel().font = platform::ui::Font::systemFont(14);
      logoutLockButton->addTarget([this](platform::ui::Control&) { logout(); }, platform::ui::kTouchUpInside);
    }
    Rect f = logoutLockButton->frame();
    f.origin.x = (w - f.width()) / 2;
    logoutLockButton->setFrame(f);
    footer->addSubview(logoutLockButton);
    versionInfoLabel->setFrame(Rect(0, f.origin.y + f.height() + 10, w, 20));
    footer->addSubview(versionInfoLabel);
    tableView->setTableFooterView(footer);
  } else {
    versionInfoLabel->setFrame(Rect(0, 0, w, 40));
    tableView->setTableFooterView(versionInfoLabel);
  }
}

void SettingViewController::viewWillAppear(bool animated) {
  QZListViewController::viewWillAppear(animated);
  QZViewController::setTitle(shell::localizedText("Settings"));
  rebuildTitles();
}

std::string SettingViewController::versionText() const {
  return shell::localizedText("Version Info") + "V" + AppConfig::sharedInstance().stringClientVersion() + " Beta";
}

void SettingViewController::rebuildTitles() {
  titleArray.clear();
  for (const RowLook& l : looksOf(isFullVariant())) titleArray.push_back(*l.titleKey ? shell::localizedText(l.titleKey) : "");
  if (versionInfoLabel) versionInfoLabel->text = versionText();
  if (logoutLockButton) logoutLockButton->setTitle(shell::localizedText("Logout"));
  if (tableView) tableView->reloadData();
}

int SettingViewController::tableViewNumberOfRowsInSection(platform::ui::TableView&, int) {
  return static_cast<int>(rows().size());
}

double SettingViewController::tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) {
  const auto& looks = looksOf(isFullVariant());
  return ip.row >= 0 && ip.row < static_cast<int>(looks.size()) ? looks[static_cast<size_t>(ip.row)].height : 0;
}

platform::ui::TableViewCellPtr SettingViewController::tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                                                    platform::ui::IndexPath ip) {
  auto cell = std::dynamic_pointer_cast<SettingCell>(table.dequeueReusableCellWithIdentifier("CellId"));
  if (!cell) cell = SettingCell::loadFromXib();
  const auto& looks = looksOf(isFullVariant());
  if (ip.row < 0 || ip.row >= static_cast<int>(looks.size())) return cell;
  const RowLook& look = looks[static_cast<size_t>(ip.row)];
  cell->titleLabel->text = ip.row < static_cast<int>(titleArray.size()) ? titleArray[static_cast<size_t>(ip.row)] : "";
  cell->redDot->hidden = true;
  if (look.row == Row::Spacer) {
    office::makeSpacer(*cell);
    cell->accessory->hidden = true;
    return cell;
  }
  cell->backgroundColor = platform::ui::Color::white();  // a reused spacer is a row again
  cell->contentView().backgroundColor = platform::ui::Color::white();
  // The blank first row does nothing when tapped: no arrow invites a tap,
  // and a tap does not light it.
  const bool blank = look.row == Row::Blank;
  cell->selectionStyle =
      blank ? platform::ui::TableViewCellSelectionStyle::None : platform::ui::TableViewCellSelectionStyle::Gray;
  cell->accessory->hidden = blank;
  cell->setCellPositionType(look.position);
  if (look.row == Row::ClearCache) {
    const auto alert = OAGlobalManager::sharedInstance().getNSUserDefaultsValueForKey("cacheAlert");
    cell->redDot->hidden = !(alert && alert->is_string() && alert->get<std::string>() == "YES");
  }
  return cell;
}

void SettingViewController::tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table,
                                                              platform::ui::IndexPath ip) {
  table.deselectRowAtIndexPath(ip, true);
  const auto& r = rows();
  if (ip.row < 0 || ip.row >= static_cast<int>(r.size())) return;
  auto nav = navigator();
  switch (r[static_cast<size_t>(ip.row)]) {
    case Row::MessageAlert:
    case Row::ImSettings: {
      const bool alerts = r[static_cast<size_t>(ip.row)] == Row::MessageAlert;
      auto screen = shell::ImEntry::current().makeImScreen(alerts ? "NotificationsViewController"
                                                                  : "IMSettingViewController");
      if (screen && nav) nav->pushViewController(screen, true);
      break;
    }
    case Row::ClearCache:
      if (nav) nav->openURLWithQuery("vivuruza://ClearCacheViewController", std::nullopt);
      break;
    case Row::Language:
      if (nav) nav->presentString("vivuruza://LanguageViewController");
      break;
    case Row::Gesture: {
      const int type = REZAAccountManager::sharedInstance().isSettingGesture() ? 2 : 1;
      if (nav) nav->presentURLWithQuery("vivuruza://GestureLockViewController", nlohmann::json{{"title", ""}, {"gesturetype", type}});
      break;
    }
    case Row::Feedback:
      if (nav) {
        nav->openURLWithQuery("vivuruza://FeedbackViewController", nlohmann::json{{"title", ""}, {"appcode", kFeedbackAppCode}});
      }
      break;
    case Row::RateMe: {
      // The store page is a deployment value; none configured opens nothing.
      const std::string link = platform::DeploymentSettings::current().string("app_store_url", "");
      if (!link.empty()) shell::links::openInSystem(link);
      break;
    }
    case Row::CheckUpdate:
      checkUpdate();
      break;
    default:
      break;
  }
}

void SettingViewController::checkUpdate() {
  std::weak_ptr<ViewController> weak = weak_from_this();
  progressHUD->show(true);
  UpgradeManager::shared().checkUpgrade([weak](bool success, const std::string& message) {
    auto self = std::static_pointer_cast<SettingViewController>(weak.lock());
    if (!self) return;
    if (self->progressHUD) self->progressHUD->hide(true);
    if (success) {
      if (UpgradeManager::shared().isLatestVersion) shell::Hud::showWarningWithText("已经是最新版本");
    } else {
      shell::Hud::showWarningWithText(message);
    }
  });
}

void SettingViewController::logout() {
  std::string message;
  if (!shell::ImEntry::current().canLogoutWithMessage(&message)) {
    auto alert = platform::ui::AlertView::make("提示", message, this, "知道了");
    alert->show();
    return;
  }
  // The portal's logout request, the local logout, "登出成功" and the IM's
  // logout with exit type 1.
  shell::requestPortalLogout();
  platform::NotificationCenter::defaultCenter().post("RefreshOfficeUserView");
  std::weak_ptr<ViewController> weak = weak_from_this();
  pop_ = platform::RunLoop::main().performAfterDelay(office::millisOf(kLogoutPopDelaySeconds), [weak] {
    auto self = weak.lock();
    auto* nav = self ? self->navigationController() : nullptr;
    auto* parent = nav ? nav->parentViewController() : nullptr;
    // The tab shell's own router is the navigation controller above the tabs.
    for (auto* p = parent; p; p = p->parentViewController()) {
      if (auto* outer = p->navigationController()) {
        outer->popToRootViewControllerAnimated(true);
        return;
      }
    }
    if (nav) nav->popToRootViewControllerAnimated(true);
  });
}
