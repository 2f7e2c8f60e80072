/*
 * Fetches one unit's people and sub-units through two providers, merges them into rows, and turns
 * taps into a choice held in an Opening that the pages of one picker share. Tapping a sub-unit
 * pushes another page of this class with the same Opening; tapping a person adds a record to it,
 * from the list or through the search layer's block. deliver hands the list to the delegate and
 * closes the picker, while backAction on the root reports a cancel if nothing was delivered.
 * viewDidLoad has to run before the drawing methods, since it creates the grid and table they use
 * without checks.
 */
#include "office/tasks/select_member_view_controller.h"

#include "NetWorks/cache/release_at_exit.h"
#include "Utils/bar_adjustments.h"
#include "Utils/controls/rt_label.h"
#include "Utils/custom_alert_view.h"
#include "Utils/qz_utils.h"
#include "Utils/string_helpers.h"
#include "office/projects/project_rows.h"
#include "office/tasks/select_user_info_cell.h"
#include "platform/checked_numbers.h"
#include "platform/ui/animation.h"
#include "platform/ui/table_view_cell.h"
#include "shell/rez_account.h"
#include "shell/sdk_navigation_controller.h"

namespace {
using platform::ui::Color;
using platform::ui::Rect;
// Equals the height of the heading, which sits at y 0, so the grid starts right below it.
// layoutTable adds the same offset when it places the table under the grid.
constexpr double kGridTop = 20;

// Provider fields may hold text, numbers or null. Text comes back as it is, a number as its digits
// (42 gives "42"), and anything else as "", so callers can join or show the result without
// checking the type.
std::string memberText(const networks::ManagedObject& row, const char* key) {
  const nlohmann::json v = row.valueForKey(key);
  return v.is_string() ? v.get<std::string>() : v.is_number() ? v.dump() : "";
}
}  // namespace

// The providers, search bar and table point back to this page without owning it and are held by
// shared pointers, so one of them may outlive the page. Clearing the pointers keeps a late answer
// or redraw from calling into a destroyed object. The checks cover a page whose view never loaded.
SelectMemberViewController::~SelectMemberViewController() {
  if (dataProvider) dataProvider->delegate = nullptr;
  if (userProvider) userProvider->delegate = nullptr;
  if (searchBar) searchBar->delegate = nullptr;
  if (tableView) {
    tableView->setDataSource(nullptr);
    tableView->setDelegate(nullptr);
  }
}

// May be called before the view loads, so it creates the Opening itself; viewDidLoad makes one
// only if none is there and so keeps this delegate. The delegate is held weakly, and each use has
// to lock it first.
void SelectMemberViewController::setSelectMemberDelegate(std::weak_ptr<SelectMemberDelegate> delegate) {
  if (!opening) opening = std::make_shared<Opening>();
  opening->delegate = std::move(delegate);
}

// A key present in params() wins even when its value is empty; the query text is consulted only
// when the key is absent.
std::string SelectMemberViewController::param(const std::string& key) const {
  auto it = params().find(key);
  return it == params().end() ? queryText(key) : it->second;
}

// Both conditions matter: a record with an orgCode and a username counts as a person, and one with
// neither also takes the person path.
bool SelectMemberViewController::isUnit(const networks::ManagedObject& row) const {
  return !row.valueForKey("orgCode").is_null() && row.valueForKey("username").is_null();
}

void SelectMemberViewController::viewDidLoad() {
  QZListViewController::viewDidLoad();
  const double w = view()->bounds().size.width;
  const double h = view()->bounds().size.height;
  // Each opening has its own chosen list; a nested level is handed its
  // root's before its view loads.
  if (!opening) opening = std::make_shared<Opening>();
  const std::string type = param("SelectType");
  // No SelectType means mode 1. With a value outside 1 to 3, a tap on a person chooses nobody,
  // because pick has no case for it, and the confirm button is not created.
  selectType = type.empty() ? 1 : platform::leadingInteger<int>(type, 0);
  const std::string grid = queryText("grideType");
  // The URL built for a nested level carries no grideType, so the shared Opening keeps the number
  // the root stored here.
  if (!grid.empty()) opening->gridType = static_cast<unsigned>(platform::leadingInteger<int>(grid, 0));
  const std::string shortName = param("shortName");
  // A level without a shortName is the root: it takes the default title, loads the opener's
  // earlier choice, and closes the whole picker on back.
  isRoot_ = shortName.empty();
  // The root level starts with the people the opener has already chosen.
  if (isRoot_ && opening->chosen.empty()) {
    if (auto d = opening->delegate.lock()) {
      for (const auto& person : d->selectedMembersWithGridViewType(static_cast<int>(opening->gridType))) {
        // An entry that is not an object has no fields to read and is skipped. The others are cut
        // down to two text fields, with "" for a missing one, which is the record shape that
        // isUserSelected and the grid read.
        if (!person.is_object()) continue;
        opening->chosen.push_back(
            {{"username", QZUtils::stringFromObject(QZUtils::member(person, "username")).value_or("")},
             {"employeeName", QZUtils::stringFromObject(QZUtils::member(person, "employeeName")).value_or("")}});
      }
    }
  }
  const std::string title = isRoot_ ? "成员" : shortName;
  QZViewController::setTitle(title);
  SDKViewController::setTitle(title);
  // The base page's back picture goes up one unit, or closes the picker
  // without a choice.
  if (bbiBack) bbiBack->action = [this](platform::ui::BarButtonItem&) { backAction(); };
  if (selectType == 1) {
    confirmButton = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::Custom, Rect(0, 0, 40, 20));
    confirmButton->setTitle("完成");
    confirmButton->setTitleColor(Color::white());
    confirmButton->setTitleColor(Color::rgb255(160, 160, 160), platform::ui::kStateHighlighted);
    // The selected state stands for "nobody chosen yet": reloadData selects the button while the
    // list is empty, which turns its title grey.
    confirmButton->setTitleColor(Color::rgb255(160, 160, 160), platform::ui::kStateSelected);
    confirmButton->accessibilityLabel = "完成";
    confirmButton->addTarget([this](platform::ui::Control&) { finishSelectd(); }, platform::ui::kTouchUpInside, this);
    navigationItem().setRightBarButtonItem(platform::ui::BarButtonItem::withCustomView(confirmButton));
  }
  const auto account = REZAAccountManager::sharedInstance().account();
  // The code and the id fall back to the signed-in account separately, so a URL that gives just
  // one of them still gets the other from the account. Without an account the missing one stays
  // empty.
  const std::string orgCode = param("orgCode").empty() && account ? account->unitCode.value_or("") : param("orgCode");
  const std::string orgId = param("orgID").empty() && account ? account->unitId.value_or("") : param("orgID");
  gridHeading = std::make_shared<platform::ui::Label>(Rect(0, 0, 150, 20));
  gridHeading->text = "已选择责任人";
  gridHeading->font = platform::ui::Font::systemFont(16);
  gridHeading->textColor = Color::rgb255(156, 162, 172);
  view()->addSubview(gridHeading);
  gridView = std::make_shared<BJGridView>(Rect(0, 0, w, 320), std::make_shared<platform::ui::View>(), 70, 70, this, this,
                                         BJGridView::kShowDeleteBadges);
  gridView->backgroundColor = Color::clear();
  gridView->maxPageNumber = 9999;
  gridView->setIsShowAddButton(false);
  Rect gridFrame = gridView->frame();
  gridFrame.origin.y = kGridTop;
  gridView->setFrame(gridFrame);
  view()->addSubview(gridView);
  // The heading and the grid lie behind everything else.
  view()->sendSubviewToBack(gridView.get());
  // Sent back after the grid, so the heading ends up lowest. The table is added later and lies
  // above both, and with nobody chosen it spans the full page over them.
  view()->sendSubviewToBack(gridHeading.get());
  tableView = std::make_shared<platform::ui::TableView>(Rect(0, 0, w, h), platform::ui::TableViewStyle::Plain);
  tableView->setDataSource(this);
  tableView->setDelegate(this);
  tableView->separatorColor = Color::rgb255(206, 214, 213);
  view()->addSubview(tableView);
  setUpSearch();
  dataProvider = DataProvider::initWithDelegate<GetSubOrgsDataProvider>(this);
  // The callback holds the page weakly, so registering it does not prolong the page's life. When
  // it runs, it clears the base class's provider as well as the page's own references and the
  // search layer's.
  networks::releaseAtExit(weak_from_this(), [weak = std::weak_ptr<ViewController>(weak_from_this())] {
    auto page = std::static_pointer_cast<SelectMemberViewController>(weak.lock());
    if (!page) return;
    page->setMyProvider(nullptr);
    page->dataProvider.reset();
    page->userProvider.reset();
    if (page->searchViewController) {
      page->searchViewController->setMyProvider(nullptr);
      page->searchViewController->provider.reset();
    }
  });
  dataProvider->setParamListWithOrgCodeMemberRequestType(orgCode, 3);
  userProvider = DataProvider::initWithDelegate<GetUserDataProvider>(this);
  // The people's provider is the one given to the base list; customStartRefresh refreshes the same
  // one.
  setMyProvider(userProvider);
  userProvider->setParamListWithOrgIDUserNamePageIndexPageSizeMemberRequestType(orgId, "", 1, 200, 3);
  progressHUD = std::make_shared<shell::ProgressOverlay>(*view(), "正在获取");
  progressHUD->show();
  // Both queries start only once the table, grid and overlay exist, because the request callbacks
  // redraw the table and hide the overlay.
  dataProvider->query();
  userProvider->query();
  reloadData();
}

// A nested level may have changed the shared list while this page was covered, so the grid, the
// button and the rows' selection marks are drawn again on each return.
void SelectMemberViewController::viewWillAppear(bool animated) {
  QZListViewController::viewWillAppear(animated);
  if (!tableView) return;
  reloadData();
  tableView->reloadData();
}

// Starts from the sub-units in their order, then puts each person at the front, which reverses the
// people. With units U, V and people A, B the rows go from U, V to A, U, V and end as B, A, U, V.
// It reads both providers afresh, so the result does not depend on which answered first.
void SelectMemberViewController::rebuildRows() {
  rows = dataProvider ? dataProvider->allDatas : std::vector<networks::ObjectPtr>{};
  if (userProvider) {
    for (const auto& person : userProvider->allDatas) rows.insert(rows.begin(), person);
  }
}

// Only redraws: rows is left alone, so the previous entries stay visible while a request runs.
void SelectMemberViewController::netRequestBegin(DataProvider* provider) {
  QZListViewController::netRequestBegin(provider);
  if (tableView) tableView->reloadData();
}

void SelectMemberViewController::querySuccessed(DataProvider* provider) {
  QZListViewController::querySuccessed(provider);
  // The overlay waits for the people's answer; the sub-units arriving first do not hide it.
  if (provider == userProvider.get() && progressHUD) progressHUD->hide();
  rebuildRows();
  // An answer without people does not mean an empty page. If the sub-units are already in, there
  // are rows to show and the empty view has to go.
  if (provider == userProvider.get() && dataProvider && !dataProvider->allDatas.empty() && userProvider->allDatas.empty()) {
    removeEmptyView();
  }
  tableView->reloadData();
}

// Sub-units are not asked for again. Those from the first query stay in dataProvider, and
// rebuildRows merges them back in when the people's answer arrives.
void SelectMemberViewController::customStartRefresh() {
  if (userProvider) userProvider->refresh();
}

void SelectMemberViewController::netRequestFailed(DataProvider* provider) {
  QZListViewController::netRequestFailed(provider);
  // A failure of either request ends the wait, and the rows already built stay as they are.
  if (progressHUD) progressHUD->hide();
  tableView->reloadData();
}

// People are compared by username alone, so the same person found on another level or through the
// search counts as chosen. A missing or non-text username is compared as "".
bool SelectMemberViewController::isUserSelected(const nlohmann::json& person) const {
  const std::string name = person.is_object() && person.contains("username") && person["username"].is_string()
                               ? person["username"].get<std::string>()
                               : "";
  for (const auto& c : opening->chosen) {
    if (c.value("username", "") == name) return true;
  }
  return false;
}

// Places the table under the chosen people, or over the full page when there are none. With the
// grid frame 320 high and a page of 600, content of 170 puts the table at y 190 with height 410.
// Content of 310 fails the test (330 is not below 320), so the whole frame counts and the table
// starts at 340 with height 260. The max keeps the height from going negative on a short page.
void SelectMemberViewController::layoutTable() {
  const double w = view()->bounds().size.width;
  const double h = view()->bounds().size.height;
  if (opening->chosen.empty()) {
    tableView->setFrame(Rect(0, 0, w, h));
    gridView->hidden = true;
    return;
  }
  gridView->hidden = false;
  const double content = gridView->contentHeight();
  const double used = content + kGridTop < gridView->frame().size.height ? content : gridView->frame().size.height;
  tableView->setFrame(Rect(0, used + kGridTop, w, std::max(0.0, h - used - kGridTop)));
}

// Brings the button, grid and layout in line with the chosen list. The grid reloads first because
// layoutTable measures its content height. The table's rows are not redrawn here, so callers that
// need fresh selection marks reload the table themselves.
void SelectMemberViewController::reloadData() {
  if (confirmButton) confirmButton->setSelected(opening->chosen.empty());
  gridView->reloadData();
  layoutTable();
}

int SelectMemberViewController::tableViewNumberOfRowsInSection(platform::ui::TableView&, int) {
  return static_cast<int>(rows.size());
}

platform::ui::TableViewCellPtr SelectMemberViewController::tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                                                         platform::ui::IndexPath ip) {
  // The bounds are checked before the row is read, so an index outside rows falls through to the
  // person branch and gets a cell with no data filled in.
  const bool unit = ip.row >= 0 && static_cast<size_t>(ip.row) < rows.size() && isUnit(*rows[static_cast<size_t>(ip.row)]);
  if (unit) {
    auto cell = table.dequeueReusableCellWithIdentifier("memberRow");
    if (!cell) cell = std::make_shared<platform::ui::TableViewCell>(platform::ui::TableViewCellStyle::Default, "memberRow");
    const auto& row = *rows[static_cast<size_t>(ip.row)];
    cell->selectionStyle = platform::ui::TableViewCellSelectionStyle::Gray;
    cell->textLabel().text = memberText(row, "shortName");
    cell->textLabel().font = platform::ui::Font::systemFont(17);
    cell->textLabel().textColor = Color::rgb255(0x54, 0x5c, 0x69);
    cell->accessoryType = platform::ui::TableViewCellAccessoryType::DisclosureIndicator;
    return cell;
  }
  auto cell = std::dynamic_pointer_cast<SelectUserInfoCell>(
      table.dequeueReusableCellWithIdentifier(SelectUserInfoCell::kReuseIdentifier));
  if (!cell) cell = SelectUserInfoCell::loadFromXib();
  if (ip.row < 0 || static_cast<size_t>(ip.row) >= rows.size()) return cell;
  auto& row = *rows[static_cast<size_t>(ip.row)];
  cell->setUserName(QZRTLabel::escapedText(memberText(row, "employeeName")));
  cell->setAvatarUrl(QZUtils::getUserIconUrlWithRtxName(memberText(row, "username")));
  // The mark is worked out from the shared list on every draw; isSelect on the row is just a copy
  // of that result and is not read back here.
  const bool chosen = isUserSelected(row.values);
  cell->setSelectedUser(chosen);
  row.values["isSelect"] = chosen;  // in memory only
  return cell;
}

// The record keeps only the two fields used for matching and display. Mode 1 grows the list and
// stays open, mode 2 shows the person in the grid and waits for the answer to askTransfer, and
// mode 3 delivers at once. Since mode 3 can close the picker from inside this call, the caller has
// to keep the page alive.
void SelectMemberViewController::pick(const nlohmann::json& person) {
  nlohmann::json record = {{"username", person.value("username", "")}, {"employeeName", person.value("employeeName", "")}};
  switch (selectType) {
    case 1:
      // A person already chosen stays as is; a new one joins the grid, which
      // makes room for it in the picker's own time.
      if (isUserSelected(record)) break;
      opening->chosen.push_back(record);
      if (confirmButton) confirmButton->setSelected(false);
      platform::ui::animateWithDuration(0.35, [this] {
        gridView->reloadData();
        layoutTable();
      });
      tableView->reloadData();
      break;
    case 2:
      // Appended after any people the opener gave; "取消" empties the list.
      opening->chosen.push_back(record);
      reloadData();
      askTransfer();
      break;
    case 3:
      opening->chosen.push_back(record);
      deliver();
      break;
    default:
      break;
  }
}

void SelectMemberViewController::tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table, platform::ui::IndexPath ip) {
  // A one-person pick hands the choice over and closes the picker, which may
  // let go of the last reference to this screen before the tap is done.
  const auto keep = weak_from_this().lock();
  table.deselectRowAtIndexPath(ip, true);
  if (ip.row < 0 || static_cast<size_t>(ip.row) >= rows.size()) return;
  const auto row = rows[static_cast<size_t>(ip.row)];
  if (isUnit(*row)) {
    auto nav = navigator();
    if (!nav) return;
    // The names and codes are percent-encoded so that a character such as "&" inside a unit's name
    // cannot split the query. SelectType travels along, so the next level picks in the same mode.
    const std::string url = "vivuruza://SelectMemberViewController?orgID=" +
                            utils::percentEncodeUnreserved(memberText(*row, "orgId")) +
                            "&orgCode=" + utils::percentEncodeUnreserved(memberText(*row, "orgCode")) +
                            "&shortName=" + utils::percentEncodeUnreserved(memberText(*row, "shortName")) +
                            "&SelectType=" + std::to_string(selectType);
    auto level = std::dynamic_pointer_cast<SelectMemberViewController>(nav->viewControllerForURLWithQuery(url, std::nullopt));
    if (!level) return;
    // The pointer is shared, not the list copied, so a choice, the delegate and the delivered flag
    // are common to both levels. It has to be set before the push, or viewDidLoad would create a
    // separate Opening.
    level->opening = opening;
    nav->pushViewController(level, true);
    return;
  }
  if (searchBar) searchBar->textField().resignFirstResponder();
  pick(row->values);
  // Still runs after mode 3 has dismissed the picker, which is one reason the tap holds its own
  // reference to the page.
  if (confirmButton) confirmButton->setSelected(opening->chosen.empty());
}

void SelectMemberViewController::finishSelectd() {
  // The grey button still accepts taps, so an empty choice is stopped here and the picker stays
  // open.
  if (opening->chosen.empty()) return;
  deliver();
}

void SelectMemberViewController::deliver() {
  // Set before the delegate is called, so that a backAction on the root afterwards does not also
  // report a cancel. The delegate gets a separate copy of the list, which stays intact if its
  // handler changes the Opening. If the delegate is gone, the picker still closes.
  opening->delivered = true;
  const std::vector<nlohmann::json> chosen = opening->chosen;
  if (auto d = opening->delegate.lock()) d->selectMenbersGridViewType(chosen, static_cast<int>(opening->gridType));
  dismissViewControllerAnimated(true);
}

void SelectMemberViewController::backAction() {
  // Going up one level reports nothing and keeps the shared list, so people chosen below remain
  // chosen.
  if (!isRoot_) {
    if (auto nav = navigator()) nav->popViewControllerAnimated(true);
    return;
  }
  if (!opening->delivered) {
    if (auto d = opening->delegate.lock()) d->selectMemberCancelled();
  }
  dismissViewControllerAnimated(true);
}

std::optional<int> SelectMemberViewController::numberOfItemsInTAGridView(BJGridView&) {
  return opening ? static_cast<int>(opening->chosen.size()) : 0;
}

std::shared_ptr<BJGridItem> SelectMemberViewController::gridViewViewAtIndex(BJGridView&, int index) {
  if (!opening || index < 0 || static_cast<size_t>(index) >= opening->chosen.size()) return nullptr;
  const auto& person = opening->chosen[static_cast<size_t>(index)];
  auto item = std::make_shared<BJGridItem>();
  item->backgroundColor = Color::clear();
  item->m_iconImageName = QZUtils::getUserIconUrlWithRtxName(person.value("username", ""));
  item->stringTitle = person.value("employeeName", "");
  return item;
}

void SelectMemberViewController::gridViewDidDeletedAtIndex(BJGridView&, int index) {
  if (!opening || index < 0 || static_cast<size_t>(index) >= opening->chosen.size()) return;
  // The list shrinks before anything reads it: removing the last person makes layoutTable hide the
  // grid and give the table the whole page, and the reloaded rows lose the person's mark.
  opening->chosen.erase(opening->chosen.begin() + index);
  platform::ui::animateWithDuration(0.35, [this] { layoutTable(); });
  tableView->reloadData();
  if (confirmButton) confirmButton->setSelected(opening->chosen.empty());
}

void SelectMemberViewController::askTransfer() {
  question_ = CustomAlertView::initWithTitleMessageCancelButtonTitleOtherButtonTitles("提示", "是否转办？", "取消", "确定");
  std::weak_ptr<ViewController> weak = weak_from_this();
  // The page owns the alert through question_, so a strong pointer in the handler would form a
  // cycle and keep both alive. Button 1 delivers; any other index clears the shared list and
  // leaves the picker open.
  std::static_pointer_cast<CustomAlertView>(question_)->buttonClick = [weak](int index) {
    auto self = std::static_pointer_cast<SelectMemberViewController>(weak.lock());
    if (!self) return;
    if (index == 1) {
      self->deliver();
    } else {
      self->opening->chosen.clear();
      self->reloadData();
      self->tableView->reloadData();
    }
  };
  question_->show();
}

// ---- search

void SelectMemberViewController::setUpSearch() {
  // Needs the table to exist already, since the bar becomes its header.
  const double w = view()->bounds().size.width;
  searchBar = std::make_shared<platform::ui::SearchBar>(Rect(0, 0, w, 44));
  searchBar->placeholder = "搜索";
  searchBar->delegate = this;
  bar_adjustments::amendSearchBarView(*searchBar);
  // The bar travels with the list.
  tableView->setTableHeaderView(searchBar);
  searchViewController = std::make_shared<SearchMemberViewController>();
  addChildViewController(searchViewController);
  auto layer = searchViewController->view();
  Rect f = layer->frame();
  // The bar is 44 high, so the layer starts at y 64. That leaves room above it for the bar once
  // setSearchControllerHidden has moved the table to y 20.
  layer->setFrame(Rect(0, searchBar->frame().size.height + 20, f.size.width, f.size.height));
  searchViewController->selectType = selectType;
  searchViewController->setSearchControllerHidden(true);
  view()->addSubview(layer);
  std::weak_ptr<ViewController> weak = weak_from_this();
  // The page owns the search controller, and the controller owns these blocks, so they reach the
  // page through a weak pointer to avoid a cycle.
  auto self = [weak] { return std::static_pointer_cast<SelectMemberViewController>(weak.lock()); };
  searchViewController->isUserSelectedBlock = [self](const nlohmann::json& person) {
    auto s = self();
    return s && s->isUserSelected(person);
  };
  searchViewController->selectedUserBlock = [self](const nlohmann::json& person) {
    // The locked pointer lasts for the whole block, so the page survives even when deliver closes
    // the picker midway.
    auto s = self();
    if (!s) return;
    const nlohmann::json record = {{"username", person.value("username", "")},
                                   {"employeeName", person.value("employeeName", "")}};
    switch (s->selectType) {
      case 1:
        // Follows the same three modes as pick, but mode 1 redraws at once instead of animating.
        // Someone already chosen is not added twice.
        if (!s->isUserSelected(record)) s->opening->chosen.push_back(record);
        s->reloadData();
        s->tableView->reloadData();
        break;
      case 2:
        s->opening->chosen.push_back(record);
        s->reloadData();
        s->askTransfer();
        break;
      case 3:
        s->opening->chosen.push_back(record);
        s->deliver();
        break;
      default:
        break;
    }
  };
  // Only while several people are being chosen does a touch on the layer
  // close it; a one-person pick stays until the bar's cancel button.
  searchViewController->touchViewEndEventBlock = [self] {
    auto s = self();
    if (!s || s->selectType != 1) return;
    s->closeSearch();
  };
}

void SelectMemberViewController::closeSearch() {
  // The text is emptied before the layer is hidden; searchBarTextDidChange opens a hidden layer
  // only for non-empty text, so clearing the bar cannot open it again.
  searchBar->setText("");
  searchBar->textField().resignFirstResponder();
  setSearchControllerHidden(true);
}

// Opening the layer hides the navigation bar and the heading; closing brings both back. On
// closing, layoutTable works out the table's place again, because the choice may have changed
// during the search.
void SelectMemberViewController::setSearchControllerHidden(bool hidden) {
  if (!searchViewController) return;
  searchViewController->setSearchControllerHidden(hidden);
  if (!hidden) view()->bringSubviewToFront(searchViewController->view().get());
  platform::ui::animateWithDuration(0.35, [this, hidden] {
    if (auto nav = navigationController()) nav->setNavigationBarHidden(!hidden, true);
    gridHeading->hidden = !hidden;
    if (hidden) {
      layoutTable();
      return;
    }
    Rect f = tableView->frame();
    // Only the position changes. With the list at its top, the 44-point bar then covers y 20 to 64
    // and ends where the search layer begins.
    f.origin.y = 20;
    tableView->setFrame(f);
  });
}

bool SelectMemberViewController::searchBarShouldBeginEditing(platform::ui::SearchBar& bar) {
  bar.setShowsCancelButton(true, true);
  bar_adjustments::amendCancelBtn(bar);
  return true;
}

void SelectMemberViewController::searchBarTextDidBeginEditing(platform::ui::SearchBar& bar) {
  // Each round of editing starts with an empty bar, so an earlier search text is not carried over.
  bar.setText("");
  setSearchControllerHidden(false);
}

void SelectMemberViewController::searchBarTextDidEndEditing(platform::ui::SearchBar& bar) {
  bar.setShowsCancelButton(false, true);
}

void SelectMemberViewController::searchBarTextDidChange(platform::ui::SearchBar&, const std::string& text) {
  // Typing can open the layer but sends no request; the search itself waits for the search button.
  if (!text.empty() && searchViewController && searchViewController->view()->hidden) setSearchControllerHidden(false);
}

void SelectMemberViewController::searchBarSearchButtonClicked(platform::ui::SearchBar& bar) {
  // An empty text is ignored, so no search goes out without a keyword.
  if (!bar.text().empty() && searchViewController) searchViewController->searchContactWithKeyWord(bar.text());
}

void SelectMemberViewController::searchBarCancelButtonClicked(platform::ui::SearchBar&) { closeSearch(); }
