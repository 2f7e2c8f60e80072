/*
 * Runs the contacts tab: a walk through the department tree, with groups below it at the root, and
 * a search of the directory. The path in dept_array_ is the source for the rest: getRootItem loads
 * the rows from it, and refreshNaviBar takes the path bar and the title from it. A change of path
 * therefore needs both calls and a table reload. Search keeps its own rows and a generation number
 * that is raised to make older answers void. One data source serves both tables, told apart by
 * isResults.
 */
#include "org/new_org_view_controller.h"

#include "Conv/chat_opener.h"
#include "Conv/list/new_group_cell.h"
#include "org/current_user_info_view_controller.h"
#include "org/directory_screen_steps.h"
#include "org/directory_search.h"
#include "org/new_choose_member_view_controller.h"
#include "org/new_dept_cell.h"
#include "org/new_emp_cell.h"
#include "org/org_tunables.h"
#include "org/permission_util.h"
#include "org/signed_in_user.h"
#include "org/user_info_view_controller.h"
#include "platform/checked_numbers.h"
#include "platform/dispatch_queue.h"
#include "platform/notification_center.h"
#include "platform/run_loop.h"
#include "platform/ui/button.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/utf16.h"
#include "session/session_notifications.h"
#include "session/session_services.h"
#include "store/conv/orvix_dao.h"
#include "store/records/conversation.h"
#include "store/records/dept.h"
#include "store/records/emp.h"
#include "util/StringUtil.h"
#include "util/ui/KRVLoadingView.h"
#include "util/ui/UIAdapterUtil.h"
#include "util/ui/UserTipsUtil.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;

namespace {

// Registration and dequeuing have to use the same identifiers. The results table is registered for
// employee rows alone.
constexpr const char* kNewOrgDeptCellId = "deptCellID";
constexpr const char* kNewOrgEmpCellId = "empCellID";
constexpr const char* kNewOrgGroupCellId = "Cell";
constexpr double kNewOrgSearchBarHeight = 44;

int newOrgUserIdNumber() { return org::signedInUserIdNumber(); }

// A notification without a session notice gives -1, which matches none of the commands handled
// here.
int cmdIdOf(const platform::Notification& n) {
  auto notice = session::imNotificationOf(n.object);
  return notice ? notice->cmdId : -1;
}

// Takes a number or a text that begins with one, so 42 and "42" both give 42. A missing key,
// another type, or info that is not an object gives 0.
int infoInt(const platform::Notification& n, const char* key) {
  auto notice = session::imNotificationOf(n.object);
  if (!notice || !notice->info.is_object() || !notice->info.contains(key)) return 0;
  const auto& v = notice->info[key];
  if (v.is_number_integer()) return v.get<int>();
  if (v.is_string()) return platform::leadingInteger<int>(v.get<std::string>(), 0);
  return 0;
}

}  // namespace

// There are two observer keys because the user-data observer comes and goes with the screen while
// the others stay. The handlers capture this object, so both keys have to be removed before it is
// gone.
NewOrgViewController::~NewOrgViewController() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  platform::NotificationCenter::defaultCenter().removeObserver(&user_data_observer_);
}

// The shared road to a profile, pushed on the given screen's navigation controller. The user's own
// id is tested before the database is asked, so that page opens without a stored record. Without a
// navigation controller, or without a record for somebody else, nothing happens.
void NewOrgViewController::openUserInfoByIdAndCurController(const std::string& empId, ViewController& current) {
  NavigationController* nav = current.navigationController();
  if (!nav) return;
  if (platform::leadingInteger<int>(empId, 0) == newOrgUserIdNumber()) {
    auto own = std::make_shared<CurrentUserInfoViewController>();
    own->setTagType(1);
    nav->pushViewController(own, true);
    return;
  }
  auto db = OrvixDAO::getDatabase();
  auto emp = db ? db->getEmpInfo(empId) : nullptr;
  if (!emp) return;
  // Every road to a profile obeys the permission rules: a hidden employee
  // shows the alert, never the card.
  if (org::isHidden(*emp)) {
    PermissionUtil::showAlertWhenCanNotSee(*emp);
    return;
  }
  auto card = std::make_shared<UserInfoViewController>();
  card->setEmp(emp);
  // The card is told which of the two screens it was opened from; for another kind of caller both
  // flags keep their defaults.
  if (dynamic_cast<NewOrgViewController*>(&current)) {
    card->isComeFromContactView = true;
  } else if (dynamic_cast<NewChooseMemberViewController*>(&current)) {
    card->isComeFromChooseView = true;
  }
  nav->pushViewController(card, true);
}

// The order matters in several places: the search bar exists before its display controller, the
// path has its root before the path bar and getRootItem read it, and the background button is
// added last so that it lies over both the table and the path bar.
void NewOrgViewController::viewDidLoad() {
  UIAdapterUtil::processController(*this);
  UIAdapterUtil::setBackGroundColorOfController(*this);
  auto& center = platform::NotificationCenter::defaultCenter();
  center.addObserver(this, "EMP_STATUS_CHANGE_NOTIFICATION", [this](const platform::Notification&) { empStatusChange(); });
  center.addObserver(this, "NEW_CONVERSATION_NOTIFICATION", [this](const platform::Notification& n) {
    processNewConvNotification(cmdIdOf(n), infoInt(n, "emp_id"));
  });

  UIAdapterUtil::setRightButtonItemWithImageAndTargetAndSelector(Image::pictureNamed("add_ios"), *this,
                                                                 [this] { addButtonPressed(); })
      ->accessibilityLabel = "add_ios";

  const Rect bounds = view()->bounds();
  search_bar_ = std::make_shared<SearchBar>(Rect(0, 0, bounds.width(), kNewOrgSearchBarHeight));
  search_bar_->placeholder = util::ui::localized("chats_search");
  search_bar_->delegate = this;
  search_bar_->autoresizingMask = kFlexibleWidth;
  UIAdapterUtil::removeBorderOfSearchBar(*search_bar_);
  view()->addSubview(search_bar_);
  search_display_ = std::make_unique<SearchDisplayController>(search_bar_, this);
  search_display_->delegate = this;
  search_display_->setSearchResultsDataSource(this);
  search_display_->setSearchResultsDelegate(this);

  const Rect tableFrame(0, kNewOrgSearchBarHeight, bounds.width(), bounds.height() - kNewOrgSearchBarHeight);
  org_table_ = std::make_shared<TableView>(tableFrame, TableViewStyle::Plain);
  org_table_->backgroundColor = Color::clear();
  org_table_->autoresizingMask = kFlexibleWidth | kFlexibleHeight;
  org_table_->setDataSource(this);
  org_table_->setDelegate(this);
  org_table_->registerCellForReuseIdentifier([] { return std::make_shared<NewDeptCell>(kNewOrgDeptCellId); }, kNewOrgDeptCellId);
  org_table_->registerCellForReuseIdentifier([] { return std::make_shared<NewEmpCell>(kNewOrgEmpCellId); }, kNewOrgEmpCellId);
  org_table_->registerCellForReuseIdentifier([] { return std::make_shared<NewGroupCell>(kNewOrgGroupCellId); }, kNewOrgGroupCellId);
  // The results table is a table of its own and shares no registration with the main one. Without
  // this the search rows could not be dequeued.
  search_display_->searchResultsTableView().registerCellForReuseIdentifier(
      [] { return std::make_shared<NewEmpCell>(kNewOrgEmpCellId); }, kNewOrgEmpCellId);
  view()->addSubview(org_table_);

  // From here on the path has to keep at least its root, because refreshNaviBar, openGroup,
  // addButtonPressed and refreshLanguage read its first or last entry without a test.
  if (dept_array_.empty()) dept_array_.emplace_back(org::makeRootDept());
  path_bar_ = std::make_shared<org::PathBar>(Rect(0, tableFrame.minY(), org::kPathBarWidthPoints, tableFrame.height()),
                                             [this](size_t i) { goToLevel(i); });
  path_bar_->autoresizingMask = kFlexibleHeight;
  view()->addSubview(path_bar_);
  refreshNaviBar();

  backgroud_button_ = std::make_shared<Button>(ButtonType::Custom, tableFrame);
  // Stays hidden until the search bar begins editing. While it is shown, a tap on the area below
  // the bar ends the editing instead of opening a row.
  backgroud_button_->hidden = true;
  backgroud_button_->accessibilityLabel = "background";
  backgroud_button_->addTarget([this](Control&) { dismissKeybordByClickBackground(); }, kTouchUpInside, this);
  view()->addSubview(backgroud_button_);

  getRootItem();
  org_table_->reloadData();
  UIAdapterUtil::setExtraCellLineHidden(*org_table_);
  UIAdapterUtil::setExtraCellLineHidden(search_display_->searchResultsTableView());

  // Registered once the table, the path bar and the first rows are in place, since the handlers
  // from here on use them without a test.
  center.addObserver(this, "ORG_NOTIFICATION", [this](const platform::Notification& n) { refreshOrg(cmdIdOf(n)); });
  // A tab made before the login showed the directory of no user (or of the
  // one before): once a login has received its offline messages, the
  // user's database and directory are in place, whether or not anything in
  // them changed since the last run.
  center.addObserver(this, "RCV_OFFLINE_MSG_NOTIFICATION", [this](const platform::Notification&) {
    getRootItem();
    org_table_->reloadData();
  });
  center.addObserver(this, kBackToContactViewFromNewOrg, [this](const platform::Notification&) { searchCancel(); });
  center.addObserver(this, "REFREASH_CONACTS_LANGUAGE", [this](const platform::Notification&) { refreshLanguage(); });
}

// Returning while a search is still active brings back the search layer that viewWillDisappear
// hid, and hides the navigation bar again. Without an active search neither is touched.
void NewOrgViewController::viewWillAppear(bool /*animated*/) {
  if (search_display_->isActive()) {
    org::setSearchLayerHidden(*search_bar_, false);
    if (navigationController()) navigationController()->setNavigationBarHidden(true, false);
  }
  if (auto sc = StatusConn::getConn()) {
    // The status connection is told which screen is current before the status is asked for.
    // shared_from_this needs the controller to be owned by a shared pointer already.
    sc->setCurViewController(std::dynamic_pointer_cast<StatusViewSource>(shared_from_this()));
    sc->getStatus();
  }
  platform::NotificationCenter::defaultCenter().addObserver(
      &user_data_observer_, "UPDATE_USER_DATA_NOTIFICATION", [this](const platform::Notification& n) {
        if (auto notice = session::imNotificationOf(n.object)) handleUserDataCmd(notice->cmdId, notice->info);
      });
}

// Undoes what viewWillAppear set up. An open swipe menu is closed as well, or its overlay and the
// scroll lock would still be there on return.
void NewOrgViewController::viewWillDisappear(bool /*animated*/) {
  if (search_display_->isActive()) org::setSearchLayerHidden(*search_bar_, true);
  if (auto sc = StatusConn::getConn()) sc->setCurViewController({});
  platform::NotificationCenter::defaultCenter().removeObserver(&user_data_observer_);
  hideMenuOptionsAnimated(true);
}

// Describes the open path entry by entry, in the same order and length. An entry that is not a
// department is still added, with its fields left at their defaults.
StatusView NewOrgViewController::statusView() const {
  StatusView v;
  v.kind = StatusView::Kind::OrgTree;
  for (const auto& item : dept_array_) {
    StatusView::PathEntry entry;
    if (const auto* d = org::asDept(item)) {
      entry.isDept = true;
      entry.deptType = (*d)->dept_type;
      entry.deptId = (*d)->dept_id;
    }
    v.deptArray.push_back(entry);
  }
  return v;
}

// Reloads the rows for the end of the path and leaves the path itself alone. The groups are made
// anew only at the root; on deeper levels the old ones are kept, unseen, because the table then
// has a single section.
void NewOrgViewController::getRootItem() {
  org::Level level = org::loadLevel(dept_array_);
  item_array_ = std::move(level.items);
  if (dept_array_.size() == 1) group_array_ = org::makeGroupsSection();
}

void NewOrgViewController::refreshNaviBar() {
  path_bar_->refresh(dept_array_);
  setTitle(org::entryName(dept_array_.back()));
}

// Cuts the path back to the chosen entry. The last entry is the level already open, so it is
// ignored, as is an index past the end: with three entries, index 1 leaves two and index 2 does
// nothing. Adding 1 to the index avoids subtracting from an unsigned size.
void NewOrgViewController::goToLevel(size_t index) {
  if (index + 1 >= dept_array_.size()) return;
  dept_array_.resize(index + 1);
  getRootItem();
  refreshNaviBar();
  org_table_->setContentOffset(Point{0, 0});
  org_table_->reloadData();
}

// The item goes on the path first, because getRootItem loads whatever the path ends in.
void NewOrgViewController::openLevel(const org::DirItem& item, bool scrollToTop) {
  dept_array_.push_back(item);
  getRootItem();
  refreshNaviBar();
  if (scrollToTop) org_table_->setContentOffset(Point{0, 0});
  org_table_->reloadData();
}

// Only the root level has the two group sections below the tree's own rows.
int NewOrgViewController::numberOfSectionsInTableView(TableView& table) {
  if (isResults(table)) return 1;
  return dept_array_.size() == 1 ? 3 : 1;
}

int NewOrgViewController::tableViewNumberOfRowsInSection(TableView& table, int section) {
  if (isResults(table)) return static_cast<int>(search_results_.size());
  // The fixed 2 ties the group sections to group_array_: two sections of two rows need four
  // entries there.
  return section == 0 ? static_cast<int>(item_array_.size()) : 2;
}

// Both group sections draw on one array: section 2, row 1 is entry 1 + 2 * (2 - 1) = 3. The item
// is returned by value, so it outlives a reload of the list it came from. An index out of range
// throws, by way of at().
org::DirItem NewOrgViewController::itemAt(IndexPath ip) const {
  if (ip.section == 0) return item_array_.at(static_cast<size_t>(ip.row));
  return group_array_.at(static_cast<size_t>(ip.row + 2 * (ip.section - 1)));
}

// Rows are reused, so what depends on the item or the path is set again at each fill. Search
// results are handled first, because their index refers to search_results_ and not to the tree.
TableViewCellPtr NewOrgViewController::tableViewCellForRowAtIndexPath(TableView& table, IndexPath ip) {
  if (isResults(table)) {
    auto cell = std::static_pointer_cast<NewEmpCell>(table.dequeueReusableCellWithIdentifier(kNewOrgEmpCellId));
    const auto& emp = search_results_.at(static_cast<size_t>(ip.row));
    cell->configureWithDeptCell(*emp);
    cell->backgroundColor = Color::white();
    View* logo = cell->contentView().viewWithTag(NewEmpCell::kLogoTag);
    // The test keeps a reused row from gathering one more recogniser at each fill. The handler
    // reads the id label when the tap comes, so it opens the person shown then and not the one
    // shown when it was attached.
    if (logo && logo->gestureRecognizers().empty()) {
      logo->addGestureRecognizer(
          std::make_shared<TapGestureRecognizer>([this, logo](GestureRecognizer&) { openPersonInfo(*logo); }));
    }
    return cell;
  }
  const org::DirItem item = itemAt(ip);
  TableViewCellPtr cell;
  if (const auto* d = org::asDept(item)) {
    auto dc = std::static_pointer_cast<NewDeptCell>(table.dequeueReusableCellWithIdentifier(kNewOrgDeptCellId));
    // Set again at each fill, since opening the swipe menu takes the indicator off the row.
    dc->accessoryType = TableViewCellAccessoryType::DisclosureIndicator;
    dc->configCell(**d);
    dc->delegate = this;
    // Depends on the path as well as the row, so the same reused cell may slide on one level and
    // not on the next.
    const bool slides = canLeftSlideByIndexPath(ip);
    if (slides) dc->configContextMenuView();
    dc->setSlides(slides);
    cell = dc;
  } else if (const auto* e = org::asEmp(item)) {
    auto ec = std::static_pointer_cast<NewEmpCell>(table.dequeueReusableCellWithIdentifier(kNewOrgEmpCellId));
    ec->configureCell(**e);
    cell = ec;
  } else if (const auto* c = org::asConversation(item)) {
    auto gc = std::static_pointer_cast<NewGroupCell>(table.dequeueReusableCellWithIdentifier(kNewOrgGroupCellId));
    gc->accessoryType = TableViewCellAccessoryType::DisclosureIndicator;
    gc->configCell(**c);
    if (View* logo = gc->contentView().viewWithTag(NewGroupCell::kLogoTag)) {
      Rect f = logo->frame();
      // Done after configCell, so these vertical positions are the ones that stand: the avatar's
      // top at 6 and the title's centre at 30.
      logo->setFrame(Rect(f.minX(), 6, f.width(), f.height()));
    }
    if (View* title = gc->contentView().viewWithTag(NewGroupCell::kNameTag)) title->setCenter(Point{title->center().x, 30});
    cell = gc;
  }
  // An item of none of the three kinds leaves the cell null, hence the test.
  if (cell) cell->backgroundColor = Color::white();
  return cell;
}

double NewOrgViewController::tableViewHeightForRowAtIndexPath(TableView& table, IndexPath ip) {
  if (isResults(table)) return org::kEmpRowHeightPoints;
  return org::asDept(itemAt(ip)) ? org::kDeptRowHeightPoints : org::kEmpRowHeightPoints;
}

// The heights have to agree with the views made below: 20 for the gap before the first group
// section and 40 for the one that carries the tip.
double NewOrgViewController::tableViewHeightForHeaderInSection(TableView& table, int section) {
  if (isResults(table) || section == 0) return 0;
  return section == 1 ? 20 : 40;
}

std::shared_ptr<View> NewOrgViewController::tableViewViewForHeaderInSection(TableView& table, int section) {
  if (isResults(table) || section == 0) return nullptr;
  auto header = std::make_shared<View>(Rect(0, 0, table.bounds().width(), section == 1 ? 20 : 40));
  header->backgroundColor = Color::clear();
  if (section == 2) {
    auto label = std::make_shared<Label>(Rect(100, 0, 320, 30));
    label->backgroundColor = Color::clear();
    label->numberOfLines = 2;
    label->lineBreakMode = LineBreakMode::TruncateTail;
    label->font = Font::systemFont(13.5);
    label->textColor = Color::rgb255(156, 156, 156);
    label->textAlignment = TextAlignment::Left;
    // The leading line break puts the tip on the second line of the label, which is why the label
    // allows two lines.
    label->text = "\n          " + util::ui::localized("select_custom_groups_tip");
    header->addSubview(label);
  }
  return header;
}

void NewOrgViewController::tableViewDidSelectRowAtIndexPath(TableView& table, IndexPath ip) {
  table.deselectRowAtIndexPath(ip, true);
  if (isResults(table)) {
    // The results can be emptied by a change of the search text, so the index is tested before
    // use.
    if (static_cast<size_t>(ip.row) < search_results_.size()) openEmp(search_results_[static_cast<size_t>(ip.row)]);
    return;
  }
  const org::DirItem item = itemAt(ip);
  // The item shares the department record, so the type set below is also the type that goes on the
  // path. It has to be set before openLevel, which loads the next rows from that path.
  if (const auto* d = org::asDept(item)) {
    // A department reached from the common departments opens as a real
    // department of the tree.
    if (ip.section == 0) (*d)->dept_type = org::kRealDept;
    // A department of the tree opens at the top; one from the group sections leaves the scroll
    // position as it is.
    openLevel(item, ip.section == 0);
  } else if (const auto* e = org::asEmp(item)) {
    openEmp(*e);
  } else if (const auto* c = org::asConversation(item)) {
    openGroup(*c);
  }
}

// The user's own row skips the message permission test. Somebody else has to pass it here and then
// still meets the hidden-person rule in openUserInfoByIdAndCurController.
void NewOrgViewController::openEmp(const std::shared_ptr<Emp>& emp) {
  if (emp->emp_id() != newOrgUserIdNumber() && !PermissionUtil::canSendMsgTo(*emp)) {
    PermissionUtil::showAlertWhenCanNotSendMsg(*emp);
    return;
  }
  openUserInfoByIdAndCurController(std::to_string(emp->emp_id()), *this);
}

// A conversation opens only while the path ends in one of the two kinds of group department;
// elsewhere the tap has no effect.
void NewOrgViewController::openGroup(const std::shared_ptr<Conversation>& conv) {
  const auto* last = org::asDept(dept_array_.back());
  if (!last || ((*last)->dept_type != org::kCustomGroups && (*last)->dept_type != org::kSystemGroups)) return;
  conv::handOverChat(*org::groupChatOf(conv));
}

void NewOrgViewController::addButtonPressed() {
  if (!org::asDept(dept_array_.back())) return;
  auto picker = std::make_shared<NewChooseMemberViewController>();
  picker->setTypeTag(0);
  // The picker is handed a copy of the open path. It runs in a navigation controller of its own,
  // so moves inside it leave this tab's stack alone.
  picker->setDeptNavArray(dept_array_);
  auto nav = std::make_shared<NavigationController>(picker);
  presentViewController(nav, true);
}

std::shared_ptr<Button> NewOrgViewController::rightBarButton() const {
  auto button = std::make_shared<Button>(ButtonType::Custom, Rect(0, 0, 46, 44));
  button->setBackgroundImage(Image::pictureNamed("add_ios"));
  button->accessibilityLabel = "add_ios";
  return button;
}

bool NewOrgViewController::searchBarShouldBeginEditing(SearchBar&) {
  backgroud_button_->hidden = false;
  // Set for the length of the search; searchDisplayControllerWillEndSearch takes it back.
  KRVLoadingView::currentIndicator().ignoreKeyboardEvent = true;
  return true;
}

// Typing only stores the trimmed text, and the search waits for the search button. Emptying the
// field, or leaving only blanks, raises the generation too, so an answer still under way cannot
// fill the cleared list.
void NewOrgViewController::searchBarTextDidChange(SearchBar&, const std::string& text) {
  search_str_ = StringUtil::trimString(text);
  if (search_str_.empty()) {
    ++search_generation_;
    search_results_.clear();
    search_display_->searchResultsTableView().reloadData();
  }
}

void NewOrgViewController::searchBarSearchButtonClicked(SearchBar& bar) {
  if (org::beginDirectorySearch(bar, search_str_, *backgroud_button_)) searchOrg();
}

void NewOrgViewController::dismissKeybordByClickBackground() {
  search_bar_->endEditing();
  backgroud_button_->hidden = true;
}

void NewOrgViewController::scrollViewDidEndDraggingWillDecelerate(ScrollView&, bool) {
  dismissKeybordByClickBackground();
  // Ending the editing can leave the bar's cancel button disabled, so it is enabled again to keep
  // a way out of the search.
  if (Button* cancel = search_bar_->cancelButton()) cancel->setEnabled(true);
}

void NewOrgViewController::openPersonInfo(View& logo) {
  // The avatar opens the card without the message permission test of the
  // row; the card's own road still keeps hidden people out.
  if (auto* id = dynamic_cast<Label*>(logo.viewWithTag(NewEmpCell::kIdTag)); id && !id->text.empty()) {
    openUserInfoByIdAndCurController(id->text, *this);
  }
}

// Searches on a background queue and hands the answer to the main loop, where the rows and views
// are changed. The task holds copies of the text and the generation and a weak pointer, so it
// neither reads members from the other thread nor keeps a closed screen alive.
void NewOrgViewController::searchOrg() {
  // Static, so one serial queue serves all instances and searches run one after another in the
  // order they were started.
  static platform::SerialQueue queue("search org");
  const std::string text = search_str_;
  const uint64_t generation = ++search_generation_;
  std::weak_ptr<ViewController> weak = weak_from_this();
  queue.async([weak, text, generation] {
    auto dir = session::directoryConn();
    const size_t records = dir ? dir->allEmpArray()->size() : 0;
    // A type of 3 counts as too short a text: nothing is looked up and the rows already shown
    // stay.
    const bool tooShort = org::DirectorySearch::searchType(text, records) == 3;
    auto answer = std::make_shared<org::SearchAnswer>();
    if (!tooShort) *answer = org::DirectorySearch::shared().firstRows(text, org::kSearchResultLimit);
    platform::RunLoop::main().post([weak, answer, generation, tooShort] {
      // Locking the pointer keeps the controller alive for the whole update; if it is gone, the
      // answer is dropped.
      auto self = std::static_pointer_cast<NewOrgViewController>(weak.lock());
      if (!self) return;
      // Comes before the tests below, so a search that was too short or outdated also ends the
      // loading view. If search 5 starts while 4 is running, the answer of 4 finds generation 5
      // and leaves the rows alone.
      KRVLoadingView::currentIndicator().hiddenForcibly(true);
      if (tooShort || generation != self->search_generation_) return;
      for (size_t i = 0; i < answer->emps.size(); ++i) {
        // Employees and paths are matched by position. Where the path list is shorter the path is
        // set to empty, which also clears one left in the record by an earlier search.
        answer->emps[i]->setParent_dept_list(i < answer->deptPaths.size() ? answer->deptPaths[i] : "");
        answer->emps[i]->emp_level = 0;
      }
      self->search_results_ = answer->emps;
      TableView& results = self->search_display_->searchResultsTableView();
      results.reloadData();
      self->search_display_->setSearchResultsTitle(
          self->search_results_.empty() ? util::ui::localized("no_search_result") : "");
    });
  });
}

void NewOrgViewController::searchDisplayControllerDidBeginSearch(SearchDisplayController&) {
  if (Button* cancel = search_bar_->cancelButton()) cancel->setTitle(util::ui::localized("cancel"));
}

void NewOrgViewController::searchDisplayControllerWillShowSearchResultsTableView(SearchDisplayController& display,
                                                                                 TableView& table) {
  // Clears the text an earlier search without results may have left, so it does not show before
  // the new answer is in.
  display.setSearchResultsTitle("");
  table.contentInset = EdgeInsets{0, 0, 0, 0};
  table.scrollIndicatorInsets = EdgeInsets{0, 0, 0, 0};
}

// Raising the generation keeps a late answer from filling the list after the search is closed. The
// reload follows the clearing at once, so the table does not ask for rows that no longer exist.
void NewOrgViewController::searchDisplayControllerWillEndSearch(SearchDisplayController& display) {
  KRVLoadingView::currentIndicator().ignoreKeyboardEvent = false;
  ++search_generation_;
  search_results_.clear();
  display.searchResultsTableView().reloadData();
}

void NewOrgViewController::searchDisplayControllerDidEndSearch(SearchDisplayController&) {
  // Undoes the hiding that viewWillAppear does when it finds a search active.
  if (navigationController()) navigationController()->setNavigationBarHidden(false, false);
  backgroud_button_->hidden = true;
}

// Harmless without a search: it tests that the display controller exists and is active before
// closing it, without animation.
void NewOrgViewController::searchCancel() {
  if (search_display_ && search_display_->isActive()) search_display_->setActive(false, false);
}

void NewOrgViewController::refreshLanguage() {
  // Renamed in place: an open pseudo-department is the same entry on the
  // path, and its button and the title take the new name too.
  if (group_array_.empty()) group_array_ = org::makeGroupsSection();
  // The new name is written into the department objects, so it shows wherever the same object is
  // held.
  for (auto& group : group_array_) group->setDept_name(org::groupsSectionName(group->dept_type));
  for (auto& entry : dept_array_) {
    const auto* d = org::asDept(entry);
    // A pseudo-department is known by both signs together, a type other than kRealDept and an id
    // of 0. A department with an id of its own keeps its name.
    if (d && (*d)->dept_type != org::kRealDept && (*d)->dept_id == 0) {
      (*d)->setDept_name(org::groupsSectionName((*d)->dept_type));
    }
  }
  // The root is named after the loop, so this name stands even if the loop has just given it
  // another.
  if (const auto* root = org::asDept(dept_array_.front())) (*root)->setDept_name(util::ui::localized("main_contacts"));
  // The search bar's hint is a text of the language too.
  search_bar_->placeholder = util::ui::localized("chats_search");
  search_bar_->setNeedsDisplay();
  refreshNaviBar();
  org_table_->reloadData();
}

// Reloads only when a real department below the root is open; the root level and the group lists
// are left as they are.
void NewOrgViewController::empStatusChange() {
  if (dept_array_.size() < 2) return;
  const auto* last = org::asDept(dept_array_.back());
  if (last && (*last)->dept_type == org::kRealDept) org_table_->reloadData();
}

void NewOrgViewController::processNewConvNotification(int cmdId, int empId) {
  constexpr int kAvatarChanged = 16;
  // Both tables and both lists are handed over, since the person may be among the search results,
  // in the open level, or in both. Other commands are ignored.
  if (cmdId == kAvatarChanged) org::reloadAvatarRow(*search_display_, search_results_, *org_table_, item_array_, empId);
}

// Reacts to two commands and keeps the open path: the user stays on the same level and only its
// rows are loaded again.
void NewOrgViewController::refreshOrg(int cmdId) {
  if (cmdId != 28 && cmdId != 29) return;
  KRVLoadingView::currentIndicator().hiddenForcibly(true);
  getRootItem();
  org_table_->reloadData();
}
