// The new-project form. It collects the type, name, description, start and
// node days, priority and the responsible members, and sends the project
// record through "m/insterProject.do"; it says a project was created only
// once the server has said so. The edit form is its twin.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "NetWorks/http/http_request.h"
#include "NetWorks/providers/project_providers.h"
#include "office/projects/priority_segment.h"
#include "office/projects/project_figures.h"
#include "office/projects/project_pickers.h"
#include "office/projects/project_view_controller.h"
#include "office/tasks/bj_grid_view.h"
#include "office/tasks/new_task_delegate.h"
#include "office/tasks/select_member_delegate.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_field.h"
#include "shell/hud.h"
#include "shell/qz_list_view_controller.h"

class NewProjectViewController : public QZListViewController,
                                 public platform::ui::TableViewDataSource,
                                 public platform::ui::TableViewDelegate,
                                 public platform::ui::ActionSheetDelegate,
                                 public platform::ui::TextFieldDelegate,
                                 public SelectFixationProjectDelegate,
                                 public SelectMemberDelegate,
                                 public BJGridViewDataSource,
                                 public BJGridViewDelegate,
                                 public NewTaskViewControllerDelegate {
 public:
  NewProjectViewController(const std::string& url, const shell::Query& query) : QZListViewController(url, query) {}
  ~NewProjectViewController() override;

  void viewDidLoad() override;
  // The back button asks first: "是否放弃创建项目".
  void askToLeave();
  bool needAddLog() const override { return false; }
  void querySuccessed(DataProvider* provider) override;
  void netRequestFailed(DataProvider* provider) override;

  // The member picker's answer: the members replace the chosen ones, every
  // later repeat of a person dropped.
  void selectMenbers(const std::vector<office::ProjectMember>& members);
  void removeMemberAtIndex(size_t index);
  // The member picker: its answer, and the members it starts with.
  void selectMenbersGridViewType(const std::vector<nlohmann::json>& members, int gridViewType) override;
  std::vector<nlohmann::json> selectedMembersWithGridViewType(int gridViewType) override;
  void addMemagers();
  // The member grid: one tile per member (avatar, name, delete badge) and
  // the add tile, which opens the member picker.
  std::optional<int> numberOfItemsInTAGridView(BJGridView&) override { return static_cast<int>(memagerArray.size()); }
  std::shared_ptr<BJGridItem> gridViewViewAtIndex(BJGridView&, int index) override;
  std::optional<platform::ui::Point> gridPoint(BJGridView&) override { return platform::ui::Point{5, 5}; }
  std::optional<int> gridItemWidth(BJGridView&) override { return 80; }
  std::optional<int> gridItemHeight(BJGridView&) override { return 80; }
  std::optional<int> columnsInTAGridView(BJGridView&) override { return 4; }
  std::optional<int> rowsInTAGridView(BJGridView&) override { return 4; }
  void gridViewDidDeletedAtIndex(BJGridView&, int index) override;
  // Tasks (accounts of permission types 3 and 4): the task form in its
  // add-to-project mode hands each one back; a row's delete removes it.
  void addTask();
  bool addNewTaskSucceedTaskInfo(NewTaskViewController& form, const std::string& taskInfo) override;
  void deleteTask(size_t index);
  // Uploads the tasks' attachments first, then creates the project; one
  // failed upload fails the creation.
  void upLoadFile();
  // The fixed-project picker's answer: its name becomes the project name.
  void selectedFixationProject(const networks::ObjectPtr& project) override;
  // A fixed project's name may be taken from the user's fixed projects:
  // the name row's "选择" opens their picker.
  void openFixationProjects();
  void createProject();
  // The draft the form holds now.
  office::ProjectDraft draft() const;

  int numberOfSectionsInTableView(platform::ui::TableView&) override { return static_cast<int>(sections_.size()); }
  int tableViewNumberOfRowsInSection(platform::ui::TableView&, int section) override;
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                                platform::ui::IndexPath ip) override;
  double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) override;
  double tableViewHeightForHeaderInSection(platform::ui::TableView&, int) override { return 10; }
  std::shared_ptr<platform::ui::View> tableViewViewForHeaderInSection(platform::ui::TableView&, int) override;
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) override;
  bool tableViewCanEditRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override { return false; }
  void actionSheetClickedButtonAtIndex(platform::ui::ActionSheet& sheet, int index) override;
  // The return key ends editing of both fields.
  bool textFieldShouldReturn(platform::ui::TextField&) override;
  // The 10-point section headers scroll away with the rows: the top inset
  // follows the offset down to -10.
  void scrollViewDidScroll(platform::ui::ScrollView& scroll) override;

  NewProjectViewControllerDelegate* delegate = nullptr;  // not owned
  int32_t projectType = 1;
  int32_t projectPriority = 3;
  std::vector<office::ProjectMember> memagerArray;
  std::shared_ptr<platform::ui::Label> projectTypeLabel, projectStartTimeLable, projectTimeLabel;
  std::shared_ptr<platform::ui::TextField> projectNameTextField, projectDescTextField;
  std::shared_ptr<PrioritySegment> prioritySegment;
  std::shared_ptr<BJGridView> bjGridView;
  std::shared_ptr<platform::ui::Button> createButton;
  std::shared_ptr<platform::ui::TableView> tableView;
  std::shared_ptr<InsertProjectDataProvider> dataProvider;
  std::shared_ptr<shell::ProgressOverlay> progressHUD;
  int64_t startDayMillis = 0;
  int64_t nodeDayMillis = 0;
  nlohmann::json allTaskArray = nlohmann::json::array();
  std::shared_ptr<platform::ui::Button> addTaskButton;
  std::shared_ptr<platform::ui::Button> fixationButton;
  // The attachment uploads under way, cancelled when the form goes.
  std::vector<std::shared_ptr<networks::HttpRequest>> networkQueue;
  // The rows of the type sheet's picker, in this order.
  const std::vector<std::string> projectTypes{"固定项目", "新增项目"};

 protected:
  enum class Row { Type, Name, Desc, Start, Node, Priority, MembersTitle, Member, Create, Risk, Progress, Counts, AddTask, Task };
  virtual bool isEditForm() const { return false; }
  // The project the form saves in place; empty for a new one.
  virtual std::string projectId() const { return {}; }
  // The project's marks, sent back as they came ("Flag", "ShowFlag").
  int32_t projectFlag = 0;
  int32_t projectShowFlag = 0;
  // Whether the fields take input now (the edit form only in edit mode).
  virtual bool editable() const { return true; }
  virtual std::string successText() const { return "项目创建成功！"; }
  // Why the form may not send now, beyond the draft's own checks ("" when it may).
  virtual std::string sendRefusal() const { return {}; }
  // Why the form holds nothing to change or send yet ("" once it does): the
  // edit form until its project's details were read.
  virtual std::string notLoadedText() const { return {}; }
  virtual void buildSections();
  void showAlert(const std::string& message, std::function<void()> then = {});
  // The "msg" of a provider's answer, when it has one.
  static std::optional<std::string> answerMessage(const DataProvider& provider);
  std::vector<std::vector<Row>> sections_;
  // Whether the account may add tasks to the project.
  virtual bool takesTasks() const;
  // Fills a status row (risk, time progress, task counts), which only the
  // edit form has.
  virtual void fillStatusRow(Row, platform::ui::TableViewCell&) {}
  // Lets the providers go when the program ends.
  virtual void releaseProviders() { dataProvider.reset(); }

 private:
  void openTypeSheet();
  void openDaySheet(bool start);
  void sendProject();
  Row rowAt(platform::ui::IndexPath ip) const;
  std::shared_ptr<class TypeSheetHolder> typeSheet_;
  size_t pendingUploads_ = 0;
  bool uploadFailed_ = false;
  bool uploadLost_ = false;
  std::shared_ptr<class DaySheetHolder> daySheet_;
};
