/*
 * Lists the bookings handed over before the view loads and cancels one when its row is swiped. A
 * committed swipe notes the row in cancleIndex, sends the request through bookingNetWork and lays
 * the waiting overlay over the key window. The server's answer comes back to
 * networkFinishedWithObjectAndType, which takes the row out of the array and the table or shows
 * the refusal. While cancleIndex is -1 no cancellation is pending, and an answer that arrives then
 * changes nothing in the list. The table callbacks read bookingInfoArr directly, so array and
 * table have to change together.
 */
#include "office/meeting/qz_my_booking_view_controller.h"

#include <cstdio>

#include "Utils/controls/hud_helpers.h"
#include "office/meeting/qz_meeting_records.h"
#include "platform/date_format.h"
#include "platform/debug_log.h"
#include "platform/ui/application.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/screen.h"
#include "platform/ui/table_view_cell.h"
#include "platform/ui/window.h"

namespace {

using platform::ui::Color;
using platform::ui::Rect;

// Registration, dequeuing and the cell's own constructor have to use the same identifier, or the
// table could not hand a used cell back.
constexpr const char* kMyBookingCellIdentifier = "bookingCell";

std::shared_ptr<platform::ui::Label> myBookingLabel(Rect frame, double size, Color color) {
  auto l = std::make_shared<platform::ui::Label>(frame);
  l->font = platform::ui::Font::systemFont(size);
  l->textColor = color;
  l->backgroundColor = Color::clear();
  return l;
}

// One booking: its subject, room and time over the row's card, and the
// checked-in mark on a running meeting.
class QZMyBookingCell : public platform::ui::TableViewCell {
 public:
  // Builds the views once with fixed frames; show() fills in what differs between bookings, so a
  // cell can be reused. The card is added first to lie beneath the texts. The subject ends at x
  // 261, just before the mark, which runs from 263 to the card's right edge at 300.
  QZMyBookingCell() : TableViewCell(platform::ui::TableViewCellStyle::Default, kMyBookingCellIdentifier) {
    selectionStyle = platform::ui::TableViewCellSelectionStyle::None;
    backgroundColor = Color::clear();
    contentView().backgroundColor = Color::clear();
    background = std::make_shared<platform::ui::ImageView>(Rect(0, 3.5, 300, 61));
    background->image = platform::ui::Image::pictureNamed("myBookingBg", {300, 61});
    background->highlightedImage = platform::ui::Image::pictureNamed("myBookingBgSelected", {300, 61});
    background->contentMode = platform::ui::ContentMode::ScaleAspectFill;
    contentView().addSubview(background);
    subject = myBookingLabel(Rect(11, 14, 250, 17.5), 16, Color::rgb255(64, 73, 81));
    subject->numberOfLines = 1;
    subject->lineBreakMode = platform::ui::LineBreakMode::TruncateTail;
    contentView().addSubview(subject);
    room = myBookingLabel(Rect(11, 37, 120, 13), 12, Color::rgb255(147, 156, 165));
    contentView().addSubview(room);
    time = myBookingLabel(Rect(150, 37, 145, 13), 12, Color::rgb255(147, 156, 165));
    contentView().addSubview(time);
    checkedIn = std::make_shared<platform::ui::ImageView>(Rect(263, 11, 37, 39));
    checkedIn->image = platform::ui::Image::pictureNamed("qzCheckIn", {37, 39});
    checkedIn->accessibilityLabel = "已签入";
    contentView().addSubview(checkedIn);
  }

  // Sets every part that depends on the booking, the mark's visibility included, because a reused
  // cell still carries the values of its previous row.
  void show(const nlohmann::json& booking) {
    subject->text = booking.contains("subject") ? office::meeting::textOf(booking, "subject") : "";
    // Building and room are joined without a separator: "A" and "301" read "A301".
    room->text = office::meeting::textOf(booking, "buildingNum") + office::meeting::textOf(booking, "roomNum");
    time->text = QZMyBookingViewController::timeText(booking);
    checkedIn->hidden = !office::meeting::flagOf(booking, "canCheckOut");
  }

  std::shared_ptr<platform::ui::ImageView> background, checkedIn;
  std::shared_ptr<platform::ui::Label> subject, room, time;
};

}  // namespace

QZMyBookingViewController::QZMyBookingViewController(const std::string& url, const shell::Query& query)
    : QZViewController(url, query) {}

// The overlay hangs on the key window, not on this page's view, so it would stay on screen after
// the page is gone unless it is taken down here. bookingNetWork is still null when the view never
// loaded, hence the check.
QZMyBookingViewController::~QZMyBookingViewController() {
  if (bookingNetWork) bookingNetWork->resetNetWorkFunc();
  hideWaiting();
  cancleIndex = -1;
}

// Anything but an array becomes an empty list, so the row count and the indexing by row elsewhere
// can rely on an array.
void QZMyBookingViewController::setBookingInfoArr(const nlohmann::json& bookings) {
  bookingInfoArr = bookings.is_array() ? bookings : nlohmann::json::array();
}

// The date comes from the start alone; the end adds just its clock time. A missing time counts as
// 0 and is shown as the epoch.
std::string QZMyBookingViewController::timeText(const nlohmann::json& booking) {
  const int64_t start = office::meeting::millisOf(booking, "freeStartTime").value_or(0);
  const int64_t end = office::meeting::millisOf(booking, "freeEndTime").value_or(0);
  // Whole seconds, as the dates are made from them.
  const platform::CalendarFields s = platform::calendarFields(start / 1000 * 1000);
  const platform::CalendarFields e = platform::calendarFields(end / 1000 * 1000);
  // Seven ints of at most 11 characters and 7 separator characters make 84, plus the terminator,
  // so 96 bytes hold any values.
  char text[96];
  std::snprintf(text, sizeof text, "%d-%02d-%02d  %02d:%02d-%02d:%02d", s.year, s.month, s.day, s.hour, s.minute,
                e.hour, e.minute);
  return text;
}

void QZMyBookingViewController::viewDidLoad() {
  QZViewController::viewDidLoad();
  edgesForExtendedLayout = platform::ui::kRectEdgeNone;
  setTitle("我的预定");
  ViewController::setTitle("我的预定");
  view()->backgroundColor = Color::rgb255(236, 239, 241);
  cancleIndex = -1;
  bookingNetWork = std::make_unique<QZNetwork>();
  bookingNetWork->delegate = this;
  // The overlay is prepared once here but put on screen only when a cancellation is committed.
  // Being its delegate brings its cancel button to cancleActive().
  waitingView = std::make_shared<QZWaitingView>();
  waitingView->delegate = this;
  waitingView->start();

  auto hint = std::make_shared<platform::ui::View>(Rect(37, 11.5, 274, 36));
  hint->backgroundColor = Color::clear();
  auto swipe = std::make_shared<platform::ui::ImageView>(Rect(0, 4, 63, 28));
  swipe->image = platform::ui::Image::pictureNamed("office_mresv_swipe", {63, 28});
  swipe->accessibilityLabel = "office_mresv_swipe";
  hint->addSubview(swipe);
  auto first = myBookingLabel(Rect(71, 11, 220, 15), 12, Color::rgb255(147, 156, 165));
  first->text = "手指横划会议室条目";
  hint->addSubview(first);
  // Continues the first label's sentence in another colour: nine characters of 12 points are 108
  // wide, and from x 71 they end at 179, where this label begins.
  auto second = myBookingLabel(Rect(179, 11, 62, 15), 12, Color::rgb255(223, 81, 56));
  second->text = "取消会议室";
  hint->addSubview(second);
  view()->addSubview(hint);

  // The table is as high as its rows, so three bookings give 210 points and need no scrolling. The
  // height is worked out once and is not adjusted when a row is removed later.
  double height = kRowHeightPoints * static_cast<double>(bookingInfoArr.size());
  bool scrolls = false;
  const double screenHeight = platform::ui::Screen::height();
  // On a 568-point screen six rows (420) still fit, while seven (490) are cut to 455 and scroll.
  // On a 480-point screen five rows (350) fit and six (420) are cut to 367.
  if (screenHeight == 568 && height > 455) {
    height = 455;
    scrolls = true;
  } else if (screenHeight == 480 && height > 367) {
    height = 367;
    scrolls = true;
  }
  bookingTable = std::make_shared<platform::ui::TableView>(Rect(9, 51, 302, height), platform::ui::TableViewStyle::Plain);
  bookingTable->backgroundColor = Color::clear();
  bookingTable->separatorStyle = platform::ui::TableViewCellSeparatorStyle::None;
  bookingTable->scrollEnabled = scrolls;
  bookingTable->rowHeight = kRowHeightPoints;
  bookingTable->registerCellForReuseIdentifier([] { return std::make_shared<QZMyBookingCell>(); },
                                               kMyBookingCellIdentifier);
  bookingTable->setDataSource(this);
  bookingTable->setDelegate(this);
  view()->addSubview(bookingTable);
  bookingTable->reloadData();
  view()->bringSubviewToFront(bookingTable.get());
}

int QZMyBookingViewController::tableViewNumberOfRowsInSection(platform::ui::TableView&, int) {
  return static_cast<int>(bookingInfoArr.size());
}

platform::ui::TableViewCellPtr QZMyBookingViewController::tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                                                         platform::ui::IndexPath ip) {
  auto cell = std::dynamic_pointer_cast<QZMyBookingCell>(table.dequeueReusableCellWithIdentifier(kMyBookingCellIdentifier));
  if (!cell) cell = std::make_shared<QZMyBookingCell>();
  if (ip.row >= 0 && static_cast<size_t>(ip.row) < bookingInfoArr.size()) cell->show(bookingInfoArr[static_cast<size_t>(ip.row)]);
  return cell;
}

double QZMyBookingViewController::tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) {
  return kRowHeightPoints;
}

// The flag that shows the checked-in mark also bars the swipe, so a marked row offers no cancel
// button. A row outside the list cannot be edited either.
bool QZMyBookingViewController::tableViewCanEditRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) {
  if (ip.row < 0 || static_cast<size_t>(ip.row) >= bookingInfoArr.size()) return false;
  return !office::meeting::flagOf(bookingInfoArr[static_cast<size_t>(ip.row)], "canCheckOut");
}

platform::ui::TableViewCellEditingStyle QZMyBookingViewController::tableViewEditingStyleForRowAtIndexPath(
    platform::ui::TableView&, platform::ui::IndexPath) {
  return platform::ui::TableViewCellEditingStyle::Delete;
}

std::string QZMyBookingViewController::tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(
    platform::ui::TableView&, platform::ui::IndexPath) {
  return "取消";
}

void QZMyBookingViewController::tableViewCommitEditingStyleForRowAtIndexPath(platform::ui::TableView&,
                                                                             platform::ui::TableViewCellEditingStyle style,
                                                                             platform::ui::IndexPath ip) {
  if (style != platform::ui::TableViewCellEditingStyle::Delete || ip.row < 0 ||
      static_cast<size_t>(ip.row) >= bookingInfoArr.size()) {
    return;
  }
  // Without an id there is nothing to send: the user is warned, and neither cancleIndex nor the
  // overlay is touched.
  const std::optional<std::string> id = office::meeting::bookingIdOf(bookingInfoArr[static_cast<size_t>(ip.row)]);
  if (!id) {
    MBHUDHelper::showWarningWithText("取消预订失败");
    return;
  }
  // Noted before the request goes out, because an answer that finds -1 here is dropped. There is
  // room for one pending row only.
  cancleIndex = ip.row;
  bookingNetWork->cancleMyBooking(*id);
  // The overlay takes the window's bounds at this moment and so covers more than the page. Without
  // a key window the request still runs, just with no overlay.
  if (platform::ui::Window* w = platform::ui::Application::shared().keyWindow()) {
    waitingView->setFrame(w->bounds());
    w->addSubview(waitingView);
  }
}

// Also called from the destructor, where the overlay may not exist yet because the view never
// loaded.
void QZMyBookingViewController::hideWaiting() {
  if (waitingView) waitingView->removeFromSuperview();
}

void QZMyBookingViewController::networkFinishedWithObjectAndType(const std::optional<nlohmann::json>& object,
                                                                 const std::string& type) {
  if (type != "CancleBooking") return;
  hideWaiting();
  // The user gave up waiting, and cancleActive() has already cleared the row; a late answer must
  // not remove anything.
  if (cancleIndex == -1) return;
  // The row is copied and the field cleared before the outcome is looked at, so success and
  // refusal both leave the page ready for the next swipe.
  const int row = cancleIndex;
  cancleIndex = -1;
  // Only the server's word that the booking is gone removes it here; a
  // refusal leaves the booking listed, as it still stands.
  const bool done = object && object->is_object() && office::meeting::flagOf(*object, "success");
  if (!done) {
    // A missing or non-object answer counts as a refusal without a reason and gives the plain
    // warning; a message from the server is appended after the colon.
    std::string reason = object && object->is_object() ? office::meeting::textOf(*object, "message") : "";
    platform::debugLog("my bookings: the cancellation of row %d was refused", row);
    MBHUDHelper::showWarningWithText(reason.empty() ? "取消预订失败" : "取消预订失败：" + reason);
    return;
  }
  // The list may have been replaced by a shorter one since the swipe: row 2 no longer exists in a
  // list of two.
  if (static_cast<size_t>(row) >= bookingInfoArr.size()) return;
  // The array shrinks before the table is told, since the table gets its row count from the array
  // and the two must agree when the row goes. Later bookings move up by one.
  bookingInfoArr.erase(bookingInfoArr.begin() + row);
  bookingTable->deleteRowsAtIndexPaths({{0, row}}, platform::ui::TableViewRowAnimation::Automatic);
  MBHUDHelper::showWarningWithText("取消预订成功");
}

// A failed request leaves the overlay up: its cancel button is the way out,
// and the booking stays listed.
void QZMyBookingViewController::networkFailedWithErrorCodeAndType(int64_t, const std::string&) {}
// Nothing is cleared here either: cancleIndex keeps its row until cancleActive() sets it back to
// -1.
void QZMyBookingViewController::networkFailedInPasswordWithType(const std::string&) {}

// Ends the wait from the overlay's cancel button. The booking stays listed, and with the row
// forgotten an answer that still arrives has no effect.
void QZMyBookingViewController::cancleActive() {
  hideWaiting();
  bookingNetWork->resetNetWorkFunc();
  cancleIndex = -1;
}
