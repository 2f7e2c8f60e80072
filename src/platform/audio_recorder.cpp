/*
 * Records microphone samples into a WAV file at the pace of the platform clock, not of the source.
 * Starting a clip opens the writer, takes the current microphone source and schedules a repeating
 * timer; pump() then compares the elapsed time with the samples already written and appends the
 * difference. Stopping, reaching the length limit and updating the meters go through the same
 * pump, so the file is caught up first. A clip ends in finish() or fail(), which close the file
 * before telling the delegate.
 */
#include "platform/audio_recorder.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/audio_source.h"

namespace platform {
namespace {

// How often the recorder moves the file on while it records.
constexpr std::chrono::milliseconds kRecorderPumpInterval{20};
constexpr float kSilenceDb = -160.0f;

// Zero is handled first because its logarithm is minus infinity. Half scale, 16384, gives about
// -6.02 dB; a sample of -32768 has magnitude 32768, just over full scale, and the clamp brings it
// back to 0.
float toDecibels(double amplitude) {
  if (amplitude <= 0) return kSilenceDb;
  const double db = 20.0 * std::log10(amplitude / 32767.0);
  return static_cast<float>(std::clamp(db, static_cast<double>(kSilenceDb), 0.0));
}

}  // namespace

std::shared_ptr<AudioRecorder> AudioRecorder::create(const std::filesystem::path& url,
                                                     const nlohmann::json& settings,
                                                     std::string* error) {
  auto refuse = [&](const std::string& why) {
    if (error) *error = why;
    return std::shared_ptr<AudioRecorder>();
  };
  if (url.empty()) return refuse("no file");
  if (!settings.is_object()) return refuse("settings are not a dictionary");
  const std::string format = settings.value("AVFormatIDKey", std::string("lpcm"));
  const int bits = settings.value("AVLinearPCMBitDepthKey", 16);
  const int channels = settings.value("AVNumberOfChannelsKey", 1);
  const double rate = settings.value("AVSampleRateKey", 8000.0);
  if (format != "lpcm" || bits != 16 || channels != 1 || rate != 8000.0) {
    return refuse("the recorder takes 16-bit mono linear PCM at 8000 Hz");
  }
  return std::shared_ptr<AudioRecorder>(new AudioRecorder(url, static_cast<int>(rate)));
}

AudioRecorder::AudioRecorder(std::filesystem::path url, int sample_rate)
    : url_(std::move(url)), sample_rate_(sample_rate) {}

AudioRecorder::~AudioRecorder() { cancelTimers(); }

bool AudioRecorder::prepareToRecord() {
  if (recording_ || prepared_) return true;
  prepared_ = writer_.open(url_, sample_rate_);
  return prepared_;
}

bool AudioRecorder::record() { return start(Clock::Duration::zero()); }

bool AudioRecorder::recordForDuration(double seconds) {
  // The negated test refuses NaN as well as zero and negative lengths. Zero must not get through,
  // since start() takes it to mean no limit.
  if (!(seconds > 0)) return false;
  return start(std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(seconds)));
}

bool AudioRecorder::start(Clock::Duration limit) {
  if (recording_) return true;
  if (!prepareToRecord()) return false;
  // The source is held for the whole clip, so a later Microphone::setSource() affects only the
  // next one.
  source_ = Microphone::source();
  started_ = Clock::current().now();
  limit_ = limit;
  clip_samples_ = 0;
  window_peak_ = 0;
  window_square_sum_ = 0;
  window_count_ = 0;
  peak_db_ = average_db_ = kSilenceDb;
  recording_ = true;
  // The timers hold the recorder weakly, so a running clip does not keep it alive once its owners
  // let go.
  std::weak_ptr<AudioRecorder> weak = weak_from_this();
  pump_timer_ = RunLoop::main().scheduleTimer(kRecorderPumpInterval, true, [weak] {
    if (auto self = weak.lock()) self->pump();
  });
  if (limit > Clock::Duration::zero()) {
    limit_timer_ = RunLoop::main().scheduleTimer(limit, false, [weak] {
      if (auto self = weak.lock(); self && self->recording_) {
        // A false pump has already reported the failure through fail(); finishing as well would
        // call the delegate twice.
        if (self->pump()) self->finish(true);
      }
    });
  }
  return true;
}

bool AudioRecorder::pump() {
  if (!recording_) return false;
  Clock::Duration elapsed = Clock::current().now() - started_;
  if (limit_ > Clock::Duration::zero()) elapsed = std::min(elapsed, limit_);
  const int64_t nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count();
  // Works from the total elapsed time, so late or uneven ticks do not add up to drift: 20 ms is
  // 20000 microseconds, times 8000 over 1000000 makes 160 samples due.
  const auto due = static_cast<uint64_t>(std::max<int64_t>(nanos, 0) / 1000 * sample_rate_ / 1000000);
  while (clip_samples_ < due) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(due - clip_samples_, 4000));
    // Zeroing first turns a short read, or no source at all, into silence, so the file still gets
    // n samples and keeps up with the clock.
    buffer_.assign(n, 0);
    const long got = source_ ? source_->read(buffer_.data(), n) : 0;
    if (got < 0) {
      fail("the audio input failed");
      return false;
    }
    for (size_t i = 0; i < n; ++i) {
      const int v = std::abs(static_cast<int>(buffer_[i]));
      window_peak_ = std::max(window_peak_, v);
      window_square_sum_ += static_cast<double>(v) * v;
    }
    window_count_ += n;
    if (!writer_.append(buffer_.data(), n)) {
      fail("the recording could not be written");
      return false;
    }
    clip_samples_ += n;
  }
  return true;
}

void AudioRecorder::stop() {
  if (!recording_) return;
  if (pump()) finish(true);
}

void AudioRecorder::finish(bool successfully) {
  cancelTimers();
  recording_ = false;
  prepared_ = false;
  // close() stands first so that it runs even when successfully is already false.
  successfully = writer_.close() && successfully;
  // Holds the recorder through the callback, in which the delegate may drop the last other
  // reference. The state is already idle by then, so the delegate can start a new clip.
  auto keep = shared_from_this();
  if (delegate_) delegate_->audioRecorderDidFinishRecordingSuccessfully(this, successfully);
}

void AudioRecorder::fail(const std::string& error) {
  cancelTimers();
  recording_ = false;
  prepared_ = false;
  writer_.close();
  auto keep = shared_from_this();
  if (delegate_) delegate_->audioRecorderEncodeErrorDidOccurError(this, error);
}

void AudioRecorder::cancelTimers() {
  if (pump_timer_) pump_timer_->invalidate();
  if (limit_timer_) limit_timer_->invalidate();
  pump_timer_.reset();
  limit_timer_.reset();
}

// Also closes a file that was prepared but never recorded into. False while recording, or when
// nothing was removed.
bool AudioRecorder::deleteRecording() {
  if (recording_) return false;
  writer_.close();
  prepared_ = false;
  std::error_code ec;
  return std::filesystem::remove(url_, ec);
}

double AudioRecorder::currentTime() const {
  if (!recording_) return 0;
  Clock::Duration elapsed = Clock::current().now() - started_;
  if (limit_ > Clock::Duration::zero()) elapsed = std::min(elapsed, limit_);
  return std::chrono::duration<double>(elapsed).count();
}

void AudioRecorder::updateMeters() {
  if (!metering_) return;
  pump();
  // With no new samples the previous readings stay, which also avoids dividing by zero.
  if (window_count_ == 0) return;
  peak_db_ = toDecibels(window_peak_);
  average_db_ = toDecibels(std::sqrt(window_square_sum_ / static_cast<double>(window_count_)));
  window_peak_ = 0;
  window_square_sum_ = 0;
  window_count_ = 0;
}

float AudioRecorder::peakPowerForChannel(int channel) const {
  return channel == 0 && metering_ ? peak_db_ : kSilenceDb;
}

float AudioRecorder::averagePowerForChannel(int channel) const {
  return channel == 0 && metering_ ? average_db_ : kSilenceDb;
}

}  // namespace platform
