// The approval list: the user's OA items to do and those done, one list at
// a time under a two-segment strip whose first segment carries the to-do
// count. A tap marks the item read and opens its own link.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "NetWorks/providers/office_list_providers.h"
#include "Utils/controls/segment_controller.h"
#include "Utils/controls/water_refresh_load_more_view.h"
#include "platform/ui/table_view.h"
#include "shell/qz_list_view_controller.h"

class OfficeOAAproveViewController : public QZListViewController,
                                     public platform::ui::TableViewDataSource,
                                     public platform::ui::TableViewDelegate {
 public:
  static constexpr double kRowHeightPoints = 80;
  OfficeOAAproveViewController(const std::string& url, const shell::Query& query) : QZListViewController(url, query) {}
  ~OfficeOAAproveViewController() override;

  void viewDidLoad() override;
  void requestUnDoneData();
  void requestDoneData();
  void updateBadge();
  OaApproveListDataProvider* shownProvider() const;

  int tableViewNumberOfRowsInSection(platform::ui::TableView&, int) override;
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                                platform::ui::IndexPath ip) override;
  double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override {
    return kRowHeightPoints;
  }
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) override;
  void querySuccessed(DataProvider* provider) override;
  void netRequestFailed(DataProvider* provider) override;

  std::shared_ptr<CYSegmentContoller> segmentContorller;
  std::shared_ptr<platform::ui::TableView> tableView;
  std::shared_ptr<OaApproveListDataProvider> oaApproveListUnDoneProvider;
  std::shared_ptr<OaApproveListDataProvider> oaApproveListDoneProvider;
  std::shared_ptr<WaterRefreshLoadMoreView> refreshView;  // the list's own control (refreshLoadMoreView)
  bool isDoneOATaskDatas = false;

 private:
  void request(bool done);
  void endRefreshViews();
};
