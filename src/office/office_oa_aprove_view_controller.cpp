/*
 * Shows two approval lists in one table, each backed by its own provider that is created on first
 * use. The flag isDoneOATaskDatas picks the provider the table reads, and request() sets it
 * together with the base's current provider, so the two must change together. Replies come back
 * through querySuccessed or netRequestFailed, which end any refresh or load-more in progress.
 * Selecting a row marks it read before its link is opened.
 */
#include "office/office_oa_aprove_view_controller.h"

#include "office/server_links.h"
#include "platform/clock.h"
#include "platform/notification_center.h"
#include "shell/office_oa_aprove_list_cell.h"
#include "shell/hud.h"
#include "shell/module_button.h"
#include "shell/office_data_manager.h"
#include "shell/rez_account.h"

namespace {
using platform::ui::Rect;
constexpr double kStripHeightPoints = 44;
constexpr int32_t kPageToDo = OfficeDataManager::kPageOfficeHome;      // 2
constexpr int32_t kPageDone = OfficeDataManager::kPageApprovalsDone;   // 3

// The page hangs off the window, which outlives the portal store at exit;
// the providers go before the store.
struct ApprovalProviderReleasers {
  // One entry per loaded page. Each holds only a weak reference, so a page already closed costs an
  // empty call at exit.
  std::vector<std::function<void()>> releasers;
  ~ApprovalProviderReleasers() {
    for (auto& r : releasers) r();
  }
};
void releaseApprovalProvidersAtExit(std::function<void()> releaser) {
  // Touching the store first makes it older than keeper. Statics are destroyed in reverse order of
  // construction, so the releasers run while the store still exists.
  networks::PortalStore::shared();
  static ApprovalProviderReleasers keeper;
  keeper.releasers.push_back(std::move(releaser));
}
}  // namespace

OfficeOAAproveViewController::~OfficeOAAproveViewController() {
  // The observer's block holds a raw this, so it must be gone before the page is.
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  if (refreshView) refreshView->deallocWithCloseConnect();
}

void OfficeOAAproveViewController::viewDidLoad() {
  QZListViewController::viewDidLoad();
  QZViewController::setTitle("OA审批");
  const double w = view()->bounds().width(), h = view()->bounds().height();
  tableView = std::make_shared<platform::ui::TableView>(Rect(0, kStripHeightPoints, w, h - kStripHeightPoints),
                                                        platform::ui::TableViewStyle::Plain);
  tableView->setDataSource(this);
  tableView->setDelegate(this);
  tableView->separatorStyle = platform::ui::TableViewCellSeparatorStyle::None;
  view()->addSubview(tableView);
  // The blocks below are kept by views this page owns; a strong pointer in them would form a cycle
  // and the page would never be freed.
  std::weak_ptr<ViewController> weak = weak_from_this();
  releaseApprovalProvidersAtExit([weak] {
    if (auto self = std::static_pointer_cast<OfficeOAAproveViewController>(weak.lock())) {
      self->setMyProvider(nullptr);
      self->oaApproveListUnDoneProvider.reset();
      self->oaApproveListDoneProvider.reset();
    }
  });
  // The table must exist by now, as request() reloads it. The strip doesn't exist yet, which is
  // why its badge is set separately further down.
  requestUnDoneData();
  segmentContorller = CYSegmentContoller::initWithFrameStyleItemsActionBlock(
      Rect(0, 0, w, kStripHeightPoints), 1, {"OA待办", "OA已办"}, [weak](int32_t index) {
        auto self = std::static_pointer_cast<OfficeOAAproveViewController>(weak.lock());
        if (!self) return;
        if (index == 0) self->requestUnDoneData();
        if (index == 1) self->requestDoneData();
      });
  segmentContorller->setUnderlineHeight(3);
  segmentContorller->setTextColor(platform::ui::Color::rgb255(139, 146, 157));
  segmentContorller->setSelectedTextColor(platform::ui::Color::rgb255(30, 63, 126));
  segmentContorller->setUnderlineColor(platform::ui::Color::rgb255(30, 63, 126));
  segmentContorller->backgroundColor = platform::ui::Color::white();
  segmentContorller->borderWidth = 1;
  segmentContorller->borderColor = platform::ui::Color{0.872, 0.872, 0.872, 1};
  view()->addSubview(segmentContorller);
  updateBadge();
  // Tapping the empty view repeats the query for whichever list is selected at that moment.
  emptyView()->tapBlock = [weak] {
    if (auto self = std::static_pointer_cast<OfficeOAAproveViewController>(weak.lock())) {
      self->request(self->isDoneOATaskDatas);
    }
  };
  // Has to come before the next line, which copies the control it leaves in refreshLoadMoreView.
  addRefreshLoadMoreView(0);
  refreshView = refreshLoadMoreView;
  platform::NotificationCenter::defaultCenter().addObserver(this, "NN_NumberOfOA",
                                                            [this](const platform::Notification&) { updateBadge(); });
}

void OfficeOAAproveViewController::requestUnDoneData() { request(false); }
void OfficeOAAproveViewController::requestDoneData() { request(true); }

void OfficeOAAproveViewController::request(bool done) {
  // A reference, so that a provider created here is stored in the member and reused on the next
  // visit to that segment.
  auto& slot = done ? oaApproveListDoneProvider : oaApproveListUnDoneProvider;
  if (!slot) slot = DataProvider::initWithDelegate<OaApproveListDataProvider>(this);
  setMyProvider(slot);
  isDoneOATaskDatas = done;
  const double now = static_cast<double>(platform::Clock::current().wallMillis() / 1000);
  // For the finished list this sends type 2 with page 3, for the to-do list type 1 with page 2. A
  // missing user id goes out as an empty string.
  slot->setParamListWithEmployeeIdAndDatetimeTypePageview(
      REZAAccountManager::sharedInstance().account()->userid.value_or(""), now, done ? 2 : 1,
      done ? kPageDone : kPageToDo);
  slot->query();
  // Reloads without waiting for the reply, so the table stops showing the other list's rows at
  // once.
  if (tableView) tableView->reloadData();
}

void OfficeOAAproveViewController::updateBadge() {
  // Segment 0 is the to-do list. Before the strip is built the call does nothing.
  if (segmentContorller) segmentContorller->setBadgeNumberAtIndex(OfficeDataManager::sharedInstance().oaNumber(), 0);
}

OaApproveListDataProvider* OfficeOAAproveViewController::shownProvider() const {
  return isDoneOATaskDatas ? oaApproveListDoneProvider.get() : oaApproveListUnDoneProvider.get();
}

int OfficeOAAproveViewController::tableViewNumberOfRowsInSection(platform::ui::TableView&, int) {
  auto* p = shownProvider();
  // No rows until the selected list has a provider.
  return p ? static_cast<int>(p->allDatas.size()) : 0;
}

platform::ui::TableViewCellPtr OfficeOAAproveViewController::tableViewCellForRowAtIndexPath(
    platform::ui::TableView& table, platform::ui::IndexPath ip) {
  auto cell = std::dynamic_pointer_cast<OfficeOAAproveListCell>(table.dequeueReusableCellWithIdentifier("CellId"));
  if (!cell) cell = OfficeOAAproveListCell::loadFromXib();
  auto* p = shownProvider();
  if (p && ip.row >= 0 && ip.row < static_cast<int>(p->allDatas.size())) {
    cell->setOaApproveEntity(p->allDatas[static_cast<size_t>(ip.row)]);
  }
  return cell;
}

void OfficeOAAproveViewController::tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table,
                                                                    platform::ui::IndexPath ip) {
  auto* p = shownProvider();
  if (!p || ip.row < 0 || ip.row >= static_cast<int>(p->allDatas.size())) return;
  // Copied out of the list, so the steps below work on this same row even if allDatas changes
  // meanwhile.
  const networks::ObjectPtr row = p->allDatas[static_cast<size_t>(ip.row)];
  OfficeDataManager::sharedInstance().readOAArrproveWithEntityPageview(row, kPageDone);
  // Gives the visible cell its row again so it can show the read state without a reload of the
  // whole table.
  if (auto cell = std::dynamic_pointer_cast<OfficeOAAproveListCell>(table.cellForRowAtIndexPath(ip))) {
    cell->setOaApproveEntity(row);
  }
  office::openItemLink(navigator().get(), shell::textValue(*row, "url"));
}

void OfficeOAAproveViewController::endRefreshViews() {
  if (refreshView && refreshView->isRefreshing()) refreshView->endRefreshWithRemindsWordsRemindImage(std::nullopt, nullptr);
  if (refreshView && refreshView->isLoadingMore()) refreshView->endLoadingMoreWithRemind(std::nullopt);
}

void OfficeOAAproveViewController::querySuccessed(DataProvider* provider) {
  QZListViewController::querySuccessed(provider);
  // The null check matters: an unopened list's slot is null too and would match a null provider. A
  // late reply for the hidden list is harmless, because the reload takes its rows from
  // shownProvider().
  if (provider && (provider == oaApproveListUnDoneProvider.get() || provider == oaApproveListDoneProvider.get())) {
    if (tableView) tableView->reloadData();
  }
  endRefreshViews();
}

void OfficeOAAproveViewController::netRequestFailed(DataProvider* provider) {
  QZListViewController::netRequestFailed(provider);
  std::string message;
  // The message is read only once it is known to be a string inside an object; otherwise it stays
  // empty and the general text is shown.
  if (provider && provider->dic.is_object() && provider->dic.contains("msg") && provider->dic["msg"].is_string()) {
    message = provider->dic["msg"].get<std::string>();
  }
  shell::Hud::showWarningWithText(message.empty() ? "数据请求失败" : message);
  // Needed on failure as well, or the refresh control would keep spinning.
  endRefreshViews();
}
