// The older member picker, opened by the older organisation screen for a
// new chat: one table with the types section (recent groups and recent
// contacts, opened in place) above the organisation tree, a search that
// runs 0.3 s after the last keystroke, check marks on departments, the
// recent contacts and groups, and the strip of chosen people with the
// confirm button. One chosen person opens a single chat, two or more a
// group chat screen of the picker's own (no request goes to the server
// from here). The user is the one existing member; chosen people never
// exceed the group-size limit, on any road.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "org/directory_tree.h"
#include "org/search_delay.h"
#include "platform/run_loop.h"
#include "platform/ui/bars.h"
#include "platform/ui/button.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view_controller.h"
#include "session/directory/directory_memory.h"
#include "store/directory/org_dao.h"

namespace conv {
class OpenableChat;
}  // namespace conv

class ChooseMemberViewController : public platform::ui::ViewController,
                                   public platform::ui::TableViewDataSource,
                                   public platform::ui::TableViewDelegate,
                                   public platform::ui::SearchBarDelegate {
 public:
  using TypeItem = OrgDAO::PickerNode;  // a type or group row, or a person

  static constexpr double kSearchDelaySeconds = 0.3;
  static constexpr double kStripWidthPoints = 260;

  ChooseMemberViewController() = default;
  ~ChooseMemberViewController() override;

  void setTypeTag(int32_t tag) { type_tag_ = tag; }
  int32_t typeTag() const { return type_tag_; }

  // The screen's own view: a touch that reaches it (past the table and the
  // strip) takes the keyboard from the search field.
  void loadView() override;
  void touchesBegan();
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  const std::vector<org::DirItem>& itemArray() const { return item_array_; }
  const std::vector<TypeItem>& typeArray() const { return type_array_; }
  const std::vector<std::shared_ptr<Emp>>& nowSelectedEmpArray() const { return now_selected_; }
  const std::vector<std::shared_ptr<Emp>>& oldEmpIdArray() const { return old_emps_; }
  bool isSearch() const { return is_search_; }
  int maxGroupNum() const { return max_group_num_; }
  platform::ui::TableView& organizationalTable() { return *table_; }
  platform::ui::SearchBar& searchBar() { return *search_bar_; }
  platform::ui::Button& addButton() { return *add_button_; }
  platform::ui::ScrollView& bottomScrollview() { return *bottom_scrollview_; }
  const std::shared_ptr<conv::OpenableChat>& talkSession() const { return talk_session_; }

  // Actions.
  void backButtonPressed();
  void addButtonPressed();
  void iconbuttonAction(size_t index);
  // The select buttons of the row at `row` of the organisation list (or
  // the results) and of the types list.
  void selectAction(size_t row);
  void selectTypeAction(size_t row);
  void getRootItem();
  // The two type rows (recent contacts, groups), closed and unchecked.
  void loadTypeRows();

  // TableViewDataSource / TableViewDelegate.
  int numberOfSectionsInTableView(platform::ui::TableView& table) override;
  int tableViewNumberOfRowsInSection(platform::ui::TableView& table, int section) override;
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                              platform::ui::IndexPath ip) override;
  bool tableViewCanEditRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override { return false; }
  double tableViewHeightForRowAtIndexPath(platform::ui::TableView& table, platform::ui::IndexPath ip) override;
  int tableViewIndentationLevelForRowAtIndexPath(platform::ui::TableView& table, platform::ui::IndexPath ip) override;
  double tableViewHeightForHeaderInSection(platform::ui::TableView& table, int section) override;
  std::shared_ptr<platform::ui::View> tableViewViewForHeaderInSection(platform::ui::TableView& table,
                                                                      int section) override;
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table, platform::ui::IndexPath ip) override;
  // The rows are chosen, never deleted.
  platform::ui::TableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(platform::ui::TableView&,
                                                                                platform::ui::IndexPath) override {
    return platform::ui::TableViewCellEditingStyle::None;
  }
  // A drag of the table takes the keyboard from the search bar.
  void scrollViewDidEndDraggingWillDecelerate(platform::ui::ScrollView&, bool willDecelerate) override;

  // SearchBarDelegate.
  bool searchBarShouldBeginEditing(platform::ui::SearchBar&) override { return true; }
  void searchBarTextDidChange(platform::ui::SearchBar& bar, const std::string& text) override;
  void searchBarSearchButtonClicked(platform::ui::SearchBar& bar) override;

 private:
  bool isTypesSection(int section) const { return !is_search_ && section == 0; }
  bool isExisting(int32_t empId) const { return old_emp_dic_.count(std::to_string(empId)) > 0; }
  size_t roomLeft() const;
  bool needShowAlert();
  void showGroupNumExceedAlert();
  // Whether the person may join the choice by a check mark.
  bool mayJoin(const Emp& emp) const;
  void tapDept(size_t index);
  void tapType(size_t index);
  void tapPerson(const std::shared_ptr<Emp>& emp);
  void closeRun(std::vector<org::DirItem>& rows, size_t index);
  void selectByEmployeeStatus(int32_t empId, bool status);
  void setEmpAndSelected(int32_t empId, bool status);
  void updateNowSelectedEmp(const std::shared_ptr<Emp>& emp);
  void selectByDeptStatus(int32_t deptId, bool status);
  void selectMembersStatus(const OrgDAO::EmpNodes& members, bool status);
  void bottomScrollviewShow();
  void handleCmd(int cmdId);
  void searchOrg();
  void openPersonInfo(const std::string& empId);

  int32_t type_tag_ = 0;
  std::vector<org::DirItem> item_array_;
  std::vector<TypeItem> type_array_;
  store::EmpList employee_array_;
  std::vector<std::shared_ptr<Emp>> now_selected_;
  std::vector<std::shared_ptr<Emp>> old_emps_;
  std::unordered_map<std::string, std::shared_ptr<Emp>> old_emp_dic_;
  bool is_search_ = false;
  bool is_detail_action_ = false;
  bool need_unselect_emp_ = false;
  int max_group_num_ = 80;
  std::string search_str_;
  // The same text, for the search task running off the main thread.
  std::shared_ptr<org::SearchText> current_search_ = std::make_shared<org::SearchText>();
  org::SearchDelay search_delay_{kSearchDelaySeconds};
  std::shared_ptr<conv::OpenableChat> talk_session_;
  std::shared_ptr<platform::ui::ScrollView> change_scrollview_;
  std::shared_ptr<platform::ui::SearchBar> search_bar_;
  std::shared_ptr<platform::ui::TableView> table_;
  std::shared_ptr<platform::ui::View> bottom_bar_;
  std::shared_ptr<platform::ui::ScrollView> bottom_scrollview_;
  std::shared_ptr<platform::ui::Button> add_button_;
  // The directory whose marks this picker sets, held so that it is still
  // there to clear them.
  std::shared_ptr<session::ConnDirectory> directory_ = session::connDirectory();
};
