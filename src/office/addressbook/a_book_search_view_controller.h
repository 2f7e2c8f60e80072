// The people who match a name or account search over the whole address
// book, 20 per page, with a footer button that loads the next page.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "office/addressbook/address_book_manager.h"
#include "office/addressbook/address_book_views.h"
#include "platform/ui/bars.h"
#include "platform/ui/button.h"
#include "platform/ui/table_view.h"
#include "shell/hud.h"
#include "shell/qz_view_controller.h"

// Holds the loaded matches and the paging state, and acts as delegate of the manager, the table
// and the search bar at once. A shared_ptr must own each instance, since the page hands itself to
// the manager through shared_from_this.
class ABookSearchViewController : public QZViewController,
                                  public AddressBookDelegate,
                                  public platform::ui::TableViewDataSource,
                                  public platform::ui::TableViewDelegate,
                                  public platform::ui::SearchBarDelegate {
 public:
  // Must equal the page size with which the caller fetched the first answer, because the footer
  // counts the rows before the current page as full pages of this size.
  static constexpr unsigned kPageSize = 20;

  ABookSearchViewController();
  ~ABookSearchViewController() override;
  // count is the total number of matches, not the number of contacts in answer; the footer shows
  // when it exceeds kPageSize.
  static std::shared_ptr<ABookSearchViewController> initWithParamsSearchKeyCount(const nlohmann::json& answer,
                                                                                 const std::string& searchKey,
                                                                                 long count);

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // Sends the request without checking whether one is running; btnFootClick makes that check, so
  // taps go through it.
  void loadMore();
  void appendTableWith(const nlohmann::json& contacts);
  void btnFootClick();
  void backAction();

  void addressBookDidFinishedWithObjectAndType(const std::optional<nlohmann::json>& object,
                                               const std::string& type) override;
  void addressBookDidFailedWithErrorCodeAndType(int code, const std::string& type) override;
  void addressBookDidFailedInPasswordWithType(const std::string&) override {}

  int tableViewNumberOfRowsInSection(platform::ui::TableView&, int) override;
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                                platform::ui::IndexPath ip) override;
  double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override { return 60; }
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) override;

  void searchBarTextDidBeginEditing(platform::ui::SearchBar&) override;
  void searchBarTextDidChange(platform::ui::SearchBar&, const std::string& text) override;
  void searchBarSearchButtonClicked(platform::ui::SearchBar&) override;

  std::string searchKey;
  // The total by the answer's own count, which is larger than infoItems.size() while pages remain.
  long infoCount = 0;
  // The page last asked for, counted from 1.
  unsigned pageNum = 1;
  // True from the request for a further page until its answer or failure, or until a new search
  // starts.
  bool isLoadMore = false;
  // True while a new search runs; meanwhile a tap does not dismiss the search overlay.
  bool isSearching = false;
  nlohmann::json infoItems = nlohmann::json::array();
  std::shared_ptr<platform::ui::SearchBar> searchBar;
  std::shared_ptr<platform::ui::TableView> listTable;
  // The footer button while the list has a footer, else nothing.
  platform::ui::Button* footerButton() const;
  // Null until viewDidLoad has run.
  std::shared_ptr<shell::ProgressOverlay> progress() const { return progress_; }

 private:
  void updateFooter();
  void setFooterTitle(const std::string& title, bool takesTaps);

  nlohmann::json address_dict_;
  // Size of the page appended last; a new search with matches sets it back to 0.
  size_t last_page_size_ = 0;
  bool footer_takes_taps_ = true;  // false while a page loads and after the last one
  std::shared_ptr<platform::ui::View> footer_;
  std::shared_ptr<platform::ui::Button> footer_button_;
  std::shared_ptr<addressbook::SearchOverlay> search_overlay_;
  std::shared_ptr<shell::ProgressOverlay> progress_;
};
