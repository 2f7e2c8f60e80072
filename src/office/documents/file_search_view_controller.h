// The search panel of a shared folder: a dimmed veil under the folder's
// search bar while the user types, then the folder's documents whose title
// matches, the keyword marked in each title. A result downloads from its
// status icon, and a downloaded result opens once the folder's search is
// closed.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "NetWorks/providers/document_providers.h"
#include "office/search_layer_view_controller.h"
#include "platform/ui/alert_view.h"

class FileInfoCell;

class FileSearchViewController : public SearchLayerViewController, public platform::ui::AlertViewDelegate {
 public:
  // The search of one folder's documents (the only type the folder page asks for).
  static constexpr int kFolderSearchType = 2;

  ~FileSearchViewController() override;

  void viewDidLoad() override;
  std::string emptyTitle() const override { return "无结果"; }
  void querySuccessed(DataProvider* provider) override;
  void netRequestFailed(DataProvider* provider) override;

  void searchContactWithKeyWordFileIDType(const std::string& keyWord, const std::string& fileId, int type);

  int tableViewNumberOfRowsInSection(platform::ui::TableView&, int) override;
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                                platform::ui::IndexPath ip) override;
  double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override { return 65; }
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) override;
  void alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, int index) override;

  // The hosting folder page: its navigator opens the viewer.
  std::weak_ptr<ViewController> superViewContrller;
  std::shared_ptr<DocumentListDataProvider> documentListDataProvider;
  std::string currentKeyWord;
  int type = 0;
  std::shared_ptr<FileInfoCell> selectCell;
  // The folder page's hook: close (true) or open the search and refresh the
  // folder.
  std::function<void(bool)> superViewSetSearchBarHidden;
  // The veil itself: a touch that ends on it, outside the results, runs
  // touchViewEndEventBlock.
  std::shared_ptr<platform::ui::Button> veil;

 private:
  void startDownload(FileInfoCell& cell, size_t row);
  void keyboardMoved(const nlohmann::json& info);
  networks::ObjectPtr selected_;
  std::shared_ptr<platform::ui::AlertView> redownloadAlert_;
};
