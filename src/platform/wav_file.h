// RIFF WAVE files for the audio stand-ins: reading a file's layout, and a
// writer that keeps the header valid while the file grows (a reader that
// follows the file may trust the data size it finds at any moment).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace platform {

struct WavInfo {
  int format_tag = 0;  // 1: integer PCM
  int channels = 0;
  int sample_rate = 0;
  int bits_per_sample = 0;
  uint64_t data_offset = 0;
  uint64_t data_size = 0;  // the declared size, cut to what the file holds

  int64_t bytesPerSecond() const {
    return static_cast<int64_t>(sample_rate) * channels * (bits_per_sample / 8);
  }
};

// Walks the chunks of a WAV file ("fmt " before "data", each body skipped by
// its size and pad byte). Empty for anything that is not such a file.
std::optional<WavInfo> readWavInfo(const std::filesystem::path& path);

// Writes 16-bit mono PCM: the 44-byte header at open, samples appended after
// it, and after every append the two sizes in the header moved on.
class WavWriter {
 public:
  WavWriter() = default;
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  bool open(const std::filesystem::path& path, int sample_rate);
  bool append(const int16_t* samples, size_t count);
  bool close();
  bool isOpen() const { return fd_ >= 0; }
  uint64_t samplesWritten() const { return data_bytes_ / 2; }

 private:
  bool writeSizes();
  int fd_ = -1;
  uint64_t data_bytes_ = 0;
};

}  // namespace platform
