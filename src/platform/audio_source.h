// What the microphone stand-in hears: 16-bit mono samples at 8,000 Hz from a
// source that the caller supplies (a test's buffer, a generated tone, a WAV
// or raw file). Without a source, or once it has run out, it hears silence.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

class AudioSource {
 public:
  virtual ~AudioSource() = default;
  // Fills up to count samples and answers how many; 0 when the source has run
  // out, -1 when the input device failed.
  virtual long read(int16_t* out, size_t count) = 0;
};

class BufferAudioSource : public AudioSource {
 public:
  explicit BufferAudioSource(std::vector<int16_t> samples) : samples_(std::move(samples)) {}
  long read(int16_t* out, size_t count) override;

 private:
  std::mutex mutex_;
  std::vector<int16_t> samples_;
  size_t next_ = 0;
};

// An endless sine; amplitude 1.0 is full scale.
class ToneAudioSource : public AudioSource {
 public:
  ToneAudioSource(double frequency_hz, double amplitude);
  long read(int16_t* out, size_t count) override;

 private:
  std::mutex mutex_;
  double step_;
  double amplitude_;
  uint64_t position_ = 0;
};

// Gives its samples, then reports a device failure.
class FailingAudioSource : public BufferAudioSource {
 public:
  using BufferAudioSource::BufferAudioSource;
  long read(int16_t* out, size_t count) override;
};

// A WAV file (16-bit PCM, mono, 8,000 Hz) or, for anything without a RIFF
// header, raw 16-bit little-endian mono samples. Null when the file cannot be
// read or is a WAV file of another layout; *error says why.
std::shared_ptr<AudioSource> openAudioFileSource(const std::filesystem::path& path,
                                                 std::string* error = nullptr);

// The device's input. Every recorder reads the current source.
class Microphone {
 public:
  static void setSource(std::shared_ptr<AudioSource> source);
  static std::shared_ptr<AudioSource> source();
};

}  // namespace platform
