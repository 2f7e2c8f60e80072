// The profile card of another employee: its rows, the full details asked
// for as it shows, the common-contact star and the send button.
#include "org/user_info_view_controller.h"

#include <algorithm>
#include <functional>

#include "Conv/chat_opener.h"
#include "org/directory_tree.h"
#include "org/my_cell.h"
#include "org/new_org_view_controller.h"
#include "org/user_info_internal.h"
#include "platform/checked_numbers.h"
#include "platform/notification_center.h"
#include "platform/ui/button.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/text_measurer.h"
#include "session/conn.h"
#include "session/roaming/user_data_conn.h"
#include "session/session_log.h"
#include "session/session_notifications.h"
#include "store/conv/orvix_dao.h"
#include "store/records/emp.h"
#include "store/side/robot_dao.h"
#include "store/side/user_data_dao.h"
#include "util/LanUtil.h"
#include "util/StringUtil.h"
#include "util/ui/ImageUtil.h"
#include "util/ui/KRVLoadingView.h"
#include "util/ui/UIAdapterUtil.h"
#include "util/ui/UserTipsUtil.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;
using namespace org::user_info;

namespace {

// Continue kKeyTag and kValueTag, 1 and 2. The four must differ, because a reused cell finds its
// parts by tag.
constexpr int kIconTag = 3, kSmsIconTag = 4;
// Arguments of the star request: kCommonEmps is the data type, kAdd and kRemove the update type,
// so the shared value 1 does not clash.
constexpr int kCommonEmps = 1, kAdd = 1, kRemove = 2;

}  // namespace

// Measures a value at 15 points in a box 200 wide. A text 18 high gives the minimum of 45, one 60
// high gives 70. The row height and the label frame both come from here and so agree.
Size UserInfoViewController::configCellSize(const std::string& text) {
  if (text.empty()) return Size{200, 45};
  Size size = TextMeasurer::current().boundingSize(text, Font::systemFont(15), Size{200, 300}, LineBreakMode::WordWrap);
  size.height = size.height < 45 ? 45 : size.height + 10;
  return size;
}

// The observers capture a plain `this`, so they must be gone before the card is.
UserInfoViewController::~UserInfoViewController() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  // The overwrite question may outlive the card on the screen.
  if (repeat_alert_) repeat_alert_->delegate = nullptr;
  // Drops the view shared by the cards; the next callNumber makes a new one.
  sharedDialingWebView().reset();
}

// Keeps a copy, because refreshData blanks fields in emp_ and the caller's record must not lose
// them.
void UserInfoViewController::setEmp(std::shared_ptr<Emp> emp) {
  emp_ = emp ? std::make_shared<Emp>(*emp) : nullptr;
}

// Builds the table and button bar, then registers the observers, and loads last, since refreshData
// needs person_table_.
void UserInfoViewController::viewDidLoad() {
  UIAdapterUtil::setBackGroundColorOfController(*this);
  setTitle(util::ui::localized("personInfo_details"));
  UIAdapterUtil::processController(*this);
  UIAdapterUtil::setLeftButtonItemWithTitleAndTargetAndSelector("", *this, [this] { backButtonPressed(); });
  const Rect b = view()->bounds();
  // The bottom 55 points are left to the button bar; the resizing masks keep that split when the
  // view changes size.
  person_table_ = std::make_shared<TableView>(Rect(0, 0, b.width(), b.height() - 55), TableViewStyle::Grouped);
  person_table_->autoresizingMask = kFlexibleWidth | kFlexibleHeight;
  person_table_->backgroundColor = Color::clear();
  person_table_->showsVerticalScrollIndicator = false;
  person_table_->setDataSource(this);
  person_table_->setDelegate(this);
  view()->addSubview(person_table_);

  auto bar = std::make_shared<View>(Rect(0, b.height() - 55, b.width(), 55));
  bar->autoresizingMask = kFlexibleTopMargin | kFlexibleWidth;
  bar->backgroundColor = Color::rgb255(244, 246, 249);
  // Width of one button. On a view 320 wide it is 141.5: the left button runs from 7 to 148.5, the
  // right one from 168.5 to 310.
  const double w = b.width() / 2 - 18.5;
  auto makeButton = [&](Rect frame, Rect labelFrame, const char* picture, const char* icon, const char* key,
                        std::function<void()> action) {
    auto button = std::make_shared<Button>(ButtonType::Custom, frame);
    button->setBackgroundImage(org::pictureOr(picture, Color::rgb255(63, 141, 226), frame.size));
    button->setBackgroundImage(org::pictureOr(std::string(picture) + "_press", Color::rgb255(45, 110, 190), frame.size),
                               kStateHighlighted);
    button->cornerRadius = 4.8;
    button->clipsToBounds = true;
    auto iconView = std::make_shared<ImageView>(org::pictureOr(icon, Color::white(0.35), Size{27, 27}));
    iconView->setFrame(Rect(8, 7, 27, 27));
    // Icon and label lie on top of the button, so they must let touches through to it.
    iconView->userInteractionEnabled = false;
    button->addSubview(iconView);
    auto label = std::make_shared<Label>(labelFrame);
    label->text = util::ui::localized(key);
    label->font = Font::systemFont(16.6);
    label->textColor = Color::white();
    label->textAlignment = TextAlignment::Center;
    label->adjustsFontSizeToFitWidth = true;
    label->userInteractionEnabled = false;
    button->addSubview(label);
    button->accessibilityLabel = label->text;
    button->addTarget([action](Control&) { action(); }, kTouchUpInside, this);
    bar->addSubview(button);
  };
  // The Chinese title gets a fixed width of 96; other languages get what the button has left, and
  // the font shrinks if that is too little.
  const Rect sendLabel = LanUtil::isChinese() ? Rect(35, 7, 96, 27) : Rect(36, 7, w - 40, 27);
  makeButton(Rect(7, 7, w, 41), sendLabel, "sendMsg_button", "icon_message", "personinfo_send",
             [this] { sendButtonPressed(); });
  makeButton(Rect(b.width() / 2 + 8.5, 7, w, 41), Rect(35, 7, w - 36, 27), "addPerson_button", "icon_people",
             "personinfo_save_to_contacts", [this] { savePersonBtnClick(); });
  view()->addSubview(bar);

  auto& center = platform::NotificationCenter::defaultCenter();
  for (const char* name : {"GETUSERINFO_NOTIFICATION", "UPDATE_USER_DATA_NOTIFICATION"}) {
    std::string n = name;
    center.addObserver(this, n, [this, n](const platform::Notification& note) {
      // A notification whose object is no IM notice is ignored.
      auto notice = session::imNotificationOf(note.object);
      if (!notice) return;
      int empId = 0;
      if (notice->info.is_object() && notice->info.contains("EMP_ID")) {
        const auto& v = notice->info["EMP_ID"];
        // The id may arrive as a number or as text; anything else becomes 0.
        empId = v.is_number() ? platform::jsonInteger<int>(v, 0) : v.is_string() ? platform::leadingInteger<int>(v.get<std::string>(), 0) : 0;
      }
      handleCmd(n, notice->cmdId, empId);
    });
  }
  if (emp_) {
    auto robots = RobotDAO::getDatabase();
    // Decided once, here; rows() relies on it for the card's whole life, also after the employee
    // record is replaced.
    is_robot_ = robots && robots->isRobotUser(emp_->emp_id());
  }
  refreshData();
}

void UserInfoViewController::backButtonPressed() {
  if (navigationController()) navigationController()->popViewControllerAnimated(true);
}

// Blanks the restricted fields in the card's own copy instead of while drawing, so that calls,
// texts, mail and the saved contact find them empty too. It must run after a new record is set, as
// handleCmd does.
void UserInfoViewController::refreshData() {
  if (!emp_) return;
  if (emp_->permission && emp_->permission->isHidePartInfo()) {
    emp_->setEmp_mobile("");
    emp_->setEmp_mail("");
    emp_->setEmp_hometel("");
    emp_->setEmp_emergencytel("");
    emp_->setTitleName("");
    emp_->setEmp_tel("");
  }
  person_table_->reloadData();
}

void UserInfoViewController::viewWillAppear(bool /*animated*/) {
  // A search display over the screen below hides the bar; the card has it.
  if (navigationController()) navigationController()->setNavigationBarHidden(false, false);
}

// Makes the card the current status source before asking for the status, as statusView names the
// employee concerned. The full details are requested after that.
void UserInfoViewController::viewDidAppear(bool /*animated*/) {
  if (auto sc = StatusConn::getConn()) {
    sc->setCurViewController(std::dynamic_pointer_cast<StatusViewSource>(shared_from_this()));
    sc->getStatus();
  }
  getEmpInfo();
}

StatusView UserInfoViewController::statusView() const {
  StatusView view;
  view.kind = StatusView::Kind::UserInfo;
  view.empId = emp_ ? emp_->emp_id() : 0;
  return view;
}

// Asks for nothing when the details are already there, or when refreshData would blank them
// anyway.
void UserInfoViewController::getEmpInfo() {
  if (!emp_ || emp_->info_flag || (emp_->permission && emp_->permission->isHidePartInfo())) return;
  session::logf("-[UserInfoViewController getEmpInfo] %d", emp_->emp_id());
  auto c = conn::getConn();
  if (c && c->getUserInfo(emp_->emp_id())) {
    // Set once the request has been accepted; a request that was not sent leaves no indicator
    // waiting.
    waiting_info_ = true;
    UserTipsUtil::showLoadingView(util::ui::localized("loading"));
  }
}

void UserInfoViewController::viewWillDisappear(bool /*animated*/) {
  // A card that leaves while it waits takes its indicator with it, so the
  // indicator does not hold the touches of the screens below.
  if (waiting_info_ || waiting_star_answer_) KRVLoadingView::currentIndicator().hiddenForcibly(true);
  // A late details answer is now ignored by handleCmd. The star's flag stays set, so the result of
  // a star request is still stored if it arrives while the card exists.
  waiting_info_ = false;
  // The next screen may have registered itself already, so the source is cleared only while it is
  // still this card.
  if (auto sc = StatusConn::getConn(); sc && sc->curViewController().get() == this) sc->setCurViewController({});
}

// Takes both notifications. For details, 25 is success, 26 failure and 27 timeout; for the star,
// 200, 201 and 202 mean the same. An answer is accepted only while the matching waiting flag is
// set.
void UserInfoViewController::handleCmd(const std::string& name, int cmdId, int empId) {
  if (!emp_) return;
  // The loading indicator is shared: only the answer this card waits for
  // takes it away, never one meant for another screen.
  if (name == "GETUSERINFO_NOTIFICATION") {
    // Success must name this employee: with the card on 12, a 25 for 34 is passed over and the
    // wait goes on. Failure and timeout are taken without comparing the id.
    const bool ours = waiting_info_ && (cmdId == 26 || cmdId == 27 || (cmdId == 25 && empId == emp_->emp_id()));
    if (!ours) return;
    KRVLoadingView::currentIndicator().hiddenForcibly(true);
    waiting_info_ = false;
    if (cmdId == 25 && empId == emp_->emp_id()) {
      auto db = OrvixDAO::getDatabase();
      // The notice carries just the id; the record itself is read from the database. If that
      // yields nothing, the old one stays.
      if (auto fresh = db ? db->getEmpInfo(std::to_string(empId)) : nullptr) setEmp(fresh);
      refreshData();
    } else if (cmdId == 26) {
      UserTipsUtil::showAlert(util::ui::localized("personinfo_get_user_info_fail"));
    } else if (cmdId == 27) {
      UserTipsUtil::showAlert(util::ui::localized("personinfo_get_user_info_timeout"));
    }
    return;
  }
  // Only the answer to this card's own star request.
  if (!waiting_star_answer_ || (cmdId != 200 && cmdId != 201 && cmdId != 202)) return;
  KRVLoadingView::currentIndicator().hiddenForcibly(true);
  waiting_star_answer_ = false;
  auto user = UserDataDAO::getDatabase();
  if (cmdId == 200 && user) {
    std::string key;
    // The answer does not say whether it was for adding or removing, so the state remembered at
    // the tap decides.
    if (!was_common_) {
      user->addCommonEmpAndIsDefault(nlohmann::json::array({emp_->emp_id()}), false);
      key = "personinfo_get_add_someone_as_common_emp_success";
    } else {
      user->removeCommonEmp(emp_->emp_id());
      key = "personinfo_remove_someone_from_common_emp";
    }
    UserTipsUtil::showAlertAutoDimiss(StringUtil::fillFormat(util::ui::localized(key), {emp_->emp_name()}), true);
    // Reloading makes a new head cell, and with it a star drawn from the changed data.
    person_table_->reloadData();
    // Posted after the change is stored, so an observer that reads the common contacts finds the
    // new state.
    session::postImNotification("ORG_NOTIFICATION", 28);
  } else if (cmdId == 201) {
    UserTipsUtil::showAlertAutoDimiss(util::ui::localized("personinfo_get_add_someone_as_common_emp_fail"), true);
  } else if (cmdId == 202) {
    UserTipsUtil::showAlertAutoDimiss(util::ui::localized("personinfo_get_add_someone_as_common_emp_timeout"), true);
  }
}

// Built anew from emp_ on each call; count, height, cell and tap all index this list, so its order
// is defined in one place. Rows marked false at the end are not measured and stay 45 high.
std::vector<UserInfoViewController::Row> UserInfoViewController::rows() const {
  using A = Row::Action;
  if (!emp_) return {};
  if (is_robot_) {
    // A robot has no position or department row, and its address field serves as the introduction.
    return {{"personInfo_introduce", emp_->empAddress()}, {"personInfo_home_tel", emp_->emp_tel(), A::Call},
            {"personInfo_mobile", emp_->emp_mobile(), A::Mobile, false}, {"personInfo_Fax", emp_->empFax(), A::None, false},
            {"personInfo_Email", emp_->emp_mail(), A::None}};
  }
  return {{"personInfo_position", emp_->titleName()},
          {"personInfo_department", emp_->deptName()},
          {"personInfo_home_tel", emp_->emp_tel(), A::Call},
          {"personInfo_mobile", emp_->emp_mobile(), A::Mobile, false},
          {"personInfo_Fax", emp_->empFax(), A::None, false},
          {"personInfo_Email", emp_->emp_mail(), A::None},
          {"personInfo_address", emp_->empAddress()}};
}

// Section 0 is the head with portrait, name and star; the values follow in the next one.
int UserInfoViewController::tableViewNumberOfRowsInSection(TableView&, int section) {
  return section == 0 ? 1 : static_cast<int>(rows().size());
}

double UserInfoViewController::tableViewHeightForRowAtIndexPath(TableView&, IndexPath ip) {
  if (ip.section == 0) return 86;
  auto r = rows();
  // A row beyond the list gets the plain height instead of reading past the end.
  if (static_cast<size_t>(ip.row) >= r.size()) return 45;
  const Row& row = r[static_cast<size_t>(ip.row)];
  return row.measured ? configCellSize(row.value).height : 45;
}

// The head cell is made new on each request, while the value cells are reused. The head reads emp_
// directly and so needs an employee.
TableViewCellPtr UserInfoViewController::tableViewCellForRowAtIndexPath(TableView& table, IndexPath ip) {
  if (ip.section == 0) {
    auto cell = std::make_shared<myCell>();
    cell->setFrame(Rect(0, 0, table.bounds().width(), 86));
    cell->accessoryType = TableViewCellAccessoryType::None;
    cell->selectionStyle = TableViewCellSelectionStyle::None;
    AvatarEmp a;
    a.emp_id = emp_->emp_id();
    a.emp_logo = emp_->emp_logo();
    a.emp_sex = emp_->emp_sex;
    cell->iconView->image = ImageUtil::getOnlineEmpLogo(a);
    cell->iconView->accessibilityLabel = "portrait";
    cell->iconView->userInteractionEnabled = true;
    cell->iconView->addGestureRecognizer(
        std::make_shared<TapGestureRecognizer>([this](GestureRecognizer&) { showbigimage(); }));
    cell->nameLable->text = emp_->emp_name();
    configNameAndSex(*cell, *cell->nameLable);
    cell->deptLable->text = emp_->empCode;
    // Replaces the pointer to an earlier head's star, so refreshStar draws on the newest one.
    star_ = std::make_shared<ImageView>(Rect(table.bounds().width() - 55, 23, 40, 40));
    star_->userInteractionEnabled = true;
    star_->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([this](GestureRecognizer&) { addButtonPressed(); }));
    refreshStar();
    cell->contentView().addSubview(star_);
    return cell;
  }
  // The parts are created once per cell. Everything that depends on the row is set below, since a
  // reused cell still holds another row's text, colour and icons.
  auto cell = table.dequeueReusableCellWithIdentifier(kValueCellId);
  if (!cell) {
    cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, kValueCellId);
    cell->setFrame(Rect(0, 0, table.bounds().width(), 45));
    auto key = std::make_shared<Label>(Rect(15, 2.5, 50, 40));
    key->tag = kKeyTag;
    key->textColor = Color::gray();
    key->font = Font::systemFont(15);
    cell->contentView().addSubview(key);
    auto value = std::make_shared<Label>(Rect(77, 2, 200, 40));
    value->tag = kValueTag;
    value->numberOfLines = 0;
    value->font = Font::systemFont(15);
    cell->contentView().addSubview(value);
    auto icon = std::make_shared<ImageView>(Rect(table.bounds().width() - 40, 7.5, 30, 30));
    icon->tag = kIconTag;
    cell->contentView().addSubview(icon);
    auto sms = std::make_shared<ImageView>(Rect(table.bounds().width() - 80, 7.5, 30, 30));
    sms->tag = kSmsIconTag;
    cell->contentView().addSubview(sms);
  }
  cell->selectionStyle = TableViewCellSelectionStyle::None;
  // A copy, because the list returned by rows() is gone after this statement.
  const Row row = rows().at(static_cast<size_t>(ip.row));
  auto* key = static_cast<Label*>(cell->contentView().viewWithTag(kKeyTag));
  auto* value = static_cast<Label*>(cell->contentView().viewWithTag(kValueTag));
  auto* icon = static_cast<ImageView*>(cell->contentView().viewWithTag(kIconTag));
  auto* sms = static_cast<ImageView*>(cell->contentView().viewWithTag(kSmsIconTag));
  key->text = util::ui::localized(row.key);
  value->text = row.value;
  value->textColor = Color::black();
  if (row.measured) {
    value->setFrame(Rect(Point{77, 0}, configCellSize(row.value)));
  } else {
    value->setFrame(Rect(77, 2, 200, 40));
  }
  // Both icons are hidden first; a reused cell could otherwise show them on a row without an
  // action.
  icon->hidden = true;
  sms->hidden = true;
  // An empty value, such as one blanked by refreshData, looks plain even if its row has an action.
  if (!row.value.empty() && row.action != Row::Action::None) {
    value->textColor = Color{0, 0.478, 1, 1};
    cell->selectionStyle = TableViewCellSelectionStyle::Gray;
    icon->hidden = false;
    const char* picture = row.action == Row::Action::Call ? "homeTel" : row.action == Row::Action::Mobile ? "mobile" : "icon_mail";
    icon->image = org::pictureOr(picture, Color::rgb255(63, 141, 226), Size{30, 30});
    icon->accessibilityLabel = picture;
    if (row.action == Row::Action::Mobile) {
      sms->hidden = false;
      sms->image = org::pictureOr("shortMsg", Color::rgb255(76, 175, 80), Size{30, 30});
      sms->accessibilityLabel = "shortMsg";
    }
  }
  return cell;
}

// Places the sex icon directly behind the name. A name 60 wide ends at 137 and the icon starts at
// 139; one 300 wide is held to 170.5, which puts the icon at 249.5.
void UserInfoViewController::configNameAndSex(TableViewCell& cell, Label& name) {
  // 188 points hold the name and its icon: 15.5 for the icon, 2 between.
  constexpr double kNameMaxWidth = 188 - 15.5 - 2;
  const Size fitted = TextMeasurer::current().sizeOfLine(name.text, name.font);
  name.setFrame(Rect(77, 18, std::min(fitted.width, kNameMaxWidth), fitted.height));
  auto sex = std::make_shared<ImageView>(Image::pictureNamed(emp_ && emp_->emp_sex != 0 ? "small_male" : "small_female"));
  sex->setFrame(Rect(name.frame().maxX() + 2, 20, 16.5, 18));
  cell.contentView().addSubview(sex);
}

// The list is rebuilt and the index checked, as it may have changed since the table was drawn.
// Rows without a value or an action do nothing.
void UserInfoViewController::tableViewDidSelectRowAtIndexPath(TableView& table, IndexPath ip) {
  table.deselectRowAtIndexPath(ip, true);
  if (ip.section != 1) return;
  const auto r = rows();
  if (static_cast<size_t>(ip.row) >= r.size()) return;
  const Row& row = r[static_cast<size_t>(ip.row)];
  if (row.value.empty()) return;
  switch (row.action) {
    case Row::Action::Call: callHomeNumber(row.value); break;
    case Row::Action::Mobile: presentSheet(); break;
    case Row::Action::None: break;
  }
}

// Does nothing until a head cell has made the star. Without the database the employee is shown as
// not common.
void UserInfoViewController::refreshStar() {
  if (!star_ || !emp_) return;
  auto user = UserDataDAO::getDatabase();
  const bool common = user && user->isCommonEmp(emp_->emp_id());
  star_->image = org::pictureOr(common ? "addContact_click" : "addContact",
                                common ? Color::rgb255(255, 193, 7) : Color::rgb255(224, 224, 224), Size{40, 40});
  star_->accessibilityLabel = common ? "addContact_click" : "addContact";
}

// Asks the server to add or remove the employee. Neither the star nor the local data changes until
// handleCmd gets the success answer.
void UserInfoViewController::addButtonPressed() {
  if (!emp_) return;
  auto user = UserDataDAO::getDatabase();
  // Remembered for handleCmd, which stores the opposite state on success.
  was_common_ = user && user->isCommonEmp(emp_->emp_id());
  // `user` can be used without a test here, since was_common_ is true only if it exists. Default
  // common contacts can't be removed, so no request is sent for them.
  if (was_common_ && user->isDefaultCommonEmp(emp_->emp_id())) {
    UserTipsUtil::showAlertAutoDimiss(util::ui::localized("personinfo_default_common_emp"), true);
    return;
  }
  auto roaming = UserDataConn::getConn();
  if (roaming && roaming->sendModiRequestWithDataTypeAndUpdateTypeAndData(
                     kCommonEmps, was_common_ ? kRemove : kAdd, nlohmann::json::array({std::to_string(emp_->emp_id())}))) {
    // Set only after the request went out, or an answer to some other request could be taken for
    // this card's.
    waiting_star_answer_ = true;
    UserTipsUtil::showLoadingView(util::ui::localized("please_wait"));
  }
}

// Opens the chat directly unless the card came from the contact or choose view. From those it
// first leaves the screen, and viewDidDisappear opens the chat once the card is off.
void UserInfoViewController::sendButtonPressed() {
  if (!emp_) return;
  NavigationController* nav = navigationController();
  if (!isComeFromContactView && !isComeFromChooseView) {
    UIAdapterUtil::openConversationAndEmp(*this, emp_->emp_id(), emp_->emp_name());
    return;
  }
  // Has to be set before the pop or dismissal, which leads to viewDidDisappear, where it is read.
  is_send_msg_button_click_ = true;
  if (isComeFromContactView) {
    if (nav) nav->popToRootViewControllerAnimated(false);
  } else if (nav && nav->presentingViewController()) {
    nav->dismissViewControllerAnimated(false);
  }
}

// Does its work only after a send tap; an ordinary way back leaves the flag unset and returns at
// once.
void UserInfoViewController::viewDidDisappear(bool /*animated*/) {
  if (!is_send_msg_button_click_ || !emp_ || (!isComeFromContactView && !isComeFromChooseView)) return;
  // Cleared so that a later disappearance does not hand over the chat again.
  is_send_msg_button_click_ = false;
  auto chat = conv::chatOpener();
  chat->setTalkType(0);
  chat->setTitleStr(emp_->emp_name());
  chat->setNeedUpdateTag(true);
  // A single chat is identified by the employee id as text, so 12 becomes "12".
  chat->setConvId(std::to_string(emp_->emp_id()));
  chat->setConvEmps({emp_});
  auto& center = platform::NotificationCenter::defaultCenter();
  // The chat must be fully set up by now; the contact view is told after the hand-over.
  conv::handOverChat(*chat);
  if (isComeFromContactView) center.post(kBackToContactViewFromNewOrg);
}

void UserInfoViewController::showAlert(const std::string& text) { UserTipsUtil::showAlert(text); }

void UserInfoViewController::showAlertAutoDimiss(const std::string& text, bool autoDismiss) {
  UserTipsUtil::showAlertAutoDimiss(text, autoDismiss);
}

// Sex 0 gives the female picture; any other value, or no employee, gives the male one.
ImagePtr UserInfoViewController::getDefaultLogo() const {
  return Image::pictureNamed(emp_ && emp_->emp_sex == 0 ? "female" : "male");
}
