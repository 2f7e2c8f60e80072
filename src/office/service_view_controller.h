// The service hall, the services tab: the service accounts of the portal
// container "SERVICE" with the user's pins first (newest pin on top), each
// row's unread count while the user receives that service, and the sum of
// those counts as the tab's badge. The counts are asked again whenever a
// service account reports messages read, on a refresh, and when a
// notification opens the hall; never on a timer of their own.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Utils/controls/water_refresh_load_more_view.h"
#include "platform/run_loop.h"
#include "shell/container_list_view_controller.h"

class ServiceViewController : public ContainerListViewController {
 public:
  static constexpr double kInitConfigDelaySeconds = 1.0;
  static constexpr int kTabIndex = 3;

  ServiceViewController(const std::string& url, const shell::Query& query);
  ~ServiceViewController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  bool needAddLog() const override { return false; }
  void viewOpenByNotification() override;

  void initConfig() { requestServiceList(); }
  void configServiceList();
  void requestServiceList();
  void refreshServiceList();
  void switchUserAccount();
  void updateListBadge();
  void updateListTitle();
  void updateBarRedDot();
  const ServiceListInfo* getServiceListInfoWith(const std::string& appcode) const;
  int32_t getBadgeNubmerWithAppcode(const std::string& appcode) const;
  std::string getUpSortFileKey() const override;
  void releaseProviders() override;
  void didSelectedCellAtIndex(int index) override;
  // The tab badge last set (the sum of the received services' counts).
  int32_t tabBadge() const { return tabBadge_; }

  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                                platform::ui::IndexPath ip) override;
  void querySuccessed(DataProvider* provider) override;
  void netRequestFailed(DataProvider* provider) override;
  // Rows are pinned by swiping them.
  bool tableViewCanEditRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override { return true; }
  void slimeRefreshStartRefresh(WaterRefreshLoadMoreView&) override;
  void loadMoreViewStartLoad(WaterRefreshLoadMoreView&) override {}

  std::shared_ptr<ServiceListDataProvider> numberListProvider;
  std::shared_ptr<WaterRefreshLoadMoreView> refreshView;  // the list's own control (refreshLoadMoreView)

 private:
  void reloadSorted();
  platform::Cancelable initTimer_;
  int32_t tabBadge_ = 0;
};
