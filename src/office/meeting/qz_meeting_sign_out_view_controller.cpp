/*
 * Shows one booking and lets the user check out of its room by sliding. viewDidLoad builds the
 * texts and the slider from myDict, so the booking has to be in place before the view loads. A
 * slide to the end sends the booking's id through _netCore, and the answer returns through the
 * QZNetworkDelegate methods. checkingOut_ is set from the slide until that answer: success leads
 * to a delayed return to the previous screen, while a failure puts the slider back for another
 * try.
 */
#include "office/meeting/qz_meeting_sign_out_view_controller.h"

#include <chrono>
#include <cstdio>

#include "Utils/controls/hud_helpers.h"
#include "office/meeting/qz_meeting_records.h"
#include "platform/date_format.h"
#include "platform/run_loop.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/navigation_controller.h"

namespace {

using platform::ui::Color;
using platform::ui::Rect;

std::shared_ptr<platform::ui::Label> signOutLabel(Rect frame, platform::ui::Font font, Color color) {
  auto l = std::make_shared<platform::ui::Label>(frame);
  l->font = font;
  l->textColor = color;
  l->backgroundColor = Color::clear();
  return l;
}

}  // namespace

QZMeetingSignOutViewController::QZMeetingSignOutViewController(const std::string& url, const shell::Query& query)
    : QZViewController(url, query) {
  // Without a query, or with one that is no object, myDict stays the empty object of its
  // declaration, so later lookups by key still work.
  if (query && query->is_object()) myDict = *query;
}

QZMeetingSignOutViewController::~QZMeetingSignOutViewController() {
  *alive_ = false;
  // The network object has this page as its delegate, so it is reset while the page still exists.
  if (_netCore) _netCore->resetNetWorkFunc();
}

std::shared_ptr<QZMeetingSignOutViewController> QZMeetingSignOutViewController::initWithBookingInfoDict(
    const nlohmann::json& booking) {
  auto page = std::make_shared<QZMeetingSignOutViewController>();
  // A booking that is no object is replaced by an empty one: contains() and the text lookups then
  // find nothing.
  page->myDict = booking.is_object() ? booking : nlohmann::json::object();
  return page;
}

std::string QZMeetingSignOutViewController::spanText(const nlohmann::json& booking) {
  const int64_t start = office::meeting::millisOf(booking, "freeStartTime").value_or(0) / 1000 * 1000;
  const int64_t end = office::meeting::millisOf(booking, "freeEndTime").value_or(0) / 1000 * 1000;
  const platform::CalendarFields s = platform::calendarFields(start), e = platform::calendarFields(end);
  char text[64];
  std::snprintf(text, sizeof text, "%02d:%02d-%02d:%02d", s.hour, s.minute, e.hour, e.minute);
  return text;
}

void QZMeetingSignOutViewController::viewDidLoad() {
  QZViewController::viewDidLoad();
  edgesForExtendedLayout = platform::ui::kRectEdgeNone;
  view()->backgroundColor = Color::rgb255(236, 239, 241);
  // Reads myDict once: changing the booking after this does not change the texts shown.
  initMeetingTitle();
  _netCore = std::make_unique<QZNetwork>();
  _netCore->delegate = this;
}

void QZMeetingSignOutViewController::viewWillAppear(bool animated) {
  QZViewController::viewWillAppear(animated);
  setTitle("会议室签到");
  ViewController::setTitle("会议室签到");
}

void QZMeetingSignOutViewController::initMeetingTitle() {
  auto header = std::make_shared<platform::ui::ImageView>(Rect(0, 0, 319, 83));
  header->image = platform::ui::Image::pictureNamed("OADetailBg", {319, 83});
  view()->addSubview(header);
  const platform::ui::Font bold = platform::ui::Font::boldSystemFont(21);
  buildingLabel = signOutLabel(Rect(18, 18, 40, 24), bold, Color::black());
  buildingLabel->text = office::meeting::textOf(myDict, "buildingNum");
  header->addSubview(buildingLabel);
  roomLabel = signOutLabel(Rect(60, 18, 150, 24), bold, Color::black());
  roomLabel->text = office::meeting::textOf(myDict, "roomNum");
  header->addSubview(roomLabel);
  timeLabel = signOutLabel(Rect(219, 22, 85, 16), platform::ui::Font::systemFont(15), Color::rgb255(174, 181, 188));
  timeLabel->text = spanText(myDict);
  header->addSubview(timeLabel);
  subjectLabel = signOutLabel(Rect(16, 51, 287, 19), platform::ui::Font::systemFont(15), Color::rgb255(174, 181, 188));
  // Without the key the label keeps its initial text.
  if (myDict.contains("subject")) subjectLabel->text = office::meeting::textOf(myDict, "subject");
  header->addSubview(subjectLabel);

  auto running = signOutLabel(Rect(102, 104, 112, 22), platform::ui::Font::systemFont(18), Color::rgb255(40, 140, 229));
  running->text = "会议正在进行";
  view()->addSubview(running);
  auto light = std::make_shared<platform::ui::ImageView>(Rect(30.5, 141, 16, 24));
  light->image = platform::ui::Image::pictureNamed("light", {16, 24});
  view()->addSubview(light);
  auto advice = signOutLabel(Rect(53, 149, 208, 15), platform::ui::Font::systemFont(12), Color::rgb255(158, 166, 175));
  advice->text = "会议结束请及时签出，方便其他人使用";
  view()->addSubview(advice);
  _slideView = QZSildeView::initWithFrame(Rect(28, 178, QZSildeView::kWidthPoints, QZSildeView::kHeightPoints));
  _slideView->delegate = this;
  view()->addSubview(_slideView);
}

void QZMeetingSignOutViewController::QZSildeViewslideToEnd(QZSildeView&) {
  if (checkingOut_) return;
  // Set before the request goes out, so that whenever the answer comes it finds the flag set and
  // clears it.
  checkingOut_ = true;
  std::string id = office::meeting::textOf(myDict, "bookingId");
  _netCore->checkOutByRoomId(id);
}

void QZMeetingSignOutViewController::networkFinishedWithObjectAndType(const std::optional<nlohmann::json>& object,
                                                                      const std::string& type) {
  if (type != "CheckOut") return;
  checkingOut_ = false;
  // Only a JSON boolean true counts as success: 1, "true" or a missing key ends in the failure
  // branch.
  const bool success = object && object->is_object() && object->contains("success") &&
                       (*object)["success"].is_boolean() && (*object)["success"].get<bool>();
  if (!success) {
    MBHUDHelper::showWarningWithText("签出失败");
    _slideView->reset();
    return;
  }
  MBHUDHelper::showWarningWithText("签出成功");
  // The page holds the only strong reference to alive_. Once the page is destroyed lock() gives
  // null, and the delayed call leaves "this" alone.
  std::weak_ptr<bool> alive = alive_;
  // 1.2 seconds become 1200 milliseconds.
  platform::RunLoop::main().performAfterDelay(
      std::chrono::milliseconds(static_cast<int64_t>(kPopDelaySeconds * 1000)), [this, alive] {
        if (alive.lock()) popUpView();
      });
}

// Without an answer the check-out did not happen: the user hears of it and
// can slide again.
void QZMeetingSignOutViewController::networkFailedWithErrorCodeAndType(int64_t, const std::string& type) {
  if (type != "CheckOut") return;
  checkingOut_ = false;
  MBHUDHelper::showWarningWithText("网络错误");
  _slideView->reset();
}

// Releases the slider just as a network failure does; with checkingOut_ left set, every later
// slide would be ignored.
void QZMeetingSignOutViewController::networkFailedInPasswordWithType(const std::string& type) {
  if (type != "CheckOut") return;
  checkingOut_ = false;
  MBHUDHelper::showWarningWithText("身份验证失败");
  _slideView->reset();
}

void QZMeetingSignOutViewController::popUpView() {
  platform::ui::NavigationController* nav = navigationController();
  // During the delay the user may have gone back or another screen may have come on top; popping
  // then would remove the wrong screen.
  if (nav && nav->topViewController() == this) nav->popViewControllerAnimated(true);
}
