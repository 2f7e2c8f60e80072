// Stand-ins for the document tabs' pages that no class builds yet: a
// package viewer that lists what a downloaded zip package holds (opened as
// "NewDocumentViewController" with the document id naming the file under
// <Documents>/zip/), and a folder list of the packages on the device
// (opened as "ShareViewController", the module's document tab), whose rows
// open the viewer. Neither is ever an empty page.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/label.h"
#include "platform/ui/table_view.h"
#include "shell/qz_view_controller.h"

namespace office {

struct PackageEntry {
  std::string name;
  uint64_t size = 0;
};
// The entries of a zip archive; nothing when the file is missing or no zip.
std::optional<std::vector<PackageEntry>> packageEntries(const std::string& path);

}  // namespace office

class PackageViewController : public QZViewController,
                              public platform::ui::TableViewDataSource,
                              public platform::ui::TableViewDelegate {
 public:
  PackageViewController(const std::string& url, const shell::Query& query) : QZViewController(url, query) {}
  ~PackageViewController() override;
  void viewDidLoad() override;
  int tableViewNumberOfRowsInSection(platform::ui::TableView&, int) override;
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                                platform::ui::IndexPath ip) override;

  std::vector<office::PackageEntry> entries;
  std::shared_ptr<platform::ui::Label> messageLabel;
  std::shared_ptr<platform::ui::TableView> tableView;
};

class FolderListViewController : public QZViewController,
                                 public platform::ui::TableViewDataSource,
                                 public platform::ui::TableViewDelegate {
 public:
  FolderListViewController(const std::string& url, const shell::Query& query) : QZViewController(url, query) {}
  ~FolderListViewController() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void reload();
  int tableViewNumberOfRowsInSection(platform::ui::TableView&, int) override;
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                                platform::ui::IndexPath ip) override;
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) override;

  std::vector<std::string> names;
  std::shared_ptr<platform::ui::Label> messageLabel;
  std::shared_ptr<platform::ui::TableView> tableView;
};
