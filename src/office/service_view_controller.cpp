#include "office/service_view_controller.h"

#include <algorithm>

#include "office/office_time.h"
#include "office/server_links.h"
#include "shell/hud.h"
#include "platform/console_log.h"
#include "platform/notification_center.h"
#include "shell/module_button.h"
#include "shell/office_data_manager.h"
#include "shell/office_service_list_cell.h"
#include "shell/office_tab_view_controller.h"
#include "shell/rez_account.h"
#include "shell/shell_texts.h"
#include "platform/checked_numbers.h"

namespace {
constexpr const char* kServiceContainer = "SERVICE";

std::string currentUserId() {
  return REZAAccountManager::sharedInstance().account()->userid.value_or("");
}

// The hall always files its own model, whoever opens it; what else the
// opener passes stays.
shell::Query serviceQuery(const shell::Query& given) {
  nlohmann::json query = given && given->is_object() ? *given : nlohmann::json::object();
  query["model"] = "服务";
  return query;
}
}  // namespace

ServiceViewController::ServiceViewController(const std::string& url, const shell::Query& query)
    : ContainerListViewController(url, serviceQuery(query)) {
  // The pins are there before the first list can answer.
  initSettingUp();
  // The first request waits a second, so the tab shell is up before it.
  initTimer_ = platform::RunLoop::main().performAfterDelay(office::millisOf(kInitConfigDelaySeconds), this, [this] {
    initConfig();
  });
}

ServiceViewController::~ServiceViewController() {
  initTimer_.cancel();
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  if (refreshView) refreshView->deallocWithCloseConnect();
  numberListProvider.reset();
}

void ServiceViewController::viewDidLoad() {
  ContainerListViewController::viewDidLoad();
  configServiceList();
  auto& center = platform::NotificationCenter::defaultCenter();
  center.addObserver(this, "NN_SwitchUserAccount", [this](const platform::Notification&) { switchUserAccount(); });
  center.addObserver(this, "NN_ServiceListUpadteBadge", [this](const platform::Notification&) { updateListBadge(); });
  center.addObserver(this, "NN_ChangeAppLanguage", [this](const platform::Notification&) { updateListTitle(); });
  // A receive switch turned on or off changes which counts the badge adds.
  center.addObserver(this, "NN_ServiceReceiveMessageStatusChange", [this](const platform::Notification&) {
    if (tableView) tableView->reloadData();
    updateBarRedDot();
  });
  addRefreshLoadMoreView(1);
  refreshView = refreshLoadMoreView;
  std::weak_ptr<ViewController> weak = weak_from_this();
  emptyView()->tapBlock = [weak] {
    auto self = std::static_pointer_cast<ServiceViewController>(weak.lock());
    if (!self) return;
    self->configServiceList();
    self->serviceListProvider->query();
    self->numberListProvider->refresh();
  };
  tableView->reloadData();
}

void ServiceViewController::viewWillAppear(bool animated) {
  ContainerListViewController::viewWillAppear(animated);
  QZViewController::setTitle(shell::localizedText("Service"));
}

void ServiceViewController::configServiceList() {
  if (!serviceListProvider) serviceListProvider = DataProvider::initWithDelegate<ServiceListDataProvider>(this);
  if (!numberListProvider) numberListProvider = DataProvider::initWithDelegate<ServiceListDataProvider>(this);
  setMyProvider(serviceListProvider);
  const std::string user = currentUserId();
  serviceListProvider->setParamListWithEmployeeIdContainerCode(user, kServiceContainer);
  numberListProvider->setParamListWithEmployeeIdContainerCodeTakeNumber(user, kServiceContainer, true);
}

void ServiceViewController::requestServiceList() {
  configServiceList();
  serviceListProvider->query();
  numberListProvider->refresh();
}

void ServiceViewController::refreshServiceList() {
  configServiceList();
  serviceListProvider->refresh();
  numberListProvider->refresh();
}

void ServiceViewController::switchUserAccount() {
  initSettingUp();
  refreshServiceList();
}

void ServiceViewController::viewOpenByNotification() { refreshServiceList(); }

void ServiceViewController::updateListBadge() {
  configServiceList();
  numberListProvider->query();
}

void ServiceViewController::updateListTitle() {
  if (tableView) tableView->reloadData();
}

const ServiceListInfo* ServiceViewController::getServiceListInfoWith(const std::string& appcode) const {
  if (!numberListProvider) return nullptr;
  for (const ServiceListInfo& info : numberListProvider->listDatas) {
    if (info.appcode && *info.appcode == appcode) return &info;
  }
  return nullptr;
}

int32_t ServiceViewController::getBadgeNubmerWithAppcode(const std::string& appcode) const {
  const ServiceListInfo* info = getServiceListInfoWith(appcode);
  if (!info || !info->count) return 0;
  // A count below zero from the server shows no badge.
  return std::max(0, platform::checkedInteger<int32_t>(*info->count, 0));
}

void ServiceViewController::updateBarRedDot() {
  int32_t sum = 0;
  if (numberListProvider) {
    auto& counts = OfficeDataManager::sharedInstance();
    for (const ServiceListInfo& info : numberListProvider->listDatas) {
      if (!info.count || !counts.isReceiveMessage(info.serviceResId.value_or(""))) continue;
      // Saturates: the dot only tells whether there is any.
      const int32_t n = std::max(0, platform::checkedInteger<int32_t>(*info.count, 0));
      sum = n > INT32_MAX - sum ? INT32_MAX : sum + n;
    }
  }
  tabBadge_ = sum;
  for (auto* p = parentViewController(); p; p = p->parentViewController()) {
    if (auto* shellPage = dynamic_cast<QZOfficeTabViewController*>(p)) {
      shellPage->setBadgeNumberAtTabbarIndex(sum, kTabIndex);
      break;
    }
  }
}

void ServiceViewController::releaseProviders() {
  ContainerListViewController::releaseProviders();
  numberListProvider.reset();
}

std::string ServiceViewController::getUpSortFileKey() const { return currentUserId() + "-ServiceUpSortFile"; }

void ServiceViewController::didSelectedCellAtIndex(int index) {
  if (index < 0 || index >= static_cast<int>(sortedDatas.size())) return;
  const networks::ObjectPtr& row = sortedDatas[static_cast<size_t>(index)];
  // A row's link is the server's: a web page or a browser link opens only
  // where the link policy allows it.
  const nlohmann::json type = row->valueForKey("urltype");
  const int urltype = type.is_number() ? platform::jsonInteger<int>(type, 0) : 0;
  std::string link = shell::textValue(*row, "url");
  if (urltype == 4) {
    if (const size_t p = link.find("out"); p != std::string::npos) link.replace(p, 3, "http");
  }
  if ((urltype == 2 || urltype == 4) && !office::mayOpenServerLink(link)) {
    platform::Console::log("service hall: refused the link of service " + shell::textValue(*row, "appcode"));
    shell::Hud::showWarningWithText(office::kRefusedLinkText);
    return;
  }
  openServiceRow(row);
}

platform::ui::TableViewCellPtr ServiceViewController::tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                                                    platform::ui::IndexPath ip) {
  auto cell = std::dynamic_pointer_cast<OfficeServiceListCell>(table.dequeueReusableCellWithIdentifier("CellId"));
  if (!cell) {
    cell = OfficeServiceListCell::loadFromXib();
    cell->selectionStyle = platform::ui::TableViewCellSelectionStyle::Gray;
    cell->accessoryType = platform::ui::TableViewCellAccessoryType::None;
  }
  cell->swipeDelegate = this;
  if (ip.row < 0 || ip.row >= static_cast<int>(sortedDatas.size())) return cell;
  const auto& row = sortedDatas[static_cast<size_t>(ip.row)];
  cell->setEntityPlaceImageName(row, "icon_servicelist_place");
  const bool receives = OfficeDataManager::sharedInstance().isReceiveMessage(shell::textValue(*row, "serviceResId"));
  cell->badegView->setBadgeNumber(receives ? getBadgeNubmerWithAppcode(shell::textValue(*row, "appcode")) : 0);
  cell->setIsSettingUp(isSettingUp(shell::textValue(*row, "appcode")));
  return cell;
}

void ServiceViewController::reloadSorted() {
  std::weak_ptr<ViewController> weak = weak_from_this();
  sortUpDatasWithCompleteBlock([weak] {
    if (auto s = std::static_pointer_cast<ServiceViewController>(weak.lock()); s && s->tableView) {
      s->tableView->reloadData();
    }
  });
}

void ServiceViewController::querySuccessed(DataProvider* provider) {
  ContainerListViewController::querySuccessed(provider);
  if (provider && provider == serviceListProvider.get()) {
    if (refreshView && refreshView->isRefreshing()) {
      refreshView->endRefreshWithRemindsWordsRemindImage(std::string("已经加载最新数据！"), nullptr);
    }
    reloadSorted();
  } else if (provider && provider == numberListProvider.get()) {
    if (tableView) tableView->reloadData();
    updateBarRedDot();
  }
}

void ServiceViewController::netRequestFailed(DataProvider* provider) {
  ContainerListViewController::netRequestFailed(provider);
  // A failed count changes nothing: the badges keep their last counts.
  if (provider && provider == serviceListProvider.get() && refreshView && refreshView->isRefreshing()) {
    refreshView->endRefreshWithRemindsWordsRemindImage(std::string("加载超时"), nullptr);
  }
}

void ServiceViewController::slimeRefreshStartRefresh(WaterRefreshLoadMoreView&) {
  configServiceList();
  QZListViewController::slimeRefreshStartRefresh();
  numberListProvider->refresh();
}
