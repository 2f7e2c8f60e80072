#include "platform/audio_session.h"

#include <array>

#include "platform/notification_center.h"

namespace platform {

AudioSession& AudioSession::sharedInstance() {
  static AudioSession session;
  return session;
}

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

void AudioSession::reset() {
  std::lock_guard lock(mutex_);
  route_ = kRouteSpeaker;
  category_ = kCategorySoloAmbient;
  active_ = false;
  input_available_ = true;
  activation_changes_ = 0;
}

}  // namespace platform
