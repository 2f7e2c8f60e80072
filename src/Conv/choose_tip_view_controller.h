// The @-mention picker of a group chat: the group's members (the user
// left out, present ones first); choosing one appends the member's name and
// a space to the chat's input and goes back; cancel goes back unchanged.
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/table_view.h"
#include "platform/ui/view_controller.h"

class Emp;

namespace conv {
class ChatInputSink;
}

class chooseTipViewController : public platform::ui::ViewController,
                                public platform::ui::TableViewDataSource,
                                public platform::ui::TableViewDelegate {
 public:
  // The chat screen that opened the picker; not owned.
  conv::ChatInputSink* predelegate = nullptr;
  std::vector<std::shared_ptr<Emp>> dataArray;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void backButtonPressed();
  platform::ui::TableView* personGroupTable() const { return personGroupTable_.get(); }

  int tableViewNumberOfRowsInSection(platform::ui::TableView&, int) override;
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                               platform::ui::IndexPath ip) override;
  double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override { return 55; }
  bool tableViewCanEditRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override { return false; }
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) override;

 private:
  std::shared_ptr<platform::ui::TableView> personGroupTable_;
};
