// The local-file screen: the documents kept in the user's receive folder,
// newest first, from which the user picks several to send into the open
// conversation. A row tap previews the file; its select button chooses it,
// unless it is larger than the largest file that may be sent. The bottom
// bar shows the total size and the send button with the count.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/preview_controller.h"
#include "platform/ui/table_view.h"
#include "util/ui/BaseViewController.h"

class LocaLFilesViewController;

// One file of the list.
struct LocalFileRow {
  std::string fileName;      // the name inside the receive folder, unchanged
  std::string fileFullPath;  // the receive folder's path with the name
  bool isSelected = false;
  int32_t fileSize = 0;
  std::string fileCreateDate;  // "yyyy-MM-dd HH:mm:ss"
};

class LocaLFilesViewControllerDelegate {
 public:
  virtual ~LocaLFilesViewControllerDelegate() = default;
  // The chosen rows in display order; the receiver copies what it keeps.
  virtual void locaLFilesViewControllerClickOnBackBtnWithSelectFiles(LocaLFilesViewController& screen,
                                                                    const std::vector<LocalFileRow>& files) = 0;
};

class LocaLFilesViewController : public BaseViewController,
                                 public platform::ui::TableViewDataSource,
                                 public platform::ui::TableViewDelegate,
                                 public platform::ui::PreviewControllerDataSource,
                                 public platform::ui::PreviewControllerDelegate {
 public:
  static constexpr double kRowHeight = 44;
  static constexpr const char* kUploadFilesFinished = "UploadFilesFinished";

  LocaLFilesViewController();
  ~LocaLFilesViewController() override;

  void setLocaLFilesDelegate(LocaLFilesViewControllerDelegate* d) { delegate_ = d; }
  LocaLFilesViewControllerDelegate* locaLFilesDelegate() const { return delegate_; }
  const std::vector<LocalFileRow>& dirArray() const { return dir_array_; }
  void setDirArray(std::vector<LocalFileRow> rows) { dir_array_ = std::move(rows); }
  const std::vector<LocalFileRow>& delectedArr() const { return delected_arr_; }
  int64_t allFileSize() const { return all_file_size_; }
  platform::ui::Button* sendButton() const { return send_button_.get(); }
  platform::ui::Label* sendLab() const { return send_lab_.get(); }
  platform::ui::TableView* readTable() const { return read_table_.get(); }

  void viewDidLoad() override;
  void backButtonPressed();
  void clickOnSendBtn();
  void selectAction(int row);
  void reFreshSelectState();
  void uploadFilesFinished();
  static std::string stringFromDate(int64_t millis);
  // The rows of a folder: names with a "_", newest first.
  static std::vector<LocalFileRow> rowsOfFolder(const std::string& folder);

  // TableView
  int tableViewNumberOfRowsInSection(platform::ui::TableView&, int) override;
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                                platform::ui::IndexPath) override;
  double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override {
    return kRowHeight;
  }
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override;

  // Preview
  int numberOfPreviewItemsInPreviewController(platform::ui::PreviewController&) override;
  platform::ui::PreviewItemPtr previewControllerPreviewItemAtIndex(platform::ui::PreviewController&,
                                                                   int index) override;
  void previewControllerDidDismiss(platform::ui::PreviewController&) override;

 private:
  void handOver();

  LocaLFilesViewControllerDelegate* delegate_ = nullptr;  // not owned
  std::vector<LocalFileRow> dir_array_;
  std::vector<LocalFileRow> delected_arr_;
  int64_t all_file_size_ = 0;
  std::shared_ptr<platform::ui::TableView> read_table_;
  std::shared_ptr<platform::ui::Label> send_lab_;
  std::shared_ptr<platform::ui::Button> send_button_;
};
