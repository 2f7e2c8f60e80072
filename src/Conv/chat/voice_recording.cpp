// The chat's hold to talk: the recording indicator, the cancel gesture,
// the seconds counter with its minimum and its cap, the live WAV-to-AMR
// conversion and the upload of the finished clip.
#include "Conv/chat/voice_input.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "Conv/chat/chat_host.h"
#include "Conv/chat/voice_internal.h"
#include "Conv/chat_file_transfers.h"
#include "FileAssistant/cl_audio_recorder.h"
#include "FileAssistant/file_names.h"
#include "FileAssistant/voice_converter.h"
#include "platform/audio_session.h"
#include "platform/notification_center.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view_controller.h"
#include "store/records/conv_record.h"
#include "util/LogUtil.h"
#include "util/StringUtil.h"
#include "util/ui/UserTipsUtil.h"

using namespace platform::ui;
namespace fs = std::filesystem;

namespace conv {

using voice::kHintTag;
using voice::millis;
using voice::voiceReceivePath;

namespace {

// Cuts at the first dot: "120.wav" gives "120" and "a.b.wav" gives "a". A name without a dot comes
// back whole.
std::string stemOf(const std::string& name) { return name.substr(0, name.find('.')); }

// A missing or unreadable file counts as empty instead of throwing, so callers need only the one
// size test.
uint64_t sizeOrZero(const fs::path& path) {
  std::error_code ec;
  const auto n = fs::file_size(path, ec);
  return ec ? 0 : n;
}

// Replaces the first "%d" by hand, so other percent signs in a translation do no harm: "%d s" with
// 5 gives "5 s". A text without the mark gets the number at its end.
std::string formatted(const std::string& key, int value) {
  std::string text = StringUtil::getLocalizableString(key);
  const auto at = text.find("%d");
  if (at == std::string::npos) return text + std::to_string(value);
  return text.replace(at, 2, std::to_string(value));
}

}  // namespace

// Only prepares the press; the recording starts in startRecording, a run-loop turn after the right
// is granted. The finger may be lifted before that, and isFingureUp carries this news across.
void ChatVoice::recordTouchDown() {
  if (!bar_.canSend()) {
    UserTipsUtil::sendMsgForbidden();
    return;
  }
  auto& m = built();
  m.secondValue = 0;
  m.recordPermissionUndetermined = true;
  m.isFingureUp = false;
  // The user's right to record: asked the first time, the answer kept. A
  // refusal leaves the press undetermined, so its drags and its release are
  // passed over, and says where the right is given.
  std::weak_ptr<ViewController> self = host_.chatPage().shared_from_this();
  platform::AudioSession::sharedInstance().requestRecordPermission([this, self](bool granted) {
    if (!self.lock()) return;
    if (granted) {
      recordPermissionUndetermined = false;
      platform::RunLoop::main().post([this, self] {
        if (self.lock()) startRecording();
      });
      return;
    }
    platform::RunLoop::main().post([self] {
      if (self.lock()) UserTipsUtil::showAlert(StringUtil::getLocalizableString("chats_talksession_record_hint"));
    });
  });
}

// Locks the bar's controls and the table for the time of the recording; fingerLifted unlocks them,
// so a way out of the recording has to pass through it.
void ChatVoice::startRecording() {
  auto& m = built();
  stopPlayAudio();
  // The finger may have gone up between the press and this posted call. Without the test a
  // recording would start that no release is left to end.
  if (m.isFingureUp) return;
  platform::AudioSession::sharedInstance().setCategory(platform::AudioSession::kCategoryPlayAndRecord);
  bar_.back->setEnabled(false);
  bar_.pic->setEnabled(false);
  bar_.icon->setEnabled(false);
  host_.chatTable().userInteractionEnabled = false;
  m.talkIconView->hidden = false;
  screenView().bringSubviewToFront(m.talkIconView.get());
  // False means a recording is already running; its counter and timer are then left alone.
  if (startToRecord()) {
    m.secondValue = 0;
    m.updateTimeLabel->text = formatted("second", 0);
    if (m.secondTimer) m.secondTimer->invalidate();
    // This timer fires once, after a first interval of its own; showSencond then replaces it with
    // the repeating one.
    m.secondTimer = platform::RunLoop::main().scheduleTimer(millis(kFirstTickSeconds), false,
                                                           [this] { showSencond(); });
  }
}

// The recorder is made on first use and kept, so the route observer is registered once. A session
// that cannot be set up is only logged, and the recording is still tried.
bool ChatVoice::startToRecord() {
  auto& m = built();
  if (!m.audioRecoder) {
    auto& session = platform::AudioSession::sharedInstance();
    // Headphones pulled out: the sound goes on through the loudspeaker.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, platform::AudioSession::kRouteChangeNotification,
        [](const platform::Notification& n) { audioRouteChangeListener(n.userInfo); });
    if (!session.setCategory(platform::AudioSession::kCategoryPlayAndRecord) || !session.setActive(true)) {
      LogUtil::debug("Failed to set audio session category: play and record");
    }
    // Recording keeps the clips played meanwhile on the loudspeaker.
    session.overrideOutputAudioPortToSpeaker(true);
    m.audioRecoder = CL_AudioRecorder::init();
  }
  if (m.m_isRecording) return false;
  m.m_isRecording = true;
  // Named by the time in whole seconds; a second clip in the same second
  // gets a name of its own, so neither its WAV nor its AMR file replaces
  // another one.
  const fs::path recorders = CL_AudioRecorder::recordersFolder();
  const std::string stem = fileassistant::nextTimeStem([&](const std::string& s) {
    std::error_code ec;
    return fs::exists(recorders / (s + ".wav"), ec) || fs::exists(voiceReceivePath(s + ".amr"), ec);
  });
  m.curAudioName = fileassistant::sanitizeFileName(stem) + ".wav";
  std::error_code ec;
  fs::create_directories(recorders, ec);
  fs::create_directories(StringUtil::newRcvFilePath(), ec);
  m.audioRecoder->recorderingPath = (recorders / m.curAudioName).string();
  m.audioRecoder->startRecord();
  // Set before the conversion is queued, because the conversion works alongside the recording.
  // endRecord and endRecordAndSend set it back after the recorder has stopped.
  VoiceConverter::setRecordStatus(true);
  const std::string wav = (recorders / m.curAudioName).string();
  const std::string amr = voiceReceivePath(stemOf(m.curAudioName) + ".amr").string();
  // The paths go in by value: curAudioName changes with the next clip, perhaps while this
  // conversion still waits or runs.
  m.recordQueue->async([wav, amr] { VoiceConverter::wavToAmrAmrSavePath(wav, amr); });
  return true;
}

// Reacts only to a device that went away; a change without a whole-number reason is passed over.
void ChatVoice::audioRouteChangeListener(const nlohmann::json& change) {
  const auto reason = change.find(platform::AudioSession::kRouteChangeReasonKey);
  if (reason == change.end() || !reason->is_number_integer()) return;
  if (reason->get<int>() != platform::AudioSession::kRouteChangeReasonOldDeviceUnavailable) return;
  platform::AudioSession::sharedInstance().setCategory(platform::AudioSession::kCategoryPlayback);
  LogUtil::debug("－－－－拨出耳机");
}

// Counts one tick per call. The tick after kMaxRecordTicks ends the recording as if the finger had
// been lifted inside, and then says why.
void ChatVoice::showSencond() {
  auto& m = built();
  m.secondValue += 1;
  m.updateTimeLabel->text = formatted("second", m.secondValue);
  if (m.secondValue > kMaxRecordTicks) {
    recordTouchUpInside();
    AlertView::make(StringUtil::getLocalizableString("chats_talksession_message_audio_tips_title"),
                    StringUtil::getLocalizableString("chats_talksession_message_audio_tips"), nullptr,
                    StringUtil::getLocalizableString("confirm"))
        ->show();
    return;
  }
  // The first tick has come, so the one-shot timer gives way to the repeating one. Later ticks
  // skip this, or each would start the interval afresh.
  if (m.secondValue == 1) {
    if (m.secondTimer) m.secondTimer->invalidate();
    m.secondTimer =
        platform::RunLoop::main().scheduleTimer(millis(kTickSeconds), true, [this] { showSencond(); });
  }
}

// Changes only what is shown; the recording goes on, and the place of the release decides whether
// the clip is sent. After the cap m_isRecording is false, so the cancel hint stays away while the
// finger is still down.
void ChatVoice::recordTouchDragOutside() {
  auto& m = built();
  if (m.recordPermissionUndetermined || !m.m_isRecording) return;
  m.talkIconView->hidden = true;
  m.talkIconCancelView->hidden = false;
  screenView().bringSubviewToFront(m.talkIconCancelView.get());
  if (auto* label = dynamic_cast<Label*>(m.talkIconCancelView->viewWithTag(kHintTag))) {
    label->text = StringUtil::getLocalizableString("chats_talksession_message_audio_cancel_tips");
  }
  bar_.press->setSelected(true);
}

void ChatVoice::recordTouchDragIn() {
  auto& m = built();
  if (m.recordPermissionUndetermined || !m.m_isRecording) return;
  m.talkIconView->hidden = false;
  m.talkIconCancelView->hidden = true;
  bar_.press->setSelected(false);
}

// Common part of both releases. isFingureUp is set before the permission test, so that a right
// granted after the release no longer starts a recording. False tells the caller to do nothing
// more, since nothing was locked or shown yet.
bool ChatVoice::fingerLifted() {
  auto& m = built();
  m.isFingureUp = true;
  if (m.recordPermissionUndetermined) return false;
  m.talkIconCancelView->hidden = true;
  bar_.back->setEnabled(true);
  bar_.add->setEnabled(true);
  bar_.pic->setEnabled(true);
  bar_.icon->setEnabled(true);
  host_.chatTable().userInteractionEnabled = true;
  m.talkIconView->hidden = true;
  return true;
}

void ChatVoice::endSecondTimer() {
  if (secondTimer) secondTimer->invalidate();
  secondTimer.reset();
}

void ChatVoice::recordTouchUpInside() {
  if (!fingerLifted()) return;
  auto& m = built();
  // No tick yet means the press was too short: the clip is dropped, and the button takes no
  // touches until the warning goes. The recording may not even have begun, which is why
  // m_isRecording is tested before endRecord.
  if (m.secondValue < 1) {
    m.talkIconWarningView->hidden = false;
    screenView().bringSubviewToFront(m.talkIconWarningView.get());
    bar_.press->userInteractionEnabled = false;
    bar_.press->setSelected(true);
    m.talkWarning = platform::RunLoop::main().performAfterDelay(millis(kTooShortSeconds), this, [this] {
      talkIconWarningView->hidden = true;
      bar_.press->userInteractionEnabled = true;
      bar_.press->setSelected(false);
    });
    if (m.m_isRecording) endRecord();
  } else {
    bar_.press->setSelected(false);
    // At the cap the clip went already; the finger lifted after it sends
    // nothing more.
    if (m.m_isRecording) endRecordAndSend();
  }
  endSecondTimer();
}

// Cancels the clip whatever its length; no warning for a short press is shown here.
void ChatVoice::recordTouchUpOutside() {
  if (!fingerLifted()) return;
  bar_.press->setSelected(false);
  bar_.press->setTitle(StringUtil::getLocalizableString("chats_talksession_message_audio"));
  if (m_isRecording) endRecord();
  endSecondTimer();
}

void ChatVoice::endRecordAndSend() {
  auto& m = built();
  // Cleared at once rather than in the posted part, so that a second release finds no recording
  // and cannot send the clip twice.
  m.m_isRecording = false;
  // Copied now, since a new press may reset the counter and the name before the upload runs.
  const std::string name = m.curAudioName;
  const int32_t seconds = m.secondValue;
  std::weak_ptr<ViewController> self = host_.chatPage().shared_from_this();
  // After the touch being handled: the upload waits a moment, and then
  // for the conversion itself (it runs before anything queued after it), so
  // the AMR file is whole when it is read.
  platform::RunLoop::main().post([this, self, name, seconds] {
    if (!self.lock()) return;
    platform::RunLoop::main().performAfterDelay(millis(kRecordUploadDelaySeconds), this, [this, self, name,
                                                                                                seconds] {
      // An empty wait on the queue: this job gets its turn after the conversion, then hands the
      // upload back to the main loop, where the record is stored and shown.
      recordQueue->async([this, self, name, seconds] {
        platform::RunLoop::main().post([this, self, name, seconds] {
          if (auto s = self.lock()) this->recordAudioForUpload(name, seconds);
        });
      });
    });
    if (audioRecoder) audioRecoder->stopRecord();
    VoiceConverter::setRecordStatus(false);
  });
}

// Stops the recorder and the conversion like endRecordAndSend but queues no upload; that alone is
// what drops the clip.
void ChatVoice::endRecord() {
  auto& m = built();
  m.m_isRecording = false;
  std::weak_ptr<ViewController> self = host_.chatPage().shared_from_this();
  platform::RunLoop::main().post([this, self] {
    if (!self.lock()) return;
    if (audioRecoder) audioRecoder->stopRecord();
    VoiceConverter::setRecordStatus(false);
  });
}

// Checks the files before anything is stored, so a failed recording leaves no row in the chat. The
// record is stored and shown first, and the upload then goes by its id.
void ChatVoice::recordAudioForUpload(const std::string& wavName, int32_t seconds) {
  const std::string base = stemOf(wavName);
  const fs::path wav = CL_AudioRecorder::recordersFolder() / wavName;
  if (sizeOrZero(wav) == 0) return;
  const std::string amrName = base + ".amr";
  const fs::path amr = voiceReceivePath(amrName);
  const uint64_t amrBytes = sizeOrZero(amr);
  // A missing AMR file counts as 0 bytes, and removing it with an error_code does not throw.
  if (amrBytes < kMinAmrBytes) {
    std::error_code ec;
    fs::remove(amr, ec);
    LogUtil::debug("-[ChatVoice recordAudioForUpload:],audiopath is " + amr.string() +
                   ",file size is " + std::to_string(amrBytes));
    return;
  }
  // Type 2 is the one the playback code accepts as a voice clip. Without an id or a stored record
  // there is nothing to show or upload.
  auto id = host_.storeMediaRecord(2, base, seconds, amrName);
  if (!id) return;
  auto record = host_.storedRecord(*id);
  if (!record) return;
  host_.showNewRecord(record, true);
  std::error_code ec;
  // The row is in the chat by now; a file that has vanished since the size test stops only the
  // upload.
  if (!fs::exists(amr, ec)) {
    LogUtil::debug("amr not exsit");
    return;
  }
  bar_.transfers().startUpload(record->msgId.get());
}

}  // namespace conv
