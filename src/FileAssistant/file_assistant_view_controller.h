// The file assistant: the file messages of all conversations, newest first,
// ten at a time, each with its name and size, time, where it came from and
// its transfer state, and one action button (download, open, stop).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FileAssistant/transfer/transfer_service.h"
#include "platform/dispatch_queue.h"
#include "platform/run_loop.h"
#include "platform/ui/search_display_controller.h"
#include "platform/ui/table_view.h"
#include "util/ui/BaseViewController.h"

class FileAssistantViewController : public BaseViewController,
                                    public platform::ui::TableViewDataSource,
                                    public platform::ui::TableViewDelegate,
                                    public platform::ui::SearchBarDelegate,
                                    public platform::ui::SearchDisplayDelegate,
                                    public fileassistant::TransferScreen {
 public:
  // Row subviews by tag.
  static constexpr int kExpiredLabelTag = 113;
  static constexpr int kTimeLabelTag = 114;
  static constexpr int kSourceLabelTag = 115;
  static constexpr int kActionButtonTag = 116;
  static constexpr int kProgressViewTag = 118;
  static constexpr int kSelectButtonTag = 117;
  // Buttons of the edit mode's bottom bar.
  static constexpr int kBarDownloadTag = 117;
  static constexpr int kBarForwardTag = 118;
  static constexpr int kBarDeleteTag = 119;
  static constexpr const char* kRefreshNotification = "FILE_ASSISTANT_REFRESH";
  static constexpr int kPageSize = 10;
  static constexpr double kRowHeight = 64;
  // The long-press menu shows this long after the screen took the first
  // responder.
  static constexpr double kCopyMenuDelaySeconds = 0.05;

  FileAssistantViewController();
  ~FileAssistantViewController() override;

  // Shared with the file message picker: a notice over the screen's view
  // that goes by itself, and the question before a download on mobile data, which calls
  // `confirmed` on yes.
  static void showNotice(platform::ui::View& over, const void* screen, const std::string& text);
  static void askBeforeMobileDownload(const ConvRecord& record, std::function<void()> confirmed);

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // Paging: the next page of the store's file records.
  void getFileConvRecords();
  void clickOnDownLoadButton(int row, bool inResults = false);

  int tableViewNumberOfRowsInSection(platform::ui::TableView&, int) override;
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                                platform::ui::IndexPath) override;
  double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override {
    return kRowHeight;
  }
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override;
  void scrollViewDidScroll(platform::ui::ScrollView&) override;

  // Search by file name or conversation title (2 characters or more).
  bool searchBarShouldBeginEditing(platform::ui::SearchBar&) override;
  void searchBarTextDidChange(platform::ui::SearchBar&, const std::string& text) override;
  void searchBarSearchButtonClicked(platform::ui::SearchBar&) override;
  void searchDisplayControllerWillBeginSearch(platform::ui::SearchDisplayController&) override;
  void searchDisplayControllerWillShowSearchResultsTableView(platform::ui::SearchDisplayController&,
                                                            platform::ui::TableView&) override;
  void searchDisplayControllerWillEndSearch(platform::ui::SearchDisplayController&) override;
  void searchDisplayControllerDidEndSearch(platform::ui::SearchDisplayController&) override;
  void searchOrg();
  bool isSearchState() const { return is_search_; }
  const std::vector<std::shared_ptr<ConvRecord>>& searchResults() const { return search_results_; }
  platform::ui::SearchDisplayController* searchDisplay() { return search_.get(); }

  // Edit mode: choose rows, then download or delete them all.
  void addButtonPressed();
  void clickOnSelectButton(int row);
  void clickOnBottomNavibarBtn(int tag);
  void downloadAction();
  void deleteAction();
  // The chosen files that are not expired go to the forward picker.
  void openRecentContacts();
  // After a forward: edit mode and search end, the list loads again on the
  // next appearance.
  void refreshFileList();
  std::string getChooseResultsDownloadTotalSize() const;
  bool isEditing() const { return editing_; }
  platform::ui::Button* editButton() const { return add_button_.get(); }
  platform::ui::View* bottomBar() const { return bottom_navibar_.get(); }
  const std::vector<std::shared_ptr<ConvRecord>>& chooseResults() const { return choose_results_; }

  // The long-press menu of a row: delete, download.
  void prepareToShowCopyMenu(platform::ui::TableView& table, platform::ui::Point p);
  // The menu of the pressed row (of the results or the list), beside the
  // press's height in the table.
  void showCopyMenu(bool inResults, int row, double pointY);
  // The long-pressed record's id while its menu is pending or shown, and
  // its row in the table in use.
  const std::string& editMsgId() const { return edit_msg_id_; }
  int editRow() const { return edit_row_; }
  // The row of the file last opened in the viewer.
  int previewFileIndex() const { return preview_file_index_; }
  void deleteFileAction();
  void forwardFileAction();
  void downloadFileAction();

  // fileassistant::TransferScreen
  std::shared_ptr<ConvRecord> shownRecord(int32_t msgId) override;
  void recordChanged(const ConvRecord& record) override;
  void transferProgress(int32_t msgId, double fraction) override;
  void fileExpired(const std::string& key) override;
  void askDownloadOnMobileData(const ConvRecord& record) override;
  void transferFailed(int32_t msgId, const std::string& message) override;

  const std::vector<std::shared_ptr<ConvRecord>>& itemArray() const { return item_array_; }
  int totalCount() const { return total_count_; }

  // The look of a row for a record's state.
  static void configureFileResumeDownOrUpLoadSateLabelCell(platform::ui::TableViewCell& cell,
                                                            const ConvRecord& record, bool editState);
  // Derives isFileExists and download_flag from the receive folder and the
  // stored download row.
  static void setFileState(ConvRecord& record);

 private:
  // setFileState, then the state of the record's running transfer.
  void takeOverFileState(ConvRecord& record) const;
  int indexOfMsgId(int32_t msgId) const;
  bool isResults(const platform::ui::TableView& table) const;
  std::vector<std::shared_ptr<ConvRecord>>& listFor(bool inResults) {
    return inResults ? search_results_ : item_array_;
  }
  void reloadTables();
  void updateFooter();
  void markMenuRow(bool inResults, int row, bool marked);
  void hideRowMenu();
  void showNotice(const std::string& text);

  std::shared_ptr<platform::ui::TableView> org_table_;
  std::shared_ptr<platform::ui::Label> footer_label_;
  std::vector<std::shared_ptr<ConvRecord>> item_array_;
  std::vector<std::shared_ptr<ConvRecord>> search_results_;
  std::shared_ptr<platform::ui::SearchBar> search_bar_;
  std::unique_ptr<platform::ui::SearchDisplayController> search_;
  // The search query's queue; its end waits for a query under way.
  std::unique_ptr<platform::SerialQueue> search_queue_;
  std::string search_str_;
  bool is_search_ = false;
  std::shared_ptr<ConvRecord> edit_record_;  // the long-pressed record
  std::string edit_msg_id_;
  int edit_row_ = -1;
  int preview_file_index_ = -1;
  platform::Cancelable pending_menu_;
  void deleteRecords(const std::vector<std::shared_ptr<ConvRecord>>& records);
  void endEditing();
  bool editing_ = false;
  std::vector<std::shared_ptr<ConvRecord>> choose_results_;
  std::shared_ptr<platform::ui::Button> add_button_;
  std::shared_ptr<platform::ui::View> bottom_navibar_;
  std::unique_ptr<fileassistant::TransferService> transfers_;
  int total_count_ = 0;
  bool is_loading_ = false;
};
