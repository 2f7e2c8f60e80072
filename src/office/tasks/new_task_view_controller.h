// The task form: a new task's name, description, start and node days,
// project, the people of its three roles and its attachments. Mode 0 (the
// board) and mode 2 (a project's details, the project given) send the task
// to the portal; mode 1 (the new-project form) hands it back as JSON text
// without sending it; mode 3 (task details) shows an existing task
// read-only.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "NetWorks/providers/project_providers.h"
#include "office/projects/project_pickers.h"
#include "office/tasks/new_task_delegate.h"
#include "office/tasks/new_task_info.h"
#include "office/tasks/select_member_delegate.h"
#include "office/tasks/selected_person_cell.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/label.h"
#include "platform/ui/pickers.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_view.h"
#include "shell/hud.h"
#include "shell/qz_view_controller.h"

class NewTaskViewController : public QZViewController,
                              public SelectMemberDelegate,
                              public SelectedPersonCellDelegate,
                              public ProjectViewBelongToControllerDelegate,
                              public platform::ui::TableViewDataSource,
                              public platform::ui::TableViewDelegate,
                              public platform::ui::TextViewDelegate,
                              public platform::ui::ActionSheetDelegate {
 public:
  NewTaskViewController(const std::string& url, const shell::Query& query) : QZViewController(url, query) {}
  ~NewTaskViewController() override;

  void viewDidLoad() override;

  // The URL's pairs and the query: mode, people, project and attachment.
  void parseData();
  // The footer's "添加": check, then send or hand back.
  void addAction();
  // Back: read-only pops; an editable form asks "是否放弃添加任务?" first.
  void backAction();
  // Opens the date sheet of row 2 (start) or row 3 (node day).
  void openDateSheet(bool start);
  // Presents the member picker for a role.
  void openMemberPicker(int role);
  void openProjectPicker();
  // The add row of the attachments: the document list.
  void MyCellAddItem();
  void MyCellDeleteItem(size_t index);
  // A document chosen in the document list; one already attached is ignored.
  void getDocuemntInfoWithModel(const nlohmann::json& document);

  // Member picker.
  void selectMenbersGridViewType(const std::vector<nlohmann::json>& members, int gridViewType) override;
  std::vector<nlohmann::json> selectedMembersWithGridViewType(int gridViewType) override;
  // Member cell: a person's delete badge, the add button.
  void gridViewDidOperatorGridViewDelegateIndex(SelectedPersonCell& cell, MyGridView& grid, size_t index) override;
  void gridViewDidAdd(SelectedPersonCell& cell) override;
  // Project picker.
  void selectedProjectEntit(platform::ui::ViewController& picker, const networks::ObjectPtr& project) override;

  int numberOfSectionsInTableView(platform::ui::TableView&) override { return 5; }
  int tableViewNumberOfRowsInSection(platform::ui::TableView&, int section) override;
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                                platform::ui::IndexPath ip) override;
  double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) override;
  double tableViewHeightForHeaderInSection(platform::ui::TableView&, int) override { return 10; }
  std::shared_ptr<platform::ui::View> tableViewViewForHeaderInSection(platform::ui::TableView&, int) override;
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) override;
  bool tableViewCanEditRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override { return false; }

  void textViewDidBeginEditing(platform::ui::TextView& tv) override;
  void textViewDidEndEditing(platform::ui::TextView& tv) override;
  void actionSheetClickedButtonAtIndex(platform::ui::ActionSheet& sheet, int index) override;
  // The 10-point section headers scroll away with the rows: the top inset
  // follows the offset down to -10.
  void scrollViewDidScroll(platform::ui::ScrollView& scroll) override;

  // The draft the form holds now.
  office::TaskDraft draft() const;
  const std::vector<office::TaskPerson>& members(int role) const { return members_.at(static_cast<size_t>(role - 1)); }
  bool isEditable() const { return !readOnly; }
  std::string overlayText() const { return overlay_ && overlay_->isShown() ? overlay_->text() : ""; }
  // Where an attachment of a read-only task is fetched from: its address
  // with the task-form server's page prefix cut off.
  static std::string taskFormPagePrefix();

  unsigned mode = 0;
  bool readOnly = false;
  std::weak_ptr<NewTaskViewControllerDelegate> delegate;
  // "taskName", "taskDes", the two days ("pickerIdentify_2", "_3").
  std::string taskName, taskDes, beginText, endText;
  // The chosen project ("TaskName"): its id and name.
  std::optional<std::pair<std::string, std::string>> project;
  // {"title", "documentID", "downloadURL"} in the order attached.
  std::vector<nlohmann::json> files;

  std::shared_ptr<platform::ui::TableView> tableView;
  std::shared_ptr<platform::ui::TextView> nameTextView, desTextView;
  std::shared_ptr<platform::ui::Label> beginLabel, endLabel, projectLabel;
  std::shared_ptr<platform::ui::Button> addButton;

 private:
  bool sendsTask() const { return mode == 0 || mode == 2; }
  bool showsProjectRow() const { return mode == 0 || mode == 3; }
  void showPlainAlert(const std::string& title, const std::string& message, std::function<void()> then = {});
  void refreshValues();
  void send(nlohmann::json info);
  void sendFailed();
  void openAttachment(const nlohmann::json& file);
  std::string urlParam(const std::string& key) const;
  std::array<std::vector<office::TaskPerson>, 3> members_;
  std::shared_ptr<shell::ProgressOverlay> overlay_;
  std::shared_ptr<class CustomActionSheet> dateSheet_;
  std::shared_ptr<platform::ui::DatePicker> datePicker_;
  bool dateSheetIsStart_ = false;
  bool sending_ = false;
};
