// The older organisation screen, reached only as the portal page
// "OrgViewController": the directory as one expandable list (at most one
// open department per level, the tapped one kept at the top), a search
// that runs 0.3 s after the last keystroke and shows employees, then
// departments, in place of the tree, and the add button that opens the
// older member picker for a new chat.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "org/directory_tree.h"
#include "org/search_delay.h"
#include "platform/run_loop.h"
#include "platform/ui/bars.h"
#include "platform/ui/button.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view_controller.h"
#include "util/ui/BaseViewController.h"

class OrgViewController : public BaseViewController,
                          public platform::ui::TableViewDataSource,
                          public platform::ui::TableViewDelegate,
                          public platform::ui::SearchBarDelegate {
 public:
  static constexpr double kDeptRowHeightPoints = 45;
  static constexpr double kEmpRowHeightPoints = 64;
  static constexpr double kSearchDelaySeconds = 0.3;

  OrgViewController() = default;
  ~OrgViewController() override;

  // Pushes the profile card of the employee on the screen's navigation
  // stack; nothing for the user's own id, an unknown id, or a person the
  // user may not see (the alert instead).
  static void openUserInfoByIdAndCurController(const std::string& empId, platform::ui::ViewController& current);

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;

  const std::vector<org::DirItem>& itemArray() const { return item_array_; }
  int searchDeptAndEmpTag() const { return search_dept_and_emp_tag_; }
  const std::string& searchStr() const { return search_str_; }
  platform::ui::TableView& orgTable() { return *org_table_; }
  platform::ui::SearchBar& searchBar() { return *search_bar_; }
  platform::ui::Button& backgroudButton() { return *backgroud_button_; }

  void addButtonPressed();
  void getRootItem();

  // TableViewDataSource / TableViewDelegate.
  int numberOfSectionsInTableView(platform::ui::TableView&) override { return 1; }
  int tableViewNumberOfRowsInSection(platform::ui::TableView& table, int section) override;
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                              platform::ui::IndexPath ip) override;
  double tableViewHeightForRowAtIndexPath(platform::ui::TableView& table, platform::ui::IndexPath ip) override;
  int tableViewIndentationLevelForRowAtIndexPath(platform::ui::TableView& table, platform::ui::IndexPath ip) override;
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table, platform::ui::IndexPath ip) override;

  // SearchBarDelegate.
  bool searchBarShouldBeginEditing(platform::ui::SearchBar& bar) override;
  // Letting go of a drag of the list puts the keyboard away.
  void scrollViewDidEndDraggingWillDecelerate(platform::ui::ScrollView&, bool willDecelerate) override;
  void searchBarTextDidChange(platform::ui::SearchBar& bar, const std::string& text) override;
  void searchBarSearchButtonClicked(platform::ui::SearchBar& bar) override;

 private:
  void tapDept(size_t index);
  void tapEmp(const std::shared_ptr<Emp>& emp);
  void searchOrg();
  void refreshOrg(int cmdId);
  void endEditing();

  std::vector<org::DirItem> item_array_;
  int search_dept_and_emp_tag_ = 0;
  std::string search_str_;
  // The text searched for now, as the search task reads it.
  std::shared_ptr<org::SearchText> current_search_ = std::make_shared<org::SearchText>();
  org::SearchDelay search_delay_{kSearchDelaySeconds};
  std::shared_ptr<platform::ui::TableView> org_table_;
  std::shared_ptr<platform::ui::SearchBar> search_bar_;
  std::shared_ptr<platform::ui::Button> backgroud_button_;
};
