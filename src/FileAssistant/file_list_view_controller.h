// The file message picker of a chat: the file messages of all
// conversations, newest first, ten at a time, from which the user chooses
// earlier files and sends them into the open chat. A row downloads, stops
// or opens its file in place; an expired file cannot be chosen. The bottom
// bar shows the total size of the choice and the send button with its
// count. Sending hands the chosen records to the delegate and waits under
// the modal indicator until "UploadFilesFinished" arrives.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "FileAssistant/transfer/transfer_service.h"
#include "platform/dispatch_queue.h"
#include "platform/ui/search_display_controller.h"
#include "platform/ui/table_view.h"
#include "util/ui/BaseViewController.h"

class FileListViewController;

class FileListViewControllerDelegate {
 public:
  virtual ~FileListViewControllerDelegate() = default;
  // The chosen records in the order they were chosen.
  virtual void fileListViewControllerClickOnBackBtnWithSelectFiles(
      FileListViewController& picker, const std::vector<std::shared_ptr<ConvRecord>>& files) = 0;
  // The picker is leaving (back button or all files sent): files it
  // downloaded or that expired may be listed by the opener too, which reads
  // its records again.
  virtual void fileListViewControllerWillLeave(FileListViewController& picker) { (void)picker; }
};

class FileListViewController : public BaseViewController,
                               public platform::ui::TableViewDataSource,
                               public platform::ui::TableViewDelegate,
                               public platform::ui::SearchBarDelegate,
                               public platform::ui::SearchDisplayDelegate,
                               public fileassistant::TransferScreen {
 public:
  // Row subviews by tag (the state display shares them with the file
  // assistant's rows).
  static constexpr int kIconTag = 110;
  static constexpr int kNameLabelTag = 111;
  static constexpr int kSizeLabelTag = 112;
  static constexpr int kTransferButtonTag = 116;
  static constexpr int kSelectButtonTag = 117;
  static constexpr int kPageSize = 10;
  static constexpr double kRowHeight = 64;
  static constexpr const char* kUploadFilesFinished = "UploadFilesFinished";

  FileListViewController();
  ~FileListViewController() override;

  FileListViewControllerDelegate* locaLFilesDelegate = nullptr;  // not owned

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  void getFileConvRecords();
  void clickOnSelectButton(int row);
  void clickOnDownLoadButton(int row);
  void clickOnSendBtn();
  void backButtonPressed();

  const std::vector<std::shared_ptr<ConvRecord>>& itemArray() const { return item_array_; }
  const std::vector<std::shared_ptr<ConvRecord>>& searchResults() const { return search_results_; }
  const std::vector<std::shared_ptr<ConvRecord>>& chooseResults() const { return choose_results_; }
  int totalCount() const { return total_count_; }
  // The row of the file last opened in the preview.
  int previewFileIndex() const { return previewFileIndex_; }
  int64_t allFileSize() const { return all_file_size_; }
  bool isSearchState() const { return !search_results_.empty(); }
  platform::ui::Button* sendButton() const { return send_button_.get(); }
  platform::ui::Label* summaryLabel() const { return summary_label_.get(); }
  platform::ui::TableView* table() const { return table_.get(); }
  platform::ui::SearchDisplayController* searchDisplay() { return search_.get(); }

  // TableView
  int tableViewNumberOfRowsInSection(platform::ui::TableView&, int) override;
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                                platform::ui::IndexPath) override;
  double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override {
    return kRowHeight;
  }
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override;
  void scrollViewDidScroll(platform::ui::ScrollView&) override;

  // Search by file name or conversation title, two characters or more.
  bool searchBarShouldBeginEditing(platform::ui::SearchBar&) override;
  void searchBarTextDidChange(platform::ui::SearchBar&, const std::string& text) override;
  void searchBarSearchButtonClicked(platform::ui::SearchBar&) override;
  void searchDisplayControllerWillShowSearchResultsTableView(platform::ui::SearchDisplayController&,
                                                            platform::ui::TableView&) override;
  void searchDisplayControllerDidShowSearchResultsTableView(platform::ui::SearchDisplayController&,
                                                            platform::ui::TableView& results) override;
  void searchDisplayControllerDidHideSearchResultsTableView(platform::ui::SearchDisplayController&,
                                                            platform::ui::TableView& results) override;
  void searchDisplayControllerWillEndSearch(platform::ui::SearchDisplayController&) override;
  platform::ui::View* bottomBar() const { return bottom_bar_.get(); }

  // fileassistant::TransferScreen
  std::shared_ptr<ConvRecord> shownRecord(int32_t msgId) override;
  void recordChanged(const ConvRecord& record) override;
  void transferProgress(int32_t msgId, double fraction) override;
  void fileExpired(const std::string& key) override;
  void askDownloadOnMobileData(const ConvRecord& record) override;
  void transferFailed(int32_t msgId, const std::string& message) override;

 private:
  bool isResults(const platform::ui::TableView& table) const;
  std::vector<std::shared_ptr<ConvRecord>>& shownList() { return isSearchState() ? search_results_ : item_array_; }
  platform::ui::TableView& shownTable();
  void refreshRecord(ConvRecord& record);
  void refreshBottomBar();
  void reloadTables();
  void updateFooter();
  void handOver();
  void uploadFilesFinished();
  void showNotice(const std::string& text);

  std::shared_ptr<platform::ui::TableView> table_;
  std::shared_ptr<platform::ui::SearchBar> search_bar_;
  std::unique_ptr<platform::ui::SearchDisplayController> search_;
  std::unique_ptr<platform::SerialQueue> search_queue_;
  std::shared_ptr<platform::ui::View> bottom_bar_;
  std::shared_ptr<platform::ui::Label> summary_label_;
  std::shared_ptr<platform::ui::Button> send_button_;
  std::unique_ptr<fileassistant::TransferService> transfers_;
  std::vector<std::shared_ptr<ConvRecord>> item_array_;
  std::vector<std::shared_ptr<ConvRecord>> search_results_;
  std::vector<std::shared_ptr<ConvRecord>> choose_results_;
  std::string search_str_;
  int total_count_ = 0;
  int64_t all_file_size_ = 0;
  bool is_loading_ = false;
  bool sending_ = false;
  int previewFileIndex_ = -1;
};
