// The member picker: people are chosen in the organisation tree, the groups
// section or the search results (each employee once, whatever his
// departments), shown as a strip of head pictures along the bottom, and
// confirmed. Modes (typeTag): 0 a new chat (a single chat, or a group made
// on the server and opened), 1 add members to a conversation, 7 the target
// of a forward, 8 a chat the portal asked for. Chosen people plus existing
// members never exceed the group-size limit, on any road.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "org/directory_tree.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/button.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/search_display_controller.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view_controller.h"
#include "session/directory/directory_memory.h"
#include "store/records/shared_records.h"
#include "util/ui/BaseViewController.h"

class ConvRecord;
class Emp;

// What the picker reads of the conversation details screen that asks it
// to add members (mode 1), and how it tells that screen the result.
class ChooseMemberDelegate {
 public:
  virtual ~ChooseMemberDelegate() = default;
  virtual std::string convId() const = 0;
  virtual int32_t talkType() const = 0;  // 0 single chat, 1 group
  // The current members, the user among them.
  virtual std::vector<std::shared_ptr<Emp>> dataArray() const = 0;
  // The conversation now holds these members (convId empty: not yet a
  // group on the server).
  virtual void membersChanged(const std::string& convId, const std::string& title, int32_t talkType,
                              const std::vector<std::shared_ptr<Emp>>& members) = 0;
};

class NewChooseMemberViewController : public BaseViewController,
                                      public platform::ui::TableViewDataSource,
                                      public platform::ui::TableViewDelegate,
                                      public platform::ui::SearchBarDelegate,
                                      public platform::ui::SearchDisplayDelegate,
                                      public platform::ui::AlertViewDelegate {
 public:
  NewChooseMemberViewController() = default;
  ~NewChooseMemberViewController() override;

  void setTypeTag(int32_t tag) { type_tag_ = tag; }
  int32_t typeTag() const { return type_tag_; }
  // The path at which the tree opens (a copy of the contacts tab's).
  void setDeptNavArray(std::vector<org::DirItem> path) { dept_nav_array_ = std::move(path); }
  const std::vector<org::DirItem>& deptNavArray() const { return dept_nav_array_; }
  // Mode 1: the screen whose conversation gets the members (not owned).
  void setDelegete(std::weak_ptr<ChooseMemberDelegate> d) { delegete_ = std::move(d); }
  // Mode 7: the record whose target the picker writes; `onForwardTarget`
  // runs once the user confirmed the target.
  void setForwardRecord(std::shared_ptr<ConvRecord> record) { forward_record_ = std::move(record); }
  std::function<void(const ConvRecord&)> onForwardTarget;
  // Mode 7 opened from the history screen: the confirmed target's copy is
  // handed to the history screen, which sends it when it shows again.
  bool isComeFromChatHistory = false;
  // Mode 7 opened from the file assistant: the files to forward; the
  // confirmed target is written into each of them (their sizes show in the
  // mobile-data warning).
  bool isComeFromFileAssistant = false;
  void setForwardRecordsArray(std::vector<std::shared_ptr<ConvRecord>> records) {
    forward_records_array_ = std::move(records);
  }
  // Mode 8: the portal's launch parameters; the employees they name (the
  // user not among them) start chosen, and the chat gets the parameters.
  void setLanchChatParm(std::shared_ptr<LaunchChatParm> parm) {
    lanch_chat_parm_ = parm;
    launch_emps_ = parm ? parm->empArray : std::vector<std::shared_ptr<Emp>>{};
  }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  const std::vector<std::shared_ptr<Emp>>& nowSelectedEmpArray() const { return now_selected_; }
  const std::vector<org::DirItem>& itemArray() const { return item_array_; }
  const std::vector<std::shared_ptr<Emp>>& searchResults() const { return search_results_; }
  int maxGroupNum() const { return max_group_num_; }
  platform::ui::TableView& organizationalTable() { return *table_; }
  platform::ui::SearchBar& searchBar() { return *search_bar_; }
  platform::ui::SearchDisplayController& searchDisplay() { return *search_display_; }
  platform::ui::Button& addButton() { return *add_button_; }
  platform::ui::Button& selectAllButton() { return *right_btn_; }
  platform::ui::ScrollView& bottomScrollview() { return *bottom_scrollview_; }
  org::PathBar& pathBar() { return *path_bar_; }
  const std::string& newConvId() const { return new_conv_id_; }

  // Actions.
  void backButtonPressed();
  void selectAllBtnPressed();
  void addButtonPressed();
  void iconbuttonAction(size_t index);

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

  bool searchBarShouldBeginEditing(platform::ui::SearchBar& bar) override;
  void searchBarTextDidChange(platform::ui::SearchBar& bar, const std::string& text) override;
  void searchBarSearchButtonClicked(platform::ui::SearchBar& bar) override;
  // The search bar's cancel button reads the localised "cancel".
  void searchDisplayControllerWillBeginSearch(platform::ui::SearchDisplayController&) override;
  void searchDisplayControllerWillEndSearch(platform::ui::SearchDisplayController&) override;
  void searchDisplayControllerDidEndSearch(platform::ui::SearchDisplayController&) override;
  // Showing the results: the platform's own no-results text gives way to
  // the picker's (none until a search finds nothing), and the bottom bar
  // moves down by a bar's height.
  void searchDisplayControllerWillShowSearchResultsTableView(platform::ui::SearchDisplayController&,
                                                             platform::ui::TableView& results) override;
  // The strip of chosen people and the confirm button stay in sight over
  // the results, which end above them.
  void searchDisplayControllerDidShowSearchResultsTableView(platform::ui::SearchDisplayController&,
                                                            platform::ui::TableView& results) override;
  void searchDisplayControllerDidHideSearchResultsTableView(platform::ui::SearchDisplayController&,
                                                            platform::ui::TableView& results) override;
  // Dragging either table, or a tap on the transparent button over the list
  // while the search bar is edited, takes the keyboard away.
  void scrollViewDidEndDraggingWillDecelerate(platform::ui::ScrollView&, bool willDecelerate) override;
  void dismissKeybordByClickBackground();
  platform::ui::Button& backgroudButton() { return *backgroud_button_; }

  void alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, int index) override;

  // The forward alert's title and message: the target (the one person's
  // name, or the group's member count) and, on mobile data, the size of
  // the files about to be sent.
  void setAlertViewTitleAndMessage(platform::ui::AlertView& alert) const;
  // The display size of the file assistant's files to forward, leaving out
  // those expired on the server.
  std::string getForwardFilesTotalSize() const;

 private:
  bool isResults(const platform::ui::TableView& table) const { return &table != table_.get(); }
  bool groupsTipShown() const;
  org::DirItem itemAt(platform::ui::IndexPath ip) const;
  void getRootItem();
  void refreshNaviBar();
  void goToLevel(size_t index);
  void refreshSelectBtn();
  void addBottomBar();
  void bottomScrollviewShow();
  void reloadTables();

  // The choosing rule for a tapped employee.
  void choose(const std::shared_ptr<Emp>& emp);
  void selectByEmployeeStatus(int32_t empId, bool status, const std::shared_ptr<Emp>& tapped);
  void updateNowSelectedEmp(const std::shared_ptr<Emp>& emp);
  bool isExisting(const Emp& emp) const;
  bool isMe(const Emp& emp) const;
  bool needShowAlert();
  void showGroupNumExceedAlert();
  bool isCurrentEmpsSelected() const;
  size_t roomLeft() const;

  void createConv();
  void chooseMemberAndOpenConversation();
  void launchWithMessage();
  void createConvWhenTransferMsg();
  void showTransferToGroupTips();
  void showForwardAlert();
  // An employee's head picture was stored: his row shows it.
  void processNewConvNotification(int cmdId, int32_t empId);
  void openSingleChat();
  void openGroup(const std::shared_ptr<Conversation>& conv);
  void hideAndNotifyOpenTalkSession(const std::shared_ptr<platform::ui::ViewController>& chat);
  void handleCmd(const std::string& name, int cmdId);
  void groupCreated();
  // Mode 1: the chat and the details screen move to the group new_conv_id_.
  void switchToGroup(int32_t lastMsgId);
  void membersAdded();
  void dismissPicker(bool animated);
  void searchOrg();

  int32_t type_tag_ = 0;
  std::vector<org::DirItem> dept_nav_array_;
  std::weak_ptr<ChooseMemberDelegate> delegete_;
  std::shared_ptr<ConvRecord> forward_record_;
  std::vector<std::shared_ptr<ConvRecord>> forward_records_array_;
  std::vector<std::shared_ptr<Emp>> launch_emps_;
  std::shared_ptr<LaunchChatParm> lanch_chat_parm_;

  std::vector<org::DirItem> item_array_;
  std::vector<std::shared_ptr<Dept>> group_array_;
  std::vector<std::shared_ptr<Emp>> now_selected_;
  std::vector<std::shared_ptr<Emp>> old_emps_;
  std::unordered_map<std::string, std::shared_ptr<Emp>> old_emp_dic_;
  std::vector<std::shared_ptr<Emp>> search_results_;
  std::string search_str_;
  uint64_t search_generation_ = 0;
  int dept_emp_count_ = 0;
  bool is_select_all_ = false;
  bool is_detail_action_ = false;
  int max_group_num_ = 80;

  std::string new_conv_id_;
  std::string new_conv_title_;
  int32_t new_conv_type_ = 0;
  std::string conv_id_;  // mode 1
  // The whole member list of the group being made or reused (the chosen
  // people with the existing members): the chosen list itself stays as the
  // user left it, so a request that cannot go out keeps the existing members
  // out of reach of the strip.
  std::vector<std::shared_ptr<Emp>> group_members_;
  // The request whose answer the picker waits for: the group step answers
  // only a group creation, the members step only an add-members request.
  enum class Pending { None, CreateGroup, AddMembers };
  Pending pending_ = Pending::None;

  std::shared_ptr<platform::ui::TableView> table_;
  std::shared_ptr<org::PathBar> path_bar_;
  std::shared_ptr<platform::ui::SearchBar> search_bar_;
  std::unique_ptr<platform::ui::SearchDisplayController> search_display_;
  std::shared_ptr<platform::ui::View> bottom_bar_;
  std::shared_ptr<platform::ui::ScrollView> bottom_scrollview_;
  // Where the strip was last laid out: the newest pictures at its right end.
  platform::ui::Point bottom_offset_{};
  std::shared_ptr<platform::ui::Button> add_button_;
  std::shared_ptr<platform::ui::Button> right_btn_;
  std::shared_ptr<platform::ui::Button> backgroud_button_;
  bool is_search_ = false;
  // The directory whose marks this picker sets, held so that it is still
  // there to clear them when the picker goes last, at the program's end.
  std::shared_ptr<session::ConnDirectory> directory_ = session::connDirectory();
};
