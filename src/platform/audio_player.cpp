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
  length_ = std::chrono::seconds(data / bytes_per_second) +
            std::chrono::nanoseconds((data % bytes_per_second) * 1000000000 / bytes_per_second);
  return true;
}

void AudioQueuePlayer::disposeQueue() {
  if (running_) stop();
  if (file_.is_open()) file_.close();
  path_.clear();
  length_ = Clock::Duration::zero();
}

int AudioQueuePlayer::start() {
  if (!file_.is_open()) return -1;
  if (end_timer_) end_timer_->invalidate();
  file_.clear();
  file_.seekg(0);
  started_ = Clock::current().now();
  running_ = true;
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
  auto keep = shared_from_this();
  NotificationCenter::defaultCenter().post(kPlaybackQueueStopped);
}

double AudioQueuePlayer::duration() const { return std::chrono::duration<double>(length_).count(); }

double AudioQueuePlayer::currentTime() const {
  if (!running_) return 0;
  return std::chrono::duration<double>(std::min(Clock::current().now() - started_, length_))
      .count();
}

}  // namespace platform
