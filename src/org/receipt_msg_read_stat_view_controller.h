// Who has read one of the user's receipt messages (with the time of
// reading) and who has not: two lists behind a two-field switch, kept
// current by the read notices of that message while the screen shows.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Conv/list/slider_switch.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"
#include "util/ui/BaseViewController.h"

class Emp;
class ReceiptDAO;

// The member row: avatar (tag 100), name (101) and read time (102).
class ReceiptMsgReadStatUtil {
 public:
  // These tags are the only link between building a row and filling it, so both functions must use
  // the same values.
  static constexpr int kAvatarTag = 100;
  static constexpr int kNameTag = 101;
  static constexpr int kReadTimeTag = 102;
  // Serves both as the table's row height and as the height the row's subviews are laid out in,
  // which keeps them aligned.
  static constexpr double kRowHeightPoints = 55;
  static platform::ui::TableViewCellPtr cellWithReuseIdentifier(const std::string& identifier);
  static void configCellAndEmpAndReadFlag(platform::ui::TableViewCell& cell, const Emp& emp, bool read);
};

// The controller is the data source and delegate of its table and the delegate of its switch. Set
// the message id before the screen appears, since viewWillAppear() runs the first query with it.
class ReceiptMsgReadStatViewController : public BaseViewController,
                                         public platform::ui::TableViewDataSource,
                                         public platform::ui::TableViewDelegate,
                                         public SliderSwitchDelegate {
 public:
  ReceiptMsgReadStatViewController();
  ~ReceiptMsgReadStatViewController() override;

  // Only stores the id; the lists keep the former message's members until the next refreshData().
  void setMsgId(int msgId) { msg_id_ = msgId; }
  int msgId() const { return msg_id_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  // Replaces both lists and then updates the views that exist, so it may also run before
  // viewDidLoad().
  void refreshData();
  void backButtonPressed();

  const std::vector<std::shared_ptr<Emp>>& readItemArray() const { return read_items_; }
  const std::vector<std::shared_ptr<Emp>>& unReadItemArray() const { return unread_items_; }
  // This and the next two accessors return null until viewDidLoad() has created the views; the
  // controller keeps shared ownership.
  SliderSwitch* slideSwitch() const { return slide_switch_.get(); }
  platform::ui::Label* blueLabel() const { return blue_label_.get(); }
  platform::ui::TableView* tableView() const { return table_.get(); }

  int tableViewNumberOfRowsInSection(platform::ui::TableView&, int) override;
  double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override {
    return ReceiptMsgReadStatUtil::kRowHeightPoints;
  }
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView& t,
                                                                platform::ui::IndexPath ip) override;
  void slideViewSwitchChangedAtIndex(SliderSwitch& slideView, unsigned index) override;

 private:
  void placeBlueLabel(unsigned index);
  // Returns a reference to one of the two members, whose contents the next refreshData() replaces.
  const std::vector<std::shared_ptr<Emp>>& shownItems() const;

  int msg_id_ = 0;
  std::shared_ptr<ReceiptDAO> db_;
  std::shared_ptr<SliderSwitch> slide_switch_;
  std::shared_ptr<platform::ui::Label> blue_label_;
  std::shared_ptr<platform::ui::TableView> table_;
  // Both lists are reloaded together, so the counts on the switch match the rows of either field.
  std::vector<std::shared_ptr<Emp>> read_items_;
  std::vector<std::shared_ptr<Emp>> unread_items_;
};
