/*
 * Drives the voice recorder with a simulated microphone and stepped time, and checks its log
 * lines, callbacks, files and levels. A test chooses a sound source, starts a recorder, lets time
 * pass with runFor and reads the WAV file back; stopping takes effect only after a further 100 ms.
 * Some tests also follow the shared recording flag, which is set after the start and cleared when
 * a recording ends, and which the encoder running beside the recorder depends on. The last tests
 * cover the generated time stems and the cleaning of file names.
 */
#include "FileAssistant/cl_audio_recorder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "FileAssistant/file_names.h"
#include "FileAssistant/recorder_fixture.h"
#include "support/bounded_wait.h"
#include "FileAssistant/voice_converter.h"
#include "FileAssistant/voice_fixtures.h"
#include "platform/wav_file.h"

namespace fs = std::filesystem;
using platform::AudioSession;
using testsupport::readFile;

namespace {

class RecorderTest : public voicetest::AudioFixture {
 protected:
  // Where a recording goes when recorderingPath has not been set.
  fs::path defaultFile() const { return CL_AudioRecorder::recordersFolder() / "recordAudio.wav"; }
  // Returns only the sample bytes, so checks are independent of the header. A file that cannot be
  // read as WAV yields a text instead, which then fails the comparison with the expected samples
  // or size.
  std::string samplesOf(const fs::path& wav) {
    auto info = platform::readWavInfo(wav);
    if (!info) return "not a WAV file";
    return readFile(wav).substr(info->data_offset, info->data_size);
  }
};

// The category is checked before the hardware, and each refusal has its own message. A refused
// start leaves nothing behind: no inner recorder, no file and no callback.
TEST_F(RecorderTest, StartIsRefusedWithoutARecordingCategoryOrInput) {
  struct Case {
    const char* category;
    bool input;
    const char* message;
  };
  const Case cases[] = {
      {AudioSession::kCategoryPlayback, true, "AudioSession  not allowed to record."},
      {AudioSession::kCategorySoloAmbient, true, "AudioSession  not allowed to record."},
      {AudioSession::kCategoryPlayAndRecord, false, "Audio input hardware not available."},
      {AudioSession::kCategoryRecord, false, "Audio input hardware not available."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.category);
    AudioSession::sharedInstance().setCategory(c.category);
    AudioSession::sharedInstance().setInputAvailable(c.input);
    console_.clear();
    // One counter for all three blocks, since after a refused start none of them may run.
    int calls = 0;
    auto recorder =
        CL_AudioRecorder::initWithFinishRecordingBlockEncodeErrorRecordingBlockReceivedRecordingBlock(
            [&](CL_AudioRecorder*, bool) { ++calls; },
            [&](CL_AudioRecorder*, const std::string&) { ++calls; },
            [&](CL_AudioRecorder*, float, float, float) { ++calls; });
    EXPECT_FALSE(recorder->startRecord());
    EXPECT_EQ(console_, std::vector<std::string>{c.message});
    EXPECT_EQ(recorder->audioRecorder(), nullptr);
    // Longer than three level intervals, so a timer started by mistake would have fired.
    runFor(300);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(fs::exists(defaultFile()));
  }
  // Play-and-record is not required: with an input present, the plain record category is enough.
  AudioSession::sharedInstance().setInputAvailable(true);
  AudioSession::sharedInstance().setCategory(AudioSession::kCategoryRecord);
  auto recorder = CL_AudioRecorder::init();
  EXPECT_TRUE(recorder->startRecord());
  recorder->stopRecord();
}

TEST_F(RecorderTest, RecordsTheMicrophoneUntilTheDelayedStop) {
  // 20000 samples are 2.5 s at 8000 per second, more than the test records, so the source does not
  // run dry.
  const auto speech = voicetest::speechLike(20000);
  platform::Microphone::setSource(std::make_shared<platform::BufferAudioSource>(speech));
  auto recorder = CL_AudioRecorder::init();  // no blocks: records and stops all the same
  ASSERT_TRUE(recorder->startRecord());
  EXPECT_EQ(fs::file_size(defaultFile()), 44u);  // the header is there at once
  EXPECT_FALSE(recorder->startRecord());
  EXPECT_TRUE(logged("AVAudioRecorder  already in recording."));

  runFor(500);
  // Half a second is 4000 samples of two bytes. The file grows during the recording, which the
  // live encoding further down relies on.
  EXPECT_EQ(samplesOf(defaultFile()).size(), 8000u);  // growing: half a second so far
  recorder->stopRecord();
  // One millisecond short of the delay: the recorder still runs, and the step of 1 ms further down
  // ends it.
  runFor(99);
  EXPECT_TRUE(recorder->audioRecorder()->isRecording());
  EXPECT_FALSE(recorder->startRecord());  // a pending stop does not free the recorder
  runFor(1);
  EXPECT_FALSE(recorder->audioRecorder()->isRecording());
  EXPECT_FALSE(AudioSession::sharedInstance().isActive());

  // 0.6 s of the microphone, sample for sample.
  std::vector<int16_t> first(speech.begin(), speech.begin() + 4800);
  EXPECT_TRUE(samplesOf(defaultFile()) == voicetest::pcmBytes(first));

  console_.clear();
  // Made active again so that the check at the end can tell whether a stop without a recording
  // switches the session off. It must only log.
  AudioSession::sharedInstance().setActive(true);
  recorder->stopRecord();
  runFor(100);
  EXPECT_EQ(console_, std::vector<std::string>{"AVAudioRecorder  in  not in recording."});
  EXPECT_TRUE(AudioSession::sharedInstance().isActive());
}

TEST_F(RecorderTest, LevelsTickEveryTenthOfASecond) {
  // A full-scale sine has peak 1 and a root mean square of the square root of one half, about
  // 0.707, which are the two levels expected below. They are linear values, not decibels.
  platform::Microphone::setSource(std::make_shared<platform::ToneAudioSource>(440, 1.0));
  std::vector<std::array<float, 3>> ticks;
  auto recorder =
      CL_AudioRecorder::initWithFinishRecordingBlockEncodeErrorRecordingBlockReceivedRecordingBlock(
          nullptr, nullptr, [&](CL_AudioRecorder*, float peak, float average, float time) {
            ticks.push_back({peak, average, time});
          });
  ASSERT_TRUE(recorder->startRecord());
  runFor(1000);
  ASSERT_EQ(ticks.size(), 10u);
  for (size_t i = 0; i < ticks.size(); ++i) {
    EXPECT_NEAR(ticks[i][0], 1.0f, 1e-3);
    EXPECT_NEAR(ticks[i][1], std::sqrt(0.5f), 1e-2);
    // The third value is the recorded time: 0.1 s at the first tick, 1.0 s at the tenth.
    EXPECT_NEAR(ticks[i][2], 0.1f * static_cast<float>(i + 1), 1e-4);
  }
  recorder->stopRecord();
  runFor(100);
  runFor(500);
  EXPECT_EQ(ticks.size(), 11u);  // the tick inside the stop delay, then none

  // Silence gives levels near zero; without a block the meters are not read.
  platform::Microphone::setSource(nullptr);
  ticks.clear();
  ASSERT_TRUE(recorder->startRecord());
  runFor(200);
  ASSERT_EQ(ticks.size(), 2u);
  EXPECT_LT(ticks[0][0], 1e-6);
  // Dropping the blocks in mid-recording ends the ticks but not the recording.
  recorder->cleanAllBlocks();
  platform::Microphone::setSource(std::make_shared<platform::ToneAudioSource>(440, 1.0));
  runFor(300);
  EXPECT_EQ(ticks.size(), 2u);
  // The loud tone has been playing for 300 ms, yet the meter still shows the earlier silence, so
  // it was not refreshed after the blocks were removed.
  EXPECT_LT(recorder->audioRecorder()->peakPowerForChannel(0), -100.0f);
  recorder->stopRecord();
}

TEST_F(RecorderTest, ADurationEndsTheClipAndTheFinishClearsTheRecordingFlag) {
  std::vector<bool> finished;
  auto recorder =
      CL_AudioRecorder::initWithFinishRecordingBlockEncodeErrorRecordingBlockReceivedRecordingBlock(
          [&](CL_AudioRecorder*, bool ok) { finished.push_back(ok); }, nullptr, nullptr);
  recorder->recorderingPath = "clip.wav";  // a bare name lands in the folder
  ASSERT_TRUE(recorder->startRecordForDuration(0.3));
  // Set after the start, as the flag has to be up for the finish to be seen clearing it.
  VoiceConverter::setRecordStatus(true);
  runFor(299);
  EXPECT_TRUE(finished.empty());
  EXPECT_TRUE(fileassistant::recordStatus());
  runFor(1);
  EXPECT_EQ(finished, std::vector<bool>{true});
  EXPECT_FALSE(fileassistant::recordStatus());
  // 0.3 s at 8000 samples per second and two bytes each gives 4800 bytes.
  EXPECT_EQ(samplesOf(CL_AudioRecorder::recordersFolder() / "clip.wav").size(), 4800u);

  // Under a thousandth of a second means no limit.
  ASSERT_TRUE(recorder->startRecordForDuration(0.0005));
  runFor(2000);
  EXPECT_TRUE(recorder->audioRecorder()->isRecording());
  recorder->stopRecord();
  runFor(100);
  // The finish block runs for a stop by hand just as it does for a clip that reaches its duration.
  EXPECT_EQ(finished.size(), 2u);
}

TEST_F(RecorderTest, StopAndDeleteRemovesTheFileOnce) {
  auto recorder = CL_AudioRecorder::init();
  recorder->recorderingPath = (home_.path() / "clip.wav").string();
  ASSERT_TRUE(recorder->startRecord());
  runFor(200);
  recorder->stopAndDeleteRecord();
  runFor(100);
  EXPECT_FALSE(recorder->audioRecorder()->isRecording());
  EXPECT_TRUE(recorder->deletedRecording());
  EXPECT_FALSE(fs::exists(home_.path() / "clip.wav"));

  // A different file now has the old name. Asking for deletion again must leave it alone, because
  // the recorder has already deleted its own clip.
  testsupport::writeFile(home_.path() / "clip.wav", "another file now");
  recorder->stopAndDeleteAllRecords();
  runFor(100);
  EXPECT_TRUE(fs::exists(home_.path() / "clip.wav"));
}

TEST_F(RecorderTest, AnInputFailureReachesTheErrorBlock) {
  // Delivers 800 samples, 0.1 s, and then fails, well inside the 300 ms that pass below.
  platform::Microphone::setSource(
      std::make_shared<platform::FailingAudioSource>(std::vector<int16_t>(800, 100)));
  std::vector<std::string> errors;
  auto recorder =
      CL_AudioRecorder::initWithFinishRecordingBlockEncodeErrorRecordingBlockReceivedRecordingBlock(
          nullptr, [&](CL_AudioRecorder*, const std::string& e) { errors.push_back(e); }, nullptr);
  ASSERT_TRUE(recorder->startRecord());
  VoiceConverter::setRecordStatus(true);
  runFor(300);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_FALSE(recorder->audioRecorder()->isRecording());
  // The flag must fall on a failure too, or code waiting for the end of the recording would go on
  // waiting.
  EXPECT_FALSE(fileassistant::recordStatus());
}

// The encoder reads the WAV file on its own thread while the recorder is still appending to it.
// The result has to match, byte for byte, an encoding made from the finished file.
TEST_F(RecorderTest, AClipEncodedWhileRecordedEqualsTheFinishedClipEncoded) {
  platform::Microphone::setSource(
      std::make_shared<platform::BufferAudioSource>(voicetest::speechLike(12000, 5)));
  auto recorder = CL_AudioRecorder::init();
  const fs::path wav = CL_AudioRecorder::newRecordingPath();
  recorder->recorderingPath = wav.string();
  const std::string amr = (home_.path() / "live.amr").string();
  ASSERT_TRUE(recorder->startRecord());
  // Raised before the encoder thread starts, so that it takes the short file as one still growing
  // and not as a finished clip.
  VoiceConverter::setRecordStatus(true);
  std::atomic<int> frames{-1};
  testsupport::TestThread encoder("encodes the clip while it is recorded",
                                  [&] { frames = VoiceConverter::wavToAmrAmrSavePath(wav.string(), amr); });
  // Gives the thread a way out if the test ends early: with the flag down the encoder stops
  // waiting for more samples.
  encoder.unblockWith([] { VoiceConverter::setRecordStatus(false); });
  for (int i = 0; i < 50; ++i) {
    runFor(20);
    std::this_thread::yield();
  }
  recorder->stopRecord();  // the last 0.1 s is recorded after the user lets go
  runFor(100);
  encoder.join();
  // 50 steps of 20 ms and the delay of 100 ms make 1.1 s. An AMR frame covers 20 ms, so that is 55
  // frames. The value is read after the join, when the thread has written it.
  EXPECT_EQ(frames, 55);

  const std::string after = (home_.path() / "after.amr").string();
  EXPECT_EQ(VoiceConverter::wavToAmrAmrSavePath(wav.string(), after), 55);
  EXPECT_TRUE(readFile(amr) == readFile(after));
}

// Destroying the recorder has to finish the file and clear the flag without a stop call: 0.2 s
// leaves 1600 samples, 3200 bytes.
TEST_F(RecorderTest, DroppingARecordingRecorderCompletesItsClip) {
  auto recorder = CL_AudioRecorder::init();
  ASSERT_TRUE(recorder->startRecord());
  VoiceConverter::setRecordStatus(true);
  runFor(200);
  recorder.reset();
  EXPECT_FALSE(fileassistant::recordStatus());
  EXPECT_EQ(samplesOf(defaultFile()).size(), 3200u);
}

TEST(CLAudioRecorderTest, SettingsAndUuids) {
  const nlohmann::json settings = CL_AudioRecorder::recordingSettings();
  EXPECT_EQ(settings["AVSampleRateKey"], 8000.0);
  EXPECT_EQ(settings["AVFormatIDKey"], "lpcm");
  EXPECT_EQ(settings["AVLinearPCMBitDepthKey"], 16);
  EXPECT_EQ(settings["AVNumberOfChannelsKey"], 1);
  const std::string a = CL_AudioRecorder::stringWithUUID();
  const std::string b = CL_AudioRecorder::stringWithUUID();
  EXPECT_NE(a, b);
  ASSERT_EQ(a.size(), 36u);
  for (size_t i : {8u, 13u, 18u, 23u}) EXPECT_EQ(a[i], '-');
  // A random UUID carries its version, 4, at this place, and one of 8, 9, A or B at position 19.
  // The letters are expected in upper case.
  EXPECT_EQ(a[14], '4');
  EXPECT_TRUE(std::string("89AB").find(a[19]) != std::string::npos);
}

TEST(FileNamesTest, TimeStemsDoNotCollideWithinASecond) {
  // The clock is set in milliseconds and the stem uses whole seconds, so the 123 is cut off.
  platform::ScopedManualClock clock(1767225700123LL);
  EXPECT_EQ(fileassistant::nextTimeStem(), "1767225700");
  EXPECT_EQ(fileassistant::nextTimeStem(), "1767225700_1");
  // The function passed in tells which stems are already in use. The next in turn would be _2,
  // which it reports as taken, so the counter moves on to _3.
  EXPECT_EQ(fileassistant::nextTimeStem([](const std::string& s) { return s == "1767225700_2"; }),
            "1767225700_3");
  // A new second starts again without a suffix.
  clock->advance(std::chrono::seconds(1));
  EXPECT_EQ(fileassistant::nextTimeStem(), "1767225701");
}

TEST(FileNamesTest, SanitiserKeepsOneNameComponent) {
  // Slashes, backslashes and control characters become underscores, while dots stay unless the
  // whole name is "..". An empty name also gets an underscore, so the result can be used as a file
  // name. The length 4 keeps the zero byte in the input.
  const std::pair<std::string, std::string> cases[] = {
      {"1767225600.wav", "1767225600.wav"},
      {"../../etc/passwd", ".._.._etc_passwd"},
      {"a\\b", "a_b"},
      {"..", "_"},
      {"", "_"},
      {std::string("x\0y\n", 4), "x_y_"},
      {"语音.amr", "语音.amr"},
      {"a\xff\xe8.amr", "a\xef\xbf\xbd\xef\xbf\xbd.amr"},  // ill-formed bytes become U+FFFD
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(fileassistant::sanitizeFileName(in), out);
  // 254 letters and a character of three bytes make 257 bytes. The cut removes the whole character
  // instead of leaving part of it, which would be ill-formed.
  const std::string long_name = std::string(254, 'a') + "语";
  const std::string cut = fileassistant::sanitizeFileName(long_name);
  EXPECT_EQ(cut, std::string(254, 'a'));
}

}  // namespace
