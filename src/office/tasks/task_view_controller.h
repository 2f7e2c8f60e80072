// The task board, the first tab of the project module: the signed-in
// user's tasks in segments ("我的任务", "已分配", "已关注"), "我的任务"
// grouped by due day with overdue tasks first and completed ones last.
// A row opens the task's details; the add button opens the task form.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "NetWorks/providers/task_list_providers.h"
#include "Utils/controls/segment_controller.h"
#include "office/projects/project_pull_view.h"
#include "office/tasks/new_task_delegate.h"
#include "office/tasks/task_board_groups.h"
#include "platform/ui/button.h"
#include "platform/ui/table_view.h"
#include "shell/qz_list_view_controller.h"

class TaskCell;

class TaskViewController : public QZListViewController,
                           public platform::ui::TableViewDataSource,
                           public platform::ui::TableViewDelegate,
                           public NewTaskViewControllerDelegate {
 public:
  static constexpr const char* kPageSize = "10";
  static constexpr double kRowHeight = 80;
  // The table is the screen's height less the bars and the segment strip.
  static constexpr double kTableHeightInsetPoints = 156;
  // The page's height on screens shorter than the tall one.
  static constexpr double kShortScreenViewHeightPoints = 416;

  TaskViewController(const std::string& url, const shell::Query& query);
  ~TaskViewController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // Builds the segments for a permission type and presses the first one.
  void quanxian(int32_t permissionType);
  // The segment pressed: index into the segments shown.
  void segmentPressed(int index);
  // The task form made a task: "我的任务" is loaded again from the server.
  void newTaskSucceed();
  void newTaskSucceed(NewTaskViewController&) override { newTaskSucceed(); }
  void addProduct();
  // Regroups "我的任务" from the provider's rows.
  void paseAllData();

  std::string emptyTitle() const override;
  void netRequestBegin(DataProvider* provider) override;
  void querySuccessed(DataProvider* provider) override;
  void netRequestFailed(DataProvider* provider) override;

  int numberOfSectionsInTableView(platform::ui::TableView&) override;
  int tableViewNumberOfRowsInSection(platform::ui::TableView&, int section) override;
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                                platform::ui::IndexPath ip) override;
  double tableViewHeightForHeaderInSection(platform::ui::TableView&, int section) override;
  std::shared_ptr<platform::ui::View> tableViewViewForHeaderInSection(platform::ui::TableView&, int section) override;
  std::string tableViewTitleForHeaderInSection(platform::ui::TableView&, int section) override;
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) override;

  // The row shown at a place of the table (nullptr outside it).
  networks::ObjectPtr rowAt(platform::ui::IndexPath ip) const;
  // Fills a cell from a task row, as the board shows it.
  static void fillCell(TaskCell& cell, const networks::ManagedObject& row, uint32_t taskType);

  uint32_t taskType = 0;
  std::shared_ptr<TaskListDataProvider> taskListDataProvider;
  bool isRefreshTaskList = false;
  // The groups name the provider's rows (office::rowIn finds them there).
  std::map<std::string, std::vector<office::TaskRowRef>> data;
  std::vector<std::string> taskAllKeys;
  std::shared_ptr<platform::ui::TableView> tableView;
  // The drawn pull-to-refresh header and load-more footer over the table.
  std::unique_ptr<office::ProjectPullView> pullView;
  std::shared_ptr<SegmentedButton> segmentBtn;
  std::shared_ptr<platform::ui::View> segmentBg;
  std::shared_ptr<platform::ui::View> lineView;
  std::shared_ptr<platform::ui::Button> rightBtn;
  std::vector<std::string> segmentTitles;

 private:
  platform::ui::ViewController* barOwner();
  platform::ui::BarButtonItemPtr rightItem_;
};
