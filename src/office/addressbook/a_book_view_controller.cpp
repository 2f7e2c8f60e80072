/*
 * Browses the organisation tree one page per level, listing the people of a level above its
 * sub-organisations. Choosing an organisation puts its name in the left bar and requests its
 * content; the answer fills this page at the root level, or goes into a new page that is pushed.
 * The left bar's items are shared by the pages, so a pushed name has to come off again: in the
 * page's destructor, or when the request fails or comes back empty. Cards and search results
 * arrive through the same delegate methods and open pages of their own.
 */
#include "office/addressbook/a_book_view_controller.h"

#include "Utils/qz_utils.h"
#include "office/addressbook/a_book_detail_view_controller.h"
#include "office/addressbook/a_book_search_view_controller.h"
#include "Utils/bar_adjustments.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/table_view_cell.h"
#include "platform/ui/window.h"
#include "shell/page_registry.h"

namespace {
using platform::ui::Rect;
using platform::ui::Screen;

// Serves both as the root page's title and as the first item of the left bar.
constexpr const char* kRootName = "通讯录";
constexpr double kPersonRowHeight = 60;
constexpr double kOrgRowHeight = 44;
// The search here fetches page 1 on behalf of ABookSearchViewController, which works out what
// remains with its own page size of 20, so the two must stay equal.
constexpr unsigned kPageSize = 20;

// A row's arrow at the right of the list.
std::shared_ptr<platform::ui::ImageView> rowArrow(double y) {
  // The caller picks y to centre the 12-point arrow in its row: (60 - 12) / 2 = 24 for a person,
  // (44 - 12) / 2 = 16 for an organisation.
  auto arrow = std::make_shared<platform::ui::ImageView>(Rect(Screen::width() - 50, y, 6, 12));
  arrow->image = platform::ui::Image::pictureNamed("cell_arrow", platform::ui::Size{6, 12});
  arrow->accessibilityLabel = "›";  // a mark, not a name to read out
  return arrow;
}

}  // namespace

ABookViewController::ABookViewController(const std::string& url, const shell::Query& query)
    : QZViewController(url, query) {}

ABookViewController::~ABookViewController() {
  // An overlay still on the window would stay there after the page is gone. progress_ is null if
  // the view was never loaded.
  if (progress_ && dynamic_cast<platform::ui::Window*>(progress_->superview())) progress_->removeFromSuperview();
  // Takes off the name that was pushed to the left bar when this level was requested.
  LeftNavigationBarView::popTopItem();
  AddressBookManager::sharedInstance().resetRequestNetWork();
}

std::shared_ptr<ABookViewController> ABookViewController::initWithParams(const nlohmann::json& answer) {
  auto page = std::make_shared<ABookViewController>("vivuruza://ABookViewController", std::nullopt);
  // Kept until viewDidLoad, since setUpWithPamas needs the page's view and progress_.
  page->pending_answer_ = answer;
  return page;
}

std::shared_ptr<AddressBookDelegate> ABookViewController::selfAsDelegate() {
  // Works once a shared_ptr owns the page, so it cannot be called from the constructor.
  return std::dynamic_pointer_cast<ABookViewController>(shared_from_this());
}

void ABookViewController::viewDidLoad() {
  QZViewController::viewDidLoad();
  view()->backgroundColor = platform::ui::Color::white();
  // A lower level already has its organisation's name as title, set by the page that pushed it.
  if (title().empty()) addressbook::setPageTitle(*this, kRootName);
  const double w = view()->bounds().width();
  search_overlay_ = std::make_shared<addressbook::SearchOverlay>(Rect(0, 44, w, view()->bounds().height() - 44));
  search_overlay_->onTap = [this] {
    // While a search runs the overlay stays, and its answer or failure removes it.
    if (isSearching) return;
    removeSearchOverlay();
    view()->endEditing();
  };
  progress_ = std::make_shared<shell::ProgressOverlay>(*view(), "正在获取");
  // While it shows it covers the page and takes every touch.
  view()->addSubview(progress_);
  AddressBookManager::sharedInstance().delegate = selfAsDelegate();
  // A pushed page brings its answer along and sends no request. A page without one loads the root,
  // provided the left bar is empty, and pushes the root's name first, because the number of items
  // later tells the root's answer from that of a lower level.
  if (pending_answer_) {
    setUpWithPamas(*pending_answer_);
    pending_answer_.reset();
  } else if (LeftNavigationBarView::getNumOfItems() == 0) {
    LeftNavigationBarView::pushItemText(kRootName);
    AddressBookManager::sharedInstance().getSubOrgsWithOrgCode(AddressBookManager::kRootOrgCode);
  }
  if (left_view_) left_view_->reloadData();
}

void ABookViewController::viewWillAppear(bool animated) {
  QZViewController::viewWillAppear(animated);
  AddressBookManager::sharedInstance().delegate = selfAsDelegate();
  // The items are shared, so they may have changed while another page was in front.
  if (left_view_) left_view_->reloadData();
}

std::vector<EmployeeInfo> ABookViewController::parseEmployeeData(const nlohmann::json& employees) {
  std::vector<EmployeeInfo> rows;
  // Anything but an array gives no rows.
  if (!employees.is_array()) return rows;
  for (const auto& e : employees) {
    // The values go in by position, so their order must follow the fields of EmployeeInfo.
    rows.push_back(EmployeeInfo{addressbook::textOf(&e, "employeeID"), addressbook::textOf(&e, "employeeName"),
                                addressbook::textOf(&e, "jobName"), addressbook::textOf(&e, "orgName"),
                                addressbook::textOf(&e, "userName")});
  }
  return rows;
}

// Can run again on the same page: the data is replaced, while the search bar, the table and the
// left view are created once. The data is set first because the table's row methods read it.
void ABookViewController::setUpWithPamas(const nlohmann::json& answer) {
  address_dict_ = answer;
  // Just the number is kept; the organisation rows are read from address_dict_ when they are drawn
  // or chosen.
  org_count_ = addressbook::listOf(&address_dict_, "organizations").size();
  employeesArray = parseEmployeeData(addressbook::listOf(&address_dict_, "employees"));
  const double w = view()->bounds().width();
  const double h = Screen::height();
  if (!aBookSearchBar) {
    aBookSearchBar = std::make_shared<platform::ui::SearchBar>(Rect(0, 0, w, 45));
    aBookSearchBar->placeholder = "请输入姓名或帐号搜索";
    aBookSearchBar->delegate = this;
    bar_adjustments::amendSearchBarView(*aBookSearchBar);
    view()->addSubview(aBookSearchBar);
  }
  if (!listTable) {
    // The left view takes the first 27 points, so the list starts there and is narrower by as
    // much.
    listTable = std::make_shared<platform::ui::TableView>(Rect(27, 44, w - 27, h - 108),
                                                          platform::ui::TableViewStyle::Plain);
    listTable->setTableFooterView(std::make_shared<platform::ui::View>(Rect(0, 0, 0, 0)));
    listTable->backgroundColor = addressbook::kListBackground;
    listTable->separatorColor = addressbook::kListSeparator;
    listTable->separatorInset = platform::ui::EdgeInsets{0, 0, 0, 0};
    listTable->setDataSource(this);
    listTable->setDelegate(this);
    view()->addSubview(listTable);
  }
  if (!left_view_) {
    left_view_ = std::make_shared<LeftNavigationBarView>(Rect(0, 44, 27, h - 108));
    left_view_->itemHeight = 70;
    left_view_->setDelegate(this);
    view()->addSubview(left_view_);
  }
  listTable->reloadData();
  // The overlays stay above the page's content.
  view()->bringSubviewToFront(progress_.get());
}

void ABookViewController::showProgress() {
  // On the page's window: it covers the navigation bar too, so nothing is
  // tapped, not even the back button, while the answer is awaited.
  if (platform::ui::Window* window = view()->window()) {
    // The overlay was laid out for the page's view, so it takes the window's bounds when it moves
    // there.
    if (progress_->superview() != window) {
      progress_->removeFromSuperview();
      progress_->setFrame(window->bounds());
      window->addSubview(progress_);
    }
  }
  // Without a window the overlay stays where it is, and it may have no parent at all once
  // hideProgress has taken it off.
  if (progress_->superview()) progress_->superview()->bringSubviewToFront(progress_.get());
  progress_->show();
}

void ABookViewController::hideProgress() {
  progress_->hide();
  // Off the window again, which outlives the page.
  if (dynamic_cast<platform::ui::Window*>(progress_->superview())) progress_->removeFromSuperview();
}

void ABookViewController::removeSearchOverlay() { search_overlay_->removeFromSuperview(); }

// Wired to the back button of the pages opened from here, so it pops the page on top and leaves
// this one with an empty search bar.
void ABookViewController::backAction() {
  removeSearchOverlay();
  if (aBookSearchBar) aBookSearchBar->setText("");
  if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}

// People come first, organisations after them. With 3 people and 2 organisations, rows 0 to 2 are
// people and row 4 is organisation 4 - 3 = 1. The height, cell and selection methods depend on
// this order.
int ABookViewController::tableViewNumberOfRowsInSection(platform::ui::TableView&, int) {
  return static_cast<int>(employeesArray.size() + org_count_);
}

double ABookViewController::tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) {
  return static_cast<size_t>(ip.row) < employeesArray.size() ? kPersonRowHeight : kOrgRowHeight;
}

platform::ui::TableViewCellPtr ABookViewController::tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                                                  platform::ui::IndexPath ip) {
  auto cell = table.dequeueReusableCellWithIdentifier("ListTableCell");
  if (!cell) {
    cell = std::make_shared<platform::ui::TableViewCell>(platform::ui::TableViewCellStyle::Default, "ListTableCell");
  }
  // Strips what the reused cell showed before; the loop runs over a copy because each removal
  // changes the cell's own list.
  for (const auto& sub : std::vector<std::shared_ptr<platform::ui::View>>(cell->contentView().subviews())) {
    sub->removeFromSuperview();
  }
  cell->contentView().backgroundColor = platform::ui::Color::white();
  cell->selectionStyle = platform::ui::TableViewCellSelectionStyle::Gray;
  const double w = view()->bounds().width();
  const size_t row = static_cast<size_t>(ip.row);
  if (row < employeesArray.size()) {
    const EmployeeInfo& e = employeesArray[row];
    cell->contentView().addSubview(addressbook::rowLabel(Rect(13, 8, w - 70, 22), 15, addressbook::kRowText,
                                                         e.employeeName + "(" + e.userName + ")"));
    cell->contentView().addSubview(
        addressbook::rowLabel(Rect(13, 32.5, w - 70, 18), 12, addressbook::kRowSubText, e.jobName));
    cell->contentView().addSubview(rowArrow(24));
  } else {
    const auto& orgs = addressbook::listOf(&address_dict_, "organizations");
    const size_t o = row - employeesArray.size();
    const std::string name = o < orgs.size() ? addressbook::textOf(&orgs[o], "shortName") : "";
    cell->contentView().addSubview(
        addressbook::rowLabel(Rect(13, 0, Screen::width() - 50, kOrgRowHeight), 15, addressbook::kRowText, name));
    cell->contentView().addSubview(rowArrow(16));
  }
  return cell;
}

void ABookViewController::tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table,
                                                           platform::ui::IndexPath ip) {
  table.deselectRowAtIndexPath(ip, true);
  const size_t row = static_cast<size_t>(ip.row);
  if (row < employeesArray.size()) {
    AddressBookManager::sharedInstance().getContactInfoWithEmployeeId(employeesArray[row].employeeID);
  } else {
    const auto& orgs = addressbook::listOf(&address_dict_, "organizations");
    const size_t o = row - employeesArray.size();
    // Leaves before a name is pushed or the progress overlay shown, as no answer would come to
    // undo either.
    if (o >= orgs.size()) return;
    // Remembered for the title of the page that the answer opens.
    curOrg = orgs[o];
    // Pushed before the request, because the answer is judged by the number of items. Choosing a
    // row on the root page takes it from 1 to 2, so the answer opens a new page.
    LeftNavigationBarView::pushItemText(addressbook::textOf(&curOrg, "shortName"));
    AddressBookManager::sharedInstance().getSubOrgsWithOrgCode(addressbook::textOf(&curOrg, "orgCode"));
  }
  showProgress();
}

void ABookViewController::addressBookDidFinishedWithObjectAndType(const std::optional<nlohmann::json>& object,
                                                                  const std::string& type) {
  const nlohmann::json* answer = object ? &*object : nullptr;
  auto* nav = navigationController();
  if (type == AddressBookManager::kSearchOrgInfo) {
    // An empty level is not opened: the name pushed for it comes off and this page stays as it
    // was. A missing answer ends here too, so answer can be dereferenced below.
    if (addressbook::listOf(answer, "employees").empty() && addressbook::listOf(answer, "organizations").empty()) {
      LeftNavigationBarView::popTopItem();
      removeSearchOverlay();
      shell::Hud::showWarningWithText("暂无数据");
      hideProgress();
      return;
    }
    // A single item means that the root itself was requested, and this page shows it.
    if (LeftNavigationBarView::getNumOfItems() == 1) {
      setUpWithPamas(*answer);
    } else {
      auto page = initWithParams(*answer);
      addressbook::setPageTitle(*page, addressbook::textOf(&curOrg, "shortName"));
      std::weak_ptr<ViewController> weak = weak_from_this();
      // The new page keeps this callback, so it holds a weak pointer and does not prolong this
      // page's life.
      addressbook::setBackButton(*page, [weak] {
        if (auto self = std::static_pointer_cast<ABookViewController>(weak.lock())) self->backAction();
      });
      if (nav) nav->pushViewController(page, true);
    }
  } else if (type == AddressBookManager::kSearchEDetailInfo) {
    // A card is no level of the tree, so no name was pushed for it. Without an answer it opens on
    // an empty object.
    auto card = ABookDetailViewController::initWithParams(answer ? *answer : nlohmann::json::object());
    std::weak_ptr<ViewController> weak = weak_from_this();
    addressbook::setBackButton(*card, [weak] {
      if (auto self = std::static_pointer_cast<ABookViewController>(weak.lock())) self->backAction();
    });
    if (nav) nav->pushViewController(card, true);
  } else if (type == AddressBookManager::kSearchABookByKey) {
    removeSearchOverlay();
    if (addressbook::listOf(answer, "contacts").empty()) {
      shell::Hud::showWarningWithText("通讯录中无此数据！");
      isSearching = false;
      hideProgress();
      view()->endEditing();
      return;
    }
    // Has to be read before the bar is emptied below, since the result page shows this text and
    // requests its further pages with it.
    const std::string key = aBookSearchBar ? aBookSearchBar->text() : searchKey;
    auto results = ABookSearchViewController::initWithParamsSearchKeyCount(*answer, key, addressbook::countOf(answer));
    if (aBookSearchBar) aBookSearchBar->setText("");
    std::weak_ptr<ViewController> weak = weak_from_this();
    addressbook::setBackButton(*results, [weak] {
      if (auto self = std::static_pointer_cast<ABookViewController>(weak.lock())) self->backAction();
    });
    if (nav) nav->pushViewController(results, true);
  }
  // Reached when a page was filled or opened; the branches that warn and return do this clean-up
  // themselves.
  isSearching = false;
  hideProgress();
}

void ABookViewController::addressBookDidFailedWithErrorCodeAndType(int, const std::string& type) {
  // The name went into the left bar with the request, for the root as well, and that level will
  // not open now. A failed card or search had pushed none, so nothing is taken off for them.
  if (type == AddressBookManager::kSearchOrgInfo) LeftNavigationBarView::popTopItem();
  shell::Hud::showWarningWithText("网络故障！");
  isSearching = false;
  removeSearchOverlay();
  hideProgress();
}

void ABookViewController::leftViewDidSelectItemAtIndex(LeftNavigationBarView&, int index) {
  auto* nav = navigationController();
  if (!nav) return;
  // Level a stands a places above the browser's root page; the root is
  // found on the stack rather than assumed at a fixed place, so that a
  // browser opened from anywhere jumps to the right page.
  const auto& stack = nav->viewControllers();
  // The stack's size stands for no root found, and then the first test below fails.
  size_t root = stack.size();
  for (size_t i = 0; i < stack.size(); ++i) {
    if (dynamic_cast<ABookViewController*>(stack[i].get())) {
      root = i;
      break;
    }
  }
  const size_t target = root + static_cast<size_t>(index);
  // With the stack start, root, A, B the root is at 1. Index 1 gives target 2, and the browser
  // goes back to A. Index 2 gives target 3, the page already on top, which the test 3 + 1 < 4
  // rules out. The cast refuses a place held by another kind of page.
  if (root < stack.size() && target + 1 < stack.size() && dynamic_cast<ABookViewController*>(stack[target].get())) {
    nav->popToViewController(stack[target].get(), true);
  }
}

void ABookViewController::searchBarTextDidBeginEditing(platform::ui::SearchBar&) {
  if (!search_overlay_->superview()) view()->addSubview(search_overlay_);
  // The search overlay may just have been added on top, so the progress overlay is raised above
  // it.
  view()->bringSubviewToFront(progress_.get());
}

void ABookViewController::searchBarTextDidChange(platform::ui::SearchBar&, const std::string& text) {
  searchKey = text;
}

void ABookViewController::searchBarSearchButtonClicked(platform::ui::SearchBar&) {
  // Set first, so that a tap cannot dismiss the search overlay during the search; the answer or
  // the failure clears it.
  isSearching = true;
  // Asks for page 1; the result page fetches the later ones itself.
  AddressBookManager::sharedInstance().searchUsersWithKeyWordsPageNumPageSize(searchKey, 1, kPageSize);
  showProgress();
  view()->endEditing();
}

namespace addressbook {
// The strings are the names the registry files the pages under, so this has to run before a page
// is opened by name. The first one also ends the URL that initWithParams gives its pages, and the
// two should change together.
void installAddressBookPages() {
  shell::registerPageClass("ABookViewController", shell::pageClassOf<ABookViewController>());
  shell::registerPageClass("AddressBookViewController", shell::pageClassOf<AddressBookViewController>());
}
}  // namespace addressbook
