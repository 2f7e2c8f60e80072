// RIFF WAVE files of voice clips: the reader that the encoder uses, and the
// header that the decoder writes.
//
// The reader walks the RIFF chunks in order, skipping each body by its size
// and pad byte, takes the "fmt " chunk's layout and stops at "data". It
// reads no further than the data chunk's declared size; a recorder that is
// still writing keeps that size current, so a follower refreshes it when it
// runs out. A size of 0xFFFFFFFF means "unknown" and reads to the end.
#pragma once

#include <cstdint>
#include <cstdio>

namespace fileassistant {

struct WavDataChunk {
  int64_t size_field_offset = 0;  // where the data chunk's size is stored
  int64_t start = 0;              // offset of the first sample byte
  uint32_t size = 0;              // sample bytes the header declares
  int format_tag = 0;
  int channels = 0;
  int sample_rate = 0;
  int bits_per_sample = 0;
};

inline constexpr uint32_t kWavUnknownDataSize = 0xFFFFFFFFu;

// Reads the data chunk's size again (the file position is kept).
bool refreshWavDataSize(std::FILE* file, WavDataChunk* chunk);

}  // namespace fileassistant

// Consumes the header and leaves the file at the first sample. True only when
// a PCM format chunk with the given channels and bits at 8,000 samples a
// second precedes a "data" chunk.
bool skip_to_wav_data(std::FILE* file, int channels, int bits_per_sample,
                      fileassistant::WavDataChunk* chunk);

// Reads one frame (160 samples of every channel) within the data chunk and
// turns it into 160 mono 16-bit samples. Answers the number of items read
// (160 x channels) for a whole frame, else 0; after 0 the file position is
// unspecified and the caller seeks back before trying again.
int read_pcm_frame(short speech[], std::FILE* file, const fileassistant::WavDataChunk& chunk,
                   int channels, int bits_per_sample);

// Writes the 48-byte header of a mono 16-bit 8,000 Hz file holding the given
// number of 160-sample frames at the file's current position.
bool write_wav_header(std::FILE* file, int frames);
