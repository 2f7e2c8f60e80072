// The IM's own settings: the handset mode of voice clips (kept on the
// device), the chat text size and background, the chat records, the
// message synchronisation flag kept by the server, and a manual refresh of
// the organisation directory.
#pragma once

#include <memory>
#include <string>

#include "org/own_info_change.h"
#include "platform/ui/simple_controls.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view_controller.h"

// A forward declaration is enough for the shared_ptr member below; code that reads the record's
// fields needs the full definition.
struct UserInfo;

// One object answers as both data source and delegate of its table, so the section numbers in the
// inline answers here and in the row, header and selection methods must stay in step.
class IMSettingViewController : public platform::ui::ViewController,
                                public platform::ui::TableViewDataSource,
                                public platform::ui::TableViewDelegate {
 public:
  static constexpr int kRcvMsgFlagField = 12;
  static constexpr int kRefreshOrgAlertTag = 100;

  ~IMSettingViewController() override;

  // Dereferences the pointer unchecked, so it may be called only once the table exists; the member
  // starts out empty.
  platform::ui::TableView& settingTable() { return *setting_table_; }
  // The two switch accessors lend a plain pointer without sharing ownership. It is null as long as
  // the switch has not been made, so callers must check it.
  platform::ui::Switch* receiverSwitch() const { return receiver_switch_.get(); }
  platform::ui::Switch* rcvMsgSwitch() const { return rcv_msg_switch_.get(); }
  double refreshOrgTipsHeight() const { return refresh_org_tips_height_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void switchModeAction(platform::ui::Switch& sw);
  void updateRcvMsgFlag(platform::ui::Switch& sw);
  void showRefreshOrgAlert();
  void refreshOrgByHand();
  void backButtonPressed();

  int numberOfSectionsInTableView(platform::ui::TableView&) override { return 5; }
  // Section 1 has two rows and the other four have one each, so the table holds 1 + 2 + 1 + 1 + 1
  // = 6 rows. A new row needs this count and the cell and selection methods changed together.
  int tableViewNumberOfRowsInSection(platform::ui::TableView&, int section) override { return section == 1 ? 2 : 1; }
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                              platform::ui::IndexPath ip) override;
  bool tableViewCanEditRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override { return false; }
  double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override { return 45; }
  double tableViewHeightForHeaderInSection(platform::ui::TableView&, int section) override;
  std::shared_ptr<platform::ui::View> tableViewViewForHeaderInSection(platform::ui::TableView& table,
                                                                      int section) override;
  // Rows in sections 0 and 3 do not light up under a touch; those in sections 1, 2 and 4 do.
  // Moving a section means adjusting these numbers too.
  bool tableViewShouldHighlightRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) override {
    return ip.section != 0 && ip.section != 3;
  }
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table, platform::ui::IndexPath ip) override;

 private:
  void handleAnswer(org::OwnInfoAnswer answer);
  void refreshOrg(int cmdId);
  void handleNoConnect();
  void reloadRcvMsgRow();

  std::shared_ptr<platform::ui::TableView> setting_table_;
  std::shared_ptr<UserInfo> userinfo_;
  std::shared_ptr<platform::ui::Switch> receiver_switch_;
  std::shared_ptr<platform::ui::Switch> rcv_msg_switch_;
  int new_msg_rcv_flag_ = 0;
  bool waiting_ = false;
  double refresh_org_tips_height_ = 0;
};
