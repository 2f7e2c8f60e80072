// The page on which the user picks one of "我的文档" (the documents the user
// shares) for a task's attachments and hands it back to the opener; a
// document whose package is not on the device is downloaded again first.
// Opened with "openSelectType" 4 it picks one of the shared folders instead.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "NetWorks/providers/document_providers.h"
#include "office/tasks/select_member_delegate.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/table_view.h"
#include "shell/qz_list_view_controller.h"

class FileInfoCell;

class SelectDocumentListViewController : public QZListViewController,
                                         public SelectDocumentTarget,
                                         public platform::ui::TableViewDataSource,
                                         public platform::ui::TableViewDelegate,
                                         public platform::ui::AlertViewDelegate {
 public:
  SelectDocumentListViewController(const std::string& url, const shell::Query& query)
      : QZListViewController(url, query) {}
  ~SelectDocumentListViewController() override;

  void viewDidLoad() override;
  std::string emptyTitle() const override { return "暂无文档"; }
  void setDocumentChosen(std::function<void(const nlohmann::json&)> chosen) override { chosen_ = std::move(chosen); }
  // A picked document when "getDocumentInfo" is false: the path of the
  // package's copy under the home's tmp folder and the document id.
  void setTitleSent(std::function<void(const std::string& path, const std::string& documentId)> sent) {
    sendTitleDocumentID_ = std::move(sent);
  }
  // A picked folder (type 4): its id.
  void setFolderChosen(std::function<void(const std::string& fileDoumentID)> chosen) { sendValue_ = std::move(chosen); }
  // Back: closes the page without a choice.
  void dismissWithoutChoice();
  void querySuccessed(DataProvider* provider) override;

  int tableViewNumberOfRowsInSection(platform::ui::TableView&, int) override;
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                                platform::ui::IndexPath ip) override;
  double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override { return 65; }
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) override;
  void alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, int index) override;

  int selectType = 0;
  bool getDocumentInfo = false;
  std::shared_ptr<DocumentListDataProvider> documentListDataProvider;
  std::shared_ptr<FileDocumentDataProvider> dataProvider;
  std::shared_ptr<platform::ui::TableView> tableView;
  std::shared_ptr<FileInfoCell> selectCell;

 private:
  std::string param(const std::string& key) const;
  std::vector<networks::ObjectPtr> shownRows() const;
  std::function<void(const nlohmann::json&)> chosen_;
  std::function<void(const std::string&, const std::string&)> sendTitleDocumentID_;
  std::function<void(const std::string&)> sendValue_;
  networks::ObjectPtr selected_;
  std::shared_ptr<platform::ui::AlertView> redownloadAlert_;
};
