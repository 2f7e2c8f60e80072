// The application's audio session: its category, whether it is active,
// whether input hardware (a microphone) is there, and the output route (the
// loudspeaker, or headphones when they are plugged in). The device side is
// a stand-in that tests and the console set: setInputAvailable() plugs or
// unplugs the input, plugHeadphones() the headphones. Each change of the
// route is posted on the main loop as kRouteChangeNotification, its reason
// in the user info under kRouteChangeReasonKey. The right to record is the
// user's: the first request asks (the stand-in's answer is set with
// setRecordPermission), and the answer is kept for the later ones.
#pragma once

#include <functional>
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

  static constexpr const char* kRouteChangeNotification = "AudioSessionRouteChangeNotification";
  static constexpr const char* kRouteChangeReasonKey = "OutputDeviceDidChange_Reason";
  // The reasons of a route change that the device reports.
  static constexpr int kRouteChangeReasonNewDeviceAvailable = 1;
  static constexpr int kRouteChangeReasonOldDeviceUnavailable = 2;
  static constexpr const char* kRouteSpeaker = "Speaker";
  static constexpr const char* kRouteHeadphone = "Headphone";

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

  // The name of the current output route ("Speaker", "Headphone").
  std::string routeName() const;
  // The stand-in's device side: headphones plugged in or pulled out. A
  // change of the route is posted; plugging in what is already there is
  // no change.
  void plugHeadphones(bool plugged);

  // Play-and-record sounds through the earpiece unless the output is
  // overridden to the loudspeaker; the override lasts until it is undone.
  void overrideOutputAudioPortToSpeaker(bool speaker);
  bool outputOverriddenToSpeaker() const;

  enum class RecordPermission { Undetermined, Granted, Denied };
  RecordPermission recordPermission() const;
  // The stand-in's user: Undetermined asks again at the next request, which
  // then grants when grantsOnRequest is true.
  void setRecordPermission(RecordPermission permission, bool grantsOnRequest = true);
  // Answers on the main loop, never inside the call; a request while the
  // user has not decided yet asks and keeps the answer.
  void requestRecordPermission(std::function<void(bool granted)> answer);

  // Back to the state at launch: solo ambient, inactive, input present,
  // the loudspeaker as the route (no override), the right to record not asked yet.
  void reset();

 private:
  mutable std::mutex mutex_;
  std::string category_ = kCategorySoloAmbient;
  bool active_ = false;
  bool input_available_ = true;
  std::string route_ = kRouteSpeaker;
  int activation_changes_ = 0;
  bool speaker_override_ = false;
  RecordPermission record_permission_ = RecordPermission::Undetermined;
  bool grants_on_request_ = true;
};

}  // namespace platform
