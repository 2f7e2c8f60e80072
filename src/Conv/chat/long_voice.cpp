// Long voice: the bar the voice mode chooser's "长语音" shows over the input
// bar; one tap starts, clips of a minute go out one after another until a
// second tap or the close button.
#include "Conv/chat/voice_input.h"

#include <memory>
#include <string>

#include "Conv/chat/chat_host.h"
#include "Conv/chat/voice_internal.h"
#include "Conv/render/input_text_view.h"
#include "platform/audio_session.h"
#include "platform/run_loop.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "util/StringUtil.h"
#include "util/ui/UserTipsUtil.h"

using namespace platform::ui;

namespace conv {

using voice::millis;

namespace {

// The number replaces the first "%d" by plain text search, so the localized text is never used as
// a format string. With 12 seconds, "Rec %d s" becomes "Rec 12 s"; a text without the placeholder
// is shown unchanged.
std::string recordingTitle(int seconds) {
  std::string text = StringUtil::getLocalizableString("long_audio_recording");
  const auto at = text.find("%d");
  return at == std::string::npos ? text : text.replace(at, 2, std::to_string(seconds));
}

}  // namespace

void ChatVoice::showLongAudioView() {
  auto& m = built();
  host_.chatInput().resignFirstResponder();
  // The bar is built on the first call and then kept, since closing only hides it. Later calls
  // just place it again and refresh its title.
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
    m.longAudioPlayButton->addTarget([this](Control&) { longAudioPlayAction(); }, kTouchUpInside, this);
    m.longAudioView->addSubview(m.longAudioPlayButton);
    m.longAudioCloseButton = Button::buttonWithType(ButtonType::Custom);
    m.longAudioCloseButton->setFrame(Rect(252, 7, 60, 36));
    m.longAudioCloseButton->setTitle(StringUtil::getLocalizableString("long_audio_close"));
    m.longAudioCloseButton->setTitleColor(Color::rgb255(19, 111, 244));
    m.longAudioCloseButton->addTarget([this](Control&) { longAudioCloseAction(); }, kTouchUpInside, this);
    m.longAudioView->addSubview(m.longAudioCloseButton);
  }
  // Over the input bar, wherever the bar is now.
  const Rect bar = bar_.footer->frame();
  m.longAudioView->setFrame(Rect(bar.minX(), bar.minY(), bar.width(), 50));
  if (m.longAudioView->superview() != &screenView()) screenView().addSubview(m.longAudioView);
  // When a run is going on, the title picks up the current count instead of offering a start.
  m.longAudioPlayButton->setTitle(m.longRecording ? recordingTitle(m.secondValue) : StringUtil::getLocalizableString("long_audio_start"));
  m.longAudioView->hidden = false;
  screenView().bringSubviewToFront(m.longAudioView.get());
}

// The toggle goes by longRecording, which stays true in the gap between two clips, so a tap in the
// gap ends the run too.
void ChatVoice::longAudioPlayAction() {
  auto& m = built();
  if (m.longRecording) {
    endLongVoice();
    return;
  }
  if (!bar_.canSend()) {
    UserTipsUtil::sendMsgForbidden();
    return;
  }
  // Playback stops before the session category changes and the recorder starts, so a clip being
  // played does not run on into the recording.
  stopPlayAudio();
  platform::AudioSession::sharedInstance().setCategory(platform::AudioSession::kCategoryPlayAndRecord);
  // The flag must be set before the first clip starts: startLongVoiceClip returns at once without
  // it.
  m.longRecording = true;
  startLongVoiceClip();
}

// One clip: its counter ticks after half a second, then each second; the
// sixtieth tick sends it and the next clip starts a second later.
void ChatVoice::startLongVoiceClip() {
  // The delayed call after a clip also lands here, so a run ended in the meantime must not open
  // the recorder again.
  if (!longRecording) return;
  auto& m = *this;
  // A recorder that does not start ends the whole run, which resets the flag and the title; the
  // next tap then starts afresh.
  if (!startToRecord()) {
    endLongVoice();
    return;
  }
  m.secondValue = 0;
  m.longAudioPlayButton->setTitle(recordingTitle(0));
  if (m.longSecondTimer) m.longSecondTimer->invalidate();
  // The first timer fires once only; longVoiceTick puts a repeating one in its place.
  m.longSecondTimer = platform::RunLoop::main().scheduleTimer(millis(kFirstTickSeconds), false,
                                                             [this] { longVoiceTick(); });
}

void ChatVoice::longVoiceTick() {
  auto& m = built();
  m.secondValue += 1;
  m.longAudioPlayButton->setTitle(recordingTitle(m.secondValue));
  // The test is strict: the clip goes out on tick kMaxRecordTicks + 1, not on tick
  // kMaxRecordTicks.
  if (m.secondValue > kMaxRecordTicks) {
    // The repeating timer stops before the clip is sent; otherwise it would go on counting through
    // the gap.
    if (m.longSecondTimer) m.longSecondTimer->invalidate();
    m.longSecondTimer.reset();
    endRecordAndSend();
    m.longNextClip = platform::RunLoop::main().performAfterDelay(millis(kLongVoiceGapSeconds), this,
                                                                 [this] { startLongVoiceClip(); });
    return;
  }
  // Only the first tick swaps the one-shot timer for the repeating one. Ticks thus come at about
  // 0.5, 1.5 and 2.5 seconds, and the title runs ahead of the true length by up to half a second.
  if (m.secondValue == 1) {
    if (m.longSecondTimer) m.longSecondTimer->invalidate();
    m.longSecondTimer =
        platform::RunLoop::main().scheduleTimer(millis(kTickSeconds), true, [this] { longVoiceTick(); });
  }
}

void ChatVoice::endLongVoice() {
  if (!built_) return;
  auto& m = *this;
  // The flag and the delayed start are both cleared before the recorder is stopped, so no further
  // clip can follow this one.
  m.longRecording = false;
  m.longNextClip.cancel();
  if (m.longSecondTimer) m.longSecondTimer->invalidate();
  m.longSecondTimer.reset();
  if (m.m_isRecording) {
    // A clip counts as worth sending from its first tick on: stopped at 0.3 seconds it is ended
    // without being sent, at 0.7 seconds it goes out.
    if (m.secondValue >= 1) {
      endRecordAndSend();
    } else {
      endRecord();
    }
  }
  if (m.longAudioPlayButton) m.longAudioPlayButton->setTitle(StringUtil::getLocalizableString("long_audio_start"));
}

// Ending comes first, so the clip in progress is sent or dropped by the same rule as on a second
// tap.
void ChatVoice::longAudioCloseAction() {
  endLongVoice();
  if (longAudioView) longAudioView->hidden = true;
}

}  // namespace conv
