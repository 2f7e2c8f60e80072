// The member picker's tree: the level shown with its path bar, the groups
// section below the root, and the rows of the tree and of the results.
#include "org/new_choose_member_view_controller.h"

#include <algorithm>

#include "Conv/list/new_group_cell.h"
#include "org/directory_screen_steps.h"
#include "org/member_picker_internal.h"
#include "org/new_dept_select_cell.h"
#include "org/new_emp_select_cell.h"
#include "org/new_org_view_controller.h"
#include "org/org_tunables.h"
#include "platform/notification_center.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "store/records/conversation.h"
#include "store/records/dept.h"
#include "store/records/emp.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;
using namespace org::member_picker;

// Loads the level at the end of dept_nav_array_ into item_array_ and renews the marks and the
// select-all button. It does not reload the table: callers change the path first, then call this,
// refreshNaviBar and reloadData, in that order.
void NewChooseMemberViewController::getRootItem() {
  org::Level level = org::loadLevel(dept_nav_array_);
  item_array_ = std::move(level.items);
  dept_emp_count_ = level.empCount;
  is_search_ = false;
  // Built at the root only. Deeper levels leave the old array in place, which does no harm because
  // numberOfSectionsInTableView then answers 1.
  if (dept_nav_array_.size() == 1) group_array_ = org::makeGroupsSection();
  // Fresh records (common contacts, group members) take their mark from
  // the chosen list.
  for (auto& item : item_array_) {
    if (const auto* e = org::asEmp(item)) {
      const int32_t id = (*e)->emp_id();
      (*e)->isSelected = std::any_of(now_selected_.begin(), now_selected_.end(),
                                     [id](const std::shared_ptr<Emp>& s) { return s->emp_id() == id; });
    }
  }
  // A level that counts no employees has nothing to select, so the select-all button goes away.
  right_btn_->hidden = dept_emp_count_ == 0;
  refreshSelectBtn();
}

// Needs a path with at least one entry, since the title comes from its last one.
void NewChooseMemberViewController::refreshNaviBar() {
  path_bar_->refresh(dept_nav_array_);
  refreshSelectBtn();
  setTitle(org::entryName(dept_nav_array_.back()));
}

// The state is worked out afresh from the current level instead of being toggled, so choosing
// single people also switches the button between select and deselect.
void NewChooseMemberViewController::refreshSelectBtn() {
  is_select_all_ = isCurrentEmpsSelected();
  right_btn_->setBackgroundImage(Image::pictureNamed(is_select_all_ ? "deselectallBtn" : "selectallBtn"));
  right_btn_->accessibilityLabel = is_select_all_ ? "deselectallBtn" : "selectallBtn";
}

void NewChooseMemberViewController::goToLevel(size_t index) {
  // The last entry is the level already shown. With three entries, index 2 does nothing and index
  // 0 cuts the path to the root.
  if (index + 1 >= dept_nav_array_.size()) return;
  dept_nav_array_.resize(index + 1);
  getRootItem();
  refreshNaviBar();
  table_->setContentOffset(Point{0, 0});
  table_->reloadData();
}

org::DirItem NewChooseMemberViewController::itemAt(IndexPath ip) const {
  if (ip.section == 0) return item_array_.at(static_cast<size_t>(ip.row));
  // Sections 1 and 2 share one flat array, two rows each: section 2, row 1 is entry 1 + 2 * 1 = 3.
  // The array must therefore hold four entries at the root; at() throws for a row beyond the end.
  return group_array_.at(static_cast<size_t>(ip.row + 2 * (ip.section - 1)));
}

int NewChooseMemberViewController::numberOfSectionsInTableView(TableView& table) {
  if (isResults(table)) return 1;
  // The two group sections belong to the root outside a search; the results table has its single
  // section in either case.
  return !is_search_ && dept_nav_array_.size() == 1 ? 3 : 1;
}

int NewChooseMemberViewController::tableViewNumberOfRowsInSection(TableView& table, int section) {
  if (isResults(table)) return static_cast<int>(search_results_.size());
  // The fixed 2 must agree with the factor 2 in itemAt.
  return section == 0 ? static_cast<int>(item_array_.size()) : 2;
}

double NewChooseMemberViewController::tableViewHeightForRowAtIndexPath(TableView& table, IndexPath ip) {
  if (isResults(table)) return org::kEmpRowHeightPoints;
  // Group conversations get the employee height; just departments differ.
  return org::asDept(itemAt(ip)) ? org::kDeptRowHeightPoints : org::kEmpRowHeightPoints;
}

double NewChooseMemberViewController::tableViewHeightForHeaderInSection(TableView& table, int section) {
  if (isResults(table) || section == 0) return 0;
  // The taller header makes room for the two-line tip; the others are plain gaps between sections.
  return section == 2 && groupsTipShown() ? 40 : 20;
}

bool NewChooseMemberViewController::groupsTipShown() const {
  // Only a new chat and a forward can go straight to a group of the lists.
  return type_tag_ == kModeNewChat || type_tag_ == kModeForward;
}

std::shared_ptr<View> NewChooseMemberViewController::tableViewViewForHeaderInSection(TableView& table, int section) {
  if (isResults(table) || section == 0) return nullptr;
  auto header = std::make_shared<Label>(Rect(0, 0, 320, 30));
  header->backgroundColor = Color::clear();
  if (section == 2 && groupsTipShown()) {
    header->numberOfLines = 2;
    header->lineBreakMode = LineBreakMode::TruncateTail;
    header->font = Font::systemFont(13.5);
    header->textColor = Color::rgb255(156, 156, 156);
    header->textAlignment = TextAlignment::Left;
    // The leading line break leaves the first of the two lines blank, and the spaces indent the
    // tip on the second.
    header->text = "\n          " + util::ui::localized("select_custom_groups_tip");
  }
  return header;
}

void NewChooseMemberViewController::processNewConvNotification(int cmdId, int32_t empId) {
  constexpr int kNewChooserAvatarStored = 16;
  // Both tables may show the same person, so each is passed with the array behind its rows. Other
  // commands are ignored.
  if (cmdId == kNewChooserAvatarStored) org::reloadAvatarRow(*search_display_, search_results_, *table_, item_array_, empId);
}

// Departments and groups finish their cell in their own branch. Employees of the tree and of the
// results only set emp there and share the set-up further down, with a different cell identifier
// for each table.
TableViewCellPtr NewChooseMemberViewController::tableViewCellForRowAtIndexPath(TableView& table, IndexPath ip) {
  TableViewCellPtr cell;
  std::shared_ptr<Emp> emp;
  if (isResults(table)) {
    emp = search_results_.at(static_cast<size_t>(ip.row));
  } else {
    const org::DirItem item = itemAt(ip);
    if (const auto* d = org::asDept(item)) {
      auto dc = std::static_pointer_cast<NewDeptSelectCell>(table.dequeueReusableCellWithIdentifier(kNewChooserDeptCellId));
      dc->configCell(**d, false);
      cell = dc;
    } else if (const auto* c = org::asConversation(item)) {
      auto gc = std::static_pointer_cast<NewGroupCell>(table.dequeueReusableCellWithIdentifier(kNewChooserGroupCellId));
      gc->accessoryType = TableViewCellAccessoryType::DisclosureIndicator;
      gc->configCell(**c);
      // The group picture and title sit in the middle of the 60-point row.
      if (View* logo = gc->contentView().viewWithTag(NewGroupCell::kLogoTag)) {
        const Rect f = logo->frame();
        logo->setFrame(Rect(f.minX(), 6, f.width(), f.height()));
      }
      if (View* title = gc->contentView().viewWithTag(NewGroupCell::kNameTag)) {
        title->setCenter(Point{title->center().x, 30});
      }
      cell = gc;
    } else if (const auto* e = org::asEmp(item)) {
      emp = *e;
    }
  }
  if (emp) {
    const bool results = isResults(table);
    auto ec = std::static_pointer_cast<NewEmpSelectCell>(
        table.dequeueReusableCellWithIdentifier(results ? kResultCellId : kNewChooserEmpCellId));
    // Set on every pass, because a reused cell still carries the state of the row it showed
    // before.
    ec->selectMark().hidden = isExisting(*emp) || isMe(*emp);
    Button& info = ec->infoView();
    // A reused cell's button still has the handler of its former row; without the removal one tap
    // would open that person too.
    info.removeTarget(this);
    info.tag = ip.row;
    // The handler does not keep the record alive. If a reload has dropped it by the time of the
    // tap, the tap does nothing.
    std::weak_ptr<Emp> weakEmp = emp;
    info.addTarget([this, weakEmp](Control&) {
      auto e = weakEmp.lock();
      if (!e) return;
      is_detail_action_ = true;
      // The depth before the call tells whether a screen was pushed: 2 growing to 3 keeps
      // is_detail_action_ set, while 2 staying 2 clears it.
      const size_t depth = navigationController() ? navigationController()->viewControllers().size() : 0;
      NewOrgViewController::openUserInfoByIdAndCurController(std::to_string(e->emp_id()), *this);
      // Nothing opened (a hidden person's alert): the next appearance is a
      // fresh one again.
      if (!navigationController() || navigationController()->viewControllers().size() == depth) {
        is_detail_action_ = false;
      }
    }, kTouchUpInside, this);
    if (results) {
      ec->configureWithDeptCell(*emp);
    } else {
      ec->configureCell(*emp);
    }
    cell = ec;
  }
  if (cell) cell->backgroundColor = Color::white();
  return cell;
}

void NewChooseMemberViewController::tableViewDidSelectRowAtIndexPath(TableView& table, IndexPath ip) {
  table.deselectRowAtIndexPath(ip, true);
  if (isResults(table)) {
    // A tap on a row that the results no longer hold is ignored; at() would throw here.
    if (static_cast<size_t>(ip.row) >= search_results_.size()) return;
    choose(search_results_[static_cast<size_t>(ip.row)]);
    reloadTables();
    return;
  }
  const org::DirItem item = itemAt(ip);
  if (org::asDept(item)) {
    // Departments picked from the tree itself are marked as real ones before the level loads;
    // those from the group sections keep their own type.
    if (ip.section == 0) (*org::asDept(item))->dept_type = org::kRealDept;
    dept_nav_array_.push_back(item);
    getRootItem();
    refreshNaviBar();
    if (ip.section == 0) table_->setContentOffset(Point{0, 0});
    table_->reloadData();
  } else if (const auto* e = org::asEmp(item)) {
    choose(*e);
    reloadTables();
  } else if (const auto* c = org::asConversation(item)) {
    // A new chat opens the group at once. A forward announces it by notification and leaves the
    // picker. In the other modes the group becomes a level of the path, so that its members can be
    // chosen one by one.
    if (type_tag_ == kModeNewChat) {
      openGroup(*c);
    } else if (type_tag_ == kModeForward) {
      platform::NotificationCenter::defaultCenter().post("FORWARD_TO_EXIST_GROUP", *c);
      if (navigationController()) navigationController()->popViewControllerAnimated(true);
    } else {
      dept_nav_array_.push_back(item);
      getRootItem();
      refreshNaviBar();
      table_->setContentOffset(Point{0, 0});
      table_->reloadData();
    }
  }
}

// Run after a choice, so the marks in both tables, the bottom bar and the select-all button agree
// with the chosen list. An empty results table has no marks to renew and is skipped.
void NewChooseMemberViewController::reloadTables() {
  table_->reloadData();
  if (!search_results_.empty()) search_display_->searchResultsTableView().reloadData();
  bottomScrollviewShow();
  refreshSelectBtn();
}
