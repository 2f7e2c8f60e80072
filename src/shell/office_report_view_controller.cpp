/*
 * Lists the signed-in user's report services and opens the chosen one through
 * shell::didSelectedModuleButton. viewDidLoad and viewDidAppear ask serviceListProvider for the
 * rows, and the answer comes back through querySuccessed or netRequestFailed, which both end the
 * refresh views and clear isRefreshData. A single row in a first answer schedules autoPushView and
 * blocks touches until it has run, while an empty answer can raise an alert whose button leaves
 * the screen. Rows are drawn and opened from sortedDatas, so the table is reloaded when the sort
 * reports that it is done.
 */
#include "shell/office_report_view_controller.h"

#include <algorithm>

#include "platform/deployment_settings.h"
#include "platform/notification_center.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"
#include "shell/hud.h"
#include "shell/login_manager.h"
#include "shell/module_button.h"
#include "shell/office_service_list_cell.h"
#include "shell/rez_account.h"
#include "platform/checked_numbers.h"

namespace {
// An opening from a reports screen runs; a second tap waits for it.
bool openingReport = false;
}  // namespace

OfficeReportViewController::~OfficeReportViewController() {
  // The observers' blocks hold a plain pointer to this screen, so they must be gone before it is.
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  autoPush_.cancel();
  // Touches blocked for an opening that never came are let through again.
  if (ignoringTouches_) platform::ui::Application::shared().endIgnoringInteractionEvents();
  if (refreshView) refreshView->deallocWithCloseConnect();
}

std::string OfficeReportViewController::noPermissionMessage() {
  // Without a configured hotline the fallback is an empty string, and the message then ends after
  // its colon.
  return "您暂无访问权限，如有需要请联系IT服务热线，电话：" +
         platform::DeploymentSettings::current().string("it_service_hotline", "");
}

void OfficeReportViewController::viewDidLoad() {
  ContainerListViewController::viewDidLoad();
  QZViewController::setTitle("报表");
  addObservers();
  // Cleared before the first request, so that the viewDidAppear that follows does not send the
  // same request again.
  LoginManager::sharedInstance().isOfficeHomeContainerNeedRefresh = false;
  requestServiceList();
  refreshView = WaterRefreshLoadMoreView::initWithWithType(1);
  refreshView->setRefreshDelegate(this);
  refreshView->setLoadMoreDelegate(this);
  refreshView->setScrollView(tableView.get());
  addRefreshLoadMoreView(1);
  // The block keeps only a weak pointer, since a strong one held by the screen's own empty view
  // would keep the screen alive. A tap repeats the query with the parameters set last.
  std::weak_ptr<ViewController> weak = weak_from_this();
  emptyView()->tapBlock = [weak] {
    if (auto self = std::static_pointer_cast<OfficeReportViewController>(weak.lock());
        self && self->serviceListProvider) {
      self->serviceListProvider->query();
    }
  };
}

void OfficeReportViewController::viewDidAppear(bool animated) {
  ContainerListViewController::viewDidAppear(animated);
  auto& login = LoginManager::sharedInstance();
  if (!login.isOfficeHomeContainerNeedRefresh) return;
  login.isOfficeHomeContainerNeedRefresh = false;
  // Raised before the request so that a single row in this answer only refreshes the list. Without
  // it, a user coming back to the screen could be taken straight into the report again.
  isRefreshData = true;
  requestServiceList();
}

void OfficeReportViewController::requestServiceList() {
  // The provider is made once and reused, which lets querySuccessed recognise its answers by
  // comparing pointers.
  if (!serviceListProvider) serviceListProvider = DataProvider::initWithDelegate<ServiceListDataProvider>(this);
  setMyProvider(serviceListProvider);
  const auto& account = *REZAAccountManager::sharedInstance().account();
  serviceListProvider->setParamListWithEmployeeIdContainerCode(account.userid.value_or(""), "REPORT");
  serviceListProvider->query();
}

void OfficeReportViewController::addObservers() {
  auto& center = platform::NotificationCenter::defaultCenter();
  center.addObserver(this, "UIApplicationDidBecomeActiveNotification",
                     [this](const platform::Notification&) { applicationDidBecomeActive(); });
  center.addObserver(this, "NN_ChangeAppLanguage", [this](const platform::Notification&) { updateListTitles(); });
}

void OfficeReportViewController::updateListTitles() {
  // Reloading is enough for a language change, because each cell works out its title and short
  // text again when it is filled.
  if (tableView) tableView->reloadData();
}

std::string OfficeReportViewController::getUpSortFileKey() const {
  const auto& account = *REZAAccountManager::sharedInstance().account();
  // The user id leads the key, so accounts do not share one: user "1001" gets
  // "1001-ReportSettingUp".
  return account.userid.value_or("") + "-ReportSettingUp";
}

platform::ui::TableViewCellPtr OfficeReportViewController::tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                                                         platform::ui::IndexPath ip) {
  auto cell = std::dynamic_pointer_cast<OfficeServiceListCell>(table.dequeueReusableCellWithIdentifier("CellId"));
  if (!cell) cell = OfficeServiceListCell::loadFromXib();
  cell->swipeDelegate = this;
  // The table needs a cell for whatever it asks, so an index outside sortedDatas returns one that
  // is not filled in here.
  if (ip.row < 0 || ip.row >= static_cast<int>(sortedDatas.size())) return cell;
  const auto& row = sortedDatas[static_cast<size_t>(ip.row)];
  cell->setEntityPlaceImageName(row, "icon_reportlist_place");
  const nlohmann::json count = row->valueForKey("count");
  // A count from the server is never shown below zero.
  cell->badegView->setBadgeNumber(count.is_number() ? std::max(0, platform::jsonInteger<int32_t>(count, 0)) : 0);
  // Set for pinned and unpinned rows alike, because a reused cell still carries the mark and
  // background of its former row.
  cell->setIsSettingUp(isSettingUp(shell::textValue(*row, "appcode")));
  return cell;
}

void OfficeReportViewController::querySuccessed(DataProvider* provider) {
  ContainerListViewController::querySuccessed(provider);
  if (provider && provider == serviceListProvider.get()) {
    const size_t rows = serviceListProvider->allDatas.size();
    if (rows == 1 && !isRefreshData) {
      // A second answer within the delay replaces the opening already scheduled, so the report is
      // opened once. The ignoringTouches_ test below likewise keeps one begin call for the one end
      // call.
      autoPush_.cancel();
      if (!ignoringTouches_) {
        ignoringTouches_ = true;
        platform::ui::Application::shared().beginIgnoringInteractionEvents();
      }
      // The scheduled opening keeps the screen alive until it has run.
      auto self = std::static_pointer_cast<OfficeReportViewController>(shared_from_this());
      // The delay is 0.8 * 1000 = 800 milliseconds.
      autoPush_ = platform::RunLoop::main().performAfterDelay(
          std::chrono::milliseconds(static_cast<int64_t>(kAutoPushDelaySeconds * 1000)),
          [self] { self->autoPushView(); });
    }
    if (rows == 0 && isControllerExistInPushStacks()) showNoPermissionAlert();
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The reload waits for the sort's completion, as the cells read sortedDatas and not the
    // provider's own rows.
    sortUpDatasWithCompleteBlock([weak] {
      if (auto s = std::static_pointer_cast<OfficeReportViewController>(weak.lock()); s && s->tableView) {
        s->tableView->reloadData();
      }
    });
  }
  endRefreshViews();
  // Cleared only after the single-row test above has read it; clearing it earlier would let a
  // refresh open the report.
  isRefreshData = false;
}

void OfficeReportViewController::netRequestFailed(DataProvider* provider) {
  ContainerListViewController::netRequestFailed(provider);
  std::string message;
  // Each step is checked before the text is read, because get<std::string>() throws on a value of
  // another type. If any check fails, the warning is shown with an empty text.
  if (provider && provider->dic.is_object() && provider->dic.contains("msg") && provider->dic["msg"].is_string()) {
    message = provider->dic["msg"].get<std::string>();
  }
  shell::Hud::showWarningWithText(message);
  endRefreshViews();
  isRefreshData = false;
}

void OfficeReportViewController::endRefreshViews() {
  if (refreshView && refreshView->isRefreshing()) refreshView->endRefreshWithRemindsWordsRemindImage(std::nullopt, nullptr);
  if (refreshView && refreshView->isLoadingMore()) refreshView->endLoadingMoreWithRemind(std::nullopt);
}

// Touches are let through after the attempt even when nothing was opened, for example because
// sortedDatas is empty.
void OfficeReportViewController::autoPushView() {
  // The list may have been sorted after the answer: open what now shows first.
  didSelectedCellAtIndex(0);
  if (ignoringTouches_) {
    ignoringTouches_ = false;
    platform::ui::Application::shared().endIgnoringInteractionEvents();
  }
}

void OfficeReportViewController::didSelectedCellAtIndex(int index) {
  if (index < 0 || index >= static_cast<int>(sortedDatas.size()) || openingReport) return;
  const networks::ObjectPtr row = sortedDatas[static_cast<size_t>(index)];
  // The flag belongs to the whole file, not to one screen, so a second reports screen is held back
  // as well while the module call runs.
  openingReport = true;
  shell::Query q = query();
  if (q && q->is_object() && q->contains("fAppcode")) {
    const nlohmann::json& code = (*q)["fAppcode"];
    // Only a text equal to kReportAppCode is kept as "fAppcode"; another code or a value that is
    // not text is dropped. The edit is made on a local copy, so setQuery must store it before the
    // module call receives this screen.
    if (!code.is_string() || code.get<std::string>() != kReportAppCode) q->erase("fAppcode");
  }
  setQuery(q);
  shell::didSelectedModuleButton(*this, row);
  openingReport = false;
}

void OfficeReportViewController::showNoPermissionAlert() {
  auto alert = platform::ui::AlertView::make("提示", noPermissionMessage(), nullptr, "我知道了");
  alert->tag = kNoPermissionAlertTag;
  // The alert may outlast the screen: it answers only a screen still there.
  std::weak_ptr<ViewController> weak = weak_from_this();
  // The block is stored in the alert itself, so a shared pointer here would make the alert own
  // itself and never be freed.
  auto* raw = alert.get();
  alert->completion = [weak, raw](int index) {
    if (auto self = std::static_pointer_cast<OfficeReportViewController>(weak.lock())) {
      self->alertViewClickedButtonAtIndex(*raw, index);
    }
  };
  alert->show();
}

void OfficeReportViewController::alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, int) {
  // The button's index plays no part: any button leaves the screen, but only while it is on top
  // and the app has not become active again since it loaded.
  if (alert.tag != kNoPermissionAlertTag || !isTopViewController() || isBecomeActive) return;
  if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}
