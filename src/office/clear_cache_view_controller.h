// Cache clearing: the space the IM's received pictures and files take (as
// the IM last measured it), a button per kind that deletes them after a
// confirmation, and one that empties the web cache. Thumbnails and voice
// clips are kept.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/alert_view.h"
#include "platform/ui/table_view.h"
#include "shell/qz_list_view_controller.h"

class ClearCacheViewController : public QZListViewController,
                                 public platform::ui::TableViewDataSource,
                                 public platform::ui::TableViewDelegate,
                                 public platform::ui::AlertViewDelegate {
 public:
  static constexpr int kPicturesTag = 101;
  static constexpr int kFilesTag = 102;
  static constexpr int kWebCacheTag = 103;
  static constexpr int kAllTag = 104;

  ClearCacheViewController(const std::string& url, const shell::Query& query) : QZListViewController(url, query) {}

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void askToClear(int tag);
  void clearAllCachesClick() { askToClear(kAllTag); }
  // "12M": the stored byte count in whole mebibytes, rounded.
  static std::string sizeText(const std::string& bytes);
  // The folder of the shared web cache (cached responses of web pages).
  static std::filesystem::path webCacheFolder();
  static void emptyWebCache();

  int tableViewNumberOfRowsInSection(platform::ui::TableView&, int) override { return 5; }
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                                platform::ui::IndexPath ip) override;
  double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) override;
  void alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, int index) override;

  std::vector<std::string> titleArray;
  std::shared_ptr<platform::ui::TableView> tableView;

 private:
  void cleared(bool resetAlert);
};
