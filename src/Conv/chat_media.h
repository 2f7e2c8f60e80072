// What the chat screen keeps for voice clips, pictures and forwarding: the
// recorder and its indicators, the player, the pictures being sent, the
// gallery's lists, the record being forwarded, and the uploads of pictures
// and clips (whose screen side this is: it finds the shown records, redraws
// them and announces a file once the service holds it).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FileAssistant/amr_to_wav_mothod.h"
#include "FileAssistant/audio_play_for_ios6.h"
#include "FileAssistant/transfer/transfer_service.h"
#include "platform/dispatch_queue.h"
#include "platform/run_loop.h"
#include "platform/ui/assets_library.h"

class CL_AudioRecorder;
class ChatFileTransfers;
struct ChatPictureHelpers;
class ConvRecord;
class talkSessionViewController;

namespace platform::ui {
class Button;
class Label;
class View;
class ViewController;
}  // namespace platform::ui

namespace conv {

// Recording: the counter's first tick comes after half a second, then one a
// second; the sixtieth ends and sends the clip.
inline constexpr double kFirstTickSeconds = 0.5;
inline constexpr double kTickSeconds = 1.0;
inline constexpr int32_t kMaxRecordTicks = 59;
// A clip's AMR file below this many bytes holds no speech worth sending.
inline constexpr uint64_t kMinAmrBytes = 200;
// The wait between the end of a recording and the reading of its AMR file.
inline constexpr double kRecordUploadDelaySeconds = 0.5;
inline constexpr double kTooShortSeconds = 1.0;
// The route banner shows this long.
inline constexpr double kListenModeSeconds = 2.0;
// Long voice: the next clip starts this long after one went out.
inline constexpr double kLongVoiceGapSeconds = 1.0;
// Pictures picked in one go.
inline constexpr size_t kMaxPickedPictures = 9;

struct ChatMedia : public fileassistant::TransferScreen {
  explicit ChatMedia(talkSessionViewController& screen);
  ~ChatMedia() override;

  // TransferScreen
  std::shared_ptr<ConvRecord> shownRecord(int32_t msgId) override;
  void recordChanged(const ConvRecord& record) override;
  void fileExpired(const std::string& key) override;
  void transferFailed(int32_t msgId, const std::string& message) override;
  void announce(const ConvRecord& record) override;

  talkSessionViewController& screen;

  // recording
  std::shared_ptr<CL_AudioRecorder> audioRecoder;
  bool m_isRecording = false;
  bool recordPermissionUndetermined = false;
  bool isFingureUp = true;
  int32_t secondValue = 0;
  std::shared_ptr<platform::Timer> secondTimer;
  std::string curAudioName;
  std::unique_ptr<platform::SerialQueue> recordQueue;
  platform::Cancelable talkWarning;
  std::shared_ptr<platform::ui::View> talkIconView;
  std::shared_ptr<platform::ui::View> talkIconWarningView;
  std::shared_ptr<platform::ui::View> talkIconCancelView;
  std::shared_ptr<platform::ui::Label> updateTimeLabel;
  // long voice: a bar over the input bar; one tap starts, clips of a minute
  // go out one after another until a second tap or the close button
  std::shared_ptr<platform::ui::View> longAudioView;
  std::shared_ptr<platform::ui::View> longAudioImageView;
  std::shared_ptr<platform::ui::Button> longAudioPlayButton;
  std::shared_ptr<platform::ui::Button> longAudioCloseButton;
  bool longRecording = false;
  // the voice mode chooser, over the chat while it shows
  std::shared_ptr<platform::ui::ViewController> audioChooser;
  std::shared_ptr<platform::ui::Button> popover;
  std::shared_ptr<platform::Timer> longSecondTimer;
  platform::Cancelable longNextClip;

  // playback
  std::string curRecordPath;
  AudioPlayForIOS6 audioplayios6;
  amrToWavMothod amrtowav;
  bool observingPlayback = false;
  bool stoppingPlayback = false;  // a stop of ours, not the end of a clip
  std::shared_ptr<platform::ui::View> listenModeView;  // the route banner; its label has tag 2
  platform::Cancelable listenModeTimer;
  platform::ui::Button* listenModeClose = nullptr;  // in listenModeView

  // pictures
  std::vector<platform::ui::AssetPtr> manyPicArray;
  int32_t pic_index = 0;
  std::shared_ptr<platform::Timer> manypicTimer;
  std::vector<std::string> networkImagesArr;
  std::vector<std::string> networkThumbnailImagesArr;
  std::weak_ptr<platform::ui::ViewController> networkGallery;  // the gallery shown last
  // the album's manager, the picker's and the gallery's delegates
  std::shared_ptr<ChatPictureHelpers> pictureHelpers;

  // forwarding: the record pressed, then its stored copy; the copies whose
  // "sent" tip waits for their upload.
  std::shared_ptr<ConvRecord> forwardRecord;
  // The pressed picture or long message is fetched first: the picker opens
  // once forwardRecord's file has arrived, or the user is told it did not.
  bool forwardAwaitsDownload = false;
  std::vector<int32_t> forwardTipPending;
  // the file assistant's copies, checked and sent one per tick; the files
  // chosen in the file list, queued the same way on the same timer
  std::vector<std::shared_ptr<ConvRecord>> forwardRecordsArray;
  std::vector<std::shared_ptr<ConvRecord>> manyFilesArray;
  size_t file_index = 0;
  std::shared_ptr<platform::Timer> manyFileTimer;
  bool manyFileTimerRunsFileList = false;  // which of the two queues the timer runs

  std::unique_ptr<ChatFileTransfers> transfers;
};

}  // namespace conv
