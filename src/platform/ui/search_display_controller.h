// A search display: a search bar over a screen's list that, while the user
// searches, lifts the bar to the top of the screen over a dimmed screen and
// shows a results table of its own above everything once there is text. The
// results table says so with a label when a search found nothing.
//
// Inactive: the bar sits where the screen put it. Typing into it (or
// setActive) makes the display active: the navigation bar of the screen's
// stack hides, the bar moves into the display's layer over the window with
// its cancel button, and the screen below is dimmed (a tap on the dimmed part
// ends the search). Text shows the results table; clearing the text hides
// it. Cancel ends the search: the text is cleared, the bar goes back and the
// navigation bar returns.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/bars.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

namespace platform::ui {

class SearchDisplayController;
class ViewController;

// Every operation is optional.
class SearchDisplayDelegate {
 public:
  virtual ~SearchDisplayDelegate() = default;
  virtual void searchDisplayControllerWillBeginSearch(SearchDisplayController&) {}
  virtual void searchDisplayControllerDidBeginSearch(SearchDisplayController&) {}
  virtual void searchDisplayControllerWillEndSearch(SearchDisplayController&) {}
  virtual void searchDisplayControllerDidEndSearch(SearchDisplayController&) {}
  virtual void searchDisplayControllerWillShowSearchResultsTableView(SearchDisplayController&, TableView&) {}
  virtual void searchDisplayControllerDidShowSearchResultsTableView(SearchDisplayController&, TableView&) {}
  virtual void searchDisplayControllerWillHideSearchResultsTableView(SearchDisplayController&, TableView&) {}
  virtual void searchDisplayControllerDidHideSearchResultsTableView(SearchDisplayController&, TableView&) {}
  // Asked on every change of the text while results show; true reloads the
  // results table.
  virtual bool searchDisplayControllerShouldReloadTableForSearchString(SearchDisplayController&,
                                                                      const std::string&) {
    return true;
  }
};

class SearchDisplayController : private SearchBarDelegate {
 public:
  // The default no-results text, until the screen sets its own.
  static constexpr const char* kDefaultNoResultsText = "No Results";

  // `contents` is the screen whose list the bar searches (not owned; it
  // usually owns this display).
  SearchDisplayController(std::shared_ptr<SearchBar> bar, ViewController* contents);
  ~SearchDisplayController() override;
  SearchDisplayController(const SearchDisplayController&) = delete;
  SearchDisplayController& operator=(const SearchDisplayController&) = delete;

  SearchBar& searchBar() { return *bar_; }
  ViewController* searchContentsController() const { return contents_; }
  TableView& searchResultsTableView();
  void setSearchResultsDataSource(TableViewDataSource* ds);
  void setSearchResultsDelegate(TableViewDelegate* d);
  SearchDisplayDelegate* delegate = nullptr;  // not owned

  bool isActive() const { return active_; }
  void setActive(bool active, bool animated = false);
  // True while the results table is on screen.
  bool isShowingSearchResults() const;
  // While another screen is pushed over the contents controller, an active
  // search stays (its text and results come back with the screen) but its
  // layer over the window is not shown.
  void setCovered(bool covered);

  // The label the results table shows when a search found nothing; its text
  // is the no-results title (empty: nothing shows).
  std::string searchResultsTitle() const;
  void setSearchResultsTitle(const std::string& title);
  Label& noResultsLabel();

 private:
  class ResultsTable;
  // Search bar events, after the screen's own delegate.
  void searchBarTextDidBeginEditing(SearchBar&) override;
  void searchBarTextDidChange(SearchBar&, const std::string& text) override;
  void searchBarCancelButtonClicked(SearchBar&) override;

  void showResults(bool show);
  void updateNoResults();
  void restoreBar();

  std::shared_ptr<SearchBar> bar_;
  ViewController* contents_;
  std::shared_ptr<ResultsTable> results_;
  std::shared_ptr<Label> no_results_;
  std::shared_ptr<View> layer_;   // over the window while active
  std::shared_ptr<View> dimming_;
  bool active_ = false;
  bool results_shown_ = false;
  // Where the bar came from.
  View* bar_home_ = nullptr;
  std::weak_ptr<View> bar_home_alive_;
  size_t bar_index_ = 0;
  Rect bar_frame_;
  bool nav_bar_was_hidden_ = false;
  bool hid_nav_bar_ = false;
  bool had_cancel_ = false;
};

}  // namespace platform::ui
