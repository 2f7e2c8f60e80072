/*
 * Shows the people and sub-units of one organisation unit in a single list, with a people search
 * that covers the list while it is in use. Two providers fetch sub-units and people separately,
 * and their answers are merged into contentDatas, where a row's entity decides its cell, its
 * height and whether a tap does something. Tapping a sub-unit opens the same page class again with
 * that unit in its address. The search is a child controller with its own provider and table, but
 * it shares the row class and the functions that fill it. setSearchControllerHidden switches
 * between list and search.
 */
#include "office/projects/member_view_controller.h"

#include <algorithm>

#include "NetWorks/cache/release_at_exit.h"
#include "Utils/bar_adjustments.h"
#include "Utils/custom_alert_view.h"
#include "Utils/qz_utils.h"
#include "Utils/string_helpers.h"
#include "office/projects/project_figures.h"
#include "office/projects/project_rows.h"
#include "platform/checked_numbers.h"
#include "platform/notification_center.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/image.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/screen.h"
#include "platform/ui/web_image_view.h"
#include "shell/app_delegate.h"
#include "shell/rez_account.h"
#include "shell/sdk_navigation_controller.h"

using platform::ui::Color;
using platform::ui::Rect;

namespace {

constexpr double kSearchBarHeight = 44;
const Color kSeparator = Color::rgb255(206, 214, 213);
const Color kIdleCount = Color::rgb255(160, 165, 174);

// Adds a number with its caption below it and returns only the number's label, since the caption
// never changes and is kept by the parent view.
std::shared_ptr<platform::ui::Label> countLabel(platform::ui::View& parent, double x, double width,
                                                const char* caption) {
  auto head = std::make_shared<platform::ui::Label>(Rect(x, 36, width, 14));
  head->text = caption;
  head->font = platform::ui::Font::systemFont(11);
  head->textColor = kIdleCount;
  head->textAlignment = platform::ui::TextAlignment::Center;
  parent.addSubview(head);
  auto value = std::make_shared<platform::ui::Label>(Rect(x, 14, width, 20));
  value->font = platform::ui::Font::systemFont(15);
  value->textColor = kIdleCount;
  value->textAlignment = platform::ui::TextAlignment::Center;
  parent.addSubview(value);
  return value;
}

// The counts reach the row as text, so the number is read back out of it; 0 is the fallback for a
// text that holds none.
bool positive(const std::string& text) { return platform::leadingInteger<long>(text, 0L) > 0; }

// The figures come as doubles; the checked conversion has 0 to fall back on, where a plain cast of
// a value out of range would be undefined.
std::string asCount(double n) { return std::to_string(platform::checkedInteger<int32_t>(n, 0)); }

}  // namespace

// ---- the row

UserInfoCell::UserInfoCell(const std::string& reuseIdentifier)
    : platform::ui::TableViewCell(platform::ui::TableViewCellStyle::Default, reuseIdentifier) {
  const double w = platform::ui::Screen::bounds().width();
  selectionStyle = platform::ui::TableViewCellSelectionStyle::None;
  userImg = std::make_shared<platform::ui::ImageView>(Rect(12, 12, 40, 40));
  userImg->image = platform::ui::Image::imageNamed("member_placeholderImage");
  userImg->cornerRadius = 16;
  // The corner radius rounds the picture itself only when the view clips what it draws.
  userImg->clipsToBounds = true;
  contentView().addSubview(userImg);
  userNameRTLabel = std::make_shared<QZRTLabel>(Rect(60, 22, 80, 22));
  userNameRTLabel->textColor = office::nameColour();
  contentView().addSubview(userNameRTLabel);
  const double left = 140;
  // Four equal columns share what is left of the picture and name, less a margin of 5. On a screen
  // 320 points wide that is (320 - 140 - 5) / 4 = 43.75, so the columns start at 140, 183.75,
  // 227.5 and 271.25.
  const double col = (w - left - 5) / 4;
  altogetherLabel = countLabel(contentView(), left, col, "全部");
  completeLabel = countLabel(contentView(), left + col, col, "已完成");
  underwayLabel = countLabel(contentView(), left + col * 2, col, "进行中");
  overdueLabel = countLabel(contentView(), left + col * 3, col, "逾期");
  // Hairline dividers from system 7 on; a whole point before.
  const double line = platform::ui::Device::current().systemVersionBefore(7) ? 1 : 0.5;
  // The dividers stand at the second and the fourth column, setting the total and the overdue
  // count apart from the two in the middle. Their colour is left to setPartingLineColor.
  leftLineView = std::make_shared<platform::ui::View>(Rect(left + col, 16, line, 33));
  rightLineView = std::make_shared<platform::ui::View>(Rect(left + col * 3, 16, line, 33));
  contentView().addSubview(leftLineView);
  contentView().addSubview(rightLineView);
}

// The label reads markup, so callers must pass a name that is already escaped or marked up; a raw
// "<" in it could be taken for a tag.
void UserInfoCell::setUserName(const std::string& markup) { userNameRTLabel->setText(markup); }
void UserInfoCell::setAltogetherCount(const std::string& text) { altogetherLabel->text = text; }
void UserInfoCell::setCompleteCount(const std::string& text) { completeLabel->text = text; }
// Colours the count as well as setting it. Both colours are assigned on each call, because a
// reused row may still have the green of the person it showed before. The overdue count works the
// same way with red.
void UserInfoCell::setUnderwayCount(const std::string& text) {
  underwayLabel->text = text;
  underwayLabel->textColor = positive(text) ? Color::rgb255(48, 145, 49) : kIdleCount;
}
void UserInfoCell::setOverdueCount(const std::string& text) {
  overdueLabel->text = text;
  overdueLabel->textColor = positive(text) ? Color::rgb255(254, 0, 36) : kIdleCount;
}
void UserInfoCell::setPartingLineColor(Color colour) {
  leftLineView->backgroundColor = colour;
  rightLineView->backgroundColor = colour;
}

namespace office {
// The picture's address is derived from the user name. The placeholder goes along with the request
// so that the row has a picture to show in the meantime.
void showMemberPicture(UserInfoCell& cell, const networks::ManagedObject& person) {
  platform::ui::setImageWithURL(*cell.userImg, QZUtils::getUserIconUrlWithRtxName(rowText(person, "username")),
                                platform::ui::Image::imageNamed("member_placeholderImage"));
}

// Writes the four counts of a person's record into the row. Only the underway figure differs by
// caller: with underwayIsUnfinished the unfinished count is shown as it stands, as the search
// does; otherwise underwayCount works it out from the unfinished and overdue counts, as the member
// list does.
void fillMemberCounts(UserInfoCell& cell, const networks::ManagedObject& person, bool underwayIsUnfinished) {
  const double unfinished = rowNumber(person, "unfinishTask");
  const double overdue = rowNumber(person, "overDueTask");
  cell.setOverdueCount(asCount(overdue));
  cell.setCompleteCount(asCount(rowNumber(person, "completedTask")));
  cell.setAltogetherCount(asCount(rowNumber(person, "tatolTask")));
  cell.setUnderwayCount(underwayIsUnfinished ? asCount(unfinished) : std::to_string(underwayCount(unfinished, overdue)));
}
}  // namespace office

// ---- people search

SearchViewController::~SearchViewController() {
  // The provider was given this page as its delegate and, being shared, can outlive it; clearing
  // the delegate keeps a late answer from reaching a destroyed page.
  if (provider) provider->delegate = nullptr;
}

// The provider is made here and not in a constructor, so the view must be loaded before the first
// search. The member page sees to that by asking for the view when it adds this controller.
void SearchViewController::viewDidLoad() {
  QZListViewController::viewDidLoad();
  provider = DataProvider::initWithDelegate<SearchContactDataProvider>(this);
  setMyProvider(provider);
  addLayerViews();
}

// Starts a new search inside the user's own unit, whichever unit the member page is showing. It
// asks for the first page of 50 people, so a broad word can match more than are listed.
void SearchViewController::searchContactWithKeyWord(const std::string& text) {
  const auto& unit = REZAAccountManager::sharedInstance().account()->unitId;
  provider->setParamListWithOrgIDUserNamePageIndexPageSize(unit.value_or(""), text, 1, 50);
  // The rows need the word later to mark it within each name they show.
  keyWord = text;
  provider->updateAllDatas();
  provider->refresh();
  showSearching();
}

int SearchViewController::tableViewNumberOfRowsInSection(platform::ui::TableView&, int) {
  // Before the view has loaded there is no provider, and the table is simply empty.
  return provider ? static_cast<int>(provider->allDatas.size()) : 0;
}

platform::ui::TableViewCellPtr SearchViewController::tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                                                   platform::ui::IndexPath ip) {
  auto cell = std::dynamic_pointer_cast<UserInfoCell>(table.dequeueReusableCellWithIdentifier("cellIndentify"));
  if (!cell) cell = std::make_shared<UserInfoCell>("cellIndentify");
  // The table may ask for a row that the list no longer has after a new search; such a row gets
  // its cell without any data being read.
  if (ip.row < 0 || ip.row >= static_cast<int>(provider->allDatas.size())) return cell;
  const auto& person = *provider->allDatas[static_cast<size_t>(ip.row)];
  cell->setUserName(QZRTLabel::getAttributedStringWithStrKeyWord(office::rowText(person, "employeeName"), keyWord));
  office::fillMemberCounts(*cell, person, true);
  office::showMemberPicture(*cell, person);
  return cell;
}

// ---- member tab

MemberViewController::~MemberViewController() {
  if (dataProvider) dataProvider->delegate = nullptr;
  if (userProvider) userProvider->delegate = nullptr;
}

// A page opened from a sub-unit row has "shortName" in its address and the member tab does not.
// The title and the account button depend on this.
bool MemberViewController::isSubUnitPage() const { return params().count("shortName") > 0; }

void MemberViewController::viewDidLoad() {
  QZListViewController::viewDidLoad();
  const double w = view()->bounds().width();
  const double h = view()->bounds().height();
  searchBar = std::make_shared<platform::ui::SearchBar>(Rect(0, 0, w, kSearchBarHeight));
  searchBar->placeholder = "搜索";
  searchBar->delegate = this;
  bar_adjustments::amendSearchBarView(*searchBar);
  view()->addSubview(searchBar);
  std::weak_ptr<ViewController> weak = weak_from_this();
  // The blocks below reach the page through this helper. It returns null once the page is gone, so
  // each of them tests the result before using it.
  auto self = [weak] { return std::static_pointer_cast<MemberViewController>(weak.lock()); };
  if (isSubUnitPage()) {
    QZViewController::setTitle(params().at("shortName"));
  } else {
    // Only the tab gets the account button. On a sub-unit page rightBtn stays null, which the
    // appear and disappear methods test for.
    QZViewController::setTitle("成员");
    // A plain text button on the module's bar: white, light grey while pressed.
    accountButton = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::Custom, Rect(230, 13, 80, 20));
    accountButton->setTitle("切换帐户");
    accountButton->titleLabel().font = platform::ui::Font::systemFont(15);
    accountButton->setTitleColor(Color::white());
    accountButton->setTitleColor(Color::lightGray(), platform::ui::kStateHighlighted);
    accountButton->accessibilityLabel = "切换帐户";
    accountButton->addTarget(
        [self](platform::ui::Control&) {
          if (auto s = self()) s->changeAccount();
        },
        platform::ui::kTouchUpInside, this);
    rightBtn = platform::ui::BarButtonItem::withCustomView(accountButton);
  }
  tableView = std::make_shared<platform::ui::TableView>(Rect(0, kSearchBarHeight, w, h - kSearchBarHeight),
                                                        platform::ui::TableViewStyle::Plain);
  tableView->separatorColor = kSeparator;
  tableView->setDataSource(this);
  tableView->setDelegate(this);
  view()->addSubview(tableView);
  addRefreshLoadMoreView(1);

  const auto& account = *REZAAccountManager::sharedInstance().account();
  // The address decides which unit is shown. Without "orgCode" or "orgID" the account's own unit
  // takes its place, each of the two on its own.
  auto code = params().find("orgCode");
  auto id = params().find("orgID");
  const std::string unitCode = code != params().end() ? code->second : account.unitCode.value_or("");
  const std::string unitId = id != params().end() ? id->second : account.unitId.value_or("");

  progressHUD = std::make_shared<shell::ProgressOverlay>(*view(), "正在获取");
  progressHUD->show();
  // The providers are only prepared here. Their queries are sent at the end of this method,
  // because the answers use the progress overlay and the table and expect both providers to exist.
  dataProvider = DataProvider::initWithDelegate<GetSubOrgsDataProvider>(this);
  dataProvider->setParamListWithOrgCodeMemberRequestType(unitCode, 2);
  userProvider = DataProvider::initWithDelegate<GetUserDataProvider>(this);
  // Lets go of the providers when the application ends. The base list is told first and the page's
  // own pointers follow, for the search page as well. After this the provider fields are null,
  // which is why methods such as customStartRefresh test them.
  networks::releaseAtExit(weak_from_this(), [self] {
    if (auto s = self()) {
      s->setMyProvider(nullptr);
      s->dataProvider.reset();
      s->userProvider.reset();
      if (s->searchViewController) {
        s->searchViewController->setMyProvider(nullptr);
        s->searchViewController->provider.reset();
      }
    }
  });
  // The people's provider, not the sub-units', is the one the base list works with.
  setMyProvider(userProvider);
  // Asks for one page of up to 200 people with no name filter.
  userProvider->setParamListWithOrgIDUserNamePageIndexPageSizeMemberRequestType(unitId, "", 1, 200, 2);

  searchViewController = std::make_shared<SearchViewController>();
  addChildViewController(searchViewController);
  auto searchView = searchViewController->view();
  // The search layer covers exactly the list's area, below the search bar, and stays hidden until
  // the search begins.
  searchView->setFrame(Rect(0, kSearchBarHeight, w, h - kSearchBarHeight));
  searchView->hidden = true;
  view()->addSubview(searchView);
  // A touch on the search layer ends the search with the same steps as the cancel button.
  searchViewController->touchViewEndEventBlock = [self] {
    auto s = self();
    if (!s) return;
    s->searchBar->setText("");
    s->searchBar->textField().resignFirstResponder();
    s->setSearchControllerHidden(true);
  };
  // Both requests run at the same time, and querySuccessed accepts their answers in either order.
  dataProvider->query();
  userProvider->query();
}

// Climbs from parent to parent until the next one up is the navigation controller. Inside a tab
// container that yields the container; a page pushed directly, or one without a parent, yields
// itself.
platform::ui::ViewController* MemberViewController::barOwner() {
  // The bar shows the items of the page on the navigation stack: the tab
  // container when the member tab is one of its tabs.
  platform::ui::ViewController* vc = this;
  while (vc->parentViewController() && !dynamic_cast<platform::ui::NavigationController*>(vc->parentViewController())) {
    vc = vc->parentViewController();
  }
  return vc;
}

void MemberViewController::viewWillAppear(bool animated) {
  QZListViewController::viewWillAppear(animated);
  // The button is put in place at each appearance, because leaving the tab takes it away and
  // another tab may have set its own.
  if (rightBtn) barOwner()->navigationItem().rightBarButtonItems = {rightBtn};
}

void MemberViewController::viewWillDisappear(bool animated) {
  QZListViewController::viewWillDisappear(animated);
  auto& items = barOwner()->navigationItem().rightBarButtonItems;
  // Only the button of this tab goes; another tab may have put its own.
  if (rightBtn && items.size() == 1 && items[0] == rightBtn) items.clear();
}

void MemberViewController::changeAccount() {
  auto alert = CustomAlertView::initWithTitleMessageCancelButtonTitleOtherButtonTitles("", "注销本帐户?\n", "取消", "注销");
  alert->buttonClick = [](int button) {
    // Button 1 is the second one, "注销"; cancelling gives another number and changes nothing.
    if (button == 1) {
      if (auto* app = AppDelegate::getAppDelegate()) app->changeAccount();
    }
  };
  alert->show();
}

// Opens the search with false and closes it with true. It is called again for each typed
// character, so every step sets a final state instead of adding to the last one, and repeating a
// call moves nothing.
void MemberViewController::setSearchControllerHidden(bool hidden) {
  // The pull-to-refresh header goes while the search shows.
  if (refreshLoadMoreView) refreshLoadMoreView->hidden = !hidden;
  // The navigation bar is the opposite of the search layer: it goes when the layer shows. This
  // comes before the position is measured below, since the page moves when the bar goes.
  if (auto nav = navigationController()) nav->setNavigationBarHidden(!hidden, true);
  if (searchViewController) searchViewController->setSearchControllerHidden(hidden);
  // Without the navigation bar the page reaches up under the status bar:
  // the search bar, the list and the search layer move down below it while
  // the search shows, and back when it closes.
  double under = 0;
  if (!hidden && view()->window()) {
    // Converting to a null view gives window coordinates, so this is the page's top edge on
    // screen. With a status bar of 20 points, a top of 0 gives a shift of 20; a page that already
    // starts below the bar gives 0.
    const double top = view()->convertRectToView(view()->bounds(), nullptr).minY();
    under = std::max(0.0, platform::ui::Screen::kStatusBarHeightPoints - top);
  }
  if (searchBar) {
    Rect f = searchBar->frame();
    f.origin.y = under;
    searchBar->setFrame(f);
  }
  if (tableView) {
    Rect f = tableView->frame();
    // The height takes up what the top edge moves, so the bottom stays put. A list at 44 with
    // height 460 and a shift of 20 moves to 64 with height 440, ending at 504 both times. The
    // height must be changed before the origin, whose old value it uses.
    f.size.height += f.origin.y - (kSearchBarHeight + under);
    f.origin.y = kSearchBarHeight + under;
    tableView->setFrame(f);
  }
  // Asking for the view would load it, so it is moved only if it already exists.
  if (searchViewController && searchViewController->isViewLoaded()) {
    Rect f = searchViewController->view()->frame();
    f.origin.y = kSearchBarHeight + under;
    searchViewController->view()->setFrame(f);
  }
}

bool MemberViewController::searchBarShouldBeginEditing(platform::ui::SearchBar& bar) {
  bar.setShowsCancelButton(true, true);
  bar_adjustments::amendCancelBtn(bar);
  return true;
}

// Each search starts from an empty field, and the layer opens at the first tap, before anything is
// typed.
void MemberViewController::searchBarTextDidBeginEditing(platform::ui::SearchBar& bar) {
  bar.setText("");
  setSearchControllerHidden(false);
}

void MemberViewController::searchBarTextDidEndEditing(platform::ui::SearchBar& bar) {
  bar.setShowsCancelButton(false, true);
}

void MemberViewController::searchBarTextDidChange(platform::ui::SearchBar&, const std::string& text) {
  // Deleting the text does not close the search; that is left to the cancel button and to a touch
  // on the layer.
  if (!text.empty()) setSearchControllerHidden(false);
}

void MemberViewController::searchBarSearchButtonClicked(platform::ui::SearchBar& bar) {
  // The server is asked only when the search key is pressed, not while typing, and an empty word
  // is not sent.
  if (!bar.text().empty()) searchViewController->searchContactWithKeyWord(bar.text());
}

void MemberViewController::searchBarCancelButtonClicked(platform::ui::SearchBar& bar) {
  bar.setText("");
  bar.textField().resignFirstResponder();
  setSearchControllerHidden(true);
}

void MemberViewController::customStartRefresh() {
  // Only the people are fetched again. The sub-units from the first answer are still in their
  // provider, and querySuccessed merges them back in.
  if (userProvider) userProvider->refresh();
}

void MemberViewController::netRequestBegin(DataProvider* provider) {
  QZListViewController::netRequestBegin(provider);
  if (tableView) tableView->reloadData();
}

// Merges the two answers so that people stand before sub-units whichever comes first. A sub-unit
// answer is appended; a people answer rebuilds the list from the sub-units known so far. Each
// person is put at the very front, which turns their order round: people A and B with sub-unit X
// give B, A, X.
void MemberViewController::querySuccessed(DataProvider* provider) {
  QZListViewController::querySuccessed(provider);
  if (provider == dataProvider.get()) {
    // Appending relies on the sub-units being asked for once per page; a second answer would list
    // them twice.
    contentDatas.insert(contentDatas.end(), dataProvider->allDatas.begin(), dataProvider->allDatas.end());
  } else if (provider == userProvider.get()) {
    // Starting over from the sub-units drops the people of the previous answer, so a refresh does
    // not double them.
    contentDatas = dataProvider->allDatas;
    for (const auto& person : userProvider->allDatas) contentDatas.insert(contentDatas.begin(), person);
    progressHUD->hide();
    // A unit without people can still have sub-units, and then the list is not empty, so the empty
    // view goes.
    if (dataProvider->haveDatas() && !userProvider->haveDatas()) removeEmptyView();
  }
  if (tableView) tableView->reloadData();
}

void MemberViewController::netRequestFailed(DataProvider* provider) {
  QZListViewController::netRequestFailed(provider);
  if (tableView) tableView->reloadData();
  // The overlay goes when either request fails, but on success only the people's answer takes it
  // down.
  progressHUD->hide();
}

platform::ui::TableViewCellPtr MemberViewController::tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                                                   platform::ui::IndexPath ip) {
  // A row past the end of the merged list gets a plain cell, without a record being read.
  if (ip.row < 0 || ip.row >= static_cast<int>(contentDatas.size())) return std::make_shared<platform::ui::TableViewCell>();
  const auto& row = *contentDatas[static_cast<size_t>(ip.row)];
  if (row.entity == "OrgInfoEntity") {
    // The two kinds of row have separate reuse identifiers, so a sub-unit is not given a person's
    // cell or the other way round.
    auto cell = table.dequeueReusableCellWithIdentifier("cellIndentify");
    if (!cell) cell = std::make_shared<platform::ui::TableViewCell>(platform::ui::TableViewCellStyle::Default, "cellIndentify");
    cell->textLabel().font = platform::ui::Font::systemFont(17);
    cell->textLabel().textColor = office::nameColour();
    cell->selectionStyle = platform::ui::TableViewCellSelectionStyle::Gray;
    cell->accessoryType = platform::ui::TableViewCellAccessoryType::DisclosureIndicator;
    cell->textLabel().text = office::rowText(row, "shortName");
    return cell;
  }
  auto cell = std::dynamic_pointer_cast<UserInfoCell>(table.dequeueReusableCellWithIdentifier("cellIndentify1"));
  if (!cell) {
    cell = std::make_shared<UserInfoCell>("cellIndentify1");
    // Set once when the cell is made, as it is the same for each person; the dividers match the
    // lines between the rows.
    cell->setPartingLineColor(table.separatorColor);
  }
  // The name label reads markup, and there is no search word to mark here, so the name is only
  // escaped.
  cell->setUserName(QZRTLabel::escapedText(office::rowText(row, "employeeName")));
  office::fillMemberCounts(*cell, row, false);
  office::showMemberPicture(*cell, row);
  return cell;
}

// The heights follow the same entity names as the cells. A record of any other entity gets height
// 0 and takes up no room in the list.
double MemberViewController::tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) {
  if (ip.row < 0 || ip.row >= static_cast<int>(contentDatas.size())) return 0;
  const auto& entity = contentDatas[static_cast<size_t>(ip.row)]->entity;
  if (entity == "OrgInfoEntity") return 44;
  if (entity == "UserInfoEntity") return UserInfoCell::kHeight;
  return 0;
}

void MemberViewController::tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table, platform::ui::IndexPath ip) {
  searchBar->textField().resignFirstResponder();
  table.deselectRowAtIndexPath(ip, true);
  if (ip.row < 0 || ip.row >= static_cast<int>(contentDatas.size())) return;
  const auto& row = *contentDatas[static_cast<size_t>(ip.row)];
  // Only sub-units lead anywhere; a tap on a person just closes the keyboard and clears the
  // selection.
  if (row.entity != "OrgInfoEntity") return;
  if (auto nav = navigator()) {
    // Each value escaped: a unit name with "&", "=" or "%" still reaches
    // its page whole, and the page never takes itself for the tab.
    auto pair = [&row](const char* key, const char* field) {
      // A unit called "R&D" becomes "shortName=R%26D", so its "&" does not end the value early.
      return std::string(key) + "=" + utils::percentEncodeUnreserved(office::rowText(row, field));
    };
    // The new page reads these three parameters in its viewDidLoad: the code for its sub-units,
    // the short name for its title and the id for its people. The record's field is "orgId" while
    // the address says "orgID", and the spelling in the address must match what viewDidLoad looks
    // up.
    nav->openString("vivuruza://MemberViewController?" + pair("orgCode", "orgCode") + "&" +
                    pair("shortName", "shortName") + "&" + pair("orgID", "orgId"));
  }
}
