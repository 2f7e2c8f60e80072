/*
 * Takes the audio classes from WAV files on disk up to the recorder, the session and the file
 * player, working on real files in temporary directories. Clips made with WavWriter feed the
 * source and player tests, so a wrong header or sample there would show in them as well. The
 * recording and playing tests hold a manual clock and advance it by running the main loop for a
 * set time, which makes lengths and file sizes exact. Permission answers and route changes arrive
 * through the main loop, so those tests run it until idle before they check.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "platform/audio_player.h"
#include "platform/audio_recorder.h"
#include "platform/audio_session.h"
#include "platform/audio_source.h"
#include "platform/notification_center.h"
#include "platform/run_loop.h"
#include "platform/wav_file.h"
#include "support/test_support.h"

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::writeFile;

TEST(WavWriterTest, HeaderMatchesTheSamplesAfterEveryAppend) {
  testsupport::TempDir dir;
  platform::WavWriter writer;
  ASSERT_TRUE(writer.open(dir / "a.wav", 8000));
  // The file is read back while the writer is still open, so the header must be right after each
  // append, the empty one included. The sizes add up to 4160 samples.
  for (size_t n : {0u, 1u, 159u, 4000u}) {
    std::vector<int16_t> samples(n, -2);
    ASSERT_TRUE(writer.append(samples.data(), samples.size()));
    auto info = platform::readWavInfo(dir / "a.wav");
    ASSERT_TRUE(info);
    // The header takes 44 bytes and each sample two: after the appends of 0 and 1 samples the file
    // has 46 bytes and the data size is 2.
    EXPECT_EQ(info->data_size, fs::file_size(dir / "a.wav") - 44);
    EXPECT_EQ(info->format_tag, 1);
    EXPECT_EQ(info->channels, 1);
    EXPECT_EQ(info->sample_rate, 8000);
    EXPECT_EQ(info->bits_per_sample, 16);
  }
  EXPECT_EQ(writer.samplesWritten(), 4160u);
  EXPECT_TRUE(writer.close());
  // A sample of -2 is 0xFFFE, stored with its low byte first as fe ff.
  EXPECT_EQ(readFile(dir / "a.wav").substr(44, 2), std::string("\xfe\xff", 2));
}

TEST(AudioFileSourceTest, ReadsWavAndRawFilesAndRefusesOtherLayouts) {
  testsupport::TempDir dir;
  platform::WavWriter writer;
  const std::vector<int16_t> samples = {1, -1, 300, -300};
  ASSERT_TRUE(writer.open(dir / "m.wav", 8000));
  ASSERT_TRUE(writer.append(samples.data(), samples.size()));
  writer.close();
  // Cutting off the 44 header bytes leaves the bare samples, so both files must give the same four
  // values.
  writeFile(dir / "m.raw", readFile(dir / "m.wav").substr(44));

  for (const char* name : {"m.wav", "m.raw"}) {
    SCOPED_TRACE(name);
    auto source = platform::openAudioFileSource(dir / name);
    ASSERT_TRUE(source);
    // The buffer has more room than the clip has samples: read() returns the number of samples, 4
    // and not 8 bytes, and then 0 at the end.
    std::vector<int16_t> out(10, 7);
    EXPECT_EQ(source->read(out.data(), out.size()), 4);
    EXPECT_EQ(std::vector<int16_t>(out.begin(), out.begin() + 4), samples);
    EXPECT_EQ(source->read(out.data(), out.size()), 0);
  }
  std::string stereo = readFile(dir / "m.wav");
  // Byte 22 is the low byte of the channel count in a WAV header, so this one change turns the
  // mono file into a stereo one.
  stereo[22] = 2;
  writeFile(dir / "s.wav", stereo);
  std::string error;
  EXPECT_FALSE(platform::openAudioFileSource(dir / "s.wav", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(platform::openAudioFileSource(dir / "missing.wav"));
}

TEST(AudioRecorderTest, TakesOnlyMonoSixteenBitPcmAt8000Hz) {
  testsupport::TempDir dir;
  const nlohmann::json good = {{"AVSampleRateKey", 8000.0},
                               {"AVFormatIDKey", "lpcm"},
                               {"AVLinearPCMBitDepthKey", 16},
                               {"AVNumberOfChannelsKey", 1}};
  std::string error;
  EXPECT_TRUE(platform::AudioRecorder::create(dir / "a.wav", good, &error));
  for (auto [key, value] : std::vector<std::pair<std::string, nlohmann::json>>{
           {"AVSampleRateKey", 44100.0},
           {"AVFormatIDKey", "aac "},
           {"AVLinearPCMBitDepthKey", 24},
           {"AVNumberOfChannelsKey", 2}}) {
    // Each case spoils one key in a fresh copy of the good settings, so a refusal can only come
    // from that key.
    nlohmann::json bad = good;
    bad[key] = value;
    EXPECT_FALSE(platform::AudioRecorder::create(dir / "a.wav", bad, &error)) << key;
  }
  // A file that cannot be created fails at prepare time.
  auto recorder = platform::AudioRecorder::create(dir / "no" / "a.wav", good, &error);
  ASSERT_TRUE(recorder);
  // The folder "no" does not exist. create() checks the settings and still succeeds; opening the
  // file is what fails, and record() fails with it.
  EXPECT_FALSE(recorder->prepareToRecord());
  EXPECT_FALSE(recorder->record());
}

TEST(AudioRecorderTest, RecordsInRealTimeOnTheClock) {
  platform::ScopedManualClock clock;
  testsupport::TempDir dir;
  platform::Microphone::setSource(std::make_shared<platform::ToneAudioSource>(1000, 0.5));
  auto recorder = platform::AudioRecorder::create(dir / "t.wav", nlohmann::json::object(), nullptr);
  ASSERT_TRUE(recorder);
  ASSERT_TRUE(recorder->recordForDuration(0.25));
  platform::RunLoop::main().runFor(std::chrono::milliseconds(100));
  EXPECT_DOUBLE_EQ(recorder->currentTime(), 0.1);
  // 0.1 s at 8000 samples of two bytes is 1600 bytes after the header, already on disk while the
  // recording goes on. The empty settings above thus give the same layout as the full ones.
  EXPECT_EQ(fs::file_size(dir / "t.wav"), 44u + 1600u);
  platform::RunLoop::main().runFor(std::chrono::seconds(1));
  EXPECT_FALSE(recorder->isRecording());
  // The loop ran 1.1 s in all, yet the recording ended at its 0.25 s: 0.25 * 8000 * 2 = 4000
  // bytes.
  EXPECT_EQ(fs::file_size(dir / "t.wav"), 44u + 4000u);
  EXPECT_TRUE(recorder->deleteRecording());
  EXPECT_FALSE(fs::exists(dir / "t.wav"));
  // The microphone source is shared by the process, so it is cleared for the tests that follow.
  platform::Microphone::setSource(nullptr);
}

TEST(AudioSessionTest, KnowsItsCategoriesAndInput) {
  platform::AudioSession session;
  EXPECT_FALSE(session.categoryAllowsRecording());
  EXPECT_FALSE(session.setCategory("AVAudioSessionCategoryNope"));
  EXPECT_TRUE(session.setCategory(platform::AudioSession::kCategoryRecord));
  EXPECT_TRUE(session.categoryAllowsRecording());
  session.setInputAvailable(false);
  EXPECT_FALSE(session.inputIsAvailable());
  session.setActive(true);
  session.setActive(true);
  session.setActive(false);
  // Only real changes count: off to on, then on to off. The second setActive(true) adds nothing.
  EXPECT_EQ(session.activationChanges(), 2);
}

// The user is asked once; the answer comes on the main loop and is kept.
TEST(AudioSessionTest, TheRightToRecordIsAskedOnceAndAnsweredLater) {
  using Permission = platform::AudioSession::RecordPermission;
  struct Case {
    bool userGrants;
    Permission kept;
  } cases[] = {{true, Permission::Granted}, {false, Permission::Denied}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.userGrants);
    platform::AudioSession session;
    // The first argument is the right as it stands now, the second the answer the user will give
    // when asked.
    session.setRecordPermission(Permission::Undetermined, c.userGrants);
    std::vector<bool> answers;
    session.requestRecordPermission([&](bool granted) { answers.push_back(granted); });
    EXPECT_TRUE(answers.empty());  // never inside the call
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(answers, std::vector<bool>{c.userGrants});
    EXPECT_EQ(session.recordPermission(), c.kept);
    // The user is not asked again: a later change of mind in the stand-in's
    // request answer does not reach an answered right.
    session.setRecordPermission(c.kept, !c.userGrants);
    session.requestRecordPermission([&](bool granted) { answers.push_back(granted); });
    platform::RunLoop::main().runUntilIdle();
    // The second answer repeats the kept right: in the granted case it is true again, although the
    // user would now say no.
    EXPECT_EQ(answers, (std::vector<bool>{c.userGrants, c.userGrants}));
    session.reset();
    EXPECT_EQ(session.recordPermission(), Permission::Undetermined);
  }
}

TEST(AudioSessionTest, PluggingHeadphonesChangesTheRouteAndTellsWhy) {
  platform::AudioSession session;
  std::vector<int> reasons;
  auto& center = platform::NotificationCenter::defaultCenter();
  // The address of the vector serves as the observer's identity, and removeObserver() below needs
  // the same one. A notice without a reason would be recorded as -1.
  center.addObserver(&reasons, platform::AudioSession::kRouteChangeNotification,
                     [&](const platform::Notification& n) {
                       reasons.push_back(n.userInfo.value(platform::AudioSession::kRouteChangeReasonKey, -1));
                     });
  EXPECT_EQ(session.routeName(), platform::AudioSession::kRouteSpeaker);
  session.plugHeadphones(true);
  session.plugHeadphones(true);  // already in: no change
  EXPECT_EQ(session.routeName(), platform::AudioSession::kRouteHeadphone);
  session.plugHeadphones(false);
  EXPECT_EQ(session.routeName(), platform::AudioSession::kRouteSpeaker);
  platform::RunLoop::main().runUntilIdle();  // changes are told on the main loop
  // Removed only after the loop has delivered the notices, and before the changes below, which
  // would otherwise add to the list. The callback refers to local variables, so it must not
  // outlive the test.
  center.removeObserver(&reasons);
  EXPECT_EQ(reasons, (std::vector<int>{platform::AudioSession::kRouteChangeReasonNewDeviceAvailable,
                                       platform::AudioSession::kRouteChangeReasonOldDeviceUnavailable}));
  session.plugHeadphones(true);
  session.reset();
  EXPECT_EQ(session.routeName(), platform::AudioSession::kRouteSpeaker);
  // Delivers what the last plug and the reset may have left waiting, so that it does not run in a
  // later test.
  platform::RunLoop::main().runUntilIdle();
}

namespace {
// Writes down each call in order, so comparing the whole list also catches an end that is told
// twice or both ways.
struct FileEnds : platform::AudioFilePlayerDelegate {
  std::vector<std::string> heard;
  void audioPlayerDidFinishPlaying(platform::AudioFilePlayer&, bool ok) override {
    heard.push_back(ok ? "finished" : "finished badly");
  }
  void audioPlayerDecodeErrorDidOccur(platform::AudioFilePlayer&, const std::string&) override {
    heard.push_back("decode error");
  }
};
}  // namespace

// The file player plays a clip once on the clock and says how it ended: to
// its end, cut while it played, or stopped (no word); it is never made on
// a file that is no PCM WAV.
TEST(AudioFilePlayerTest, TellsItsDelegateHowTheClipEnded) {
  platform::ScopedManualClock clock;
  testsupport::TempDir dir;
  const fs::path wav = dir / "clip.wav";
  auto writeClip = [&] {
    platform::WavWriter w;
    ASSERT_TRUE(w.open(wav, 8000));
    std::vector<int16_t> samples(8000, 100);  // one second
    ASSERT_TRUE(w.append(samples.data(), samples.size()));
    ASSERT_TRUE(w.close());
  };
  enum class Then { Nothing, Cut, Stop };
  struct Case {
    Then then;
    std::vector<std::string> heard;
  } cases[] = {{Then::Nothing, {"finished"}}, {Then::Cut, {"decode error"}}, {Then::Stop, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.then));
    // Written anew for each case, because the Cut case leaves the file shortened.
    writeClip();
    // Declared before the player and so destroyed after it, as the player holds a pointer to it.
    FileEnds ends;
    auto player = platform::AudioFilePlayer::initWithContentsOfFile(wav);
    ASSERT_TRUE(player);
    EXPECT_DOUBLE_EQ(player->duration(), 1.0);
    player->delegate = &ends;
    ASSERT_TRUE(player->play());
    platform::RunLoop::main().runFor(std::chrono::milliseconds(500));
    EXPECT_TRUE(player->isPlaying());
    EXPECT_TRUE(ends.heard.empty());
    // Leaves 100 bytes, or 50 samples, while play has reached about sample 4000 of 8000, so the
    // rest of the clip is gone when the player goes on.
    if (c.then == Then::Cut) fs::resize_file(wav, 44 + 100);
    if (c.then == Then::Stop) player->stop();
    platform::RunLoop::main().runFor(std::chrono::seconds(1));
    EXPECT_FALSE(player->isPlaying());
    // A stopped clip must leave the list empty even after the loop has run past the clip's natural
    // end.
    EXPECT_EQ(ends.heard, c.heard);
  }
  writeFile(dir / "not.wav", "no sound here");
  std::string error;
  EXPECT_FALSE(platform::AudioFilePlayer::initWithContentsOfFile(dir / "not.wav", &error));
  EXPECT_NE(error.find("not.wav"), std::string::npos);
}
