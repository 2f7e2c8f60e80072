// The chat records of the IM settings: every conversation stored on the
// device, also those the chats tab hides, 20 to a page with the newest page
// first, a paging bar, a search by title, opening a conversation and
// deleting one with its stored messages.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Conv/list/query_result_cell.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/bars.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/search_display_controller.h"
#include "platform/ui/table_view.h"
#include "util/ui/BaseViewController.h"
#include "util/ui/UIAdapterUtil.h"

// Brings together the screen that pages through stored conversations and the cell that draws one
// of them. Two tables share the one controller: the paged table reads item_array_, the search
// display's table reads search_results_, and each table callback is told which one is asking.
// Paging state (total, pages, current page) lives beside the list it describes. The paging buttons
// are told apart by tag, and a pending selection or deletion is remembered as an index path in its
// own optional field.
class Conversation;
class OrvixDAO;
namespace platform {
class SerialQueue;
}

// A conversation row of the chat records; on the search results its title
// shows the searched text highlighted.
class LastRecordView;

class chatRecordSearchCell : public QueryResultCell {
 public:
  using QueryResultCell::QueryResultCell;
  void configCell(Conversation& conv);
  void configCellAndSearchStr(Conversation& conv, const std::string& searchStr);
  // The name line of the search results (made at the first search fill).
  LastRecordView* convNameLalbel() const { return conv_name_label_.get(); }

 private:
  // The accessor hands out a bare pointer to this label: it is null until the label is made, and a
  // caller must not keep it beyond the cell's life.
  std::shared_ptr<LastRecordView> conv_name_label_;
};

// Acts as data source and delegate of both tables, so an index path means nothing without its
// table: row 3 of a page and row 3 of the results are different conversations.
class chatRecordViewController : public BaseViewController,
                                 public platform::ui::TableViewDataSource,
                                 public platform::ui::TableViewDelegate,
                                 public platform::ui::SearchBarDelegate,
                                 public platform::ui::SearchDisplayDelegate,
                                 public SearchDisplayScreen {
 public:
  // At 20 to a page, 45 conversations need three pages: 20, 20 and 5.
  static constexpr int kPageSize = 20;
  // The page buttons' tags (ActionButton's).
  static constexpr int kFastPreTag = 1001, kPreTag = 1002, kNextTag = 1003, kFastNextTag = 1004;

  chatRecordViewController();
  // Must be defined where platform::SerialQueue is a complete type, since destroying the
  // unique_ptr member deletes one and this header only forward-declares it.
  ~chatRecordViewController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void initSearch();
  void initBottomView();
  int getNowPageCount();
  void loadData();
  void reloadData();
  void setPageLabelText();
  void setButtonEnable();
  void fastpreAction();
  void preAction();
  void nextAction();
  void fastnextAction();
  void backButtonPress();
  void openConversation(const std::shared_ptr<Conversation>& conv);
  void searchChatRecords();
  void setSearchResultsTitle(const std::string& text);

  int totalCount() const { return total_count_; }
  int totalPage() const { return total_page_; }
  int curPage() const { return cur_page_; }
  // Both list accessors return references to the live vectors; a caller that needs the rows after
  // a reload has to copy them.
  const std::vector<std::shared_ptr<Conversation>>& itemArray() const { return item_array_; }
  const std::vector<std::shared_ptr<Conversation>>& searchResults() const { return search_results_; }
  platform::ui::TableView* chatRecordTable() const { return table_.get(); }
  platform::ui::Label* pageLabel() const { return page_label_.get(); }
  platform::ui::Button* pagingButton(int tag) const;
  platform::ui::SearchDisplayController* searchDisplay() const { return search_display_.get(); }
  // Waits for a search that is under way (tests).
  void waitForSearch();

  int tableViewNumberOfRowsInSection(platform::ui::TableView& t, int) override;
  double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override { return 64; }
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView& t,
                                                                platform::ui::IndexPath ip) override;
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& t, platform::ui::IndexPath ip) override;
  // Only rows of the paged table can be edited, so search results offer no delete button.
  bool tableViewCanEditRowAtIndexPath(platform::ui::TableView& t, platform::ui::IndexPath) override {
    return !isResults(t);
  }
  void tableViewCommitEditingStyleForRowAtIndexPath(platform::ui::TableView&, platform::ui::TableViewCellEditingStyle,
                                                    platform::ui::IndexPath ip) override;
  std::string tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(platform::ui::TableView&,
                                                                        platform::ui::IndexPath) override;
  bool searchBarShouldBeginEditing(platform::ui::SearchBar&) override;
  void searchDisplayControllerDidBeginSearch(platform::ui::SearchDisplayController&) override;
  platform::ui::SearchBar* searchBar() override { return search_bar_.get(); }
  void searchBarTextDidChange(platform::ui::SearchBar&, const std::string& text) override;
  void searchBarSearchButtonClicked(platform::ui::SearchBar& bar) override;
  void searchDisplayControllerWillShowSearchResultsTableView(platform::ui::SearchDisplayController&,
                                                             platform::ui::TableView&) override;
  void searchDisplayControllerWillEndSearch(platform::ui::SearchDisplayController& d) override;

 private:
  // Tells the results table from the paged one; editing rights hang on it.
  bool isResults(const platform::ui::TableView& t) const;
  std::shared_ptr<Conversation> conversationAt(const platform::ui::TableView& t, platform::ui::IndexPath ip) const;
  void readPage();
  void deleteConfirmed();
  // Takes one flag for each direction, not one for each of the four buttons.
  void setButtons(bool backward, bool forward);

  std::shared_ptr<OrvixDAO> db_;
  std::shared_ptr<platform::ui::TableView> table_;
  std::shared_ptr<platform::ui::SearchBar> search_bar_;
  // Declared after the table and the search bar, so it is destroyed before this class lets go of
  // either.
  std::unique_ptr<platform::ui::SearchDisplayController> search_display_;
  std::shared_ptr<platform::ui::Button> fastpre_button_, pre_button_, next_button_, fastnext_button_;
  std::shared_ptr<platform::ui::Label> page_label_;
  std::shared_ptr<platform::ui::AlertView> delete_alert_;
  std::unique_ptr<platform::SerialQueue> search_queue_;
  int total_count_ = 0;
  int total_page_ = 0;
  // Pages count from 1, while total_page_ starts at 0; until the first count is made the current
  // page is therefore above the total.
  int cur_page_ = 1;
  int total_page_before_delete_ = 0;
  bool first_load_ = true;
  bool need_roll_to_top_ = true;
  std::vector<std::shared_ptr<Conversation>> item_array_;
  std::vector<std::shared_ptr<Conversation>> search_results_;
  // Optional because row 0 is a valid row and cannot stand for "nothing pending".
  std::optional<platform::ui::IndexPath> delete_index_path_;
  std::optional<platform::ui::IndexPath> select_index_path_;
  // Qualifies select_index_path_: the same path points into a different list when this is true.
  bool select_in_results_ = false;
  // Declared last, so it is the first member destroyed: a weak_ptr taken from it expires before
  // the other members go, provided no strong copy is held elsewhere.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
