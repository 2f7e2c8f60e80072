#include "FileAssistant/voice_codec.h"

#include <opencore-amrnb/interf_dec.h>
#include <opencore-amrnb/interf_enc.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "FileAssistant/amr_frames.h"
#include "FileAssistant/record_status.h"
#include "FileAssistant/voice_tunables.h"
#include "FileAssistant/wav_format.h"
#include "platform/console_log.h"

namespace fileassistant {
namespace {

struct CodecFileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, CodecFileCloser>;

File openFile(const char* path, const char* mode) {
  if (path == nullptr || *path == '\0') return File();
  return File(std::fopen(path, mode));
}

std::atomic<EncodedFileCloser> encodedFileCloser{nullptr};

int closeEncoded(std::FILE* f) {
  const EncodedFileCloser closer = encodedFileCloser.load();
  return closer ? closer(f) : std::fclose(f);
}

// Writing the destination over the source would destroy the source.
bool samePath(const char* a, const char* b) {
  std::error_code ec;
  return std::filesystem::equivalent(a, b, ec) && !ec;
}

struct EncoderState {
  void operator()(void* s) const { Encoder_Interface_exit(s); }
};
struct DecoderState {
  void operator()(void* s) const { Decoder_Interface_exit(s); }
};

bool writeSamples(std::FILE* out, const short* pcm) {
  unsigned char bytes[kAmrFrameSamples * 2];
  for (int i = 0; i < kAmrFrameSamples; ++i) {
    const auto v = static_cast<uint16_t>(pcm[i]);
    bytes[2 * i] = static_cast<unsigned char>(v);
    bytes[2 * i + 1] = static_cast<unsigned char>(v >> 8);
  }
  return std::fwrite(bytes, 1, sizeof bytes, out) == sizeof bytes;
}


// The frames written into `out`, or -1 when the conversion failed midway.
int encodeInto(std::FILE* in, std::FILE* out, int channels, int bits_per_sample) {
  if (std::fwrite(kAmrMagic, 1, kAmrMagicBytes, out) != kAmrMagicBytes) return -1;
  WavDataChunk chunk;
  if (!skip_to_wav_data(in, channels, bits_per_sample, &chunk)) return -1;

  std::unique_ptr<void, EncoderState> encoder(Encoder_Interface_init(0));
  if (!encoder) return -1;
  const int whole_frame = kAmrFrameSamples * channels;
  short speech[kAmrFrameSamples];
  unsigned char frame[kAmrMaxFrameBytes * 2];
  int frames = 0;
  for (;;) {
    // Read the flag before the data: once it is seen clear, the recorder
    // has finished writing, so one more look at the header is final.
    const bool following = recordStatus();
    const off_t position = ftello(in);
    if (position < 0) return -1;
    if (read_pcm_frame(speech, in, chunk, channels, bits_per_sample) == whole_frame) {
      const int bytes = Encoder_Interface_Encode(encoder.get(), MR74, speech, frame, 0);
      if (bytes <= 0 || static_cast<size_t>(bytes) > kAmrMaxFrameBytes) return -1;
      if (std::fwrite(frame, 1, static_cast<size_t>(bytes), out) !=
          static_cast<size_t>(bytes)) {
        return -1;
      }
      ++frames;
      continue;
    }
    // A short read: not a whole frame within the declared data yet.
    if (fseeko(in, position, SEEK_SET) != 0) return -1;
    const uint32_t declared = chunk.size;
    if (!refreshWavDataSize(in, &chunk)) return -1;
    if (chunk.size != declared) continue;  // the writer moved the header on
    if (!following) break;
    waitForRecordStatusChange(kGrowingFileRetryMillis);
  }
  if (std::fflush(out) != 0) return -1;
  return frames;
}
}  // namespace

void setEncodedFileCloserForTesting(EncodedFileCloser closer) { encodedFileCloser.store(closer); }
}  // namespace fileassistant

int encode_wav_file_to_amr(const char* wav_path, const char* amr_path, int channels,
                           int bits_per_sample) {
  using namespace fileassistant;
  File in = openFile(wav_path, "rb");
  if (!in || samePath(wav_path, amr_path)) return 0;
  File out = openFile(amr_path, "wb");
  if (!out) return 0;
  const int frames = encodeInto(in.get(), out.get(), channels, bits_per_sample);
  // The close may be the first to hear of a full disk: a clip whose close
  // failed may be cut, and counts as a failure.
  if (frames >= 0 && closeEncoded(out.release()) == 0) return frames;
  // A failure midway leaves no header-only or cut clip behind.
  out.reset();
  std::error_code ec;
  std::filesystem::remove(amr_path, ec);
  return 0;
}

int decode_amr_file_to_wav(const char* amr_path, const char* wav_path) {
  using namespace fileassistant;
  File in = openFile(amr_path, "rb");
  if (!in) return 0;
  char magic[kAmrMagicBytes];
  if (std::fread(magic, 1, kAmrMagicBytes, in.get()) != kAmrMagicBytes ||
      std::memcmp(magic, kAmrMagic, kAmrMagicBytes) != 0) {
    return 0;
  }
  if (samePath(amr_path, wav_path)) return 0;
  platform::Console::log(std::string("documentPath=") + (wav_path ? wav_path : ""));
  File out = openFile(wav_path, "wb");
  if (!out) return 0;
  bool ok = write_wav_header(out.get(), 0);

  std::unique_ptr<void, DecoderState> decoder(Decoder_Interface_init());
  ok = ok && decoder != nullptr;
  int frames = 0;
  int lastHeader = -1;
  unsigned char frame[kAmrMaxFrameBytes];
  short pcm[kAmrFrameSamples];
  while (ok) {
    int size = 0;
    const AmrFrameStatus status = read_next_amr_frame(in.get(), frame, &size);
    if (status == AmrFrameStatus::kEnd || status == AmrFrameStatus::kTruncated) break;
    if (status == AmrFrameStatus::kBadHeader) {
      char line[64];
      std::snprintf(line, sizeof line, "amr: bad frame header 0x%02x after frame %d", frame[0],
                    frames);
      platform::Console::log(line);
      // One damaged byte must not silence the rest of the clip: decoding
      // picks up again at the next frame of the kind it last decoded (any
      // valid one before the first), as a receiver resynchronises.
      int c = 0;
      while ((c = std::fgetc(in.get())) != EOF) {
        const auto byte = static_cast<unsigned char>(c);
        if (lastHeader >= 0 ? byte == lastHeader : amrHeaderIsValid(byte)) break;
      }
      if (c == EOF) break;
      std::ungetc(c, in.get());
      continue;
    }
    // The kind to pick up again at: a speech or comfort-noise frame, not a
    // no-data byte.
    if (((frame[0] >> 3) & 0x0F) <= 8) lastHeader = frame[0];
    std::memset(pcm, 0, sizeof pcm);
    Decoder_Interface_Decode(decoder.get(), frame, pcm, 0);
    ok = writeSamples(out.get(), pcm);
    if (ok) ++frames;
  }
  platform::Console::log("frame = " + std::to_string(frames));
  decoder.reset();
  in.reset();
  ok = ok && std::fseek(out.get(), 0, SEEK_SET) == 0 && write_wav_header(out.get(), frames);
  ok = (std::fclose(out.release()) == 0) && ok;
  if (!ok) {
    std::error_code ec;
    std::filesystem::remove(wav_path, ec);
    return 0;
  }
  return frames;
}
