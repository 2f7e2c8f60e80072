#include "shell/oa_notice_view_controller.h"

#include "NetWorks/cache/release_at_exit.h"
#include "platform/checked_numbers.h"
#include "shell/hud.h"
#include "shell/log_recorder.h"
#include "shell/module_button.h"
#include "shell/oa_notice_list_cell.h"
#include "shell/office_data_manager.h"
#include "shell/portal_config.h"
#include "shell/rez_account.h"
#include "shell/sdk_navigation_controller.h"
#include "shell/shell_texts.h"

namespace {
using platform::ui::Rect;
constexpr double kStripHeight = 44;
}  // namespace

OaNoticeViewController::~OaNoticeViewController() {
  if (refreshView) refreshView->deallocWithCloseConnect();
}

std::shared_ptr<OaNoticeDataProvider>* OaNoticeViewController::providerSlot(int type) {
  switch (type) {
    case 1: return &noticeGroupDataProvider;
    case 2: return &noticeBusinessProvider;
    case 3: return &noticeCultureProvider;
    default: return nullptr;
  }
}

OaNoticeDataProvider* OaNoticeViewController::providerOfType(int type) const {
  auto* slot = const_cast<OaNoticeViewController*>(this)->providerSlot(type);
  return slot ? slot->get() : nullptr;
}

void OaNoticeViewController::viewDidLoad() {
  QZListViewController::viewDidLoad();
  const double w = view()->bounds().size.width;
  const double h = view()->bounds().size.height;
  tableView = std::make_shared<platform::ui::TableView>(Rect(0, kStripHeight, w, h - kStripHeight),
                                                        platform::ui::TableViewStyle::Plain);
  tableView->setDataSource(this);
  tableView->setDelegate(this);
  view()->addSubview(tableView);
  std::weak_ptr<ViewController> weak = weak_from_this();
  networks::releaseAtExit(weak, [weak] {
    if (auto self = std::static_pointer_cast<OaNoticeViewController>(weak.lock())) {
      self->setMyProvider(nullptr);
      for (int type = 1; type <= 3; ++type) self->providerSlot(type)->reset();
    }
  });
  progress = std::make_shared<shell::ProgressOverlay>(*view(), "");
  view()->addSubview(progress);
  addRefreshLoadMoreView(0);
  refreshView = refreshLoadMoreView;
  requestNoticeGroupData();
  QZViewController::setTitle(shell::localizedText("Notice"));
  segmentContorller = CYSegmentContoller::initWithFrameStyleItemsActionBlock(
      Rect(0, 0, w, kStripHeight), 1, segmentItems, [weak](int32_t index) {
        auto self = std::static_pointer_cast<OaNoticeViewController>(weak.lock());
        if (!self) return;
        self->selectNoticetype = index + 1;
        if (index >= 0 && index <= 2) self->requestType(index + 1);
      });
  segmentContorller->setUnderlineHeight(3);
  segmentContorller->setTextColor(platform::ui::Color::rgb255(139, 146, 157));
  segmentContorller->setSelectedTextColor(platform::ui::Color::rgb255(30, 63, 126));
  segmentContorller->setUnderlineColor(platform::ui::Color::rgb255(30, 63, 126));
  segmentContorller->backgroundColor = platform::ui::Color::white();
  segmentContorller->borderWidth = 1;
  segmentContorller->borderColor = platform::ui::Color{0.872, 0.872, 0.872, 1};
  view()->addSubview(segmentContorller);
  // A tap on the empty list asks again for the segment on show.
  emptyView()->tapBlock = [weak] {
    auto self = std::static_pointer_cast<OaNoticeViewController>(weak.lock());
    if (self && self->segmentContorller) self->requestType(self->segmentContorller->selectedIndex() + 1);
  };
  if (REZAConfigManager::sharedInstance().isDeviceRegister()) {
    LogRecorder::sharedInstance().logUrlModelServiceAppCode("zozazez://notice", queryText("model"), "",
                                                            queryText("appcode"));
  }
}

void OaNoticeViewController::requestType(int type) {
  if (type < 1 || type > 3) return;
  auto& slot = *providerSlot(type);
  if (!slot) slot = DataProvider::initWithDelegate<OaNoticeDataProvider>(this);
  if (progress) progress->show();
  setMyProvider(slot);
  const auto& account = *REZAAccountManager::sharedInstance().account();
  slot->setParamListWithEmployeeIdTypePagetype(account.userid.value_or(""), type, OfficeDataManager::kPageNotices);
  slot->query();
  if (tableView) tableView->reloadData();
}

int OaNoticeViewController::tableViewNumberOfRowsInSection(platform::ui::TableView&, int) {
  auto* p = providerOfType(selectNoticetype);
  return p ? static_cast<int>(p->allDatas.size()) : 0;
}

platform::ui::TableViewCellPtr OaNoticeViewController::tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                                                     platform::ui::IndexPath ip) {
  auto cell = std::dynamic_pointer_cast<OaNoticeListCell>(table.dequeueReusableCellWithIdentifier("CellId"));
  if (!cell) cell = OaNoticeListCell::loadFromXib();
  auto* p = providerOfType(selectNoticetype);
  if (p && ip.row >= 0 && ip.row < static_cast<int>(p->allDatas.size())) {
    cell->setOaNoticeEntity(p->allDatas[static_cast<size_t>(ip.row)]);
  }
  return cell;
}

void OaNoticeViewController::tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table,
                                                               platform::ui::IndexPath ip) {
  auto* p = providerOfType(selectNoticetype);
  if (!p || ip.row < 0 || ip.row >= static_cast<int>(p->allDatas.size())) return;
  const auto row = p->allDatas[static_cast<size_t>(ip.row)];
  OfficeDataManager::sharedInstance().readOANoticeWithEntityPageview(row, OfficeDataManager::kPageNotices);
  if (auto cell = std::dynamic_pointer_cast<OaNoticeListCell>(table.cellForRowAtIndexPath(ip))) {
    const nlohmann::json read = row->valueForKey("isread");
    cell->setIsRead(read.is_number() ? platform::jsonInteger<int32_t>(read, 0) : 0);
  }
  const nlohmann::json query = {{"model", queryText("model")},
                                {"service", segmentItems[static_cast<size_t>(selectNoticetype - 1)]},
                                {"appcode", queryText("appcode")}};
  if (auto nav = navigator()) nav->openStringWithQuery(shell::textValue(*row, "url"), query);
}

void OaNoticeViewController::querySuccessed(DataProvider* provider) {
  QZListViewController::querySuccessed(provider);
  for (int type = 1; type <= 3; ++type) {
    if (!provider || providerOfType(type) != provider) continue;
    if (tableView) tableView->reloadData();
    if (progress) progress->hide();
    if (refreshView && refreshView->isRefreshing()) refreshView->endRefreshWithRemindsWordsRemindImage(std::nullopt, nullptr);
    if (refreshView && refreshView->isLoadingMore()) refreshView->endLoadingMoreWithRemind(std::nullopt);
  }
}

void OaNoticeViewController::netRequestFailed(DataProvider* provider) {
  QZListViewController::netRequestFailed(provider);
  std::string message;
  if (provider && provider->dic.is_object() && provider->dic.contains("msg") && provider->dic["msg"].is_string()) {
    message = provider->dic["msg"].get<std::string>();
  }
  if (progress) progress->hide();
  shell::Hud::showWarningWithText(message.empty() ? "数据请求失败" : message);
  if (refreshView && refreshView->isRefreshing()) refreshView->endRefreshWithRemindsWordsRemindImage(std::nullopt, nullptr);
  if (refreshView && refreshView->isLoadingMore()) refreshView->endLoadingMoreWithRemind(std::nullopt);
}
