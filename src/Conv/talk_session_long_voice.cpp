// Long voice: the voice mode chooser's "长语音" shows a bar over the input
// bar. A tap on it starts recording; every clip that reaches a minute is
// sent like a held clip, and the next one starts a second later, until a
// second tap or the bar's close button ends the recording (what was
// recorded of the last clip is sent when it holds a second).
#include <chrono>
#include <string>

#include "Conv/chat_media.h"
#include "Conv/talk_session_view_controller.h"
#include "FileAssistant/audio_type_choose_view_controller.h"
#include "platform/audio_session.h"
#include "platform/notification_center.h"
#include "platform/run_loop.h"
#include "platform/ui/button.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/text_view.h"
#include "util/StringUtil.h"
#include "util/ui/UserTipsUtil.h"

using namespace platform::ui;

namespace {

std::chrono::milliseconds longVoiceMillis(double seconds) {
  return std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000));
}

std::string longVoiceLocalized(const std::string& key) { return StringUtil::getLocalizableString(key); }

std::string recordingTitle(int seconds) {
  std::string text = longVoiceLocalized("long_audio_recording");
  const auto at = text.find("%d");
  return at == std::string::npos ? text : text.replace(at, 2, std::to_string(seconds));
}

}  // namespace

bool talkSessionViewController::isLongRecording() const { return media_ && media_->longRecording; }
View* talkSessionViewController::longAudioView() const { return media_ ? media_->longAudioView.get() : nullptr; }
Button* talkSessionViewController::longAudioPlayButton() const {
  return media_ ? media_->longAudioPlayButton.get() : nullptr;
}
Button* talkSessionViewController::longAudioCloseButton() const {
  return media_ ? media_->longAudioCloseButton.get() : nullptr;
}

ViewController* talkSessionViewController::audioTypeChooser() const {
  return media_ ? media_->audioChooser.get() : nullptr;
}

void talkSessionViewController::showAudioTypeChooser() {
  auto& m = media();
  dismissAudioTypeChooser();
  // A clear cover over the whole chat: a tap beside the menu closes it.
  m.popover = Button::buttonWithType(ButtonType::Custom);
  m.popover->backgroundColor = Color::clear();
  m.popover->addTarget([this](Control&) { dismissAudioTypeChooser(); }, kTouchUpInside, media_.get());
  m.audioChooser = std::make_shared<fileassistant::audioTypeChooseViewController>();
  auto menu = m.audioChooser->view();
  menu->backgroundColor = Color::rgb255(0, 0, 0, 0.75);
  menu->cornerRadius = 6;
  m.popover->setFrame(view()->bounds());
  const Rect toggle = talkButton_->convertRectToView(talkButton_->bounds(), view().get());
  menu->setFrame(Rect(2, toggle.minY() - 92, 90, 88));
  // The menu above the cover, beside it rather than inside it.
  view()->addSubview(m.popover);
  view()->addSubview(menu);
}

// The chooser lives only while it shows; it goes after the touch that
// chose in it has been handled.
void talkSessionViewController::dismissAudioTypeChooser() {
  if (!media_ || !media_->popover) return;
  media_->popover->hidden = true;
  std::shared_ptr<View> popover = std::move(media_->popover);
  std::shared_ptr<ViewController> chooser = std::move(media_->audioChooser);
  if (chooser) chooser->view()->hidden = true;
  platform::RunLoop::main().post([popover, chooser] {
    popover->removeFromSuperview();
    if (chooser) chooser->view()->removeFromSuperview();
  });
}

void talkSessionViewController::showLongAudioView() {
  auto& m = media();
  messageTextField_->resignFirstResponder();
  if (!m.longAudioView) {
    m.longAudioView = std::make_shared<View>(Rect(0, 0, 320, 50));
    m.longAudioView->backgroundColor = Color::rgb255(235, 236, 238);
    auto icon = std::make_shared<ImageView>(Image::pictureNamed("record_animate_01.png", Size{20, 30}));
    icon->setFrame(Rect(12, 10, 20, 30));
    m.longAudioImageView = icon;
    m.longAudioView->addSubview(icon);
    m.longAudioPlayButton = Button::buttonWithType(ButtonType::Custom);
    m.longAudioPlayButton->setFrame(Rect(42, 7, 200, 36));
    m.longAudioPlayButton->backgroundColor = Color::white();
    m.longAudioPlayButton->cornerRadius = 5;
    m.longAudioPlayButton->setTitleColor(Color::darkGray());
    m.longAudioPlayButton->addTarget([this](Control&) { longAudioPlayAction(); }, kTouchUpInside, media_.get());
    m.longAudioView->addSubview(m.longAudioPlayButton);
    m.longAudioCloseButton = Button::buttonWithType(ButtonType::Custom);
    m.longAudioCloseButton->setFrame(Rect(252, 7, 60, 36));
    m.longAudioCloseButton->setTitle(longVoiceLocalized("long_audio_close"));
    m.longAudioCloseButton->setTitleColor(Color::rgb255(19, 111, 244));
    m.longAudioCloseButton->addTarget([this](Control&) { longAudioCloseAction(); }, kTouchUpInside, media_.get());
    m.longAudioView->addSubview(m.longAudioCloseButton);
  }
  // Over the input bar, wherever the bar is now.
  const Rect bar = footerView_->frame();
  m.longAudioView->setFrame(Rect(bar.minX(), bar.minY(), bar.width(), 50));
  if (m.longAudioView->superview() != view().get()) view()->addSubview(m.longAudioView);
  m.longAudioPlayButton->setTitle(m.longRecording ? recordingTitle(m.secondValue) : longVoiceLocalized("long_audio_start"));
  m.longAudioView->hidden = false;
  view()->bringSubviewToFront(m.longAudioView.get());
}

void talkSessionViewController::longAudioPlayAction() {
  auto& m = media();
  if (m.longRecording) {
    endLongVoice();
    return;
  }
  if (!sendMsgEnable_) {
    UserTipsUtil::sendMsgForbidden();
    return;
  }
  stopPlayAudio();
  platform::AudioSession::sharedInstance().setCategory(platform::AudioSession::kCategoryPlayAndRecord);
  m.longRecording = true;
  startLongVoiceClip();
}

// One clip: its counter ticks after half a second, then each second; the
// sixtieth tick sends it and the next clip starts a second later.
void talkSessionViewController::startLongVoiceClip() {
  if (!media_ || !media_->longRecording) return;
  auto& m = *media_;
  if (!startToRecord()) {
    endLongVoice();
    return;
  }
  m.secondValue = 0;
  m.longAudioPlayButton->setTitle(recordingTitle(0));
  if (m.longSecondTimer) m.longSecondTimer->invalidate();
  m.longSecondTimer = platform::RunLoop::main().scheduleTimer(longVoiceMillis(conv::kFirstTickSeconds), false,
                                                             [this] { longVoiceTick(); });
}

void talkSessionViewController::longVoiceTick() {
  auto& m = media();
  m.secondValue += 1;
  m.longAudioPlayButton->setTitle(recordingTitle(m.secondValue));
  if (m.secondValue > conv::kMaxRecordTicks) {
    if (m.longSecondTimer) m.longSecondTimer->invalidate();
    m.longSecondTimer.reset();
    endRecordAndSend();
    m.longNextClip = platform::RunLoop::main().performAfterDelay(longVoiceMillis(conv::kLongVoiceGapSeconds), media_.get(),
                                                                 [this] { startLongVoiceClip(); });
    return;
  }
  if (m.secondValue == 1) {
    if (m.longSecondTimer) m.longSecondTimer->invalidate();
    m.longSecondTimer =
        platform::RunLoop::main().scheduleTimer(longVoiceMillis(conv::kTickSeconds), true, [this] { longVoiceTick(); });
  }
}

void talkSessionViewController::endLongVoice() {
  if (!media_) return;
  auto& m = *media_;
  m.longRecording = false;
  m.longNextClip.cancel();
  if (m.longSecondTimer) m.longSecondTimer->invalidate();
  m.longSecondTimer.reset();
  if (m.m_isRecording) {
    if (m.secondValue >= 1) {
      endRecordAndSend();
    } else {
      endRecord();
    }
  }
  if (m.longAudioPlayButton) m.longAudioPlayButton->setTitle(longVoiceLocalized("long_audio_start"));
}

void talkSessionViewController::longAudioCloseAction() {
  endLongVoice();
  if (media_ && media_->longAudioView) media_->longAudioView->hidden = true;
}
