#include "hybrid/plugins/record_plugins.h"

#include <filesystem>

#include "FileAssistant/amr_to_wav_mothod.h"
#include "hybrid/bridge/hybrid_container_view_controller.h"
#include "platform/audio_session.h"
#include "platform/paths.h"

using hybrid::InvokedUrlCommand;
using hybrid::PluginResult;
namespace fs = std::filesystem;

namespace {

constexpr const char* kNotStarted = "您还没有开始录音";

void answerText(hybrid::HybridPlugin& plugin, const InvokedUrlCommand& command, int status, const std::string& text) {
  plugin.sendPluginResult(PluginResult::resultWithStatusMessageAsString(status, text), command.callbackId);
}

bool isInside(const fs::path& file, const fs::path& folder) {
  std::error_code ec;
  const fs::path root = fs::weakly_canonical(folder, ec);
  if (ec || root.empty()) return false;
  auto f = file.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++f) {
    if (r->empty()) continue;  // a trailing separator
    if (f == file.end() || *f != *r) return false;
  }
  return f != file.end();
}

}  // namespace

namespace hybrid {

std::optional<std::string> playableFile(const std::string& location) {
  std::string p = location;
  if (p.rfind("file://", 0) == 0) p = p.substr(7);
  if (p.empty() || p.front() != '/') return std::nullopt;
  std::error_code ec;
  const fs::path file = fs::weakly_canonical(fs::path(p), ec);
  if (ec) return std::nullopt;
  if (isInside(file, platform::Paths::documentsFolder() / "cacheRoot") || isInside(file, platform::Paths::cachesFolder())) {
    return file.string();
  }
  return std::nullopt;
}

}  // namespace hybrid

RecordPlugin::~RecordPlugin() {
  if (recordView) {
    recordView->delegate = nullptr;
    recordView->removeFromSuperview();
  }
}

bool RecordPlugin::execute(const InvokedUrlCommand& c) {
  if (c.methodName == "startRecord") startRecord(c);
  else if (c.methodName == "stopRecord") stopRecord(c);
  else if (c.methodName == "pauseRecord") pauseRecord(c);
  else return false;
  return true;
}

void RecordPlugin::startRecord(const InvokedUrlCommand& c) {
  if (!viewController) return;
  auto host = viewController->view();
  if (recordView) {
    // The previous panel is let go; it no longer answers.
    recordView->delegate = nullptr;
    recordView->removeFromSuperview();
  }
  recordView = RecordView::loadFromLayout(platform::ui::Rect(0, 0, host->frame().size.width, host->frame().size.height));
  recordView->delegate = this;
  const auto options = c.argumentAtIndex(0);
  if (options && options->is_object() && options->contains("recordTime")) {
    const auto& limit = (*options)["recordTime"];
    // A text as the pages send it, or a number; anything below one second
    // leaves the panel's own limit.
    if ((limit.is_string() && !limit.get<std::string>().empty()) || limit.is_number()) {
      const long long seconds = hybrid::integerReading(limit);
      if (seconds > 0 && seconds <= 24 * 3600) recordView->setOutTime(int32_t(seconds));
    }
  }
  nowCommand = c;
  host->addSubview(recordView);
}

void RecordPlugin::didEndRecordVideoErrMsg(const std::optional<std::string>& path, const std::string& message) {
  if (!nowCommand) return;
  const InvokedUrlCommand command = *nowCommand;
  nowCommand.reset();
  if (path && !path->empty()) {
    answerText(*this, command, hybrid::kCommandStatusOk, "file://" + *path);
  } else {
    answerText(*this, command, hybrid::kCommandStatusError, message);
  }
}

void RecordPlugin::stopRecord(const InvokedUrlCommand& c) {
  // The stop call becomes the pending command, so a clip the panel finishes
  // later is answered to it (and no longer to the start call). The plug-in
  // records nothing itself (the panel does), so there is no recording of its
  // own to stop: the call is refused at once.
  nowCommand = c;
  answerText(*this, c, hybrid::kCommandStatusError, kNotStarted);
}

// The pending command stays as it is.
void RecordPlugin::pauseRecord(const InvokedUrlCommand& c) { answerText(*this, c, hybrid::kCommandStatusError, kNotStarted); }

bool VideoPlayerPlugin::execute(const InvokedUrlCommand& c) {
  if (c.methodName == "startPlay") startPlay(c);
  else if (c.methodName == "stopPlay") stopPlay(c);
  else if (c.methodName == "pausePlay") pausePlay(c);
  else return false;
  return true;
}

void VideoPlayerPlugin::startPlay(const InvokedUrlCommand& c) {
  std::optional<std::string> file = hybrid::playableFile(c.textArgument(0).value_or(""));
  if (file && file->size() > 4 && file->compare(file->size() - 4, 4, ".amr") == 0) {
    const std::string wav = file->substr(0, file->size() - 4) + ".wav";
    amrToWavMothod().startAMRtoWAVTofile(*file, wav);
    file = wav;
  }
  if (file && audioPlayer && audioPlayer->isRunning() && audioPlayer->path() == fs::path(*file)) {
    sendPluginResult(PluginResult::resultWithStatus(hybrid::kCommandStatusOk), c.callbackId);
    return;
  }
  std::error_code ec;
  if (!file || !fs::is_regular_file(*file, ec)) {
    answerText(*this, c, hybrid::kCommandStatusError, "指定要播放的文件不存在");
    return;
  }
  if (audioPlayer) audioPlayer->disposeQueue();
  audioPlayer = platform::AudioQueuePlayer::create();
  platform::AudioSession::sharedInstance().setCategory(platform::AudioSession::kCategoryPlayback);
  if (!audioPlayer->createQueueForFile(*file) || audioPlayer->start() != 0) {
    audioPlayer.reset();
    answerText(*this, c, hybrid::kCommandStatusError, "播放失败");
  }
}

void VideoPlayerPlugin::stopPlay(const InvokedUrlCommand& c) {
  if (audioPlayer && audioPlayer->isRunning()) {
    audioPlayer->stop();
    sendPluginResult(PluginResult::resultWithStatus(hybrid::kCommandStatusOk), c.callbackId);
    return;
  }
  answerText(*this, c, hybrid::kCommandStatusError, kNotStarted);
}

void VideoPlayerPlugin::pausePlay(const InvokedUrlCommand& c) {
  // The player has no pause: a paused clip starts again from its beginning
  // anyway, so pausing stops it.
  stopPlay(c);
}
