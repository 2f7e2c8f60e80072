// The chat screen's voice clips: hold to talk (the recording indicator, the
// cancel gesture, the seconds counter with its minimum and its cap, the live
// WAV-to-AMR conversion, the upload of the finished clip) and the playback
// of a tapped clip (one at a time, through the AMR-to-WAV converter, with the
// played mark of a received clip cleared as it starts).
#include <algorithm>
#include <filesystem>

#include "Conv/chat_file_transfers.h"
#include "Conv/chat_media.h"
#include "Conv/render/msg_cell_tags.h"
#include "Conv/render/talk_session_util.h"
#include "Conv/talk_session_view_controller.h"
#include "FileAssistant/audio_type_choose_view_controller.h"
#include "FileAssistant/cl_audio_recorder.h"
#include "FileAssistant/file_names.h"
#include "FileAssistant/voice_converter.h"
#include "platform/audio_player.h"
#include "platform/audio_session.h"
#include "platform/notification_center.h"
#include "platform/proximity_sensor.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/button.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/table_view.h"
#include "store/conv/orvix_dao.h"
#include "store/orvix_user.h"
#include "session/conn.h"
#include "store/records/session_records.h"
#include "store/records/conv_record.h"
#include "util/LogUtil.h"
#include "util/StringUtil.h"
#include "util/ui/UIAdapterUtil.h"
#include "util/ui/UserTipsUtil.h"

using namespace platform::ui;
namespace fs = std::filesystem;

namespace {

// The cast cuts off any fraction of a millisecond: 0.3 becomes 300 ms, and 0.0009 becomes 0.
std::chrono::milliseconds millis(double seconds) {
  return std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000));
}

// Cuts at the first dot, not the last, so "a.b.wav" gives "a". A name without a dot comes back
// whole, because substr accepts npos as the length.
std::string stemOf(const std::string& name) { return name.substr(0, name.find('.')); }

fs::path voiceReceivePath(const std::string& name) { return fs::path(StringUtil::newRcvFilePath()) / name; }

// A missing or unreadable file counts as 0 bytes, the same as an empty one, so
// recordAudioForUpload needs just one size test for each file and no exception handling.
uint64_t sizeOrZero(const fs::path& path) {
  std::error_code ec;
  const auto n = fs::file_size(path, ec);
  return ec ? 0 : n;
}

// Puts the number in place of the first "%d": "%d s" with 5 gives "5 s". A translation without the
// placeholder still shows the number, appended at its end.
std::string formatted(const std::string& key, int value) {
  std::string text = StringUtil::getLocalizableString(key);
  const auto at = text.find("%d");
  if (at == std::string::npos) return text + std::to_string(value);
  return text.replace(at, 2, std::to_string(value));
}

// An indicator over the middle of the list: a dark square with a picture
// and a line of text.
std::shared_ptr<View> indicator(const std::string& picture, const std::string& textKey, int labelTag) {
  auto box = std::make_shared<View>(Rect(85, 120, 150, 150));
  box->backgroundColor = Color::rgb255(0, 0, 0, 0.6);
  box->cornerRadius = 8;
  // Starts hidden; the touch handlers show it and then bring it to the front of the chat view.
  box->hidden = true;
  auto icon = std::make_shared<ImageView>(Image::pictureNamed(picture, Size{60, 80}));
  icon->setFrame(Rect(45, 20, 60, 80));
  box->addSubview(icon);
  auto label = std::make_shared<Label>(Rect(5, 115, 140, 20));
  // refreshViews finds this label again by its tag when the language changes, so the tag given
  // here and the one used there have to match.
  label->tag = labelTag;
  label->text = StringUtil::getLocalizableString(textKey);
  label->textColor = Color::white();
  label->font = Font::systemFont(12);
  label->textAlignment = TextAlignment::Center;
  box->addSubview(label);
  return box;
}

}  // namespace

// These getters do not build the media object. Until media() has run for the first time they
// answer null, false, 0 or an empty string, so asking about the state has no side effect.
View* talkSessionViewController::talkIconView() const { return media_ ? media_->talkIconView.get() : nullptr; }
View* talkSessionViewController::talkIconCancelView() const {
  return media_ ? media_->talkIconCancelView.get() : nullptr;
}
View* talkSessionViewController::talkIconWarningView() const {
  return media_ ? media_->talkIconWarningView.get() : nullptr;
}
View* talkSessionViewController::listenModeView() const { return media_ ? media_->listenModeView.get() : nullptr; }
bool talkSessionViewController::isRecording() const { return media_ && media_->m_isRecording; }
int32_t talkSessionViewController::secondValue() const { return media_ ? media_->secondValue : 0; }
const std::string& talkSessionViewController::curRecordPath() const {
  // A static string, because the function returns a reference and a local one would be gone by the
  // time the caller reads it.
  static const std::string none;
  return media_ ? media_->curRecordPath : none;
}
const std::string& talkSessionViewController::curAudioName() const {
  static const std::string none;
  return media_ ? media_->curAudioName : none;
}

// Builds the voice state, its views and its event hooks on first use and hands back the same
// object afterwards. All the registrations sit inside the null test, so calling this from every
// handler does not hook a button or a notification twice.
conv::ChatMedia& talkSessionViewController::media() {
  if (!media_) {
    // Assigned before the hooks below are made, since they pass media_.get() as the owner of their
    // registration and their handlers read media_ later.
    media_ = std::make_shared<conv::ChatMedia>(*this);
    auto& m = *media_;
    m.talkIconView = indicator("record_animate_01.png", "chats_talksession_message_audio_cancel", 12);
    m.updateTimeLabel = std::make_shared<Label>(Rect(5, 95, 140, 20));
    m.updateTimeLabel->textColor = Color::white();
    m.updateTimeLabel->font = Font::systemFont(14);
    m.updateTimeLabel->textAlignment = TextAlignment::Center;
    m.talkIconView->addSubview(m.updateTimeLabel);
    m.talkIconWarningView = indicator("record_too_short.png", "chats_talksession_message_audio_too_short", 12);
    m.talkIconCancelView = indicator("record_cancel.png", "chats_talksession_message_audio_cancel_tips", 11);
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
    route->tag = 2;
    route->backgroundColor = Color::clear();
    route->textColor = Color::white();
    m.listenModeView->addSubview(route);
    auto close = std::make_shared<Button>(ButtonType::Custom, Rect(280, 5, 35, 35));
    close->setImage(Image::pictureNamed("listen_mode_close.png"));
    close->accessibilityLabel = StringUtil::getLocalizableString("close");
    close->addTarget([this](Control&) { dismissListenMode(); }, kTouchUpInside, media_.get());
    m.listenModeView->addSubview(close);
    // A plain pointer kept beside the view, so that refreshViews can reword the button's
    // accessibility label without searching for it.
    m.listenModeClose = close.get();
    view()->addSubview(m.listenModeView);
    for (auto& v : {m.talkIconView, m.talkIconWarningView, m.talkIconCancelView}) view()->addSubview(v);
    m.recordQueue = std::make_unique<platform::SerialQueue>("record queue");
    pressButton_->addTarget([this](Control&) { recordTouchDown(); }, kTouchDown, media_.get());
    pressButton_->addTarget([this](Control&) { recordTouchDragOutside(); }, kTouchDragOutside, media_.get());
    pressButton_->addTarget([this](Control&) { recordTouchDragIn(); }, kTouchDragInside, media_.get());
    pressButton_->addTarget([this](Control&) { recordTouchUpInside(); }, kTouchUpInside, media_.get());
    pressButton_->addTarget([this](Control&) { recordTouchUpOutside(); }, kTouchUpOutside, media_.get());
    // A clip that ends by itself (or is stopped) stops its bubble's
    // animation.
    platform::NotificationCenter::defaultCenter().addObserver(
        media_.get(), platform::AudioQueuePlayer::kPlaybackQueueStopped,
        [this](const platform::Notification&) { playbackQueueStopped(); });
    // The voice mode chooser: clips switch the input bar to the hold-to-talk
    // button, on the chat that is on screen only.
    platform::NotificationCenter::defaultCenter().addObserver(
        media_.get(), fileassistant::kShortAudioNotification, [this](const platform::Notification&) {
          // Several chats can sit on the navigation stack, each with its own observer; one that is
          // covered by another screen returns here and keeps its input bar as it is.
          auto* nav = navigationController();
          if (!nav || nav->topViewController() != this) return;
          dismissAudioTypeChooser();
          // An open long-audio panel is closed before the input bar switches, so the two voice
          // modes are not on screen together.
          if (media_->longAudioView && !media_->longAudioView->hidden) longAudioCloseAction();
          talkAction();
        });
    platform::NotificationCenter::defaultCenter().addObserver(
        media_.get(), fileassistant::kLongAudioNotification, [this](const platform::Notification&) {
          auto* nav = navigationController();
          if (!nav || nav->topViewController() != this) return;
          dismissAudioTypeChooser();
          showLongAudioView();
        });
    // A long press on the voice toggle offers the voice modes.
    talkButton_->addGestureRecognizer(std::make_shared<LongPressGestureRecognizer>([this](GestureRecognizer& g) {
      // A long press reports more states after Began, as the finger moves and lifts; without this
      // test each of them would open the chooser again.
      if (g.state() == GestureState::Began) showAudioTypeChooser();
    }));
  }
  return *media_;
}

// Creates the transfer object at the first upload or download and keeps it in the media object,
// which it also takes as its constructor argument. Going through media() first guarantees that
// this argument exists.
ChatFileTransfers& talkSessionViewController::mediaTransfers() {
  auto& m = media();
  if (!m.transfers) m.transfers = std::make_unique<ChatFileTransfers>(m);
  return *m.transfers;
}

// ----- recording -----

void talkSessionViewController::recordTouchDown() {
  if (!sendMsgEnable_) {
    UserTipsUtil::sendMsgForbidden();
    return;
  }
  auto& m = media();
  // The count and the finger flag are reset here and not only in startRecording, because that runs
  // later from the main loop and the finger may lift in between. Such a quick lift must find a
  // count of 0 and leave its own mark in isFingureUp.
  m.secondValue = 0;
  m.recordPermissionUndetermined = true;
  m.isFingureUp = false;
  // The device asks no separate right to record: the answer is there at
  // once, and the recording starts after this touch has been handled.
  m.recordPermissionUndetermined = false;
  // The posted task holds the screen weakly: if the chat is closed before the task runs, the lock
  // fails and no recording starts.
  std::weak_ptr<ViewController> self = shared_from_this();
  platform::RunLoop::main().post([self] {
    if (auto s = self.lock()) static_cast<talkSessionViewController&>(*s).startRecording();
  });
}

// Takes the screen into the recording state. The controls switched off here come back in
// recordTouchUpInside and recordTouchUpOutside, so a new way to end a recording has to restore
// them as well.
void talkSessionViewController::startRecording() {
  auto& m = media();
  // Playback stops before the category is set, because stopPlayAudio also deactivates the audio
  // session.
  stopPlayAudio();
  // The finger was lifted before this task ran. The touch-up handler has already dealt with the
  // press, and a recording begun now would have no touch left to end it.
  if (m.isFingureUp) return;
  platform::AudioSession::sharedInstance().setCategory(platform::AudioSession::kCategoryPlayAndRecord);
  backButton_->setEnabled(false);
  picButton_->setEnabled(false);
  iconButton_->setEnabled(false);
  chatTableView_->userInteractionEnabled = false;
  m.talkIconView->hidden = false;
  view()->bringSubviewToFront(m.talkIconView.get());
  // False means that a recording is already running; its counter and timer are then left alone.
  if (startToRecord()) {
    m.secondValue = 0;
    m.updateTimeLabel->text = formatted("second", 0);
    // The first tick comes from a one-shot timer with a delay of its own; showSencond replaces it
    // with the repeating one when it fires.
    if (m.secondTimer) m.secondTimer->invalidate();
    m.secondTimer = platform::RunLoop::main().scheduleTimer(millis(conv::kFirstTickSeconds), false,
                                                           [this] { showSencond(); });
  }
}

// Starts the recorder and queues the conversion that follows it. Returns false, with nothing
// started, if a recording is already under way.
bool talkSessionViewController::startToRecord() {
  auto& m = media();
  // The recorder and the route observer are made once, with the first recording, and serve the
  // later ones too.
  if (!m.audioRecoder) {
    auto& session = platform::AudioSession::sharedInstance();
    // Headphones pulled out: the sound goes on through the loudspeaker.
    platform::NotificationCenter::defaultCenter().addObserver(
        media_.get(), platform::AudioSession::kRouteChangeNotification,
        [](const platform::Notification& n) { audioRouteChangeListener(n.userInfo); });
    // A refusal by the session is logged and nothing more: the recorder is still created and the
    // recording is attempted.
    if (!session.setCategory(platform::AudioSession::kCategoryPlayAndRecord) || !session.setActive(true)) {
      LogUtil::debug("Failed to set audio session category: play and record");
    }
    m.audioRecoder = CL_AudioRecorder::init();
  }
  if (m.m_isRecording) return false;
  m.m_isRecording = true;
  // Named by the time in whole seconds; a second clip in the same second
  // gets a name of its own, so neither its WAV nor its AMR file replaces
  // another one.
  const fs::path recorders = CL_AudioRecorder::recordersFolder();
  // The test answers true for a stem that is taken, either by a WAV in the recorder's folder or by
  // an AMR in the received files. Both places count because the two files of a clip share one
  // stem.
  const std::string stem = fileassistant::nextTimeStem([&](const std::string& s) {
    std::error_code ec;
    return fs::exists(recorders / (s + ".wav"), ec) || fs::exists(voiceReceivePath(s + ".amr"), ec);
  });
  m.curAudioName = fileassistant::sanitizeFileName(stem) + ".wav";
  std::error_code ec;
  // Both folders have to exist before the recorder and the converter write to them. The error code
  // overload keeps a failure here from throwing.
  fs::create_directories(recorders, ec);
  fs::create_directories(StringUtil::newRcvFilePath(), ec);
  m.audioRecoder->recorderingPath = (recorders / m.curAudioName).string();
  m.audioRecoder->startRecord();
  // The record status goes up before the conversion job is queued, and comes down in endRecord or
  // endRecordAndSend once the recorder has been stopped.
  VoiceConverter::setRecordStatus(true);
  // Both paths are copied into the job, which runs on another queue: curAudioName may name the
  // next clip by the time the job reads them.
  const std::string wav = (recorders / m.curAudioName).string();
  const std::string amr = voiceReceivePath(stemOf(m.curAudioName) + ".amr").string();
  // The queue is serial, so a job added later waits until this conversion is finished.
  // endRecordAndSend relies on that to know when the AMR file is complete.
  m.recordQueue->async([wav, amr] { VoiceConverter::wavToAmrAmrSavePath(wav, amr); });
  return true;
}

void talkSessionViewController::refreshViews() {
  sendButton_->setTitle(StringUtil::getLocalizableString("send"));
  pressButton_->setTitle(StringUtil::getLocalizableString("chats_talksession_message_audio"));
  // The hints and the route banner in the current language.
  if (media_) {
    auto& m = *media_;
    auto retitle = [](View* hint, int tag, const char* key) {
      if (!hint) return;
      if (auto* label = dynamic_cast<Label*>(hint->viewWithTag(tag))) {
        label->text = StringUtil::getLocalizableString(key);
      }
    };
    retitle(m.talkIconView.get(), 12, "chats_talksession_message_audio_cancel");
    retitle(m.talkIconWarningView.get(), 12, "chats_talksession_message_audio_too_short");
    retitle(m.talkIconCancelView.get(), 11, "chats_talksession_message_audio_cancel_tips");
    if (m.listenModeClose) m.listenModeClose->accessibilityLabel = StringUtil::getLocalizableString("close");
  }
  // The add panel anew: its texts in the current language, and the items a
  // mass message cannot send switched off.
  showAddScrollow();
}

// Reacts to one reason alone, the loss of the previous output device. A change without a reason,
// or with one that is not an integer, is ignored.
void talkSessionViewController::audioRouteChangeListener(const nlohmann::json& change) {
  const auto reason = change.find(platform::AudioSession::kRouteChangeReasonKey);
  if (reason == change.end() || !reason->is_number_integer()) return;
  if (reason->get<int>() != platform::AudioSession::kRouteChangeReasonOldDeviceUnavailable) return;
  platform::AudioSession::sharedInstance().setCategory(platform::AudioSession::kCategoryPlayback);
  LogUtil::debug("－－－－拨出耳机");
}

// Looks for part of the route's name, so "Headphones" and "HeadsetInOut" both count. An empty
// route is reported as no headset.
bool talkSessionViewController::hasHeadset() {
  const std::string route = platform::AudioSession::sharedInstance().routeName();
  if (route.empty()) {
    LogUtil::debug("AudioRoute: SILENT, do nothing!");
    return false;
  }
  LogUtil::debug("AudioRoute: " + route);
  return route.find("Headphone") != std::string::npos || route.find("Headset") != std::string::npos;
}

void talkSessionViewController::dismissListenMode() {
  if (!media_) return;
  // Cancelled along with the hiding: a timer left over from this showing could otherwise take away
  // a banner that the next clip puts up.
  media_->listenModeTimer.cancel();
  media_->listenModeView->hidden = true;
}

// One tick of the seconds counter, called by the one-shot timer first and by the repeating one
// after that.
void talkSessionViewController::showSencond() {
  auto& m = media();
  m.secondValue += 1;
  m.updateTimeLabel->text = formatted("second", m.secondValue);
  // The test is "greater than", so a clip reaches the cap and is ended by the tick after it: with
  // a cap of N, tick N + 1 sends the clip, and N + 1 is the length passed on.
  if (m.secondValue > conv::kMaxRecordTicks) {
    // Ends the clip as if the finger had been lifted on the button. The count is well above 0
    // here, so the clip takes the sending branch, and the call also stops this timer.
    recordTouchUpInside();
    AlertView::make(StringUtil::getLocalizableString("chats_talksession_message_audio_tips_title"),
                    StringUtil::getLocalizableString("chats_talksession_message_audio_tips"), nullptr,
                    StringUtil::getLocalizableString("confirm"))
        ->show();
    return;
  }
  // Only the first tick swaps the timers. Later ticks leave the repeating timer running, as
  // scheduling it anew each time would be needless.
  if (m.secondValue == 1) {
    if (m.secondTimer) m.secondTimer->invalidate();
    m.secondTimer =
        platform::RunLoop::main().scheduleTimer(millis(conv::kTickSeconds), true, [this] { showSencond(); });
  }
}

void talkSessionViewController::recordTouchDragOutside() {
  auto& m = media();
  // Beyond a press that has not started recording, this covers the time after the cap: the clip
  // has gone but the finger may still be down, and dragging it must not bring an indicator back.
  if (m.recordPermissionUndetermined || !m.m_isRecording) return;
  m.talkIconView->hidden = true;
  m.talkIconCancelView->hidden = false;
  view()->bringSubviewToFront(m.talkIconCancelView.get());
  if (auto* label = dynamic_cast<Label*>(m.talkIconCancelView->viewWithTag(11))) {
    label->text = StringUtil::getLocalizableString("chats_talksession_message_audio_cancel_tips");
  }
  pressButton_->setSelected(true);
}

// Undoes recordTouchDragOutside. The recording and its counter run on while the finger is outside,
// so coming back in loses nothing of the clip.
void talkSessionViewController::recordTouchDragIn() {
  auto& m = media();
  if (m.recordPermissionUndetermined || !m.m_isRecording) return;
  m.talkIconView->hidden = false;
  m.talkIconCancelView->hidden = true;
  pressButton_->setSelected(false);
}

// Ends a press with the finger on the button, and also serves showSencond at the cap. The count
// decides the outcome: under 1 the clip is too short and is dropped, from 1 up it is sent.
void talkSessionViewController::recordTouchUpInside() {
  auto& m = media();
  m.isFingureUp = true;
  if (m.recordPermissionUndetermined) return;
  m.talkIconCancelView->hidden = true;
  backButton_->setEnabled(true);
  addButton_->setEnabled(true);
  picButton_->setEnabled(true);
  iconButton_->setEnabled(true);
  chatTableView_->userInteractionEnabled = true;
  m.talkIconView->hidden = true;
  // The count is still 0 when the finger lifts before the first tick, and also when the recording
  // never started; both show the warning.
  if (m.secondValue < 1) {
    m.talkIconWarningView->hidden = false;
    view()->bringSubviewToFront(m.talkIconWarningView.get());
    // The button takes no touches while the warning is up, so a new recording cannot begin beneath
    // it. The delayed task gives the touches back.
    pressButton_->userInteractionEnabled = false;
    pressButton_->setSelected(true);
    m.talkWarning = platform::RunLoop::main().performAfterDelay(millis(conv::kTooShortSeconds), this, [this] {
      media_->talkIconWarningView->hidden = true;
      pressButton_->userInteractionEnabled = true;
      pressButton_->setSelected(false);
    });
    if (m.m_isRecording) endRecord();
  } else {
    pressButton_->setSelected(false);
    // At the cap the clip went already; the finger lifted after it sends
    // nothing more.
    if (m.m_isRecording) endRecordAndSend();
  }
  if (m.secondTimer) m.secondTimer->invalidate();
  m.secondTimer.reset();
}

// Lifting the finger outside the button cancels: the recorder stops through endRecord, which
// queues no upload, however long the clip is.
void talkSessionViewController::recordTouchUpOutside() {
  auto& m = media();
  m.isFingureUp = true;
  if (m.recordPermissionUndetermined) return;
  m.talkIconCancelView->hidden = true;
  backButton_->setEnabled(true);
  addButton_->setEnabled(true);
  picButton_->setEnabled(true);
  iconButton_->setEnabled(true);
  pressButton_->setSelected(false);
  chatTableView_->userInteractionEnabled = true;
  m.talkIconView->hidden = true;
  pressButton_->setTitle(StringUtil::getLocalizableString("chats_talksession_message_audio"));
  if (m.m_isRecording) endRecord();
  if (m.secondTimer) m.secondTimer->invalidate();
  m.secondTimer.reset();
}

// Stops the recorder and sends the clip in a chain of steps: main loop, a delay, the record queue,
// then the main loop again for recordAudioForUpload.
void talkSessionViewController::endRecordAndSend() {
  auto& m = media();
  // Dropped at once and not in the posted task, so a second touch-up for the same press finds no
  // recording and cannot send the clip twice.
  m.m_isRecording = false;
  // The name and length are copied now, because a new press resets the count and changes the name
  // before the upload gets to read them.
  const std::string name = m.curAudioName;
  const int32_t seconds = m.secondValue;
  std::weak_ptr<ViewController> self = shared_from_this();
  // After the touch being handled: the upload waits a moment, and then
  // for the conversion itself (it runs before anything queued after it), so
  // the AMR file is whole when it is read.
  platform::RunLoop::main().post([this, self, name, seconds] {
    if (!self.lock()) return;
    platform::RunLoop::main().performAfterDelay(millis(conv::kRecordUploadDelaySeconds), this, [this, self, name,
                                                                                                seconds] {
      // This job does no work of its own on the queue: its turn comes only after the conversion
      // queued before it, and it then returns to the main loop, where the message list and the
      // table are handled.
      media_->recordQueue->async([self, name, seconds] {
        platform::RunLoop::main().post([self, name, seconds] {
          if (auto s = self.lock()) static_cast<talkSessionViewController&>(*s).recordAudioForUpload(name, seconds);
        });
      });
    });
    // Runs before the delayed step above, although it is written after it: that step still has to
    // wait for its timer and for the queue.
    if (media_->audioRecoder) media_->audioRecoder->stopRecord();
    VoiceConverter::setRecordStatus(false);
  });
}

// The counterpart of endRecordAndSend for a clip that is dropped: the same stop of recorder and
// status, with nothing queued behind it.
void talkSessionViewController::endRecord() {
  auto& m = media();
  m.m_isRecording = false;
  std::weak_ptr<ViewController> self = shared_from_this();
  platform::RunLoop::main().post([this, self] {
    if (!self.lock()) return;
    if (media_->audioRecoder) media_->audioRecoder->stopRecord();
    VoiceConverter::setRecordStatus(false);
  });
}

// Turns a finished recording into a chat message: checks both files, adds the record, shows its
// bubble and starts the upload under the new message id.
void talkSessionViewController::recordAudioForUpload(const std::string& wavName, int32_t seconds) {
  const std::string base = stemOf(wavName);
  const fs::path wav = CL_AudioRecorder::recordersFolder() / wavName;
  if (sizeOrZero(wav) == 0) return;
  const std::string amrName = base + ".amr";
  const fs::path amr = voiceReceivePath(amrName);
  const uint64_t amrBytes = sizeOrZero(amr);
  // An AMR below the minimum, or none at all, holds no usable sound. It is removed and no message
  // is made, so no empty bubble appears in the chat.
  if (amrBytes < conv::kMinAmrBytes) {
    std::error_code ec;
    fs::remove(amr, ec);
    LogUtil::debug("-[talkSessionViewController recordAudioForUpload:],audiopath is " + amr.string() +
                   ",file size is " + std::to_string(amrBytes));
    return;
  }
  // Kind 2 is a voice clip. The record gets the stem as its body, the length in seconds as its
  // size and the AMR name as its file name; playback later finds the bubble by that file name.
  auto id = addMediaRecordAndMessageAndFilesizeAndFilename(2, base, seconds, amrName);
  if (!id) return;
  auto record = getConvRecordByMsgId(*id);
  if (!record) return;
  // The bubble is added before the upload starts, so the user sees the message while it is still
  // on its way.
  addOneRecordAndScrollToEnd(record, true);
  std::error_code ec;
  if (!fs::exists(amr, ec)) {
    LogUtil::debug("amr not exsit");
    return;
  }
  mediaTransfers().startUpload(record->msgId.get());
}

// ----- playback -----

void talkSessionViewController::startPlayAudio(int index) {
  if (index < 0 || index >= static_cast<int>(convRecordArray_.size())) return;
  auto record = convRecordArray_[index];
  if (record->msg_type.get() != 2) return;
  // The tapped bubble dims for a moment, as a press shows.
  if (auto cell = chatTableView_->cellForRowAtIndexPath(getIndexPathByIndex(index))) {
    if (View* bubble = cell->contentView().viewWithTag(conv::tags::kVoiceButton)) {
      bubble->alpha = 0.5;
      // Held weakly, as the cell may be gone before the 0.3 seconds have passed.
      std::weak_ptr<View> weakBubble = bubble->shared_from_this();
      platform::RunLoop::main().performAfterDelay(millis(0.3), this, [weakBubble] {
        if (auto b = weakBubble.lock()) b->alpha = 1.0;
      });
    }
  }
  const fs::path path = conv::talkSessionUtil::getAudioPath(*record);
  std::error_code ec;
  // A clip whose file is not there yet gives the press effect and nothing else; whatever is
  // playing goes on.
  if (!fs::exists(path, ec)) return;
  auto& m = media();
  if (!m.curRecordPath.empty() && m.curRecordPath == path.string()) {
    if (stopPlayAudio()) return;
  }
  stopPlayAudio();
  playAudioAtIndex(index);
}

namespace {

void animateSpeaker(ImageView& speaker, bool received) {
  const std::string prefix = received ? "voice_rcv_play_" : "voice_send_play_";
  speaker.animationImages = {Image::pictureNamed(prefix + "1.png"), Image::pictureNamed(prefix + "2.png"),
                             Image::pictureNamed(prefix + "3.png")};
  speaker.startAnimating();
}

}  // namespace

// Brings a cell's speaker picture in line with what is playing, by comparing the clip's path with
// curRecordPath. The stop in the other branch matters for a reused cell, which may still be
// animating for the row it showed before.
void talkSessionViewController::showSpeakerState(TableViewCell& cell, const ConvRecord& record) {
  if (record.msg_type.get() != 2) return;
  auto* speaker = dynamic_cast<ImageView*>(cell.contentView().viewWithTag(conv::tags::kSpeaker));
  if (!speaker) return;
  const std::string& playing = curRecordPath();
  if (!playing.empty() && playing == conv::talkSessionUtil::getAudioPath(record)) {
    animateSpeaker(*speaker, record.msg_flag.get() != 0 || isMass());
  } else {
    speaker->stopAnimating();
  }
}

// The index must be valid, since it is used without a test; startPlayAudio and playNextAudio both
// check it first.
void talkSessionViewController::playAudioAtIndex(int index) {
  auto record = convRecordArray_[index];
  auto& m = media();
  const std::string path = conv::talkSessionUtil::getAudioPath(*record);
  // Null for a row that is scrolled out of view. The clip then plays without the animation, which
  // is why the cell and the speaker are tested at each use below.
  TableViewCellPtr cell = chatTableView_->cellForRowAtIndexPath(getIndexPathByIndex(index));
  auto* speaker = cell ? dynamic_cast<ImageView*>(cell->contentView().viewWithTag(conv::tags::kSpeaker)) : nullptr;
  const bool received = record->msg_flag.get() != 0;
  // First playing of a received clip: the notice goes out, the dot disappears, and the mark is
  // cleared in the database and in the record in memory. Clearing the one in memory keeps a replay
  // from sending the notice again and keeps playNextAudio from choosing this clip a second time.
  if (received && record->is_set_redstate.get() == 1) {
    conv::talkSessionUtil::sendReadNotice(*record);
    if (cell) {
      if (View* dot = cell->contentView().viewWithTag(conv::tags::kNewDot)) dot->hidden = true;
    }
    orvix()->updateMessageToReadState(std::to_string(record->msgId.get()));
    record->is_set_redstate = 0;
  }
  if (speaker) animateSpeaker(*speaker, received || isMass());
  // The earpiece setting of the signed-in user: the clip plays through the
  // earpiece, and the banner says so for two seconds.
  auto& session = platform::AudioSession::sharedInstance();
  // Without headphones the loudspeaker first; the setting below decides.
  if (!hasHeadset()) session.setCategory(platform::AudioSession::kCategoryPlayback);
  // Held to the ear, the clip moves to the earpiece.
  auto& sensor = platform::ProximitySensor::shared();
  sensor.setMonitoringEnabled(true);
  auto& center = platform::NotificationCenter::defaultCenter();
  // Removed before it is added, so clips that follow one another do not pile up observers and
  // sensorStateChange runs once for each change.
  center.removeObserver(media_.get(), platform::ProximitySensor::kProximityStateDidChangeNotification);
  center.addObserver(media_.get(), platform::ProximitySensor::kProximityStateDidChangeNotification,
                     [this](const platform::Notification&) { sensorStateChange(); });
  auto users = OrvixUser::getDatabase();
  auto me = users ? users->searchUserObjectByUserid(connection()->userId.get()) : nullptr;
  if (me && me->receiver_model_Flag.get() == 1) {
    if (auto* label = dynamic_cast<Label*>(m.listenModeView->viewWithTag(2))) {
      label->text = StringUtil::getLocalizableString("handset_model");
    }
    m.listenModeView->hidden = false;
    view()->bringSubviewToFront(m.listenModeView.get());
    session.setCategory(platform::AudioSession::kCategoryPlayAndRecord);
    m.listenModeTimer = platform::RunLoop::main().performAfterDelay(
        millis(conv::kListenModeSeconds), this, [this] { media_->listenModeView->hidden = true; });
  } else {
    session.setCategory(platform::AudioSession::kCategoryPlayback);
  }
  session.setActive(true);
  // The start stops what played before: that is no end of a clip.
  m.stoppingPlayback = true;
  if (path.find(".amr") != std::string::npos) {
    // Each AMR clip is converted into this same file, overwriting the one before. That works
    // because one clip plays at a time and the player was stopped before this call.
    const std::string wav = voiceReceivePath("amrAudio.wav").string();
    m.amrtowav.startAMRtoWAVTofile(path, wav);
    m.audioplayios6.playAudio(wav);
  } else {
    m.audioplayios6.playAudio(path);
  }
  m.stoppingPlayback = false;
  // Set after the player started: its start stops what played before, and
  // that stop clears the path of the clip that ended.
  m.curRecordPath = path;
}

// Stops playback on command. It returns true in every case, so a tap on the playing clip ends in
// startPlayAudio after this call.
bool talkSessionViewController::stopPlayAudio() {
  auto& m = media();
  platform::NotificationCenter::defaultCenter().removeObserver(
      media_.get(), platform::ProximitySensor::kProximityStateDidChangeNotification);
  platform::ProximitySensor::shared().setMonitoringEnabled(false);
  // Has to come before curRecordPath is cleared, because it finds the animated bubble through that
  // path.
  stopAudioPlayImage();
  // Tells playbackQueueStopped that a stop arriving during this call was ordered, so it does not
  // go on to the next clip.
  m.stoppingPlayback = true;
  m.audioplayios6.stopPlayAudio();
  m.stoppingPlayback = false;
  m.curRecordPath.clear();
  platform::AudioSession::sharedInstance().setActive(false);
  return true;
}

// Stops the animation of the playing clip and returns its row. If no row matches it returns the
// last index, or -1 for an empty list, so playNextAudio then finds nothing after it.
int talkSessionViewController::stopAudioPlayImage() {
  const int last = static_cast<int>(convRecordArray_.size()) - 1;
  if (!media_) return last;
  const std::string& path = media_->curRecordPath;
  const auto slash = path.rfind('/');
  if (path.empty() || slash == std::string::npos) return last;
  const std::string name = path.substr(slash + 1);
  // Searches from the newest message back and compares file names without their folder.
  for (int i = last; i >= 0; --i) {
    const auto& r = convRecordArray_[i];
    if (r->msg_type.get() != 2 || r->file_name.get() != name) continue;
    if (auto cell = chatTableView_->cellForRowAtIndexPath(getIndexPathByIndex(i))) {
      if (auto* speaker = dynamic_cast<ImageView*>(cell->contentView().viewWithTag(conv::tags::kSpeaker))) {
        speaker->stopAnimating();
      }
    }
    return i;
  }
  return last;
}

void talkSessionViewController::playbackQueueStopped() {
  // Worked out before the path is cleared below. It is true only for a clip that ran out by
  // itself, and that alone leads to the next one.
  const bool ended = media_ && !media_->stoppingPlayback && !media_->curRecordPath.empty();
  const int index = stopAudioPlayImage();
  if (media_) media_->curRecordPath.clear();
  platform::AudioSession::sharedInstance().setActive(false);
  if (!ended) return;
  platform::NotificationCenter::defaultCenter().removeObserver(
      media_.get(), platform::ProximitySensor::kProximityStateDidChangeNotification);
  platform::ProximitySensor::shared().setMonitoringEnabled(false);
  // With five rows and the clip in row 2 finished, index is 2 and the search goes on from row 3.
  playNextAudio(index);
}

// Plays the next clip that is received, still unplayed and present on disk, and stops at the first
// one it finds. When that clip ends, playbackQueueStopped comes back here, so a run of new clips
// plays through in order.
void talkSessionViewController::playNextAudio(int index) {
  for (int i = std::max(index + 1, 0); i < static_cast<int>(convRecordArray_.size()); ++i) {
    const auto& r = convRecordArray_[static_cast<size_t>(i)];
    if (r->msg_type.get() != 2 || r->msg_flag.get() == 0 || r->is_set_redstate.get() != 1) continue;
    std::error_code ec;
    if (!fs::exists(conv::talkSessionUtil::getAudioPath(*r), ec)) continue;
    playAudioAtIndex(i);
    return;
  }
}

void talkSessionViewController::sensorStateChange() {
  // A sensor change with no clip playing must leave the audio category alone.
  if (!media_ || media_->curRecordPath.empty()) return;
  auto users = OrvixUser::getDatabase();
  auto me = users ? users->searchUserObjectByUserid(connection()->userId.get()) : nullptr;
  // With the earpiece setting on, playAudioAtIndex has already chosen the earpiece, and moving the
  // phone away does not change that.
  if (me && me->receiver_model_Flag.get() == 1) return;
  auto& session = platform::AudioSession::sharedInstance();
  auto& m = *media_;
  // Near the ear the category changes without a banner, as the screen is not being looked at; on
  // the way back the banner tells the user that the sound has moved to the loudspeaker.
  if (platform::ProximitySensor::shared().proximityState()) {
    LogUtil::debug("Device is close to user");
    session.setCategory(platform::AudioSession::kCategoryPlayAndRecord);
    return;
  }
  if (auto* label = dynamic_cast<Label*>(m.listenModeView->viewWithTag(2))) {
    label->text = StringUtil::getLocalizableString("handset_to_speakers");
  }
  m.listenModeView->hidden = false;
  view()->bringSubviewToFront(m.listenModeView.get());
  LogUtil::debug("Device is not close to user");
  session.setCategory(platform::AudioSession::kCategoryPlayback);
  m.listenModeTimer = platform::RunLoop::main().performAfterDelay(
      millis(conv::kListenModeSeconds), this, [this] { media_->listenModeView->hidden = true; });
}
