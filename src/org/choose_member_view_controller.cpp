// The older member picker's screen: its views, each appearance's start, the
// strip of chosen people, and the chat that the confirm button opens.
#include "org/choose_member_view_controller.h"

#include "Conv/chat_opener.h"
#include "org/dept_select_cell.h"
#include "org/emp_select_cell.h"
#include "org/group_select_cell.h"
#include "org/head_picture.h"
#include "org/older_picker_internal.h"
#include "org/org_tunables.h"
#include "org/org_view_controller.h"
#include "platform/notification_center.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/touch.h"
#include "session/conn.h"
#include "session/session_log.h"
#include "session/session_notifications.h"
#include "store/conv/orvix_dao.h"
#include "store/records/emp.h"
#include "util/ui/KRVLoadingView.h"
#include "util/ui/UIAdapterUtil.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;
using namespace org::older_picker;

namespace {

// The bar heights shared by the layout in viewDidLoad and the strip: the search bar takes 40
// points at the top, the confirm bar 45 at the bottom.
constexpr double kChooserSearchBarHeight = 40;
constexpr double kBarHeight = 45;
// One 30-point icon plus a 5-point gap, so the icons of the strip start at 5, 40, 75 and so on.
constexpr double kChooserStripStep = 35;
constexpr double kIconSize = 30;

}  // namespace

// The ORG_NOTIFICATION observer from viewDidLoad captures a bare `this` and lives as long as the
// screen, since viewWillDisappear takes off only the timeout one. It has to go here, or a later
// notice would call into a destroyed picker.
ChooseMemberViewController::~ChooseMemberViewController() {
  session::logf("%s", "-[ChooseMemberViewController dealloc]");
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

namespace {

// The screen's root view, which passes touches on to the picker. It holds the picker weakly
// because the picker owns this view, and a strong pointer back would keep both alive for good.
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

// weak_from_this() needs the picker to be held by a shared_ptr already. Otherwise the root view's
// lock() yields null and a touch no longer ends the editing.
void ChooseMemberViewController::loadView() {
  auto root = std::make_shared<ChooserRootView>(Screen::bounds(), weak_from_this());
  root->backgroundColor = Color::white();
  setView(root);
}

void ChooseMemberViewController::touchesBegan() {
  // The root view exists before viewDidLoad makes the search bar, hence the null check.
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
  // What is left for the table between the two bars. In a view 568 points high this is 483: the
  // table runs from 40 to 523, the scroll view around it from 0 to 523, and the confirm bar starts
  // at 523.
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
  // Makes the factory for the two kinds of person cell. The tap recogniser is attached where the
  // cell is made, so reuse doesn't add a second one, and the person's id is read from the label at
  // the moment of the tap, so a reused cell opens whoever it shows then. `logo` stays a bare
  // pointer because the view owns the recogniser that captures it.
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
        // The row is read when the button is pressed, not when the cell is made, so a reused cell
        // must have its `row` updated. The bare pointer avoids a cycle, as the cell owns the
        // button that owns this closure.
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
  // Notices with a command other than 29 are ignored. For 29 the directory's marks are cleared and
  // both row lists rebuilt before the table reloads, because the table reads its rows from them.
  // With no directory the employee list is simply empty.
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
  // The button starts where the 260-point strip ends, and 7.5 points above and below centre its 30
  // points in the 45-point bar.
  add_button_ = std::make_shared<Button>(ButtonType::Custom, Rect(kStripWidthPoints, 7.5, 50, 30));
  add_button_->setBackgroundImage(org::pictureOr("Button_exit_ico", Color::rgb255(63, 141, 226), Size{50, 30}));
  add_button_->setTitle(util::ui::localized("confirm"));
  add_button_->titleLabel().font = Font::boldSystemFont(14);
  // Nobody is chosen yet; bottomScrollviewShow enables the button once the choice has someone in
  // it.
  add_button_->setEnabled(false);
  add_button_->addTarget([this](Control&) { addButtonPressed(); }, kTouchUpInside, this);
  bottom_bar_->addSubview(add_button_);
  bottom_scrollview_ = std::make_shared<ScrollView>(Rect(0, 0, kStripWidthPoints, kBarHeight));
  bottom_scrollview_->scrollsToTop = false;
  bottom_bar_->addSubview(bottom_scrollview_);
  view()->addSubview(bottom_bar_);
}

void ChooseMemberViewController::viewWillAppear(bool /*animated*/) {
  // Only leaving by cancel or confirm sets this flag again. Leaving for a person's page keeps it
  // false, so viewWillDisappear leaves the marks alone.
  need_unselect_emp_ = false;
  auto c = conn::getConn();
  // The limit is read afresh at each appearance. No connection, or a limit of zero or less, falls
  // back to the default.
  max_group_num_ = c ? c->maxGroupMember.load() : org::kDefaultMaxGroupMembers;
  if (max_group_num_ <= 0) max_group_num_ = org::kDefaultMaxGroupMembers;
  auto& center = platform::NotificationCenter::defaultCenter();
  // Removing first keeps a single timeout observer even if the screen appears twice without
  // disappearing in between.
  center.removeObserver(this, "TIMEOUT_NOTIFICATION");
  center.addObserver(this, "TIMEOUT_NOTIFICATION", [this](const platform::Notification& n) {
    if (auto notice = session::imNotificationOf(n.object)) handleCmd(notice->cmdId);
  });
  // Coming back from a person's page keeps the choice, the search and the open rows. The flag
  // serves for one return only; the limit and the timeout observer above are renewed in either
  // case.
  if (is_detail_action_) {
    is_detail_action_ = false;
    return;
  }
  is_search_ = false;
  old_emps_.clear();
  now_selected_.clear();
  auto db = OrvixDAO::getDatabase();
  // The user joins as an existing member only with a nonzero id and a record in the database;
  // otherwise the list stays empty. With a limit of 80 the log below then gives 79 or 80.
  if (auto me = db ? db->getEmpInfo(std::to_string(chooserUserIdNumber())) : nullptr; me && chooserUserIdNumber() != 0) {
    old_emps_.push_back(me);
  }
  old_emp_dic_.clear();
  // Keyed by the decimal id, the form in which isExisting looks people up.
  for (const auto& e : old_emps_) old_emp_dic_[std::to_string(e->emp_id())] = e;
  session::logf("本次选中的最多人数为%d", max_group_num_ - static_cast<int>(old_emps_.size()));
  employee_array_ = directory_ ? directory_->getAllEmpInfoArray() : store::EmpList{};
  loadTypeRows();
  getRootItem();
  table_->reloadData();
  bottomScrollviewShow();
}

void ChooseMemberViewController::viewWillDisappear(bool /*animated*/) {
  // Runs for cancel and for a confirm that went through. The marks belong to the directory, not to
  // this screen, so they would otherwise outlast it.
  if (need_unselect_emp_ && directory_) {
    directory_->setAllEmpNotSelect();
    directory_->setAllDeptsNotSelect();
  }
  search_bar_->endEditing();
  platform::NotificationCenter::defaultCenter().removeObserver(this, "TIMEOUT_NOTIFICATION");
}

// --- the strip and confirming ---

void ChooseMemberViewController::bottomScrollviewShow() {
  // The pointers are gathered first because removeFromSuperview changes the list of subviews being
  // walked.
  std::vector<View*> old;
  for (auto& sub : bottom_scrollview_->subviews()) old.push_back(sub.get());
  for (View* v : old) v->removeFromSuperview();
  const std::vector<std::shared_ptr<Emp>> chosen = now_selected_;
  const size_t n = chosen.size();
  const std::string confirm = util::ui::localized("confirm");
  add_button_->setEnabled(n > 0);
  // Three chosen people give the localized word followed by "(3)". Beyond 80 the font drops from
  // 12 to 9 to make room for the number.
  add_button_->setTitle(n == 0 ? confirm : confirm + "(" + std::to_string(n) + ")");
  add_button_->titleLabel().font = Font::boldSystemFont(n > 80 ? 9 : 12);
  // Three people give 45 + 35 * 2 = 115 points: the last icon runs from 75 to 105, leaving 10
  // after it. The empty case is set apart because n - 1 would wrap around on an unsigned zero.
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
    // The closure keeps a position in now_selected_, not a person, so the strip must be rebuilt
    // after each change of the choice or a tap would hit the wrong one.
    button->addTarget([this, i](Control&) { iconbuttonAction(i); }, kTouchUpInside, this);
    // The name sits just under the icon: 3 + 30 + 9 = 42 points, within the bar's 45.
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
  // Lines up the end of the row with the strip's right edge, so the latest person is in view. Ten
  // people make 360 points and an offset of 100; three make 115 and an offset of -145.
  bottom_scrollview_->setContentOffset(Point{width - bottom_scrollview_->frame().width(), 0}, false);
}

void ChooseMemberViewController::backButtonPressed() {
  // Set before the pop, since viewWillDisappear reads it on the way out.
  need_unselect_emp_ = true;
  if (NavigationController* nav = navigationController()) nav->popViewControllerAnimated(true);
}

void ChooseMemberViewController::addButtonPressed() {
  if (now_selected_.empty()) return;
  // Assumes the chat will open. The two refusals below take it back, because the screen then stays
  // and its marks must survive.
  need_unselect_emp_ = true;
  search_bar_->textField().endEditing();
  std::vector<std::shared_ptr<Emp>> members = now_selected_;
  std::string title;
  std::string convId;
  int32_t talkType = 0;
  // Counts the chosen people only, not the existing member added to `members` later. One person
  // gives talk type 0 with that person's id as the conversation id; several give type 1 with an
  // empty id, after the two checks.
  if (now_selected_.size() == 1) {
    title = now_selected_[0]->emp_name();
    convId = std::to_string(now_selected_[0]->emp_id());
  } else {
    if (needShowAlert()) {
      need_unselect_emp_ = false;
      return;
    }
    // Filling the group exactly is allowed; only a larger choice is refused.
    if (now_selected_.size() > roomLeft()) {
      need_unselect_emp_ = false;
      showGroupNumExceedAlert();
      return;
    }
    title = util::ui::localized("specialChoose_multi_session");
    talkType = 1;
  }
  members.insert(members.end(), old_emps_.begin(), old_emps_.end());
  // The chat is made once and reused by later confirmations, so each field is set every time. The
  // empty id for a group, for instance, replaces the id left by an earlier single chat.
  if (!talk_session_) talk_session_ = conv::makeChat();
  talk_session_->setTitleStr(title);
  talk_session_->setTalkType(talkType);
  talk_session_->setConvEmps(members);
  talk_session_->setConvId(convId);
  talk_session_->setNeedUpdateTag(true);
  if (NavigationController* nav = navigationController()) nav->pushViewController(talk_session_->page(), true);
}

// Any command takes the loading indicator away, but only 0 brings up the timeout alert.
void ChooseMemberViewController::handleCmd(int cmdId) {
  KRVLoadingView::currentIndicator().hiddenForcibly(true);
  if (cmdId == 0) chooserOneButtonAlert(util::ui::localized("specialChoose_Communication_timeout"));
}

void ChooseMemberViewController::openPersonInfo(const std::string& empId) {
  // Set before the page opens so that the next viewWillAppear keeps the choice.
  is_detail_action_ = true;
  // The stack's depth shows whether a page was pushed: from 2 to 3 keeps the flag, still 2 clears
  // it. A flag left set would make the next ordinary appearance skip its fresh start.
  const size_t depth = navigationController() ? navigationController()->viewControllers().size() : 0;
  OrgViewController::openUserInfoByIdAndCurController(empId, *this);
  // Nothing opened (the user's own id, a hidden person): nothing to keep.
  if (!navigationController() || navigationController()->viewControllers().size() == depth) is_detail_action_ = false;
}
