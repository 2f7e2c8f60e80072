#include "org/new_choose_member_view_controller.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "Conv/history/chat_history_view.h"
#include "Conv/lauch_chat_util.h"
#include "Conv/list/new_group_cell.h"
#include "Conv/talk_session_util2.h"
#include "Conv/chat_opener.h"
#include "org/directory_search.h"
#include "org/head_picture.h"
#include "org/new_dept_select_cell.h"
#include "org/new_emp_select_cell.h"
#include "org/new_org_view_controller.h"
#include "org/org_tunables.h"
#include "org/permission_util.h"
#include "platform/checked_numbers.h"
#include "platform/dispatch_queue.h"
#include "platform/notification_center.h"
#include "platform/run_loop.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/utf16.h"
#include "session/conn.h"
#include "session/directory/directory_memory.h"
#include "session/manager/portal_screens.h"
#include "session/session_log.h"
#include "session/session_notifications.h"
#include "session/session_services.h"
#include "store/conv/orvix_dao.h"
#include "store/records/conv_record.h"
#include "store/records/conversation.h"
#include "store/records/dept.h"
#include "store/records/emp.h"
#include "util/LogUtil.h"
#include "util/StringUtil.h"
#include "util/UserDefaults.h"
#include "util/im_services.h"
#include "util/ui/KRVLoadingView.h"
#include "util/ui/UIAdapterUtil.h"
#include "util/ui/UserTipsUtil.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;

namespace {

constexpr const char* kNewChooserDeptCellId = "deptSelectCellID";
constexpr const char* kNewChooserEmpCellId = "empSelectCellID";
constexpr const char* kResultCellId = "empSearchSelectCellID";
constexpr const char* kNewChooserGroupCellId = "Cell";
constexpr double kNewChooserSearchBarHeight = 44;
constexpr double kBottomBarHeight = 66;
constexpr double kWillShowBottomBarDropPoints = 44;
constexpr double kStripWidth = 260;
constexpr double kNewChooserStripStep = 45;

constexpr int kCmdTimeout = 0, kCmdGroupCreated = 6, kCmdGroupRefused = 7, kCmdGroupTimedOut = 8;
constexpr int kCmdMembersAdded = 9, kCmdMembersRefused = 10;
constexpr int32_t kNewChooserFromPortal = 11;
constexpr int kModeNewChat = 0, kModeAddMembers = 1, kModeForward = 7, kModeLaunch = 8;

int newChooserUserIdNumber() {
  auto dir = session::directoryConn();
  return dir ? platform::leadingInteger<int>(dir->userId(), 0) : 0;
}

std::shared_ptr<AlertView> newChooserOneButtonAlert(const std::string& title, const std::string& message) {
  auto alert = AlertView::make(title, message, nullptr, util::ui::localized("confirm"));
  alert->show();
  return alert;
}

}  // namespace

NewChooseMemberViewController::~NewChooseMemberViewController() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  // The marks live on the shared in-memory records: clear them all, so the
  // next screen that shows the directory starts with nothing marked.
  if (directory_) {
    directory_->setAllEmpNotSelect();
    directory_->setAllDeptsNotSelect();
  }
}

void NewChooseMemberViewController::viewDidLoad() {
  UIAdapterUtil::processController(*this);
  UIAdapterUtil::setBackGroundColorOfController(*this);
  setTitle(util::ui::localized("specialChoose_choose_contacts"));
  navigationItem().leftBarButtonItems = {BarButtonItem::withTitle(
      util::ui::localized("cancel"), BarButtonItemStyle::Plain, [this](BarButtonItem&) { backButtonPressed(); })};
  right_btn_ = UIAdapterUtil::setRightButtonItemWithImageAndTargetAndSelector(Image::pictureNamed("selectallBtn"), *this,
                                                                              [this] { selectAllBtnPressed(); });
  right_btn_->accessibilityLabel = "selectallBtn";

  const Rect bounds = view()->bounds();
  search_bar_ = std::make_shared<SearchBar>(Rect(0, 0, bounds.width(), kNewChooserSearchBarHeight));
  search_bar_->placeholder = util::ui::localized("chats_search");
  search_bar_->delegate = this;
  search_bar_->autoresizingMask = kFlexibleWidth;
  view()->addSubview(search_bar_);
  search_display_ = std::make_unique<SearchDisplayController>(search_bar_, this);
  search_display_->delegate = this;
  search_display_->setSearchResultsDataSource(this);
  search_display_->setSearchResultsDelegate(this);
  search_display_->searchResultsTableView().registerCellForReuseIdentifier(
      [] { return std::make_shared<NewEmpSelectCell>(kResultCellId); }, kResultCellId);
  UIAdapterUtil::setExtraCellLineHidden(search_display_->searchResultsTableView());

  const Rect tableFrame(0, kNewChooserSearchBarHeight, bounds.width(), bounds.height() - kNewChooserSearchBarHeight - kBottomBarHeight);
  table_ = std::make_shared<TableView>(tableFrame, TableViewStyle::Plain);
  table_->autoresizingMask = kFlexibleWidth | kFlexibleHeight;
  table_->backgroundColor = Color::clear();
  table_->setDataSource(this);
  table_->setDelegate(this);
  table_->registerCellForReuseIdentifier(
      [] { return std::make_shared<NewDeptSelectCell>(kNewChooserDeptCellId); },
      kNewChooserDeptCellId);
  table_->registerCellForReuseIdentifier([] { return std::make_shared<NewEmpSelectCell>(kNewChooserEmpCellId); }, kNewChooserEmpCellId);
  table_->registerCellForReuseIdentifier([] { return std::make_shared<NewGroupCell>(kNewChooserGroupCellId); }, kNewChooserGroupCellId);
  view()->addSubview(table_);
  UIAdapterUtil::setExtraCellLineHidden(*table_);

  auto& center = platform::NotificationCenter::defaultCenter();
  center.addObserver(this, "ORG_NOTIFICATION", [this](const platform::Notification& n) {
    auto notice = session::imNotificationOf(n.object);
    if (notice && notice->cmdId == 28) {
      getRootItem();
      table_->reloadData();
    }
  });
  center.addObserver(this, "EMP_STATUS_CHANGE_NOTIFICATION", [this](const platform::Notification&) {
    if (dept_nav_array_.size() < 2) return;
    const auto* d = org::asDept(dept_nav_array_.back());
    if (d && (*d)->dept_type == org::kRealDept) table_->reloadData();
  });
  center.addObserver(this, "NEW_CONVERSATION_NOTIFICATION", [this](const platform::Notification& n) {
    auto notice = session::imNotificationOf(n.object);
    if (!notice || !notice->info.is_object() || !notice->info.contains("emp_id")) return;
    const auto& v = notice->info["emp_id"];
    const int32_t id = v.is_number_integer() ? v.get<int32_t>() : v.is_string() ? platform::leadingInteger<int>(v.get<std::string>(), 0) : 0;
    processNewConvNotification(notice->cmdId, id);
  });
  for (const char* name : {"TIMEOUT_NOTIFICATION", "CONVERSATION_NOTIFICATION", "MODIFYMEBER_NOTIFICATION"}) {
    std::string n = name;
    center.addObserver(this, n, [this, n](const platform::Notification& note) {
      auto notice = session::imNotificationOf(note.object);
      if (notice) handleCmd(n, notice->cmdId);
    });
  }

  if (dept_nav_array_.empty()) dept_nav_array_.emplace_back(org::makeRootDept());
  path_bar_ = std::make_shared<org::PathBar>(Rect(0, tableFrame.minY(), org::kPathBarWidthPoints, tableFrame.height()),
                                             [this](size_t i) { goToLevel(i); });
  path_bar_->autoresizingMask = kFlexibleHeight;
  view()->addSubview(path_bar_);
  addBottomBar();

  backgroud_button_ = std::make_shared<Button>(ButtonType::Custom, tableFrame);
  backgroud_button_->autoresizingMask = kFlexibleWidth | kFlexibleHeight;
  backgroud_button_->hidden = true;
  backgroud_button_->accessibilityLabel = "background";
  backgroud_button_->addTarget([this](Control&) { dismissKeybordByClickBackground(); }, kTouchUpInside, this);
  view()->addSubview(backgroud_button_);
}

void NewChooseMemberViewController::dismissKeybordByClickBackground() {
  search_bar_->endEditing();
  backgroud_button_->hidden = true;
}

void NewChooseMemberViewController::scrollViewDidEndDraggingWillDecelerate(ScrollView&, bool) {
  dismissKeybordByClickBackground();
}

void NewChooseMemberViewController::addBottomBar() {
  const Rect bounds = view()->bounds();
  bottom_bar_ = std::make_shared<View>(Rect(0, bounds.height() - kBottomBarHeight, bounds.width(), kBottomBarHeight));
  bottom_bar_->autoresizingMask = kFlexibleTopMargin | kFlexibleWidth;
  bottom_bar_->backgroundColor = Color::rgb255(246, 246, 246);
  auto line = std::make_shared<View>(Rect(0, 0, bounds.width(), 1));
  line->backgroundColor = Color::rgb255(217, 217, 217);
  bottom_bar_->addSubview(line);
  add_button_ = std::make_shared<Button>(ButtonType::Custom, Rect(bounds.width() - 60, 19, 50, 30));
  add_button_->setBackgroundImage(org::pictureOr("Button_exit_ico", Color::rgb255(63, 141, 226), Size{50, 30}));
  add_button_->setTitle(util::ui::localized("confirm"));
  add_button_->titleLabel().font = Font::boldSystemFont(14);
  add_button_->setEnabled(false);
  add_button_->addTarget([this](Control&) { addButtonPressed(); }, kTouchUpInside, this);
  bottom_bar_->addSubview(add_button_);
  bottom_scrollview_ = std::make_shared<ScrollView>(Rect(0, 0, kStripWidth, kBottomBarHeight));
  bottom_bar_->addSubview(bottom_scrollview_);
  view()->addSubview(bottom_bar_);
}

void NewChooseMemberViewController::viewWillAppear(bool /*animated*/) {
  if (search_display_->isActive()) {
    org::setSearchLayerHidden(*search_bar_, false);
    if (navigationController()) navigationController()->setNavigationBarHidden(true, false);
  }
  if (auto c = conn::getConn()) max_group_num_ = c->maxGroupMember.load();
  if (max_group_num_ <= 0) max_group_num_ = org::kDefaultMaxGroupMembers;
  // The strip shows its newest pictures again, however it was scrolled.
  bottom_scrollview_->setContentOffset(bottom_offset_, false);
  if (is_detail_action_) {
    is_detail_action_ = false;
    return;
  }
  // A new appearance starts from the mode's choice: no marks are left from
  // an earlier one.
  for (auto& e : now_selected_) e->isSelected = false;
  if (auto dir = session::connDirectory()) dir->setAllEmpNotSelect();
  now_selected_.clear();
  old_emps_.clear();
  auto db = OrvixDAO::getDatabase();
  auto me = db ? db->getEmpInfo(std::to_string(newChooserUserIdNumber())) : nullptr;
  if (type_tag_ == kModeAddMembers) {
    if (auto d = delegete_.lock()) old_emps_ = d->dataArray();
  } else {
    if (me) now_selected_.push_back(me);
    if (type_tag_ == kModeLaunch) {
      for (const auto& e : launch_emps_) {
        if (e && !isMe(*e)) now_selected_.push_back(e);
      }
    }
  }
  old_emp_dic_.clear();
  for (const auto& e : old_emps_) old_emp_dic_[std::to_string(e->emp_id())] = e;
  session::logf("本次选中的最多人数为%d", max_group_num_ - static_cast<int>(old_emps_.size()));
  getRootItem();
  refreshNaviBar();
  table_->reloadData();
  bottomScrollviewShow();
}

void NewChooseMemberViewController::viewWillDisappear(bool /*animated*/) {
  search_bar_->endEditing();
  backgroud_button_->hidden = true;
  bottom_scrollview_->setContentOffset(bottom_offset_, false);
  if (search_display_->isActive()) org::setSearchLayerHidden(*search_bar_, true);
}

// --- tree ---

void NewChooseMemberViewController::getRootItem() {
  org::Level level = org::loadLevel(dept_nav_array_);
  item_array_ = std::move(level.items);
  dept_emp_count_ = level.empCount;
  is_search_ = false;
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
  right_btn_->hidden = dept_emp_count_ == 0;
  refreshSelectBtn();
}

void NewChooseMemberViewController::refreshNaviBar() {
  path_bar_->refresh(dept_nav_array_);
  refreshSelectBtn();
  setTitle(org::entryName(dept_nav_array_.back()));
}

void NewChooseMemberViewController::refreshSelectBtn() {
  is_select_all_ = isCurrentEmpsSelected();
  right_btn_->setBackgroundImage(Image::pictureNamed(is_select_all_ ? "deselectallBtn" : "selectallBtn"));
  right_btn_->accessibilityLabel = is_select_all_ ? "deselectallBtn" : "selectallBtn";
}

void NewChooseMemberViewController::goToLevel(size_t index) {
  if (index + 1 >= dept_nav_array_.size()) return;
  dept_nav_array_.resize(index + 1);
  getRootItem();
  refreshNaviBar();
  table_->setContentOffset(Point{0, 0});
  table_->reloadData();
}

org::DirItem NewChooseMemberViewController::itemAt(IndexPath ip) const {
  if (ip.section == 0) return item_array_.at(static_cast<size_t>(ip.row));
  return group_array_.at(static_cast<size_t>(ip.row + 2 * (ip.section - 1)));
}

int NewChooseMemberViewController::numberOfSectionsInTableView(TableView& table) {
  if (isResults(table)) return 1;
  return !is_search_ && dept_nav_array_.size() == 1 ? 3 : 1;
}

int NewChooseMemberViewController::tableViewNumberOfRowsInSection(TableView& table, int section) {
  if (isResults(table)) return static_cast<int>(search_results_.size());
  return section == 0 ? static_cast<int>(item_array_.size()) : 2;
}

double NewChooseMemberViewController::tableViewHeightForRowAtIndexPath(TableView& table, IndexPath ip) {
  if (isResults(table)) return org::kEmpRowHeightPoints;
  return org::asDept(itemAt(ip)) ? org::kDeptRowHeightPoints : org::kEmpRowHeightPoints;
}

double NewChooseMemberViewController::tableViewHeightForHeaderInSection(TableView& table, int section) {
  if (isResults(table) || section == 0) return 0;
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
    header->text = "\n          " + util::ui::localized("select_custom_groups_tip");
  }
  return header;
}

void NewChooseMemberViewController::processNewConvNotification(int cmdId, int32_t empId) {
  constexpr int kNewChooserAvatarStored = 16;
  if (cmdId != kNewChooserAvatarStored) return;
  if (search_display_->isActive()) {
    for (size_t i = 0; i < search_results_.size(); ++i) {
      if (search_results_[i]->emp_id() != empId) continue;
      TableView& results = search_display_->searchResultsTableView();
      results.beginUpdates();
      results.reloadRowsAtIndexPaths({IndexPath{0, static_cast<int>(i)}});
      results.endUpdates();
      return;
    }
    return;
  }
  // Employees are listed before the departments of a node.
  for (size_t i = 0; i < item_array_.size(); ++i) {
    if (org::asDept(item_array_[i])) return;
    const auto* e = org::asEmp(item_array_[i]);
    if (!e || (*e)->emp_id() != empId) continue;
    table_->beginUpdates();
    table_->reloadRowsAtIndexPaths({IndexPath{0, static_cast<int>(i)}});
    table_->endUpdates();
    return;
  }
}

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
    ec->selectMark().hidden = isExisting(*emp) || isMe(*emp);
    Button& info = ec->infoView();
    info.removeTarget(this);
    info.tag = ip.row;
    std::weak_ptr<Emp> weakEmp = emp;
    info.addTarget([this, weakEmp](Control&) {
      auto e = weakEmp.lock();
      if (!e) return;
      is_detail_action_ = true;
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
    if (static_cast<size_t>(ip.row) >= search_results_.size()) return;
    choose(search_results_[static_cast<size_t>(ip.row)]);
    reloadTables();
    return;
  }
  const org::DirItem item = itemAt(ip);
  if (org::asDept(item)) {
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

void NewChooseMemberViewController::reloadTables() {
  table_->reloadData();
  if (!search_results_.empty()) search_display_->searchResultsTableView().reloadData();
  bottomScrollviewShow();
  refreshSelectBtn();
}

// --- choosing ---

bool NewChooseMemberViewController::isExisting(const Emp& emp) const {
  return old_emp_dic_.count(std::to_string(emp.emp_id())) > 0;
}

bool NewChooseMemberViewController::isMe(const Emp& emp) const { return emp.emp_id() == newChooserUserIdNumber(); }

size_t NewChooseMemberViewController::roomLeft() const {
  const size_t limit = static_cast<size_t>(std::max(0, max_group_num_));
  return limit > old_emps_.size() ? limit - old_emps_.size() : 0;
}

bool NewChooseMemberViewController::needShowAlert() {
  if (old_emps_.size() <= static_cast<size_t>(std::max(0, max_group_num_))) return false;
  showGroupNumExceedAlert();
  return true;
}

void NewChooseMemberViewController::showGroupNumExceedAlert() {
  std::string text = util::ui::localized("specialChoose_max_members");
  const size_t at = text.find("%d");
  if (at != std::string::npos) text.replace(at, 2, std::to_string(max_group_num_));
  newChooserOneButtonAlert(util::ui::appName(), text);
}

void NewChooseMemberViewController::choose(const std::shared_ptr<Emp>& emp) {
  if (isExisting(*emp) || isMe(*emp)) return;
  if (!PermissionUtil::canSendMsgTo(*emp)) {
    PermissionUtil::showAlertWhenCanNotSendMsg(*emp);
    return;
  }
  bool status = false;
  if (!emp->isSelected) {
    if (needShowAlert()) return;
    if (now_selected_.size() + 1 > roomLeft()) {
      showGroupNumExceedAlert();
      return;
    }
    status = true;
  }
  emp->isSelected = status;
  selectByEmployeeStatus(emp->emp_id(), status, emp);
}

void NewChooseMemberViewController::selectByEmployeeStatus(int32_t empId, bool status,
                                                           const std::shared_ptr<Emp>& tapped) {
  auto dir = session::directoryConn();
  auto records = dir ? dir->getEmpByEmpId(empId) : store::EmpList{};
  // A record read from the database (a common contact, a group member) is
  // not among the in-memory ones: it counts too.
  if (tapped && std::find(records.begin(), records.end(), tapped) == records.end()) records.insert(records.begin(), tapped);
  for (auto& r : records) {
    r->isSelected = status;
    updateNowSelectedEmp(r);
  }
  for (auto& item : item_array_) {
    if (const auto* e = org::asEmp(item); e && (*e)->emp_id() == empId) (*e)->isSelected = status;
  }
  session::logf("选中个数：%d", static_cast<int>(now_selected_.size()));
}

void NewChooseMemberViewController::updateNowSelectedEmp(const std::shared_ptr<Emp>& emp) {
  const int32_t id = emp->emp_id();
  auto same = [id](const std::shared_ptr<Emp>& e) { return e->emp_id() == id; };
  if (!emp->isSelected) {
    now_selected_.erase(std::remove_if(now_selected_.begin(), now_selected_.end(), same), now_selected_.end());
    return;
  }
  auto chosen = std::find_if(now_selected_.begin(), now_selected_.end(), same);
  if (chosen != now_selected_.end()) {
    session::logf("%s已经选中", (*chosen)->emp_name().c_str());
    return;
  }
  if (!isExisting(*emp)) now_selected_.push_back(emp);
}

bool NewChooseMemberViewController::isCurrentEmpsSelected() const {
  bool any = false;
  for (const auto& item : item_array_) {
    if (const auto* e = org::asEmp(item)) {
      any = true;
      if (!(*e)->isSelected) return false;
    }
  }
  return any;
}

void NewChooseMemberViewController::selectAllBtnPressed() {
  const bool selectAll = !is_select_all_;
  std::vector<std::shared_ptr<Emp>> listed;
  for (const auto& item : item_array_) {
    if (const auto* e = org::asEmp(item)) listed.push_back(*e);
  }
  if (selectAll) {
    if (needShowAlert()) return;
    // Who would join: listed people not yet chosen, not existing members,
    // not the user, each once, and only those who may receive messages.
    std::vector<std::shared_ptr<Emp>> joining;
    for (const auto& e : listed) {
      if (e->isSelected || isExisting(*e) || isMe(*e) || !PermissionUtil::canSendMsgTo(*e)) continue;
      const int32_t id = e->emp_id();
      if (std::any_of(now_selected_.begin(), now_selected_.end(), [id](auto& s) { return s->emp_id() == id; })) continue;
      if (std::any_of(joining.begin(), joining.end(), [id](auto& s) { return s->emp_id() == id; })) continue;
      joining.push_back(e);
    }
    if (now_selected_.size() + joining.size() > roomLeft()) {
      showGroupNumExceedAlert();
      return;
    }
    for (auto& e : joining) {
      e->isSelected = true;
      selectByEmployeeStatus(e->emp_id(), true, e);
    }
  } else {
    for (auto& e : listed) {
      if (isMe(*e) || isExisting(*e)) continue;
      e->isSelected = false;
      selectByEmployeeStatus(e->emp_id(), false, e);
    }
  }
  table_->reloadData();
  bottomScrollviewShow();
  refreshSelectBtn();
}

void NewChooseMemberViewController::iconbuttonAction(size_t index) {
  if (index >= now_selected_.size()) return;
  auto emp = now_selected_[index];
  if (isMe(*emp)) return;
  session::logf("--删除成员－－index %d  emp %s", static_cast<int>(index), emp->emp_name().c_str());
  emp->isSelected = false;
  selectByEmployeeStatus(emp->emp_id(), false, emp);
  reloadTables();
}

void NewChooseMemberViewController::bottomScrollviewShow() {
  std::vector<View*> old;
  for (auto& sub : bottom_scrollview_->subviews()) old.push_back(sub.get());
  for (View* v : old) v->removeFromSuperview();
  const size_t n = now_selected_.size();
  const std::string confirm = util::ui::localized("confirm");
  add_button_->setEnabled(n >= 1);
  add_button_->setTitle(n == 0 ? confirm : confirm + "(" + std::to_string(n) + ")");
  add_button_->titleLabel().font = Font::boldSystemFont(n > 80 ? 9 : 12);
  auto container = std::make_shared<View>(Rect(0, 0, kNewChooserStripStep * static_cast<double>(n), kBottomBarHeight));
  for (size_t i = 0; i < n; ++i) {
    const auto& emp = now_selected_[i];
    auto button = std::make_shared<Button>(ButtonType::Custom, Rect(5 + kNewChooserStripStep * static_cast<double>(i), 3, 34.5, 46));
    button->tag = static_cast<int>(i);
    button->setBackgroundImage(org::pickerHeadPicture(*emp));
    button->accessibilityLabel = emp->emp_name();
    button->addTarget([this, i](Control&) { iconbuttonAction(i); }, kTouchUpInside, this);
    auto name = std::make_shared<Label>(Rect(-1, 44, 37, 19));
    name->text = emp->emp_name();
    name->textAlignment = TextAlignment::Center;
    name->font = Font::boldSystemFont(12);
    name->userInteractionEnabled = false;
    button->addSubview(name);
    container->addSubview(button);
  }
  bottom_scrollview_->addSubview(container);
  bottom_scrollview_->setContentSize(Size{kNewChooserStripStep * static_cast<double>(n), kBottomBarHeight});
  bottom_offset_ = Point{kNewChooserStripStep * static_cast<double>(n) - kStripWidth, 0};
  bottom_scrollview_->setContentOffset(bottom_offset_, false);
}

// --- confirming ---

void NewChooseMemberViewController::backButtonPressed() { dismissPicker(true); }

void NewChooseMemberViewController::dismissPicker(bool animated) {
  NavigationController* nav = navigationController();
  // For the portal the picker is pushed onto the portal screen's own stack:
  // it leaves that stack alone rather than closing what presents it.
  if (type_tag_ == kModeLaunch && nav && nav->viewControllers().size() > 1) {
    nav->popViewControllerAnimated(animated);
    return;
  }
  ViewController* presented = nav ? static_cast<ViewController*>(nav) : this;
  if (presented->presentingViewController()) {
    presented->dismissViewControllerAnimated(animated);
  } else if (nav && nav->viewControllers().size() > 1) {
    nav->popViewControllerAnimated(animated);
  }
}

void NewChooseMemberViewController::hideAndNotifyOpenTalkSession(const std::shared_ptr<ViewController>& chat) {
  // Keep the picker alive while it leaves.
  auto self = shared_from_this();
  dismissPicker(false);
  if (auto* opened = conv::asChat(chat.get())) conv::handOverChat(*opened);
}

void NewChooseMemberViewController::openSingleChat() {
  const auto& other = now_selected_[1];
  auto chat = conv::chatOpener();
  chat->setTitleStr(other->emp_name());
  chat->setTalkType(0);
  std::vector<std::shared_ptr<Emp>> members = now_selected_;
  members.insert(members.end(), old_emps_.begin(), old_emps_.end());
  chat->setConvEmps(members);
  chat->setConvId(std::to_string(other->emp_id()));
  chat->setNeedUpdateTag(true);
  hideAndNotifyOpenTalkSession(chat->page());
}

void NewChooseMemberViewController::openGroup(const std::shared_ptr<Conversation>& conv) {
  auto chat = conv::chatOpener();
  chat->setTalkType(1);
  chat->setTitleStr(org::entryName(conv));
  chat->setConvId(conv->conv_id.get());
  chat->setNeedUpdateTag(true);
  auto db = OrvixDAO::getDatabase();
  chat->setConvEmps(db ? db->getAllConvEmpBy(conv->conv_id.get()) : std::vector<std::shared_ptr<Emp>>{});
  chat->setLast_msg_id(conv->last_msg_id.get());
  hideAndNotifyOpenTalkSession(chat->page());
}

void NewChooseMemberViewController::addButtonPressed() {
  const size_t n = now_selected_.size();
  switch (type_tag_) {
    case kModeLaunch:
      if (lanch_chat_parm_ && lanch_chat_parm_->hasMessage) return launchWithMessage();
      return chooseMemberAndOpenConversation();
    case kModeNewChat:
      if (n <= 1) return;
      if (n == 2) return openSingleChat();
      if (needShowAlert()) return;
      if (n > roomLeft()) return showGroupNumExceedAlert();
      return createConv();
    case kModeForward:
      return createConvWhenTransferMsg();
    case kModeAddMembers: {
      if (n == 0) return;
      auto d = delegete_.lock();
      conv_id_ = d ? d->convId() : "";
      auto db = OrvixDAO::getDatabase();
      const bool groupOnServer = d && d->talkType() != 0 && !conv_id_.empty() && db && db->isGroupCreate(conv_id_);
      if (needShowAlert()) return;
      if (n > roomLeft()) return showGroupNumExceedAlert();
      if (!groupOnServer) return createConv();
      if (!UserTipsUtil::checkNetworkAndUserstatus()) return;
      UserTipsUtil::showLoadingView(util::ui::localized("please_wait"));
      auto c = conn::getConn();
      if (!c || !c->modifyGroupMemberAndEmpsAndOperType(conv_id_, now_selected_, 0)) {
        KRVLoadingView::currentIndicator().hiddenForcibly(true);
        newChooserOneButtonAlert(util::ui::appName(), util::ui::localized("specialChoose_request_failed"));
        return;
      }
      pending_ = Pending::AddMembers;
      return;
    }
    default:
      return;
  }
}

void NewChooseMemberViewController::chooseMemberAndOpenConversation() {
  const size_t n = now_selected_.size();
  if (n <= 1) return;
  auto chat = conv::chatOpener();
  std::vector<std::shared_ptr<Emp>> members = now_selected_;
  members.insert(members.end(), old_emps_.begin(), old_emps_.end());
  if (n == 2) {
    chat->setTitleStr(now_selected_[1]->emp_name());
    chat->setTalkType(0);
    chat->setConvId(std::to_string(now_selected_[1]->emp_id()));
  } else {
    if (needShowAlert()) return;
    if (n > roomLeft()) return showGroupNumExceedAlert();
    chat->setTitleStr(util::ui::localized("specialChoose_multi_session"));
    chat->setTalkType(1);
    chat->setConvId("");
  }
  chat->setConvEmps(members);
  chat->setNeedUpdateTag(true);
  if (type_tag_ == kModeLaunch) {
    LogUtil::debug("来自Tormi移动app");
    // Its back button then returns to the portal screen that asked.
    conv::portalChat()->setLauchChatParm(lanch_chat_parm_);
    chat->setFromType(kNewChooserFromPortal);
  }
  hideAndNotifyOpenTalkSession(chat->page());
}

void NewChooseMemberViewController::launchWithMessage() {
  // The portal's message goes to the people chosen here through the same
  // launch as people the portal names itself: the launcher finds or makes
  // their chat, stores the message as the portal's own record (never a
  // record left from an earlier forward) and sends or shows it as the
  // portal's open type asks.
  const size_t n = now_selected_.size();
  if (n <= 1 || !lanch_chat_parm_) return;
  if (n > 2) {
    if (needShowAlert()) return;
    if (n > roomLeft()) return showGroupNumExceedAlert();
  }
  std::vector<std::shared_ptr<Emp>> others;
  for (const auto& e : now_selected_) {
    if (!isMe(*e)) others.push_back(e);
  }
  auto parm = lanch_chat_parm_;
  parm->empArray = others;
  parm->convRecord.reset();
  // The picker leaves the portal's stack first, so the chat goes where the
  // picker was.
  auto self = shared_from_this();
  dismissPicker(false);
  if (!conv::LauchChatUtil::getLauchChatUtil().openTalksession(parm)) {
    newChooserOneButtonAlert(util::ui::localized("hint"), util::ui::localized("specialChoose_request_failed"));
  }
}

void NewChooseMemberViewController::createConvWhenTransferMsg() {
  const size_t n = now_selected_.size();
  if (n <= 1) return;
  if (n == 2) {
    new_conv_id_ = std::to_string(now_selected_[1]->emp_id());
    new_conv_title_ = now_selected_[1]->emp_name();
    new_conv_type_ = 0;
    return showForwardAlert();
  }
  new_conv_type_ = 1;
  createConv();
}

void NewChooseMemberViewController::showTransferToGroupTips() { showForwardAlert(); }

void NewChooseMemberViewController::showForwardAlert() {
  auto alert = AlertView::make(util::ui::localized("group_sure_sendTo"), "", this, util::ui::localized("cancel"),
                               {util::ui::localized("confirm")});
  setAlertViewTitleAndMessage(*alert);
  alert->show();
}

void NewChooseMemberViewController::setAlertViewTitleAndMessage(AlertView& alert) const {
  const std::string sureSendTo = util::ui::localized("group_sure_sendTo");
  std::string target;
  if (now_selected_.size() == 2) {
    target = now_selected_[1]->emp_name();
  } else {
    target = util::ui::localized("group_groupChats_d");
    const size_t at = target.find("%d");
    if (at != std::string::npos) target.replace(at, 2, std::to_string(now_selected_.size()));
  }
  alert.title = sureSendTo;
  alert.message = target;
  constexpr int kNewChooserMobileData = 1;
  if (util::imServices()->netType() != kNewChooserMobileData) return;
  // On mobile data the user sees what the files will cost before they go.
  std::string size;
  if (isComeFromFileAssistant) {
    size = getForwardFilesTotalSize();
  } else if (forward_record_ && forward_record_->isFileMsg()) {
    size = StringUtil::getDisplayFileSize(platform::leadingInteger<int>(forward_record_->file_size.get(), 0));
  } else {
    return;
  }
  alert.title = sureSendTo + target;
  alert.message = StringUtil::fillFormat(util::ui::localized("forward_gprs_tips"), {size});
}

std::string NewChooseMemberViewController::getForwardFilesTotalSize() const {
  constexpr int32_t kNewChooserFileExpired = 5;
  int64_t total = 0;
  for (const auto& r : forward_records_array_) {
    if (!r || r->send_flag.get() == kNewChooserFileExpired) continue;
    total += std::max<int64_t>(0, platform::leadingInteger<long long>(r->file_size.get(), 0LL));
  }
  return StringUtil::getDisplayFileSize(total);
}

void NewChooseMemberViewController::createConv() {
  // The existing members join the chosen people: from here on that is the
  // whole member list, the user included. It is kept apart from the chosen
  // list, so that a request that cannot go out leaves the choice (and the
  // existing members, who may not be taken off) as they were for a retry.
  group_members_ = now_selected_;
  for (const auto& e : old_emps_) {
    const int32_t id = e->emp_id();
    if (std::none_of(group_members_.begin(), group_members_.end(), [id](auto& s) { return s->emp_id() == id; })) {
      group_members_.push_back(e);
    }
  }
  auto screens = session::portalScreens();
  // A group name holds at most 48 bytes of UTF-8: the default title of
  // people with long names is cut on a character boundary, so the server
  // can take it (a longer one would be refused as a whole).
  const std::string title = screens->getDefaultTitleAndConvEmpArray(1, group_members_);
  new_conv_title_ = StringUtil::getNewGrpName(title).value_or(title);
  new_conv_id_.clear();
  auto db = OrvixDAO::getDatabase();
  if (auto existing = db ? db->searchConvsationByConvEmps(group_members_) : nullptr) {
    new_conv_id_ = existing->conv_id.get();
    new_conv_title_ = existing->conv_title.get();
    if (existing->last_msg_id.get() != -1) {
      if (type_tag_ == kModeForward) return showTransferToGroupTips();
      if (type_tag_ == kModeAddMembers) return switchToGroup(existing->last_msg_id.get());
      if (type_tag_ != kModeNewChat) return;
      auto chat = conv::chatOpener();
      chat->setTitleStr(new_conv_title_);
      chat->setTalkType(1);
      chat->setConvId(new_conv_id_);
      chat->setConvEmps(group_members_);
      chat->setNeedUpdateTag(true);
      chat->setLast_msg_id(existing->last_msg_id.get());
      return hideAndNotifyOpenTalkSession(chat->page());
    }
  }
  if (!UserTipsUtil::checkNetworkAndUserstatus()) return;
  UserTipsUtil::showLoadingView(util::ui::localized("please_wait"));
  auto c = conn::getConn();
  if (new_conv_id_.empty()) new_conv_id_ = screens->getNewConvIdByNowTime(c ? c->getSCurrentTime() : "0");
  if (!c || !c->createConversationAndNameAndEmps(new_conv_id_, new_conv_title_, group_members_)) {
    KRVLoadingView::currentIndicator().hiddenForcibly(true);
    newChooserOneButtonAlert(util::ui::localized("hint"), util::ui::localized("group_creat_group_fail"));
    return;
  }
  pending_ = Pending::CreateGroup;
}

void NewChooseMemberViewController::handleCmd(const std::string& name, int cmdId) {
  // Whatever the answer, a loading overlay on show goes away.
  KRVLoadingView::currentIndicator().hiddenForcibly(true);
  const bool timeout = name == "TIMEOUT_NOTIFICATION" && cmdId == kCmdTimeout;
  const bool groupAnswer = name == "CONVERSATION_NOTIFICATION" &&
                           (cmdId == kCmdGroupCreated || cmdId == kCmdGroupRefused || cmdId == kCmdGroupTimedOut);
  const bool membersAnswer =
      name == "MODIFYMEBER_NOTIFICATION" && (cmdId == kCmdMembersAdded || cmdId == kCmdMembersRefused);
  if (timeout) {
    // A request without a notification of its own timed out: the alert shows
    // whoever sent it, and ends the wait for the picker's add-members request.
    if (pending_ == Pending::AddMembers) pending_ = Pending::None;
    newChooserOneButtonAlert(util::ui::appName(), util::ui::localized("specialChoose_Communication_timeout"));
    return;
  }
  // Only the answer to the request this picker sent acts here: a group
  // answer while members are being added (or the reverse), or another
  // screen's answer, leaves the picker as it is.
  if (groupAnswer && pending_ != Pending::CreateGroup) return;
  if (membersAnswer && pending_ != Pending::AddMembers) return;
  if (!groupAnswer && !membersAnswer) return;
  pending_ = Pending::None;
  switch (cmdId) {
    case kCmdGroupCreated: groupCreated(); break;
    case kCmdGroupRefused: newChooserOneButtonAlert(util::ui::localized("hint"), util::ui::localized("group_creat_group_fail")); break;
    case kCmdGroupTimedOut:
      newChooserOneButtonAlert(util::ui::localized("hint"), util::ui::localized("group_creat_group_timeout"));
      break;
    case kCmdMembersAdded: membersAdded(); break;
    case kCmdMembersRefused:
      newChooserOneButtonAlert(util::ui::localized("hint"), util::ui::localized("specialChoose_addMember_fail"));
      break;
    default: break;
  }
}

void NewChooseMemberViewController::groupCreated() {
  auto db = OrvixDAO::getDatabase();
  auto c = conn::getConn();
  if (db && !db->searchConversationBy(new_conv_id_)) {
    session::portalScreens()->createConversationAndConvIdAndTitleAndCreateTimeAndConvEmpArrayAndMassTotalEmpCount(
        1, new_conv_id_, new_conv_title_, c ? c->getSCurrentTime() : "0", group_members_, 0);
    db->setGroupCreateFlag(new_conv_id_);
  }
  if (type_tag_ == kModeForward) return showTransferToGroupTips();
  UserDefaults::saveModifyGroupNameFlag(new_conv_id_);
  if (type_tag_ == kModeAddMembers) return switchToGroup(0);
  if (type_tag_ != kModeNewChat) return;
  auto chat = conv::chatOpener();
  chat->setConvId(new_conv_id_);
  chat->setTitleStr(new_conv_title_);
  chat->setTalkType(1);
  chat->setConvEmps(group_members_);
  chat->setNeedUpdateTag(true);
  chat->setLast_msg_id(0);
  hideAndNotifyOpenTalkSession(chat->page());
}

void NewChooseMemberViewController::switchToGroup(int32_t lastMsgId) {
  // The chat the details screen belongs to becomes the group, so what the
  // user types next goes to it; then the details screen shows the group.
  auto chat = conv::chatOpener();
  chat->setConvId(new_conv_id_);
  chat->setTalkType(1);
  chat->setTitleStr(new_conv_title_);
  chat->setConvEmps(group_members_);
  chat->setNeedUpdateTag(true);
  chat->setLast_msg_id(lastMsgId);
  chat->refresh();
  if (auto d = delegete_.lock()) d->membersChanged(new_conv_id_, new_conv_title_, 1, group_members_);
  dismissPicker(true);
}

void NewChooseMemberViewController::membersAdded() {
  auto db = OrvixDAO::getDatabase();
  nlohmann::json rows = nlohmann::json::array();
  std::string names;
  for (const auto& e : now_selected_) {
    rows.push_back({{"conv_id", conv_id_}, {"emp_id", std::to_string(e->emp_id())}});
    names += (names.empty() ? "" : ",") + e->getEmpName();
  }
  if (db) db->addConvEmp(rows);
  auto c = conn::getConn();
  if (!names.empty() && c) {
    const std::string notice = StringUtil::fillFormat(util::ui::localized("specialChoose_invitedMember_toGroup"), {names});
    session::logf("%s,%s", __func__, notice.c_str());
    c->saveGroupNotifyMsgAndMsgAndMsgTime(conv_id_, notice, c->getSCurrentTime());
  }
  session::logf("添加成员成功");
  std::vector<std::shared_ptr<Emp>> members = now_selected_;
  members.insert(members.end(), old_emps_.begin(), old_emps_.end());
  // The group's chat, which opened the details screen, shows the whole
  // member list at once and reloads its records, the notice line among them.
  auto chat = conv::chatOpener();
  if (chat && chat->convId() == conv_id_) {
    chat->setConvEmps(members);
    chat->setNeedUpdateTag(true);
    chat->refresh();
  }
  if (auto d = delegete_.lock()) d->membersChanged(conv_id_, "", 1, members);
  dismissPicker(true);
}

void NewChooseMemberViewController::alertViewClickedButtonAtIndex(AlertView& alert, int index) {
  if (index == 0) session::logf("Cancel Button Pressed");
  if (index != 1) return;
  // Closing the picker below can free it while the alert goes on to tell
  // its delegate of the dismissal: it must no longer point here.
  alert.delegate = nullptr;
  if (forward_record_) {
    // A person never written to gets his chat first, so the copy shows in
    // the conversation list.
    if (new_conv_type_ == 0) {
      conv::talkSessionUtil2::getTalkSessionUtil().createSingleConversationAndTitle(new_conv_id_, new_conv_title_);
    }
    forward_record_->conv_id = new_conv_id_;
    forward_record_->conv_type = new_conv_type_;
    if (isComeFromFileAssistant) {
      for (auto& r : forward_records_array_) {
        if (!r) continue;
        r->conv_id = new_conv_id_;
        r->conv_type = new_conv_type_;
      }
    }
    if (isComeFromChatHistory) {
      ChatHistoryView::forwardFromPicker(forward_record_);
    } else if (onForwardTarget) {
      onForwardTarget(*forward_record_);
    }
  }
  dismissPicker(true);
}

// --- search ---

bool NewChooseMemberViewController::searchBarShouldBeginEditing(SearchBar&) {
  backgroud_button_->hidden = false;
  KRVLoadingView::currentIndicator().ignoreKeyboardEvent = true;
  return true;
}

void NewChooseMemberViewController::searchBarTextDidChange(SearchBar&, const std::string& text) {
  search_str_ = StringUtil::trimString(text);
  if (search_str_.empty()) {
    ++search_generation_;
    is_search_ = false;
    search_results_.clear();
    search_display_->searchResultsTableView().reloadData();
  }
}

void NewChooseMemberViewController::searchBarSearchButtonClicked(SearchBar& bar) {
  if (utf16Length(search_str_) < org::kSearchButtonMinChars) {
    AlertView::make(util::ui::localized("search_tip"), "", nullptr, util::ui::localized("confirm"))->show();
    return;
  }
  bar.endEditing();
  backgroud_button_->hidden = true;
  KRVLoadingView::currentIndicator().setCenterMessage(util::ui::localized("searching"));
  KRVLoadingView::currentIndicator().show();
  searchOrg();
}

void NewChooseMemberViewController::searchOrg() {
  static platform::SerialQueue queue("search org");
  const std::string text = search_str_;
  const uint64_t generation = ++search_generation_;
  std::weak_ptr<ViewController> weak = weak_from_this();
  queue.async([weak, text, generation] {
    auto answer = std::make_shared<org::SearchAnswer>(org::DirectorySearch::shared().firstRows(text, org::kSearchResultLimit));
    platform::RunLoop::main().post([weak, answer, generation] {
      auto self = std::static_pointer_cast<NewChooseMemberViewController>(weak.lock());
      if (!self) return;
      KRVLoadingView::currentIndicator().hiddenForcibly(true);
      if (generation != self->search_generation_) return;
      for (size_t i = 0; i < answer->emps.size(); ++i) {
        answer->emps[i]->setParent_dept_list(i < answer->deptPaths.size() ? answer->deptPaths[i] : "");
      }
      self->search_results_ = answer->emps;
      self->is_search_ = true;
      self->search_display_->searchResultsTableView().reloadData();
      self->search_display_->setSearchResultsTitle(
          self->search_results_.empty() ? util::ui::localized("no_search_result") : "");
    });
  });
}

void NewChooseMemberViewController::searchDisplayControllerWillShowSearchResultsTableView(
    SearchDisplayController& display, TableView&) {
  display.setSearchResultsTitle("");
  bottom_bar_->setFrame(bottom_bar_->frame().offsetBy(0, kWillShowBottomBarDropPoints));
}

void NewChooseMemberViewController::searchDisplayControllerDidShowSearchResultsTableView(SearchDisplayController&,
                                                                                      TableView& results) {
  View* over = results.superview();
  if (!over) return;
  const Rect r = results.frame();
  results.setFrame(Rect(r.minX(), r.minY(), r.width(), std::max(0.0, r.height() - kBottomBarHeight)));
  const Rect b = over->bounds();
  bottom_bar_->setFrame(Rect(0, b.height() - kBottomBarHeight, b.width(), kBottomBarHeight));
  over->addSubview(bottom_bar_);
}

void NewChooseMemberViewController::searchDisplayControllerDidHideSearchResultsTableView(SearchDisplayController&,
                                                                                      TableView&) {
  if (bottom_bar_->superview() == view().get()) return;
  const Rect b = view()->bounds();
  bottom_bar_->setFrame(Rect(0, b.height() - kBottomBarHeight, b.width(), kBottomBarHeight));
  view()->addSubview(bottom_bar_);
}

void NewChooseMemberViewController::searchDisplayControllerDidEndSearch(SearchDisplayController&) {
  is_search_ = false;
  backgroud_button_->hidden = true;
  table_->reloadData();
}

void NewChooseMemberViewController::searchDisplayControllerWillBeginSearch(SearchDisplayController&) {
  SearchBarScreen screen(search_bar_.get());
  UIAdapterUtil::customCancelButton(screen);
}

void NewChooseMemberViewController::searchDisplayControllerWillEndSearch(SearchDisplayController& display) {
  KRVLoadingView::currentIndicator().ignoreKeyboardEvent = false;
  ++search_generation_;
  search_results_.clear();
  display.searchResultsTableView().reloadData();
}
