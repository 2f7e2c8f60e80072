// The office home, the first tab of the main tab shell: a row of module
// buttons with their to-do badges over a table of the newest approvals
// (three at most) and notices (five at most), each section under a header
// that names its module with its count and a "more" button. Pulling the
// table down refreshes approvals and notices.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "NetWorks/providers/office_list_providers.h"
#include "NetWorks/providers/service_providers.h"
#include "Utils/controls/water_refresh_load_more_view.h"
#include "Utils/qz_load_scroll_view.h"
#include "platform/run_loop.h"
#include "platform/ui/table_view.h"
#include "shell/module_button.h"
#include "shell/qz_list_view_controller.h"

class HomeOfficeViewController : public QZListViewController,
                                 public platform::ui::TableViewDataSource,
                                 public platform::ui::TableViewDelegate {
 public:
  static constexpr const char* kReportModuleCode = "IBDYUA_p59s5lz03h0286f7cpr2124c67w0i183";
  static constexpr int kModuleButtonTagBase = 1000;
  static constexpr int kApprovalAlertTag = 150;

  HomeOfficeViewController(const std::string& url, const shell::Query& query) : QZListViewController(url, query) {}
  ~HomeOfficeViewController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewOpenByNotification() override;
  bool needAddLog() const override { return false; }

  void addObservers();
  void initDataProvider();
  void switchUserAccount();
  void updateTitles();
  void loadModuleButtonsWithData(const std::vector<networks::ObjectPtr>& rows);
  void updateModuleButtonsNumberWithData(const std::vector<ServiceListInfo>& items);
  int32_t getBadgeOfButtonWithCode(const std::string& code) const;
  networks::ObjectPtr getEntityWithAppcode(const std::optional<std::string>& code) const;
  void pushOaAproveVCAction();
  void pushOaNoticeVCAction();
  void onModuleButton(ModuleButton& button);
  void startLoadingView();
  void stopLoadingView();
  void updateBarRedDot();
  // Leaves the office: pops the tab shell's navigation controller, animated.
  void backAction();
  // The header text of a section: the module's name and its count.
  std::string headerTitle(int section);

  // The pull-to-refresh control's delegate.
  void slimeRefreshStartRefresh(WaterRefreshLoadMoreView& view) override;
  void slimeRefreshEndRefresh(WaterRefreshLoadMoreView& view) override;

  // Table.
  int numberOfSectionsInTableView(platform::ui::TableView&) override { return 2; }
  int tableViewNumberOfRowsInSection(platform::ui::TableView&, int section) override;
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                                platform::ui::IndexPath ip) override;
  double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) override;
  // The title's label height of a row (two lines at most), and whether it
  // needed the two lines.
  std::pair<double, bool> rowTitleHeight(platform::ui::IndexPath ip);
  double tableViewHeightForHeaderInSection(platform::ui::TableView&, int section) override;
  std::shared_ptr<platform::ui::View> tableViewViewForHeaderInSection(platform::ui::TableView&, int section) override;
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) override;

  void querySuccessed(DataProvider* provider) override;
  void netRequestFailed(DataProvider* provider) override;

  std::shared_ptr<platform::ui::TableView> tableView;
  std::shared_ptr<QZLoadScrollView> moduleButtonScrollIVew;
  std::shared_ptr<WaterRefreshLoadMoreView> refreshView;
  std::shared_ptr<OaApproveListDataProvider> oaApproveListProvider;
  std::shared_ptr<OaNoticeDataProvider> oaNoticeDataProvider;
  std::shared_ptr<ServiceListDataProvider> serviceListProvider;
  std::shared_ptr<ServiceListDataProvider> numberListProvider;
  bool isNeedRefreshOAData = false;
  bool isNeedRefreshNoticeData = false;
  std::string didTapButtonAppCode;
  std::shared_ptr<platform::ui::ActivityIndicatorView> indicatorView;

 private:
  void later(double seconds, std::function<void(HomeOfficeViewController&)> fn);
  std::vector<ModuleButton*> moduleButtons() const;
  networks::ObjectPtr approvalModule();
  networks::ObjectPtr noticeModule();
  networks::ObjectPtr approvalModule_;
  networks::ObjectPtr noticeModule_;
  std::vector<platform::Cancelable> pending_;
};
