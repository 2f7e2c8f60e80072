// Short system sounds and the vibration: headless, every sound played is
// kept, in order, so the console and tests can hear them. A sound file is
// loaded under an id of its own and stays loaded until it is disposed of.
#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

namespace platform {

class SystemSounds {
 public:
  static constexpr int kVibrate = 4095;

  static SystemSounds& shared();

  // The id of the sound loaded from a readable file; -1 for anything else.
  int createSystemSoundID(const std::filesystem::path& file);
  void disposeSystemSoundID(int soundId);
  bool isLoaded(int soundId) const;
  void playSystemSound(int soundId);
  std::vector<int> played() const;
  // Back to a fresh start (tests).
  void reset();

 private:
  mutable std::mutex mutex_;
  std::vector<int> played_;
  std::map<int, std::filesystem::path> loaded_;
  int next_id_ = 0x10000;
};

}  // namespace platform
