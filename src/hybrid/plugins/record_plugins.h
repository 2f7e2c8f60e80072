// Voice clips for web pages. RecordPlugin lays the recording panel over the
// page and answers the pending call (the start call, or a stop call made
// after it) with the clip's "file://" address (or the panel's failure). VideoPlayerPlugin plays a clip, turning an AMR clip
// into WAV beside it first. Only files under the application's cache
// folders (the cache root in the documents folder, where the recordings
// are, and the caches folder) are played; any other location a page names
// is answered as a missing file.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "hybrid/bridge/hybrid_plugin.h"
#include "hybrid/record/record_view.h"
#include "platform/audio_player.h"

class RecordPlugin : public hybrid::HybridPlugin, public RecordViewDelegate {
 public:
  ~RecordPlugin() override;
  bool execute(const hybrid::InvokedUrlCommand& command) override;
  void startRecord(const hybrid::InvokedUrlCommand& command);
  void stopRecord(const hybrid::InvokedUrlCommand& command);
  void pauseRecord(const hybrid::InvokedUrlCommand& command);
  void didEndRecordVideoErrMsg(const std::optional<std::string>& path, const std::string& message) override;

  // The call the panel's clip is answered to: the last start or stop call.
  std::optional<hybrid::InvokedUrlCommand> nowCommand;
  std::shared_ptr<RecordView> recordView;
};

class VideoPlayerPlugin : public hybrid::HybridPlugin {
 public:
  bool execute(const hybrid::InvokedUrlCommand& command) override;
  void startPlay(const hybrid::InvokedUrlCommand& command);
  void stopPlay(const hybrid::InvokedUrlCommand& command);
  void pausePlay(const hybrid::InvokedUrlCommand& command);

  std::shared_ptr<platform::AudioQueuePlayer> audioPlayer;
};

namespace hybrid {
// The file a page's location names ("file://" address or path) once "."
// and ".." are resolved, when it lies inside one of the folders playback
// may read; nothing otherwise.
std::optional<std::string> playableFile(const std::string& location);
}  // namespace hybrid
