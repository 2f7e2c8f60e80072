// The alert settings of new messages: whether the system lets the
// application raise notifications (a status row), and the user's own two
// switches, sound and vibration, stored at once in his row of the user
// database. Nothing goes to the server.
#pragma once

#include <memory>

#include "platform/ui/label.h"
#include "platform/ui/simple_controls.h"
#include "platform/ui/table_view.h"
#include "platform/ui/table_view_cell.h"
#include "platform/ui/view_controller.h"

struct UserInfo;

// The status row: a name on the left and "enabled"/"disabled" on the right.
class notificationCell : public platform::ui::TableViewCell {
 public:
  notificationCell(platform::ui::TableViewCellStyle style, const std::string& reuseIdentifier);
  platform::ui::Label& nameLable() { return *name_lable_; }
  platform::ui::Label& inOpenLable() { return *in_open_lable_; }

 private:
  std::shared_ptr<platform::ui::Label> name_lable_;
  std::shared_ptr<platform::ui::Label> in_open_lable_;
};

class NotificationsViewController : public platform::ui::ViewController,
                                    public platform::ui::TableViewDataSource,
                                    public platform::ui::TableViewDelegate {
 public:
  // Whether the system allows the application any kind of notification,
  // and whether what it allows includes a sound.
  static bool needAlertWhenRcvMsg();
  static bool isNotificationNeedSound();

  const std::shared_ptr<UserInfo>& userinfo() const { return userinfo_; }
  void setUserinfo(std::shared_ptr<UserInfo> info) { userinfo_ = std::move(info); }
  platform::ui::TableView& table() { return *table_; }
  platform::ui::Switch* soundSwitch() const { return sound_switch_.get(); }
  platform::ui::Switch* vibrateSwitch() const { return vibrate_switch_.get(); }

  void viewDidLoad() override;

  void switchSoundAction(platform::ui::Switch& sw);
  void switchVirateAction(platform::ui::Switch& sw);
  void backButtonPressed();

  int numberOfSectionsInTableView(platform::ui::TableView&) override { return 2; }
  int tableViewNumberOfRowsInSection(platform::ui::TableView&, int section) override { return section == 0 ? 1 : 2; }
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                              platform::ui::IndexPath ip) override;
  std::shared_ptr<platform::ui::View> tableViewViewForFooterInSection(platform::ui::TableView& table,
                                                                      int section) override;
  bool tableViewCanEditRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override { return false; }
  double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override { return 45; }
  double tableViewHeightForHeaderInSection(platform::ui::TableView&, int section) override {
    return section == 0 ? 20 : 10;
  }
  double tableViewHeightForFooterInSection(platform::ui::TableView& table, int section) override;
  bool tableViewShouldHighlightRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override {
    return false;
  }

 private:
  static std::string footerText(int section);

  std::shared_ptr<UserInfo> userinfo_;
  std::shared_ptr<platform::ui::TableView> table_;
  std::shared_ptr<platform::ui::Switch> sound_switch_;
  std::shared_ptr<platform::ui::Switch> vibrate_switch_;
};
