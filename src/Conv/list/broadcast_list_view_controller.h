// The stored announcements of one kind (0 broadcasts, 2 IM notices), newest
// first, opened from the kind's row of the chats tab. A row shows the
// sender, the time, the title and a mark while unread; tapping it opens the
// announcement, which marks it read once it shows. A row is deleted after a
// confirmation, and an unread one is marked read first so that every unread
// count drops with it. The back button carries the IM unread total.
#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "Conv/web_link_opener.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/table_view.h"
#include "util/ui/BaseViewController.h"

namespace platform::ui {
class Button;
}

class broadcastListViewController : public BaseViewController,
                                    public platform::ui::TableViewDataSource,
                                    public platform::ui::TableViewDelegate,
                                    public platform::ui::AlertViewDelegate {
 public:
  // View tags of a row.
  static constexpr int kSenderTag = 2;
  static constexpr int kTimeTag = 3;
  static constexpr int kTitleTag = 4;
  static constexpr int kUnreadMarkTag = 5;
  static constexpr int kDeleteAlertTag = 2;

  broadcastListViewController();
  ~broadcastListViewController() override;

  void setConvId(const std::string& id) { conv_id_ = id; }
  const std::string& convId() const { return conv_id_; }
  void setBroadcastType(int type) { broadcast_type_ = type; }
  int broadcastType() const { return broadcast_type_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void reloadList();
  // A conversation change (1) reloads the rows; a new chat message (19)
  // only changes the back button's count.
  void handleCmd(int cmdId);
  void refreshBackButton();

  const nlohmann::json& itemArray() const { return item_array_; }
  platform::ui::TableView* personTable() const { return table_.get(); }
  platform::ui::Button* leftButton() const { return left_button_.get(); }

  int tableViewNumberOfRowsInSection(platform::ui::TableView&, int) override;
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView& t,
                                                                platform::ui::IndexPath ip) override;
  double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override { return 64; }
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& t, platform::ui::IndexPath ip) override;
  void tableViewCommitEditingStyleForRowAtIndexPath(platform::ui::TableView&, platform::ui::TableViewCellEditingStyle,
                                                    platform::ui::IndexPath ip) override;
  void alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, int index) override;

 private:
  std::string conv_id_;
  int broadcast_type_ = 0;
  nlohmann::json item_array_ = nlohmann::json::array();
  std::shared_ptr<platform::ui::TableView> table_;
  std::shared_ptr<platform::ui::Button> left_button_;
  // The row whose deletion waits for its confirmation.
  std::string delete_conv_id_;
  int delete_row_ = -1;
  std::shared_ptr<platform::ui::AlertView> delete_alert_;
};

// One announcement: its title over its body, whose web links open in the
// in-app web view. It marks the announcement read once it has appeared.
class broadcastContentViewController : public BaseViewController,
                                       public platform::ui::TableViewDataSource,
                                       public platform::ui::TableViewDelegate {
 public:
  broadcastContentViewController(std::string title, std::string message, std::string msgId, std::string convId,
                                 int broadcastType);
  ~broadcastContentViewController() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  const std::string& titleString() const { return title_; }
  const std::string& messageString() const { return message_; }
  const std::string& msgId() const { return msg_id_; }
  double titleHeight() const { return title_height_; }
  double cellHeight() const { return cell_height_; }
  platform::ui::TableView* broadcastContentView() const { return table_.get(); }

  int tableViewNumberOfRowsInSection(platform::ui::TableView&, int) override { return 1; }
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView& t,
                                                                platform::ui::IndexPath ip) override;
  double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override {
    return cell_height_;
  }

 private:
  std::string title_;
  std::string message_;
  std::string msg_id_;
  std::string conv_id_;
  int broadcast_type_ = 0;
  double title_height_ = 0;
  double cell_height_ = 0;
  std::shared_ptr<platform::ui::TableView> table_;
  conv::WebLinkOpener web_link_opener_;
};
