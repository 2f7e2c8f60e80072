/*
 * Finds the samples in a WAV file, cuts them into mono frames of 160 samples, and writes the
 * header for decoded clips. skip_to_wav_data must run first: it walks the chunks, fills the
 * WavDataChunk and leaves the file at the first sample. read_pcm_frame then reads on from there
 * within the declared size, and refreshWavDataSize updates that size while a recorder is still
 * writing. Writing a header depends on none of this.
 */
#include "FileAssistant/wav_format.h"

#include <array>
#include <cstring>

#include <unistd.h>

#include "FileAssistant/voice_tunables.h"

namespace fileassistant {
namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;
// A format chunk larger than this is skipped past its useful part.
constexpr uint32_t kFormatChunkReadBytes = 40;

uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t le32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
void putLe16(unsigned char* p, uint16_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}
void putLe32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

bool readExact(std::FILE* file, unsigned char* out, size_t n) {
  return std::fread(out, 1, n, file) == n;
}

// Takes 64 bits so that a size of 0xFFFFFFFF plus its pad byte does not wrap to 0.
bool skipBytes(std::FILE* file, uint64_t n) {
  return fseeko(file, static_cast<off_t>(n), SEEK_CUR) == 0;
}

// Parses a format chunk body of `size` bytes; the file ends up after the
// body and its pad byte.
bool readFormat(std::FILE* file, uint32_t size, WavDataChunk* chunk) {
  // The fields read below reach up to byte 15, so a shorter body cannot hold them.
  if (size < 16) return false;
  std::array<unsigned char, kFormatChunkReadBytes> body{};
  const uint32_t take = size < kFormatChunkReadBytes ? size : kFormatChunkReadBytes;
  if (!readExact(file, body.data(), take)) return false;
  // A body of 41 bytes has 40 read, then 1 left over and 1 pad byte skipped, since chunks start on
  // even offsets.
  if (!skipBytes(file, static_cast<uint64_t>(size - take) + (size & 1u))) return false;
  int tag = le16(&body[0]);
  // The extension starts at byte 18, so a length of 10 covers the sub-format's bytes 24 and 25;
  // the 26 makes sure they were really read.
  if (tag == kFormatExtensible && take >= 26 && le16(&body[16]) >= 10) {
    tag = le16(&body[24]);  // the sub-format's first two bytes name the codec
  }
  chunk->format_tag = tag;
  chunk->channels = le16(&body[2]);
  chunk->sample_rate = static_cast<int>(le32(&body[4]));
  chunk->bits_per_sample = le16(&body[14]);
  return true;
}

}  // namespace

bool refreshWavDataSize(std::FILE* file, WavDataChunk* chunk) {
  // Straight from the file: the stream's buffer may still hold the header
  // as it was when the walk read it.
  unsigned char size[4];
  // pread leaves the file position alone, so the next sample read carries on where it was. On
  // failure the old size is kept.
  if (pread(fileno(file), size, sizeof size, static_cast<off_t>(chunk->size_field_offset)) !=
      static_cast<ssize_t>(sizeof size)) {
    return false;
  }
  chunk->size = le32(size);
  return true;
}

}  // namespace fileassistant

bool skip_to_wav_data(std::FILE* file, int channels, int bits_per_sample,
                      fileassistant::WavDataChunk* chunk) {
  using namespace fileassistant;
  unsigned char riff[12];
  if (!readExact(file, riff, sizeof riff)) return false;
  if (std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0) return false;
  bool have_format = false;
  for (;;) {
    unsigned char header[8];
    if (!readExact(file, header, sizeof header)) return false;
    const uint32_t size = le32(header + 4);
    if (std::memcmp(header, "data", 4) == 0) {
      // Data ahead of the format chunk is refused, because its layout could not be checked.
      if (!have_format) return false;
      const off_t start = ftello(file);
      if (start < 0) return false;
      chunk->start = start;
      // The size is the last field of the 8-byte chunk header: samples starting at 44 have it at
      // 40.
      chunk->size_field_offset = start - 4;
      chunk->size = size;
      return chunk->format_tag == kFormatPcm && chunk->sample_rate == kVoiceSampleRateHz &&
             chunk->channels == channels && chunk->bits_per_sample == bits_per_sample;
    }
    if (std::memcmp(header, "fmt ", 4) == 0) {
      if (!readFormat(file, size, chunk)) return false;
      have_format = true;
    } else if (!skipBytes(file, static_cast<uint64_t>(size) + (size & 1u))) {
      // Seeking past the end may succeed; the next header read then fails, which ends the walk.
      return false;
    }
  }
}

// Answers the items read over all channels, so 160 for mono and 320 for stereo, though speech gets
// 160 samples either way. Anything less than a whole frame answers 0.
int read_pcm_frame(short speech[], std::FILE* file, const fileassistant::WavDataChunk& chunk,
                   int channels, int bits_per_sample) {
  using fileassistant::kAmrFrameSamples;
  const bool layout_ok = (channels == 1 || channels == 2) &&
                         (bits_per_sample == 8 || bits_per_sample == 16);
  if (!layout_ok) return 0;
  const int items = kAmrFrameSamples * channels;
  const size_t item_bytes = static_cast<size_t>(bits_per_sample / 8);
  const size_t need = static_cast<size_t>(items) * item_bytes;
  const off_t at = ftello(file);
  if (at < chunk.start) return 0;
  // With 640 bytes declared and 320 needed, frames at offsets 0 and 320 fit, and one at 640 does
  // not. An unknown size leaves the end of the file as the only limit.
  if (chunk.size != fileassistant::kWavUnknownDataSize &&
      static_cast<uint64_t>(at - chunk.start) + need > chunk.size) {
    return 0;
  }
  unsigned char raw[fileassistant::kAmrFrameSamples * 2 * 2];
  if (std::fread(raw, 1, need, file) != need) {
    // Clears the end-of-file mark so that a growing file can be read again. The position may have
    // moved, so the caller has to seek back first.
    std::clearerr(file);
    return 0;
  }
  for (int i = 0; i < kAmrFrameSamples; ++i) {
    if (bits_per_sample == 16) {
      const int stride = 2 * channels;
      const int left = static_cast<int16_t>(fileassistant::le16(raw + i * stride));
      if (channels == 1) {
        speech[i] = static_cast<short>(left);
      } else {
        const int right = static_cast<int16_t>(fileassistant::le16(raw + i * stride + 2));
        // Stereo is averaged in int, where the sum cannot overflow: 100 and 50 give 75.
        speech[i] = static_cast<short>((left + right) >> 1);
      }
    } else {
      // 8-bit samples are unsigned around 128, so 0 becomes -16384, 128 becomes 0 and 255 becomes
      // 16256.
      speech[i] = static_cast<short>((raw[i * channels] - 128) * 128);
    }
  }
  return items;
}

// The length is the same for any frame count, so a header written with 0 frames can be overwritten
// in place once the count is known.
bool write_wav_header(std::FILE* file, int frames) {
  using namespace fileassistant;
  const uint32_t data = static_cast<uint32_t>(frames) * kAmrFrameSamples * 2;
  unsigned char h[kWavOutputHeaderBytes] = {};
  std::memcpy(h, "RIFF", 4);
  // Counts everything after the first 8 bytes, which is 40 header bytes plus the samples: 50
  // frames give 16000 and 16040.
  putLe32(h + 4, data + 40);
  std::memcpy(h + 8, "WAVE", 4);
  std::memcpy(h + 12, "fmt ", 4);
  // A format body of 20 bytes, 16 used and 4 zero, puts the data chunk at 40 and the samples at
  // 48.
  putLe32(h + 16, 20);
  putLe16(h + 20, kFormatPcm);
  putLe16(h + 22, kVoiceChannels);
  putLe32(h + 24, kVoiceSampleRateHz);
  putLe32(h + 28, kVoiceSampleRateHz * 2);
  putLe16(h + 32, 2);
  putLe16(h + 34, kVoiceBitsPerSample);
  // bytes 36..39 stay zero
  std::memcpy(h + 40, "data", 4);
  putLe32(h + 44, data);
  return std::fwrite(h, 1, sizeof h, file) == sizeof h;
}
