// The project list: the user's fixed or new projects, chosen by a
// two-button segment, each row with its name, person in charge, end day
// and a progress bar that turns red when the project is at risk. A tap
// opens the project's details; swiping a row offers "编辑" (the edit form)
// and "删除" (the row leaves this list on this device). Accounts that may
// create projects get an add button that opens the new-project form,
// whose success reloads the list from the server.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "NetWorks/providers/project_providers.h"
#include "Utils/controls/segment_controller.h"
#include "office/projects/project_pull_view.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/button.h"
#include "platform/ui/progress_view.h"
#include "platform/ui/table_view.h"
#include "platform/ui/table_view_cell.h"
#include "shell/qz_list_view_controller.h"

class ProjectListCell : public platform::ui::TableViewCell {
 public:
  ProjectListCell();
  void setProjectName(const std::string& text);
  void setEndTime(const std::string& text);
  void setPersonliable(const std::string& text);
  // The bar shows the time progress, red when the project is at risk.
  void setProgressTaskProgress(double timeProgress, double taskProgress);
  // The swipe buttons ("编辑", "删除") show while the row is swiped open.
  void showUtilityButtons(bool shown);
  void setShowingDeleteConfirmation(bool shown) override;
  void layoutSubviews() override;

  std::shared_ptr<platform::ui::Label> projectNameLabel, endTimeLabel, personablyLabel;
  std::shared_ptr<platform::ui::ProgressView> progressView;
  std::shared_ptr<platform::ui::Button> editButton, deleteButton;
  std::string projectName, endTime, personliable;
};

// What the new-project form tells the list that opened it.
class NewProjectViewControllerDelegate {
 public:
  virtual ~NewProjectViewControllerDelegate() = default;
  virtual void newProjectSucceedProjectType(platform::ui::ViewController& form, int32_t projectType) = 0;
};

class ProjectViewController : public QZListViewController,
                              public platform::ui::TableViewDataSource,
                              public platform::ui::TableViewDelegate,
                              public NewProjectViewControllerDelegate {
 public:
  ProjectViewController(const std::string& url, const shell::Query& query) : QZListViewController(url, query) {}
  ~ProjectViewController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  std::string emptyTitle() const override;
  void customStartRefresh() override;
  void netRequestBegin(DataProvider* provider) override;
  void querySuccessed(DataProvider* provider) override;
  void netRequestFailed(DataProvider* provider) override;
  void newProjectSucceedProjectType(platform::ui::ViewController& form, int32_t projectType) override;

  // The segment's choice: 0 fixed projects (type 1), 1 new projects (type 3).
  void segmentChosen(int index);
  void addProduct();
  // The swipe buttons of a row: 0 edit, 1 delete (after the question).
  void swipeButtonTriggered(int section, int index);

  int numberOfSectionsInTableView(platform::ui::TableView&) override;
  int tableViewNumberOfRowsInSection(platform::ui::TableView&, int) override { return 1; }
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                                platform::ui::IndexPath ip) override;
  double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override { return 60; }
  double tableViewHeightForHeaderInSection(platform::ui::TableView&, int section) override {
    return section == 0 ? 0 : 10;
  }
  std::shared_ptr<platform::ui::View> tableViewViewForHeaderInSection(platform::ui::TableView&, int) override;
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) override;
  std::string tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(platform::ui::TableView&,
                                                                         platform::ui::IndexPath) override {
    return "删除";
  }
  void tableViewCommitEditingStyleForRowAtIndexPath(platform::ui::TableView&, platform::ui::TableViewCellEditingStyle,
                                                    platform::ui::IndexPath ip) override;

  int32_t projectType = 1;
  bool isReFreshProjectList = false;
  std::shared_ptr<GetProjectDataProvider> getProjectDataProvider;
  // The add button, on the tab container's navigation bar while the list
  // shows (accounts that may create projects only).
  std::shared_ptr<platform::ui::Button> rightBtn;
  std::shared_ptr<platform::ui::TableView> tableview;
  std::shared_ptr<SegmentedButton> segmentBtn;
  std::shared_ptr<platform::ui::View> segmentBg;
  // The drawn pull-to-refresh header and load-more footer of the table.
  std::unique_ptr<office::ProjectPullView> pullView;

 private:
  void initRightItem();
  // The page whose navigation item the bar shows: the tab container.
  platform::ui::ViewController* barOwner();
  platform::ui::BarButtonItemPtr rightItem_;
  void deleteProjectInSection(int section);
  void showSwipeButtonsOf(std::optional<int> section);
};

namespace office {
// The row of a project list: name, person, end day "yyyy.MM.dd" and the
// rounded time progress with the bar's colour.
void fillProjectListCell(ProjectListCell& cell, const networks::ManagedObject& project);
// The address of a project's page ("ProjectDetailsViewController" or
// "EditProjectViewController") with the pairs "ID" and "TaskName".
std::string projectPageUrl(const std::string& page, const networks::ManagedObject& project);
}  // namespace office
