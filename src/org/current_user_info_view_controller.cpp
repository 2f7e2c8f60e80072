// The user's own profile: the head row and the seven rows of his own
// directory entry.
#include "org/current_user_info_view_controller.h"

#include "org/my_cell.h"
#include "org/user_info_internal.h"
#include "platform/notification_center.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/label.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_measurer.h"
#include "session/conn.h"
#include "session/session_log.h"
#include "session/session_notifications.h"
#include "store/conv/orvix_dao.h"
#include "store/records/emp.h"
#include "util/ui/ImageUtil.h"
#include "util/ui/UIAdapterUtil.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;
using namespace org::user_info;

namespace {

// The own profile measures its values in the bold face, with no bound on
// the height: one line (or none) is a 45-point row, more lines get 10
// points of margin.
double ownValueHeight(const std::string& text) {
  if (text.empty()) return 45;
  // The 200 points must match the width of the value label in tableViewCellForRowAtIndexPath, or
  // the text would wrap differently from what was measured here.
  const double height =
      TextMeasurer::current().boundingSize(text, Font::boldSystemFont(15), Size{200, 0}, LineBreakMode::WordWrap).height;
  // The margin depends on the measured height, not on a count of lines: 36 points still give a
  // 45-point row, while 45 give 55 and 54 give 64.
  return height < 45 ? 45 : height + 10;
}

}  // namespace

void CurrentUserInfoViewController::viewDidLoad() {
  UIAdapterUtil::setBackGroundColorOfController(*this);
  UIAdapterUtil::processController(*this);
  setTitle(util::ui::localized("userInfo_userInfo"));
  UIAdapterUtil::setLeftButtonItemWithTitleAndTargetAndSelector("", *this, [this] {
    if (navigationController()) navigationController()->popViewControllerAnimated(true);
  });
  const Size mode = Screen::pixelSize();
  // Only a screen of exactly 640 by 1136 pixels gets the taller table; every other size gets the
  // standard height.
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
  // With a tag type of 1 the navigation bar is left as it is; otherwise it is shown again, without
  // animation, in case the page before had hidden it.
  if (tag_type_ != 1 && navigationController()) navigationController()->setNavigationBarHidden(false, false);
  auto c = conn::getConn();
  auto db = OrvixDAO::getDatabase();
  // Read again at each appearance, so changes stored meanwhile show up after the reload below. The
  // record is null without a connection or a database, which rows() and the head cell both allow
  // for.
  emp_ = c && db ? db->getEmpInfo(c->userId.get()) : nullptr;
  person_table_->reloadData();
  auto& center = platform::NotificationCenter::defaultCenter();
  for (const char* name : {"MODIFYUSER_NOTIFICATION", "TIMEOUT_NOTIFICATION"}) {
    // The closure needs its own copy of the name, because handleCmd is told which of the two
    // notifications brought the command.
    std::string n = name;
    center.addObserver(this, n, [this, n](const platform::Notification& note) {
      if (auto notice = session::imNotificationOf(note.object)) handleCmd(n, notice->cmdId);
    });
  }
}

// The position in this list is the table's row number. detailHeight picks out rows 3 and 4 by
// number, so a row added or moved here must be matched there. The list is built anew on each call.
std::vector<std::pair<const char*, std::string>> CurrentUserInfoViewController::rows() const {
  // Without the own record the rows keep their names and their one-line
  // height, with empty values.
  const Emp none;
  // The reference may point at the local empty record, which is fine because the values are copied
  // into the returned pairs.
  const Emp& e = emp_ ? *emp_ : none;
  return {{"userInfo_post", e.titleName()},     {"userInfo_dept", e.deptName()}, {"userInfo_tel", e.emp_hometel()},
          {"userInfo_mobile", e.emp_mobile()}, {"userInfo_fax", e.empFax()},    {"userInfo_email", e.emp_mail()},
          {"userInfo_address", e.empAddress()}};
}

double CurrentUserInfoViewController::detailHeight(int row) const {
  // The mobile and fax rows hold one number each: always one line.
  if (row == 3 || row == 4) return 45;
  // at() throws for a row outside 0 to 6, and a negative row becomes a huge index and throws too.
  return ownValueHeight(rows().at(static_cast<size_t>(row)).second);
}

double CurrentUserInfoViewController::tableViewHeightForRowAtIndexPath(TableView&, IndexPath ip) {
  // The same 86 points as the head cell's frame below; change them together.
  if (ip.section == 0) return 86;
  return detailHeight(ip.row);
}

void CurrentUserInfoViewController::editInfoAction() { session::logf("-[CurrentUserInfoViewController editInfoAction]"); }

TableViewCellPtr CurrentUserInfoViewController::tableViewCellForRowAtIndexPath(TableView& table, IndexPath ip) {
  // Cells are built new on each call instead of being reused, so labels and tap recognisers never
  // pile up on an old one.
  if (ip.section == 0) {
    auto head = std::make_shared<myCell>();
    head->setFrame(Rect(0, 0, table.bounds().width(), 86));
    head->accessoryType = TableViewCellAccessoryType::None;
    head->selectionStyle = TableViewCellSelectionStyle::None;
    // Without the own record the head row stays blank and its picture takes no tap.
    if (!emp_) return head;
    AvatarEmp a;
    a.emp_id = emp_->emp_id();
    a.emp_logo = emp_->emp_logo();
    a.emp_sex = emp_->emp_sex;
    head->iconView->image = ImageUtil::getOnlineEmpLogo(a);
    head->iconView->accessibilityLabel = "portrait";
    head->iconView->userInteractionEnabled = true;
    // A tap on the portrait runs selectAction, for which the picture has to accept touches, as set
    // just above.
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
  // Taken from the function that also sizes the row, so the label and its row agree.
  const double height = detailHeight(ip.row);
  // A 45-point row gets a 40-point label set 2 points down, near the key's own place. A taller one
  // is filled from top to bottom: a height of 64 gives a label of 64 starting at 0.
  auto value = std::make_shared<Label>(height == 45 ? Rect(77, 2, 200, 40) : Rect(77, 0, 200, height));
  value->tag = kValueTag;
  value->text = row.second;
  // Zero lifts the limit on lines, so a long value can wrap into the height measured for it.
  value->numberOfLines = 0;
  value->font = Font::systemFont(15);
  cell->contentView().addSubview(value);
  return cell;
}
