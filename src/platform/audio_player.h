// The audio-queue player: plays a PCM WAV file in real time on the platform
// clock, on the main run loop, so a test plays a minute-long clip instantly
// under a ManualClock. Whenever its queue stops running, at the end of the
// file or after a stop or disposal, it posts "playbackQueueStopped" (no
// object) on the thread that stopped it.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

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

class AudioFilePlayer;

// What the file player tells its owner: a clip played to its end, or its
// data could not be read while it played.
class AudioFilePlayerDelegate {
 public:
  virtual ~AudioFilePlayerDelegate() = default;
  virtual void audioPlayerDidFinishPlaying(AudioFilePlayer& player, bool successfully) = 0;
  virtual void audioPlayerDecodeErrorDidOccur(AudioFilePlayer& player, const std::string& error) = 0;
};

// The file player of the systems before the audio-queue player: made on
// one PCM WAV file, it plays it once on the platform clock and tells its
// delegate at the end (a file gone or cut while it played is a decode
// error). It posts no notification; stop() ends it without a word.
class AudioFilePlayer : public std::enable_shared_from_this<AudioFilePlayer> {
 public:
  // Nothing, with the reason in error, for a file that cannot be opened or
  // is not integer PCM WAV.
  static std::shared_ptr<AudioFilePlayer> initWithContentsOfFile(const std::filesystem::path& path,
                                                                 std::string* error = nullptr);
  ~AudioFilePlayer();
  AudioFilePlayer(const AudioFilePlayer&) = delete;
  AudioFilePlayer& operator=(const AudioFilePlayer&) = delete;

  float volume = 1.0F;
  AudioFilePlayerDelegate* delegate = nullptr;

  bool prepareToPlay() { return true; }
  // Plays from the beginning.
  bool play();
  void stop();
  bool isPlaying() const { return playing_; }
  double duration() const { return std::chrono::duration<double>(length_).count(); }
  const std::filesystem::path& url() const { return path_; }

 private:
  AudioFilePlayer() = default;
  void reachedEnd();

  std::filesystem::path path_;
  uint64_t bytes_ = 0;  // header and data, as the file held them when opened
  Clock::Duration length_{};
  bool playing_ = false;
  std::shared_ptr<Timer> end_timer_;
};

}  // namespace platform
