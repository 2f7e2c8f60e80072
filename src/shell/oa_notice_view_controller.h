// The office notices in three groups chosen by a segment strip (the group,
// the commercial-property company, the culture company), each with its own
// list, pull-to-refresh and load-more. Tapping a notice marks it read and
// opens its page.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "NetWorks/providers/office_list_providers.h"
#include "Utils/controls/segment_controller.h"
#include "Utils/controls/water_refresh_load_more_view.h"
#include "platform/ui/table_view.h"
#include "shell/hud.h"
#include "shell/qz_list_view_controller.h"

class OaNoticeViewController : public QZListViewController,
                               public platform::ui::TableViewDataSource,
                               public platform::ui::TableViewDelegate {
 public:
  OaNoticeViewController(const std::string& url, const shell::Query& query) : QZListViewController(url, query) {}
  ~OaNoticeViewController() override;

  void viewDidLoad() override;
  bool needAddLog() const override { return false; }

  void requestNoticeGroupData() { requestType(1); }
  void requestNoticeBusinessData() { requestType(2); }
  void requestNoticeCultureData() { requestType(3); }
  // The provider of a notice type (1..3; nullptr for others or before its first request).
  OaNoticeDataProvider* providerOfType(int type) const;


  int tableViewNumberOfRowsInSection(platform::ui::TableView&, int section) override;
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                                platform::ui::IndexPath ip) override;
  double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override { return 80; }
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) override;

  void querySuccessed(DataProvider* provider) override;
  void netRequestFailed(DataProvider* provider) override;

  std::shared_ptr<platform::ui::TableView> tableView;
  std::shared_ptr<CYSegmentContoller> segmentContorller;
  std::shared_ptr<WaterRefreshLoadMoreView> refreshView;  // the list's own control (refreshLoadMoreView)
  int selectNoticetype = 1;
  std::vector<std::string> segmentItems{"集团", "商业地产", "文化集团"};
  // The lists of the group (type 1), the commercial-property company (2)
  // and the culture company (3), each made on its first request.
  std::shared_ptr<OaNoticeDataProvider> noticeGroupDataProvider;
  std::shared_ptr<OaNoticeDataProvider> noticeBusinessProvider;
  std::shared_ptr<OaNoticeDataProvider> noticeCultureProvider;
  // Shown over the screen while a list is being asked for.
  std::shared_ptr<shell::ProgressOverlay> progress;

 private:
  void requestType(int type);
  std::shared_ptr<OaNoticeDataProvider>* providerSlot(int type);
};
