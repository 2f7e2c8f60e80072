/*
 * Shows the matches of an address book search, loads further pages from a footer button and opens
 * a person's card. Requests go out through the shared AddressBookManager, and answers come back to
 * this page as its delegate, told apart by their type string. A new search and a further page
 * share one type, so isLoadMore decides whether an answer replaces the rows or is appended to
 * them. viewDidLoad has to run before the handlers, because it builds the table, the footer and
 * the overlays they use.
 */
#include "office/addressbook/a_book_search_view_controller.h"

#include "office/addressbook/a_book_detail_view_controller.h"
#include "Utils/bar_adjustments.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/table_view_cell.h"

namespace {
using platform::ui::Rect;
constexpr double kFooterHeight = 30;
}  // namespace

ABookSearchViewController::ABookSearchViewController() : QZViewController("vivuruza://ABookSearchViewController", std::nullopt) {}

ABookSearchViewController::~ABookSearchViewController() { AddressBookManager::sharedInstance().resetRequestNetWork(); }

// Stores data and touches no views, which don't exist until viewDidLoad fills them from it. The
// answer counts as page 1, so the first tap on the footer asks for page 2.
std::shared_ptr<ABookSearchViewController> ABookSearchViewController::initWithParamsSearchKeyCount(
    const nlohmann::json& answer, const std::string& searchKey, long count) {
  auto screen = std::make_shared<ABookSearchViewController>();
  screen->searchKey = searchKey;
  screen->infoCount = count;
  screen->address_dict_ = answer;
  screen->infoItems = addressbook::listOf(&answer, "contacts");
  screen->pageNum = 1;
  return screen;
}

void ABookSearchViewController::viewDidLoad() {
  QZViewController::viewDidLoad();
  addressbook::setPageTitle(*this, "搜索");
  // shared_from_this needs a page already held by a shared_ptr, as the factory above makes it, and
  // it yields a base pointer, hence the cast.
  AddressBookManager::sharedInstance().delegate = std::dynamic_pointer_cast<ABookSearchViewController>(shared_from_this());
  const double w = platform::ui::Screen::width();
  const double v = view()->bounds().height();
  view()->backgroundColor = platform::ui::Color::white();
  searchBar = std::make_shared<platform::ui::SearchBar>(Rect(0, 0, w, 45));
  searchBar->placeholder = "请输入姓名或帐号搜索";
  searchBar->setText(searchKey);
  searchBar->delegate = this;
  bar_adjustments::amendSearchBarView(*searchBar);
  view()->addSubview(searchBar);
  listTable = std::make_shared<platform::ui::TableView>(Rect(0, 44, w, v - 108), platform::ui::TableViewStyle::Plain);
  listTable->backgroundColor = addressbook::kListBackground;
  listTable->separatorColor = addressbook::kListSeparator;
  listTable->setDataSource(this);
  listTable->setDelegate(this);
  view()->addSubview(listTable);

  footer_ = std::make_shared<platform::ui::View>(Rect(0, 0, w, kFooterHeight));
  footer_button_ = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::Custom, Rect(0, 0, w, kFooterHeight));
  footer_button_->backgroundColor = platform::ui::Color::white();
  footer_button_->titleLabel().font = platform::ui::Font::systemFont(14);
  footer_button_->setTitleColor(platform::ui::Color::rgb255(64, 73, 81));
  footer_button_->addTarget([this](platform::ui::Control&) { btnFootClick(); }, platform::ui::kTouchUpInside, this);
  footer_->addSubview(footer_button_);
  // footer_button_ must exist by now, since setFooterTitle writes to it without a check.
  setFooterTitle("更多", true);

  search_overlay_ = std::make_shared<addressbook::SearchOverlay>(Rect(0, 44, w, v - 44));
  // A tap puts the keyboard away, except while a search runs: then the overlay stays until the
  // answer or the failure removes it.
  search_overlay_->onTap = [this] {
    if (isSearching) return;
    search_overlay_->removeFromSuperview();
    view()->endEditing();
  };
  progress_ = std::make_shared<shell::ProgressOverlay>(*view(), "正在获取");
  // While it shows it covers the page and takes every touch.
  view()->addSubview(progress_);
  listTable->reloadData();
  // Comes last because it needs both listTable and footer_.
  updateFooter();
}

void ABookSearchViewController::viewWillAppear(bool animated) {
  QZViewController::viewWillAppear(animated);
  // The manager has a single delegate, so the page claims it again whenever it returns to the
  // front; otherwise answers could still go to another page.
  AddressBookManager::sharedInstance().delegate = std::dynamic_pointer_cast<ABookSearchViewController>(shared_from_this());
}

platform::ui::Button* ABookSearchViewController::footerButton() const {
  return listTable && listTable->tableFooterView() ? footer_button_.get() : nullptr;
}

void ABookSearchViewController::setFooterTitle(const std::string& title, bool takesTaps) {
  footer_button_->setTitle(title);
  footer_takes_taps_ = takesTaps;
}

// After a new search last_page_size_ is 0 and isLoadMore is false, so the first test decides: 20
// matches fit on one page and give no footer, 21 give one. A further page does not come through
// here; it changes the footer's title and leaves the footer in place.
void ABookSearchViewController::updateFooter() {
  const bool shows = (infoCount > static_cast<long>(kPageSize) && !isLoadMore) ||
                     (last_page_size_ == kPageSize && static_cast<long>(pageNum) * kPageSize != infoCount);
  listTable->setTableFooterView(shows ? footer_ : nullptr);
}

void ABookSearchViewController::btnFootClick() {
  // Stops a second request while a page is on its way, and taps after the last page, when the
  // footer is still visible.
  if (!footer_takes_taps_ || isLoadMore) return;
  view()->bringSubviewToFront(progress_.get());
  progress_->show();
  setFooterTitle("加载中...", false);
  loadMore();
}

void ABookSearchViewController::loadMore() {
  // Set before the request, so that the answer is appended and not taken for a new search. The
  // page number also moves ahead of the answer; a failure steps it back, for example from 3 to 2.
  isLoadMore = true;
  ++pageNum;
  AddressBookManager::sharedInstance().searchUsersWithKeyWordsPageNumPageSize(searchKey, pageNum, kPageSize);
}

// contacts must not be infoItems itself, because the loop appends to infoItems while it reads
// contacts.
void ABookSearchViewController::appendTableWith(const nlohmann::json& contacts) {
  const int old = static_cast<int>(infoItems.size());
  std::vector<platform::ui::IndexPath> added;
  for (const auto& c : contacts) {
    infoItems.push_back(c);
    // The index is the old row count plus the place in this batch: with 20 rows and 5 new people
    // the new rows are 20 to 24.
    added.push_back(platform::ui::IndexPath{0, old + static_cast<int>(added.size())});
  }
  // By now infoItems holds the new people, so the row count the table asks for agrees with the
  // rows inserted.
  if (!added.empty()) listTable->insertRowsAtIndexPaths(added, platform::ui::TableViewRowAnimation::Fade);
}

// Wired to the back button of the card pushed from here, so what it pops is the card on top; this
// page is left with an empty bar and no overlay.
void ABookSearchViewController::backAction() {
  search_overlay_->removeFromSuperview();
  progress_->hide();
  searchBar->setText("");
  if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}

int ABookSearchViewController::tableViewNumberOfRowsInSection(platform::ui::TableView&, int) {
  return static_cast<int>(infoItems.size());
}

platform::ui::TableViewCellPtr ABookSearchViewController::tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                                                        platform::ui::IndexPath ip) {
  auto cell = table.dequeueReusableCellWithIdentifier("ListSearchTableCell");
  if (!cell) {
    cell = std::make_shared<platform::ui::TableViewCell>(platform::ui::TableViewCellStyle::Default,
                                                         "ListSearchTableCell");
  }
  // A reused cell still carries the labels of its former row. The loop walks a copy of the list,
  // as removing a view changes the list itself.
  for (const auto& sub : std::vector<std::shared_ptr<platform::ui::View>>(cell->contentView().subviews())) {
    sub->removeFromSuperview();
  }
  cell->selectionStyle = platform::ui::TableViewCellSelectionStyle::None;
  cell->accessoryType = platform::ui::TableViewCellAccessoryType::DisclosureIndicator;
  const double w = platform::ui::Screen::width();
  if (static_cast<size_t>(ip.row) < infoItems.size()) {
    const nlohmann::json& p = infoItems[static_cast<size_t>(ip.row)];
    cell->contentView().addSubview(addressbook::rowLabel(
        Rect(13, 8, w - 50, 22), 15, addressbook::kRowText,
        addressbook::textOf(&p, "employeeName") + " (" + addressbook::textOf(&p, "userName") + ")"));
    cell->contentView().addSubview(addressbook::rowLabel(Rect(13, 32.5, w - 50, 18), 12, addressbook::kRowSubText,
                                                         addressbook::textOf(&p, "jobName")));
  }
  return cell;
}

void ABookSearchViewController::tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table,
                                                                 platform::ui::IndexPath ip) {
  if (static_cast<size_t>(ip.row) >= infoItems.size()) return;
  view()->bringSubviewToFront(progress_.get());
  // Blocks further taps until the card's answer or a failure hides it.
  progress_->show();
  AddressBookManager::sharedInstance().getContactInfoWithEmployeeId(
      addressbook::textOf(&infoItems[static_cast<size_t>(ip.row)], "employeeID"));
  table.deselectRowAtIndexPath(ip, false);
}

void ABookSearchViewController::addressBookDidFinishedWithObjectAndType(const std::optional<nlohmann::json>& object,
                                                                        const std::string& type) {
  const nlohmann::json* answer = object ? &*object : nullptr;
  if (type == AddressBookManager::kSearchEDetailInfo) {
    // Without an answer the card still opens, on an empty object.
    auto card = ABookDetailViewController::initWithParams(answer ? *answer : nlohmann::json::object());
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The card keeps this callback, so it holds a weak pointer; a strong one would keep this page
    // alive as long as the card.
    addressbook::setBackButton(*card, [weak] {
      if (auto self = std::static_pointer_cast<ABookSearchViewController>(weak.lock())) self->backAction();
    });
    if (auto* nav = navigationController()) nav->pushViewController(card, true);
    isSearching = false;
    progress_->hide();
    return;
  }
  if (type != AddressBookManager::kSearchABookByKey) return;
  const nlohmann::json& contacts = addressbook::listOf(answer, "contacts");
  if (isLoadMore) {
    isLoadMore = false;
    appendTableWith(contacts);
    last_page_size_ = contacts.size();
    const long n = static_cast<long>(contacts.size());
    // Full pages before this one plus the rows just received, against the total. With 45 matches
    // page 2 gives 20 + 20 = 40, so more remain, and page 3 gives 40 + 5 = 45, which ends the
    // list. An empty page ends it whatever the total says.
    const bool more = n > 0 && static_cast<long>(pageNum - 1) * static_cast<long>(kPageSize) + n < infoCount;
    setFooterTitle(more ? "更多" : "没有更多", more);
    progress_->hide();
    return;
  }
  // A search without matches warns and leaves the former rows in place.
  if (contacts.empty()) {
    search_overlay_->removeFromSuperview();
    progress_->hide();
    shell::Hud::showWarningWithText("通讯录中无此数据！");
    isSearching = false;
    return;
  }
  last_page_size_ = 0;
  // The contacts are not empty here, so they came from an answer and the pointer is not null.
  address_dict_ = *answer;
  infoItems = contacts;
  infoCount = addressbook::countOf(answer);
  listTable->reloadData();
  // New results start at the top even if the former list was scrolled down.
  listTable->setContentOffset(platform::ui::Point{0, 0});
  updateFooter();
  search_overlay_->removeFromSuperview();
  isSearching = false;
  progress_->hide();
}

void ABookSearchViewController::addressBookDidFailedWithErrorCodeAndType(int, const std::string& type) {
  if (type == AddressBookManager::kSearchABookByKey && isLoadMore) {
    // The page that failed is offered again: the page number steps back and
    // the footer reads "更多" once more instead of staying on "加载中...".
    isLoadMore = false;
    if (pageNum > 1) --pageNum;
    setFooterTitle("更多", true);
  }
  isSearching = false;
  shell::Hud::showWarningWithText("网络故障！");
  search_overlay_->removeFromSuperview();
  progress_->hide();
}

void ABookSearchViewController::searchBarTextDidBeginEditing(platform::ui::SearchBar&) {
  if (!search_overlay_->superview()) view()->addSubview(search_overlay_);
  // The search overlay may just have been added on top, so the progress overlay is raised above it
  // again.
  view()->bringSubviewToFront(progress_.get());
}

void ABookSearchViewController::searchBarTextDidChange(platform::ui::SearchBar&, const std::string& text) {
  searchKey = text;
}

void ABookSearchViewController::searchBarSearchButtonClicked(platform::ui::SearchBar&) {
  setFooterTitle("更多", true);
  isSearching = true;
  // Ends the paging of the former search, so that the coming answer replaces the rows.
  isLoadMore = false;
  pageNum = 1;
  view()->bringSubviewToFront(progress_.get());
  progress_->show();
  AddressBookManager::sharedInstance().searchUsersWithKeyWordsPageNumPageSize(searchKey, 1, kPageSize);
  view()->endEditing();
}
