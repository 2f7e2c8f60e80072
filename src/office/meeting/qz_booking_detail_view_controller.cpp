/*
 * Runs the form that books one free span of a room. viewDidLoad turns the record's millisecond
 * times into seconds and clock texts, builds the rows, and prepares the network object and the
 * waiting overlay. Tapping a time row opens a panel with an hour and a minute grid; a pick comes
 * back through choiceViewDidTapped, which updates the row and the limit the other panel is built
 * with. bookingRoom puts both texts on the booking's day and sends them, and the network callbacks
 * take the overlay down and show the outcome. Opening one panel closes the other, so the row
 * shifts never add up.
 */
#include "office/meeting/qz_booking_detail_view_controller.h"

#include <cmath>
#include <cstdio>

#include "Utils/controls/hud_helpers.h"
#include "Utils/date_components.h"
#include "office/meeting/qz_booking_room_card.h"
#include "office/meeting/qz_meeting_records.h"
#include "office/meeting/search_form_rows.h"
#include "platform/console_log.h"
#include "platform/date_format.h"
#include "platform/notification_center.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/button.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"
#include "platform/checked_numbers.h"

namespace {

using platform::ui::Color;
using platform::ui::Rect;

// The network callbacks compare their type with this and ignore a reply of another type, leaving
// the overlay as it is.
const char* const kBookingType = "BookingMeetingRoom";
// In points. A keyboard whose top edge travels less than this does not move the form.
constexpr double kBookingKeyboardMinTravel = 37;
constexpr double kBookingViewTop = 64;

// Rounds instead of truncating, so a fraction lost in the floating seconds does not cost a
// millisecond: 1.0009999 gives 1001, not 1000.
int64_t bookingMillis(double seconds) { return static_cast<int64_t>(std::llround(seconds * 1000)); }

// Drops the seconds without rounding: 09:05:59 reads "09:05".
std::string bookingClockText(double seconds) {
  const auto f = platform::calendarFields(bookingMillis(seconds));
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d", f.hour, f.minute);
  return text;
}

struct BookingClock {
  int hour = 0, minute = 0;
};
// Reads "14:30" as 14 and 30. Text without a leading hour number gives 0:00, even if minutes
// follow the colon. An hour alone, such as "14" from an hour grid, gives 14:00.
BookingClock bookingClockOf(const std::string& time) {
  BookingClock c;
  const size_t colon = time.find(':');
  // Without a colon, find gives npos and substr(0, npos) is the whole text, so no separate case is
  // needed.
  const std::optional<int> hour = platform::leadingInteger<int>(std::string_view(time).substr(0, colon));
  if (!hour) return c;
  c.hour = *hour;
  if (colon != std::string::npos) c.minute = platform::leadingInteger<int>(std::string_view(time).substr(colon + 1), 0);
  return c;
}

// Takes year, month and day from one moment and the clock from the arguments: a day moment at
// 16:20 with 9, 30, 0 gives 09:30:00 of the same day. The date builder works in milliseconds,
// hence the division back to seconds.
double bookingAt(double day, int hour, int minute, int second) {
  const auto f = platform::calendarFields(bookingMillis(day));
  return static_cast<double>(utils::dateWithYearMonthDayHourMinuteSecond(
             static_cast<unsigned>(f.year), static_cast<unsigned>(f.month), static_cast<unsigned>(f.day),
             static_cast<unsigned>(hour), static_cast<unsigned>(minute), static_cast<unsigned>(second))) /
         1000.0;
}

// The room id as it arrived (text or number), as the request's text.
std::string bookingRoomId(const nlohmann::json& room) {
  if (!room.is_object()) return {};
  auto it = room.find("roomId");
  if (it == room.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer()) return std::to_string(it->get<int64_t>());
  // A whole number that arrived as a floating value loses its fraction: 12.0 becomes "12". A value
  // such as 12.5, or one the checked conversion gives nothing for, keeps its JSON text.
  if (it->is_number()) {
    const double d = it->get<double>();
    const std::optional<int64_t> whole = d == std::floor(d) ? platform::checkedInteger<int64_t>(d) : std::nullopt;
    return whole ? std::to_string(*whole) : it->dump();
  }
  // Null, booleans, arrays and objects end here with an empty id.
  return {};
}

// The form's own view: a touch that nothing on it takes (a row, a grid,
// the subject) ends the subject's editing.
class BookingFormView : public platform::ui::View {
 public:
  using View::View;
  bool handleTap(platform::ui::View&, platform::ui::Point) override {
    endEditing();
    return true;
  }
};

}  // namespace

// Puts the tap-catching form view in place as the root. keyboardMoved later shifts this whole
// view, so the rows, panels and subject move together.
void QZBookingDetailViewController::loadView() {
  setView(std::make_shared<BookingFormView>(platform::ui::Screen::bounds()));
}

QZBookingDetailViewController::QZBookingDetailViewController(const std::string& url, const shell::Query& query)
    : QZViewController(url, query) {}

// Cuts the links that lead back to this object. The overlay, the grids and the text view are
// shared, so one still held elsewhere could otherwise call a destroyed form. The null tests cover
// a form whose view never loaded or whose panels were never opened.
QZBookingDetailViewController::~QZBookingDetailViewController() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  if (netWork) {
    netWork->resetNetWorkFunc();
    netWork->delegate = nullptr;
  }
  if (waitingView) {
    waitingView->delegate = nullptr;
    waitingView->removeFromSuperview();
  }
  for (auto* grid : {startHourChoice.get(), startMinuteChoice.get(), endHourChoice.get(), endMinuteChoice.get()}) {
    if (grid) grid->choiceViewDelegate = nullptr;
  }
  if (subjectTextView) subjectTextView->delegate = nullptr;
}

// The order counts: the address query must fill infoDict before the times are read, and the times
// must be turned into text before the labels are built from it.
void QZBookingDetailViewController::viewDidLoad() {
  QZViewController::viewDidLoad();
  QZViewController::setTitle("会议室预定");
  view()->backgroundColor = Color::rgb255(236, 239, 241);
  // Opened by its address, the page takes the room from the address's query.
  if ((!infoDict.is_object() || infoDict.empty()) && !params().empty()) {
    infoDict = nlohmann::json::object();
    for (const auto& [key, value] : params()) infoDict[key] = value;
    // 0 means that no day was set. The day on which the free span starts then serves as the
    // booking's day.
    if (bookingDate == 0) {
      bookingDate = static_cast<double>(office::meeting::millisOf(infoDict, "freeStartTime").value_or(0)) / 1000.0;
    }
  }

  // A time that millisOf cannot give counts as 0, the start of 1970. Otherwise milliseconds become
  // seconds: 1400000000000 becomes 1400000000.
  freeStartDate = static_cast<double>(office::meeting::millisOf(infoDict, "freeStartTime").value_or(0)) / 1000.0;
  freeEndDate = static_cast<double>(office::meeting::millisOf(infoDict, "freeEndTime").value_or(0)) / 1000.0;
  startTimeStr = bookingClockText(freeStartDate);
  endTimeStr = bookingClockText(freeEndDate);
  // Nothing is picked yet, so each panel starts with the whole free span as its limits.
  // choiceViewDidTapped moves these two values later.
  endDateOfStartChoice = freeEndDate;
  startDateOfEndChoice = freeStartDate;

  auto header = std::make_shared<platform::ui::ImageView>(Rect(0, 0, 320, 82.5));
  header->image = platform::ui::Image::pictureNamed("OADetailBg", {320, 82.5});
  view()->addSubview(header);
  roomCard = office::meeting::makeBookingRoomCard(infoDict);
  // Only the origin changes; the card keeps the size it was made with.
  Rect card = roomCard->frame();
  card.origin = {16, 19};
  roomCard->setFrame(card);
  view()->addSubview(roomCard);

  startRow = office::meeting::panels::makeRow(Rect(10, 98, 301, 37), "开始时间", Rect(8, 10, 66, 18), true,
                                              [this] { startRowTapped(); });
  startTimeLabel = office::meeting::panels::makeValueLabel(Rect(224, 10, 43, 16));
  startTimeLabel->text = startTimeStr;
  startRow->addSubview(startTimeLabel);
  view()->addSubview(startRow);

  endRow = office::meeting::panels::makeRow(Rect(10, 143, 301, 37), "结束时间", Rect(8, 10, 66, 18), true,
                                            [this] { endRowTapped(); });
  endTimeLabel = office::meeting::panels::makeValueLabel(Rect(224, 10, 43, 16));
  endTimeLabel->text = endTimeStr;
  endRow->addSubview(endTimeLabel);
  view()->addSubview(endRow);

  // Kept as a member because both panels push this box down when they open and pull it back when
  // they close.
  subjectBox = std::make_shared<platform::ui::View>(Rect(10, 188, 302, 142));
  subjectBox->backgroundColor = Color::white();
  auto subjectTitle = std::make_shared<platform::ui::Label>(Rect(8, 10, 66, 18));
  subjectTitle->text = "会议主题";
  subjectTitle->font = platform::ui::Font::systemFont(16);
  subjectTitle->textColor = Color::rgb255(64, 73, 81);
  subjectTitle->backgroundColor = Color::clear();
  subjectBox->addSubview(subjectTitle);
  subjectTextView = std::make_shared<platform::ui::TextView>(Rect(10, 33, 292, 102));
  subjectTextView->backgroundColor = Color::clear();
  subjectTextView->font = platform::ui::Font::systemFont(16);
  subjectTextView->delegate = this;
  subjectTextView->returnKeyType = platform::ui::ReturnKeyType::Done;
  subjectTextView->accessibilityLabel = "会议主题";
  subjectBox->addSubview(subjectTextView);
  view()->addSubview(subjectBox);

  auto book = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::Custom, Rect(0, 0, 69, 44));
  book->setImage(platform::ui::Image::pictureNamed("booking", {69, 44}));
  book->accessibilityLabel = "预定";
  book->addTarget([this](platform::ui::Control&) { bookingRoom(); }, platform::ui::kTouchUpInside, this);
  navigationItem().rightBarButtonItems = {platform::ui::BarButtonItem::withCustomView(book)};

  // Showing and hiding share one handler, and the flag tells the direction. Both are registered
  // under this, the key by which the destructor removes them.
  auto& center = platform::NotificationCenter::defaultCenter();
  center.addObserver(this, platform::ui::kKeyboardWillShowNotification,
                     [this](const platform::Notification& n) { keyboardMoved(n.userInfo, true); });
  center.addObserver(this, platform::ui::kKeyboardWillHideNotification,
                     [this](const platform::Notification& n) { keyboardMoved(n.userInfo, false); });

  netWork = std::make_unique<QZNetwork>();
  netWork->delegate = this;
  // Created here but not yet in any view; bookingRoom attaches it to the window when a request
  // starts.
  waitingView = std::make_shared<QZWaitingView>();
  waitingView->delegate = this;
}

// ---- panels

double QZBookingDetailViewController::timeOnFreeDay(const std::string& time) const {
  const BookingClock c = bookingClockOf(time);
  return bookingAt(freeStartDate, c.hour, c.minute, 0);
}

// Unlike timeOnFreeDay, keeps the seconds of bookingDate: with a booking moment of 08:15:20,
// "14:30" becomes 14:30:20 of that day.
double QZBookingDetailViewController::timeOnBookingDay(const std::string& time) const {
  const BookingClock c = bookingClockOf(time);
  return bookingAt(bookingDate, c.hour, c.minute, platform::calendarFields(bookingMillis(bookingDate)).second);
}

// Makes a new panel and hands its two grids back through the reference parameters. The grids they
// held before lose their delegate first, so a discarded one can no longer call the form. lower and
// upper, in seconds since 1970, bound both grids, and time is the default given to both.
std::shared_ptr<platform::ui::View> QZBookingDetailViewController::buildPanel(double top, double lower, double upper,
                                                                            const std::string& time,
                                                                            std::shared_ptr<QZChoiceView>& hour,
                                                                            std::shared_ptr<QZChoiceView>& minute) {
  if (hour) hour->choiceViewDelegate = nullptr;
  if (minute) minute->choiceViewDelegate = nullptr;
  auto panel = std::make_shared<platform::ui::View>(Rect(10, top, 300, kPanelHeightPoints));
  panel->backgroundColor = Color::white();
  panel->alpha = 0;
  office::meeting::panels::addShadowEdges(*panel);

  hour = std::make_shared<QZChoiceView>();
  hour->setIsHour(true);
  hour->setIsFloor(false);
  hour->setLimitStartDate(lower);
  hour->setLimitEndDate(upper);
  hour->setChoiceViewDelegate(this);
  hour->initWithDict(QZChoiceView::configurationNamed("HourChoice"));
  hour->setCenter({149, 85});
  hour->setDefaultStyleWithTime(time);
  panel->addSubview(hour);

  minute = std::make_shared<QZChoiceView>();
  minute->setIsHour(false);
  minute->setLimitStartDate(lower);
  minute->setLimitEndDate(upper);
  // Reads the hour grid after it took its default, so the hour block has to stay ahead of the
  // minute block.
  minute->setCurrentHour(bookingClockOf(hour->currentText()).hour);
  minute->setChoiceViewDelegate(this);
  minute->initWithDict(QZChoiceView::configurationNamed("MiniteChoice"));
  minute->setCenter({149, 206});
  minute->setDefaultStyleWithTime(time);
  panel->addSubview(minute);
  return panel;
}

void QZBookingDetailViewController::startRowTapped() {
  if (isStartChoiceShow) {
    closeStartPanel();
  } else {
    openStartPanel();
  }
}

void QZBookingDetailViewController::endRowTapped() {
  if (isEndChoiceShow) {
    closeEndPanel();
  } else {
    openEndPanel();
  }
}

// Builds the panel anew on each opening, so that its limits and default follow the latest picks.
// With a free span of 09:00 to 12:00 and a picked end of 11:00, the start grids get 09:00 to
// 11:00. The end panel closes first, which undoes its shift of the subject box.
void QZBookingDetailViewController::openStartPanel() {
  dismissKeyboard();
  closeEndPanel();
  // Closing only hides a panel, so the previous one is still in the view and has to be taken out.
  if (startPanel) startPanel->removeFromSuperview();
  startPanel = buildPanel(130, freeStartDate, endDateOfStartChoice, startTimeStr, startHourChoice, startMinuteChoice);
  startPanel->accessibilityLabel = "开始时间";
  view()->addSubview(startPanel);
  isStartChoiceShow = true;
  office::meeting::panels::unfoldPanel(*startPanel, office::meeting::panels::arrowOfRow(*startRow),
                                       {endRow.get(), subjectBox.get()}, kPanelHeightPoints);
}

// Mirrors openStartPanel: the picked start is now the lower limit and the free span's end the
// upper one. Only the subject box lies below this row, so it alone is handed to unfoldPanel.
void QZBookingDetailViewController::openEndPanel() {
  dismissKeyboard();
  closeStartPanel();
  if (endPanel) endPanel->removeFromSuperview();
  endPanel = buildPanel(178, startDateOfEndChoice, freeEndDate, endTimeStr, endHourChoice, endMinuteChoice);
  endPanel->accessibilityLabel = "结束时间";
  view()->addSubview(endPanel);
  isEndChoiceShow = true;
  office::meeting::panels::unfoldPanel(*endPanel, office::meeting::panels::arrowOfRow(*endRow), {subjectBox.get()},
                                       kPanelHeightPoints);
}

// Callers do not ask whether the panel is open. Without the early return, each extra call would
// pull the end row and the subject box up by another 243 points.
void QZBookingDetailViewController::closeStartPanel() {
  if (!isStartChoiceShow) return;
  isStartChoiceShow = false;
  startPanel->alpha = 0;
  startPanel->hidden = true;
  office::meeting::panels::moveDown(*endRow, -kPanelHeightPoints);
  office::meeting::panels::moveDown(*subjectBox, -kPanelHeightPoints);
  if (auto* arrow = office::meeting::panels::arrowOfRow(*startRow)) {
    arrow->image = platform::ui::Image::pictureNamed("down_arrow", {22, 22});
  }
}

// Guarded by its flag in the same way. The end row sits above this panel and was not shifted by
// it, so only the subject box moves back.
void QZBookingDetailViewController::closeEndPanel() {
  if (!isEndChoiceShow) return;
  isEndChoiceShow = false;
  endPanel->alpha = 0;
  endPanel->hidden = true;
  office::meeting::panels::moveDown(*subjectBox, -kPanelHeightPoints);
  if (auto* arrow = office::meeting::panels::arrowOfRow(*endRow)) {
    arrow->image = platform::ui::Image::pictureNamed("down_arrow", {22, 22});
  }
}

// Serves all four grids and tells them apart by address. An hour pick refreshes the minute grid
// beside it and leaves the panel open; a minute pick closes the panel. Either one rewrites the
// row's text and the other panel's limit.
void QZBookingDetailViewController::choiceViewDidTapped(QZChoiceView& grid) {
  const bool startHour = &grid == startHourChoice.get();
  const bool startMinute = &grid == startMinuteChoice.get();
  const bool endHour = &grid == endHourChoice.get();
  if (startHour || endHour) {
    QZChoiceView& minutes = startHour ? *startMinuteChoice : *endMinuteChoice;
    const std::string hour = grid.currentText();
    // The minute grid has a style of its own for hour 18, which replaces the usual steps of
    // setting the hour and resetting.
    if (hour == "18") {
      minutes.set18style();
    } else {
      minutes.setCurrentHour(bookingClockOf(hour).hour);
      minutes.resetFunc();
    }
  }
  if (startHour || startMinute) {
    // Read after the refresh above, so any change it made to the minute text is included. Hour
    // "14" and minute "30" give "14:30".
    startTimeStr = startHourChoice->currentText() + ":" + startMinuteChoice->currentText();
    startTimeLabel->text = startTimeStr;
    // Placed on the free span's day, because the end panel pairs this limit with freeEndDate, not
    // with the booking day.
    startDateOfEndChoice = timeOnFreeDay(startTimeStr);
    if (startMinute) closeStartPanel();
    return;
  }
  // The start grids have returned by now, so whatever is not a current end grid is ignored.
  if (&grid != endHourChoice.get() && &grid != endMinuteChoice.get()) return;
  endTimeStr = endHourChoice->currentText() + ":" + endMinuteChoice->currentText();
  endTimeLabel->text = endTimeStr;
  endDateOfStartChoice = timeOnFreeDay(endTimeStr);
  if (!endHour) closeEndPanel();
}

// ---- the subject and the keyboard

void QZBookingDetailViewController::textViewDidBeginEditing(platform::ui::TextView&) {
  // Typing and picking exclude each other: panels fold when editing begins, and opening a panel
  // dismisses the keyboard.
  closeStartPanel();
  closeEndPanel();
}

// Only a replacement that is exactly one newline counts as Done. It ends the editing and is not
// inserted; other text goes in unchanged.
bool QZBookingDetailViewController::textViewShouldChangeTextInRangeReplacementText(platform::ui::TextView& tv,
                                                                                   platform::ui::TextRange,
                                                                                   const std::string& text) {
  if (text == "\n") {  // the return key reads Done
    tv.resignFirstResponder();
    return false;
  }
  return true;
}

void QZBookingDetailViewController::dismissKeyboard() {
  if (subjectTextView && subjectTextView->isFirstResponder()) subjectTextView->resignFirstResponder();
}

// Works from the distance between the keyboard's top edge in the begin and end frames. A frame is
// an array of four with y second; a missing or malformed one counts as 0. A top going from 568 to
// 352 on a 568-point screen is a travel of 216 and a lift of 166, so from system 7 on the view
// rises to 64 - 166 = -102.
void QZBookingDetailViewController::keyboardMoved(const nlohmann::json& info, bool rising) {
  auto top = [&](const char* key) {
    auto it = info.find(key);
    return it != info.end() && it->is_array() && it->size() == 4 && (*it)[1].is_number() ? (*it)[1].get<double>()
                                                                                       : 0.0;
  };
  const double travel = std::fabs(top(platform::ui::kKeyboardFrameBeginUserInfoKey) -
                                  top(platform::ui::kKeyboardFrameEndUserInfoKey));
  // Also ends here when both frames are missing, since 0 minus 0 is no travel.
  if (travel < kBookingKeyboardMinTravel) return;
  const auto duration = info.find(platform::ui::kKeyboardAnimationDurationUserInfoKey);
  const double seconds = duration != info.end() && duration->is_number() ? duration->get<double>() : 0.25;
  // For the same travel, the view rises 25 points more on a 480-point screen than on others.
  const double lift = platform::ui::Screen::height() == 480 ? travel - 25 : travel - 50;
  // From system 7 on the view starts under the bars; before, at the top.
  const double rest = platform::ui::Device::current().systemVersionBefore(7, 0) ? 0 : kBookingViewTop;
  platform::ui::animateWithDuration(seconds, [this, rising, lift, rest] {
    Rect f = view()->frame();
    // Set from the resting position, not added to the current one, so several show notices in a
    // row do not pile up.
    f.origin.y = rising ? rest - lift : rest;
    view()->setFrame(f);
  });
}

// ---- booking

void QZBookingDetailViewController::bookingRoom() {
  const std::string subject = subjectTextView->text();
  if (subject.empty()) {
    MBHUDHelper::showWarningWithText("请填写会议室主题");
    return;
  }
  dismissKeyboard();
  // The panels measure on the free span's day, but the request is for the booking's day, so the
  // times are worked out again from the texts.
  const double start = timeOnBookingDay(startTimeStr);
  const double end = timeOnBookingDay(endTimeStr);
  // The overlay first: a request that cannot be made fails at once.
  if (auto* window = platform::ui::Application::shared().keyWindow()) {
    // Without a key window the request still goes out, just with no overlay.
    window->addSubview(waitingView);
    waitingView->start();
  }
  netWork->bookMeetingRoomFromTimeToTimeWithTitle(bookingRoomId(infoDict), start, end, subject);
}

void QZBookingDetailViewController::hideWaiting() {
  if (waitingView) waitingView->removeFromSuperview();
}

// Called by the waiting overlay. The form stays open with its times and subject, so the booking
// can be sent again.
void QZBookingDetailViewController::cancleActive() {
  hideWaiting();
  netWork->resetNetWorkFunc();
}

void QZBookingDetailViewController::returnAfterBooking() {
  auto* nav = navigationController();
  if (!nav) return;
  const auto& stack = nav->viewControllers();
  // The third screen from the bottom: the one the meeting-room home opened
  // (results, search form or room details). A shorter stack has no such
  // screen; its root is where the booking began, so the form returns there.
  if (stack.size() >= 3) {
    // With five screens, at indexes 0 to 4, those at 3 and 4 go.
    nav->popToViewController(stack[2].get(), false);
  } else {
    nav->popToRootViewControllerAnimated(false);
  }
}

void QZBookingDetailViewController::networkFinishedWithObjectAndType(const std::optional<nlohmann::json>& object,
                                                                     const std::string& type) {
  if (type != kBookingType) return;
  hideWaiting();
  if (!object || !object->is_object()) {
    MBHUDHelper::showWarningWithText("网络不给力");
    return;
  }
  auto success = object->find("success");
  // Only a JSON true counts as booked. The text "true" or the number 1 falls through to the
  // message below, and the form stays open.
  if (success != object->end() && success->is_boolean() && success->get<bool>()) {
    MBHUDHelper::showWarningWithText("预定成功");
    auto keep = shared_from_this();  // popping may release the form
    returnAfterBooking();
    return;
  }
  auto message = object->find("message");
  if (message != object->end() && message->is_string() && !message->get<std::string>().empty()) {
    platform::ui::AlertView::make("", message->get<std::string>(), nullptr, "确认")->show();
  }
}

void QZBookingDetailViewController::networkFailedWithErrorCodeAndType(int64_t code, const std::string& type) {
  if (type != kBookingType) return;
  // The warning shown to the user does not carry the code, so the log is where it can be found.
  platform::Console::log("booking: failed with code " + std::to_string(code));
  hideWaiting();
  // Whatever went wrong on the way, the form says the same.
  MBHUDHelper::showWarningWithText("网络不给力");
}

// Has its own text, so the user can tell a failed identity check from a network failure. The form
// stays open here too.
void QZBookingDetailViewController::networkFailedInPasswordWithType(const std::string& type) {
  if (type != kBookingType) return;
  hideWaiting();
  MBHUDHelper::showWarningWithText("身份验证失败");
}
