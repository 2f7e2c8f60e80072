// The in-app alert of a new message while the application is in front: a
// short sound (one for the conversation on screen, another for the rest)
// and the vibration, by the user's two switches, at most one alert every
// three seconds.
#pragma once

#include <memory>

struct UserInfo;

class settingRemindController {
 public:
  // Sound of a message of another conversation, and of the one on screen.
  static constexpr int kOtherConversationSound = 1012;
  static constexpr int kOpenConversationSound = 1003;
  static constexpr double kMinSecondsBetweenAlerts = 3;

  static settingRemindController& initSettingRemind();

  int soundFlag() const { return sound_flag_; }
  void setSoundFlag(int flag) { sound_flag_ = flag; }
  double oldtime() const { return oldtime_; }

  // Plays the alert when the switches and the three-second rule allow it.
  void checkRemindType();
  void sayHello() {}

  // Back to a fresh start (tests).
  void reset();

 private:
  settingRemindController() { initSound(); }
  void initSound();

  std::shared_ptr<UserInfo> userinfo_;
  double curtime_ = 0;
  double oldtime_ = 0;
  int sound_flag_ = 0;
  int sound_other_ = 0;
  int sound_open_ = 0;
};

class conn;

namespace org {
// Hands the connection's new-message alert to the player, on the main
// thread.
void installNewMessageAlert(conn& c);
}  // namespace org
