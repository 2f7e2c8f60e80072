/*
 * Runs the contacts screen on one flat array, item_array_, which holds either the department tree
 * or the search results; search_dept_and_emp_tag_ is 1 for results. Tree rows carry their depth,
 * so opening a department inserts its children behind it and closing it erases the deeper rows
 * that follow. Typing stores the trimmed text and starts a delayed search, whose answer replaces
 * the rows only if that text is still current. An emptied bar or a refresh notification rebuilds
 * the root rows. Changes to the array must be followed by reloadData, which getRootItem leaves to
 * its caller.
 */
#include "org/org_view_controller.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "org/choose_member_view_controller.h"
#include "org/dept_cell.h"
#include "org/emp_cell.h"
#include "org/permission_util.h"
#include "org/search_dept_cell.h"
#include "org/signed_in_user.h"
#include "org/user_info_view_controller.h"
#include "platform/checked_numbers.h"
#include "platform/notification_center.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "session/session_log.h"
#include "session/session_notifications.h"
#include "session/session_services.h"
#include "store/conv/orvix_dao.h"
#include "store/records/dept.h"
#include "store/records/emp.h"
#include "util/StringUtil.h"
#include "util/ui/KRVLoadingView.h"
#include "util/ui/UIAdapterUtil.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;

namespace {

constexpr const char* kOrgDeptCellId = "deptCellID";
constexpr const char* kOrgEmpCellId = "empCellID";
constexpr const char* kSearchDeptCellId = "searchDeptCellID";
constexpr double kOrgSearchBarHeight = 40;
constexpr int kOrgSearchTooShort = 3;

int orgUserIdNumber() { return org::signedInUserIdNumber(); }

// How deep a row lies: a department's level, an employee's level.
int depthOf(const org::DirItem& item) {
  if (const auto* d = org::asDept(item)) return (*d)->dept_level;
  if (const auto* e = org::asEmp(item)) return (*e)->emp_level;
  return 0;
}

// The rows after `index` that lie deeper than the department there: its
// open subtree, however deep.
size_t orgRunLength(const std::vector<org::DirItem>& rows, size_t index) {
  // A closed department gives 0, because the next row is no deeper. The loop relies on a subtree
  // standing directly behind its department.
  const int level = depthOf(rows[index]);
  size_t n = 0;
  for (size_t i = index + 1; i < rows.size() && depthOf(rows[i]) > level; ++i) ++n;
  return n;
}

}  // namespace

// The observer added in viewDidLoad captures a bare `this`; left registered, it would call into a
// destroyed screen.
OrgViewController::~OrgViewController() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// Row taps and avatar taps both end here. The user's own id, an id the store does not know and a
// screen without a navigation controller are ignored silently; a hidden person brings up an alert
// instead of the card.
void OrgViewController::openUserInfoByIdAndCurController(const std::string& empId, ViewController& current) {
  if (platform::leadingInteger<int>(empId, 0) == orgUserIdNumber()) return;
  NavigationController* nav = current.navigationController();
  auto db = OrvixDAO::getDatabase();
  auto emp = db ? db->getEmpInfo(empId) : nullptr;
  if (!nav || !emp) return;
  // No road shows a person the user may not see.
  if (org::isHidden(*emp)) {
    PermissionUtil::showAlertWhenCanNotSee(*emp);
    return;
  }
  auto card = std::make_shared<UserInfoViewController>();
  card->setEmp(emp);
  nav->pushViewController(card, true);
}

void OrgViewController::viewDidLoad() {
  UIAdapterUtil::processController(*this);
  UIAdapterUtil::setBackGroundColorOfController(*this);
  setTitle(util::ui::localized("main_contacts"));
  auto add = UIAdapterUtil::setRightButtonItemWithImageAndTargetAndSelector(
      Image::pictureNamed("add_ios"), *this, [this] { addButtonPressed(); });
  add->setFrame(Rect(0, 0, 44, 44));
  add->accessibilityLabel = "add_ios";

  const Rect bounds = view()->bounds();
  search_bar_ = std::make_shared<SearchBar>(Rect(0, 0, bounds.width(), kOrgSearchBarHeight));
  search_bar_->placeholder = util::ui::localized("chats_search");
  search_bar_->delegate = this;
  search_bar_->backgroundColor = Color::rgb255(210, 215, 220);
  search_bar_->barTintColor = Color::rgb255(210, 215, 220);
  search_bar_->autoresizingMask = kFlexibleWidth;
  search_bar_->textField().returnKeyType = ReturnKeyType::Done;
  view()->addSubview(search_bar_);

  const Rect tableFrame(0, kOrgSearchBarHeight, bounds.width(), bounds.height() - kOrgSearchBarHeight);
  org_table_ = std::make_shared<TableView>(tableFrame, TableViewStyle::Plain);
  org_table_->backgroundColor = Color::clear();
  org_table_->autoresizingMask = kFlexibleWidth | kFlexibleHeight;
  org_table_->setDataSource(this);
  org_table_->setDelegate(this);
  // The identifiers and classes registered here must match the unchecked casts in
  // tableViewCellForRowAtIndexPath.
  org_table_->registerCellForReuseIdentifier([] { return std::make_shared<DeptCell>(kOrgDeptCellId); }, kOrgDeptCellId);
  org_table_->registerCellForReuseIdentifier([] { return std::make_shared<EmpCell>(kOrgEmpCellId); }, kOrgEmpCellId);
  org_table_->registerCellForReuseIdentifier(
      [] { return std::make_shared<SearchDeptCell>(kSearchDeptCellId); }, kSearchDeptCellId);
  view()->addSubview(org_table_);
  UIAdapterUtil::setExtraCellLineHidden(*org_table_);

  // Covers the table exactly and is added after it, so it lies on top. While shown during editing,
  // it takes the tap that would otherwise hit a row and ends the editing.
  backgroud_button_ = std::make_shared<Button>(ButtonType::Custom, tableFrame);
  backgroud_button_->hidden = true;
  backgroud_button_->accessibilityLabel = "background";
  backgroud_button_->autoresizingMask = kFlexibleWidth | kFlexibleHeight;
  backgroud_button_->addTarget([this](Control&) { endEditing(); }, kTouchUpInside, this);
  view()->addSubview(backgroud_button_);

  getRootItem();
  org_table_->reloadData();

  // Notifications whose object is not an IM notice are ignored; the others pass on their command
  // id, which refreshOrg filters.
  platform::NotificationCenter::defaultCenter().addObserver(this, "ORG_NOTIFICATION", [this](const platform::Notification& n) {
    if (auto notice = session::imNotificationOf(n.object)) refreshOrg(notice->cmdId);
  });
}

void OrgViewController::viewWillDisappear(bool /*animated*/) { search_bar_->textField().endEditing(); }

// Ends the typing and hides the cover together; a cover left visible would keep taps from the
// rows.
void OrgViewController::endEditing() {
  search_bar_->endEditing();
  backgroud_button_->hidden = true;
}

// Returns to tree mode with the root departments closed and the search text cleared. Without a
// database the list stays empty.
void OrgViewController::getRootItem() {
  search_dept_and_emp_tag_ = 0;
  if (search_bar_) search_bar_->setText("");
  // The emptied bar searches for nothing: a search still under way or
  // waiting for its delay must not cover the tree with its rows.
  search_str_.clear();
  current_search_->set("");
  search_delay_.cancel();
  item_array_.clear();
  auto db = OrvixDAO::getDatabase();
  if (!db) return;
  for (auto& d : db->getLocalNextDeptInfoWithLevelAndLevel("0", 0)) {
    // None of the children are in the fresh array, so the flag must say closed; otherwise the
    // first tap would close an empty run instead of opening the department.
    d->isExtended = false;
    item_array_.emplace_back(d);
  }
}

// Ids other than 28 and 29 leave the screen alone. These two rebuild the tree, which closes open
// departments and drops a search in progress.
void OrgViewController::refreshOrg(int cmdId) {
  if (cmdId != 28 && cmdId != 29) return;
  KRVLoadingView::currentIndicator().hiddenForcibly(true);
  getRootItem();
  org_table_->reloadData();
}

// --- the table ---

int OrgViewController::tableViewNumberOfRowsInSection(TableView&, int) { return static_cast<int>(item_array_.size()); }

// Search results share one height, departments included; in the tree a department takes 45 points
// and a person 60. tapDept adds up the same tree heights when it works out the scroll position.
double OrgViewController::tableViewHeightForRowAtIndexPath(TableView&, IndexPath ip) {
  if (search_dept_and_emp_tag_ == 1) return kEmpRowHeightPoints;
  const size_t row = static_cast<size_t>(ip.row);
  if (row < item_array_.size() && org::asDept(item_array_[row])) return kDeptRowHeightPoints;
  return kEmpRowHeightPoints;
}

int OrgViewController::tableViewIndentationLevelForRowAtIndexPath(TableView&, IndexPath ip) {
  const size_t row = static_cast<size_t>(ip.row);
  return row < item_array_.size() ? depthOf(item_array_[row]) : 0;
}

// Departments get a different cell in results than in the tree, while people share one cell class
// that is configured with or without the department. A row beyond the array gets an empty cell.
TableViewCellPtr OrgViewController::tableViewCellForRowAtIndexPath(TableView& table, IndexPath ip) {
  const size_t row = static_cast<size_t>(ip.row);
  if (row >= item_array_.size()) return std::make_shared<TableViewCell>();
  const org::DirItem& item = item_array_[row];
  const bool results = search_dept_and_emp_tag_ == 1;
  if (const auto* d = org::asDept(item)) {
    if (results) {
      auto cell = std::static_pointer_cast<SearchDeptCell>(table.dequeueReusableCellWithIdentifier(kSearchDeptCellId));
      cell->indentationLevel = (*d)->dept_level;
      cell->setNeedsLayout();
      cell->backgroundColor = Color::white();
      cell->configureCell(**d);
      auto* call = static_cast<Button*>(cell->contentView().viewWithTag(SearchDeptCell::kCallTag));
      // A reused cell still has the target from its earlier use; without the removal one tap would
      // place several calls. The number is read from the button's title at the moment of the tap,
      // so it belongs to the department then shown.
      call->removeTarget(this);
      call->addTarget([call](Control&) { UserInfoViewController::callNumber(call->titleLabel().text); },
                      kTouchUpInside, this);
      return cell;
    }
    auto cell = std::static_pointer_cast<DeptCell>(table.dequeueReusableCellWithIdentifier(kOrgDeptCellId));
    cell->indentationLevel = (*d)->dept_level;
    cell->setNeedsLayout();
    cell->backgroundColor = Color::white();
    cell->configCell(**d);
    return cell;
  }
  auto cell = std::static_pointer_cast<EmpCell>(table.dequeueReusableCellWithIdentifier(kOrgEmpCellId));
  if (const auto* e = org::asEmp(item)) {
    cell->indentationLevel = (*e)->emp_level;
    cell->setNeedsLayout();
    cell->backgroundColor = Color::clear();
    if (results) {
      cell->configureWithDeptCell(**e);
    } else {
      cell->configureCell(**e);
    }
    // A tap on the avatar opens the card of the id it carries.
    View* logo = cell->contentView().viewWithTag(EmpCell::kLogoTag);
    // The recognizer is added once per cell, as reused cells keep theirs. It holds no person: the
    // id label is read at the tap, so a reused cell opens the person it currently shows.
    if (logo && logo->gestureRecognizers().empty()) {
      auto recognizer = std::make_shared<TapGestureRecognizer>([this, logo](GestureRecognizer&) {
        auto* id = static_cast<Label*>(logo->viewWithTag(EmpCell::kIdTag));
        if (id) openUserInfoByIdAndCurController(id->text, *this);
      });
      logo->addGestureRecognizer(recognizer);
    }
  }
  return cell;
}

void OrgViewController::tableViewDidSelectRowAtIndexPath(TableView& table, IndexPath ip) {
  table.deselectRowAtIndexPath(ip, false);
  const size_t row = static_cast<size_t>(ip.row);
  if (row >= item_array_.size()) return;
  if (org::asDept(item_array_[row])) {
    search_bar_->textField().endEditing();
    tapDept(row);
  } else if (const auto* e = org::asEmp(item_array_[row])) {
    tapEmp(*e);
  }
}

// The messaging permission comes first: someone who may not be messaged brings up that alert and
// no card. The own-id and visibility checks follow in openUserInfoByIdAndCurController.
void OrgViewController::tapEmp(const std::shared_ptr<Emp>& emp) {
  if (!PermissionUtil::canSendMsgTo(*emp)) {
    PermissionUtil::showAlertWhenCanNotSendMsg(*emp);
    return;
  }
  openUserInfoByIdAndCurController(std::to_string(emp->emp_id()), *this);
}

// Closes an open department by erasing everything deeper behind it, or opens a closed one, closes
// another open department of its level and scrolls the tapped row to the top.
void OrgViewController::tapDept(size_t index) {
  // Keeps its own shared pointer, because the insert below can move the array's elements and leave
  // the address from asDept dangling.
  auto dept = *org::asDept(item_array_[index]);
  if (dept->isExtended) {
    dept->isExtended = false;
    const size_t n = orgRunLength(item_array_, index);
    item_array_.erase(item_array_.begin() + static_cast<long>(index) + 1,
                      item_array_.begin() + static_cast<long>(index + 1 + n));
    org_table_->reloadData();
    return;
  }
  // Measured before the array changes. The children go in below the tapped row, so this position
  // stays right unless a department above it closes.
  const double y0 = org_table_->rectForRowAtIndexPath(IndexPath{0, static_cast<int>(index)}).minY();
  auto db = OrvixDAO::getDatabase();
  std::vector<org::DirItem> children;
  if (db) {
    const int32_t level = dept->dept_level + 1;
    // People are collected before the subdepartments and so stand above them. Hidden people get no
    // row.
    for (auto& e : db->getEmpsByDeptIDAndLevel(dept->dept_id, level)) {
      if (!org::isHidden(*e)) children.emplace_back(e);
    }
    for (auto& d : db->getLocalNextDeptInfoWithLevelAndLevel(std::to_string(dept->dept_id), level)) {
      // Its own children are not in the array yet, so it has to start closed.
      d->isExtended = false;
      children.emplace_back(d);
    }
  }
  item_array_.insert(item_array_.begin() + static_cast<long>(index) + 1, children.begin(), children.end());
  dept->isExtended = true;

  // One open department per level: the first other open one closes.
  double y1 = 0;
  // Height of the rows that vanish, added up before they are erased: two people and one
  // subdepartment make 60 + 60 + 45 = 165 points.
  double removed = 0;
  bool closedAbove = false;
  for (size_t i = 0; i < item_array_.size(); ++i) {
    const auto* other = org::asDept(item_array_[i]);
    // Skips people, the tapped department itself, other levels and closed departments. Ancestors
    // stay open because their level differs.
    if (!other || *other == dept || (*other)->dept_level != dept->dept_level || !(*other)->isExtended) continue;
    y1 = org_table_->rectForRowAtIndexPath(IndexPath{0, static_cast<int>(i)}).minY();
    // Only a department closed above moves the tapped row. It also makes `index` stale, so the
    // code after the loop works with y0 and `removed` alone.
    closedAbove = i < index;
    (*other)->isExtended = false;
    const size_t n = orgRunLength(item_array_, i);
    for (size_t k = i + 1; k <= i + n; ++k) {
      removed += org::asEmp(item_array_[k]) ? kEmpRowHeightPoints : kDeptRowHeightPoints;
    }
    item_array_.erase(item_array_.begin() + static_cast<long>(i) + 1, item_array_.begin() + static_cast<long>(i + 1 + n));
    break;
  }
  org_table_->reloadData();
  double y = y0;
  if (closedAbove && y1 < y0) {
    // A row tapped at 400 with 165 points closed above it moves up to 235, and the table scrolls
    // there. A result below 0 falls back to the position before the change.
    y = y0 - removed;
    if (y < 0) y = y0;
  }
  org_table_->setContentOffset(Point{0, y}, false);
  org_table_->reloadData();
}

// Ends the typing, then pushes the older member picker with type tag 0, set before the push.
// Without a navigation controller nothing opens.
void OrgViewController::addButtonPressed() {
  search_bar_->textField().endEditing();
  NavigationController* nav = navigationController();
  if (!nav) return;
  auto picker = std::make_shared<ChooseMemberViewController>();
  picker->setTypeTag(0);
  nav->pushViewController(picker, true);
}

// --- the search ---

bool OrgViewController::searchBarShouldBeginEditing(SearchBar&) {
  // Raises the cover over the table for as long as the bar is edited; endEditing takes it away
  // again.
  backgroud_button_->hidden = false;
  return true;
}

void OrgViewController::searchBarSearchButtonClicked(SearchBar&) { endEditing(); }

void OrgViewController::scrollViewDidEndDraggingWillDecelerate(ScrollView&, bool) {
  endEditing();
  // Done after endEditing, so the cancel button, if the bar has one, is enabled once the bar has
  // lost its focus.
  if (Button* cancel = search_bar_->cancelButton()) cancel->setEnabled(true);
}

// Each change cancels the waiting search, so a quick burst of keystrokes leads to one search for
// the last text. Text of spaces alone trims to empty and brings back the root departments at once.
void OrgViewController::searchBarTextDidChange(SearchBar&, const std::string& text) {
  search_str_ = StringUtil::trimString(text);
  current_search_->set(search_str_);
  search_delay_.cancel();
  if (search_str_.empty()) {
    getRootItem();
    org_table_->reloadData();
    return;
  }
  search_delay_.schedule(*this, [this] { searchOrg(); });
}

void OrgViewController::searchOrg() {
  const std::string text = search_str_;
  const int type = StringUtil::getStringType(text);
  // Text of this type starts no search, and the rows already on screen stay.
  if (type == kOrgSearchTooShort) return;
  // The background search holds the screen weakly: it does not keep a closed screen alive, and an
  // answer arriving after its end is discarded.
  std::weak_ptr<ViewController> weak = weak_from_this();
  org::searchStoreInBackground(text, type, current_search_, [weak](const std::string& asked, std::vector<org::DirItem> rows) {
    auto self = std::static_pointer_cast<OrgViewController>(weak.lock());
    if (!self) return;
    // A search for a text that is no longer the bar's is dropped.
    if (self->search_str_ != asked) return;
    // Rows and tag change together before the reload, because the row heights and cell classes
    // depend on the tag. An answer replaces the whole array instead of adding to it.
    self->item_array_ = std::move(rows);
    self->search_dept_and_emp_tag_ = 1;
    self->org_table_->reloadData();
  });
}
