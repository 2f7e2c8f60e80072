/*
 * Checks voice clips in both directions: WAV samples are cut into frames of 160 and encoded as
 * AMR, and AMR is decoded back to WAV. The tests build their input from a WavLayout or by damaging
 * a good clip, then compare the returned frame count with file sizes and bytes; sox serves as an
 * independent reader and encoder. The sizes follow from the frame: 320 bytes of PCM become 20
 * bytes of AMR after a 6-byte magic, and decoded audio follows a 48-byte header. The record status
 * is shared state that tells the encoder whether its input is still growing, so it has to be off
 * for finished files.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <set>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "FileAssistant/amr_frames.h"
#include "FileAssistant/record_status.h"
#include "FileAssistant/voice_codec.h"
#include "FileAssistant/voice_converter.h"
#include "FileAssistant/voice_fixtures.h"
#include "FileAssistant/wav_format.h"
#include "support/bounded_wait.h"
#include "support/test_support.h"

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::writeFile;
using voicetest::WavLayout;

namespace {

// Starts from the default layout and applies the given changes, so a case can name just the fields
// that differ and still be written inside an initializer.
template <class F>
WavLayout with(F set) {
  WavLayout l;
  set(l);
  return l;
}

// Clears the record status before and after each test, because a status left on would make the
// next encode treat a finished file as one still being recorded.
class VoiceCodecTest : public ::testing::Test {
 protected:
  void SetUp() override { set_record_status(false); }
  void TearDown() override { set_record_status(false); }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  // Returns the number of frames encoded, 0 for a refused file. Each call overwrites in.wav, and
  // out.amr too unless another name is given, so a result needed later must be read before the
  // next call.
  int encodeWav(const std::string& wav_bytes, const std::string& amr = "out.amr") {
    writeFile(dir_ / "in.wav", wav_bytes);
    return VoiceConverter::wavToAmrAmrSavePath(path("in.wav"), path(amr));
  }

  // Error output is merged into the result, so a failing soxi shows its message in the mismatch.
  std::string soxi(const std::string& flag, const std::string& file) {
    return voicetest::run("soxi " + flag + " '" + path(file) + "' 2>&1");
  }

  testsupport::TempDir dir_;
};

TEST_F(VoiceCodecTest, OneSecondOfSpeechRoundTripsThroughAmrNb) {
  ASSERT_TRUE(voicetest::haveTool("soxi")) << "scripts/setup.sh installs sox";
  const std::string pcm = voicetest::pcmBytes(voicetest::speechLike(8000));
  // 8000 samples / 160 per frame = 50 frames, one second at 8000 Hz.
  EXPECT_EQ(encodeWav(voicetest::wavBytes(pcm)), 50);

  const std::string amr = readFile(dir_ / "out.amr");
  // 6 bytes of magic + 50 frames * 20 bytes = 1006.
  ASSERT_EQ(amr.size(), 1006u);
  EXPECT_EQ(amr.substr(0, 6), "#!AMR\n");
  EXPECT_EQ(voicetest::amrFrameTypes(amr), std::vector<int>(50, 4));
  EXPECT_EQ(soxi("-t", "out.amr"), "amr-nb");
  EXPECT_EQ(soxi("-d", "out.amr"), "00:00:01.00");

  EXPECT_EQ(decode_amr_file_to_wav(path("out.amr").c_str(), path("back.wav").c_str()), 50);
  // 50 frames * 160 samples * 2 bytes = 16000 bytes of sound after the header.
  EXPECT_EQ(fs::file_size(dir_ / "back.wav"), 48u + 16000u);
  EXPECT_EQ(soxi("-c", "back.wav"), "1");
  EXPECT_EQ(soxi("-r", "back.wav"), "8000");
  EXPECT_EQ(soxi("-b", "back.wav"), "16");
  EXPECT_EQ(soxi("-s", "back.wav"), "8000");
}

TEST_F(VoiceCodecTest, PartialFramesOfSamplesAreNotEncoded) {
  const std::string pcm = voicetest::pcmBytes(voicetest::speechLike(4000));
  struct Case {
    size_t bytes;
    int frames;
  };
  // The remainder is dropped, not padded: 320 * 7 + 100 = 2340 bytes hold 7 whole frames, and the
  // last 100 bytes are lost.
  for (const Case c : {Case{319, 0}, Case{320, 1}, Case{320 * 7 + 100, 7}, Case{0, 0}}) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(encodeWav(voicetest::wavBytes(pcm.substr(0, c.bytes))), c.frames);
    // With no whole frame, a valid WAV still leaves a file holding the 6-byte magic, unlike a
    // refused WAV, which leaves none.
    EXPECT_EQ(fs::file_size(dir_ / "out.amr"), 6u + 20u * static_cast<size_t>(c.frames));
  }
}

TEST_F(VoiceCodecTest, HeaderWalkFindsDataPastOtherChunksAndHonoursItsSize) {
  const std::string pcm = voicetest::pcmBytes(voicetest::speechLike(1600));  // 10 frames
  // The plain layout gives the reference clip; the other layouts carry the same samples and must
  // encode to the same bytes.
  ASSERT_EQ(encodeWav(voicetest::wavBytes(pcm)), 10);
  const std::string plain = readFile(dir_ / "out.amr");

  struct Case {
    const char* name;
    WavLayout layout;
  };
  std::vector<Case> cases;
  cases.push_back({"list chunk with pad byte", with([&](WavLayout& l) { l.chunk_before_data = voicetest::listChunk(); })});
  cases.push_back({"format chunk of 18", with([&](WavLayout& l) { l.fmt_size = 18; })});
  cases.push_back({"format chunk of 20", with([&](WavLayout& l) { l.fmt_size = 20; })});
  // RIFF chunks start at even offsets, so a chunk of 19 bytes is followed by a pad byte that the
  // walk has to step over to find the next chunk id.
  cases.push_back({"odd format chunk", with([&](WavLayout& l) { l.fmt_size = 19; })});
  // Bytes after the declared data are another chunk, not samples.
  std::string trailer = "LIST";
  // The size bytes are little-endian, 0x0640 = 1600, and the explicit length 4 keeps the zero
  // bytes in the string. Read as samples, this chunk's 1608 bytes would add 5 frames and give 15
  // instead of 10.
  trailer += std::string("\x40\x06\x00\x00", 4) + std::string(1600, '\x7f');
  cases.push_back({"chunk after data", with([&](WavLayout& l) { l.after_data = trailer; })});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(encodeWav(voicetest::wavBytes(pcm, c.layout)), 10);
    // Comparing inside EXPECT_TRUE keeps a failure from printing both binary files.
    EXPECT_TRUE(readFile(dir_ / "out.amr") == plain);
  }
  // A declared size of 5 frames stops there.
  EXPECT_EQ(encodeWav(voicetest::wavBytes(pcm, with([&](WavLayout& l) { l.declared_data_size = 1600; }))), 5);
}

TEST_F(VoiceCodecTest, RefusesWavFilesThatAreNotMono16BitPcmAt8000Hz) {
  const std::string pcm = voicetest::pcmBytes(voicetest::speechLike(1600));
  struct Case {
    const char* name;
    std::string bytes;
  };
  // Cases start from a WAV that would encode and break one property of it. Cutting at 30 bytes
  // ends the file inside the format chunk, and "RIFX" replaces the first four bytes while the rest
  // stays valid.
  const std::vector<Case> cases = {
      {"stereo", voicetest::wavBytes(pcm, with([&](WavLayout& l) { l.channels = 2; }))},
      {"16 kHz", voicetest::wavBytes(pcm, with([&](WavLayout& l) { l.sample_rate = 16000; }))},
      {"8-bit", voicetest::wavBytes(pcm, with([&](WavLayout& l) { l.bits = 8; }))},
      {"float", voicetest::wavBytes(pcm, with([&](WavLayout& l) { l.format_tag = 3;
        l.bits = 32; }))},
      {"no data chunk", voicetest::wavBytes(pcm, with([&](WavLayout& l) { l.with_data = false; }))},
      {"truncated format chunk", voicetest::wavBytes(pcm).substr(0, 30)},
      {"not RIFF", "RIFX" + voicetest::wavBytes(pcm).substr(4)},
      {"raw samples", pcm},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(encodeWav(c.bytes), 0);
    EXPECT_FALSE(fs::exists(dir_ / "out.amr")) << "no header-only clip is left behind";
  }
  EXPECT_EQ(VoiceConverter::wavToAmrAmrSavePath(path("missing.wav"), path("none.amr")), 0);
  EXPECT_FALSE(fs::exists(dir_ / "none.amr"));
  writeFile(dir_ / "same.wav", voicetest::wavBytes(pcm));
  // With the same path for both, opening the output for writing would empty the input before it is
  // read, so the call must refuse and leave the file's bytes as they were.
  EXPECT_EQ(VoiceConverter::wavToAmrAmrSavePath(path("same.wav"), path("same.wav")), 0);
  EXPECT_EQ(readFile(dir_ / "same.wav"), voicetest::wavBytes(pcm));
}

// Calls the frame reader directly, because the converter refuses these formats before it would
// reach the folding.
TEST_F(VoiceCodecTest, StereoAndEightBitFramesFoldToMono) {
  std::string stereo;
  // Each pass adds two left and right pairs, so 80 passes make 160 pairs, exactly one frame.
  for (int i = 0; i < 80; ++i) stereo += voicetest::pcmBytes({30000, 30000, -20000, -20000});
  writeFile(dir_ / "s.wav", voicetest::wavBytes(stereo, with([&](WavLayout& l) { l.channels = 2; })));
  std::FILE* f = std::fopen(path("s.wav").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  fileassistant::WavDataChunk chunk;
  ASSERT_TRUE(skip_to_wav_data(f, 2, 16, &chunk));
  short speech[160];
  // The count is of samples over both channels, 160 * 2, not of bytes or of mono samples.
  EXPECT_EQ(read_pcm_frame(speech, f, chunk, 2, 16), 320);
  // 30000 + 30000 = 60000 does not fit in a short, so the average holds only if the sum is made in
  // a wider type.
  EXPECT_EQ(speech[0], 30000);
  EXPECT_EQ(speech[1], -20000);
  EXPECT_EQ(read_pcm_frame(speech, f, chunk, 2, 16), 0);  // the data is used up
  std::fclose(f);

  writeFile(dir_ / "b.wav", voicetest::wavBytes(std::string(160, '\x00') + std::string(160, '\xff'),
                                                with([&](WavLayout& l) { l.bits = 8; })));
  f = std::fopen(path("b.wav").c_str(), "rb");
  ASSERT_TRUE(skip_to_wav_data(f, 1, 8, &chunk));
  EXPECT_EQ(read_pcm_frame(speech, f, chunk, 1, 8), 160);
  // Eight-bit samples are unsigned around 128: (0 - 128) * 128 = -16384, and for the second frame
  // (255 - 128) * 128 = 16256.
  EXPECT_EQ(speech[0], -16384);
  EXPECT_EQ(read_pcm_frame(speech, f, chunk, 1, 8), 160);
  EXPECT_EQ(speech[0], 16256);
  std::fclose(f);
}

TEST_F(VoiceCodecTest, DecoderRefusesFilesWithoutMagicAndDropsATruncatedLastFrame) {
  writeFile(dir_ / "old.wav", "previous clip");
  // This magic agrees with the accepted one in its first five bytes and differs at the sixth, so a
  // shorter comparison would let the file through.
  writeFile(dir_ / "bad.amr", "#!AMR-WB\n" + std::string(40, '\0'));
  EXPECT_EQ(decode_amr_file_to_wav(path("bad.amr").c_str(), path("x.wav").c_str()), 0);
  EXPECT_FALSE(fs::exists(dir_ / "x.wav"));
  EXPECT_EQ(decode_amr_file_to_wav(path("missing.amr").c_str(), path("x.wav").c_str()), 0);
  EXPECT_FALSE(fs::exists(dir_ / "x.wav"));

  writeFile(dir_ / "empty.amr", "#!AMR\n");
  EXPECT_EQ(decode_amr_file_to_wav(path("empty.amr").c_str(), path("e.wav").c_str()), 0);
  const std::string empty = readFile(dir_ / "e.wav");
  // A clip with the right magic but no frames still gets a header: 0x28 = 40 is the file size of
  // 48 less the first 8 bytes, and the data size is 0.
  ASSERT_EQ(empty.size(), 48u);
  EXPECT_EQ(empty.substr(0, 4), "RIFF");
  EXPECT_EQ(empty.substr(4, 4), std::string("\x28\0\0\0", 4));
  EXPECT_EQ(empty.substr(44, 4), std::string(4, '\0'));

  ASSERT_EQ(encodeWav(voicetest::wavBytes(voicetest::pcmBytes(voicetest::speechLike(1600)))), 10);
  const std::string amr = readFile(dir_ / "out.amr");
  // Cutting 7 bytes leaves 13 of the last frame's 20, so 9 whole frames remain.
  writeFile(dir_ / "cut.amr", amr.substr(0, amr.size() - 7));
  EXPECT_EQ(decode_amr_file_to_wav(path("cut.amr").c_str(), path("cut.wav").c_str()), 9);
  const std::string wav = readFile(dir_ / "cut.wav");
  ASSERT_EQ(wav.size(), 48u + 9 * 320u);
  EXPECT_EQ(wav.substr(4, 4), std::string("\x68\x0b\0\0", 4));   // 9 * 320 + 40
  EXPECT_EQ(wav.substr(44, 4), std::string("\x40\x0b\0\0", 4));  // 9 * 320
}

// A damaged frame header does not silence the clip: padding bits are
// ignored, and after a header of a reserved type decoding picks up again at
// the next frame of the clip's kind. A header turned into another valid
// kind misreads a frame or two before that.
TEST_F(VoiceCodecTest, ACorruptedFrameHeaderLosesAtMostItsFrame) {
  ASSERT_EQ(encodeWav(voicetest::wavBytes(voicetest::pcmBytes(voicetest::speechLike(1600)))), 10);
  const std::string amr = readFile(dir_ / "out.amr");
  // The frame type sits in bits 3 to 6 of the header: (0x64 >> 3) & 15 = 12. Types 0 and 15 stand
  // for shorter frames than type 4, so the reader lands among the speech bytes of the damaged
  // frame and may misread them, hence the lower minimum.
  struct Case {
    unsigned char header;
    int atLeast;
  } cases[] = {{0x25 /* padding set */, 10}, {0x64 /* type 12 */, 9}, {0x84 /* type 0, padding set */, 8},
               {0xFF /* no data, padding set */, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.header));
    std::string broken = amr;
    // 6 + 20 * 4 = 86 is the header byte of the fifth frame, so good frames lie on both sides of
    // the damage.
    broken[6 + 20 * 4] = static_cast<char>(c.header);
    writeFile(dir_ / "broken.amr", broken);
    writeFile(dir_ / "broken.wav", "previous clip");
    const int frames = decode_amr_file_to_wav(path("broken.amr").c_str(), path("broken.wav").c_str());
    // A lower bound, since misread bytes can also decode as extra frames; the file size below must
    // still agree with whatever count was returned.
    EXPECT_GE(frames, c.atLeast);
    ASSERT_TRUE(fs::exists(dir_ / "broken.wav"));
    EXPECT_EQ(fs::file_size(dir_ / "broken.wav"), 48u + 320u * static_cast<unsigned>(frames));
  }
  // A file of nothing but damage still gives nothing to play.
  writeFile(dir_ / "noise.amr", std::string("#!AMR\n") + std::string(200, '\x64'));
  writeFile(dir_ / "noise.wav", "previous clip");
  // Each byte after the magic reads as a header of type 12, so there is no frame at which decoding
  // could pick up again.
  EXPECT_EQ(decode_amr_file_to_wav(path("noise.amr").c_str(), path("noise.wav").c_str()), 0);
}

TEST_F(VoiceCodecTest, DecodesMixedModesAndDtxFromAnotherEncoder) {
  ASSERT_TRUE(voicetest::haveTool("sox")) << "scripts/setup.sh installs sox";
  writeFile(dir_ / "talk.wav",
            voicetest::wavBytes(voicetest::pcmBytes(voicetest::speechLike(4000, 7))));
  int status = 0;
  // Speech followed by silence, encoded with DTX (sox's AMR-NB writer uses
  // it) at 12.2 and at 4.75 kbit/s; the two streams are joined.
  voicetest::run("cd '" + dir_.str() +
                     "' && sox talk.wav pad.wav pad 0 0.5 && "
                     "sox pad.wav -t amr-nb -C 7 hi.amr && sox pad.wav -t amr-nb -C 0 lo.amr",
                 &status);
  ASSERT_EQ(status, 0);
  // The second stream loses its 6-byte magic, which belongs only at the front of a file; left in,
  // it would be read as frames.
  const std::string joined = readFile(dir_ / "hi.amr") + readFile(dir_ / "lo.amr").substr(6);
  writeFile(dir_ / "mixed.amr", joined);
  const std::vector<int> types = voicetest::amrFrameTypes(joined);
  std::set<int> kinds(types.begin(), types.end());
  // Makes sure the input really mixes both speech rates (7 and 0), comfort noise (8) and frames
  // without data (15); otherwise the checks below would prove little.
  ASSERT_TRUE(kinds.count(7) && kinds.count(0) && kinds.count(8) && kinds.count(15));

  const int frames = decode_amr_file_to_wav(path("mixed.amr").c_str(), path("mixed.wav").c_str());
  // Frames without speech count too and give 160 samples each, so pauses keep their length.
  EXPECT_EQ(frames, static_cast<int>(types.size()));
  EXPECT_EQ(fs::file_size(dir_ / "mixed.wav"), 48u + 320u * types.size());
  EXPECT_EQ(soxi("-s", "mixed.wav"), std::to_string(160 * types.size()));
}

// Appends the clip to a WAV file in pieces of random size, moving the data
// size in the header on after each piece, the way the recorder does.
void growWav(const fs::path& file, const std::string& pcm, uint32_t seed,
             const std::function<void()>& after_header) {
  const std::string header = voicetest::wavBytes("");
  std::ofstream out(file, std::ios::binary);
  out.write(header.data(), static_cast<std::streamsize>(header.size()));
  // The header has to be in the file before the callback starts a reader on it. It declares a data
  // size of 0 at this point.
  out.flush();
  after_header();
  std::mt19937 rng(seed);
  size_t written = 0;
  while (written < pcm.size()) {
    // Pieces run from 1 to 700 bytes, so they end in the middle of samples and frames, and the
    // reader has to wait for the rest.
    const size_t piece = std::min<size_t>(pcm.size() - written, 1 + rng() % 700);
    out.seekp(0, std::ios::end);
    out.write(pcm.data() + written, static_cast<std::streamsize>(piece));
    written += piece;
    // The samples are flushed before the size is moved on, so the header never declares bytes that
    // are not yet in the file.
    out.flush();
    const auto size = static_cast<uint32_t>(written);
    const char le[4] = {static_cast<char>(size), static_cast<char>(size >> 8),
                        static_cast<char>(size >> 16), static_cast<char>(size >> 24)};
    // In this 44-byte header the data size is at offset 40. Writing it moves the position, which
    // is why each pass seeks back to the end first.
    out.seekp(40);
    out.write(le, 4);
    out.flush();
    // Pausing after about a third of the pieces lets the reader catch up at some points and fall
    // behind at others.
    if (rng() % 3 == 0) std::this_thread::sleep_for(std::chrono::microseconds(300));
  }
}

TEST_F(VoiceCodecTest, FollowingAGrowingFileGivesTheFramesOfTheFinishedFile) {
  // 8077 samples are 50 frames and 77 samples over, so the end of the recording also leaves a
  // partial frame to drop.
  const std::string pcm = voicetest::pcmBytes(voicetest::speechLike(8000 + 77, 3));
  writeFile(dir_ / "done.wav", voicetest::wavBytes(pcm));
  ASSERT_EQ(VoiceConverter::wavToAmrAmrSavePath(path("done.wav"), path("done.amr")), 50);
  const std::string expected = readFile(dir_ / "done.amr");

  for (uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    // The status must be on before the encoder starts; otherwise it would take the file, still
    // just a header, for a finished empty clip.
    VoiceConverter::setRecordStatus(true);
    std::atomic<int> frames{-1};
    testsupport::TestThread encoder;
    growWav(dir_ / "live.wav", pcm, seed, [&] {
      encoder = testsupport::TestThread("follows the growing file", [&] {
        frames = VoiceConverter::wavToAmrAmrSavePath(path("live.wav"), path("live.amr"));
      });
      // Clearing the status is what ends the following, so it is also the way to release a blocked
      // encoder.
      encoder.unblockWith([] { VoiceConverter::setRecordStatus(false); });
    });
    // Cleared only after the last piece and size are written; earlier, the encoder could stop
    // short of 50 frames. The join then comes before the count and the file are read.
    VoiceConverter::setRecordStatus(false);
    encoder.join();
    EXPECT_EQ(frames, 50);
    EXPECT_TRUE(readFile(dir_ / "live.amr") == expected);
  }
}

}  // namespace
