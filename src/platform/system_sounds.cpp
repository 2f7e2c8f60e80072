/*
 * Keeps two records behind one mutex: the files loaded under an id, and the ids played. Playing
 * only appends to the second and doesn't consult the first, so an id that was not loaded is
 * recorded as well.
 */
#include "platform/system_sounds.h"

#include <fstream>

#include "platform/debug_log.h"

namespace platform {

SystemSounds& SystemSounds::shared() {
  static SystemSounds sounds;
  return sounds;
}

int SystemSounds::createSystemSoundID(const std::filesystem::path& file) {
  std::error_code ec;
  // Opening the file tests that it can be read; its contents are not kept.
  if (!std::filesystem::is_regular_file(file, ec) || !std::ifstream(file, std::ios::binary)) return -1;
  std::lock_guard<std::mutex> lock(mutex_);
  const int id = next_id_++;
  loaded_[id] = file;
  return id;
}

void SystemSounds::disposeSystemSoundID(int soundId) {
  std::lock_guard<std::mutex> lock(mutex_);
  loaded_.erase(soundId);
}

bool SystemSounds::isLoaded(int soundId) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return loaded_.count(soundId) != 0;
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
  // The id counter runs on, so an id from before the reset can't name a sound loaded later.
  played_.clear();
  loaded_.clear();
}

}  // namespace platform
