/*
 * Keeps the session's state in one shared object whose fields are read and written under a single
 * mutex, so calls may come from different threads. Most methods only get or set a field. Changing
 * the headphone state and asking for the right to record also reach outside, through the
 * notification centre and the main run loop, and both do so after the lock is released.
 */
#include "platform/audio_session.h"

#include <array>

#include "platform/notification_center.h"
#include "platform/run_loop.h"

namespace platform {

AudioSession& AudioSession::sharedInstance() {
  static AudioSession session;
  return session;
}

// An unknown name leaves the current category in place.
bool AudioSession::setCategory(const std::string& category) {
  static const std::array<std::string, 5> known = {kCategoryAmbient, kCategorySoloAmbient,
                                                   kCategoryPlayback, kCategoryRecord,
                                                   kCategoryPlayAndRecord};
  for (const auto& k : known) {
    if (k == category) {
      std::lock_guard lock(mutex_);
      category_ = category;
      return true;
    }
  }
  return false;
}

std::string AudioSession::category() const {
  std::lock_guard lock(mutex_);
  return category_;
}

bool AudioSession::categoryAllowsRecording() const {
  std::lock_guard lock(mutex_);
  return category_ == kCategoryRecord || category_ == kCategoryPlayAndRecord;
}

bool AudioSession::setActive(bool active) {
  std::lock_guard lock(mutex_);
  // Counts only real transitions: from inactive, the calls true, true, false add 2.
  if (active_ != active) ++activation_changes_;
  active_ = active;
  return true;
}

bool AudioSession::isActive() const {
  std::lock_guard lock(mutex_);
  return active_;
}

int AudioSession::activationChanges() const {
  std::lock_guard lock(mutex_);
  return activation_changes_;
}

bool AudioSession::inputIsAvailable() const {
  std::lock_guard lock(mutex_);
  return input_available_;
}

void AudioSession::setInputAvailable(bool available) {
  std::lock_guard lock(mutex_);
  input_available_ = available;
}

std::string AudioSession::routeName() const {
  std::lock_guard lock(mutex_);
  return route_;
}

void AudioSession::plugHeadphones(bool plugged) {
  {
    std::lock_guard lock(mutex_);
    const std::string next = plugged ? kRouteHeadphone : kRouteSpeaker;
    if (route_ == next) return;
    route_ = next;
  }
  const int reason = plugged ? kRouteChangeReasonNewDeviceAvailable : kRouteChangeReasonOldDeviceUnavailable;
  NotificationCenter::defaultCenter().postOnMain(kRouteChangeNotification, {}, {{kRouteChangeReasonKey, reason}},
                                                 false);
}

void AudioSession::overrideOutputAudioPortToSpeaker(bool speaker) {
  std::lock_guard lock(mutex_);
  speaker_override_ = speaker;
}

bool AudioSession::outputOverriddenToSpeaker() const {
  std::lock_guard lock(mutex_);
  return speaker_override_;
}

// Must stay in step with the member initialisers in the header, which describe the same launch
// state. The route goes back to the speaker without a notification.
void AudioSession::reset() {
  std::lock_guard lock(mutex_);
  speaker_override_ = false;
  route_ = kRouteSpeaker;
  category_ = kCategorySoloAmbient;
  active_ = false;
  input_available_ = true;
  activation_changes_ = 0;
  record_permission_ = RecordPermission::Undetermined;
  grants_on_request_ = true;
}

AudioSession::RecordPermission AudioSession::recordPermission() const {
  std::lock_guard lock(mutex_);
  return record_permission_;
}

void AudioSession::setRecordPermission(RecordPermission permission, bool grantsOnRequest) {
  std::lock_guard lock(mutex_);
  record_permission_ = permission;
  grants_on_request_ = grantsOnRequest;
}

// The first request settles an undetermined permission for good, even when no callback is given;
// later ones repeat the stored decision until setRecordPermission() or reset() changes it.
void AudioSession::requestRecordPermission(std::function<void(bool granted)> answer) {
  bool granted;
  {
    std::lock_guard lock(mutex_);
    if (record_permission_ == RecordPermission::Undetermined) {
      record_permission_ = grants_on_request_ ? RecordPermission::Granted : RecordPermission::Denied;
    }
    granted = record_permission_ == RecordPermission::Granted;
  }
  if (!answer) return;
  // The result is captured by value, so a permission change between this post and the callback
  // does not alter the answer.
  RunLoop::main().post([answer = std::move(answer), granted] { answer(granted); });
}

}  // namespace platform
