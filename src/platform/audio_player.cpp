/*
 * Two players that model playback by time: each checks a WAV header, works out the clip's length
 * and lets a one-shot timer on the main run loop mark the end. No samples are decoded here. The
 * queue player reports every end of a run by notification, while the file player tells its
 * delegate only when the timer runs out.
 */
#include "platform/audio_player.h"

#include <chrono>

#include "platform/notification_center.h"
#include "platform/wav_file.h"

namespace platform {

std::shared_ptr<AudioQueuePlayer> AudioQueuePlayer::create() {
  return std::shared_ptr<AudioQueuePlayer>(new AudioQueuePlayer());
}

AudioQueuePlayer::~AudioQueuePlayer() {
  if (end_timer_) end_timer_->invalidate();
}

bool AudioQueuePlayer::createQueueForFile(const std::filesystem::path& path) {
  // Disposed first, so a failed open leaves no queue from the previous file either.
  disposeQueue();
  const auto info = readWavInfo(path);
  if (!info || info->format_tag != 1 || info->bytesPerSecond() <= 0 ||
      (info->bits_per_sample != 8 && info->bits_per_sample != 16)) {
    return false;
  }
  file_.open(path, std::ios::binary);
  if (!file_.is_open()) return false;
  path_ = path;
  const int64_t bytes_per_second = info->bytesPerSecond();
  const auto data = static_cast<int64_t>(info->data_size);
  // Whole seconds are split off so that only the remainder is multiplied: 100000 bytes at 32000 a
  // second give 3 s plus 4000 * 1000000000 / 32000 = 125000000 ns, or 3.125 s.
  length_ = std::chrono::seconds(data / bytes_per_second) +
            std::chrono::nanoseconds((data % bytes_per_second) * 1000000000 / bytes_per_second);
  return true;
}

void AudioQueuePlayer::disposeQueue() {
  // Must come before the file is closed, since stop() refuses to act without an open file.
  if (running_) stop();
  if (file_.is_open()) file_.close();
  path_.clear();
  length_ = Clock::Duration::zero();
}

int AudioQueuePlayer::start() {
  if (!file_.is_open()) return -1;
  if (end_timer_) end_timer_->invalidate();
  // A stream with its fail flag set would ignore the seek.
  file_.clear();
  file_.seekg(0);
  started_ = Clock::current().now();
  running_ = true;
  // The timer holds the player weakly, so a pending end does not keep it alive.
  std::weak_ptr<AudioQueuePlayer> weak = weak_from_this();
  end_timer_ = RunLoop::main().scheduleTimer(length_, false, [weak] {
    if (auto self = weak.lock(); self && self->running_) self->stopped();
  });
  return 0;
}

int AudioQueuePlayer::stop() {
  if (!file_.is_open()) return -1;
  if (running_) stopped();
  return 0;
}

void AudioQueuePlayer::stopped() {
  if (end_timer_) end_timer_->invalidate();
  end_timer_.reset();
  running_ = false;
  // Observers may drop the last outside reference during the post; this one keeps the player alive
  // until it returns. The state is already cleared, so they see it as not running.
  auto keep = shared_from_this();
  NotificationCenter::defaultCenter().post(kPlaybackQueueStopped);
}

double AudioQueuePlayer::duration() const { return std::chrono::duration<double>(length_).count(); }

double AudioQueuePlayer::currentTime() const {
  // Capped at the length, as the clock may pass the end before the timer fires.
  if (!running_) return 0;
  return std::chrono::duration<double>(std::min(Clock::current().now() - started_, length_))
      .count();
}

std::shared_ptr<AudioFilePlayer> AudioFilePlayer::initWithContentsOfFile(const std::filesystem::path& path,
                                                                         std::string* error) {
  const auto info = readWavInfo(path);
  if (!info || info->format_tag != 1 || info->bytesPerSecond() <= 0 ||
      (info->bits_per_sample != 8 && info->bits_per_sample != 16)) {
    if (error) *error = "The file \"" + path.filename().string() + "\" could not be opened as an audio file.";
    return nullptr;
  }
  auto player = std::shared_ptr<AudioFilePlayer>(new AudioFilePlayer());
  player->path_ = path;
  // Kept for reachedEnd(), which compares it with the file's size then.
  player->bytes_ = info->data_offset + info->data_size;
  const int64_t bytes_per_second = info->bytesPerSecond();
  const auto data = static_cast<int64_t>(info->data_size);
  player->length_ = std::chrono::seconds(data / bytes_per_second) +
                    std::chrono::nanoseconds((data % bytes_per_second) * 1000000000 / bytes_per_second);
  return player;
}

AudioFilePlayer::~AudioFilePlayer() {
  if (end_timer_) end_timer_->invalidate();
}

bool AudioFilePlayer::play() {
  if (end_timer_) end_timer_->invalidate();
  playing_ = true;
  std::weak_ptr<AudioFilePlayer> weak = weak_from_this();
  end_timer_ = RunLoop::main().scheduleTimer(length_, false, [weak] {
    if (auto self = weak.lock(); self && self->playing_) self->reachedEnd();
  });
  return true;
}

void AudioFilePlayer::stop() {
  if (end_timer_) end_timer_->invalidate();
  end_timer_.reset();
  playing_ = false;
}

void AudioFilePlayer::reachedEnd() {
  end_timer_.reset();
  playing_ = false;
  auto keep = shared_from_this();
  std::error_code ec;
  const auto size = std::filesystem::file_size(path_, ec);
  if (!delegate) return;
  // On an error file_size returns the largest possible value, so the size test alone would accept
  // a missing file.
  if (ec || size < bytes_) {
    delegate->audioPlayerDecodeErrorDidOccur(*this, "The data of \"" + path_.filename().string() +
                                                        "\" could not be read to its end.");
    return;
  }
  delegate->audioPlayerDidFinishPlaying(*this, true);
}

}  // namespace platform
