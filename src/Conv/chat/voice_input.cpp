#include "Conv/chat/voice_input.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "Conv/chat_file_transfers.h"
#include "Conv/render/msg_cell_tags.h"
#include "Conv/render/talk_session_util.h"
#include "Conv/chat/chat_host.h"
#include "Conv/chat/chat_row.h"
#include "Conv/render/input_text_view.h"
#include "FileAssistant/audio_type_choose_view_controller.h"
#include "platform/checked_numbers.h"
#include "platform/ui/image.h"
#include "platform/ui/table_view_cell.h"
#include "platform/ui/view_controller.h"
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
#include "platform/ui/screen.h"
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

namespace conv {

namespace {

std::chrono::milliseconds millis(double seconds) {
  return std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000));
}

std::string stemOf(const std::string& name) { return name.substr(0, name.find('.')); }

fs::path voiceReceivePath(const std::string& name) { return fs::path(StringUtil::newRcvFilePath()) / name; }

uint64_t sizeOrZero(const fs::path& path) {
  std::error_code ec;
  const auto n = fs::file_size(path, ec);
  return ec ? 0 : n;
}

std::string formatted(const std::string& key, int value) {
  std::string text = StringUtil::getLocalizableString(key);
  const auto at = text.find("%d");
  if (at == std::string::npos) return text + std::to_string(value);
  return text.replace(at, 2, std::to_string(value));
}

// The recording overlays stand over the middle of the list, each a picture
// of 131 x 120 points with its hint (tag 11) under what it shows.
constexpr int kHintTag = 11;

std::shared_ptr<ImageView> overlay(const std::string& picture) {
  auto box = std::make_shared<ImageView>(Image::pictureNamed(picture, Size{131, 120}));
  box->setFrame(Rect(94.5, 200, 131, 120));
  box->hidden = true;
  return box;
}

std::shared_ptr<Label> hint(Rect frame, const std::string& textKey, double size) {
  auto label = std::make_shared<Label>(frame);
  label->tag = kHintTag;
  label->text = StringUtil::getLocalizableString(textKey);
  label->textColor = Color::white();
  label->font = Font::systemFont(size);
  label->textAlignment = TextAlignment::Center;
  label->backgroundColor = Color::clear();
  return label;
}

}  // namespace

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

ChatVoice::ChatVoice(ChatHost& host) : host_(host) {}

ChatVoice::~ChatVoice() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  platform::RunLoop::main().cancelPerformRequests(this);
  if (secondTimer) secondTimer->invalidate();
  if (longSecondTimer) longSecondTimer->invalidate();
  longNextClip.cancel();
}

View& ChatVoice::screenView() { return *host_.chatPage().view(); }

ChatVoice& ChatVoice::built() { return *this; }

void ChatVoice::followPlayback(bool follow) {
  auto& center = platform::NotificationCenter::defaultCenter();
  center.removeObserver(this, platform::AudioQueuePlayer::kPlaybackQueueStopped);
  if (!follow) return;
  center.addObserver(this, platform::AudioQueuePlayer::kPlaybackQueueStopped,
                     [this](const platform::Notification&) { playbackQueueStopped(); });
}

void ChatVoice::build(Bar bar) {
  if (built_) return;
  built_ = true;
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
    route->tag = 2;
    route->backgroundColor = Color::clear();
    route->textColor = Color::white();
    m.listenModeView->addSubview(route);
    auto close = std::make_shared<Button>(ButtonType::Custom, Rect(280, 5, 35, 35));
    close->setImage(Image::pictureNamed("listen_mode_close.png"));
    close->accessibilityLabel = StringUtil::getLocalizableString("close");
    close->addTarget([this](Control&) { dismissListenMode(); }, kTouchUpInside, this);
    m.listenModeView->addSubview(close);
    m.listenModeClose = close.get();
    screenView().addSubview(m.listenModeView);
    for (auto& v : {m.talkIconView, m.talkIconWarningView, m.talkIconCancelView}) screenView().addSubview(v);
    m.recordQueue = std::make_unique<platform::SerialQueue>("record queue");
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
          auto* nav = host_.chatPage().navigationController();
          if (!nav || nav->topViewController() != &host_.chatPage()) return;
          dismissAudioTypeChooser();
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
      if (g.state() == GestureState::Began) showAudioTypeChooser();
    }));
  }
}

// ----- recording -----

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

void ChatVoice::startRecording() {
  auto& m = built();
  stopPlayAudio();
  if (m.isFingureUp) return;
  platform::AudioSession::sharedInstance().setCategory(platform::AudioSession::kCategoryPlayAndRecord);
  bar_.back->setEnabled(false);
  bar_.pic->setEnabled(false);
  bar_.icon->setEnabled(false);
  host_.chatTable().userInteractionEnabled = false;
  m.talkIconView->hidden = false;
  screenView().bringSubviewToFront(m.talkIconView.get());
  if (startToRecord()) {
    m.secondValue = 0;
    m.updateTimeLabel->text = formatted("second", 0);
    if (m.secondTimer) m.secondTimer->invalidate();
    m.secondTimer = platform::RunLoop::main().scheduleTimer(millis(kFirstTickSeconds), false,
                                                           [this] { showSencond(); });
  }
}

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
  VoiceConverter::setRecordStatus(true);
  const std::string wav = (recorders / m.curAudioName).string();
  const std::string amr = voiceReceivePath(stemOf(m.curAudioName) + ".amr").string();
  m.recordQueue->async([wav, amr] { VoiceConverter::wavToAmrAmrSavePath(wav, amr); });
  return true;
}

void ChatVoice::audioRouteChangeListener(const nlohmann::json& change) {
  const auto reason = change.find(platform::AudioSession::kRouteChangeReasonKey);
  if (reason == change.end() || !reason->is_number_integer()) return;
  if (reason->get<int>() != platform::AudioSession::kRouteChangeReasonOldDeviceUnavailable) return;
  platform::AudioSession::sharedInstance().setCategory(platform::AudioSession::kCategoryPlayback);
  LogUtil::debug("－－－－拨出耳机");
}

bool ChatVoice::hasHeadset() {
  const std::string route = platform::AudioSession::sharedInstance().routeName();
  if (route.empty()) {
    LogUtil::debug("AudioRoute: SILENT, do nothing!");
    return false;
  }
  LogUtil::debug("AudioRoute: " + route);
  return route.find("Headphone") != std::string::npos || route.find("Headset") != std::string::npos;
}

void ChatVoice::dismissListenMode() {
  if (!built_) return;
  listenModeTimer.cancel();
  listenModeView->hidden = true;
}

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
  if (m.secondValue == 1) {
    if (m.secondTimer) m.secondTimer->invalidate();
    m.secondTimer =
        platform::RunLoop::main().scheduleTimer(millis(kTickSeconds), true, [this] { showSencond(); });
  }
}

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

void ChatVoice::recordTouchUpOutside() {
  if (!fingerLifted()) return;
  bar_.press->setSelected(false);
  bar_.press->setTitle(StringUtil::getLocalizableString("chats_talksession_message_audio"));
  if (m_isRecording) endRecord();
  endSecondTimer();
}

void ChatVoice::endRecordAndSend() {
  auto& m = built();
  m.m_isRecording = false;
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

void ChatVoice::recordAudioForUpload(const std::string& wavName, int32_t seconds) {
  const std::string base = stemOf(wavName);
  const fs::path wav = CL_AudioRecorder::recordersFolder() / wavName;
  if (sizeOrZero(wav) == 0) return;
  const std::string amrName = base + ".amr";
  const fs::path amr = voiceReceivePath(amrName);
  const uint64_t amrBytes = sizeOrZero(amr);
  if (amrBytes < kMinAmrBytes) {
    std::error_code ec;
    fs::remove(amr, ec);
    LogUtil::debug("-[ChatVoice recordAudioForUpload:],audiopath is " + amr.string() +
                   ",file size is " + std::to_string(amrBytes));
    return;
  }
  auto id = host_.storeMediaRecord(2, base, seconds, amrName);
  if (!id) return;
  auto record = host_.storedRecord(*id);
  if (!record) return;
  host_.showNewRecord(record, true);
  std::error_code ec;
  if (!fs::exists(amr, ec)) {
    LogUtil::debug("amr not exsit");
    return;
  }
  bar_.transfers().startUpload(record->msgId.get());
}

// ----- playback -----

void ChatVoice::showAndHideRecordBtn() {
  if (!bar_.talk) return;
  InputTextView& input = host_.chatInput();
  const Rect field = input.frame();
  double x = 10;
  double width = 220;
  if (showAndHideRecord_) {
    bar_.talk->hidden = false;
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
  input.setFrame(Rect(x, field.minY(), width, field.size.height));
}

void ChatVoice::addVoiceTap(TableViewCell& cell) {
  addRowTap(host_, cell, tags::kVoiceButton, [this](int index) { startPlayAudio(index); });
}

void ChatVoice::startPlayAudio(int index) {
  if (index < 0 || index >= static_cast<int>(host_.shownRecords().size())) return;
  auto record = host_.shownRecords()[index];
  if (record->msg_type.get() != 2) return;
  // The tapped bubble dims for a moment, as a press shows.
  if (auto cell = host_.chatTable().cellForRowAtIndexPath(host_.indexPathOfShown(index))) {
    if (View* bubble = cell->contentView().viewWithTag(tags::kVoiceButton)) {
      bubble->alpha = 0.5;
      std::weak_ptr<View> weakBubble = bubble->shared_from_this();
      platform::RunLoop::main().performAfterDelay(millis(0.3), this, [weakBubble] {
        if (auto b = weakBubble.lock()) b->alpha = 1.0;
      });
    }
  }
  const fs::path path = talkSessionUtil::getAudioPath(*record);
  std::error_code ec;
  if (!fs::exists(path, ec)) return;
  auto& m = built();
  if (!m.curRecordPath.empty() && m.curRecordPath == path.string()) {
    if (stopPlayAudio()) return;
  }
  stopPlayAudio();
  playAudioAtIndex(index);
}

void animateVoiceIcon(ImageView& icon, bool receivedLook) {
  const std::string look = receivedLook ? "voice_rcv_" : "voice_send_";
  icon.animationImages = {Image::pictureNamed(look + "play_1.png"), Image::pictureNamed(look + "play_2.png"),
                          Image::pictureNamed(look + "play_3.png"), Image::pictureNamed(look + "default.png")};
  icon.animationDuration = 1;
  icon.animationRepeatCount = 0;
  icon.startAnimating();
}

void ChatVoice::showSpeakerState(TableViewCell& cell, const ConvRecord& record) {
  if (record.msg_type.get() != 2) return;
  auto* speaker = dynamic_cast<ImageView*>(cell.contentView().viewWithTag(tags::kSpeaker));
  if (!speaker) return;
  const std::string& playing = curRecordPath;
  if (!playing.empty() && playing == talkSessionUtil::getAudioPath(record)) {
    animateVoiceIcon(*speaker, record.msg_flag.get() != 0 || host_.chatIsMass());
  } else {
    speaker->stopAnimating();
  }
}

void ChatVoice::playAudioAtIndex(int index) {
  auto record = host_.shownRecords()[index];
  auto& m = built();
  const std::string path = talkSessionUtil::getAudioPath(*record);
  TableViewCellPtr cell = host_.chatTable().cellForRowAtIndexPath(host_.indexPathOfShown(index));
  auto* speaker = cell ? dynamic_cast<ImageView*>(cell->contentView().viewWithTag(tags::kSpeaker)) : nullptr;
  const bool received = record->msg_flag.get() != 0;
  if (received && record->is_set_redstate.get() == 1) {
    talkSessionUtil::sendReadNotice(*record);
    if (cell) {
      if (View* dot = cell->contentView().viewWithTag(tags::kNewDot)) dot->hidden = true;
    }
    OrvixDAO::getDatabase()->updateMessageToReadState(std::to_string(record->msgId.get()));
    record->is_set_redstate = 0;
  }
  if (speaker) animateVoiceIcon(*speaker, received || host_.chatIsMass());
  bool playing = false;
  m.curRecordPath = path;
  if (path.find(".amr") != std::string::npos) {
    const std::string wav = voiceReceivePath("amrAudio.wav").string();
    if (m.amrtowav.startAMRtoWAVTofile(path, wav)) {
      playing = playAudio(wav);
    } else {
      LogUtil::debug("-[talkSessionViewController playAudio] cannot convert " + path);
    }
  } else {
    playing = playAudio(path);
  }
  // Set again after the player started: the audio-queue player's start
  // stops what played before, and that stop clears the path of the clip
  // that ended.
  m.curRecordPath = path;
  // A clip that cannot play ends at once: nothing animates in silence and
  // the sensor is let go.
  if (!playing) {
    stopAudioPlayImage();
    m.curRecordPath.clear();
    platform::AudioSession::sharedInstance().setActive(false);
    stopWatchingProximity();
  }
}

bool ChatVoice::playAudio(const std::string& file) {
  auto& m = built();
  // The earpiece setting of the signed-in user: the clip plays through the
  // earpiece, and the banner says so for two seconds.
  auto& session = platform::AudioSession::sharedInstance();
  // Without headphones the loudspeaker first; the setting below decides.
  if (!hasHeadset()) session.setCategory(platform::AudioSession::kCategoryPlayback);
  // Held to the ear, the clip moves to the earpiece.
  auto& sensor = platform::ProximitySensor::shared();
  sensor.setMonitoringEnabled(true);
  auto& center = platform::NotificationCenter::defaultCenter();
  center.removeObserver(this, platform::ProximitySensor::kProximityStateDidChangeNotification);
  center.addObserver(this, platform::ProximitySensor::kProximityStateDidChangeNotification,
                     [this](const platform::Notification&) { sensorStateChange(); });
  auto users = OrvixUser::getDatabase();
  auto me = users ? users->searchUserObjectByUserid(conn::getConn()->userId.get()) : nullptr;
  if (me && me->receiver_model_Flag.get() == 1) {
    if (auto* label = dynamic_cast<Label*>(m.listenModeView->viewWithTag(2))) {
      label->text = StringUtil::getLocalizableString("handset_model");
    }
    m.listenModeView->hidden = false;
    screenView().bringSubviewToFront(m.listenModeView.get());
    session.setCategory(platform::AudioSession::kCategoryPlayAndRecord);
    m.listenModeTimer = platform::RunLoop::main().performAfterDelay(
        millis(kListenModeSeconds), this, [this] { listenModeView->hidden = true; });
  } else {
    session.setCategory(platform::AudioSession::kCategoryPlayback);
  }
  session.setActive(true);
  if (deviceVersion() >= 6.0) {
    // The start stops what played before: that is no end of a clip.
    m.stoppingPlayback = true;
    const bool started = m.audioplayios6.playAudio(file);
    m.stoppingPlayback = false;
    return started;
  }
  std::string error;
  m.audioPlayer = platform::AudioFilePlayer::initWithContentsOfFile(file, &error);
  if (!m.audioPlayer) {
    LogUtil::debug("err msg is " + error);
    return false;
  }
  m.audioPlayer->volume = 1.0F;
  m.audioPlayer->delegate = this;
  m.audioPlayer->prepareToPlay();
  return m.audioPlayer->play();
}

double ChatVoice::deviceVersion() {
  return platform::leadingNumber(platform::ui::Device::current().systemVersion, 0.0);
}

bool ChatVoice::stopPlayAudio() {
  auto& m = built();
  platform::NotificationCenter::defaultCenter().removeObserver(
      this, platform::ProximitySensor::kProximityStateDidChangeNotification);
  platform::ProximitySensor::shared().setMonitoringEnabled(false);
  stopAudioPlayImage();
  m.curRecordPath.clear();
  if (deviceVersion() >= 6.0) {
    m.stoppingPlayback = true;
    m.audioplayios6.stopPlayAudio();
    m.stoppingPlayback = false;
  } else {
    if (!m.audioPlayer) return false;
    m.audioPlayer->stop();
    m.audioPlayer.reset();
  }
  platform::AudioSession::sharedInstance().setActive(false);
  return true;
}

int ChatVoice::stopAudioPlayImage() {
  const int last = static_cast<int>(host_.shownRecords().size()) - 1;
  if (!built_) return last;
  const std::string& path = curRecordPath;
  if (path.empty()) return last;
  for (int i = last; i >= 0; --i) {
    const auto& r = host_.shownRecords()[i];
    // By the file the clip plays from: a name made safe for the folder is
    // not the stored one.
    if (r->msg_type.get() != 2 || talkSessionUtil::getAudioPath(*r) != path) continue;
    if (auto cell = host_.chatTable().cellForRowAtIndexPath(host_.indexPathOfShown(i))) {
      if (auto* speaker = dynamic_cast<ImageView*>(cell->contentView().viewWithTag(tags::kSpeaker))) {
        speaker->stopAnimating();
      }
    }
    return i;
  }
  return last;
}

// The audio-queue player's queue stopped: the clip ended or was stopped.
// Nothing follows on this road.
void ChatVoice::playbackQueueStopped() {
  const bool ended = !stoppingPlayback && !curRecordPath.empty();
  stopAudioPlayImage();
  curRecordPath.clear();
  platform::AudioSession::sharedInstance().setActive(false);
  if (ended) stopWatchingProximity();
}

// Nothing plays: the sensor is let go.
void ChatVoice::stopWatchingProximity() {
  platform::NotificationCenter::defaultCenter().removeObserver(
      this, platform::ProximitySensor::kProximityStateDidChangeNotification);
  platform::ProximitySensor::shared().setMonitoringEnabled(false);
}

// The file player's clip ended, well or not: the next unplayed clip below
// it plays (the session is let go first, so the next clip's start holds it).
void ChatVoice::audioPlayerDidFinishPlaying(platform::AudioFilePlayer&, bool) {
  const int index = stopAudioPlayImage();
  curRecordPath.clear();
  platform::AudioSession::sharedInstance().setActive(false);
  stopWatchingProximity();
  playNextAudio(index);
}

void ChatVoice::audioPlayerDecodeErrorDidOccur(platform::AudioFilePlayer&, const std::string& error) {
  LogUtil::debug("audioPlayerDecodeErrorDidOccur: " + error);
  stopAudioPlayImage();
  platform::AudioSession::sharedInstance().setActive(false);
  stopWatchingProximity();
}

void ChatVoice::playNextAudio(int index) {
  for (int i = std::max(index + 1, 0); i < static_cast<int>(host_.shownRecords().size()); ++i) {
    const auto& r = host_.shownRecords()[static_cast<size_t>(i)];
    if (r->msg_type.get() != 2 || r->msg_flag.get() == 0 || r->is_set_redstate.get() != 1) continue;
    std::error_code ec;
    if (!fs::exists(talkSessionUtil::getAudioPath(*r), ec)) continue;
    playAudioAtIndex(i);
    return;
  }
}

void ChatVoice::sensorStateChange() {
  if (curRecordPath.empty()) return;
  auto users = OrvixUser::getDatabase();
  auto me = users ? users->searchUserObjectByUserid(conn::getConn()->userId.get()) : nullptr;
  if (me && me->receiver_model_Flag.get() == 1) return;
  auto& session = platform::AudioSession::sharedInstance();
  auto& m = *this;
  if (platform::ProximitySensor::shared().proximityState()) {
    LogUtil::debug("Device is close to user");
    session.setCategory(platform::AudioSession::kCategoryPlayAndRecord);
    return;
  }
  if (auto* label = dynamic_cast<Label*>(m.listenModeView->viewWithTag(2))) {
    label->text = StringUtil::getLocalizableString("handset_to_speakers");
  }
  m.listenModeView->hidden = false;
  screenView().bringSubviewToFront(m.listenModeView.get());
  LogUtil::debug("Device is not close to user");
  session.setCategory(platform::AudioSession::kCategoryPlayback);
  m.listenModeTimer = platform::RunLoop::main().performAfterDelay(
      millis(kListenModeSeconds), this, [this] { listenModeView->hidden = true; });
}

void ChatVoice::showAudioTypeChooser() {
  auto& m = built();
  dismissAudioTypeChooser();
  // A clear cover over the whole chat: a tap beside the menu closes it.
  m.popover = Button::buttonWithType(ButtonType::Custom);
  m.popover->backgroundColor = Color::clear();
  m.popover->addTarget([this](Control&) { dismissAudioTypeChooser(); }, kTouchUpInside, this);
  m.audioChooser = std::make_shared<fileassistant::audioTypeChooseViewController>();
  auto menu = m.audioChooser->view();
  menu->backgroundColor = Color::rgb255(0, 0, 0, 0.75);
  menu->cornerRadius = 6;
  m.popover->setFrame(screenView().bounds());
  const Rect toggle = bar_.talk->convertRectToView(bar_.talk->bounds(), &screenView());
  // A tablet gives the menu the room of a pop-over: 300 by 500 points.
  const Size size = platform::ui::Device::current().isTablet() ? Size{300, 500} : Size{90, 88};
  menu->setFrame(Rect(2, toggle.minY() - size.height - 4, size.width, size.height));
  // The menu above the cover, beside it rather than inside it.
  screenView().addSubview(m.popover);
  screenView().addSubview(menu);
}

// The chooser lives only while it shows; it goes after the touch that
// chose in it has been handled.
void ChatVoice::dismissAudioTypeChooser() {
  if (!popover) return;
  popover->hidden = true;
  std::shared_ptr<View> cover = std::move(popover);
  std::shared_ptr<ViewController> chooser = std::move(audioChooser);
  if (chooser) chooser->view()->hidden = true;
  platform::RunLoop::main().post([cover, chooser] {
    cover->removeFromSuperview();
    if (chooser) chooser->view()->removeFromSuperview();
  });
}

void ChatVoice::showLongAudioView() {
  auto& m = built();
  host_.chatInput().resignFirstResponder();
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
    m.longAudioCloseButton->setTitle(longVoiceLocalized("long_audio_close"));
    m.longAudioCloseButton->setTitleColor(Color::rgb255(19, 111, 244));
    m.longAudioCloseButton->addTarget([this](Control&) { longAudioCloseAction(); }, kTouchUpInside, this);
    m.longAudioView->addSubview(m.longAudioCloseButton);
  }
  // Over the input bar, wherever the bar is now.
  const Rect bar = bar_.footer->frame();
  m.longAudioView->setFrame(Rect(bar.minX(), bar.minY(), bar.width(), 50));
  if (m.longAudioView->superview() != &screenView()) screenView().addSubview(m.longAudioView);
  m.longAudioPlayButton->setTitle(m.longRecording ? recordingTitle(m.secondValue) : longVoiceLocalized("long_audio_start"));
  m.longAudioView->hidden = false;
  screenView().bringSubviewToFront(m.longAudioView.get());
}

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
  stopPlayAudio();
  platform::AudioSession::sharedInstance().setCategory(platform::AudioSession::kCategoryPlayAndRecord);
  m.longRecording = true;
  startLongVoiceClip();
}

// One clip: its counter ticks after half a second, then each second; the
// sixtieth tick sends it and the next clip starts a second later.
void ChatVoice::startLongVoiceClip() {
  if (!longRecording) return;
  auto& m = *this;
  if (!startToRecord()) {
    endLongVoice();
    return;
  }
  m.secondValue = 0;
  m.longAudioPlayButton->setTitle(recordingTitle(0));
  if (m.longSecondTimer) m.longSecondTimer->invalidate();
  m.longSecondTimer = platform::RunLoop::main().scheduleTimer(longVoiceMillis(kFirstTickSeconds), false,
                                                             [this] { longVoiceTick(); });
}

void ChatVoice::longVoiceTick() {
  auto& m = built();
  m.secondValue += 1;
  m.longAudioPlayButton->setTitle(recordingTitle(m.secondValue));
  if (m.secondValue > kMaxRecordTicks) {
    if (m.longSecondTimer) m.longSecondTimer->invalidate();
    m.longSecondTimer.reset();
    endRecordAndSend();
    m.longNextClip = platform::RunLoop::main().performAfterDelay(longVoiceMillis(kLongVoiceGapSeconds), this,
                                                                 [this] { startLongVoiceClip(); });
    return;
  }
  if (m.secondValue == 1) {
    if (m.longSecondTimer) m.longSecondTimer->invalidate();
    m.longSecondTimer =
        platform::RunLoop::main().scheduleTimer(longVoiceMillis(kTickSeconds), true, [this] { longVoiceTick(); });
  }
}

void ChatVoice::endLongVoice() {
  if (!built_) return;
  auto& m = *this;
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

void ChatVoice::longAudioCloseAction() {
  endLongVoice();
  if (longAudioView) longAudioView->hidden = true;
}

}  // namespace conv

namespace conv {

void ChatVoice::retitle() {
  if (!built_) return;
  auto retitleHint = [](View* hint, int tag, const char* key) {
    if (!hint) return;
    if (auto* label = dynamic_cast<Label*>(hint->viewWithTag(tag))) {
      label->text = StringUtil::getLocalizableString(key);
    }
  };
  retitleHint(talkIconView.get(), kHintTag, "chats_talksession_message_audio_cancel");
  retitleHint(talkIconWarningView.get(), kHintTag, "chats_talksession_message_audio_too_short");
  retitleHint(talkIconCancelView.get(), kHintTag, "chats_talksession_message_audio_cancel_tips");
  if (listenModeClose) listenModeClose->accessibilityLabel = StringUtil::getLocalizableString("close");
}

}  // namespace conv
