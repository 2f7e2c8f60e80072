// The documents of one shared folder: a row's status icon downloads the
// document's package, a tap on a row whose package is on the device opens
// it, and the user's own documents can be taken out of sharing by a swipe
// (the row goes once the server has taken the removal). The search bar
// above the list searches the folder in a panel laid over the list.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "NetWorks/providers/document_providers.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/bars.h"
#include "platform/ui/table_view.h"
#include "shell/qz_list_view_controller.h"

class FileInfoCell;
class FileSearchViewController;

// Takes one document out of sharing and reports the server's answer.
class DocumentRemovalProvider : public PortalDataProvider {
 public:
  void setParamListWithUserInfoDocumentId(const std::string& user, const std::string& documentId);
  void refresh() override;
  void serverApi_FinishedSuccessed(ServerApi* api, const ServerResult& result) override;
};

class DoumentListViewController : public QZListViewController,
                                  public platform::ui::TableViewDataSource,
                                  public platform::ui::TableViewDelegate,
                                  public platform::ui::AlertViewDelegate,
                                  public platform::ui::SearchBarDelegate {
 public:
  DoumentListViewController(const std::string& url, const shell::Query& query) : QZListViewController(url, query) {}
  ~DoumentListViewController() override;

  void viewDidLoad() override;
  std::string emptyTitle() const override { return "该分类中暂无文档"; }
  void customStartRefresh() override;
  void querySuccessed(DataProvider* provider) override;
  void netRequestFailed(DataProvider* provider) override;

  int tableViewNumberOfRowsInSection(platform::ui::TableView&, int) override;
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                                platform::ui::IndexPath ip) override;
  double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override { return 65; }
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) override;
  bool tableViewCanEditRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) override;
  void tableViewCommitEditingStyleForRowAtIndexPath(platform::ui::TableView&, platform::ui::TableViewCellEditingStyle,
                                                    platform::ui::IndexPath ip) override;
  void alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, int index) override;

  // Opens (false) or closes (true) the search: while it is open the
  // navigation bar is away and the search panel lies over the list.
  void setSearchControllerHidden(bool hidden);
  bool searchBarShouldBeginEditing(platform::ui::SearchBar& bar) override;
  void searchBarTextDidBeginEditing(platform::ui::SearchBar& bar) override;
  void searchBarTextDidEndEditing(platform::ui::SearchBar& bar) override;
  void searchBarSearchButtonClicked(platform::ui::SearchBar& bar) override;
  void searchBarCancelButtonClicked(platform::ui::SearchBar& bar) override;

  // Starts the download of the row's package.
  void startDownload(FileInfoCell& cell, size_t row);
  // The package of a record on the device.
  static std::string packagePath(const networks::ManagedObject& row);

  std::shared_ptr<DocumentListDataProvider> dataProvider;
  std::vector<networks::ObjectPtr> dataArray;
  std::shared_ptr<platform::ui::TableView> tableView;
  std::shared_ptr<platform::ui::SearchBar> searchBar;
  std::shared_ptr<FileSearchViewController> fileSearchViewController;
  std::optional<platform::ui::IndexPath> deleteIndexPath;
  std::shared_ptr<DocumentRemovalProvider> removalProvider;
  // The record whose removal the server is asked for.
  networks::ObjectPtr removing;

 private:
  void setUpSearch();
  std::string folderId() const;
  std::shared_ptr<platform::ui::AlertView> deleteAlert_;
};
