/*
 * Plays the sound and vibration for a new message according to the user's stored switches. The
 * connection's callback moves to the main thread, sets the sound flag on the one shared player and
 * runs the check, which compares the time with that of the last alert.
 */
#include "org/setting_remind_controller.h"

#include "platform/clock.h"
#include "platform/run_loop.h"
#include "platform/system_sounds.h"
#include "session/conn.h"
#include "store/orvix_user.h"
#include "store/records/session_records.h"

settingRemindController& settingRemindController::initSettingRemind() {
  static settingRemindController player;
  return player;
}

void settingRemindController::initSound() {
  sound_other_ = kOtherConversationSound;
  sound_open_ = kOpenConversationSound;
}

void settingRemindController::reset() {
  userinfo_.reset();
  curtime_ = 0;
  oldtime_ = 0;
  sound_flag_ = 0;
}

void settingRemindController::checkRemindType() {
  auto c = conn::getConn();
  auto users = OrvixUser::getDatabase();
  // The user is read again for each alert, so changed switches apply at once.
  userinfo_ = c && users ? users->searchUserObjectByUserid(c->userId.get()) : nullptr;
  if (!userinfo_) return;
  curtime_ = static_cast<double>(platform::Clock::current().wallMillis()) / 1000.0;
  auto& sounds = platform::SystemSounds::shared();
  const bool vibrate = userinfo_->vibrateFlag.get() == 1;
  if (userinfo_->voiceFlag.get() == 1) {
    // After an alert at 100 s, one at 103 s passes here, whereas vibration alone needs more than 3
    // s.
    if (curtime_ - oldtime_ < kMinSecondsBetweenAlerts) return;
    if (sound_flag_ == 1) {
      sounds.playSystemSound(sound_other_);
    } else if (sound_flag_ == 2) {
      sounds.playSystemSound(sound_open_);
    }
    oldtime_ = curtime_;
    if (vibrate) sounds.playSystemSound(platform::SystemSounds::kVibrate);
  } else if (vibrate && curtime_ - oldtime_ > kMinSecondsBetweenAlerts) {
    sounds.playSystemSound(platform::SystemSounds::kVibrate);
    oldtime_ = curtime_;
  }
}

namespace org {

void installNewMessageAlert(conn& c) {
  c.playNewMessageAlert = [](int soundFlag) {
    platform::performOnMain(
        [soundFlag] {
          // Setting the flag and checking in one task keeps another message's flag from slipping
          // in between.
          auto& player = settingRemindController::initSettingRemind();
          player.setSoundFlag(soundFlag);
          player.checkRemindType();
        },
        false);
  };
}

}  // namespace org
