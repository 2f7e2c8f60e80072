// Samples, WAV bytes and command helpers for the voice tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace voicetest {

// A deterministic voiced signal: a 110-150 Hz glottal tone with harmonics
// and formant-like weights, shaped into syllables of about 250 ms.
std::vector<int16_t> speechLike(size_t samples, uint32_t seed = 1);

std::string pcmBytes(const std::vector<int16_t>& samples);

struct WavLayout {
  int format_tag = 1;
  int channels = 1;
  int sample_rate = 8000;
  int bits = 16;
  uint32_t fmt_size = 16;           // 16, 18, 20 ... (extra bytes are zero)
  std::string chunk_before_data;    // a whole extra chunk, e.g. listChunk()
  bool with_data = true;
  int64_t declared_data_size = -1;  // -1: the real size
  std::string after_data;           // bytes after the data chunk
};

std::string wavBytes(const std::string& pcm, const WavLayout& layout = {});
// A "LIST" chunk with an odd-sized body and its pad byte.
std::string listChunk();

// Runs a shell command; answers its standard output (trailing newline cut)
// and sets *status to the exit status.
std::string run(const std::string& command, int* status = nullptr);
bool haveTool(const std::string& name);

// Frame types of an AMR file walked by the frame-size table (for checks).
std::vector<int> amrFrameTypes(const std::string& amr);

}  // namespace voicetest
