// The edit menu's questions and notifications, and the search display over a
// screen's list, driven through the window as a person would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/notification_center.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/search_display_controller.h"
#include "ui_fixture.h"

using namespace platform::ui;
using platform::NotificationCenter;

namespace {
using Log = std::vector<std::string>;
}

// Records the four menu notifications in the same log that the item actions write to, so one
// comparison checks the order of both.
class MenuTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    for (const char* n : {kMenuControllerWillShowMenuNotification, kMenuControllerDidShowMenuNotification,
                          kMenuControllerWillHideMenuNotification, kMenuControllerDidHideMenuNotification}) {
      // The handler runs long after this loop has moved on, so it captures its own copy of the
      // name.
      std::string name = n;
      NotificationCenter::defaultCenter().addObserver(this, name, [this, name](const platform::Notification&) {
        // Cuts off the 16 letters of the common prefix, so the entry reads
        // "WillShowMenuNotification".
        log_.push_back(name.substr(std::string("UIMenuController").size()));
      });
    }
  }
  void TearDown() override {
    // The handlers capture this fixture, so they must be removed before it is destroyed, or a
    // later notification would call into a dead object.
    NotificationCenter::defaultCenter().removeObserver(this);
    UiTest::TearDown();
  }
  Log log_;
};

TEST_F(MenuTest, ShowsOnlyItemsThatCanPerformAndHidesAfterTheAction) {
  auto& menu = MenuController::shared();
  bool onDisk = false;
  // An item is a title, an action and a condition; "delete" has an empty condition and still
  // counts as able to perform.
  menu.menuItems = {
      {"copy", [&] { log_.push_back("copy"); }, [] { return true; }},
      {"download", [&] { log_.push_back("download"); }, [&] { return !onDisk; }},
      {"delete", [&] { log_.push_back("delete"); }, {}},
  };
  // The condition holds onDisk by reference, so a change made after the items were set still takes
  // "download" out of the menu.
  onDisk = true;
  menu.setTargetRectInView(Rect(160, 200, 1, 1), window_.get());
  menu.setMenuVisible(true, true);
  ASSERT_TRUE(menu.isMenuVisible());
  std::vector<std::string> shown;
  for (const auto& item : menu.visibleMenuItems()) shown.push_back(item.title);
  // Positions count the shown items: index 1 is "delete" here, though "download" holds that place
  // in menuItems.
  EXPECT_EQ(shown, (Log{"copy", "delete"}));
  // The chosen action runs before the menu says it hides, so that the
  // screen's hide handler comes after the action.
  EXPECT_TRUE(menu.tapItemAtIndex(1));
  EXPECT_EQ(log_, (Log{"WillShowMenuNotification", "DidShowMenuNotification", "delete",
                       "WillHideMenuNotification", "DidHideMenuNotification"}));
  EXPECT_FALSE(menu.isMenuVisible());
}

TEST_F(MenuTest, NoItemThatCanPerformShowsNoMenu) {
  auto& menu = MenuController::shared();
  menu.menuItems = {{"copy", [] {}, [] { return false; }}};
  menu.setMenuVisible(true);
  EXPECT_FALSE(menu.isMenuVisible());
  // With nothing to show, not even the "will show" notification is posted, and hiding a menu that
  // is not up is just as silent.
  EXPECT_TRUE(log_.empty());
  menu.setMenuVisible(false);
  EXPECT_TRUE(log_.empty());
}

namespace {
// A list screen with a search bar above its rows, in the manner of the
// chats tab: it searches when the search key is pressed.
class ListScreen : public ViewController,
                   public TableViewDataSource,
                   public TableViewDelegate,
                   public SearchBarDelegate,
                   public SearchDisplayDelegate {
 public:
  // The main list draws its rows from all and the results table from found. This one object is
  // data source and delegate of both tables, so its table callbacks first ask isResults which one
  // is calling.
  std::vector<std::string> all{"alpha", "beta", "gamma"};
  std::vector<std::string> found;
  Log events;
  std::shared_ptr<TableView> list;
  std::shared_ptr<SearchBar> bar;
  std::unique_ptr<SearchDisplayController> search;

  void viewDidLoad() override {
    list = std::make_shared<TableView>(view()->bounds(), TableViewStyle::Plain);
    list->setDataSource(this);
    list->setDelegate(this);
    view()->addSubview(list);
    bar = std::make_shared<SearchBar>(Rect(0, 0, 320, 44));
    bar->delegate = this;
    list->setTableHeaderView(bar);
    search = std::make_unique<SearchDisplayController>(bar, this);
    search->delegate = this;
    search->setSearchResultsDataSource(this);
    search->setSearchResultsDelegate(this);
    // The reload comes after search is made, because counting the rows goes through isResults,
    // which dereferences it.
    list->reloadData();
  }
  // Compares addresses, since the two tables differ only in identity.
  bool isResults(TableView& t) const { return &t == &search->searchResultsTableView(); }
  int tableViewNumberOfRowsInSection(TableView& t, int) override {
    return static_cast<int>(isResults(t) ? found.size() : all.size());
  }
  TableViewCellPtr tableViewCellForRowAtIndexPath(TableView& t, IndexPath ip) override {
    auto cell = std::make_shared<TableViewCell>();
    cell->textLabel().text = (isResults(t) ? found : all)[static_cast<size_t>(ip.row)];
    return cell;
  }
  void tableViewDidSelectRowAtIndexPath(TableView& t, IndexPath ip) override {
    events.push_back("picked " + (isResults(t) ? found : all)[static_cast<size_t>(ip.row)]);
  }
  void searchBarTextDidChange(SearchBar&, const std::string& text) override {
    // Only empty text drops the old hits; other typing leaves them until the search key is
    // pressed.
    if (text.empty()) found.clear();
  }
  void searchBarSearchButtonClicked(SearchBar& b) override {
    // The hits are gathered afresh on each press, by a case-sensitive substring match: "a" finds
    // all three names, "zz" none.
    found.clear();
    for (const auto& s : all) {
      if (s.find(b.text()) != std::string::npos) found.push_back(s);
    }
    search->searchResultsTableView().reloadData();
    // A title is set only when there are no hits. It stays until the results table is about to
    // show again, when the callback below clears it.
    if (found.empty()) search->setSearchResultsTitle("nothing found");
  }
  void searchDisplayControllerWillBeginSearch(SearchDisplayController&) override { events.push_back("begin"); }
  void searchDisplayControllerDidEndSearch(SearchDisplayController&) override { events.push_back("end"); }
  void searchDisplayControllerWillShowSearchResultsTableView(SearchDisplayController& s, TableView&) override {
    events.push_back("results");
    // Typing alone brings up an empty table, so the title is blanked here; otherwise the screen
    // would claim "nothing found" before any search was made.
    s.setSearchResultsTitle("");
  }
};

// Joins the titles of the visible cells with commas, so an empty table gives an empty string.
std::string rowTitles(TableView& t) {
  std::string out;
  for (auto& c : t.visibleCells()) out += (out.empty() ? "" : ",") + c->textLabel().text;
  return out;
}

// Puts the list screen inside a navigation controller in a visible window, so taps travel through
// real hit testing and the navigation bar can be seen to hide. The tests dereference the screen's
// search and bar at once, so its view has to be loaded by the end of SetUp.
class SearchDisplayTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    screen_ = std::make_shared<ListScreen>();
    nav_ = std::make_shared<NavigationController>(screen_);
    window_->setRootViewController(nav_);
    window_->makeKeyAndVisible();
  }
  // A null target view means window coordinates, which is what the window's tap expects.
  Point centerOf(View& v) { return v.convertPointToView(Point{v.bounds().midX(), v.bounds().midY()}, nullptr); }
  std::shared_ptr<ListScreen> screen_;
  std::shared_ptr<NavigationController> nav_;
};

TEST_F(SearchDisplayTest, TappingTheBarLiftsItOverTheDimmedScreen) {
  SearchDisplayController& search = *screen_->search;
  SearchBar& bar = *screen_->bar;
  EXPECT_FALSE(search.isActive());
  // Focus in the field is enough to begin a search; no text is needed.
  window_->tap(centerOf(bar.textField()));
  EXPECT_TRUE(search.isActive());
  EXPECT_EQ(screen_->events, (Log{"begin"}));
  EXPECT_TRUE(nav_->isNavigationBarHidden());
  EXPECT_TRUE(bar.showsCancelButton());
  EXPECT_TRUE(bar.textField().isFirstResponder());
  // The bar is at the top of the screen, above everything; the list below is
  // dimmed and takes no taps.
  EXPECT_EQ(bar.convertRectToView(bar.bounds(), nullptr), Rect(0, 20, 320, 44));
  // Being active and showing results are separate states: with no text yet, only the dimming is
  // up.
  EXPECT_FALSE(search.isShowingSearchResults());
  View* under = window_->hitTest(Point{160, 300});
  EXPECT_FALSE(under->isDescendantOfView(screen_->list.get()));
  // A tap on the dimmed screen ends the search: the bar goes home.
  window_->tap(Point{160, 300});
  EXPECT_FALSE(search.isActive());
  EXPECT_EQ(screen_->events, (Log{"begin", "end"}));
  // The bar was the list's header view, so ending the search must give it back to the list and not
  // leave it on top.
  EXPECT_EQ(bar.superview(), screen_->list.get());
  EXPECT_FALSE(nav_->isNavigationBarHidden());
  EXPECT_FALSE(bar.showsCancelButton());
  EXPECT_TRUE(window_->hitTest(Point{160, 300})->isDescendantOfView(screen_->list.get()));
}

TEST_F(SearchDisplayTest, TextShowsTheResultsTableAndItsNoResultsLabel) {
  SearchDisplayController& search = *screen_->search;
  SearchBar& bar = *screen_->bar;
  TableView& results = search.searchResultsTableView();
  bar.type("a");
  // Text alone shows the results table, before the search key is pressed.
  EXPECT_TRUE(search.isShowingSearchResults());
  EXPECT_EQ(results.window(), window_.get());
  // Nothing searched yet: no rows, and the screen cleared the label's text.
  EXPECT_FALSE(search.noResultsLabel().hidden);
  EXPECT_EQ(search.noResultsLabel().text, "");
  // The press reaches the screen's search button callback, which fills found and reloads the
  // results table.
  bar.pressSearch();
  EXPECT_EQ(rowTitles(results), "alpha,beta,gamma");
  EXPECT_TRUE(search.noResultsLabel().hidden);
  // The results lie above the screen: a tap on a row picks the result.
  window_->tap(centerOf(*results.cellForRowAtIndexPath(IndexPath{0, 1})));
  EXPECT_EQ(screen_->events.back(), "picked beta");
  bar.type("zz");
  bar.pressSearch();
  // No name contains "zz", so the reload leaves no rows, and the label comes back with the title
  // the screen has just set.
  EXPECT_EQ(rowTitles(results), "");
  EXPECT_FALSE(search.noResultsLabel().hidden);
  EXPECT_EQ(search.searchResultsTitle(), "nothing found");
  // The text is centred on the results, whatever their size was before.
  EXPECT_EQ(search.noResultsLabel().frame().width(), results.bounds().width());
  EXPECT_EQ(search.noResultsLabel().frame().minX(), 0);
  // Clearing the text takes the results away; cancel ends the search and
  // clears the text.
  bar.textField().setText("");
  // The editing event is sent by hand to stand for a person's edit; it is what makes the
  // controller look at the now empty text.
  bar.textField().sendActionsForControlEvents(kEditingChanged);
  EXPECT_FALSE(search.isShowingSearchResults());
  // The table leaves the window altogether and is not merely hidden.
  EXPECT_EQ(results.window(), nullptr);
  bar.type("beta");
  // The button is dereferenced on the next line, so a missing one has to stop the test here.
  ASSERT_NE(bar.cancelButton(), nullptr);
  window_->tap(centerOf(*bar.cancelButton()));
  EXPECT_FALSE(search.isActive());
  EXPECT_EQ(bar.text(), "");
  EXPECT_EQ(results.window(), nullptr);
  EXPECT_FALSE(bar.textField().isFirstResponder());
}

}  // namespace
