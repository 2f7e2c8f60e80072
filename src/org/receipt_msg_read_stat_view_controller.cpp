/*
 * Shows the readers and non-readers of one message as two lists that share a single table.
 * refreshData() loads both lists from the receipt store, and the switch's selected field decides
 * which of them shownItems() hands to the table. Data is loaded each time the screen is about to
 * appear and again when a matching notification arrives; a change of field only redraws from the
 * lists already held. Rows are built once and refilled through view tags.
 */
#include "org/receipt_msg_read_stat_view_controller.h"

#include "org/user_display_util.h"
#include "platform/checked_numbers.h"
#include "platform/notification_center.h"
#include "platform/ui/image_view.h"
#include "platform/ui/navigation_controller.h"
#include "session/session_notifications.h"
#include "store/conv/receipt_dao.h"
#include "store/records/emp.h"
#include "store/records/session_records.h"
#include "util/StringUtil.h"
#include "util/ui/UIAdapterUtil.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;

namespace {
constexpr double kSwitchHeightPoints = 44;
constexpr const char* kCellId = "cellID";

std::string countText(const char* key, size_t n) {
  return util::ui::localized(key) + "(" + std::to_string(n) + ")";
}
}  // namespace

// Builds the empty row; everything that depends on the employee is left to
// configCellAndEmpAndReadFlag(), which finds the three subviews again by the tags set here.
TableViewCellPtr ReceiptMsgReadStatUtil::cellWithReuseIdentifier(const std::string& identifier) {
  auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, identifier);
  cell->selectionStyle = TableViewCellSelectionStyle::None;
  // The width has to be settled before the labels are laid out, since the time label takes what is
  // left of it; a cell that has no width yet counts as 320 points.
  cell->setFrame(Rect(0, 0, cell->frame().width() > 0 ? cell->frame().width() : 320, kRowHeightPoints));
  auto avatar = UserDisplayUtil::getUserLogoView();
  const Size side = avatar->frame().size;
  avatar->setFrame(Rect(10, (kRowHeightPoints - side.height) / 2, side.width, side.height));
  avatar->tag = kAvatarTag;
  cell->contentView().addSubview(avatar);
  // Beside the avatar, whatever its size (the list avatar is 48 wide).
  auto name = std::make_shared<Label>(Rect(avatar->frame().maxX() + 5, 0, 150, kRowHeightPoints));
  name->font = Font::boldSystemFont(16);
  name->backgroundColor = Color::clear();
  name->tag = kNameTag;
  cell->contentView().addSubview(name);
  const double x = name->frame().maxX();
  // With an avatar 48 wide in a 320-point cell, the name runs from 63 to 213 and the time gets 320
  // - 213 - 10 = 97 points.
  auto time = std::make_shared<Label>(Rect(x, 0, cell->frame().width() - x - 10, kRowHeightPoints));
  time->font = Font::systemFont(13);
  time->textColor = Color::gray();
  time->textAlignment = TextAlignment::Right;
  time->adjustsFontSizeToFitWidth = true;
  time->backgroundColor = Color::clear();
  time->tag = kReadTimeTag;
  cell->contentView().addSubview(time);
  return cell;
}

// A subview that is missing or of another type is skipped. The time label's visibility and text
// are set on both paths, so a cell reused from the read list shows no old time in the unread list.
void ReceiptMsgReadStatUtil::configCellAndEmpAndReadFlag(TableViewCell& cell, const Emp& emp, bool read) {
  if (auto* avatar = dynamic_cast<ImageView*>(cell.contentView().viewWithTag(kAvatarTag))) {
    UserDisplayUtil::setUserLogoViewAndEmp(*avatar, emp);
  }
  if (auto* name = dynamic_cast<Label*>(cell.contentView().viewWithTag(kNameTag))) {
    name->text = emp.getEmpName();
    UserDisplayUtil::setNameColorAndEmpStatus(*name, emp.emp_status());
  }
  if (auto* time = dynamic_cast<Label*>(cell.contentView().viewWithTag(kReadTimeTag))) {
    time->hidden = !read;
    time->text = read ? StringUtil::getDisplayTimeOfMsgRead(emp.msgReadTime) : "";
  }
}

ReceiptMsgReadStatViewController::ReceiptMsgReadStatViewController() = default;

ReceiptMsgReadStatViewController::~ReceiptMsgReadStatViewController() {
  // The notification closure captures this, so it must not outlive the controller.
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void ReceiptMsgReadStatViewController::viewDidLoad() {
  UIAdapterUtil::processController(*this);
  db_ = ReceiptDAO::getDataBase();
  const double w = view()->frame().width();
  const double h = view()->frame().height();
  slide_switch_ = SliderSwitch::initWithFrame(Rect(0, 0, w, kSwitchHeightPoints));
  slide_switch_->setFrameHorizontalNumberOfFieldsWithCornerRadius(Rect(0, 0, w, kSwitchHeightPoints), 2, 0);
  slide_switch_->setDelegate(this);
  slide_switch_->setSwitchFrameColor(Color::gray());
  slide_switch_->setFrameBackgroundColor(Color{0.921569, 0.941176, 0.956863, 1});
  slide_switch_->setTextColor(Color::black());
  slide_switch_->setSwitchBorderWidth(0);
  view()->addSubview(slide_switch_);
  const double s = slide_switch_->frame().height();
  // The table starts below the switch and leaves another 44 points free: a view 480 high with a
  // 44-point switch gives a table 392 high.
  table_ = std::make_shared<TableView>(Rect(0, s, w, h - 44 - s), TableViewStyle::Plain);
  table_->setDataSource(this);
  table_->setDelegate(this);
  view()->addSubview(table_);
  // The bar covers 43 to 45, across the edge between switch and table, and is added last so that
  // it lies above both.
  blue_label_ = std::make_shared<Label>(Rect(0, 43, w / 2, 2));
  blue_label_->backgroundColor = Color{0, 0, 1, 1};
  view()->addSubview(blue_label_);
  setTitle(util::ui::localized("receipt_msg_read_stat"));
  UIAdapterUtil::setLeftButtonItemWithTitleAndTargetAndSelector("", *this, [this] { backButtonPressed(); });
}

void ReceiptMsgReadStatViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  refreshData();
  auto& center = platform::NotificationCenter::defaultCenter();
  // Removing first keeps a single registration even if the screen appears twice without
  // disappearing in between.
  center.removeObserver(this);
  center.addObserver(this, "CONVERSATION_NOTIFICATION", [this](const platform::Notification& n) {
    auto object = session::imNotificationOf(n.object);
    if (!object || object->cmdId != 21) return;
    // The id may come as a number or as text, so 57 and "57" both end up as the int 57 before the
    // comparison with this screen's message.
    auto id = object->info.find("MSG_ID");
    if (id == object->info.end()) return;
    int value = 0;
    if (id->is_number_integer()) {
      value = id->get<int>();
    } else if (id->is_string()) {
      value = platform::leadingInteger<int>(id->get<std::string>(), 0);
    }
    if (value == msg_id_) refreshData();
  });
}

void ReceiptMsgReadStatViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void ReceiptMsgReadStatViewController::backButtonPressed() {
  if (navigationController()) navigationController()->popViewControllerAnimated(true);
}

void ReceiptMsgReadStatViewController::refreshData() {
  // Tries again for the store if viewDidLoad() got none or hasn't run; without one both lists
  // become empty.
  if (!db_) db_ = ReceiptDAO::getDataBase();
  read_items_ = db_ ? db_->getReceiptUserAndReadFlag(msg_id_, 1) : std::vector<std::shared_ptr<Emp>>{};
  unread_items_ = db_ ? db_->getReceiptUserAndReadFlag(msg_id_, 0) : std::vector<std::shared_ptr<Emp>>{};
  // Text positions count from 1 but selectedIndex() from 0: text 1 labels field 0, the read list,
  // and text 2 labels field 1, the unread list.
  if (slide_switch_) {
    // Setting the first text reports field 0; the bar and the list then
    // follow the field that stays chosen.
    slide_switch_->setTextForTextIndex(countText("receipt_msg_read", read_items_.size()), 1);
    slide_switch_->setTextForTextIndex(countText("receipt_msg_unread", unread_items_.size()), 2);
    placeBlueLabel(static_cast<unsigned>(slide_switch_->selectedIndex()));
  }
  if (table_) table_->reloadData();
}

void ReceiptMsgReadStatViewController::placeBlueLabel(unsigned index) {
  if (!blue_label_) return;
  const double w = view()->frame().width();
  // In a view 320 wide the bar spans 0 to 160 for the read field and 160 to 320 for the unread
  // one.
  blue_label_->setFrame(index == 0 ? Rect(0, 43, w / 2, 2) : Rect(w / 2, 43, w / 2, 2));
}

// The reload is what swaps the lists, because the data source methods ask shownItems() afresh.
void ReceiptMsgReadStatViewController::slideViewSwitchChangedAtIndex(SliderSwitch&, unsigned index) {
  placeBlueLabel(index);
  if (table_) table_->reloadData();
}

// Before the switch exists the read list counts as shown.
const std::vector<std::shared_ptr<Emp>>& ReceiptMsgReadStatViewController::shownItems() const {
  return slide_switch_ && slide_switch_->selectedIndex() != 0 ? unread_items_ : read_items_;
}

int ReceiptMsgReadStatViewController::tableViewNumberOfRowsInSection(TableView&, int) {
  return static_cast<int>(shownItems().size());
}

TableViewCellPtr ReceiptMsgReadStatViewController::tableViewCellForRowAtIndexPath(TableView& t, IndexPath ip) {
  auto cell = t.dequeueReusableCellWithIdentifier(kCellId);
  if (!cell) cell = ReceiptMsgReadStatUtil::cellWithReuseIdentifier(kCellId);
  const auto& items = shownItems();
  if (ip.row >= 0 && static_cast<size_t>(ip.row) < items.size() && items[static_cast<size_t>(ip.row)]) {
    // This must follow the same rule as shownItems(), or reading times would appear on the wrong
    // list.
    const bool read = !slide_switch_ || slide_switch_->selectedIndex() == 0;
    ReceiptMsgReadStatUtil::configCellAndEmpAndReadFlag(*cell, *items[static_cast<size_t>(ip.row)], read);
  }
  return cell;
}
