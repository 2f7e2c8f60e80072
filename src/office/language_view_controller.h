// The language choice: simplified Chinese or English. Saving stores the
// choice, tells the IM, and posts the change so that every open screen
// shows its texts in the new language at once.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/table_view.h"
#include "shell/qz_view_controller.h"

class LanguageViewController : public QZViewController,
                               public platform::ui::TableViewDataSource,
                               public platform::ui::TableViewDelegate {
 public:
  LanguageViewController(const std::string& url, const shell::Query& query) : QZViewController(url, query) {}

  void viewDidLoad() override;
  void cancel();
  void save();

  int tableViewNumberOfRowsInSection(platform::ui::TableView&, int) override { return 2; }
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                                platform::ui::IndexPath ip) override;
  double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override { return 44; }
  double tableViewHeightForHeaderInSection(platform::ui::TableView&, int) override { return 15; }
  std::shared_ptr<platform::ui::View> tableViewViewForHeaderInSection(platform::ui::TableView&, int) override;
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) override;

  int selectedIndex = 0;
  std::shared_ptr<platform::ui::TableView> tableView;
};
