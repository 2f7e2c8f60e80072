#include "org/choose_member_view_controller.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "Conv/chat_opener.h"
#include "org/dept_select_cell.h"
#include "org/emp_select_cell.h"
#include "org/group_select_cell.h"
#include "org/head_picture.h"
#include "org/org_tunables.h"
#include "org/org_view_controller.h"
#include "org/permission_util.h"
#include "platform/checked_numbers.h"
#include "platform/notification_center.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/touch.h"
#include "session/conn.h"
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

constexpr const char* kEmpDeptCellId = "empDeptCellID";
constexpr const char* kChooserEmpCellId = "empCellID";
constexpr const char* kChooserDeptCellId = "deptSelectCellID";
constexpr const char* kChooserGroupCellId = "recentGroupCellID";
constexpr double kChooserSearchBarHeight = 40;
constexpr double kBarHeight = 45;
constexpr double kChooserStripStep = 35;
constexpr double kIconSize = 30;
constexpr int kChooserSearchTooShort = 3;
constexpr int kRecentContactsType = 2;
constexpr double kEstimatedPersonRow = 58;
constexpr double kEstimatedOtherRow = 42;

int chooserUserIdNumber() {
  auto dir = session::directoryConn();
  return dir ? platform::leadingInteger<int>(dir->userId(), 0) : 0;
}

const std::shared_ptr<RecentMember>* asType(const ChooseMemberViewController::TypeItem& item) {
  return std::get_if<std::shared_ptr<RecentMember>>(&item);
}
const std::shared_ptr<Emp>* asPerson(const ChooseMemberViewController::TypeItem& item) {
  return std::get_if<std::shared_ptr<Emp>>(&item);
}
// Group rows are the only type rows of type 11, and the store makes them
// as RecentGroup records.
constexpr int32_t kGroupType = 11;
std::shared_ptr<RecentGroup> groupOf(const std::shared_ptr<RecentMember>& t) {
  return t && t->type_id == kGroupType ? std::static_pointer_cast<RecentGroup>(t) : nullptr;
}
std::shared_ptr<RecentGroup> asGroup(const ChooseMemberViewController::TypeItem& item) {
  const auto* t = asType(item);
  return t ? groupOf(*t) : nullptr;
}

int levelOf(const org::DirItem& item) {
  if (const auto* d = org::asDept(item)) return (*d)->dept_level;
  if (const auto* e = org::asEmp(item)) return (*e)->emp_level;
  return 0;
}
int levelOf(const ChooseMemberViewController::TypeItem& item) {
  if (const auto* t = asType(item)) return (*t)->type_level;
  if (const auto* e = asPerson(item)) return (*e)->emp_level;
  return 0;
}

// The rows after `index` that lie deeper than the node there.
template <typename Row>
size_t chooserRunLength(const std::vector<Row>& rows, size_t index) {
  const int level = levelOf(rows[index]);
  size_t n = 0;
  for (size_t i = index + 1; i < rows.size() && levelOf(rows[i]) > level; ++i) ++n;
  return n;
}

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

template <typename Row>
void eraseRun(std::vector<Row>& rows, size_t index, size_t n) {
  rows.erase(rows.begin() + static_cast<long>(index) + 1, rows.begin() + static_cast<long>(index + 1 + n));
}

std::shared_ptr<AlertView> chooserOneButtonAlert(const std::string& message) {
  auto alert = AlertView::make(util::ui::appName(), message, nullptr, util::ui::localized("confirm"));
  alert->show();
  return alert;
}

// The department and every department below it. The in-memory departments
// carry no sub-department lists, so the stored tree is walked.
std::vector<int32_t> subtreeOf(int32_t deptId) {
  std::vector<int32_t> depts{deptId};
  if (auto db = OrvixDAO::getDatabase()) db->getAllDeptsUnderDeptIDAndChildDepts(deptId, depts);
  return depts;
}

}  // namespace

ChooseMemberViewController::~ChooseMemberViewController() {
  session::logf("%s", "-[ChooseMemberViewController dealloc]");
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

namespace {

class ChooserRootView : public View {
 public:
  ChooserRootView(Rect frame, std::weak_ptr<ViewController> owner) : View(frame), owner_(std::move(owner)) {}
  void touchesBegan(const Touch& t) override {
    if (auto picker = std::dynamic_pointer_cast<ChooseMemberViewController>(owner_.lock())) picker->touchesBegan();
    View::touchesBegan(t);
  }

 private:
  std::weak_ptr<ViewController> owner_;
};

}  // namespace

void ChooseMemberViewController::loadView() {
  auto root = std::make_shared<ChooserRootView>(Screen::bounds(), weak_from_this());
  root->backgroundColor = Color::white();
  setView(root);
}

void ChooseMemberViewController::touchesBegan() {
  if (search_bar_) search_bar_->textField().endEditing();
}

void ChooseMemberViewController::viewDidLoad() {
  session::logf("%s", "-[ChooseMemberViewController viewDidLoad]");
  UIAdapterUtil::setBackGroundColorOfController(*this);
  UIAdapterUtil::processController(*this);
  setTitle(util::ui::localized("specialChoose_choose_contacts"));
  UIAdapterUtil::setRightButtonItemWithTitleAndTargetAndSelector(util::ui::localized("cancel"), *this,
                                                                 [this] { backButtonPressed(); });
  const Rect bounds = view()->bounds();
  const double content = bounds.height() - kChooserSearchBarHeight - kBarHeight;
  change_scrollview_ = std::make_shared<ScrollView>(Rect(0, 0, bounds.width(), content + kChooserSearchBarHeight));
  change_scrollview_->autoresizingMask = kFlexibleWidth | kFlexibleHeight;
  view()->addSubview(change_scrollview_);

  search_bar_ = std::make_shared<SearchBar>(Rect(0, 0, bounds.width(), kChooserSearchBarHeight));
  search_bar_->delegate = this;
  search_bar_->placeholder = util::ui::localized("chats_search");
  search_bar_->autoresizingMask = kFlexibleWidth;
  search_bar_->textField().returnKeyType = ReturnKeyType::Done;
  change_scrollview_->addSubview(search_bar_);

  table_ = std::make_shared<TableView>(Rect(0, kChooserSearchBarHeight, bounds.width(), content), TableViewStyle::Plain);
  table_->autoresizingMask = kFlexibleWidth | kFlexibleHeight;
  table_->backgroundColor = Color::clear();
  table_->setDataSource(this);
  table_->setDelegate(this);
  auto withAvatarTap = [this](const char* id) {
    return [this, id] {
      auto cell = std::make_shared<EmpSelectCell>(id);
      View* logo = cell->contentView().viewWithTag(EmpSelectCell::kLogoTag);
      logo->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([this, logo](GestureRecognizer&) {
        if (auto* label = static_cast<Label*>(logo->viewWithTag(EmpSelectCell::kIdTag))) openPersonInfo(label->text);
      }));
      return cell;
    };
  };
  table_->registerCellForReuseIdentifier(withAvatarTap(kEmpDeptCellId), kEmpDeptCellId);
  table_->registerCellForReuseIdentifier(withAvatarTap(kChooserEmpCellId), kChooserEmpCellId);
  table_->registerCellForReuseIdentifier(
      [this] {
        auto cell = std::make_shared<DeptSelectCell>(kChooserDeptCellId);
        DeptSelectCell* raw = cell.get();
        cell->selectButton().addTarget([this, raw](Control&) { selectAction(raw->row); }, kTouchUpInside, this);
        return cell;
      },
      kChooserDeptCellId);
  table_->registerCellForReuseIdentifier(
      [this] {
        auto cell = std::make_shared<GroupSelectCell>(kChooserGroupCellId);
        GroupSelectCell* raw = cell.get();
        cell->getSelectButton().addTarget([this, raw](Control&) { selectTypeAction(raw->row); }, kTouchUpInside, this);
        return cell;
      },
      kChooserGroupCellId);
  change_scrollview_->addSubview(table_);

  auto& center = platform::NotificationCenter::defaultCenter();
  center.addObserver(this, "ORG_NOTIFICATION", [this](const platform::Notification& n) {
    auto notice = session::imNotificationOf(n.object);
    if (!notice || notice->cmdId != 29) return;
    KRVLoadingView::currentIndicator().hiddenForcibly(true);
    if (directory_) directory_->setAllEmpNotSelect();
    employee_array_ = directory_ ? directory_->getAllEmpInfoArray() : store::EmpList{};
    loadTypeRows();
    getRootItem();
    table_->reloadData();
  });

  bottom_bar_ = std::make_shared<View>(Rect(0, bounds.height() - kBarHeight, bounds.width(), kBarHeight));
  bottom_bar_->autoresizingMask = kFlexibleTopMargin | kFlexibleWidth;
  bottom_bar_->backgroundColor = Color{246.0 / 255, 246.0 / 255, 246.0 / 255, 1};
  auto line = std::make_shared<Label>(Rect(0, 0, bounds.width(), 1));
  line->backgroundColor = Color{217.0 / 255, 217.0 / 255, 217.0 / 255, 1};
  bottom_bar_->addSubview(line);
  add_button_ = std::make_shared<Button>(ButtonType::Custom, Rect(kStripWidthPoints, 7.5, 50, 30));
  add_button_->setBackgroundImage(org::pictureOr("Button_exit_ico", Color::rgb255(63, 141, 226), Size{50, 30}));
  add_button_->setTitle(util::ui::localized("confirm"));
  add_button_->titleLabel().font = Font::boldSystemFont(14);
  add_button_->setEnabled(false);
  add_button_->addTarget([this](Control&) { addButtonPressed(); }, kTouchUpInside, this);
  bottom_bar_->addSubview(add_button_);
  bottom_scrollview_ = std::make_shared<ScrollView>(Rect(0, 0, kStripWidthPoints, kBarHeight));
  bottom_scrollview_->scrollsToTop = false;
  bottom_bar_->addSubview(bottom_scrollview_);
  view()->addSubview(bottom_bar_);
}

void ChooseMemberViewController::viewWillAppear(bool /*animated*/) {
  need_unselect_emp_ = false;
  auto c = conn::getConn();
  max_group_num_ = c ? c->maxGroupMember.load() : org::kDefaultMaxGroupMembers;
  if (max_group_num_ <= 0) max_group_num_ = org::kDefaultMaxGroupMembers;
  auto& center = platform::NotificationCenter::defaultCenter();
  center.removeObserver(this, "TIMEOUT_NOTIFICATION");
  center.addObserver(this, "TIMEOUT_NOTIFICATION", [this](const platform::Notification& n) {
    if (auto notice = session::imNotificationOf(n.object)) handleCmd(notice->cmdId);
  });
  if (is_detail_action_) {
    is_detail_action_ = false;
    return;
  }
  is_search_ = false;
  old_emps_.clear();
  now_selected_.clear();
  auto db = OrvixDAO::getDatabase();
  if (auto me = db ? db->getEmpInfo(std::to_string(chooserUserIdNumber())) : nullptr; me && chooserUserIdNumber() != 0) {
    old_emps_.push_back(me);
  }
  old_emp_dic_.clear();
  for (const auto& e : old_emps_) old_emp_dic_[std::to_string(e->emp_id())] = e;
  session::logf("本次选中的最多人数为%d", max_group_num_ - static_cast<int>(old_emps_.size()));
  employee_array_ = directory_ ? directory_->getAllEmpInfoArray() : store::EmpList{};
  loadTypeRows();
  getRootItem();
  table_->reloadData();
  bottomScrollviewShow();
}

void ChooseMemberViewController::viewWillDisappear(bool /*animated*/) {
  if (need_unselect_emp_ && directory_) {
    directory_->setAllEmpNotSelect();
    directory_->setAllDeptsNotSelect();
  }
  search_bar_->endEditing();
  platform::NotificationCenter::defaultCenter().removeObserver(this, "TIMEOUT_NOTIFICATION");
}

void ChooseMemberViewController::getRootItem() {
  item_array_.clear();
  auto db = OrvixDAO::getDatabase();
  if (!db) return;
  for (auto& d : db->getLocalNextDeptInfoWithSelectedAndLevelAndSelected("0", 0, false)) item_array_.emplace_back(d);
}

void ChooseMemberViewController::loadTypeRows() {
  type_array_.clear();
  auto db = OrvixDAO::getDatabase();
  if (!db) return;
  for (auto& t : db->getTypeArray()) type_array_.emplace_back(t);
}

// --- the table ---

int ChooseMemberViewController::numberOfSectionsInTableView(TableView&) { return is_search_ ? 1 : 2; }

int ChooseMemberViewController::tableViewNumberOfRowsInSection(TableView&, int section) {
  return static_cast<int>(isTypesSection(section) ? type_array_.size() : item_array_.size());
}

double ChooseMemberViewController::tableViewHeightForHeaderInSection(TableView&, int) { return is_search_ ? 0 : 20; }

std::shared_ptr<View> ChooseMemberViewController::tableViewViewForHeaderInSection(TableView&, int section) {
  if (is_search_) return nullptr;
  auto label = std::make_shared<Label>(Rect(0, 0, 320, 30));
  label->font = Font::systemFont(14);
  label->backgroundColor = Color::rgb255(244, 246, 249);
  label->text = util::ui::localized(section == 0 ? "specialChoose_recent_contact" : "org");
  return label;
}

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

TableViewCellPtr ChooseMemberViewController::tableViewCellForRowAtIndexPath(TableView& table, IndexPath ip) {
  const size_t row = static_cast<size_t>(ip.row);
  auto personCell = [&](const std::shared_ptr<Emp>& e, const char* id, bool withDept) {
    auto cell = std::static_pointer_cast<EmpSelectCell>(table.dequeueReusableCellWithIdentifier(id));
    cell->indentationLevel = e->emp_level;
    cell->setNeedsLayout();
    cell->backgroundColor = Color::clear();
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
  const auto& type = *asType(item);
  auto cell = std::make_shared<TableViewCell>();
  cell->backgroundColor = Color::white();
  cell->textLabel().font = Font::systemFont(17);
  cell->textLabel().text = type->type_name;
  DeptSelectCell::setImageViewAndIsExtend(cell->imageView(), type->isExtended);
  if (type->type_id == kRecentContactsType) {
    cell->selectionStyle = TableViewCellSelectionStyle::None;
    const Rect f = cell->frame();
    auto button = std::make_shared<Button>(ButtonType::Custom, Rect(f.width() - 40, (45 - 40) / 2.0, 40, 40));
    EmpSelectCell::selectBtnAndSelected(*button, type->isChecked);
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

void ChooseMemberViewController::tapDept(size_t index) {
  auto dept = *org::asDept(item_array_[index]);
  if (dept->isExtended) {
    dept->isExtended = false;
    eraseRun(item_array_, index, chooserRunLength(item_array_, index));
    table_->reloadData();
    return;
  }
  const int section = is_search_ ? 0 : 1;
  auto db = OrvixDAO::getDatabase();
  std::vector<org::DirItem> children;
  if (db) {
    const int32_t level = dept->dept_level + 1;
    for (auto& e : db->getEmpsByDeptIDAndLevel(dept->dept_id, level)) {
      // No road shows a person the user may not see.
      if (!org::isHidden(*e)) children.emplace_back(e);
    }
    for (auto& d : db->getLocalNextDeptInfoWithSelectedAndLevelAndSelected(std::to_string(dept->dept_id), level,
                                                                          dept->isChecked)) {
      if (auto mem = directory_ ? directory_->getDeptInMemoryByDeptId(d->dept_id) : nullptr) d->isChecked = mem->isChecked;
      children.emplace_back(d);
    }
  }
  item_array_.insert(item_array_.begin() + static_cast<long>(index) + 1, children.begin(), children.end());
  dept->isExtended = true;
  const double tappedY = table_->rectForRowAtIndexPath(IndexPath{section, static_cast<int>(index)}).minY();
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
    removed = estimatedHeight(item_array_, i + 1, n);
    eraseRun(item_array_, i, n);
    break;
  }
  table_->reloadData();
  if (otherY < tappedY) {
    double y = tappedY - removed;
    if (y < 0) y = tappedY;
    table_->setContentOffset(Point{0, std::max(0.0, y - 20)}, false);
  } else {
    table_->setContentOffset(Point{0, tappedY}, false);
  }
  table_->reloadData();
}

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
    for (auto& g : db->getGroupArray()) children.emplace_back(std::static_pointer_cast<RecentMember>(g));
  }
  type_array_.insert(type_array_.begin() + static_cast<long>(index) + 1, children.begin(), children.end());
  node->isExtended = true;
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
    if (!other || other->conv_id == group->conv_id || !other->isExtended) continue;
    otherY = table_->rectForRowAtIndexPath(IndexPath{0, static_cast<int>(i)}).minY();
    other->isExtended = false;
    const size_t n = chooserRunLength(type_array_, i);
    removed = estimatedHeight(type_array_, i + 1, n);
    eraseRun(type_array_, i, n);
    break;
  }
  table_->reloadData();
  if (otherY < tappedY) {
    double y = tappedY - removed;
    if (y < 0) y = tappedY;
    table_->setContentOffset(Point{0, std::max(0.0, y - 20)}, false);
  } else {
    table_->setContentOffset(Point{0, tappedY}, false);
  }
}

// --- choosing ---

size_t ChooseMemberViewController::roomLeft() const {
  const size_t limit = static_cast<size_t>(std::max(0, max_group_num_));
  return limit > old_emps_.size() ? limit - old_emps_.size() : 0;
}

bool ChooseMemberViewController::needShowAlert() {
  if (old_emps_.size() <= static_cast<size_t>(std::max(0, max_group_num_))) return false;
  showGroupNumExceedAlert();
  return true;
}

void ChooseMemberViewController::showGroupNumExceedAlert() {
  std::string text = util::ui::localized("specialChoose_max_members");
  const size_t at = text.find("%d");
  if (at != std::string::npos) text.replace(at, 2, std::to_string(max_group_num_));
  chooserOneButtonAlert(text);
}

bool ChooseMemberViewController::mayJoin(const Emp& emp) const {
  return !isExisting(emp.emp_id()) && emp.emp_id() != chooserUserIdNumber() && !org::isHidden(emp) &&
         org::mayBeMessaged(emp);
}

void ChooseMemberViewController::tapPerson(const std::shared_ptr<Emp>& emp) {
  const size_t n = now_selected_.size();
  if (isExisting(emp->emp_id())) return;
  if (!org::mayBeMessaged(*emp)) {
    PermissionUtil::showAlertWhenCanNotSendMsg(*emp);
    return;
  }
  if (emp->isSelected) {
    emp->isSelected = false;
  } else {
    if (needShowAlert()) return;
    if (roomLeft() < n + 1) {
      showGroupNumExceedAlert();
      return;
    }
    emp->isSelected = true;
  }
  selectByEmployeeStatus(emp->emp_id(), emp->isSelected);
  table_->reloadData();
  bottomScrollviewShow();
}

void ChooseMemberViewController::selectByEmployeeStatus(int32_t empId, bool status) {
  for (auto& r : directory_ ? directory_->getEmpByEmpId(empId) : store::EmpList{}) {
    r->isSelected = status;
    updateNowSelectedEmp(r);
  }
  session::logf("选中个数：%d", static_cast<int>(now_selected_.size()));
}

void ChooseMemberViewController::setEmpAndSelected(int32_t empId, bool status) {
  for (auto& r : directory_ ? directory_->getEmpByEmpId(empId) : store::EmpList{}) r->isSelected = status;
}

void ChooseMemberViewController::updateNowSelectedEmp(const std::shared_ptr<Emp>& emp) {
  const int32_t id = emp->emp_id();
  auto same = [id](const std::shared_ptr<Emp>& e) { return e->emp_id() == id; };
  if (!emp->isSelected) {
    now_selected_.erase(std::remove_if(now_selected_.begin(), now_selected_.end(), same), now_selected_.end());
    return;
  }
  if (std::any_of(now_selected_.begin(), now_selected_.end(), same)) {
    session::logf("%s已经选中", emp->emp_name().c_str());
    return;
  }
  if (!isExisting(id)) now_selected_.push_back(emp);
}

void ChooseMemberViewController::selectByDeptStatus(int32_t deptId, bool status) {
  const std::vector<int32_t> depts = subtreeOf(deptId);
  for (auto& e : employee_array_) {
    if (!e || std::find(depts.begin(), depts.end(), e->emp_dept) == depts.end()) continue;
    if (isExisting(e->emp_id())) continue;
    if (org::isHidden(*e)) {
      session::logf("%s是隐藏的", e->emp_name().c_str());
      continue;
    }
    if (!org::mayBeMessaged(*e)) {
      session::logf("%s不能发送消息", e->emp_name().c_str());
      continue;
    }
    e->isSelected = status;
    updateNowSelectedEmp(e);
  }
  session::logf("选中个数：%d", static_cast<int>(now_selected_.size()));
  for (int32_t id : depts) {
    if (auto mem = directory_ ? directory_->getDeptInMemoryByDeptId(id) : nullptr) mem->isChecked = status;
  }
}

void ChooseMemberViewController::selectMembersStatus(const OrgDAO::EmpNodes& members, bool status) {
  for (const auto& e : members) {
    if (!e || !mayJoin(*e)) continue;
    selectByEmployeeStatus(e->emp_id(), status);
  }
}

void ChooseMemberViewController::selectAction(size_t row) {
  search_bar_->textField().endEditing();
  if (row >= item_array_.size()) return;
  const size_t n = now_selected_.size();
  if (const auto* d = org::asDept(item_array_[row])) {
    auto dept = *d;
    session::logf("----maxGroupNum--%d", max_group_num_);
    if (dept->isChecked) {
      dept->isChecked = false;
    } else {
      if (needShowAlert()) return;
      // The people who would join, each once: the limit holds whatever the
      // department's stored count says.
      const std::vector<int32_t> depts = subtreeOf(dept->dept_id);
      std::vector<int32_t> joining;
      for (const auto& e : employee_array_) {
        if (!e || e->isSelected || !mayJoin(*e)) continue;
        if (std::find(depts.begin(), depts.end(), e->emp_dept) == depts.end()) continue;
        if (std::find(joining.begin(), joining.end(), e->emp_id()) == joining.end()) joining.push_back(e->emp_id());
      }
      if (roomLeft() < n + joining.size()) {
        showGroupNumExceedAlert();
        return;
      }
      dept->isChecked = true;
    }
    selectByDeptStatus(dept->dept_id, dept->isChecked);
    const int level = dept->dept_level;
    for (size_t i = row + 1; i < item_array_.size() && levelOf(item_array_[i]) > level; ++i) {
      if (const auto* e = org::asEmp(item_array_[i])) {
        if (org::isHidden(**e)) {
          session::logf("%s是隐藏的", (*e)->emp_name().c_str());
        } else if (!org::mayBeMessaged(**e)) {
          session::logf("%s不能发消息", (*e)->emp_name().c_str());
        } else if (!isExisting((*e)->emp_id())) {
          (*e)->isSelected = dept->isChecked;
        }
      } else if (const auto* sub = org::asDept(item_array_[i])) {
        (*sub)->isChecked = dept->isChecked;
      }
    }
  } else if (const auto* e = org::asEmp(item_array_[row])) {
    tapPerson(*e);
    return;
  }
  table_->reloadData();
  bottomScrollviewShow();
}

void ChooseMemberViewController::selectTypeAction(size_t row) {
  if (row >= type_array_.size()) return;
  const auto* t = asType(type_array_[row]);
  if (!t) return;
  auto node = *t;
  auto group = groupOf(node);
  if (!group && node->type_id != kRecentContactsType) return;
  auto db = OrvixDAO::getDatabase();
  if (!db) return;
  auto members = [&](bool mark) {
    return group ? db->getRecentGroupMemberWithSelectedAndLevelAndSelectedAndConvId(std::to_string(group->type_id), 2,
                                                                                   mark, group->conv_id)
                 : db->getRecentEmpInfoWithSelectedAndLevelAndSelected(std::to_string(node->type_id), 1, mark);
  };
  if (node->isChecked) {
    node->isChecked = false;
  } else {
    if (needShowAlert()) return;
    std::vector<int32_t> joining;
    for (const auto& e : members(node->isChecked)) {
      if (!e || !mayJoin(*e)) continue;
      const int32_t id = e->emp_id();
      if (std::any_of(now_selected_.begin(), now_selected_.end(), [id](auto& s) { return s->emp_id() == id; })) continue;
      if (std::find(joining.begin(), joining.end(), id) == joining.end()) joining.push_back(id);
    }
    if (roomLeft() < now_selected_.size() + joining.size()) {
      showGroupNumExceedAlert();
      return;
    }
    node->isChecked = true;
  }
  selectMembersStatus(members(node->isChecked), node->isChecked);
  for (size_t i = row + 1; i < type_array_.size(); ++i) {
    const auto* e = asPerson(type_array_[i]);
    if (!e) {
      if (levelOf(type_array_[i]) <= node->type_level) break;
      continue;
    }
    if ((*e)->emp_level <= node->type_level) break;
    if (mayJoin(**e)) (*e)->isSelected = node->isChecked;
  }
  table_->reloadData();
  bottomScrollviewShow();
}

// --- the strip and confirming ---

void ChooseMemberViewController::bottomScrollviewShow() {
  std::vector<View*> old;
  for (auto& sub : bottom_scrollview_->subviews()) old.push_back(sub.get());
  for (View* v : old) v->removeFromSuperview();
  const std::vector<std::shared_ptr<Emp>> chosen = now_selected_;
  const size_t n = chosen.size();
  const std::string confirm = util::ui::localized("confirm");
  add_button_->setEnabled(n > 0);
  add_button_->setTitle(n == 0 ? confirm : confirm + "(" + std::to_string(n) + ")");
  add_button_->titleLabel().font = Font::boldSystemFont(n > 80 ? 9 : 12);
  const double width = n == 0 ? 50 : 45 + kChooserStripStep * static_cast<double>(n - 1);
  auto container = std::make_shared<View>(Rect(0, 0, width, kBarHeight));
  container->backgroundColor = Color::clear();
  for (size_t i = 0; i < n; ++i) {
    const auto& emp = chosen[i];
    auto button = std::make_shared<Button>(ButtonType::Custom,
                                           Rect(5 + kChooserStripStep * static_cast<double>(i), 3, kIconSize, kIconSize));
    button->tag = static_cast<int>(i);
    button->setBackgroundImage(org::pickerHeadPicture(*emp));
    button->accessibilityLabel = emp->emp_name();
    button->addTarget([this, i](Control&) { iconbuttonAction(i); }, kTouchUpInside, this);
    auto name = std::make_shared<Label>(Rect(0, 30, 30, 9));
    name->text = emp->emp_name();
    name->textAlignment = TextAlignment::Center;
    name->font = Font::boldSystemFont(9);
    name->backgroundColor = Color::clear();
    name->userInteractionEnabled = false;
    button->addSubview(name);
    container->addSubview(button);
  }
  bottom_scrollview_->addSubview(container);
  bottom_scrollview_->setContentSize(Size{width, kBarHeight});
  bottom_scrollview_->setContentOffset(Point{width - bottom_scrollview_->frame().width(), 0}, false);
}

void ChooseMemberViewController::iconbuttonAction(size_t index) {
  if (index >= now_selected_.size()) return;
  auto emp = now_selected_[index];
  session::logf("--删除成员－－index %d  emp %s", static_cast<int>(index), emp->emp_name().c_str());
  emp->isSelected = false;
  const int32_t id = emp->emp_id();
  selectByEmployeeStatus(id, false);
  for (auto& item : item_array_) {
    if (const auto* e = org::asEmp(item); e && (*e)->emp_id() == id) (*e)->isSelected = false;
  }
  for (auto& item : type_array_) {
    if (const auto* e = asPerson(item); e && (*e)->emp_id() == id) (*e)->isSelected = false;
  }
  table_->reloadData();
  bottomScrollviewShow();
}

void ChooseMemberViewController::backButtonPressed() {
  need_unselect_emp_ = true;
  if (NavigationController* nav = navigationController()) nav->popViewControllerAnimated(true);
}

void ChooseMemberViewController::addButtonPressed() {
  if (now_selected_.empty()) return;
  need_unselect_emp_ = true;
  search_bar_->textField().endEditing();
  std::vector<std::shared_ptr<Emp>> members = now_selected_;
  std::string title;
  std::string convId;
  int32_t talkType = 0;
  if (now_selected_.size() == 1) {
    title = now_selected_[0]->emp_name();
    convId = std::to_string(now_selected_[0]->emp_id());
  } else {
    if (needShowAlert()) {
      need_unselect_emp_ = false;
      return;
    }
    if (now_selected_.size() > roomLeft()) {
      need_unselect_emp_ = false;
      showGroupNumExceedAlert();
      return;
    }
    title = util::ui::localized("specialChoose_multi_session");
    talkType = 1;
  }
  members.insert(members.end(), old_emps_.begin(), old_emps_.end());
  if (!talk_session_) talk_session_ = conv::makeChat();
  talk_session_->setTitleStr(title);
  talk_session_->setTalkType(talkType);
  talk_session_->setConvEmps(members);
  talk_session_->setConvId(convId);
  talk_session_->setNeedUpdateTag(true);
  if (NavigationController* nav = navigationController()) nav->pushViewController(talk_session_->page(), true);
}

void ChooseMemberViewController::handleCmd(int cmdId) {
  KRVLoadingView::currentIndicator().hiddenForcibly(true);
  if (cmdId == 0) chooserOneButtonAlert(util::ui::localized("specialChoose_Communication_timeout"));
}

void ChooseMemberViewController::openPersonInfo(const std::string& empId) {
  is_detail_action_ = true;
  const size_t depth = navigationController() ? navigationController()->viewControllers().size() : 0;
  OrgViewController::openUserInfoByIdAndCurController(empId, *this);
  // Nothing opened (the user's own id, a hidden person): nothing to keep.
  if (!navigationController() || navigationController()->viewControllers().size() == depth) is_detail_action_ = false;
}

// --- the search ---

void ChooseMemberViewController::searchBarSearchButtonClicked(SearchBar& bar) { bar.endEditing(); }

void ChooseMemberViewController::searchBarTextDidChange(SearchBar&, const std::string& text) {
  search_str_ = StringUtil::trimString(text);
  current_search_->set(search_str_);
  search_delay_.cancel();
  if (search_str_.empty()) {
    getRootItem();
    is_search_ = false;
    table_->reloadData();
    return;
  }
  search_delay_.schedule(*this, [this] { searchOrg(); });
}

void ChooseMemberViewController::searchOrg() {
  const std::string text = search_str_;
  const int type = StringUtil::getStringType(text);
  if (type == kChooserSearchTooShort) return;
  std::weak_ptr<ViewController> weak = weak_from_this();
  org::searchStoreInBackground(text, type, current_search_, [weak](const std::string& asked, std::vector<org::DirItem> rows) {
    auto self = std::static_pointer_cast<ChooseMemberViewController>(weak.lock());
    if (!self) return;
    // The results of a text that is no longer the bar's are dropped.
    if (self->search_str_ != asked) {
      session::logf("2 查询条件有变化");
      return;
    }
    self->item_array_ = std::move(rows);
    self->is_search_ = true;
    self->table_->reloadData();
  });
}
