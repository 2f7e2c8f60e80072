// The forward-target picker: the recent single and group chats, a
// confirmation naming the chosen one, the creation on the server of a group
// that exists only on this device, and the hand-over of the record to the
// chat screen, which stores and sends the copy.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/alert_view.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view_controller.h"
#include "store/conv/conv_dao.h"
#include "store/records/conversation.h"

class ConvRecord;

namespace platform {
struct Notification;
}

class ForwardingRecentViewController : public platform::ui::ViewController,
                                       public platform::ui::TableViewDataSource,
                                       public platform::ui::TableViewDelegate,
                                       public platform::ui::AlertViewDelegate {
 public:
  explicit ForwardingRecentViewController(std::shared_ptr<ConvRecord> record);
  ~ForwardingRecentViewController() override;

  const std::shared_ptr<ConvRecord>& forwardRecord() const { return forwardRecord_; }
  const store::ConvList& itemArray() const { return itemArray_; }
  platform::ui::TableView* personTable() const { return personTable_.get(); }
  // Opened from the history screen: the copy is stored and sent there.
  bool isComeFromChatHistory = false;
  // Waiting for the server to create the chosen group.
  bool isCreatingGroup() const { return creating_; }

  void refreshData();
  void chooseConversation(const std::shared_ptr<Conversation>& conv);
  void createConv();
  void transferMsg();
  void handleCmd(const platform::Notification& note);

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  int numberOfSectionsInTableView(platform::ui::TableView&) override { return 1; }
  int tableViewNumberOfRowsInSection(platform::ui::TableView&, int section) override;
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                               platform::ui::IndexPath ip) override;
  double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override { return 60; }
  std::string tableViewTitleForHeaderInSection(platform::ui::TableView&, int section) override;
  bool tableViewCanEditRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override { return false; }
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) override;
  void alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, int index) override;

 private:
  void dismiss();

  std::shared_ptr<ConvRecord> forwardRecord_;
  std::shared_ptr<Conversation> forwardConv_;
  store::ConvList itemArray_;
  std::shared_ptr<platform::ui::TableView> personTable_;
  std::shared_ptr<platform::ui::AlertView> sendAlert_;
  bool creating_ = false;
};
