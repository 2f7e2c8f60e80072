// The audio-queue player: plays a PCM WAV file in real time on the platform
// clock, on the main run loop, so a test plays a minute-long clip instantly
// under a ManualClock. Whenever its queue stops running, at the end of the
// file or after a stop or disposal, it posts "playbackQueueStopped" (no
// object) on the thread that stopped it.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/clock.h"
#include "platform/run_loop.h"

namespace platform {

class AudioQueuePlayer : public std::enable_shared_from_this<AudioQueuePlayer> {
 public:
  static constexpr const char* kPlaybackQueueStopped = "playbackQueueStopped";

  static std::shared_ptr<AudioQueuePlayer> create();
  ~AudioQueuePlayer();
  AudioQueuePlayer(const AudioQueuePlayer&) = delete;
  AudioQueuePlayer& operator=(const AudioQueuePlayer&) = delete;

  // Opens the file and makes a queue for it. False, with no queue, for a
  // file that cannot be opened or is not integer PCM WAV.
  bool createQueueForFile(const std::filesystem::path& path);
  // Drops the queue and closes its file; a running queue stops first.
  void disposeQueue();
  bool hasQueue() const { return file_.is_open(); }
  bool isRunning() const { return running_; }

  // Plays from the beginning of the file (never resumes). 0 on success.
  int start();
  // 0 on success; a queue that is not running stays as it is.
  int stop();

  double duration() const;
  double currentTime() const;
  const std::filesystem::path& path() const { return path_; }

 private:
  AudioQueuePlayer() = default;
  void stopped();

  std::filesystem::path path_;
  std::ifstream file_;
  Clock::Duration length_{};
  Clock::TimePoint started_{};
  bool running_ = false;
  std::shared_ptr<Timer> end_timer_;
};

}  // namespace platform
