// The voice part itself: its indicators, the route banner, the touches of
// the bar's buttons, the voice toggle and the texts in the current language.
#include "Conv/chat/voice_input.h"

#include <memory>
#include <string>

#include "Conv/chat/chat_host.h"
#include "Conv/chat/voice_internal.h"
#include "Conv/render/input_text_view.h"
#include "FileAssistant/audio_type_choose_view_controller.h"
#include "platform/audio_player.h"
#include "platform/notification_center.h"
#include "platform/ui/button.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/view_controller.h"
#include "util/StringUtil.h"
#include "util/ui/UIAdapterUtil.h"

using namespace platform::ui;

namespace conv {

using voice::kHintTag;

namespace {

// The recording overlays stand over the middle of the list, each a picture
// of 131 x 120 points with its hint (tag 11) under what it shows.
std::shared_ptr<ImageView> overlay(const std::string& picture) {
  // All overlays share this frame and start hidden, so showing one means clearing its hidden flag.
  // The x of 94.5 centers the picture on a width of 320: 94.5 + 131 + 94.5 = 320.
  auto box = std::make_shared<ImageView>(Image::pictureNamed(picture, Size{131, 120}));
  box->setFrame(Rect(94.5, 200, 131, 120));
  box->hidden = true;
  return box;
}

std::shared_ptr<Label> hint(Rect frame, const std::string& textKey, double size) {
  auto label = std::make_shared<Label>(frame);
  // The tag lets retitle find the label inside its overlay, so no member is needed for each hint.
  label->tag = kHintTag;
  label->text = StringUtil::getLocalizableString(textKey);
  label->textColor = Color::white();
  label->font = Font::systemFont(size);
  label->textAlignment = TextAlignment::Center;
  label->backgroundColor = Color::clear();
  return label;
}

}  // namespace

ChatVoice::ChatVoice(ChatHost& host) : host_(host) {}

// The notification handlers registered in build capture this, so they must be withdrawn before the
// members go. Pending run loop requests, both timers and the next long clip are stopped for the
// same end; either timer may be null.
ChatVoice::~ChatVoice() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  platform::RunLoop::main().cancelPerformRequests(this);
  if (secondTimer) secondTimer->invalidate();
  if (longSecondTimer) longSecondTimer->invalidate();
  longNextClip.cancel();
}

// Dereferences the page's view, so the page must have one by the time build runs.
View& ChatVoice::screenView() { return *host_.chatPage().view(); }

// Returns the part as it stands; it does not call build.
ChatVoice& ChatVoice::built() { return *this; }

void ChatVoice::build(Bar bar) {
  // A second call would add the views, touch targets and observers again, so it returns at once
  // and the bar handed to it is dropped.
  if (built_) return;
  built_ = true;
  // The parameter is moved from here, so everything below goes through bar_. Its press and talk
  // buttons are dereferenced without a check and must be set by the caller.
  bar_ = std::move(bar);
  {
    auto& m = *this;
    // Recording: the microphone, animated without end, with the seconds
    // under it.
    m.talkIconView = overlay("speak_Layer_bj.png");
    auto microphone = std::make_shared<ImageView>(Rect(32.75, 5, 65.5, 60));
    for (const char* frame : {"Microphone_ico01.png", "Microphone_ico02.png", "Microphone_ico03.png"}) {
      microphone->animationImages.push_back(Image::pictureNamed(frame, Size{65.5, 60}));
    }
    microphone->image = microphone->animationImages.front();
    microphone->animationDuration = 1.0;
    microphone->animationRepeatCount = 0;
    microphone->startAnimating();
    m.talkIconView->addSubview(microphone);
    // The label is a subview of the microphone, so its y of 65 counts from there. In the overlay
    // it spans 5 + 65 = 70 to 90, which is where the hint below begins.
    m.updateTimeLabel = std::make_shared<Label>(Rect(0, 65, 65.5, 20));
    m.updateTimeLabel->textAlignment = TextAlignment::Center;
    m.updateTimeLabel->backgroundColor = Color::clear();
    microphone->addSubview(m.updateTimeLabel);
    auto recording = hint(Rect(0, 90, 131, 20), "chats_talksession_message_audio_cancel", 12);
    recording->textColor = Color::black();
    m.talkIconView->addSubview(recording);
    // Too short.
    m.talkIconWarningView = overlay("speak_Layer_bj1.png");
    m.talkIconWarningView->addSubview(hint(Rect(0, 90, 131, 20), "chats_talksession_message_audio_too_short", 12));
    // Cancel: white on red.
    m.talkIconCancelView = overlay("speak_Layer_bj.png");
    auto cancelPicture = std::make_shared<ImageView>(Image::pictureNamed("cancel_audio.png", Size{131, 120}));
    cancelPicture->setFrame(Rect(0, 0, 131, 120));
    m.talkIconCancelView->addSubview(cancelPicture);
    auto cancel = hint(Rect(6, 90, 119, 26), "chats_talksession_message_audio_cancel_tips", 13);
    cancel->backgroundColor = Color{1, 0, 0, 1};
    m.talkIconCancelView->addSubview(cancel);
    // The route banner: the ear picture, the route's text and a close
    // button.
    m.listenModeView = std::make_shared<View>(Rect(0, 0, 320, 40));
    m.listenModeView->backgroundColor = Color::rgb255(54, 54, 54, 0.7);
    m.listenModeView->hidden = true;
    auto ear = std::make_shared<ImageView>(Rect(5, 5, 35, 35));
    ear->tag = 1;
    ear->image = Image::pictureNamed("listen_mode_er_now.png");
    m.listenModeView->addSubview(ear);
    auto route = std::make_shared<Label>(Rect(40, 5, 220, 35));
    // Tags 1 and 2 tell the ear picture and the route's label apart within the banner.
    route->tag = 2;
    route->backgroundColor = Color::clear();
    route->textColor = Color::white();
    m.listenModeView->addSubview(route);
    auto close = std::make_shared<Button>(ButtonType::Custom, Rect(280, 5, 35, 35));
    close->setImage(Image::pictureNamed("listen_mode_close.png"));
    close->accessibilityLabel = StringUtil::getLocalizableString("close");
    close->addTarget([this](Control&) { dismissListenMode(); }, kTouchUpInside, this);
    m.listenModeView->addSubview(close);
    // The local shared pointer ends with this block, so this raw pointer relies on the banner
    // keeping its subview and must not be used after the banner is gone.
    m.listenModeClose = close.get();
    screenView().addSubview(m.listenModeView);
    for (auto& v : {m.talkIconView, m.talkIconWarningView, m.talkIconCancelView}) screenView().addSubview(v);
    m.recordQueue = std::make_unique<platform::SerialQueue>("record queue");
    // These five touches make up the hold gesture: a press, drags out of and back into the button
    // as often as the finger moves, then a lift inside or outside it. Each goes to its own
    // handler.
    bar_.press->addTarget([this](Control&) { recordTouchDown(); }, kTouchDown, this);
    bar_.press->addTarget([this](Control&) { recordTouchDragOutside(); }, kTouchDragOutside, this);
    bar_.press->addTarget([this](Control&) { recordTouchDragIn(); }, kTouchDragInside, this);
    bar_.press->addTarget([this](Control&) { recordTouchUpInside(); }, kTouchUpInside, this);
    bar_.press->addTarget([this](Control&) { recordTouchUpOutside(); }, kTouchUpOutside, this);
    // A clip that ends by itself (or is stopped) stops its bubble's
    // animation.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, platform::AudioQueuePlayer::kPlaybackQueueStopped,
        [this](const platform::Notification&) { playbackQueueStopped(); });
    // The voice mode chooser: clips switch the input bar to the hold-to-talk
    // button, on the chat that is on screen only.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, fileassistant::kShortAudioNotification, [this](const platform::Notification&) {
          // The notice reaches every chat part that observes it, and other chats may lie further
          // down the navigation stack. Only the page on top acts; one without a navigation
          // controller ignores the notice. The long voice handler below makes the same check.
          auto* nav = host_.chatPage().navigationController();
          if (!nav || nav->topViewController() != &host_.chatPage()) return;
          dismissAudioTypeChooser();
          // A long voice bar that is still open is closed before the input bar switches, so that
          // the two voice modes do not stay open together. The view may be null.
          if (longAudioView && !longAudioView->hidden) longAudioCloseAction();
          bar_.talkMode();
        });
    platform::NotificationCenter::defaultCenter().addObserver(
        this, fileassistant::kLongAudioNotification, [this](const platform::Notification&) {
          auto* nav = host_.chatPage().navigationController();
          if (!nav || nav->topViewController() != &host_.chatPage()) return;
          dismissAudioTypeChooser();
          showLongAudioView();
        });
    // A long press on the voice toggle offers the voice modes.
    bar_.talk->addGestureRecognizer(std::make_shared<LongPressGestureRecognizer>([this](GestureRecognizer& g) {
      // A recognizer reports several states during one press; acting on Began alone opens the
      // chooser once, while the finger is still down.
      if (g.state() == GestureState::Began) showAudioTypeChooser();
    }));
  }
}

// Lays the text input out by the flag that setShowAndHideRecord stores. That setter changes
// nothing on the screen, so this call has to follow it. Before build the toggle is null and
// nothing happens.
void ChatVoice::showAndHideRecordBtn() {
  if (!bar_.talk) return;
  InputTextView& input = host_.chatInput();
  const Rect field = input.frame();
  double x = 10;
  double width = 220;
  if (showAndHideRecord_) {
    bar_.talk->hidden = false;
    // With the toggle shown the input runs from 40 to 238 before system version 7 and to 232 from
    // it on; with the toggle hidden it runs from 10 to 230.
    x = 40;
    // The platform compares system versions by their numbers (10.0 is
    // after 7.0), never as texts.
    width = UIAdapterUtil::isBefore7() ? 198 : 192;
    bar_.placeInput(x, width);
  } else {
    bar_.talk->hidden = true;
    bar_.placeInput(x, width);
    if (input.hidden) bar_.talkMode();
  }
  // Takes the same x and width that placeInput was given, so the bar's own later layouts agree
  // with this frame. The y and the height stay as they were.
  input.setFrame(Rect(x, field.minY(), width, field.size.height));
}

// Renews the texts in place on the views that build made, so their frames, targets and visibility
// are untouched. Before build there is nothing to renew.
void ChatVoice::retitle() {
  if (!built_) return;
  auto retitleHint = [](View* hint, int tag, const char* key) {
    if (!hint) return;
    // The cast gives null for a missing view as well as for one that is not a label, and the text
    // is then left alone.
    if (auto* label = dynamic_cast<Label*>(hint->viewWithTag(tag))) {
      label->text = StringUtil::getLocalizableString(key);
    }
  };
  // These keys repeat the ones used in build; a key changed in only one of the two places would
  // make a hint's wording change when the texts are renewed.
  retitleHint(talkIconView.get(), kHintTag, "chats_talksession_message_audio_cancel");
  retitleHint(talkIconWarningView.get(), kHintTag, "chats_talksession_message_audio_too_short");
  retitleHint(talkIconCancelView.get(), kHintTag, "chats_talksession_message_audio_cancel_tips");
  if (listenModeClose) listenModeClose->accessibilityLabel = StringUtil::getLocalizableString("close");
}

}  // namespace conv
