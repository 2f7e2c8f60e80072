// "我的文档": a page with a search bar over an empty list, presented modally;
// no data reaches it, and its back button dismisses it.
#pragma once

#include <memory>

#include "platform/ui/bars.h"
#include "platform/ui/table_view.h"
#include "shell/qz_list_view_controller.h"

class MyDocumentsViewController : public QZListViewController, public platform::ui::TableViewDataSource {
 public:
  MyDocumentsViewController(const std::string& url, const shell::Query& query) : QZListViewController(url, query) {}
  ~MyDocumentsViewController() override;

  void viewDidLoad() override;
  int tableViewNumberOfRowsInSection(platform::ui::TableView&, int) override { return 0; }
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                                platform::ui::IndexPath) override;

  std::shared_ptr<platform::ui::TableView> tableView;
  std::shared_ptr<platform::ui::SearchBar> searchBar;
};
