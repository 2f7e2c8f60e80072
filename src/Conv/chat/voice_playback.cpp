// The playback of a tapped voice clip: one at a time, through the
// AMR-to-WAV converter, with the played mark of a received clip cleared as
// it starts, the proximity sensor and the route banner.
#include "Conv/chat/voice_input.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "Conv/chat/chat_host.h"
#include "Conv/chat/chat_row.h"
#include "Conv/chat/voice_internal.h"
#include "Conv/render/msg_cell_tags.h"
#include "Conv/render/talk_session_util.h"
#include "platform/audio_player.h"
#include "platform/audio_session.h"
#include "platform/checked_numbers.h"
#include "platform/notification_center.h"
#include "platform/proximity_sensor.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/screen.h"
#include "platform/ui/table_view.h"
#include "platform/ui/table_view_cell.h"
#include "session/conn.h"
#include "store/conv/orvix_dao.h"
#include "store/orvix_user.h"
#include "store/records/conv_record.h"
#include "util/LogUtil.h"
#include "util/StringUtil.h"

using namespace platform::ui;
namespace fs = std::filesystem;

namespace conv {

using voice::millis;
using voice::voiceReceivePath;

// The observer is removed before it is added, so repeated calls with true leave one registration
// and one call of playbackQueueStopped per stop. The callback holds a bare this; call it with
// false before the object goes away.
void ChatVoice::followPlayback(bool follow) {
  auto& center = platform::NotificationCenter::defaultCenter();
  center.removeObserver(this, platform::AudioQueuePlayer::kPlaybackQueueStopped);
  if (!follow) return;
  center.addObserver(this, platform::AudioQueuePlayer::kPlaybackQueueStopped,
                     [this](const platform::Notification&) { playbackQueueStopped(); });
}

// Works by substring, so route names such as "Headphones" or "HeadsetInOut" both count. An empty
// route name counts as no headset, and playAudio then picks the loudspeaker category.
bool ChatVoice::hasHeadset() {
  const std::string route = platform::AudioSession::sharedInstance().routeName();
  if (route.empty()) {
    LogUtil::debug("AudioRoute: SILENT, do nothing!");
    return false;
  }
  LogUtil::debug("AudioRoute: " + route);
  return route.find("Headphone") != std::string::npos || route.find("Headset") != std::string::npos;
}

// Before built() has run there is no banner to hide, so the call ends early. The timer is
// cancelled along with the banner, so that its late callback has nothing left to do.
void ChatVoice::dismissListenMode() {
  if (!built_) return;
  listenModeTimer.cancel();
  listenModeView->hidden = true;
}

void ChatVoice::addVoiceTap(TableViewCell& cell) {
  addRowTap(host_, cell, tags::kVoiceButton, [this](int index) { startPlayAudio(index); });
}

// A tap on the clip that is playing stops it; a tap on another one stops the first and starts the
// new one. A stale index, a row that is no voice clip or a file not on disk ends the call without
// touching the clip that plays.
void ChatVoice::startPlayAudio(int index) {
  if (index < 0 || index >= static_cast<int>(host_.shownRecords().size())) return;
  auto record = host_.shownRecords()[index];
  if (record->msg_type.get() != 2) return;
  // The tapped bubble dims for a moment, as a press shows.
  if (auto cell = host_.chatTable().cellForRowAtIndexPath(host_.indexPathOfShown(index))) {
    if (View* bubble = cell->contentView().viewWithTag(tags::kVoiceButton)) {
      bubble->alpha = 0.5;
      // The cell may be gone when the 0.3 seconds are over, so the callback holds the bubble
      // weakly and passes over one that no longer exists.
      std::weak_ptr<View> weakBubble = bubble->shared_from_this();
      platform::RunLoop::main().performAfterDelay(millis(0.3), this, [weakBubble] {
        if (auto b = weakBubble.lock()) b->alpha = 1.0;
      });
    }
  }
  const fs::path path = talkSessionUtil::getAudioPath(*record);
  // With an error_code the check does not throw; a path that cannot be examined counts as absent.
  std::error_code ec;
  if (!fs::exists(path, ec)) return;
  auto& m = built();
  // curRecordPath holds the clip's own path, not that of the converted WAV, so the comparison also
  // holds for AMR clips.
  if (!m.curRecordPath.empty() && m.curRecordPath == path.string()) {
    // A false result means that the file player was not there to stop; the tap then goes on and
    // starts the clip from the beginning.
    if (stopPlayAudio()) return;
  }
  stopPlayAudio();
  playAudioAtIndex(index);
}

// Four frames share one second, a quarter of a second each. The animation goes on until
// stopAnimating is called, which stopAudioPlayImage does for the clip that ends.
void animateVoiceIcon(ImageView& icon, bool receivedLook) {
  const std::string look = receivedLook ? "voice_rcv_" : "voice_send_";
  icon.animationImages = {Image::pictureNamed(look + "play_1.png"), Image::pictureNamed(look + "play_2.png"),
                          Image::pictureNamed(look + "play_3.png"), Image::pictureNamed(look + "default.png")};
  icon.animationDuration = 1;
  icon.animationRepeatCount = 0;
  icon.startAnimating();
}

// Brings a cell's icon in line with what plays now. It has to stop the animation as well as start
// it, because a cell used again for another row may still be animating for the old one.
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

// The index must be valid: startPlayAudio and playNextAudio check it beforehand. The cell is null
// for a row that is not on screen; the clip plays all the same, only without the icon and dot
// changes.
void ChatVoice::playAudioAtIndex(int index) {
  auto record = host_.shownRecords()[index];
  auto& m = built();
  const std::string path = talkSessionUtil::getAudioPath(*record);
  TableViewCellPtr cell = host_.chatTable().cellForRowAtIndexPath(host_.indexPathOfShown(index));
  auto* speaker = cell ? dynamic_cast<ImageView*>(cell->contentView().viewWithTag(tags::kSpeaker)) : nullptr;
  const bool received = record->msg_flag.get() != 0;
  // Runs once per received clip. The flag is cleared in the record in memory as well as in the
  // database, since both this test and playNextAudio go by the record; left at 1, it would send
  // the read notice again.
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
    // AMR clips share this one output file, which works because only one clip plays at a time.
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
    // stopAudioPlayImage finds the row through curRecordPath, so the path may be cleared only
    // after it.
    stopAudioPlayImage();
    m.curRecordPath.clear();
    platform::AudioSession::sharedInstance().setActive(false);
    stopWatchingProximity();
  }
}

// Returns whether the player started. On false the audio session and the proximity sensor are
// still switched on; playAudioAtIndex lets go of both.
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
  // Removed first, so that clips played one after another do not pile up observers and handle one
  // sensor change several times.
  center.removeObserver(this, platform::ProximitySensor::kProximityStateDidChangeNotification);
  center.addObserver(this, platform::ProximitySensor::kProximityStateDidChangeNotification,
                     [this](const platform::Notification&) { sensorStateChange(); });
  auto users = OrvixUser::getDatabase();
  auto me = users ? users->searchUserObjectByUserid(conn::getConn()->userId.get()) : nullptr;
  // With no user database or no matching user, me is null and the clip takes the loudspeaker
  // branch below.
  if (me && me->receiver_model_Flag.get() == 1) {
    if (auto* label = dynamic_cast<Label*>(m.listenModeView->viewWithTag(2))) {
      label->text = StringUtil::getLocalizableString("handset_model");
    }
    m.listenModeView->hidden = false;
    screenView().bringSubviewToFront(m.listenModeView.get());
    // Under play-and-record the sound goes to the earpiece by default, under playback to the
    // loudspeaker; the category alone makes the switch.
    session.setCategory(platform::AudioSession::kCategoryPlayAndRecord);
    m.listenModeTimer = platform::RunLoop::main().performAfterDelay(
        millis(kListenModeSeconds), this, [this] { listenModeView->hidden = true; });
  } else {
    session.setCategory(platform::AudioSession::kCategoryPlayback);
  }
  session.setActive(true);
  // The two players report their end differently: this one through the notification that
  // followPlayback observes, the file player below through the delegate calls, which also go on to
  // the next unplayed clip.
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

// From version 6.0 on the result is true even if nothing was playing. With the file player it is
// false when there is none, and the session is then left as it is. Sensor, icon and path are reset
// in both cases.
bool ChatVoice::stopPlayAudio() {
  auto& m = built();
  platform::NotificationCenter::defaultCenter().removeObserver(
      this, platform::ProximitySensor::kProximityStateDidChangeNotification);
  platform::ProximitySensor::shared().setMonitoringEnabled(false);
  stopAudioPlayImage();
  m.curRecordPath.clear();
  if (deviceVersion() >= 6.0) {
    // Marks a stop made by the chat itself, so that playbackQueueStopped, called meanwhile, does
    // not take it for the end of a clip.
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

// Returns the row of the clip in curRecordPath, or the last row if none matches. That fallback
// ends the chain of clips: with 5 rows and no match it gives 4, playNextAudio begins at 5 and
// finds nothing. An empty list gives -1.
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
  // Read before the path is cleared below. When a new clip's start causes the stop, playAudio has
  // just switched the sensor on for that clip, so it must stay on.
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
  // The row has to be taken before the path is cleared, or the search for the next clip would
  // begin from the fallback row.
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

// Takes the first voice clip below the index that was received, is still unplayed and has its file
// on disk. If row 3 ended, row 4 is the user's own and row 5 was played already, row 6 is next.
// One clip starts per call; its own end leads to the following one.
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

// With the user's earpiece setting on, the clip stays on the earpiece wherever the device is held.
// Otherwise near means earpiece, and away means loudspeaker with the banner.
void ChatVoice::sensorStateChange() {
  if (curRecordPath.empty()) return;
  auto users = OrvixUser::getDatabase();
  auto me = users ? users->searchUserObjectByUserid(conn::getConn()->userId.get()) : nullptr;
  if (me && me->receiver_model_Flag.get() == 1) return;
  auto& session = platform::AudioSession::sharedInstance();
  // built() is not needed here: a path that is not empty was set by playAudioAtIndex, which had
  // called it.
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

}  // namespace conv
