// The matching records of one conversation found by the chats tab's search:
// one row per matching text message, newest first, the search text marked;
// tapping a record opens the conversation at that message. The list and
// its count are read again at each showing, so that coming back from the
// chat shows the current matches.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/table_view.h"
#include "util/ui/BaseViewController.h"

class Conversation;

namespace conv {
class OpenableChat;
}

// The chat screen made ready for a conversation a search found: its kind,
// id, title and members; the caller says where it opens.
std::shared_ptr<conv::OpenableChat> chatOpenerForSearchHit(const Conversation& conv);

class QueryResultViewController : public BaseViewController,
                                  public platform::ui::TableViewDataSource,
                                  public platform::ui::TableViewDelegate {
 public:
  QueryResultViewController(std::shared_ptr<Conversation> conv, std::string searchStr);

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void setLeftBtn();
  void backButtonPressed();
  platform::ui::Button* backButton() const { return back_button_.get(); }
  // The count of matches and the search text, above the rows.
  std::string headerText() const;
  const std::vector<std::shared_ptr<Conversation>>& records() const { return records_; }
  platform::ui::TableView* table() const { return table_.get(); }

  double tableViewHeightForHeaderInSection(platform::ui::TableView&, int) override { return 40; }
  std::shared_ptr<platform::ui::View> tableViewViewForHeaderInSection(platform::ui::TableView& t, int) override;
  int tableViewNumberOfRowsInSection(platform::ui::TableView&, int) override;
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView& t,
                                                                platform::ui::IndexPath ip) override;
  double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override { return 64; }
  bool tableViewCanEditRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override { return false; }
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& t, platform::ui::IndexPath ip) override;

 private:
  void loadRecords();
  std::shared_ptr<Conversation> conv_;
  std::string search_str_;
  std::vector<std::shared_ptr<Conversation>> records_;
  std::shared_ptr<platform::ui::TableView> table_;
  std::shared_ptr<platform::ui::Button> back_button_;
};
