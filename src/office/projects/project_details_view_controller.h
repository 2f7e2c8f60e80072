// One project: a header with its type, risk grade, time progress, task
// counts, person in charge and dates, and below it four segments of the
// project's tasks (all, due this week, overdue, done), each a paged list.
// All tasks are grouped by their due day ("今天", "明天", or the date),
// days ascending. A tap opens the task's details; accounts that may add
// tasks get an add button that opens the task form for this project.
#pragma once

#include "office/tasks/new_task_delegate.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "NetWorks/providers/project_providers.h"
#include "NetWorks/providers/task_list_providers.h"
#include "Utils/controls/segment_controller.h"
#include "office/projects/one_of_task_cell.h"
#include "office/projects/project_pull_view.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/progress_view.h"
#include "platform/ui/table_view.h"
#include "platform/ui/table_view_cell.h"
#include "shell/qz_list_view_controller.h"

class ProjectDetailsTopView : public platform::ui::View {
 public:
  // Covered by the list below its first two rows and the toggle (the top 64
  // points stay in view) until the toggle uncovers all of it.
  static constexpr double kHeight = 196;
  ProjectDetailsTopView();

  void setProjectType(const std::string& text);
  void setTaskTotal(const std::string& text);
  void setTaskCompleted(const std::string& text);
  void setTaskOverdue(const std::string& text);
  void setTaskUnderway(const std::string& text);
  void setPersonInCharge(const std::string& text);
  void setStartTime(const std::string& text);
  void setEndTime(const std::string& text);
  void setRiskGradeWithProgressTaskProgress(double timeProgress, double taskProgress);

  std::shared_ptr<platform::ui::Label> projectTypeLabel, riskGradeLabel, taskTotalLabel, overdueLabel,
      underwayLabel, completedLabel, personInChargeLabel, startTimeLabel, endTimeLabel, progressLabel;
  std::shared_ptr<platform::ui::Button> extendBtn;
  std::shared_ptr<platform::ui::ProgressView> progressView;
  unsigned riskGrade = 0;  // 0 low, 1 high
};

class ProjectDetailsViewController : public QZListViewController,
                                     public platform::ui::TableViewDataSource,
                                     public platform::ui::TableViewDelegate,
                                     public NewTaskViewControllerDelegate {
 public:
  ProjectDetailsViewController(const std::string& url, const shell::Query& query) : QZListViewController(url, query) {}
  ~ProjectDetailsViewController() override;

  void viewDidLoad() override;
  std::string emptyTitle() const override;
  void customStartRefresh() override;
  void netRequestBegin(DataProvider* provider) override;
  void querySuccessed(DataProvider* provider) override;
  void netRequestFailed(DataProvider* provider) override;

  void segmentChosen(int index);
  void addTask();
  void extendTopView();
  // The task form created a task in this project.
  void newTaskSucceed();
  void newTaskSucceed(NewTaskViewController&) override { newTaskSucceed(); }

  int numberOfSectionsInTableView(platform::ui::TableView&) override;
  int tableViewNumberOfRowsInSection(platform::ui::TableView&, int section) override;
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                                platform::ui::IndexPath ip) override;
  double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override { return 70; }
  double tableViewHeightForHeaderInSection(platform::ui::TableView&, int) override;
  std::shared_ptr<platform::ui::View> tableViewViewForHeaderInSection(platform::ui::TableView&, int section) override;
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) override;
  bool tableViewCanEditRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override { return false; }

  // The header's title of a day key (milliseconds of a day's start).
  static std::string dayTitle(uint64_t dayKey);

  int32_t projectTaskType = 1;
  std::map<uint64_t, std::vector<networks::ObjectPtr>> taskAllDic;
  std::vector<uint64_t> taskAllKeys;
  std::shared_ptr<ProjectDetailsDataProvider> dataProvider;
  std::shared_ptr<GetTaskFromProjectDataProvider> taskDataProvider;
  std::shared_ptr<ProjectDetailsTopView> topView;
  std::shared_ptr<SegmentedButton> segmentBtn;
  std::shared_ptr<platform::ui::View> segmentItemBg;
  std::shared_ptr<platform::ui::TableView> tableView;
  // The time line the tasks' bullets sit on, in the table's background
  // while the list has rows.
  std::shared_ptr<platform::ui::View> timeLineView;
  bool isExtent = true;
  // The drawn pull-to-refresh header and load-more footer of the table.
  std::unique_ptr<office::ProjectPullView> pullView;

 private:
  void fillHeader();
  void regroupTasks();
  void fillTaskCell(OneOfTaskCell& cell, const networks::ManagedObject& task) const;
  const networks::ObjectPtr* taskAt(platform::ui::IndexPath ip) const;
  std::shared_ptr<class ProgressOverlayHolder> overlay_;
};
