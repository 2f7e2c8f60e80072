// The reports screen: the report applications of the portal container
// "REPORT" that the signed-in user may use, each opened like a module. A
// user with exactly one report is taken into it; a user with none is told
// that access is missing.
#pragma once

#include <memory>
#include <string>

#include "Utils/controls/water_refresh_load_more_view.h"
#include "platform/run_loop.h"
#include "platform/ui/alert_view.h"
#include "shell/container_list_view_controller.h"

class OfficeReportViewController : public ContainerListViewController,
                                   public platform::ui::AlertViewDelegate {
 public:
  static constexpr int kNoPermissionAlertTag = 100;
  static constexpr double kAutoPushDelaySeconds = 0.8;
  static constexpr const char* kReportAppCode = "IBDYUA_p59s5lz03h0286f7cpr2124c67w0i183";

  OfficeReportViewController(const std::string& url, const shell::Query& query)
      : ContainerListViewController(url, query) {
    initSettingUp();
  }
  ~OfficeReportViewController() override;

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;

  void requestServiceList();
  void addObservers();
  void applicationDidBecomeActive() { isBecomeActive = true; }
  void updateListTitles();
  std::string getUpSortFileKey() const override;
  void didSelectedCellAtIndex(int index) override;
  void autoPushView();
  // The message of the no-permission alert, with the IT service hotline.
  static std::string noPermissionMessage();

  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                                platform::ui::IndexPath ip) override;
  void querySuccessed(DataProvider* provider) override;
  void netRequestFailed(DataProvider* provider) override;
  // Rows are pinned by swiping them.
  bool tableViewCanEditRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override { return true; }
  void alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, int index) override;


  bool isRefreshData = false;
  bool isBecomeActive = false;
  std::shared_ptr<WaterRefreshLoadMoreView> refreshView;  // the list's own control (refreshLoadMoreView)

 private:
  void showNoPermissionAlert();
  void endRefreshViews();
  platform::Cancelable autoPush_;
  bool ignoringTouches_ = false;
};
