// The user's profile as a read-only grouped list: name, position and
// department; e-mail and mobile; landline, fax and address. Rows grow with
// a value that wraps.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/table_view.h"
#include "shell/qz_view_controller.h"

class PersonInformationViewController : public QZViewController,
                                        public platform::ui::TableViewDataSource,
                                        public platform::ui::TableViewDelegate {
 public:
  PersonInformationViewController(const std::string& url, const shell::Query& query) : QZViewController(url, query) {}
  void viewDidLoad() override;
  std::string valueOfRow(int row) const;

  int tableViewNumberOfRowsInSection(platform::ui::TableView&, int) override { return 11; }
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                                platform::ui::IndexPath ip) override;
  double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) override;
  // A clear point-high footer closes the list.
  double tableViewHeightForFooterInSection(platform::ui::TableView&, int) override { return 1; }
  std::shared_ptr<platform::ui::View> tableViewViewForFooterInSection(platform::ui::TableView&, int) override;

  std::shared_ptr<platform::ui::TableView> tableView;
  std::vector<std::string> titleArray;
};
