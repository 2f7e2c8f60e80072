// Short system sounds and the vibration: headless, every sound played is
// kept, in order, so the console and tests can hear them.
#pragma once

#include <mutex>
#include <vector>

namespace platform {

class SystemSounds {
 public:
  static constexpr int kVibrate = 4095;

  static SystemSounds& shared();

  void playSystemSound(int soundId);
  std::vector<int> played() const;
  // Back to a fresh start (tests).
  void reset();

 private:
  mutable std::mutex mutex_;
  std::vector<int> played_;
};

}  // namespace platform
