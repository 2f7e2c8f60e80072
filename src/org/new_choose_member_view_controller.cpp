// The member picker's screen: its views and observers, the start of each
// appearance, and the strip of chosen people along the bottom.
#include "org/new_choose_member_view_controller.h"

#include "Conv/list/new_group_cell.h"
#include "org/head_picture.h"
#include "org/member_picker_internal.h"
#include "org/new_dept_select_cell.h"
#include "org/new_emp_select_cell.h"
#include "org/org_tunables.h"
#include "platform/checked_numbers.h"
#include "platform/notification_center.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "session/conn.h"
#include "session/session_log.h"
#include "session/session_notifications.h"
#include "store/conv/orvix_dao.h"
#include "store/records/dept.h"
#include "store/records/emp.h"
#include "util/ui/UIAdapterUtil.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;
using namespace org::member_picker;

namespace {

constexpr double kNewChooserSearchBarHeight = 44;
constexpr double kStripWidth = 260;
constexpr double kNewChooserStripStep = 45;

}  // namespace

NewChooseMemberViewController::~NewChooseMemberViewController() {
  // The observers registered in viewDidLoad() capture this, so they have to go before the object
  // does; a later notification would otherwise call into a destroyed picker.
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
  // The picker is data source and delegate of both the tree and the results table. The table
  // methods tell them apart with isResults(), which compares the table's address with table_.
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
  // A status change redraws the tree only below the root, when the last path entry is a real
  // department. With fewer than two path entries, or another kind of entry last, the notice is
  // ignored.
  center.addObserver(this, "EMP_STATUS_CHANGE_NOTIFICATION", [this](const platform::Notification&) {
    if (dept_nav_array_.size() < 2) return;
    const auto* d = org::asDept(dept_nav_array_.back());
    if (d && (*d)->dept_type == org::kRealDept) table_->reloadData();
  });
  center.addObserver(this, "NEW_CONVERSATION_NOTIFICATION", [this](const platform::Notification& n) {
    auto notice = session::imNotificationOf(n.object);
    if (!notice || !notice->info.is_object() || !notice->info.contains("emp_id")) return;
    const auto& v = notice->info["emp_id"];
    // The id may arrive as a JSON number or as text, and both are accepted; any other type gives
    // 0.
    const int32_t id = v.is_number_integer() ? v.get<int32_t>() : v.is_string() ? platform::leadingInteger<int>(v.get<std::string>(), 0) : 0;
    processNewConvNotification(notice->cmdId, id);
  });
  // These three notifications share one handler. Command ids alone don't say which notification
  // brought them, so the name goes along; n is captured by value because the observer outlives the
  // loop.
  for (const char* name : {"TIMEOUT_NOTIFICATION", "CONVERSATION_NOTIFICATION", "MODIFYMEBER_NOTIFICATION"}) {
    std::string n = name;
    center.addObserver(this, n, [this, n](const platform::Notification& note) {
      auto notice = session::imNotificationOf(note.object);
      if (notice) handleCmd(n, notice->cmdId);
    });
  }

  // A path given earlier through setDeptNavArray() is kept. Without one the path starts at the
  // root, so it has at least one entry before the path bar and the first listing need it.
  if (dept_nav_array_.empty()) dept_nav_array_.emplace_back(org::makeRootDept());
  path_bar_ = std::make_shared<org::PathBar>(Rect(0, tableFrame.minY(), org::kPathBarWidthPoints, tableFrame.height()),
                                             [this](size_t i) { goToLevel(i); });
  path_bar_->autoresizingMask = kFlexibleHeight;
  view()->addSubview(path_bar_);
  addBottomBar();

  // This button covers exactly the table's frame and is added last, so it lies above the table and
  // the path bar. It has to start hidden, or it would take the taps meant for the rows.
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
  // Nobody is shown as chosen yet; bottomScrollviewShow() enables the button once the chosen list
  // has an entry.
  add_button_->setEnabled(false);
  add_button_->addTarget([this](Control&) { addButtonPressed(); }, kTouchUpInside, this);
  bottom_bar_->addSubview(add_button_);
  // On a bar 320 points wide the confirm button begins at 320 - 60 = 260, just where the strip
  // ends.
  bottom_scrollview_ = std::make_shared<ScrollView>(Rect(0, 0, kStripWidth, kBottomBarHeight));
  bottom_bar_->addSubview(bottom_scrollview_);
  view()->addSubview(bottom_bar_);
}

// Handles two kinds of appearance. A return marked by is_detail_action_ keeps the choice and the
// list; any other appearance rebuilds the chosen and existing members from the mode, then the
// list, then the strip. The search state and the size limit are refreshed in both cases.
void NewChooseMemberViewController::viewWillAppear(bool /*animated*/) {
  // Undoes what viewWillDisappear() did to the search layer, and hides the navigation bar again,
  // without animation, while the search is still active.
  if (search_display_->isActive()) {
    org::setSearchLayerHidden(*search_bar_, false);
    if (navigationController()) navigationController()->setNavigationBarHidden(true, false);
  }
  // The limit is read again on each appearance. Without a connection the earlier value stays, and
  // a zero or negative one is replaced by the default, since it would leave no room for anybody.
  if (auto c = conn::getConn()) max_group_num_ = c->maxGroupMember.load();
  if (max_group_num_ <= 0) max_group_num_ = org::kDefaultMaxGroupMembers;
  // The strip shows its newest pictures again, however it was scrolled.
  bottom_scrollview_->setContentOffset(bottom_offset_, false);
  if (is_detail_action_) {
    // The flag lasts for one appearance: unless it is set again, the next one starts afresh.
    is_detail_action_ = false;
    return;
  }
  // A new appearance starts from the mode's choice: no marks are left from
  // an earlier one.
  for (auto& e : now_selected_) e->isSelected = false;
  // The loop above needs now_selected_ to reach the chosen records, so the list may be emptied
  // only after it. This call covers the marks on the records held by the directory.
  if (auto dir = session::connDirectory()) dir->setAllEmpNotSelect();
  now_selected_.clear();
  old_emps_.clear();
  auto db = OrvixDAO::getDatabase();
  auto me = db ? db->getEmpInfo(std::to_string(newChooserUserIdNumber())) : nullptr;
  // When adding members, the existing ones come from the delegate and the chosen list starts
  // empty; if the delegate is gone, there are no existing members. In the other modes the user is
  // the first entry, provided the database has his record.
  if (type_tag_ == kModeAddMembers) {
    if (auto d = delegete_.lock()) old_emps_ = d->dataArray();
  } else {
    if (me) now_selected_.push_back(me);
    if (type_tag_ == kModeLaunch) {
      for (const auto& e : launch_emps_) {
        // The user was put in above, so he is skipped here; otherwise he could stand in the list
        // twice and use up two places of the limit.
        if (e && !isMe(*e)) now_selected_.push_back(e);
      }
    }
  }
  old_emp_dic_.clear();
  // Indexes the existing members by their id as text. Should an id occur twice, the later record
  // replaces the earlier one here, while old_emps_ keeps both.
  for (const auto& e : old_emps_) old_emp_dic_[std::to_string(e->emp_id())] = e;
  // Existing members use up part of the limit: with a limit of 80 and 12 members, the log shows
  // 68. In the modes without existing members it shows the full limit.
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
  // Only the layer is hidden; the search stays active, which is how viewWillAppear() knows to
  // bring it back.
  if (search_display_->isActive()) org::setSearchLayerHidden(*search_bar_, true);
}

// Rebuilds the whole strip and the confirm button from now_selected_. It has to run after every
// change of that list, because each picture's action holds a position in it.
void NewChooseMemberViewController::bottomScrollviewShow() {
  // The children are collected first because removing a view changes the very list being walked.
  std::vector<View*> old;
  for (auto& sub : bottom_scrollview_->subviews()) old.push_back(sub.get());
  for (View* v : old) v->removeFromSuperview();
  const size_t n = now_selected_.size();
  const std::string confirm = util::ui::localized("confirm");
  add_button_->setEnabled(n >= 1);
  // The title carries the count only when somebody is chosen: three people give the localised word
  // followed by "(3)". From 81 people on, the font drops from 12 to 9.
  add_button_->setTitle(n == 0 ? confirm : confirm + "(" + std::to_string(n) + ")");
  add_button_->titleLabel().font = Font::boldSystemFont(n > 80 ? 9 : 12);
  auto container = std::make_shared<View>(Rect(0, 0, kNewChooserStripStep * static_cast<double>(n), kBottomBarHeight));
  for (size_t i = 0; i < n; ++i) {
    const auto& emp = now_selected_[i];
    // Pictures stand 45 points apart after a margin of 5: the third, index 2, starts at 5 + 90 =
    // 95 and ends at 129.5, leaving 10.5 points before the next at 140.
    auto button = std::make_shared<Button>(ButtonType::Custom, Rect(5 + kNewChooserStripStep * static_cast<double>(i), 3, 34.5, 46));
    button->tag = static_cast<int>(i);
    button->setBackgroundImage(org::pickerHeadPicture(*emp));
    button->accessibilityLabel = emp->emp_name();
    button->addTarget([this, i](Control&) { iconbuttonAction(i); }, kTouchUpInside, this);
    auto name = std::make_shared<Label>(Rect(-1, 44, 37, 19));
    name->text = emp->emp_name();
    name->textAlignment = TextAlignment::Center;
    name->font = Font::boldSystemFont(12);
    // The name overlaps the picture's lower edge; without interaction it lets a tap there go to
    // the button.
    name->userInteractionEnabled = false;
    button->addSubview(name);
    container->addSubview(button);
  }
  bottom_scrollview_->addSubview(container);
  bottom_scrollview_->setContentSize(Size{kNewChooserStripStep * static_cast<double>(n), kBottomBarHeight});
  // Scrolls so that the content's right end meets the strip's: eight people make 8 * 45 = 360
  // points, and 360 - 260 gives an offset of 100. The value is kept because viewWillAppear() and
  // viewWillDisappear() go back to it.
  bottom_offset_ = Point{kNewChooserStripStep * static_cast<double>(n) - kStripWidth, 0};
  bottom_scrollview_->setContentOffset(bottom_offset_, false);
}
