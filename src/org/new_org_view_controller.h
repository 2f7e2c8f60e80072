// The contacts tab: the organisation directory one level at a time, with
// the path bar at the left edge, the groups section under the top-level
// departments at the root, presence on the employee rows, and the search
// bar above (by name, pinyin, initials or account). A department row goes
// one level down, a path button back up, an employee row opens the profile
// card (or the permission alert), a group row opens its chat.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "org/directory_tree.h"
#include "Conv/list/menu_cell_delegate.h"
#include "platform/ui/search_display_controller.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view_controller.h"
#include "util/ui/BaseViewController.h"
#include "session/presence/status_conn.h"

class Emp;

// Posted with the chat screen set up for a chat (a
// std::shared_ptr<talkSessionViewController>); the chats tab shows it.
inline constexpr const char* kBackToContactViewFromNewChoose = "BACK_TO_CONTACTVIEW_FROM_NEWCHOOSE";
// Posted by a profile card opened from the contacts tab when it starts a
// chat: the tab leaves its search.
inline constexpr const char* kBackToContactViewFromNewOrg = "BACK_TO_CONTACTVIEW_FROM_NEWORG";

class NewOrgViewController : public BaseViewController,
                             public platform::ui::TableViewDataSource,
                             public platform::ui::TableViewDelegate,
                             public platform::ui::SearchBarDelegate,
                             public platform::ui::SearchDisplayDelegate,
                             public StatusViewSource,
                             public menuCellDelegate {
 public:
  NewOrgViewController() = default;
  ~NewOrgViewController() override;

  // Opens the profile of the employee on the screen's navigation stack:
  // the own profile for the user's id, else the card (marked as opened
  // from the contacts tab or the member picker when the screen is one).
  static void openUserInfoByIdAndCurController(const std::string& empId, platform::ui::ViewController& current);

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  const std::vector<org::DirItem>& deptArray() const { return dept_array_; }
  const std::vector<org::DirItem>& itemArray() const { return item_array_; }
  const std::vector<std::shared_ptr<Emp>>& searchResults() const { return search_results_; }
  platform::ui::TableView& orgTable() { return *org_table_; }
  platform::ui::SearchBar& searchBar() { return *search_bar_; }
  platform::ui::SearchDisplayController& searchDisplay() { return *search_display_; }
  org::PathBar& pathBar() { return *path_bar_; }

  void searchCancel();
  void refreshLanguage();
  // The right bar button's action: the member picker for a new chat, at
  // the level on screen.
  void addButtonPressed();
  // A new button of 46 x 44 points on "add_ios", and what the right bar
  // button does, for a host that places its own.
  std::shared_ptr<platform::ui::Button> rightBarButton() const;
  void onRightBarButton() { addButtonPressed(); }

  // StatusViewSource.
  StatusView statusView() const override;

  // TableViewDataSource / TableViewDelegate (the tree and the results).
  int numberOfSectionsInTableView(platform::ui::TableView& table) override;
  int tableViewNumberOfRowsInSection(platform::ui::TableView& table, int section) override;
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                              platform::ui::IndexPath ip) override;
  bool tableViewCanEditRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override { return false; }
  double tableViewHeightForRowAtIndexPath(platform::ui::TableView& table, platform::ui::IndexPath ip) override;
  double tableViewHeightForHeaderInSection(platform::ui::TableView& table, int section) override;
  std::shared_ptr<platform::ui::View> tableViewViewForHeaderInSection(platform::ui::TableView& table,
                                                                      int section) override;
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table, platform::ui::IndexPath ip) override;

  // Search bar and search display.
  bool searchBarShouldBeginEditing(platform::ui::SearchBar& bar) override;
  void searchBarTextDidChange(platform::ui::SearchBar& bar, const std::string& text) override;
  void searchBarSearchButtonClicked(platform::ui::SearchBar& bar) override;
  // Letting go of a drag of the tree or of the results puts the keyboard
  // away; the cancel button of an open search stays usable.
  void scrollViewDidEndDraggingWillDecelerate(platform::ui::ScrollView&, bool willDecelerate) override;
  // The opened search's cancel button speaks the IM's language.
  void searchDisplayControllerDidBeginSearch(platform::ui::SearchDisplayController&) override;
  void searchDisplayControllerWillShowSearchResultsTableView(platform::ui::SearchDisplayController&,
                                                             platform::ui::TableView& table) override;
  void searchDisplayControllerWillEndSearch(platform::ui::SearchDisplayController&) override;
  void searchDisplayControllerDidEndSearch(platform::ui::SearchDisplayController&) override;

  // The swipe menu of department rows: adding a department to the user's
  // common departments, or removing it.
  bool canLeftSlideByIndexPath(platform::ui::IndexPath ip) const;
  void hideMenuOptionsAnimated(bool animated);
  platform::ui::TableViewCell* cellDisplayingMenuOptions() const { return cell_displaying_menu_options_; }
  bool customEditing() const { return custom_editing_; }
  void contextMenuDidHideInCell(platform::ui::TableViewCell& cell) override;
  void contextMenuDidShowInCell(platform::ui::TableViewCell& cell) override;
  void contextMenuWillHideInCell(platform::ui::TableViewCell& cell) override;
  void contextMenuWillShowInCell(platform::ui::TableViewCell& cell) override;
  bool shouldShowMenuOptionsViewInCell(platform::ui::TableViewCell& cell) override;
  void contextMenuCellDidSelectDeleteOption(platform::ui::TableViewCell& cell) override;
  bool tableViewShouldHighlightRowAtIndexPath(platform::ui::TableView& table, platform::ui::IndexPath ip) override;

 private:
  void setCustomEditing(bool on);
  // The touch at a point of the screen's view while a menu is open: the open
  // row's own view inside it, else the overlay (and the menu closes).
  platform::ui::View* overlayHitTest(platform::ui::Point p);
  // `change`: the data and update type the answer is about, when it names
  // them; an answer about another change is not this tab's.
  void handleUserDataCmd(int cmdId, const nlohmann::json& change = nlohmann::json());
  bool pathHasCommonDepts() const;

  bool isResults(const platform::ui::TableView& table) const { return &table != org_table_.get(); }
  org::DirItem itemAt(platform::ui::IndexPath ip) const;
  void getRootItem();
  void refreshNaviBar();
  void goToLevel(size_t index);
  void openLevel(const org::DirItem& item, bool scrollToTop);
  void openEmp(const std::shared_ptr<Emp>& emp);
  void openGroup(const std::shared_ptr<Conversation>& conv);
  void searchOrg();
  void dismissKeybordByClickBackground();
  // A tap on a result's avatar: the card of the id the avatar carries.
  void openPersonInfo(platform::ui::View& logo);
  void empStatusChange();
  void processNewConvNotification(int cmdId, int empId);
  void refreshOrg(int cmdId);

  std::vector<org::DirItem> dept_array_;
  std::vector<org::DirItem> item_array_;
  std::vector<std::shared_ptr<Dept>> group_array_;
  std::vector<std::shared_ptr<Emp>> search_results_;
  std::string search_str_;
  uint64_t search_generation_ = 0;
  std::shared_ptr<platform::ui::TableView> org_table_;
  std::shared_ptr<org::PathBar> path_bar_;
  std::shared_ptr<platform::ui::SearchBar> search_bar_;
  std::unique_ptr<platform::ui::SearchDisplayController> search_display_;
  std::shared_ptr<platform::ui::Button> backgroud_button_;

  // The common-department change this tab asked for and waits for: the
  // answer names no request, so only one while this waits is taken, and it
  // acts on the department and the change chosen when it was sent.
  struct CommonDeptRequest {
    std::shared_ptr<Dept> dept;
    bool removing = false;
  };
  std::optional<CommonDeptRequest> common_dept_request_;
  platform::ui::TableViewCell* cell_displaying_menu_options_ = nullptr;
  bool custom_editing_ = false;
  bool custom_editing_animation_in_progress_ = false;
  std::shared_ptr<platform::ui::View> overlay_view_;
  // Owner of the observer of the roaming-data answers (only while visible).
  const int user_data_observer_ = 0;
};
