// The recording panel used with a finger on the manual clock: a quick tap,
// the time limit, the delete and play targets, sending a listened clip and
// closing; the clips checked as AMR by their header and frame count.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "FileAssistant/voice_codec.h"
#include "amr_clip.h"
#include "hybrid/record/record_view.h"
#include "platform/audio_source.h"
#include "platform/ui/view_controller.h"
#include "support/screen_fixture.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

struct Handed : RecordViewDelegate {
  std::vector<std::pair<std::optional<std::string>, std::string>> calls;
  void didEndRecordVideoErrMsg(const std::optional<std::string>& path, const std::string& message) override {
    calls.emplace_back(path, message);
  }
};

class RecordPanel : public testsupport::ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    platform::Microphone::setSource(std::make_shared<platform::ToneAudioSource>(440, 0.5));
    page_ = std::make_shared<platform::ui::ViewController>();
    showRoot(page_);
    panel_ = RecordView::loadFromLayout(page_->view()->bounds());
    panel_->delegate = &handed_;
    page_->view()->addSubview(panel_);
    settle();
  }
  void TearDown() override {
    panel_.reset();
    page_.reset();
    platform::Microphone::setSource(nullptr);
    fileassistant::setEncodedFileCloserForTesting(nullptr);
    ScreenFixture::TearDown();
  }
  void hold() { panel_->recordButton->sendActionsForControlEvents(platform::ui::kTouchDown); }
  void release() { panel_->recordButton->sendActionsForControlEvents(platform::ui::kTouchUpInside); }
  bool shown() const { return panel_->superview() != nullptr; }
  void seconds(int n) {
    for (int i = 0; i < n * 10; ++i) advance(100ms);
  }
  // From the record button to the middle of a target.
  bool dragTo(const platform::ui::View& target) {
    const auto from = panel_->recordButton->center(), to = target.center();
    return drag(*panel_->recordButton, to.x - from.x, to.y - from.y);
  }
  std::shared_ptr<platform::ui::ViewController> page_;
  std::shared_ptr<RecordView> panel_;
  Handed handed_;
};

TEST_F(RecordPanel, AQuickTapHandsOverAnAmrClip) {
  EXPECT_NE(screenText().find("按住说话"), std::string::npos);
  ASSERT_TRUE(tap(*panel_->recordButton));
  ASSERT_EQ(handed_.calls.size(), 1u);
  ASSERT_TRUE(handed_.calls[0].first);
  const std::string amr = *handed_.calls[0].first;
  EXPECT_EQ(handed_.calls[0].second, "录音成功");
  EXPECT_EQ(fs::path(amr).extension(), ".amr");
  EXPECT_EQ(fs::path(amr).filename().string().rfind("tempRecord", 0), 0u);
  EXPECT_TRUE(fs::exists(amr));
  EXPECT_FALSE(fs::exists(amr.substr(0, amr.size() - 4) + ".wav"));
  EXPECT_TRUE(recordtest::readAmr(amr).magic);
  EXPECT_FALSE(shown());
}

// A clip that cannot be converted is no success: the WAV stays, no AMR is
// handed over, and the page hears "录音失败".
TEST_F(RecordPanel, AFailedConversionKeepsTheWavAndSaysSo) {
  hold();
  seconds(1);
  const std::string wav = panel_->path;
  ASSERT_FALSE(wav.empty());
  const std::string amr = wav.substr(0, wav.size() - 4) + ".amr";
  fs::create_directories(amr);  // the AMR file cannot be written there
  release();
  ASSERT_EQ(handed_.calls.size(), 1u);
  EXPECT_FALSE(handed_.calls[0].first);
  EXPECT_EQ(handed_.calls[0].second, "录音失败");
  EXPECT_TRUE(fs::is_regular_file(wav)) << "the recording is kept";
  EXPECT_FALSE(shown());
  fs::remove(amr);
}

// A clip whose file fails to close (a disk full at the last write) may be
// cut: the same failure, and no partial AMR stays behind.
TEST_F(RecordPanel, AClipWhoseCloseFailsIsAFailedConversion) {
  fileassistant::setEncodedFileCloserForTesting([](std::FILE* f) {
    std::fclose(f);
    return EOF;
  });
  hold();
  seconds(1);
  const std::string wav = panel_->path;
  ASSERT_FALSE(wav.empty());
  release();
  ASSERT_EQ(handed_.calls.size(), 1u);
  EXPECT_FALSE(handed_.calls[0].first);
  EXPECT_EQ(handed_.calls[0].second, "录音失败");
  EXPECT_TRUE(fs::is_regular_file(wav)) << "the recording is kept";
  EXPECT_FALSE(fs::exists(wav.substr(0, wav.size() - 4) + ".amr"));
}

TEST_F(RecordPanel, TheLimitEndsAHeldClipOnceAfterCountingUp) {
  panel_->setOutTime(5);
  hold();
  EXPECT_EQ(panel_->msgLabel->text, "松手发送");
  EXPECT_EQ(panel_->recordButton->accessibilityLabel, "btn_recording");
  std::vector<std::string> counted;
  for (int i = 1; i <= 5; ++i) {
    seconds(1);
    counted.push_back(panel_->timeLabel->text);
  }
  EXPECT_EQ(counted, (std::vector<std::string>{"1\"", "2\"", "3\"", "4\"", "5\""}));
  EXPECT_TRUE(handed_.calls.empty());
  seconds(1);
  ASSERT_EQ(handed_.calls.size(), 1u);
  seconds(3);
  release();
  EXPECT_EQ(handed_.calls.size(), 1u);
  // Six seconds of 20-millisecond frames.
  auto clip = recordtest::readAmr(*handed_.calls[0].first);
  EXPECT_TRUE(clip.magic);
  EXPECT_TRUE(clip.whole);
  EXPECT_NEAR(clip.frames, 300, 3);
}

TEST_F(RecordPanel, DeleteTargetAndAboveThePanelThrowTheClipAway) {
  for (bool above : {false, true}) {
    SCOPED_TRACE(above ? "above the panel" : "delete target");
    const auto before = panel_->path;
    if (above) {
      ASSERT_TRUE(drag(*panel_->recordButton, 0, -200));
    } else {
      ASSERT_TRUE(dragTo(*panel_->deleteButton));
    }
    EXPECT_NE(panel_->path, before);
    EXPECT_FALSE(fs::exists(panel_->path));
    EXPECT_TRUE(shown());
    EXPECT_TRUE(handed_.calls.empty());
    EXPECT_TRUE(panel_->deleteButton->hidden);
    EXPECT_EQ(panel_->msgLabel->text, "按住说话");
    seconds(1);  // the next clip gets a file of its own second
  }
  ASSERT_TRUE(tap(*panel_->recordButton));
  ASSERT_EQ(handed_.calls.size(), 1u);
}

TEST_F(RecordPanel, ListeningThenSendingHandsOverTheWav) {
  ASSERT_TRUE(dragTo(*panel_->playButton));
  EXPECT_FALSE(panel_->maxPlayButton->hidden);
  EXPECT_FALSE(panel_->sendButton->hidden);
  EXPECT_TRUE(panel_->recordButton->hidden);
  ASSERT_TRUE(tap(*panel_->maxPlayButton));
  EXPECT_EQ(panel_->maxPlayButton->accessibilityLabel, "btn_pause_icon");
  EXPECT_FALSE(panel_->playProgress->hidden);
  seconds(2);
  EXPECT_EQ(panel_->maxPlayButton->accessibilityLabel, "btn_play_icon");
  EXPECT_TRUE(panel_->playProgress->hidden);
  ASSERT_TRUE(tap(*panel_->sendButton));
  ASSERT_EQ(handed_.calls.size(), 1u);
  EXPECT_EQ(fs::path(*handed_.calls[0].first).extension(), ".wav");
  EXPECT_TRUE(fs::exists(*handed_.calls[0].first));
  EXPECT_FALSE(shown());
}

// "重录" while the clip plays: playback ends, and neither its ring nor its
// pause picture stays on the panel.
TEST_F(RecordPanel, RecordingAgainDuringPlaybackLeavesNoPlaybackBehind) {
  ASSERT_TRUE(dragTo(*panel_->playButton));
  ASSERT_TRUE(tap(*panel_->maxPlayButton));
  ASSERT_FALSE(panel_->playProgress->hidden);
  ASSERT_TRUE(tap(*panel_->cancelButton));
  EXPECT_TRUE(panel_->playProgress->hidden);
  EXPECT_FALSE(panel_->recordButton->hidden);
  EXPECT_EQ(screenText().find("played"), std::string::npos) << screenText();
  EXPECT_TRUE(handed_.calls.empty());
}

TEST_F(RecordPanel, ClosingDuringARecordingHandsNothingOver) {
  hold();
  seconds(2);
  ASSERT_TRUE(tap(*panel_->closeButton));
  EXPECT_FALSE(shown());
  seconds(70);
  EXPECT_TRUE(handed_.calls.empty());
  EXPECT_TRUE(fs::exists(panel_->path));  // the clip stays on disk
}

}  // namespace
