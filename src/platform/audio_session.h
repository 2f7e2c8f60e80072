// The application's audio session: its category, whether it is active, and
// whether input hardware (a microphone) is there. The device side is a
// stand-in that tests set: setInputAvailable() plugs or unplugs the input.
#pragma once

#include <mutex>
#include <string>

namespace platform {

class AudioSession {
 public:
  static constexpr const char* kCategoryAmbient = "AVAudioSessionCategoryAmbient";
  static constexpr const char* kCategorySoloAmbient = "AVAudioSessionCategorySoloAmbient";
  static constexpr const char* kCategoryPlayback = "AVAudioSessionCategoryPlayback";
  static constexpr const char* kCategoryRecord = "AVAudioSessionCategoryRecord";
  static constexpr const char* kCategoryPlayAndRecord = "AVAudioSessionCategoryPlayAndRecord";

  static AudioSession& sharedInstance();

  AudioSession() = default;
  AudioSession(const AudioSession&) = delete;
  AudioSession& operator=(const AudioSession&) = delete;

  // False for a name that is not one of the categories above.
  bool setCategory(const std::string& category);
  std::string category() const;
  bool categoryAllowsRecording() const;

  bool setActive(bool active);
  bool isActive() const;
  // Times setActive changed the state (tests read it).
  int activationChanges() const;

  bool inputIsAvailable() const;
  void setInputAvailable(bool available);

  // Back to the state at launch: solo ambient, inactive, input present.
  void reset();

 private:
  mutable std::mutex mutex_;
  std::string category_ = kCategorySoloAmbient;
  bool active_ = false;
  bool input_available_ = true;
  int activation_changes_ = 0;
};

}  // namespace platform
