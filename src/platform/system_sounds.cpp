#include "platform/system_sounds.h"

#include "platform/debug_log.h"

namespace platform {

SystemSounds& SystemSounds::shared() {
  static SystemSounds sounds;
  return sounds;
}

void SystemSounds::playSystemSound(int soundId) {
  debugLog("system sound %d", soundId);
  std::lock_guard<std::mutex> lock(mutex_);
  played_.push_back(soundId);
}

std::vector<int> SystemSounds::played() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return played_;
}

void SystemSounds::reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  played_.clear();
}

}  // namespace platform
