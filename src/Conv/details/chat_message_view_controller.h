// The conversation details screen, pushed from the chat screen: the member
// grid (add members through the picker, remove them in delete mode), then
// the conversation's settings and actions: the group name, set on top, the
// new-message remind (stored only when the server accepts it), the common
// group, the chat background, the history search, emptying the records and
// leaving the group. Member removal and leaving apply only on the server's
// answer, except for a group that exists only on this device.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/run_loop.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view_controller.h"
#include "session/presence/status_conn.h"

class Emp;

namespace platform {
struct Notification;
}
namespace platform::ui {
class Button;
class ImageView;
class Switch;
class ScrollView;
class View;
}  // namespace platform::ui

namespace conv {
// A receive-mode request waits this long for the server's answer.
constexpr double kRcvFlagTimeoutSeconds = 30.0;
// Grid geometry: four members a row, three rows while collapsed.
constexpr int kMembersPerRow = 4;
constexpr int kCollapsedRows = 3;
constexpr double kMemberRowPoints = 95;
constexpr double kMemberBarPoints = 80;
// Below this many members a removal is refused on the device.
constexpr size_t kFewestMembersToRemove = 4;
}  // namespace conv

// What the details screen tells the screen that opened it (the chat).
class ChatMessageOpener {
 public:
  virtual ~ChatMessageOpener() = default;
  virtual void setConvEmps(const std::vector<std::shared_ptr<Emp>>&) {}
  virtual void setNeedUpdateTag(bool) {}
  virtual void setTitleStr(const std::string&) {}
  // Close the opener too (after the user left the group).
  virtual void closeConversation() {}
};

class chatMessageViewController : public platform::ui::ViewController,
                                  public platform::ui::TableViewDataSource,
                                  public platform::ui::TableViewDelegate,
                                  public platform::ui::AlertViewDelegate,
                                  public StatusViewSource {
 public:
  chatMessageViewController();
  ~chatMessageViewController() override;

  // While it shows, the presence object asks for the other person of a
  // single chat, or for every other member of a group.
  StatusView statusView() const override;

  // --- set by the opener before the push ---
  int32_t talkType = 0;
  std::string convId;
  std::string titleStr;
  std::shared_ptr<ChatMessageOpener> predelegete;
  std::vector<std::shared_ptr<Emp>> dataArray;
  int32_t create_emp_id = 0;
  int32_t last_msg_id = 0;

  // --- state other screens and tests read ---
  std::shared_ptr<Emp> emp;
  bool start_Delete = false;
  int deleteIndex = -1;
  // The member whose removal the server is asked for: the answer takes him
  // away, wherever a newer member list put him in the grid.
  std::shared_ptr<Emp> removingMember;
  bool isFresh() const { return isFresh_; }
  bool isSystemGroup() const { return isSystemGroup_; }
  bool isWaitingRcvFlag() const { return timeoutTimer_.isPending(); }
  platform::ui::TableView* actionTable() const { return actionTable_.get(); }
  platform::ui::ImageView* rcvFlagView() const { return rcvFlagView_.get(); }
  platform::ui::View* memberScroll() const { return memberScroll_.get(); }
  platform::ui::Button* expandButton() const { return expandButton_.get(); }
  platform::ui::View* flagParentView() const { return flagParentView_.get(); }
  platform::ui::Button* addMemberButton() const { return addMemberButton_.get(); }
  platform::ui::Button* delMemberButton() const { return delMemberButton_.get(); }
  platform::ui::Button* exitButton() const { return exitButton_.get(); }
  // The icon buttons of the grid, in grid order (members, then the add and
  // remove cells when they stand in the grid).
  const std::vector<std::shared_ptr<platform::ui::Button>>& iconButtons() const { return iconButtons_; }
  // The delete badges shown in delete mode, by member index.
  const std::vector<std::shared_ptr<platform::ui::Button>>& deleteBadges() const { return deleteBadges_; }
  // The switch of a row of section 1 (nothing for another row).
  platform::ui::Switch* switchAt(int row) const;

  // --- life cycle ---
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // --- member grid ---
  void addGroupMemberView();
  void showMemberScrollow();
  void iconbuttonAction(int tag);
  void deleteGroupMemberAction(int index);
  void cancelDeleteStatus();
  void externDoAction();
  // The picker's result: the conversation now holds these members.
  void membersChanged(const std::string& newConvId, const std::string& title, int32_t newTalkType,
                      const std::vector<std::shared_ptr<Emp>>& members);

  // --- settings and actions ---
  void setConvTop();
  void setCommonGroupFlag(platform::ui::Switch& sw);
  void setConvRcvFlag(platform::ui::Switch& sw);
  void deleteAction();
  void deleteAndExitGroup();
  void backButtonPressed();
  void sendRefreshGroupLogoNotification();
  void handleCmd(const platform::Notification& note);
  void processSetRcvMsgFlag(const platform::Notification& note);
  void processTimeout();
  void empStatusChange(const platform::Notification& note);
  // A member's avatar arrived: the grid shows it.
  void avatarDownloaded(const platform::Notification& note);

  // TableView
  int numberOfSectionsInTableView(platform::ui::TableView&) override { return 3; }
  int tableViewNumberOfRowsInSection(platform::ui::TableView&, int section) override;
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                               platform::ui::IndexPath ip) override;
  bool tableViewCanEditRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override { return false; }
  double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override { return 45; }
  double tableViewHeightForHeaderInSection(platform::ui::TableView&, int section) override;
  double tableViewHeightForFooterInSection(platform::ui::TableView&, int) override { return 9; }
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) override;
  // AlertView
  void alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, int index) override;

 private:
  enum class Row { GroupName, Top, CommonContact, Remind, CommonGroup, Background, ViewRecords, EmptyRecords, None };
  Row rowAt(platform::ui::IndexPath ip) const;
  void setTitleWithMemberCount(size_t n);
  void addMemberItem(int index, int cellCount, double x, double y);
  void removeMember(const std::shared_ptr<Emp>& member);
  void saveRemovalNotice(const Emp& member);
  void reloadMembers();
  void showIndicator();
  void hideIndicator();
  void showError(const std::string& text);
  void alert(const std::string& title, const std::string& text);
  void closeAfterLeaving();
  void openAddMembers();
  void openMemberCard(const std::shared_ptr<Emp>& member);
  bool isCurrentUser(const Emp& member) const;

  bool isFresh_ = false;
  bool isSystemGroup_ = false;
  bool removal_pending_ = false;
  bool quit_pending_ = false;
  platform::Cancelable timeoutTimer_;
  platform::Cancelable delayed_rebuild_;
  std::shared_ptr<void> picker_delegate_;

  std::shared_ptr<platform::ui::TableView> actionTable_;
  std::shared_ptr<platform::ui::ImageView> rcvFlagView_;
  std::shared_ptr<platform::ui::View> memberParentView_;
  std::shared_ptr<platform::ui::View> memberScroll_;
  std::shared_ptr<platform::ui::Button> expandButton_;
  std::shared_ptr<platform::ui::View> flagParentView_;
  std::shared_ptr<platform::ui::Button> addMemberButton_;
  std::shared_ptr<platform::ui::Button> delMemberButton_;
  std::shared_ptr<platform::ui::Button> exitButton_;
  std::vector<std::shared_ptr<platform::ui::Button>> iconButtons_;
  std::vector<std::shared_ptr<platform::ui::Button>> deleteBadges_;
  std::vector<std::shared_ptr<platform::ui::Switch>> switches_;  // by row of section 1
};
