// Voice clips on the history screen: playing one, the next unheard one
// after it, the speaker's animation, the earpiece at the ear and the
// listen-mode notice.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include "Conv/chat/voice_input.h"
#include "Conv/history/chat_history_media_internal.h"
#include "Conv/render/msg_cell_tags.h"
#include "Conv/render/talk_session_util.h"
#include "platform/audio_session.h"
#include "platform/notification_center.h"
#include "platform/proximity_sensor.h"
#include "platform/run_loop.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view_cell.h"
#include "session/conn.h"
#include "store/conv/orvix_dao.h"
#include "store/orvix_user.h"
#include "util/LogUtil.h"

using namespace conv::history_media;

using namespace platform::ui;
namespace fs = std::filesystem;

namespace {
constexpr double kMediaListenModeSeconds = 2.0;
}  // namespace

void ChatHistoryView::startPlayAudio(int index) {
  if (index < 0 || index >= static_cast<int>(convRecordArray_.size())) return;
  auto record = convRecordArray_[static_cast<size_t>(index)];
  if (record->msg_type.get() != 2) return;
  const std::string path = conv::talkSessionUtil::getAudioPath(*record);
  if (!exists(path)) return;  // its download starts when the row shows
  if (!curRecordPath_.empty() && curRecordPath_ == path) {
    if (stopPlayAudio()) return;
  }
  stopPlayAudio();
  playAudioAtIndex(index);
}

void ChatHistoryView::playAudioAtIndex(int index) {
  if (index < 0 || index >= static_cast<int>(convRecordArray_.size())) return;
  auto record = convRecordArray_[static_cast<size_t>(index)];
  auto& m = media();
  const std::string path = conv::talkSessionUtil::getAudioPath(*record);
  TableViewCellPtr cell = chatTableView_->cellForRowAtIndexPath(getIndexPathByIndex(index));
  auto* speaker = cell ? dynamic_cast<ImageView*>(cell->contentView().viewWithTag(conv::tags::kSpeaker)) : nullptr;
  const bool received = record->msg_flag.get() != 0;
  if (received && record->is_set_redstate.get() == 1) {
    conv::talkSessionUtil::sendReadNotice(*record);
    if (cell) {
      if (View* dot = cell->contentView().viewWithTag(conv::tags::kNewDot)) dot->hidden = true;
    }
    OrvixDAO::getDatabase()->updateMessageToReadState(std::to_string(record->msgId.get()));
    record->is_set_redstate = 0;
  }
  if (speaker) conv::animateVoiceIcon(*speaker, received || talkType == 7);
  auto& session = platform::AudioSession::sharedInstance();
  auto users = OrvixUser::getDatabase();
  auto c = conn::getConn();
  auto me = users && c ? users->searchUserObjectByUserid(c->userId.get()) : nullptr;
  if (me && me->receiver_model_Flag.get() == 1) {
    if (auto* label = dynamic_cast<Label*>(listenModeView_->viewWithTag(2))) label->text = mediaText("handset_model");
    listenModeView_->hidden = false;
    view()->bringSubviewToFront(listenModeView_.get());
    session.setCategory(platform::AudioSession::kCategoryPlayAndRecord);
    listenModeTimer_ = platform::RunLoop::main().performAfterDelay(
        std::chrono::milliseconds(static_cast<int>(kMediaListenModeSeconds * 1000)), this,
        [this] { listenModeView_->hidden = true; });
  } else {
    session.setCategory(platform::AudioSession::kCategoryPlayback);
  }
  session.setActive(true);
  std::string file = path;
  bool playing = true;
  if (path.find(".amr") != std::string::npos) {
    file = (fs::path(StringUtil::newRcvFilePath()) / "amrAudio.wav").string();
    playing = m.amrtowav.startAMRtoWAVTofile(path, file);
    if (!playing) LogUtil::debug("---audio path--- cannot convert " + path);
  }
  // A clip that cannot play ends at once: nothing animates in silence and
  // the sensor is not followed.
  auto endAtOnce = [&] {
    curRecordPath_ = path;
    stopAudioPlayImage();
    curRecordPath_.clear();
    session.setActive(false);
  };
  if (!playing) return endAtOnce();
  if (conv::ChatVoice::deviceVersion() >= 6.0) {
    if (!m.audioplayios6.playAudio(file)) return endAtOnce();
  } else {
    // The file player posts nothing: the path is the playing clip's from
    // here on.
    curRecordPath_ = path;
    LogUtil::debug("---audio path---" + file);
    std::string error;
    m.audioPlayer = platform::AudioFilePlayer::initWithContentsOfFile(file, &error);
    if (!m.audioPlayer) {
      LogUtil::debug("err msg is " + error);
      return endAtOnce();
    }
    m.audioPlayer->volume = 1.0F;
    m.audioPlayer->delegate = &m;
    m.audioPlayer->prepareToPlay();
    m.audioPlayer->play();
  }
  // Held to the ear, the clip moves to the earpiece. Followed from after
  // the start: the player's stop of what played before ends following.
  platform::ProximitySensor::shared().setMonitoringEnabled(true);
  auto& center = platform::NotificationCenter::defaultCenter();
  center.removeObserver(this, platform::ProximitySensor::kProximityStateDidChangeNotification);
  center.addObserver(this, platform::ProximitySensor::kProximityStateDidChangeNotification,
                     [this](const platform::Notification&) { sensorStateChange(); });
  // Set after the start: the player's stop of what played before clears
  // the path of the clip that ended.
  curRecordPath_ = path;
}

namespace {
// Playback is over: the screen no longer follows the sensor, so it does
// not switch the display off at the ear while nothing plays.
void historyStopFollowingSensor(const void* observer) {
  platform::NotificationCenter::defaultCenter().removeObserver(
      observer, platform::ProximitySensor::kProximityStateDidChangeNotification);
  platform::ProximitySensor::shared().setMonitoringEnabled(false);
}
}  // namespace

bool ChatHistoryView::stopPlayAudio() {
  historyStopFollowingSensor(this);
  stopAudioPlayImage();
  curRecordPath_.clear();
  if (conv::ChatVoice::deviceVersion() < 6.0) {
    // Nothing to stop without a file player.
    if (!media_ || !media_->audioPlayer) return false;
    media_->audioPlayer->stop();
    media_->audioPlayer.reset();
  } else if (media_) {
    media_->audioplayios6.stopPlayAudio();
  }
  platform::AudioSession::sharedInstance().setActive(false);
  return true;
}

void ChatHistoryView::audioPlayerFinished() {
  LogUtil::debug("------------播放结束时执行的动作");
  const int index = stopAudioPlayImage();
  curRecordPath_.clear();
  if (media_) media_->audioPlayer.reset();
  historyStopFollowingSensor(this);
  platform::AudioSession::sharedInstance().setActive(false);
  playNextAudio(index);
}

void ChatHistoryView::playNextAudio(int index) {
  for (int i = std::max(index + 1, 0); i < static_cast<int>(convRecordArray_.size()); ++i) {
    const auto& r = convRecordArray_[static_cast<size_t>(i)];
    if (r->msg_type.get() != 2 || r->is_set_redstate.get() != 1) continue;
    if (!exists(conv::talkSessionUtil::getAudioPath(*r))) continue;
    playAudioAtIndex(i);
    return;
  }
}

int ChatHistoryView::stopAudioPlayImage() {
  const int last = static_cast<int>(convRecordArray_.size()) - 1;
  if (curRecordPath_.empty()) return last;
  for (int i = last; i >= 0; --i) {
    const auto& r = convRecordArray_[static_cast<size_t>(i)];
    // By the file the clip plays from: a name made safe for the folder is
    // not the stored one.
    if (r->msg_type.get() != 2 || conv::talkSessionUtil::getAudioPath(*r) != curRecordPath_) continue;
    if (auto cell = chatTableView_->cellForRowAtIndexPath(getIndexPathByIndex(i))) {
      if (auto* speaker = dynamic_cast<ImageView*>(cell->contentView().viewWithTag(conv::tags::kSpeaker))) {
        speaker->stopAnimating();
      }
    }
    return i;
  }
  return last;
}

void ChatHistoryView::playbackQueueStopped() {
  stopAudioPlayImage();
  curRecordPath_.clear();
  historyStopFollowingSensor(this);
  platform::AudioSession::sharedInstance().setActive(false);
}

void ChatHistoryView::sensorStateChange() {
  if (curRecordPath_.empty()) return;
  auto users = OrvixUser::getDatabase();
  auto c = conn::getConn();
  auto me = users && c ? users->searchUserObjectByUserid(c->userId.get()) : nullptr;
  if (me && me->receiver_model_Flag.get() == 1) return;
  auto& session = platform::AudioSession::sharedInstance();
  if (platform::ProximitySensor::shared().proximityState()) {
    LogUtil::debug("Device is close to user");
    session.setCategory(platform::AudioSession::kCategoryPlayAndRecord);
    return;
  }
  LogUtil::debug("Device is not close to user");
  if (auto* label = dynamic_cast<Label*>(listenModeView_->viewWithTag(2))) label->text = mediaText("handset_to_speakers");
  listenModeView_->hidden = false;
  view()->bringSubviewToFront(listenModeView_.get());
  session.setCategory(platform::AudioSession::kCategoryPlayback);
  listenModeTimer_ = platform::RunLoop::main().performAfterDelay(
      std::chrono::milliseconds(static_cast<int>(kMediaListenModeSeconds * 1000)), this,
      [this] { listenModeView_->hidden = true; });
}
