/*
 * Shows a text form for a complaint about a booking, sends it and reports the result. The factory
 * stores the booking and room, viewDidLoad builds the controls, and submitAction passes the text
 * to netCore and puts waitingView over the key window. The network callbacks take the waiting view
 * down again: success closes the form after a short delay, while a failure leaves it open with its
 * text.
 */
#include "office/meeting/qz_complaint_view_controller.h"

#include <algorithm>
#include <chrono>

#include "Utils/string_helpers.h"
#include "office/meeting/qz_meeting_records.h"
#include "office/meeting/qz_meeting_room_texts.h"
#include "platform/debug_log.h"
#include "platform/run_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"
#include "shell/hud.h"

namespace {
using platform::ui::Color;
using platform::ui::Rect;
}  // namespace

// The waiting view is made here, not in viewDidLoad, so hideWaiting has a valid object even before
// the view is loaded.
QZComplaintViewController::QZComplaintViewController(const std::string& url, const shell::Query& query)
    : QZViewController(url, query), netCore(std::make_unique<QZNetwork>()) {
  netCore->delegate = this;
  waitingView = std::make_shared<QZWaitingView>();
  waitingView->delegate = this;
  waitingView->start();
}

// netCore and the delayed pop both hold a plain pointer to this form, so both are detached before
// it goes. The waiting view sits in the window, not in the form's own view, and has to be removed
// separately.
QZComplaintViewController::~QZComplaintViewController() {
  netCore->resetNetWorkFunc();
  netCore->delegate = nullptr;
  platform::RunLoop::main().cancelPerformRequests(this);
  if (waitingView) waitingView->removeFromSuperview();
}

// The ids are plain fields set after construction; they must be in place before submitAction reads
// them.
std::shared_ptr<QZComplaintViewController> QZComplaintViewController::initWithBookingIdWithRoomId(
    const std::string& bookingId, const nlohmann::json& roomId) {
  auto form = std::make_shared<QZComplaintViewController>();
  form->bookingId = bookingId;
  form->roomId = roomId;
  return form;
}

void QZComplaintViewController::viewDidLoad() {
  QZViewController::viewDidLoad();
  setTitle("投诉");
  view()->backgroundColor = Color::rgb255(236, 239, 241);
  const Rect bounds = view()->bounds();
  // The picture and the text field share this frame. Bounds of 320 x 568 give 300 x 273; a view
  // lower than 295 points gives height 0 instead of a negative one.
  const Rect frame(10, 15, bounds.width() - 20, std::max(0.0, bounds.height() - 295));
  auto background = std::make_shared<platform::ui::ImageView>(frame);
  background->image = platform::ui::Image::pictureNamed("QZMeetingBg.png", frame.size);
  view()->addSubview(background);
  complaintTextView = std::make_shared<platform::ui::TextView>(frame);
  complaintTextView->font = platform::ui::Font::systemFont(14);
  // Lets the picture added beneath show through.
  complaintTextView->backgroundColor = Color::clear();
  complaintTextView->textColor = Color::black();
  complaintTextView->delegate = this;
  complaintTextView->accessibilityLabel = "投诉理由";
  view()->addSubview(complaintTextView);
  // The placeholder is drawn over the field and is never part of its text.
  placeholderLabel = std::make_shared<platform::ui::Label>(Rect(frame.minX() + 6, frame.minY() + 8,
                                                                frame.width() - 12, 18));
  placeholderLabel->text = "请输入投诉理由（限1000字）";
  placeholderLabel->font = platform::ui::Font::systemFont(14);
  placeholderLabel->textColor = Color::lightGray();
  // The label lies on top of the field, so it must let touches pass for a tap there to start
  // editing.
  placeholderLabel->userInteractionEnabled = false;
  view()->addSubview(placeholderLabel);

  auto image = platform::ui::Image::pictureNamed("complaint_submit.png");
  platform::ui::Size size = image ? image->size() : platform::ui::Size{0, 0};
  // Without a usable picture the button still gets an area that can be tapped.
  if (size.width <= 0 || size.height <= 0) size = {44, 30};
  submitButton = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::Custom,
                                                        Rect(0, 0, size.width, size.height));
  submitButton->setImage(image);
  submitButton->accessibilityLabel = "提交";
  // Captures a plain this, since a shared pointer would let the form keep itself alive through its
  // own button.
  submitButton->addTarget([this](platform::ui::Control&) { submitAction(); }, platform::ui::kTouchUpInside);
  navigationItem().setRightBarButtonItem(platform::ui::BarButtonItem::withCustomView(submitButton));
}

void QZComplaintViewController::viewDidAppear(bool animated) {
  QZViewController::viewDidAppear(animated);
  // Starts editing at once, which hides the placeholder; it comes back when editing ends with an
  // empty field.
  complaintTextView->becomeFirstResponder();
}

void QZComplaintViewController::viewWillDisappear(bool animated) {
  QZViewController::viewWillDisappear(animated);
  if (complaintTextView->isFirstResponder()) complaintTextView->resignFirstResponder();
}

void QZComplaintViewController::updatePlaceholder() {
  // Shown only while the field is both empty and out of focus.
  placeholderLabel->hidden = !complaintTextView->text().empty() || complaintTextView->isFirstResponder();
}

void QZComplaintViewController::textViewDidBeginEditing(platform::ui::TextView& tv) {
  tv.textColor = Color::black();
  placeholderLabel->hidden = true;
}

void QZComplaintViewController::textViewDidEndEditing(platform::ui::TextView&) { updatePlaceholder(); }

bool QZComplaintViewController::textViewShouldChangeTextInRangeReplacementText(platform::ui::TextView& tv,
                                                                              platform::ui::TextRange range,
                                                                              const std::string& text) {
  if (text.empty()) return true;  // deleting always works
  const size_t now = utils::utf16Length(tv.text());
  // Keeps the unsigned subtraction below from wrapping if the range is longer than the text. With
  // 990 units, replacing 20 by 30 gives exactly 1000 and is accepted; 31 would be refused.
  const size_t removed = std::min(range.length, now);
  // A paste that would pass the limit is refused whole, never cut.
  return now - removed + utils::utf16Length(text) <= kMaxLength;
}

void QZComplaintViewController::submitAction() {
  // textOf looks a value up by key, so the room id is wrapped in a small object to get its text
  // form, be it a string or a number.
  netCore->complaintMeetingMeetingRoomSubject(bookingId, office::meeting::textOf({{"roomId", roomId}}, "roomId"),
                                              complaintTextView->text());
  // Without a key window the request still runs, just with no waiting view shown.
  if (auto* window = platform::ui::Application::shared().keyWindow()) {
    window->addSubview(waitingView);
    waitingView->start();
  }
}

void QZComplaintViewController::hideWaiting() { waitingView->removeFromSuperview(); }

void QZComplaintViewController::networkFinishedWithObjectAndType(const std::optional<nlohmann::json>& object,
                                                                 const std::string& type) {
  // Answers to other request types leave the form and the waiting view as they are.
  if (type != "complaint") return;
  hideWaiting();
  complaintTextView->resignFirstResponder();
  updatePlaceholder();
  // Only a boolean true counts as success; a missing answer, a missing key, 1 or "true" are
  // failures. The checks are ordered so that each access is known to be valid.
  const bool success = object && object->is_object() && object->contains("success") &&
                       (*object)["success"].is_boolean() && (*object)["success"].get<bool>();
  if (!success) {
    shell::Hud::showWarningWithText("投诉失败");
    return;
  }
  shell::Hud::showWarningWithText("投诉成功");
  // The delayed block must not extend the form's life, so it holds a weak pointer and does nothing
  // if the form has gone.
  std::weak_ptr<platform::ui::ViewController> weak = weak_from_this();
  // Waits 1.7 * 1000 = 1700 ms, leaving the message on screen before the form closes. Passing this
  // as the key lets the destructor cancel the request.
  platform::RunLoop::main().performAfterDelay(
      std::chrono::milliseconds(static_cast<int>(kPopDelaySeconds * 1000)), this, [weak] {
        auto self = weak.lock();
        if (!self) return;
        // Only this form leaves: a screen the user opened since stays.
        if (auto* nav = self->navigationController(); nav && nav->topViewController() == self.get()) {
          nav->popViewControllerAnimated(true);
        }
      });
}

// Unlike the success callback, this one ends the wait for whatever type failed.
void QZComplaintViewController::networkFailedWithErrorCodeAndType(int64_t code, const std::string& type) {
  platform::debugLog("complaint: %s failed with code %lld", type.c_str(), static_cast<long long>(code));
  // Nothing is said: the text stays in the field, to send again.
  hideWaiting();
}

// A refused password gets its own message; the text is kept here too.
void QZComplaintViewController::networkFailedInPasswordWithType(const std::string&) {
  hideWaiting();
  shell::Hud::showWarningWithText(office::meeting::kPasswordRefusedText);
}

// Ends the wait and resets netCore, but leaves the form open with its text.
void QZComplaintViewController::cancleActive() {
  hideWaiting();
  netCore->resetNetWorkFunc();
}
