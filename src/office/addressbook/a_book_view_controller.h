// One level of the office address book's organisation tree: the people of
// the organisation, then its sub-organisations, a breadcrumb column back to
// every level above, and a search field over the whole address book.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "office/addressbook/address_book_manager.h"
#include "office/addressbook/address_book_views.h"
#include "office/addressbook/left_navigation_bar_view.h"
#include "platform/ui/bars.h"
#include "platform/ui/table_view.h"
#include "shell/hud.h"
#include "shell/qz_view_controller.h"

class ABookViewController : public QZViewController,
                            public AddressBookDelegate,
                            public LeftNavigationBarViewDelegate,
                            public platform::ui::TableViewDataSource,
                            public platform::ui::TableViewDelegate,
                            public platform::ui::SearchBarDelegate {
 public:
  ABookViewController(const std::string& url, const shell::Query& query);
  ~ABookViewController() override;
  // A page for a lower level, filled at once with the answer.
  static std::shared_ptr<ABookViewController> initWithParams(const nlohmann::json& answer);

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  void setUpWithPamas(const nlohmann::json& answer);
  static std::vector<EmployeeInfo> parseEmployeeData(const nlohmann::json& employees);
  void backAction();

  void addressBookDidFinishedWithObjectAndType(const std::optional<nlohmann::json>& object,
                                               const std::string& type) override;
  void addressBookDidFailedWithErrorCodeAndType(int code, const std::string& type) override;
  void addressBookDidFailedInPasswordWithType(const std::string&) override {}
  void leftViewDidSelectItemAtIndex(LeftNavigationBarView& view, int index) override;

  int tableViewNumberOfRowsInSection(platform::ui::TableView&, int) override;
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                                platform::ui::IndexPath ip) override;
  double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) override;
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) override;

  void searchBarTextDidBeginEditing(platform::ui::SearchBar&) override;
  void searchBarTextDidChange(platform::ui::SearchBar&, const std::string& text) override;
  void searchBarSearchButtonClicked(platform::ui::SearchBar&) override;

  std::vector<EmployeeInfo> employeesArray;
  nlohmann::json curOrg;
  std::string searchKey;
  bool isSearching = false;
  std::shared_ptr<platform::ui::SearchBar> aBookSearchBar;
  std::shared_ptr<platform::ui::TableView> listTable;
  std::shared_ptr<LeftNavigationBarView> leftView() const { return left_view_; }
  std::shared_ptr<shell::ProgressOverlay> progress() const { return progress_; }

 private:
  void showProgress();
  void hideProgress();
  void removeSearchOverlay();
  std::shared_ptr<AddressBookDelegate> selfAsDelegate();

  nlohmann::json address_dict_;
  size_t org_count_ = 0;
  std::shared_ptr<LeftNavigationBarView> left_view_;
  std::shared_ptr<addressbook::SearchOverlay> search_overlay_;
  std::shared_ptr<shell::ProgressOverlay> progress_;
  std::optional<nlohmann::json> pending_answer_;  // a lower level's answer, filled in when the view loads
};

// The router's "AddressBookViewController": a plain portal list page.
#include "shell/qz_list_view_controller.h"
class AddressBookViewController : public QZListViewController {
 public:
  using QZListViewController::QZListViewController;
};

namespace addressbook {
// Makes "ABookViewController" and "AddressBookViewController" real pages of the router.
void installAddressBookPages();
}  // namespace addressbook
