// The history search screen of one conversation, pushed by the details
// screen. It opens in search mode over a read-only list of the latest
// records (older ones page in by ten when the list is pulled past its top).
// A search of at least 2 characters lists exactly what the search store
// finds, newest first; a hit opens the history screen at that record.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/run_loop.h"
#include "platform/ui/bars.h"
#include "platform/ui/search_display_controller.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view_controller.h"

class ConvRecord;

namespace platform {
class SerialQueue;
}
namespace platform::ui {
class ActivityIndicatorView;
class ImageView;
}

namespace conv {
constexpr size_t kHistorySearchMinLength = 2;
constexpr double kHistorySearchRowHeight = 64;
}  // namespace conv

class ChatHistorySearchView : public platform::ui::ViewController,
                              public platform::ui::TableViewDataSource,
                              public platform::ui::TableViewDelegate,
                              public platform::ui::SearchBarDelegate,
                              public platform::ui::SearchDisplayDelegate {
 public:
  ChatHistorySearchView();
  ~ChatHistorySearchView() override;

  // --- set by the opener ---
  std::string convId;
  std::string convName;
  int32_t talkType = 0;

  // --- state ---
  const std::string& searchStr() const { return searchStr_; }
  const std::vector<std::shared_ptr<ConvRecord>>& convRecordArray() const { return convRecordArray_; }
  const nlohmann::json& searchResults() const { return searchResults_; }
  // The records loaded, plus one while older ones wait in the store.
  int32_t totalCount() const { return totalCount_; }
  bool isLoading() const { return isLoading_; }
  bool isSearching() const { return searching_; }
  platform::ui::TableView* chatHistoryTable() const { return chatHistoryTable_.get(); }
  platform::ui::SearchBar& searchBar() { return *searchBar_; }
  platform::ui::SearchDisplayController& searchDisplay() { return *searchDisplayController_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void getRecordsByConvId();
  void getHistoryRecord();
  void hideLoadingCell();
  void searchChatHistory();
  void backButtonPressed();
  void rightButtonPress();

  // TableView (the record list and the results list)
  int tableViewNumberOfRowsInSection(platform::ui::TableView& t, int) override;
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView& t,
                                                               platform::ui::IndexPath ip) override;
  bool tableViewCanEditRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override { return false; }
  double tableViewHeightForRowAtIndexPath(platform::ui::TableView& t, platform::ui::IndexPath ip) override;
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& t, platform::ui::IndexPath ip) override;
  // The cells of both lists stand on the screen's background.
  void tableViewWillDisplayCellForRowAtIndexPath(platform::ui::TableView&, platform::ui::TableViewCell& cell,
                                                 platform::ui::IndexPath) override;
  void scrollViewDidScroll(platform::ui::ScrollView& scroll) override;
  // SearchBar
  void searchBarTextDidChange(platform::ui::SearchBar&, const std::string& text) override;
  void searchBarSearchButtonClicked(platform::ui::SearchBar& bar) override;
  void searchBarCancelButtonClicked(platform::ui::SearchBar&) override;
  // SearchDisplay
  void searchDisplayControllerWillBeginSearch(platform::ui::SearchDisplayController& d) override;
  void searchDisplayControllerWillEndSearch(platform::ui::SearchDisplayController& d) override;
  void searchDisplayControllerDidBeginSearch(platform::ui::SearchDisplayController& d) override;
  void searchDisplayControllerWillShowSearchResultsTableView(platform::ui::SearchDisplayController& d,
                                                             platform::ui::TableView& t) override;
  void searchDisplayControllerDidHideSearchResultsTableView(platform::ui::SearchDisplayController& d,
                                                            platform::ui::TableView& t) override;

  // The width of a title text: a CJK ideograph (U+4E00 to U+9FA5) counts
  // two, every other character one.
  static int lenghtWithString(const std::string& text);
  // The group title "name(n)", its name cut to a width of 8 with "...".
  static std::string groupTitle(const std::string& name, int members);
  // The group's title as the bar shows it: white bold text on the bar's
  // blue, in a view of its own.
  static std::shared_ptr<platform::ui::View> groupTitleView(const std::string& text);
  // The transparent cover over the list while the search shows no results
  // list (nothing behind it takes a touch).
  platform::ui::View* hideView() const { return hideView_.get(); }
  platform::ui::ImageView* backgroundView() const { return background_.get(); }

  // The record list's rows of received pictures, voice clips and long
  // messages whose file is missing fetch it (through the process-wide
  // transfers), once per opening: a row shows a download only while one
  // runs.
  bool fetchesMissingFile(int32_t msgId) const;

 private:
  struct Fetches;
  // The missing-file rule of a record list row.
  void fetchMissing(ConvRecord& record, platform::ui::TableViewCell& cell);
  Fetches& fetches();
  bool isResults(const platform::ui::TableView& t) const;
  void initTitle();
  void initBackground();
  void prepare(ConvRecord& record);
  void showSearchResults(uint64_t generation, nlohmann::json rows);

  std::string searchStr_;
  std::vector<std::shared_ptr<ConvRecord>> convRecordArray_;
  nlohmann::json searchResults_ = nlohmann::json::array();
  int32_t totalCount_ = 0;
  bool isLoading_ = false;
  bool searching_ = false;
  bool older_in_store_ = false;
  uint64_t search_generation_ = 0;
  bool suspending_ = false;
  std::string suspended_text_;
  nlohmann::json suspended_results_ = nlohmann::json::array();
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::unique_ptr<platform::SerialQueue> search_queue_;
  platform::Cancelable history_load_;

  std::shared_ptr<platform::ui::ImageView> background_;
  std::shared_ptr<platform::ui::TableView> chatHistoryTable_;
  std::shared_ptr<platform::ui::View> hideView_;
  std::shared_ptr<platform::ui::ActivityIndicatorView> loadingIndic_;
  std::shared_ptr<platform::ui::SearchBar> searchBar_;
  std::unique_ptr<platform::ui::SearchDisplayController> searchDisplayController_;
  std::shared_ptr<Fetches> fetches_;
};
