// The partner services: the container "TORMI_FRIEND", also before login.
#pragma once

#include <string>

#include "shell/container_list_view_controller.h"

// A service list page built on the container list, which brings the table, the sorted rows and the
// opening of a service. The overrides add the request for its container, the selection look, a
// reload after sorting and a warning on failure.
class OutServiceViewController : public ContainerListViewController {
 public:
  OutServiceViewController(const std::string& url, const shell::Query& query)
      : ContainerListViewController(url, query) {}
  void viewDidLoad() override;
  void requestServiceList();
  void didSelectedCellAtIndex(int index) override;
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                                platform::ui::IndexPath ip) override;
  void querySuccessed(DataProvider* provider) override;
  void netRequestFailed(DataProvider* provider) override;
};
