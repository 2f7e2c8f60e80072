/*
 * Fills the shared container list with one fixed container of services. Loading the view sends the
 * request; the base class takes the answer in, then the rows are sorted and the table is reloaded
 * once the sorting is done. Taps index the sorted rows, and a failed request ends in a warning.
 */
#include "office/out_service_view_controller.h"

#include "shell/hud.h"
#include "shell/rez_account.h"

void OutServiceViewController::viewDidLoad() {
  ContainerListViewController::viewDidLoad();
  QZViewController::setTitle("合作伙伴");
  requestServiceList();
  // Pulled down, the list asks the server again.
  addRefreshLoadMoreView(1);
  // The block is stored in a view that belongs to this page, so it holds the page weakly; a strong
  // pointer would form a cycle and keep both alive.
  std::weak_ptr<ViewController> weak = weak_from_this();
  emptyView()->tapBlock = [weak] {
    if (auto self = std::static_pointer_cast<OutServiceViewController>(weak.lock()); self && self->serviceListProvider) {
      self->serviceListProvider->query();
    }
  };
  if (tableView) tableView->reloadData();
}

void OutServiceViewController::requestServiceList() {
  // The provider is made once and kept; a later call only sets the parameters again and repeats
  // the query.
  if (!serviceListProvider) serviceListProvider = DataProvider::initWithDelegate<ServiceListDataProvider>(this);
  setMyProvider(serviceListProvider);
  auto account = REZAAccountManager::sharedInstance().account();
  // Before login no user id is sent.
  const std::string user = account && account->isLogin() ? account->userid.value_or("") : "";
  serviceListProvider->setParamListWithEmployeeIdContainerCode(user, "TORMI_FRIEND");
  serviceListProvider->query();
}

platform::ui::TableViewCellPtr OutServiceViewController::tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                                                       platform::ui::IndexPath ip) {
  // The container list's cell, with the default selection look.
  auto cell = ContainerListViewController::tableViewCellForRowAtIndexPath(table, ip);
  if (cell) cell->selectionStyle = platform::ui::TableViewCellSelectionStyle::Default;
  return cell;
}

void OutServiceViewController::didSelectedCellAtIndex(int index) {
  // The index refers to sortedDatas, the order on screen, and one outside it is ignored.
  if (index < 0 || index >= static_cast<int>(sortedDatas.size())) return;
  openServiceRow(sortedDatas[static_cast<size_t>(index)]);
}

void OutServiceViewController::querySuccessed(DataProvider* provider) {
  ContainerListViewController::querySuccessed(provider);
  if (provider && provider == serviceListProvider.get()) {
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The reload waits for the sorted order. The page may be gone by then, so the block checks it
    // first.
    sortUpDatasWithCompleteBlock([weak] {
      if (auto s = std::static_pointer_cast<OutServiceViewController>(weak.lock()); s && s->tableView) s->tableView->reloadData();
    });
  }
}

void OutServiceViewController::netRequestFailed(DataProvider* provider) {
  ContainerListViewController::netRequestFailed(provider);
  std::string message;
  // Reading a string out of a JSON value of another type throws, so the type is tested before the
  // text is taken.
  if (provider && provider->dic.is_object() && provider->dic.contains("msg") && provider->dic["msg"].is_string()) {
    message = provider->dic["msg"].get<std::string>();
  }
  shell::Hud::showWarningWithText(message);
}
