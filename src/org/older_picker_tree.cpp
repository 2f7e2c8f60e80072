// The older member picker's table: the types section above the organisation
// tree, its rows, and the nodes opened in place (one open group at a time).
#include "org/choose_member_view_controller.h"

#include <algorithm>
#include <type_traits>

#include "org/dept_select_cell.h"
#include "org/emp_select_cell.h"
#include "org/group_select_cell.h"
#include "org/older_picker_internal.h"
#include "platform/ui/label.h"
#include "store/conv/orvix_dao.h"
#include "store/records/dept.h"
#include "store/records/emp.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;
using namespace org::older_picker;

namespace {

// These two heights only estimate how far the list moved when a node closed; the table takes its
// real row heights from tableViewHeightForRowAtIndexPath.
constexpr double kEstimatedPersonRow = 58;
constexpr double kEstimatedOtherRow = 42;

// The rows after `index` that lie deeper than the node there.
template <typename Row>
size_t chooserRunLength(const std::vector<Row>& rows, size_t index) {
  // For example, levels 1, 2, 3, 2, 1 counted from the first row give 3: the scan stops at the
  // first row that is not deeper. A closed node gives 0. The result is right only while each
  // subtree stands directly behind its parent and its rows carry larger levels.
  const int level = levelOf(rows[index]);
  size_t n = 0;
  for (size_t i = index + 1; i < rows.size() && levelOf(rows[i]) > level; ++i) ++n;
  return n;
}

// Adds up the estimated heights of `n` rows starting at `from`, stopping early at the end of the
// array. Two people and one department give 58 + 58 + 42 = 158. Call it before the rows are
// erased, since it reads their kinds.
template <typename Row>
double estimatedHeight(const std::vector<Row>& rows, size_t from, size_t n) {
  double h = 0;
  for (size_t i = from; i < from + n && i < rows.size(); ++i) {
    bool person = false;
    if constexpr (std::is_same_v<Row, org::DirItem>) {
      person = org::asEmp(rows[i]) != nullptr;
    } else {
      person = asPerson(rows[i]) != nullptr;
    }
    h += person ? kEstimatedPersonRow : kEstimatedOtherRow;
  }
  return h;
}

// Erases the `n` rows behind `index` and keeps the row at `index` itself: index 2 with n 3 removes
// rows 3, 4 and 5. The caller must pass a run that fits the array, as chooserRunLength gives; an n
// of 0 removes nothing.
template <typename Row>
void eraseRun(std::vector<Row>& rows, size_t index, size_t n) {
  rows.erase(rows.begin() + static_cast<long>(index) + 1, rows.begin() + static_cast<long>(index + 1 + n));
}

// Once the open node at otherY closed, the view scrolls to the tapped row:
// to its top when the closed node lay below it; else to 20 points above
// where it moved up to (the closed rows took `removed` points with them).
void followTappedRow(TableView& table, double tappedY, double otherY, double removed) {
  if (otherY < tappedY) {
    // A row tapped at 300 with 158 points closed above it now lies at 142, so the offset becomes
    // 122. `removed` is an estimate and can exceed tappedY; a negative result falls back to the
    // old position.
    double y = tappedY - removed;
    if (y < 0) y = tappedY;
    table.setContentOffset(Point{0, std::max(0.0, y - 20)}, false);
  } else {
    table.setContentOffset(Point{0, tappedY}, false);
  }
}

}  // namespace

// Refills the tree with the departments under parent "0" at level 0. The array is emptied first,
// so without a database the tree is blank. It neither leaves search mode nor reloads the table;
// the caller does both.
void ChooseMemberViewController::getRootItem() {
  item_array_.clear();
  auto db = OrvixDAO::getDatabase();
  if (!db) return;
  for (auto& d : db->getLocalNextDeptInfoWithSelectedAndLevelAndSelected("0", 0, false)) item_array_.emplace_back(d);
}

// Holds the type rows only; the groups and people below them join the same array when tapType
// opens a node. The caller must reload the table afterwards.
void ChooseMemberViewController::loadTypeRows() {
  type_array_.clear();
  auto db = OrvixDAO::getDatabase();
  if (!db) return;
  for (auto& t : db->getTypeArray()) type_array_.emplace_back(t);
}

// --- the table ---

int ChooseMemberViewController::numberOfSectionsInTableView(TableView&) { return is_search_ ? 1 : 2; }

// Must agree with the arrays as they stand, so a change to either array needs a reloadData before
// the table asks for rows again.
int ChooseMemberViewController::tableViewNumberOfRowsInSection(TableView&, int section) {
  return static_cast<int>(isTypesSection(section) ? type_array_.size() : item_array_.size());
}

double ChooseMemberViewController::tableViewHeightForHeaderInSection(TableView&, int) { return is_search_ ? 0 : 20; }

// Search results stand without a title: no view here, and a height of 0 from the method above.
std::shared_ptr<View> ChooseMemberViewController::tableViewViewForHeaderInSection(TableView&, int section) {
  if (is_search_) return nullptr;
  auto label = std::make_shared<Label>(Rect(0, 0, 320, 30));
  label->font = Font::systemFont(14);
  label->backgroundColor = Color::rgb255(244, 246, 249);
  label->text = util::ui::localized(section == 0 ? "specialChoose_recent_contact" : "org");
  return label;
}

// People in search results get 61 points instead of 55 because their cell is then configured with
// the department too. A row beyond its array still gets a height instead of being read.
double ChooseMemberViewController::tableViewHeightForRowAtIndexPath(TableView&, IndexPath ip) {
  const size_t row = static_cast<size_t>(ip.row);
  if (isTypesSection(ip.section)) return row < type_array_.size() && asPerson(type_array_[row]) ? 55 : 45;
  const bool dept = row < item_array_.size() && org::asDept(item_array_[row]);
  if (dept) return 45;
  return is_search_ ? 61 : 55;
}

int ChooseMemberViewController::tableViewIndentationLevelForRowAtIndexPath(TableView&, IndexPath ip) {
  const size_t row = static_cast<size_t>(ip.row);
  if (isTypesSection(ip.section)) {
    if (row >= type_array_.size()) return 0;
    // The two type rows stand at the left edge.
    if (const auto* t = asType(type_array_[row]); t && !asGroup(type_array_[row])) return 0;
    return levelOf(type_array_[row]);
  }
  return row < item_array_.size() ? levelOf(item_array_[row]) : 0;
}

// Picks the cell by what the row holds. The casts of dequeued cells are unchecked, so each
// identifier must be registered with the cell class it is cast to here. A row beyond its array
// gets an empty cell.
TableViewCellPtr ChooseMemberViewController::tableViewCellForRowAtIndexPath(TableView& table, IndexPath ip) {
  const size_t row = static_cast<size_t>(ip.row);
  auto personCell = [&](const std::shared_ptr<Emp>& e, const char* id, bool withDept) {
    auto cell = std::static_pointer_cast<EmpSelectCell>(table.dequeueReusableCellWithIdentifier(id));
    cell->indentationLevel = e->emp_level;
    cell->setNeedsLayout();
    cell->backgroundColor = Color::clear();
    // Someone for whom isExisting holds still has a row, but without the select button. The flag
    // is set on each pass because a reused cell keeps the state of its previous person.
    cell->selectButton().hidden = isExisting(e->emp_id());
    if (withDept) {
      cell->configureWithDeptCell(*e);
    } else {
      cell->configureCell(*e);
    }
    return std::static_pointer_cast<TableViewCell>(cell);
  };
  if (!isTypesSection(ip.section)) {
    if (row >= item_array_.size()) return std::make_shared<TableViewCell>();
    if (const auto* d = org::asDept(item_array_[row])) {
      auto cell = std::static_pointer_cast<DeptSelectCell>(table.dequeueReusableCellWithIdentifier(kChooserDeptCellId));
      cell->indentationLevel = (*d)->dept_level;
      cell->setNeedsLayout();
      cell->backgroundColor = Color::white();
      cell->row = row;
      cell->configCellSearch(**d, false);
      return cell;
    }
    // Results and tree rows use different identifiers, so a cell laid out with a department is not
    // reused for a plain person row.
    if (const auto* e = org::asEmp(item_array_[row])) return personCell(*e, is_search_ ? kEmpDeptCellId : kChooserEmpCellId, is_search_);
    return std::make_shared<TableViewCell>();
  }
  if (row >= type_array_.size()) return std::make_shared<TableViewCell>();
  const TypeItem& item = type_array_[row];
  if (const auto* e = asPerson(item)) return personCell(*e, kChooserEmpCellId, false);
  if (auto group = asGroup(item)) {
    auto cell = std::static_pointer_cast<GroupSelectCell>(table.dequeueReusableCellWithIdentifier(kChooserGroupCellId));
    cell->indentationLevel = group->type_level;
    cell->setNeedsLayout();
    cell->backgroundColor = Color::white();
    cell->row = row;
    cell->configCell(*group);
    return cell;
  }
  // People and groups have returned above, so the item must hold a plain type row here; asType
  // would give null for a person.
  const auto& type = *asType(item);
  // Built anew each time instead of dequeued, so the button and its target added below cannot pile
  // up on a reused cell.
  auto cell = std::make_shared<TableViewCell>();
  cell->backgroundColor = Color::white();
  cell->textLabel().font = Font::systemFont(17);
  cell->textLabel().text = type->type_name;
  DeptSelectCell::setImageViewAndIsExtend(cell->imageView(), type->isExtended);
  if (type->type_id == kRecentContactsType) {
    cell->selectionStyle = TableViewCellSelectionStyle::None;
    const Rect f = cell->frame();
    // Puts the 40-point button at the right edge and centres it in the 45-point row: (45 - 40) / 2
    // leaves 2.5 points above and below.
    auto button = std::make_shared<Button>(ButtonType::Custom, Rect(f.width() - 40, (45 - 40) / 2.0, 40, 40));
    EmpSelectCell::selectBtnAndSelected(*button, type->isChecked);
    // The row number is captured by value, so it is right only until rows are inserted or erased
    // above it; the reload after such a change builds a new button with the new number.
    button->addTarget([this, row](Control&) { selectTypeAction(row); }, kTouchUpInside, this);
    cell->contentView().addSubview(button);
  }
  return cell;
}

void ChooseMemberViewController::tableViewDidSelectRowAtIndexPath(TableView& table, IndexPath ip) {
  table.deselectRowAtIndexPath(ip, false);
  search_bar_->textField().endEditing();
  const size_t row = static_cast<size_t>(ip.row);
  if (isTypesSection(ip.section)) {
    if (row >= type_array_.size()) return;
    if (const auto* e = asPerson(type_array_[row])) {
      tapPerson(*e);
    } else {
      tapType(row);
    }
    return;
  }
  if (row >= item_array_.size()) return;
  if (org::asDept(item_array_[row])) {
    tapDept(row);
  } else if (const auto* e = org::asEmp(item_array_[row])) {
    tapPerson(*e);
  }
}

void ChooseMemberViewController::scrollViewDidEndDraggingWillDecelerate(ScrollView&, bool) {
  if (search_bar_) search_bar_->endEditing();
}

// Opens or closes the department at `index`. Opening inserts its children behind it, then closes
// another open department of the same level and scrolls to the tapped one.
void ChooseMemberViewController::tapDept(size_t index) {
  // Copies the shared pointer, not the address of the array element: the insert below may
  // reallocate item_array_ and leave such an address dangling.
  auto dept = *org::asDept(item_array_[index]);
  if (dept->isExtended) {
    dept->isExtended = false;
    // The run takes in all deeper rows, so departments opened inside this one go with it.
    eraseRun(item_array_, index, chooserRunLength(item_array_, index));
    table_->reloadData();
    return;
  }
  const int section = is_search_ ? 0 : 1;
  auto db = OrvixDAO::getDatabase();
  std::vector<org::DirItem> children;
  if (db) {
    // One level deeper than the parent: this is what indents the children and lets
    // chooserRunLength find them again on closing.
    const int32_t level = dept->dept_level + 1;
    for (auto& e : db->getEmpsByDeptIDAndLevel(dept->dept_id, level)) {
      // No road shows a person the user may not see.
      if (!org::isHidden(*e)) children.emplace_back(e);
    }
    for (auto& d : db->getLocalNextDeptInfoWithSelectedAndLevelAndSelected(std::to_string(dept->dept_id), level,
                                                                          dept->isChecked)) {
      // The check state held in the directory in memory, when the department is found there, wins
      // over the one read from the store.
      if (auto mem = directory_ ? directory_->getDeptInMemoryByDeptId(d->dept_id) : nullptr) d->isChecked = mem->isChecked;
      children.emplace_back(d);
    }
  }
  item_array_.insert(item_array_.begin() + static_cast<long>(index) + 1, children.begin(), children.end());
  dept->isExtended = true;
  // Read after the insert, which lies below the tapped row and so leaves `index` valid. Closing a
  // node above it makes `index` stale, so after the loop only the measured positions are used.
  const double tappedY = table_->rectForRowAtIndexPath(IndexPath{section, static_cast<int>(index)}).minY();
  // With no other department open, both values stay 0: a row tapped at 300 then scrolls to 280
  // through the first branch of followTappedRow.
  double otherY = 0;
  double removed = 0;
  for (size_t i = 0; i < item_array_.size(); ++i) {
    const auto* other = org::asDept(item_array_[i]);
    if (!other || (*other)->dept_id == dept->dept_id || (*other)->dept_level != dept->dept_level ||
        !(*other)->isExtended) {
      continue;
    }
    otherY = table_->rectForRowAtIndexPath(IndexPath{section, static_cast<int>(i)}).minY();
    (*other)->isExtended = false;
    const size_t n = chooserRunLength(item_array_, i);
    // Measured before eraseRun, while the rows that are about to go can still be read.
    removed = estimatedHeight(item_array_, i + 1, n);
    eraseRun(item_array_, i, n);
    break;
  }
  table_->reloadData();
  followTappedRow(*table_, tappedY, otherY, removed);
  table_->reloadData();
}

// Opens or closes a type row or a group. A group yields its members, the recent contacts row its
// people, and another type row the groups. Without a database an opening tap returns before the
// node is marked open.
void ChooseMemberViewController::tapType(size_t index) {
  const std::shared_ptr<RecentMember> node = *asType(type_array_[index]);
  if (node->isExtended) {
    node->isExtended = false;
    eraseRun(type_array_, index, chooserRunLength(type_array_, index));
    table_->reloadData();
    return;
  }
  auto db = OrvixDAO::getDatabase();
  if (!db) return;
  std::vector<TypeItem> children;
  auto group = groupOf(node);
  const int32_t level = node->type_level + 1;
  if (group) {
    for (auto& e : db->getRecentGroupMemberWithSelectedAndLevelAndSelectedAndConvId(std::to_string(group->type_id), level,
                                                                                   group->isChecked, group->conv_id)) {
      // Hidden people are skipped before setEmpAndSelected, so they get neither a row nor a
      // selection entry from here.
      if (org::isHidden(*e)) continue;
      setEmpAndSelected(e->emp_id(), e->isSelected);
      children.emplace_back(e);
    }
  } else if (node->type_id == kRecentContactsType) {
    for (auto& e : db->getRecentEmpInfoWithSelectedAndLevelAndSelected(std::to_string(node->type_id), level,
                                                                      node->isChecked)) {
      if (org::isHidden(*e)) continue;
      setEmpAndSelected(e->emp_id(), e->isSelected);
      children.emplace_back(e);
    }
  } else {
    // Groups keep the type_level they come with; it must be deeper than this node's, or
    // chooserRunLength would not find them when the node closes.
    for (auto& g : db->getGroupArray()) children.emplace_back(std::static_pointer_cast<RecentMember>(g));
  }
  type_array_.insert(type_array_.begin() + static_cast<long>(index) + 1, children.begin(), children.end());
  node->isExtended = true;
  // Type rows can be open side by side; the closing of others below concerns groups alone.
  if (!group) {
    table_->reloadData();
    return;
  }
  // One open group at a time.
  const double tappedY = table_->rectForRowAtIndexPath(IndexPath{0, static_cast<int>(index)}).minY();
  double otherY = 0;
  double removed = 0;
  for (size_t i = 0; i < type_array_.size(); ++i) {
    auto other = asGroup(type_array_[i]);
    // Groups are told apart by conv_id, since they share the one type_id.
    if (!other || other->conv_id == group->conv_id || !other->isExtended) continue;
    otherY = table_->rectForRowAtIndexPath(IndexPath{0, static_cast<int>(i)}).minY();
    other->isExtended = false;
    const size_t n = chooserRunLength(type_array_, i);
    removed = estimatedHeight(type_array_, i + 1, n);
    eraseRun(type_array_, i, n);
    break;
  }
  table_->reloadData();
  followTappedRow(*table_, tappedY, otherY, removed);
}
