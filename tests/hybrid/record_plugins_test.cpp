// The record and playback plug-ins from a page: the panel opened over the
// page answers the start call with its AMR address, a stop call made after
// the start takes its place, and playback plays the clip but no file outside the
// application's cache folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Utils/folder_search.h"
#include "Utils/path_manager.h"
#include "amr_clip.h"
#include "hybrid/plugins/record_plugins.h"
#include "media_plugin_calls.h"
#include "platform/audio_source.h"
#include "platform/bundle.h"
#include "platform/paths.h"

namespace {

namespace fs = std::filesystem;

class RecordCalls : public hybridtest::MediaCalls {
 protected:
  void SetUp() override {
    MediaCalls::SetUp();
    platform::Microphone::setSource(std::make_shared<platform::ToneAudioSource>(440, 0.5));
  }
  void TearDown() override {
    platform::Microphone::setSource(nullptr);
    MediaCalls::TearDown();
  }
  RecordView* panel(HybridRootViewController& p) {
    for (const auto& v : p.view()->subviews()) {
      if (auto* r = dynamic_cast<RecordView*>(v.get())) return r;
    }
    return nullptr;
  }
};

TEST_F(RecordCalls, RecordedThenPlayedBack) {
  auto p = openCalls("call('Record', 'startRecord', [{recordTime: '1'}]);");
  ASSERT_NE(panel(*p), nullptr);
  EXPECT_TRUE(answers(*p).empty());
  panel(*p)->recordButton->sendActionsForControlEvents(platform::ui::kTouchDown);
  // The limit ends the held clip on the first tick after one second.
  ASSERT_TRUE(pumpUntil([&] { return !answers(*p).empty(); }, 5000));
  auto a = answers(*p);
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0][0], 1);
  const std::string address = a[0][1];
  ASSERT_EQ(address.rfind("file://", 0), 0u);
  const std::string amr = address.substr(7);
  EXPECT_EQ(fs::path(amr).parent_path(), fs::path(PathManager::shareManager().recordVideoPath()));
  auto clip = recordtest::readAmr(amr);
  EXPECT_TRUE(clip.magic);
  EXPECT_TRUE(clip.whole);
  EXPECT_GE(clip.frames, 90);  // about two seconds of 20-millisecond frames
  EXPECT_LE(clip.frames, 125);
  EXPECT_EQ(panel(*p), nullptr);

  const std::string wav = amr.substr(0, amr.size() - 4) + ".wav";
  EXPECT_FALSE(fs::exists(wav));
  const std::string calls = "call('VideoPlayer', 'startPlay', ['" + address + "']);";
  js(*p, calls);
  EXPECT_TRUE(fs::exists(wav));  // made beside the clip before playing
  js(*p, calls);                 // the same clip while it plays: an OK
  js(*p, "call('VideoPlayer', 'pausePlay', []);");
  js(*p, "call('VideoPlayer', 'pausePlay', []);");
  js(*p, calls);  // after a pause it starts again from the beginning, silently
  js(*p, "call('VideoPlayer', 'stopPlay', []);");
  js(*p, "call('VideoPlayer', 'stopPlay', []);");
  EXPECT_EQ(answers(*p), nlohmann::json({{1, address},
                                         {1, nullptr},
                                         {1, nullptr},
                                         {9, "您还没有开始录音"},
                                         {1, nullptr},
                                         {9, "您还没有开始录音"}}));
}

TEST_F(RecordCalls, PlaybackReadsOnlyTheApplicationsCacheFolders) {
  const std::string cacheRoot = (platform::Paths::documentsFolder() / "cacheRoot").string();
  const std::string outside = (home_.path() / "outside.wav").string();
  std::filesystem::copy_file(platform::Bundle::main().pathForResource("speaking_ico@2x", "png"), outside);
  struct Case {
    std::string location;
  };
  const Case cases[] = {
      {"/etc/passwd"},
      {outside},
      {"file://" + outside},
      {"file://" + cacheRoot + "/../outside.wav"},
      {cacheRoot + "/../../outside.wav"},
      {"file://" + cacheRoot + "/none.amr"},
      {"relative.wav"},
      {""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.location);
    EXPECT_EQ(hybridtest::MediaCalls::answers(*openCalls("call('VideoPlayer', 'startPlay', [" +
                                                          nlohmann::json(c.location).dump() + "]);")),
              nlohmann::json({{9, "指定要播放的文件不存在"}}));
  }
  // Inside, but not a clip: the player refuses it.
  const std::string notAClip = PathManager::shareManager().recordVideoPath() + "/bad.wav";
  std::ofstream(notAClip) << "not a wave file";
  EXPECT_EQ(answers(*openCalls("call('VideoPlayer', 'startPlay', ['file://" + notAClip + "']);")),
            nlohmann::json({{9, "播放失败"}}));
}

// What the container sends, as the page's bridge receives it (before the
// bridge drops an answer to a callback id that already had its final one).
const char* kSentAnswers =
    "var sent = []; var realAnswer = hybrid.answer;"
    "hybrid.answer = function (id, status, message) {"
    "  sent.push([id, status, message]); return realAnswer.apply(hybrid, arguments); };";

TEST_F(RecordCalls, AStopCallTakesThePanelsAnswer) {
  auto p = openCalls(std::string(kSentAnswers) +
                     "var startId = hybrid.exec('Record', 'startRecord', [], keep(11), keep(19));"
                     "var stopId = hybrid.exec('Record', 'stopRecord', [], keep(21), keep(29));"
                     "var pauseId = hybrid.exec('Record', 'pauseRecord', [], keep(31), keep(39));");
  EXPECT_EQ(answers(*p), nlohmann::json({{29, "您还没有开始录音"}, {39, "您还没有开始录音"}}));
  ASSERT_NE(panel(*p), nullptr);
  panel(*p)->recordButton->sendActionsForControlEvents(platform::ui::kTouchDown);
  panel(*p)->recordButton->sendActionsForControlEvents(platform::ui::kTouchUpInside);
  EXPECT_EQ(panel(*p), nullptr);

  // The clip is answered OK to the stop call (not to the pause call, which
  // left the pending call alone, and not to the start call).
  const auto sent = nlohmann::json::parse(eval(*p, "JSON.stringify(sent)"));
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[2][0], eval(*p, "stopId"));
  EXPECT_EQ(sent[2][1], 1);
  const std::string address = sent[2][2];
  ASSERT_EQ(address.rfind("file://", 0), 0u);
  EXPECT_EQ(fs::path(address).extension(), ".amr");
  EXPECT_TRUE(fs::exists(address.substr(7)));
  // The stop call's answer was final, so the page hears nothing more; the
  // start call stays unanswered.
  EXPECT_EQ(answers(*p).size(), 2u);
  EXPECT_EQ(eval(*p, "hybrid.pending()"), "1");

  // A new start is the pending call again and gets its clip.
  js(*p, "hybrid.exec('Record', 'startRecord', [{recordTime: 'x'}], keep(41), keep(49));");
  ASSERT_NE(panel(*p), nullptr);
  panel(*p)->recordButton->sendActionsForControlEvents(platform::ui::kTouchDown);
  panel(*p)->recordButton->sendActionsForControlEvents(platform::ui::kTouchUpInside);
  auto a = answers(*p);
  ASSERT_EQ(a.size(), 3u);
  EXPECT_EQ(a[2][0], 41);
  EXPECT_EQ(fs::path(a[2][1].get<std::string>()).extension(), ".amr");
}

TEST_F(RecordCalls, ClosingThePanelAnswersNothing) {
  auto p = openCalls(std::string(kSentAnswers) +
                     "hybrid.exec('Record', 'startRecord', [{recordTime: '5'}], keep(11), keep(19));");
  ASSERT_NE(panel(*p), nullptr);
  panel(*p)->recordButton->sendActionsForControlEvents(platform::ui::kTouchDown);
  panel(*p)->closeButton->sendActionsForControlEvents(platform::ui::kTouchUpInside);
  EXPECT_EQ(panel(*p), nullptr);
  EXPECT_EQ(eval(*p, "JSON.stringify(sent)"), "[]");
  // A stop call after the close is refused, and nothing else comes.
  js(*p, "call('Record', 'stopRecord', []);");
  EXPECT_EQ(answers(*p), nlohmann::json({{9, "您还没有开始录音"}}));
  EXPECT_EQ(nlohmann::json::parse(eval(*p, "JSON.stringify(sent)")).size(), 1u);
}

}  // namespace
