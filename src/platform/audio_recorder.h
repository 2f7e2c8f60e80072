// The platform recorder: records the microphone into a file in real time on
// the platform clock, on the main run loop. The file is a RIFF WAVE file of
// 16-bit PCM that grows as the clip lasts, its header always matching the
// samples already written, so another thread can read the clip while it is
// recorded. Under a ManualClock a test records a minute in microseconds.
//
// Settings are a dictionary with "AVSampleRateKey", "AVFormatIDKey" ("lpcm"),
// "AVLinearPCMBitDepthKey" (16) and "AVNumberOfChannelsKey" (1); the stand-in
// records nothing else.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/clock.h"
#include "platform/run_loop.h"
#include "platform/wav_file.h"

namespace platform {

class AudioRecorder;
class AudioSource;

class AudioRecorderDelegate {
 public:
  virtual ~AudioRecorderDelegate() = default;
  virtual void audioRecorderDidFinishRecordingSuccessfully(AudioRecorder* /*recorder*/,
                                                           bool /*flag*/) {}
  virtual void audioRecorderEncodeErrorDidOccurError(AudioRecorder* /*recorder*/,
                                                     const std::string& /*error*/) {}
};

class AudioRecorder : public std::enable_shared_from_this<AudioRecorder> {
 public:
  // Null, with *error set, for settings the stand-in cannot record.
  static std::shared_ptr<AudioRecorder> create(const std::filesystem::path& url,
                                               const nlohmann::json& settings,
                                               std::string* error);
  ~AudioRecorder();
  AudioRecorder(const AudioRecorder&) = delete;
  AudioRecorder& operator=(const AudioRecorder&) = delete;

  // Not owned; must outlive the recorder or be reset to null.
  void setDelegate(AudioRecorderDelegate* delegate) { delegate_ = delegate; }
  void setMeteringEnabled(bool enabled) { metering_ = enabled; }
  bool isMeteringEnabled() const { return metering_; }

  // Creates the file and writes its header.
  bool prepareToRecord();
  bool record();
  // Records for the given seconds, then finishes by itself.
  bool recordForDuration(double seconds);
  // Ends the clip: the last samples and final header are written and the
  // file closed before the delegate hears of it.
  void stop();
  bool isRecording() const { return recording_; }
  // Removes the file; only when not recording.
  bool deleteRecording();

  const std::filesystem::path& url() const { return url_; }
  // Seconds recorded so far in the current clip, 0 when not recording.
  double currentTime() const;

  // Metering: powers in decibels, 0 at full scale, -160 for silence, over
  // the samples recorded since the previous update.
  void updateMeters();
  float peakPowerForChannel(int channel) const;
  float averagePowerForChannel(int channel) const;

 private:
  AudioRecorder(std::filesystem::path url, int sample_rate);
  bool start(Clock::Duration limit);
  // Appends the samples due up to now (capped at the clip's length).
  bool pump();
  void finish(bool successfully);
  void fail(const std::string& error);
  void cancelTimers();

  const std::filesystem::path url_;
  const int sample_rate_;
  AudioRecorderDelegate* delegate_ = nullptr;
  bool metering_ = false;
  bool prepared_ = false;
  bool recording_ = false;
  WavWriter writer_;
  std::shared_ptr<AudioSource> source_;
  Clock::TimePoint started_{};
  Clock::Duration limit_{};  // zero: no limit
  uint64_t clip_samples_ = 0;
  std::shared_ptr<Timer> pump_timer_;
  std::shared_ptr<Timer> limit_timer_;
  std::vector<int16_t> buffer_;
  // Meter window since the last update.
  int window_peak_ = 0;
  double window_square_sum_ = 0;
  uint64_t window_count_ = 0;
  float peak_db_ = -160.0f;
  float average_db_ = -160.0f;
};

}  // namespace platform
