// The stored announcements of one kind (0 broadcasts, 2 IM notices), newest
// first, opened from the kind's row of the chats tab. A row shows the
// title, the sender and the time, bold while unread; tapping it marks it
// read and opens its content. A row can be deleted.
#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/ui/table_view.h"
#include "util/ui/BaseViewController.h"

class broadcastListViewController : public BaseViewController,
                                    public platform::ui::TableViewDataSource,
                                    public platform::ui::TableViewDelegate {
 public:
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

  const nlohmann::json& itemArray() const { return item_array_; }
  platform::ui::TableView* personTable() const { return table_.get(); }

  int tableViewNumberOfRowsInSection(platform::ui::TableView&, int) override;
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView& t,
                                                                platform::ui::IndexPath ip) override;
  double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override { return 64; }
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& t, platform::ui::IndexPath ip) override;
  void tableViewCommitEditingStyleForRowAtIndexPath(platform::ui::TableView&, platform::ui::TableViewCellEditingStyle,
                                                    platform::ui::IndexPath ip) override;

 private:
  std::string conv_id_;
  int broadcast_type_ = 0;
  nlohmann::json item_array_ = nlohmann::json::array();
  std::shared_ptr<platform::ui::TableView> table_;
};

// One announcement: its title over its body.
class broadcastContentViewController : public BaseViewController {
 public:
  broadcastContentViewController(std::string title, std::string message, int broadcastType);
  void viewDidLoad() override;
  const std::string& titleString() const { return title_; }
  const std::string& messageString() const { return message_; }

 private:
  std::string title_;
  std::string message_;
  int broadcast_type_ = 0;
};
