#include "org/user_info_view_controller.h"
#include <filesystem>
#include "store/records/server_config.h"
#include "util/http_fetch.h"
#include "platform/atomic_file.h"
#include "platform/dispatch_queue.h"
#include "platform/run_loop.h"

#include "Conv/chat_opener.h"
#include <algorithm>

#include "org/directory_tree.h"
#include "org/my_cell.h"
#include "org/new_org_view_controller.h"
#include "platform/notification_center.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/text_measurer.h"
#include "platform/ui/utf16.h"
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
#include "platform/ui/screen.h"
#include "util/ui/screen_services.h"
#include "platform/checked_numbers.h"

using namespace platform::ui;

namespace {

// The one dialing web view of all cards, made on first use.
std::shared_ptr<WebView>& sharedDialingWebView() {
  static std::shared_ptr<WebView> view;
  return view;
}

constexpr const char* kValueCellId = "Cell1";
constexpr int kKeyTag = 1, kValueTag = 2, kIconTag = 3, kSmsIconTag = 4;
constexpr int kHomeTelSheetTag = 102, kMobileSheetTag = 101;
constexpr int kCommonEmps = 1, kAdd = 1, kRemove = 2;

bool isNumberChar(char c) { return UserInfoViewController::isPureInt(std::string(1, c)); }

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The own profile measures its values in the bold face, with no bound on
// the height: one line (or none) is a 45-point row, more lines get 10
// points of margin.
double ownValueHeight(const std::string& text) {
  if (text.empty()) return 45;
  const double height =
      TextMeasurer::current().boundingSize(text, Font::boldSystemFont(15), Size{200, 0}, LineBreakMode::WordWrap).height;
  return height < 45 ? 45 : height + 10;
}

}  // namespace

Size UserInfoViewController::configCellSize(const std::string& text) {
  if (text.empty()) return Size{200, 45};
  Size size = TextMeasurer::current().boundingSize(text, Font::systemFont(15), Size{200, 300}, LineBreakMode::WordWrap);
  size.height = size.height < 45 ? 45 : size.height + 10;
  return size;
}

UserInfoViewController::~UserInfoViewController() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  // The overwrite question may outlive the card on the screen.
  if (repeat_alert_) repeat_alert_->delegate = nullptr;
  sharedDialingWebView().reset();
}

void UserInfoViewController::setEmp(std::shared_ptr<Emp> emp) {
  emp_ = emp ? std::make_shared<Emp>(*emp) : nullptr;
}

void UserInfoViewController::viewDidLoad() {
  UIAdapterUtil::setBackGroundColorOfController(*this);
  setTitle(util::ui::localized("personInfo_details"));
  UIAdapterUtil::processController(*this);
  UIAdapterUtil::setLeftButtonItemWithTitleAndTargetAndSelector("", *this, [this] { backButtonPressed(); });
  const Rect b = view()->bounds();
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
      auto notice = session::imNotificationOf(note.object);
      if (!notice) return;
      int empId = 0;
      if (notice->info.is_object() && notice->info.contains("EMP_ID")) {
        const auto& v = notice->info["EMP_ID"];
        empId = v.is_number() ? platform::jsonInteger<int>(v, 0) : v.is_string() ? platform::leadingInteger<int>(v.get<std::string>(), 0) : 0;
      }
      handleCmd(n, notice->cmdId, empId);
    });
  }
  if (emp_) {
    auto robots = RobotDAO::getDatabase();
    is_robot_ = robots && robots->isRobotUser(emp_->emp_id());
  }
  refreshData();
}

void UserInfoViewController::backButtonPressed() {
  if (navigationController()) navigationController()->popViewControllerAnimated(true);
}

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

void UserInfoViewController::getEmpInfo() {
  if (!emp_ || emp_->info_flag || (emp_->permission && emp_->permission->isHidePartInfo())) return;
  session::logf("-[UserInfoViewController getEmpInfo] %d", emp_->emp_id());
  auto c = conn::getConn();
  if (c && c->getUserInfo(emp_->emp_id())) {
    waiting_info_ = true;
    UserTipsUtil::showLoadingView(util::ui::localized("loading"));
  }
}

void UserInfoViewController::viewWillDisappear(bool /*animated*/) {
  // A card that leaves while it waits takes its indicator with it, so the
  // indicator does not hold the touches of the screens below.
  if (waiting_info_ || waiting_star_answer_) KRVLoadingView::currentIndicator().hiddenForcibly(true);
  waiting_info_ = false;
  if (auto sc = StatusConn::getConn(); sc && sc->curViewController().get() == this) sc->setCurViewController({});
}

void UserInfoViewController::handleCmd(const std::string& name, int cmdId, int empId) {
  if (!emp_) return;
  // The loading indicator is shared: only the answer this card waits for
  // takes it away, never one meant for another screen.
  if (name == "GETUSERINFO_NOTIFICATION") {
    const bool ours = waiting_info_ && (cmdId == 26 || cmdId == 27 || (cmdId == 25 && empId == emp_->emp_id()));
    if (!ours) return;
    KRVLoadingView::currentIndicator().hiddenForcibly(true);
    waiting_info_ = false;
    if (cmdId == 25 && empId == emp_->emp_id()) {
      auto db = OrvixDAO::getDatabase();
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
    if (!was_common_) {
      user->addCommonEmpAndIsDefault(nlohmann::json::array({emp_->emp_id()}), false);
      key = "personinfo_get_add_someone_as_common_emp_success";
    } else {
      user->removeCommonEmp(emp_->emp_id());
      key = "personinfo_remove_someone_from_common_emp";
    }
    UserTipsUtil::showAlertAutoDimiss(StringUtil::fillFormat(util::ui::localized(key), {emp_->emp_name()}), true);
    person_table_->reloadData();
    session::postImNotification("ORG_NOTIFICATION", 28);
  } else if (cmdId == 201) {
    UserTipsUtil::showAlertAutoDimiss(util::ui::localized("personinfo_get_add_someone_as_common_emp_fail"), true);
  } else if (cmdId == 202) {
    UserTipsUtil::showAlertAutoDimiss(util::ui::localized("personinfo_get_add_someone_as_common_emp_timeout"), true);
  }
}

std::vector<UserInfoViewController::Row> UserInfoViewController::rows() const {
  using A = Row::Action;
  if (!emp_) return {};
  if (is_robot_) {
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

int UserInfoViewController::tableViewNumberOfRowsInSection(TableView&, int section) {
  return section == 0 ? 1 : static_cast<int>(rows().size());
}

double UserInfoViewController::tableViewHeightForRowAtIndexPath(TableView&, IndexPath ip) {
  if (ip.section == 0) return 86;
  auto r = rows();
  if (static_cast<size_t>(ip.row) >= r.size()) return 45;
  const Row& row = r[static_cast<size_t>(ip.row)];
  return row.measured ? configCellSize(row.value).height : 45;
}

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
    star_ = std::make_shared<ImageView>(Rect(table.bounds().width() - 55, 23, 40, 40));
    star_->userInteractionEnabled = true;
    star_->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([this](GestureRecognizer&) { addButtonPressed(); }));
    refreshStar();
    cell->contentView().addSubview(star_);
    return cell;
  }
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
  icon->hidden = true;
  sms->hidden = true;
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

void UserInfoViewController::configNameAndSex(TableViewCell& cell, Label& name) {
  // 188 points hold the name and its icon: 15.5 for the icon, 2 between.
  constexpr double kNameMaxWidth = 188 - 15.5 - 2;
  const Size fitted = TextMeasurer::current().sizeOfLine(name.text, name.font);
  name.setFrame(Rect(77, 18, std::min(fitted.width, kNameMaxWidth), fitted.height));
  auto sex = std::make_shared<ImageView>(Image::pictureNamed(emp_ && emp_->emp_sex != 0 ? "small_male" : "small_female"));
  sex->setFrame(Rect(name.frame().maxX() + 2, 20, 16.5, 18));
  cell.contentView().addSubview(sex);
}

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

void UserInfoViewController::refreshStar() {
  if (!star_ || !emp_) return;
  auto user = UserDataDAO::getDatabase();
  const bool common = user && user->isCommonEmp(emp_->emp_id());
  star_->image = org::pictureOr(common ? "addContact_click" : "addContact",
                                common ? Color::rgb255(255, 193, 7) : Color::rgb255(224, 224, 224), Size{40, 40});
  star_->accessibilityLabel = common ? "addContact_click" : "addContact";
}

void UserInfoViewController::addButtonPressed() {
  if (!emp_) return;
  auto user = UserDataDAO::getDatabase();
  was_common_ = user && user->isCommonEmp(emp_->emp_id());
  if (was_common_ && user->isDefaultCommonEmp(emp_->emp_id())) {
    UserTipsUtil::showAlertAutoDimiss(util::ui::localized("personinfo_default_common_emp"), true);
    return;
  }
  auto roaming = UserDataConn::getConn();
  if (roaming && roaming->sendModiRequestWithDataTypeAndUpdateTypeAndData(
                     kCommonEmps, was_common_ ? kRemove : kAdd, nlohmann::json::array({std::to_string(emp_->emp_id())}))) {
    waiting_star_answer_ = true;
    UserTipsUtil::showLoadingView(util::ui::localized("please_wait"));
  }
}

void UserInfoViewController::sendButtonPressed() {
  if (!emp_) return;
  NavigationController* nav = navigationController();
  if (!isComeFromContactView && !isComeFromChooseView) {
    UIAdapterUtil::openConversationAndEmp(*this, emp_->emp_id(), emp_->emp_name());
    return;
  }
  is_send_msg_button_click_ = true;
  if (isComeFromContactView) {
    if (nav) nav->popToRootViewControllerAnimated(false);
  } else if (nav && nav->presentingViewController()) {
    nav->dismissViewControllerAnimated(false);
  }
}

void UserInfoViewController::viewDidDisappear(bool /*animated*/) {
  if (!is_send_msg_button_click_ || !emp_ || (!isComeFromContactView && !isComeFromChooseView)) return;
  is_send_msg_button_click_ = false;
  auto chat = conv::chatOpener();
  chat->setTalkType(0);
  chat->setTitleStr(emp_->emp_name());
  chat->setNeedUpdateTag(true);
  chat->setConvId(std::to_string(emp_->emp_id()));
  chat->setConvEmps({emp_});
  auto& center = platform::NotificationCenter::defaultCenter();
  conv::handOverChat(*chat);
  if (isComeFromContactView) center.post(kBackToContactViewFromNewOrg);
}

bool UserInfoViewController::isPureInt(const std::string& text) {
  if (text == "+" || text == "-") return true;
  // A scanner's integer over the whole text: an optional sign, then digits.
  size_t i = text.empty() ? 0 : (text[0] == '+' || text[0] == '-') ? 1 : 0;
  if (i >= text.size()) return false;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

std::pair<std::string, std::string> UserInfoViewController::splitHomeNumbers(const std::string& tel) {
  std::string text = StringUtil::trimString(tel);
  for (const char* sep : {",", ";", "；", "，"}) text = replaceAll(text, sep, " ");
  session::logf("office phone: %s", text.c_str());
  size_t i = 0;
  while (i < text.size() && isNumberChar(text[i])) ++i;
  std::string first = text.substr(0, i);
  std::string rest = StringUtil::trimString(text.substr(i));
  size_t j = 0;
  while (j < rest.size() && isNumberChar(rest[j])) ++j;
  return {first, rest.substr(0, j)};
}

void UserInfoViewController::callHomeNumber(const std::string& tel) {
  auto [first, second] = splitHomeNumbers(tel);
  number_str1_ = first;
  number_str2_ = second;
  if (number_str2_.empty()) return callNumber(number_str1_);
  presentHomeTelSheetAnd(number_str1_, number_str2_);
}

void UserInfoViewController::presentHomeTelSheetAnd(const std::string& first, const std::string& second) {
  if (!emp_) return;
  sheet_ = ActionSheet::make(emp_->emp_name(), this, util::ui::localized("cancel"), "", {first, second});
  sheet_->tag = kHomeTelSheetTag;
  sheet_->showInView(view().get());
}

void UserInfoViewController::willPresentActionSheet(ActionSheet& sheet) {
  sheet.layerBackgroundColor = Color::rgb255(235, 240, 244);
}

void UserInfoViewController::presentSheet() {
  sheet_ = ActionSheet::make(emp_->emp_mobile(), this, util::ui::localized("cancel"), "",
                             {util::ui::localized("personinfo_call"), util::ui::localized("personinfo_message")});
  sheet_->tag = kMobileSheetTag;
  sheet_->showInView(view().get());
}

void UserInfoViewController::actionSheetClickedButtonAtIndex(ActionSheet& sheet, int index) {
  session::logf("User Pressed Button %d", index);
  if (sheet.tag == kHomeTelSheetTag) {
    if (index == 0) callNumber(number_str1_);
    if (index == 1) callNumber(number_str2_);
  } else if (emp_ && index == 0) {
    callNumber(emp_->emp_mobile());
  } else if (emp_ && index == 1) {
    Application::shared().openURL("sms://" + emp_->emp_mobile());
  }
  // The answered sheet is let go.
  if (&sheet == sheet_.get()) sheet_.reset();
}

void UserInfoViewController::showAlert(const std::string& text) { UserTipsUtil::showAlert(text); }

void UserInfoViewController::showAlertAutoDimiss(const std::string& text, bool autoDismiss) {
  UserTipsUtil::showAlertAutoDimiss(text, autoDismiss);
}

ImagePtr UserInfoViewController::getDefaultLogo() const {
  return Image::pictureNamed(emp_ && emp_->emp_sex == 0 ? "female" : "male");
}

void UserInfoViewController::phoneActon(const std::string& buttonTitle) {
  if (!emp_) return;
  const int which = platform::leadingInteger<int>(buttonTitle, 0);
  std::string number;
  if (which == 1) number = emp_->emp_mobile();
  if (which == 2) number = emp_->emp_tel();
  if (which == 3) number = emp_->emp_hometel();
  if (which == 4) number = emp_->emp_emergencytel();
  // A new web view each time, kept until the next.
  button_dialer_ = std::make_shared<WebView>(Rect(0, 0, 0, 0));
  button_dialer_->loadRequest("tel:" + number);
}

void UserInfoViewController::boxActon() {
  if (!emp_) return;
  session::logf("-----boxActon----%s", emp_->emp_mobile().c_str());
  Application::shared().openURL("sms://" + emp_->emp_mobile());
}

void UserInfoViewController::callNumber(const std::string& number) {
  auto& view = sharedDialingWebView();
  if (!view) view = std::make_shared<WebView>(Rect(0, 0, 0, 0));
  view->loadRequest("tel:" + number);
}

WebView* UserInfoViewController::dialingWebView() { return sharedDialingWebView().get(); }

void UserInfoViewController::showbigimage() {
  if (!emp_ || emp_->emp_logo().empty()) return;
  const std::string id = std::to_string(emp_->emp_id());
  const std::string big = StringUtil::getBigLogoFilePathByAndLogo(id, emp_->emp_logo());
  std::error_code ec;
  if (std::filesystem::exists(big, ec)) {
    pre_image_full_path_ = big;
    displayBigImage();
    return;
  }
  // A head picture that was never stored has no big one to fetch either.
  if (!std::filesystem::exists(StringUtil::getLogoFilePathByAndLogo(id, emp_->emp_logo()), ec)) return;
  UserTipsUtil::showLoadingView(util::ui::localized("please_wait"));
  const std::string url = ServerConfig::getBigLogoUrlByEmpId(id);
  const int timeout = StringUtil::getRequestTimeout();
  std::weak_ptr<ViewController> weak = weak_from_this();
  // The cards' big pictures come one after another on a queue of their own.
  static auto* queue = new platform::SerialQueue("download.bigpic");  // outlives the cards
  queue->async([weak, url, big, timeout] {
    auto body = util::httpGet(url, util::FetchKind::kBigAvatar, timeout);
    const bool stored = body && !body->empty() && platform::writeFileAtomically(big, *body);
    platform::RunLoop::main().post([weak, big, stored] {
      UserTipsUtil::hideLoadingView();
      auto card = std::static_pointer_cast<UserInfoViewController>(weak.lock());
      if (!card) return;
      if (stored) {
        card->pre_image_full_path_ = big;
        card->displayBigImage();
      } else {
        UserTipsUtil::showAlert(util::ui::localized("userInfo_download_fail"));
      }
    });
  });
}

// ---- the device's address book ----

namespace {

constexpr double kSavingDelaySeconds = 0.5;
constexpr double kTipDelaySeconds = 1.0;

// The card for a delayed or cross-thread step, gone if it was closed.
std::weak_ptr<ViewController> weakCard(UserInfoViewController& card) { return card.weak_from_this(); }

std::shared_ptr<UserInfoViewController> lockCard(const std::weak_ptr<ViewController>& weak) {
  return std::static_pointer_cast<UserInfoViewController>(weak.lock());
}

void afterSeconds(double seconds, std::function<void()> fn) {
  platform::RunLoop::main().performAfterDelay(
      std::chrono::duration_cast<platform::Clock::Duration>(std::chrono::duration<double>(seconds)), std::move(fn));
}

}  // namespace

platform::DeviceContact UserInfoViewController::personOf(const std::string& firstName,
                                                         const std::string& lastName) const {
  platform::DeviceContact person;
  if (!emp_) return person;
  AvatarEmp a;
  a.emp_id = emp_->emp_id();
  a.emp_logo = emp_->emp_logo();
  a.emp_sex = emp_->emp_sex;
  if (auto logo = ImageUtil::getOnlineEmpLogo(a)) person.imageJpeg = logo->jpegData(1.0).value_or("");
  person.firstName = firstName;
  person.lastName = lastName;
  person.jobTitle = emp_->titleName();
  person.department = emp_->deptName();
  person.organization = emp_->empCode;
  if (!emp_->emp_mobile().empty()) person.phones.emplace_back("手机", emp_->emp_mobile());
  if (!emp_->emp_tel().empty()) person.phones.emplace_back("办公", emp_->emp_tel());
  if (!emp_->emp_mail().empty()) person.emails.emplace_back("邮箱", emp_->emp_mail());
  return person;
}

std::string UserInfoViewController::repeatMessage() const {
  if (!emp_) return {};
  const std::pair<const char*, std::string> pairs[] = {
      {"personInfo_name", emp_->emp_name()},       {"personInfo_department", emp_->deptName()},
      {"personInfo_position", emp_->titleName()},    {"personInfo_employee_id", emp_->empCode},
      {"personInfo_mobile", emp_->emp_mobile()},     {"personInfo_tel", emp_->emp_tel()},
      {"personInfo_Email", emp_->emp_mail()}};
  std::string text;
  for (const auto& [key, value] : pairs) text += (text.empty() ? "" : "\n") + util::ui::localized(key) + ":" + value;
  return text;
}

bool UserInfoViewController::checkIsRepeatPerson() const {
  if (!emp_ || emp_->emp_mobile().empty()) return false;
  return platform::ContactsStore::shared().firstWithPhone(emp_->emp_mobile()) >= 0;
}

void UserInfoViewController::savePersonBtnClick() {
  if (!emp_) return;
  auto& book = platform::ContactsStore::shared();
  switch (book.authorizationStatus()) {
    case platform::ContactsAuthorization::NotDetermined: {
      if (!book.canOpen()) return;
      std::weak_ptr<ViewController> weak = weakCard(*this);
      // The answer comes on the address book's own thread.
      book.requestAccess([weak](bool granted) {
        if (!granted) return;
        platform::RunLoop::main().post([weak] {
          if (auto card = lockCard(weak)) card->afterGranted();
        });
      });
      return;
    }
    case platform::ContactsAuthorization::Denied:
      showCanNotAccessContacts();
      return;
    case platform::ContactsAuthorization::Restricted:
    case platform::ContactsAuthorization::Authorized:
      break;
  }
  if (!checkIsRepeatPerson()) return addNewContact();
  repeat_alert_ = AlertView::make(util::ui::localized("personinfo_contact_already_exists"), repeatMessage(), this,
                                  util::ui::localized("personinfo_no"), {util::ui::localized("personinfo_yes")});
  repeat_alert_->show();
}

void UserInfoViewController::alertViewClickedButtonAtIndex(AlertView& alert, int index) {
  if (&alert != repeat_alert_.get()) return;
  repeat_alert_.reset();
  if (index == 1) insertOneRecord();
}

void UserInfoViewController::addNewContact() {
  auto* nav = navigationController();
  if (!nav) return;
  auto screen = std::make_shared<NewPersonViewController>(personOf("", emp_->emp_name()));
  screen->newPersonViewDelegate = this;
  nav->presentViewController(std::make_shared<NavigationController>(screen), true);
}

void UserInfoViewController::newPersonViewControllerDidCompleteWithNewPerson(NewPersonViewController&,
                                                                             const platform::DeviceContact*) {
  if (auto* nav = navigationController()) nav->dismissViewControllerAnimated(true);
}

void UserInfoViewController::insertOneRecord() {
  if (platform::ContactsStore::shared().authorizationStatus() != platform::ContactsAuthorization::Authorized) {
    showCanNotAccessContacts();
    return;
  }
  UserTipsUtil::showLoadingView(util::ui::localized("personinfo_saving_user_info"));
  std::weak_ptr<ViewController> weak = weakCard(*this);
  afterSeconds(kSavingDelaySeconds, [weak] {
    if (auto card = lockCard(weak)) card->insertAddressBook_start("");
  });
}

void UserInfoViewController::insertAddressBook_start(const std::string& lastName) {
  if (!emp_) return;
  auto& book = platform::ContactsStore::shared();
  const int found = emp_->emp_mobile().empty() ? -1 : book.firstWithPhone(emp_->emp_mobile());
  platform::DeviceContact person = personOf(emp_->emp_name(), lastName);
  if (found >= 0) {
    // The found contact keeps what the card does not write (its addresses,
    // say); its phones and mails are replaced as a whole.
    const auto all = book.contacts();
    platform::DeviceContact kept = static_cast<size_t>(found) < all.size() ? all[static_cast<size_t>(found)] : person;
    if (!person.imageJpeg.empty()) {
      kept.imageJpeg = person.imageJpeg;
      kept.imagePng.clear();
    }
    kept.firstName = person.firstName;
    kept.lastName = person.lastName;
    kept.jobTitle = person.jobTitle;
    kept.department = person.department;
    kept.organization = person.organization;
    kept.phones = person.phones;
    kept.emails = person.emails;
    book.replaceContact(static_cast<size_t>(found), std::move(kept));
  } else {
    book.addContact(std::move(person));
  }
  std::weak_ptr<ViewController> weak = weakCard(*this);
  afterSeconds(kTipDelaySeconds, [weak] {
    if (auto card = lockCard(weak)) card->showTip();
  });
}

void UserInfoViewController::afterGranted() { insertAddressBook_start(" "); }

void UserInfoViewController::showCanNotAccessContacts() {
  AlertView::make(StringUtil::getAppName(), util::ui::localized("personinfo_contact_permission"), nullptr,
                  util::ui::localized("confirm"))
      ->show();
}

void UserInfoViewController::showTip() {
  auto& loading = KRVLoadingView::currentIndicator();
  loading.setCenterMessage("保存成功");
  if (!loading.isShowing()) loading.show();
  std::weak_ptr<ViewController> weak = weakCard(*this);
  afterSeconds(kTipDelaySeconds, [weak] {
    if (auto card = lockCard(weak)) card->dissmisLabel();
  });
}

void UserInfoViewController::dissmisLabel() { KRVLoadingView::currentIndicator().hiddenForcibly(true); }

// ---- the mail composer ----

void UserInfoViewController::displayMailPicker() {
  if (!emp_ || emp_->emp_mail().empty()) return;
  if (!MailComposeViewController::isAvailable()) {
    UserTipsUtil::showAlert("当前系统版本不支持应用内发送邮件功能");
    return;
  }
  if (!MailComposeViewController::canSendMail()) {
    UserTipsUtil::showAlert("用户没有设置邮箱账户");
    return;
  }
  auto* nav = navigationController();
  if (!nav) return;
  auto composer = std::make_shared<MailComposeViewController>();
  composer->mailComposeDelegate = this;
  composer->setToRecipients({emp_->emp_mail()});
  nav->presentViewController(std::make_shared<NavigationController>(composer), true);
}

void UserInfoViewController::mailComposeControllerDidFinishWithResult(MailComposeViewController&,
                                                                      MailComposeResult result,
                                                                      const std::optional<std::string>& error) {
  if (auto* nav = navigationController()) nav->dismissViewControllerAnimated(true);
  if (error) {
    session::logf("-------%s", error->c_str());
  } else if (result == MailComposeResult::Failed) {
    UserTipsUtil::showAlert("发送失败,请检查邮箱");
  }
}

void UserInfoViewController::displayBigImage() {
  auto* nav = navigationController();
  if (!nav) return;
  nav->pushViewController(std::make_shared<fileassistant::TrevikViewController>(this), true);
}

// --- the user's own profile ---

void CurrentUserInfoViewController::viewDidLoad() {
  UIAdapterUtil::setBackGroundColorOfController(*this);
  UIAdapterUtil::processController(*this);
  setTitle(util::ui::localized("userInfo_userInfo"));
  UIAdapterUtil::setLeftButtonItemWithTitleAndTargetAndSelector("", *this, [this] {
    if (navigationController()) navigationController()->popViewControllerAnimated(true);
  });
  const Size mode = Screen::pixelSize();
  const bool tall = mode.width == 640 && mode.height == 1136;
  person_table_ = std::make_shared<TableView>(Rect(0, 0, 320, tall ? kTallTableHeightPoints : kTableHeightPoints),
                                              TableViewStyle::Grouped);
  person_table_->backgroundColor = Color::clear();
  person_table_->showsVerticalScrollIndicator = false;
  person_table_->setDataSource(this);
  person_table_->setDelegate(this);
  view()->addSubview(person_table_);
}

void CurrentUserInfoViewController::viewWillAppear(bool /*animated*/) {
  if (tag_type_ != 1 && navigationController()) navigationController()->setNavigationBarHidden(false, false);
  auto c = conn::getConn();
  auto db = OrvixDAO::getDatabase();
  emp_ = c && db ? db->getEmpInfo(c->userId.get()) : nullptr;
  person_table_->reloadData();
  auto& center = platform::NotificationCenter::defaultCenter();
  for (const char* name : {"MODIFYUSER_NOTIFICATION", "TIMEOUT_NOTIFICATION"}) {
    std::string n = name;
    center.addObserver(this, n, [this, n](const platform::Notification& note) {
      if (auto notice = session::imNotificationOf(note.object)) handleCmd(n, notice->cmdId);
    });
  }
}

std::vector<std::pair<const char*, std::string>> CurrentUserInfoViewController::rows() const {
  // Without the own record the rows keep their names and their one-line
  // height, with empty values.
  const Emp none;
  const Emp& e = emp_ ? *emp_ : none;
  return {{"userInfo_post", e.titleName()},     {"userInfo_dept", e.deptName()}, {"userInfo_tel", e.emp_hometel()},
          {"userInfo_mobile", e.emp_mobile()}, {"userInfo_fax", e.empFax()},    {"userInfo_email", e.emp_mail()},
          {"userInfo_address", e.empAddress()}};
}

double CurrentUserInfoViewController::detailHeight(int row) const {
  // The mobile and fax rows hold one number each: always one line.
  if (row == 3 || row == 4) return 45;
  return ownValueHeight(rows().at(static_cast<size_t>(row)).second);
}

double CurrentUserInfoViewController::tableViewHeightForRowAtIndexPath(TableView&, IndexPath ip) {
  if (ip.section == 0) return 86;
  return detailHeight(ip.row);
}

void CurrentUserInfoViewController::editInfoAction() { session::logf("-[CurrentUserInfoViewController editInfoAction]"); }

TableViewCellPtr CurrentUserInfoViewController::tableViewCellForRowAtIndexPath(TableView& table, IndexPath ip) {
  if (ip.section == 0) {
    auto head = std::make_shared<myCell>();
    head->setFrame(Rect(0, 0, table.bounds().width(), 86));
    head->accessoryType = TableViewCellAccessoryType::None;
    head->selectionStyle = TableViewCellSelectionStyle::None;
    if (!emp_) return head;
    AvatarEmp a;
    a.emp_id = emp_->emp_id();
    a.emp_logo = emp_->emp_logo();
    a.emp_sex = emp_->emp_sex;
    head->iconView->image = ImageUtil::getOnlineEmpLogo(a);
    head->iconView->accessibilityLabel = "portrait";
    head->iconView->userInteractionEnabled = true;
    head->iconView->addGestureRecognizer(
        std::make_shared<TapGestureRecognizer>([this](GestureRecognizer&) { selectAction(); }));
    head->nameLable->text = emp_->emp_name();
    head->deptLable->text = emp_->empCode;
    return head;
  }
  auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, kValueCellId);
  cell->setFrame(Rect(0, 0, table.bounds().width(), 45));
  cell->selectionStyle = TableViewCellSelectionStyle::None;
  const auto row = rows().at(static_cast<size_t>(ip.row));
  auto key = std::make_shared<Label>(Rect(15, 3, 80, 40));
  key->tag = kKeyTag;
  key->text = util::ui::localized(row.first);
  key->textColor = Color::gray();
  key->font = Font::systemFont(15);
  cell->contentView().addSubview(key);
  const double height = detailHeight(ip.row);
  auto value = std::make_shared<Label>(height == 45 ? Rect(77, 2, 200, 40) : Rect(77, 0, 200, height));
  value->tag = kValueTag;
  value->text = row.second;
  value->numberOfLines = 0;
  value->font = Font::systemFont(15);
  cell->contentView().addSubview(value);
  return cell;
}
