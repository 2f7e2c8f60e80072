/*
 * Plays generated WAV clips through AudioPlayForIOS6 and checks how playback ends, by a call or on
 * its own. The fixture counts stop notifications in stops_, and runFor moves playback on by
 * milliseconds, so the tests read as timelines of starts, waits and counts. The last test puts a
 * WAV to AMR to WAV round trip in front of the player.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "FileAssistant/amr_to_wav_mothod.h"
#include "FileAssistant/audio_play_for_ios6.h"
#include "FileAssistant/recorder_fixture.h"
#include "FileAssistant/voice_converter.h"
#include "FileAssistant/voice_fixtures.h"
#include "platform/notification_center.h"

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

class PlaybackTest : public voicetest::AudioFixture {
 protected:
  void SetUp() override {
    AudioFixture::SetUp();
    // Registered under this and removed in TearDown, since the callback writes to stops_ and must
    // not outlive the fixture. The notification is expected to carry no object.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, "playbackQueueStopped", [this](const platform::Notification& n) {
          EXPECT_FALSE(n.object.has_value());
          ++stops_;
        });
    gif_ = std::make_shared<platform::ui::ImageView>();
    gif_->animationImages = {std::make_shared<platform::ui::Image>(2, 2),
                             std::make_shared<platform::ui::Image>(2, 2)};
  }
  void TearDown() override {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    AudioFixture::TearDown();
  }

  // A WAV clip of the given length in milliseconds.
  std::string clip(const std::string& name, int millis) {
    const fs::path file = home_.path() / name;
    // 8 samples a millisecond at the default 8000 Hz: 1000 ms is 8000 samples, or 16000 PCM bytes.
    writeFile(file, voicetest::wavBytes(voicetest::pcmBytes(
                        voicetest::speechLike(static_cast<size_t>(millis) * 8))));
    return file.string();
  }

  int stops_ = 0;
  std::shared_ptr<platform::ui::ImageView> gif_;
};

TEST_F(PlaybackTest, StopBeforeAnyPlaybackAnswersNoAndMakesNoPlayer) {
  AudioPlayForIOS6 audio;
  EXPECT_FALSE(audio.stopPlayAudio());
  EXPECT_EQ(audio.player(), nullptr);
  EXPECT_EQ(stops_, 0);
}

TEST_F(PlaybackTest, TheStopNotificationArrivesAtTheEndOfTheClip) {
  AudioPlayForIOS6 audio;
  audio.setAutogif(gif_);
  audio.playAudio(clip("a.wav", 1000));
  ASSERT_TRUE(audio.player());
  EXPECT_TRUE(audio.player()->isRunning());
  EXPECT_TRUE(gif_->animating);
  // 999 ms of a 1000 ms clip must not end it; the next one must, exactly once.
  runFor(999);
  EXPECT_EQ(stops_, 0);
  runFor(1);
  EXPECT_EQ(stops_, 1);
  EXPECT_FALSE(audio.player()->isRunning());
  // The clip has already ended by itself, so there is nothing to stop and no second notification.
  EXPECT_FALSE(audio.stopPlayAudio());

  // Playing again starts from the beginning with the same player.
  const auto player = audio.player();
  audio.playAudio(clip("a.wav", 1000));
  EXPECT_EQ(audio.player(), player);
  runFor(400);
  EXPECT_TRUE(audio.stopPlayAudio());
  EXPECT_EQ(stops_, 2);
  EXPECT_FALSE(gif_->animating);
  // Runs past the 600 ms that were left: a stopped clip must not report its end again.
  runFor(1000);
  EXPECT_EQ(stops_, 2);
}

TEST_F(PlaybackTest, ASecondFileStopsTheFirst) {
  AudioPlayForIOS6 audio;
  audio.setAutogif(gif_);
  audio.playAudio(clip("long.wav", 1000));
  runFor(300);
  audio.playAudio(clip("short.wav", 500));
  EXPECT_EQ(stops_, 1);  // the first clip stopped
  EXPECT_EQ(audio.player()->path(), home_.path() / "short.wav");
  EXPECT_TRUE(audio.player()->isRunning());
  EXPECT_TRUE(gif_->animating);
  // The 500 ms count from the start of the second clip, not from the 300 ms already run.
  runFor(499);
  EXPECT_EQ(stops_, 1);
  runFor(1);
  EXPECT_EQ(stops_, 2);
  runFor(1000);
  EXPECT_EQ(stops_, 2);  // the first clip's end never comes

  // A file that cannot be played stops the clip and leaves nothing playing.
  audio.playAudio(clip("again.wav", 1000));
  writeFile(home_.path() / "broken.wav", "RIFF....WAVEjunk");
  audio.playAudio((home_.path() / "broken.wav").string());
  // The third stop: the running clip is ended although its replacement cannot play.
  EXPECT_EQ(stops_, 3);
  EXPECT_FALSE(audio.player()->isRunning());
  EXPECT_FALSE(gif_->animating);
  EXPECT_FALSE(audio.stopPlayAudio());
}

TEST_F(PlaybackTest, ConversionReplacesTheOldWavAndReportsFailure) {
  const std::string wav = (home_.path() / "amrAudio.wav").string();
  const std::string amr = (home_.path() / "clip.amr").string();
  // AMR frames last 20 ms, so 1000 ms gives 50.
  ASSERT_EQ(VoiceConverter::wavToAmrAmrSavePath(clip("rec.wav", 1000), amr), 50);

  amrToWavMothod converter;
  ASSERT_TRUE(converter.startAMRtoWAVTofile(amr, wav));
  // 50 frames of 160 samples at 2 bytes are 16000; the other 48 bytes are not samples.
  EXPECT_EQ(fs::file_size(wav), 48u + 16000u);
  AudioPlayForIOS6 audio;
  audio.playAudio(wav);
  EXPECT_DOUBLE_EQ(audio.player()->duration(), 1.0);
  runFor(1000);
  EXPECT_EQ(stops_, 1);

  // A clip that is not AMR leaves no WAV behind: the previous clip is gone.
  writeFile(home_.path() / "bad.amr", "not an AMR file");
  EXPECT_FALSE(converter.startAMRtoWAVTofile((home_.path() / "bad.amr").string(), wav));
  EXPECT_FALSE(fs::exists(wav));
  EXPECT_FALSE(converter.startAMRtoWAVTofile((home_.path() / "none.amr").string(), wav));
  writeFile(home_.path() / "empty.amr", "#!AMR\n");
  EXPECT_FALSE(converter.startAMRtoWAVTofile((home_.path() / "empty.amr").string(), wav));
  EXPECT_FALSE(fs::exists(wav));
  // The file at this path is gone by now, so nothing may start.
  audio.playAudio(wav);
  EXPECT_FALSE(audio.player()->isRunning());
}

}  // namespace
