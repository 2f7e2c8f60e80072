/*
 * Runs the home page for meeting rooms: a shake searches for free rooms, a scan shows a room or
 * checks in, and buttons open the user's bookings and the exact search. Requests go through
 * netCore, and networkFinishedWithObjectAndType hands each answer on by its type string. A
 * "MyBooking" answer can serve several purposes, so isCheckIn, goBooking, goSignOut and
 * fetchBookingNum record what it is wanted for. canShark decides whether a shake counts. The
 * waiting view and the first-use guide lie on the key window and have to be taken off it
 * explicitly.
 */
#include "office/meeting/qz_meeting_view_controller.h"

#include "Utils/controls/hud_helpers.h"
#include "Utils/qz_utils.h"
#include "office/meeting/qz_meeting_records.h"
#include "office/meeting/qz_meeting_room_texts.h"
#include "office/meeting/qz_meeting_room_detail_view_controller.h"
#include "office/meeting/qz_meeting_room_exact_searching_view_controller.h"
#include "office/meeting/qz_meeting_search_result_view_controller.h"
#include "office/meeting/qz_meeting_sign_out_view_controller.h"
#include "office/meeting/qz_my_booking_view_controller.h"
#include "platform/clock.h"
#include "platform/debug_log.h"
#include "platform/system_sounds.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/button.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"
#include "platform/user_defaults.h"
#include "shell/sdk_navigation_controller.h"

namespace {

using platform::ui::Color;
using platform::ui::Rect;

constexpr const char* kMeetingHomeFirstEnterKey = "firstEnter";
constexpr const char* kMeetingHomeNoBooking = "当前没有预定的会议室";
constexpr const char* kMeetingHomeCheckInFailed = "签入失败";
constexpr const char* kMeetingHomeIdentityRefused = "身份验证失败";
constexpr const char* kMeetingHomeNetworkError = "网络错误";
constexpr const char* kMeetingHomeNoFreeRoom = "今天已没有可预定的会议室";

std::shared_ptr<platform::ui::Button> meetingHomeBarButton(const std::string& title, Rect frame) {
  auto b = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::Custom, frame);
  b->setBackgroundImage(platform::ui::Image::pictureNamed("OANavbar", frame.size));
  b->setBackgroundImage(platform::ui::Image::pictureNamed("OANavbarSelevted", frame.size),
                        platform::ui::kStateHighlighted);
  b->setTitle(title);
  b->setTitleColor(Color::white());
  b->titleLabel().font = platform::ui::Font::systemFont(15);
  return b;
}

}  // namespace

QZMeetingViewController::QZMeetingViewController(const std::string& url, const shell::Query& query)
    : QZViewController(url, query) {}

QZMeetingViewController::~QZMeetingViewController() {
  if (netCore) netCore->resetNetWorkFunc();
  // The scanner is shared with the navigation stack and may outlive this page, so its pointer back
  // to the page is cleared.
  if (scanVC) scanVC->delegate = nullptr;
  // Both live on the key window, not in this page's view: they go with it.
  if (waitingView) waitingView->removeFromSuperview();
  if (imageView) imageView->removeFromSuperview();
  if (myBookingIndicator) myBookingIndicator->removeFromSuperview();
}

platform::ui::Window* QZMeetingViewController::keyWindow() const {
  return platform::ui::Application::shared().keyWindow();
}

// Builds the page and the network object once. The first request waits for viewDidAppear, which
// relies on netCore being made here.
void QZMeetingViewController::viewDidLoad() {
  QZViewController::viewDidLoad();
  edgesForExtendedLayout = platform::ui::kRectEdgeNone;
  setTitle("会议室预定");
  ViewController::setTitle("会议室预定");
  view()->backgroundColor = Color::white();
  const Rect b = view()->bounds();
  const double screenHeight = platform::ui::Screen::height();

  auto picture = std::make_shared<platform::ui::ImageView>(Rect(0, 0, 320, 324));
  picture->image = platform::ui::Image::pictureNamed("office_conference_bg", {320, 324});
  picture->accessibilityLabel = "office_conference_bg";
  picture->setCenter({b.midX(), b.midY() - 64});
  view()->addSubview(picture);

  // On a screen 568 points high the bar starts at 460. The three buttons are siblings of the bar
  // picture, not children, so they repeat barTop in their own frames.
  const double barTop = screenHeight - 108;
  auto bar = std::make_shared<platform::ui::ImageView>(Rect(0, barTop, b.width(), 44));
  bar->image = platform::ui::Image::pictureNamed("OANavbar", {b.width(), 44});
  view()->addSubview(bar);
  const double third = b.width() / 3;
  sweepButton = meetingHomeBarButton("扫一扫", Rect(0, barTop, third, 44));
  signButton = meetingHomeBarButton("签入签出", Rect(third, barTop, third, 44));
  bookingButton = meetingHomeBarButton("我的预定", Rect(2 * third, barTop, third, 44));
  sweepButton->addTarget([this](platform::ui::Control&) { showSweepView(); }, platform::ui::kTouchUpInside);
  signButton->addTarget([this](platform::ui::Control&) { meetingSing(); }, platform::ui::kTouchUpInside);
  bookingButton->addTarget([this](platform::ui::Control&) { myBooking(); }, platform::ui::kTouchUpInside);
  view()->addSubview(sweepButton);
  view()->addSubview(signButton);
  view()->addSubview(bookingButton);

  searchButton = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::Custom, Rect(0, 0, 75, 44));
  searchButton->setImage(platform::ui::Image::pictureNamed("search_icon1.png", {22, 22}));
  searchButton->imageEdgeInsets = {0, 19, 0, -10};
  searchButton->accessibilityLabel = "查找";
  searchButton->addTarget([this](platform::ui::Control&) { exactSearching(); }, platform::ui::kTouchUpInside);
  navigationItem().setRightBarButtonItem(platform::ui::BarButtonItem::withCustomView(searchButton));

  netCore = std::make_unique<QZNetwork>();
  netCore->delegate = this;
  currentBookingInfo = nlohmann::json::object();
  // Made once and kept: showWaiting puts it on the window and hideWaiting takes it off again.
  waitingView = std::make_shared<QZWaitingView>();
  waitingView->delegate = this;
  waitingView->start();

  platform::UserDefaults& defaults = platform::UserDefaults::standard();
  // Only the presence of the key is tested, not its value.
  if (!defaults.objectForKey(kMeetingHomeFirstEnterKey)) {
    // The guide over the whole screen: shaking finds free rooms. Half the
    // picture's size, as the artwork is drawn at twice the points.
    const platform::ui::ImagePtr guide = platform::ui::Image::pictureNamed("meeting_mengban.png", {640, 1096});
    // A picture of 640 by 1096 is shown at 320 by 548, from 20 down to 568.
    const platform::ui::Size size = guide->size();
    imageView = std::make_shared<platform::ui::ImageView>(Rect(0, 20, size.width / 2, size.height / 2));
    imageView->image = guide;
    imageView->alpha = 0.8;
    imageView->userInteractionEnabled = true;
    imageView->accessibilityLabel = "meeting_mengban";
    // size.height / 4 is the middle of the halved picture: at 1096 that is 274, so the hint begins
    // at 234 and the tap line at 294.
    if (guide->isPlaceholder) {
      // Without the artwork the guide says it in words.
      auto hint = std::make_shared<platform::ui::Label>(Rect(20, size.height / 4 - 40, size.width / 2 - 40, 50));
      hint->text = "摇一摇手机，查找今天还可预定的会议室";
      hint->numberOfLines = 2;
      hint->textAlignment = platform::ui::TextAlignment::Center;
      hint->font = platform::ui::Font::boldSystemFont(18);
      hint->textColor = Color::white();
      hint->backgroundColor = Color::clear();
      imageView->addSubview(hint);
      auto tapHint = std::make_shared<platform::ui::Label>(Rect(20, size.height / 4 + 20, size.width / 2 - 40, 20));
      tapHint->text = "轻点任意处继续";
      tapHint->textAlignment = platform::ui::TextAlignment::Center;
      tapHint->font = platform::ui::Font::systemFont(14);
      tapHint->textColor = Color::white();
      tapHint->backgroundColor = Color::clear();
      imageView->addSubview(tapHint);
      imageView->backgroundColor = Color::black();
      imageView->image = nullptr;
    }
    imageView->addGestureRecognizer(std::make_shared<platform::ui::TapGestureRecognizer>(
        [this](platform::ui::GestureRecognizer&) { clickImageView(); }));
    if (platform::ui::Window* w = keyWindow()) w->addSubview(imageView);
    // While the guide is up a shake does nothing; isHaveImageView keeps viewDidAppear from
    // switching shaking on beneath it.
    canShark = false;
    isHaveImageView = true;
  } else {
    canShark = true;
    isHaveImageView = false;
  }
  // Written as soon as the page has loaded, without waiting for the tap, so the guide is offered
  // on the first load only.
  defaults.setString(kMeetingHomeFirstEnterKey, "1");
  defaults.synchronize();
}

// Ends the guide. Clearing isHaveImageView matters as much as removing the picture, since
// viewDidAppear switches shaking on only when it is false.
void QZMeetingViewController::clickImageView() {
  if (imageView) imageView->removeFromSuperview();
  imageView.reset();
  canShark = true;
  isHaveImageView = false;
}

void QZMeetingViewController::viewWillAppear(bool animated) { QZViewController::viewWillAppear(animated); }

void QZMeetingViewController::viewDidAppear(bool animated) {
  QZViewController::viewDidAppear(animated);
  // Shakes are delivered to the first responder, so the page takes that role on each appearance
  // and gives it up in viewWillDisappear.
  platform::ui::MotionEvents::becomeFirstResponder(*this);
  if (!isHaveImageView) canShark = true;
  // Drops a check-in wish left over from a scanner that was closed without a result; otherwise the
  // answer to the fetch below would open the scanner again instead of updating the badge.
  goSignOut = false;
  fetchBookingNum = true;
  netCore->fetchMyBookingInfo();
}

void QZMeetingViewController::viewWillDisappear(bool animated) {
  QZViewController::viewWillDisappear(animated);
  platform::ui::MotionEvents::resignFirstResponder(*this);
  canShark = true;
}

// The badge is dropped because viewDidAppear fetches a fresh count. With goBooking cleared, a late
// answer does not open the bookings list over another screen.
void QZMeetingViewController::viewDidDisappear(bool animated) {
  QZViewController::viewDidDisappear(animated);
  if (myBookingIndicator) myBookingIndicator->removeFromSuperview();
  myBookingIndicator.reset();
  goBooking = false;
  canShark = false;
}

// ---- overlays and messages

void QZMeetingViewController::showWaiting() {
  platform::ui::Window* w = keyWindow();
  if (!w || !waitingView) return;
  // The frame is taken from the window at each showing, and the superview test keeps a repeated
  // call from adding the view twice.
  waitingView->setFrame(w->bounds());
  if (waitingView->superview() != w) w->addSubview(waitingView);
}

void QZMeetingViewController::hideWaiting() {
  if (waitingView) waitingView->removeFromSuperview();
}

// Lies on the key window rather than in this page's view, so the text can still be read when a
// screen is pushed or popped meanwhile. Without a key window the message is dropped.
void QZMeetingViewController::showMessage(const std::string& text, double seconds) {
  platform::ui::Window* w = keyWindow();
  if (!w) return;
  auto hud = std::make_shared<platform::ui::ProgressHUD>(*w);
  w->addSubview(hud);
  hud->setMode(platform::ui::ProgressHUDMode::Text);
  hud->labelText = text;
  hud->show(true);
  hud->hideAfterDelay(true, seconds);
}

void QZMeetingViewController::alertCantUseCamera() {
  platform::ui::AlertView::make("相机无法使用", "请在iPhone的“设置->隐私->相机”选项中，允许Tormi移动办公访问您的相机",
                                nullptr, "知道了")
      ->show();
}

// ---- opening screens

template <typename T>
bool QZMeetingViewController::isVisible() const {
  // Guards against opening the same screen twice: answer handlers ask this before they push, so a
  // second answer to a repeated request is dropped while its screen is showing. Without a
  // navigation controller the result is false.
  platform::ui::NavigationController* nav = navigationController();
  return nav && dynamic_cast<T*>(nav->visibleViewController()) != nullptr;
}

// The navigator is handed over before view() loads the screen, so it is already there while the
// content is built. Callers must have set the screen's inputs by now, since view() reads them.
// Without a router the page's own navigation controller is used, and with neither the screen is
// not opened.
void QZMeetingViewController::push(const std::shared_ptr<platform::ui::ViewController>& screen, bool animated) {
  std::shared_ptr<SDKNavigationController> router = navigator();
  if (auto* page = dynamic_cast<SDKViewController*>(screen.get()); page && router) page->setNavigator(router);
  platform::ui::NavigationController* nav = router ? router.get() : navigationController();
  if (!nav) return;
  screen->view();  // the screen builds its content from the inputs it was given
  nav->pushViewController(screen, animated);
}

void QZMeetingViewController::popScanner() {
  if (!scanVC) return;
  if (platform::ui::NavigationController* nav = scanVC->navigationController()) {
    // Pops only when the scanner is on top, so a call after it has already gone removes no other
    // screen. scanVC itself is kept for the next scan.
    if (nav->topViewController() == scanVC.get()) nav->popViewControllerAnimated(false);
  }
}

// Returns false, after an alert, when there is no camera to use. One scanner object serves both
// kinds of scan: the prompt is set each time, while an empty description leaves that field as it
// is. What a scan result means is decided by goSignOut, not by anything passed here.
bool QZMeetingViewController::openScanner(const std::string& prompt, const std::string& description) {
  if (!QZUtils::isCaptureDevice()) {
    alertCantUseCamera();
    return false;
  }
  if (!scanVC) scanVC = std::make_shared<QZScanViewController>();
  scanVC->delegate = this;
  scanVC->promptString = prompt;
  if (!description.empty()) scanVC->descriptionString = description;
  push(scanVC, false);
  return true;
}

// Shows currentBookingInfo, which must be set beforehand: bookingsArrived takes it from the
// running booking, the scan handler from the booking being checked in.
void QZMeetingViewController::openSignOut() {
  if (isVisible<QZMeetingSignOutViewController>()) return;
  push(QZMeetingSignOutViewController::initWithBookingInfoDict(currentBookingInfo));
}

// ---- actions

void QZMeetingViewController::showSweepView() {
  openScanner("扫描二维码，可以查看会议室当前预订情况", "");
}

void QZMeetingViewController::meetingSing() {
  // Set before the fetch, as this flag is what makes the answer lead to check-in or check-out
  // instead of the badge.
  goSignOut = true;
  netCore->fetchMyBookingInfo();
  showWaiting();
}

void QZMeetingViewController::myBooking() {
  // The answer is to open the list and nothing else, so a pending check-in wish is withdrawn.
  goBooking = true;
  goSignOut = false;
  netCore->fetchMyBookingInfo();
  showWaiting();
}

void QZMeetingViewController::exactSearching() {
  // Keeps a shake from starting a second search while the form's data is fetched. Cancelling, a
  // network failure or the next appearance of the page switches shaking on again.
  canShark = false;
  netCore->getExcatSearchCase();
  showWaiting();
}

void QZMeetingViewController::motionBeganWithEvent(platform::ui::EventSubtype motion, const platform::ui::Event&) {
  if (motion != platform::ui::EventSubtype::MotionShake || !canShark) return;
  platform::SystemSounds::shared().playSystemSound(platform::SystemSounds::kVibrate);
  // Switched off before the request, so that continued shaking sends one search and not several.
  canShark = false;
  netCore->searchMeetingRoomByShark();
  showWaiting();
}

void QZMeetingViewController::cancleActive() {
  canShark = true;
  hideWaiting();
  netCore->resetNetWorkFunc();
}

// ---- the badge

void QZMeetingViewController::addInfomationToMyBook(int count) {
  // One badge at a time: an answer that arrived while the page was away
  // must not leave an old count under the new one.
  if (myBookingIndicator) myBookingIndicator->removeFromSuperview();
  myBookingIndicator.reset();
  if (count <= 0) return;
  // Places the badge 3.5 points below the bar's top: the bar starts at 460 on a 568 point screen
  // and at 372 on a 480 point one. At a width of 320 the third button begins near 213, so 290.5
  // falls in its right part.
  const double y = platform::ui::Screen::height() == 568 ? 463.5 : 375.5;
  myBookingIndicator = std::make_shared<platform::ui::ImageView>(Rect(290.5, y, 18, 18));
  myBookingIndicator->image = platform::ui::Image::pictureNamed("OANumber", {18, 18});
  myBookingIndicator->accessibilityLabel = "OANumber";
  auto label = std::make_shared<platform::ui::Label>(Rect(0, 0, 18, 18));
  label->text = std::to_string(count);
  label->font = platform::ui::Font::systemFont(11);
  label->textColor = Color::white();
  label->textAlignment = platform::ui::TextAlignment::Center;
  label->backgroundColor = Color::clear();
  myBookingIndicator->addSubview(label);
  view()->addSubview(myBookingIndicator);
}

// ---- answers

std::optional<nlohmann::json> QZMeetingViewController::canBeSignIn() const {
  // Looks for a booking that can be checked out, which is how a running meeting is recognised
  // here. The first match in the order of the answer wins; nullopt means that no meeting runs.
  for (const auto& booking : myBookingArr) {
    if (office::meeting::flagOf(booking, "canCheckOut")) return booking;
  }
  return std::nullopt;
}

// Settles a check-in whose own request failed. The scanned room must have a booking that allows
// check-out and no longer allows check-in: with both flags set, the booking does not count as
// checked in. currentBookingInfo still holds the booking chosen at the scan, so openSignOut can
// show it.
void QZMeetingViewController::checkInBookingsArrived(const nlohmann::json& bookings) {
  for (const auto& booking : bookings) {
    if (office::meeting::textOf(booking, "roomCode") == checkInResult &&
        office::meeting::flagOf(booking, "canCheckOut") && !office::meeting::flagOf(booking, "canCheckIn")) {
      MBHUDHelper::showWarningWithText("签入成功");
      openSignOut();
      checkInResult.clear();
      isCheckIn = false;
      return;
    }
  }
  // The one look at the bookings after a failed check-in: without the
  // booking running, the check-in did not go through.
  checkInResult.clear();
  isCheckIn = false;
  showMessage(kMeetingHomeCheckInFailed);
}

// After settling a check-in, the answer serves at most one purpose, and a wish of the user goes
// before the badge. If the user taps for the list while the badge's fetch is still running, the
// first answer serves the list and fetchBookingNum stays set, so the second can still update the
// badge.
void QZMeetingViewController::bookingsArrived(const nlohmann::json& bookings) {
  if (isCheckIn) checkInBookingsArrived(bookings);
  if (goBooking) {
    goBooking = false;
    hideWaiting();
    if (isVisible<QZMyBookingViewController>()) return;
    if (bookings.empty()) {
      showMessage(kMeetingHomeNoBooking);
      return;
    }
    auto page = std::make_shared<QZMyBookingViewController>();
    page->setBookingInfoArr(bookings);
    push(page);
  } else if (goSignOut) {
    hideWaiting();
    // Kept beyond this answer: the scan handler looks up the scanned room in it.
    myBookingArr = bookings;
    if (bookings.empty()) {
      goSignOut = false;
      showMessage(kMeetingHomeNoBooking);
      return;
    }
    if (std::optional<nlohmann::json> running = canBeSignIn()) {
      // Cleared because the check-out screen opens without a scan; left set, it would turn a later
      // scan for room details into a check-in.
      goSignOut = false;
      currentBookingInfo = *running;
      openSignOut();
      return;
    }
    // No meeting runs: the next scan checks in (goSignOut stays set).
    if (isVisible<QZScanViewController>()) return;
    openScanner("扫描二维码，可以查看会议室签入签出情况", "   将框对准二维码，即可自动扫描");
  } else if (fetchBookingNum) {
    fetchBookingNum = false;
    myBookingArr = bookings;
    addInfomationToMyBook(static_cast<int>(bookings.size()));
  }
}

void QZMeetingViewController::shakeAnswer(const nlohmann::json& body) {
  hideWaiting();
  if (isVisible<QZMeetingSearchResultViewController>()) return;
  // A missing "rooms" becomes null, which fails the array test below and so leads to the message,
  // just like an empty list.
  const nlohmann::json rooms = body.is_object() ? body.value("rooms", nlohmann::json()) : nlohmann::json();
  canShark = true;
  if (!rooms.is_array() || rooms.empty()) {
    std::string message;
    if (body.is_object() && body.contains("result") && body["result"].is_object()) {
      message = office::meeting::textOf(body["result"], "message");
    }
    // The server's own text is preferred; the built-in sentence stands in when that text is
    // missing or empty.
    if (message.empty()) message = kMeetingHomeNoFreeRoom;
    // Unlike showMessage, this one is placed in the page's own view.
    auto hud = std::make_shared<platform::ui::ProgressHUD>(*view());
    view()->addSubview(hud);
    hud->setMode(platform::ui::ProgressHUDMode::Text);
    hud->labelText = message;
    hud->minSize = {135, 100};
    hud->show(true);
    hud->hideAfterDelay(true, kShakeMessageSeconds);
    return;
  }
  auto results = std::make_shared<QZMeetingSearchResultViewController>();
  // Both inputs have to be set before push, which loads the view and with it the layout that
  // depends on them.
  results->setResultInfoArr(rooms);
  results->setIsShark(true);
  push(results);
}

// Tells two refusals apart: no room at all, as for a code that belongs to none, and a room without
// a list of times. The details page gets the whole body, not just the room.
void QZMeetingViewController::roomDetailAnswer(const nlohmann::json& body) {
  hideWaiting();
  if (isVisible<QZMeetingRoomDetailViewController>()) return;
  const auto room = body.find("room");
  if (room == body.end() || room->is_null()) {
    showMessage("没有此会议室，请与管理员联系");
    return;
  }
  const auto times = body.find("times");
  if (times == body.end() || !times->is_array() || times->empty()) {
    showMessage("该会议室不可用");
    return;
  }
  auto details = std::make_shared<QZMeetingRoomDetailViewController>();
  details->setDetailInfoDict(body);
  push(details);
}

void QZMeetingViewController::searchCaseAnswer(const nlohmann::json& body) {
  hideWaiting();
  if (isVisible<QZMeetingRoomExactSearchingViewController>()) return;
  auto form = std::make_shared<QZMeetingRoomExactSearchingViewController>();
  // The start time is worked out when the answer arrives, not when the button was tapped.
  form->setTimeStr(office::meeting::defaultStartTime());
  form->setResultArray(body);
  push(form);
}

// Takes the raw answer, so a missing or malformed body also counts as a failed check-in. On
// success the screen opened shows the booking that the scan handler stored.
void QZMeetingViewController::checkInAnswer(const std::optional<nlohmann::json>& body) {
  hideWaiting();
  if (body && body->is_object() && office::meeting::flagOf(*body, "success")) {
    openSignOut();
  } else {
    showMessage(kMeetingHomeCheckInFailed);
  }
}

void QZMeetingViewController::networkFinishedWithObjectAndType(const std::optional<nlohmann::json>& object,
                                                               const std::string& type) {
  // Handled ahead of the shape test: a malformed answer sent on to the failure handler would set
  // off another fetch of the bookings instead of reporting the failure at once.
  if (type == "CheckIn") {
    checkInAnswer(object);
    return;
  }
  // Every other answer is read for its content: one of another shape is
  // as good as none, and is reported like a failed request.
  const bool wantsArray = type == "MyBooking" || type == "BookingBaseParams";
  // Two types carry a list and the others an object. A shake search answered with [] is thus
  // treated as failed, and the handlers below can rely on the outer shape.
  if (!object || (wantsArray ? !object->is_array() : !object->is_object())) {
    platform::debugLog("meeting home: the %s answer is not of the expected shape", type.c_str());
    networkFailedWithErrorCodeAndType(0, type);
    return;
  }
  if (type == "MyBooking") {
    bookingsArrived(*object);
  } else if (type == "SearchByShark") {
    shakeAnswer(*object);
  } else if (type == "SearchMeetingRoomDetails") {
    roomDetailAnswer(*object);
  } else if (type == "BookingBaseParams") {
    searchCaseAnswer(*object);
  }
}

void QZMeetingViewController::networkFailedWithErrorCodeAndType(int64_t code, const std::string& type) {
  hideWaiting();
  if (type == "CheckIn") {
    // The check-in may have gone through all the same: one look at the
    // bookings tells.
    isCheckIn = true;
    netCore->fetchMyBookingInfo();
    return;
  }
  if (type == "MyBooking") {
    // The request that waited for it is over; a later answer must not
    // open a list nobody asked for any more.
    goBooking = goSignOut = fetchBookingNum = false;
    // The look at the bookings failed as well, so nothing confirms the check-in and it is reported
    // as failed. Returning here avoids a second message.
    if (isCheckIn) {
      isCheckIn = false;
      checkInResult.clear();
      showMessage(kMeetingHomeCheckInFailed);
      return;
    }
  }
  if (code == networks::kMeetingNoSessionErrorCode) {
    showMessage(office::meeting::kNoSessionRoomPagesText);
    return;
  }
  showMessage(kMeetingHomeNetworkError);
  canShark = true;
}

// A refused check-in is reported at once, without the look at the bookings that follows a network
// failure. For "MyBooking" the pending wishes are cleared, so that a later answer does not act on
// them.
void QZMeetingViewController::networkFailedInPasswordWithType(const std::string& type) {
  hideWaiting();
  if (type == "MyBooking") {
    goBooking = goSignOut = fetchBookingNum = false;
    isCheckIn = false;
    checkInResult.clear();
  }
  showMessage(kMeetingHomeIdentityRefused);
}

// ---- the scanner

void QZMeetingViewController::qrScanControllerDidScanResult(QZScanViewController&, const std::string& text) {
  // goSignOut tells the two scans apart: set, the code is for a check-in; clear, it asks for a
  // room's details. It is cleared first, so one tap on the button allows one check-in scan.
  if (goSignOut) {
    goSignOut = false;
    for (const auto& booking : myBookingArr) {
      // The code must match a booking from the last list that may be checked in now. For any other
      // room no request is sent and the failure is shown directly.
      if (office::meeting::textOf(booking, "roomCode") == text && office::meeting::flagOf(booking, "canCheckIn")) {
        // Stored before the request, since openSignOut shows this booking once the check-in is
        // confirmed.
        currentBookingInfo = booking;
        netCore->checkInByRoomId(text);
        checkInResult = text;
        showWaiting();
        popScanner();
        return;
      }
    }
    popScanner();
    showMessage(kMeetingHomeCheckInFailed);
    return;
  }
  popScanner();
  // Milliseconds become seconds with the fraction kept: 1700000000500 gives 1700000000.5.
  const double nowSeconds = static_cast<double>(platform::Clock::current().wallMillis()) / 1000.0;
  netCore->getMeetingRoomDetailInfoBySweepByDate(text, nowSeconds);
  showWaiting();
}

// Leaves goSignOut as it is; viewDidAppear clears it when the page comes back.
void QZMeetingViewController::qrScanControllerDidCancel(QZScanViewController&) { popScanner(); }
