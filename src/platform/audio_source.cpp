/*
 * Supplies the samples that a recorder hears, from memory, from a generated sine or from a file
 * loaded whole. Sources keep their read position between calls under their own mutex, so
 * successive reads continue where the last one ended. The current source sits in a process-wide
 * slot with a separate mutex, and readers get a shared pointer that stays valid after the slot is
 * changed.
 */
#include "platform/audio_source.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>

#include "platform/wav_file.h"

namespace platform {
namespace {

constexpr int kMicrophoneRateHz = 8000;

std::mutex& microphoneMutex() {
  static std::mutex m;
  return m;
}
std::shared_ptr<AudioSource>& microphoneSource() {
  static std::shared_ptr<AudioSource> s;
  return s;
}

// Joins little-endian byte pairs whatever the host's byte order: 0x34 0x12 becomes 0x1234, and
// 0xFF 0xFF becomes -1. An odd last byte is dropped. The range must lie within bytes.
std::vector<int16_t> samplesFrom(const std::string& bytes, size_t offset, size_t size) {
  std::vector<int16_t> out(size / 2);
  for (size_t i = 0; i < out.size(); ++i) {
    const auto lo = static_cast<unsigned char>(bytes[offset + 2 * i]);
    const auto hi = static_cast<unsigned char>(bytes[offset + 2 * i + 1]);
    out[i] = static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8)));
  }
  return out;
}

}  // namespace

long BufferAudioSource::read(int16_t* out, size_t count) {
  std::lock_guard lock(mutex_);
  // next_ never passes the size, so the subtraction cannot wrap.
  const size_t n = std::min(count, samples_.size() - next_);
  std::copy_n(samples_.begin() + static_cast<std::ptrdiff_t>(next_), n, out);
  next_ += n;
  return static_cast<long>(n);
}

long FailingAudioSource::read(int16_t* out, size_t count) {
  const long n = BufferAudioSource::read(out, count);
  // Five samples read four at a time answer 4, then 1, then -1. A request for zero samples is not
  // a failure.
  return n == 0 && count > 0 ? -1 : n;
}

// The step is the phase advance per sample: 1000 Hz gives a quarter of pi, or eight samples a
// cycle. Clamping the amplitude keeps the scaled sine within 16 bits.
ToneAudioSource::ToneAudioSource(double frequency_hz, double amplitude)
    : step_(2 * std::numbers::pi * frequency_hz / kMicrophoneRateHz),
      amplitude_(std::clamp(amplitude, 0.0, 1.0)) {}

long ToneAudioSource::read(int16_t* out, size_t count) {
  std::lock_guard lock(mutex_);
  for (size_t i = 0; i < count; ++i, ++position_) {
    const double v = amplitude_ * std::sin(step_ * static_cast<double>(position_));
    out[i] = static_cast<int16_t>(std::lround(v * 32767.0));
  }
  return static_cast<long>(count);
}

std::shared_ptr<AudioSource> openAudioFileSource(const std::filesystem::path& path,
                                                 std::string* error) {
  auto fail = [&](const char* why) {
    if (error) *error = why;
    return std::shared_ptr<AudioSource>();
  };
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail("cannot open the file");
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Files shorter than four bytes also count as raw; an empty one gives a source that has run out
  // from the start.
  if (bytes.compare(0, 4, "RIFF") != 0) {
    return std::make_shared<BufferAudioSource>(samplesFrom(bytes, 0, bytes.size()));
  }
  const auto info = readWavInfo(path);
  if (!info) return fail("not a WAV file");
  // Samples are passed on without conversion, so any other layout would play at the wrong speed or
  // as noise.
  if (info->format_tag != 1 || info->channels != 1 || info->bits_per_sample != 16 ||
      info->sample_rate != kMicrophoneRateHz) {
    return fail("not 16-bit mono PCM at 8000 Hz");
  }
  return std::make_shared<BufferAudioSource>(
      samplesFrom(bytes, static_cast<size_t>(info->data_offset),
                  static_cast<size_t>(info->data_size)));
}

void Microphone::setSource(std::shared_ptr<AudioSource> source) {
  std::lock_guard lock(microphoneMutex());
  microphoneSource() = std::move(source);
}

std::shared_ptr<AudioSource> Microphone::source() {
  std::lock_guard lock(microphoneMutex());
  return microphoneSource();
}

}  // namespace platform
