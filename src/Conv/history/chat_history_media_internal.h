// What the history screen's media pieces share: the face it turns to the
// chat's transfers, the gallery and the file player (ChatHistoryView::Media),
// and the small facts of a record's media that its files read.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <system_error>

#include "Conv/chat_file_transfers.h"
#include "Conv/history/chat_history_view.h"
#include "FileAssistant/amr_to_wav_mothod.h"
#include "FileAssistant/audio_play_for_ios6.h"
#include "FileAssistant/transfer/transfer_urls.h"
#include "FileAssistant/trevik_view_controller.h"
#include "platform/audio_player.h"
#include "platform/run_loop.h"
#include "platform/ui/alert_view.h"
#include "store/records/conv_record.h"
#include "store/records/server_config.h"
#include "util/StringUtil.h"

namespace conv::history_media {

constexpr int32_t kUploadFailed = 3;
constexpr int32_t kUploading = 2;

inline std::string mediaText(const char* key) { return StringUtil::getLocalizableString(key); }

// An own record whose media never reached the file service (going up, or
// its upload failed or stopped): its body names no file there, so it is
// sent again, never fetched.
inline bool notOnTheService(const ConvRecord& r) {
  const int32_t state = r.send_flag.get();
  return r.msg_flag.get() == 0 && r.msg_type.get() != 0 && (state == kUploading || state == kUploadFailed || state == 4);
}

// The record's size in bytes; 0 when its text is no number.
inline uint64_t mediaFileBytes(const ConvRecord& r) {
  const std::string s = r.file_size.get();
  uint64_t bytes = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), bytes);
  return ec == std::errc() && end == s.data() + s.size() ? bytes : 0;
}

// The size as the announcement carries it, held to the 32-bit field.
inline int32_t mediaFileSize(const ConvRecord& r) {
  return static_cast<int32_t>(std::min<uint64_t>(mediaFileBytes(r), std::numeric_limits<int32_t>::max()));
}

inline bool exists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::exists(path, ec);
}

// The gallery's addresses: the picture or its thumbnail of a server key, by
// the plain picture addresses whatever the chat's transfer mode (the
// service's signed query added: it refuses a request without it).
inline std::string galleryPictureUrl(const std::string& key, bool small) {
  return (small ? ServerConfig::getSmallPicDownloadUrl() : ServerConfig::getPicDownloadUrl()) +
         fileassistant::escapeValue(key) + StringUtil::getDownloadAddStr(key);
}

}  // namespace conv::history_media

// What the chat's transfers and the gallery see of the history screen.
struct ChatHistoryView::Media : fileassistant::TransferScreen,
                                fileassistant::TrevikViewControllerDelegate,
                                platform::AudioFilePlayerDelegate {
  // The history fetches every file whole by the plain addresses, whatever
  // the chat's transfer mode: no partial file, no "file_download" row.
  explicit Media(ChatHistoryView& s) : screen(s), transfers(*this, ChatFileTransfers::DownloadRoad::kPlain) {}

  // The file player (before 6.0): a clip that ended plays the next unheard
  // one below it; one it cannot read stops its icon and keeps its path, so
  // that the next tap on it only stops.
  void audioPlayerDidFinishPlaying(platform::AudioFilePlayer&, bool) override;
  void audioPlayerDecodeErrorDidOccur(platform::AudioFilePlayer&, const std::string& error) override;

  std::shared_ptr<ConvRecord> shownRecord(int32_t msgId) override;
  void recordChanged(const ConvRecord& record) override;
  void transferProgress(int32_t msgId, double fraction) override;
  void fileExpired(const std::string& key) override;
  void askDownloadOnMobileData(const ConvRecord& record) override;
  void transferFailed(int32_t, const std::string& message) override;
  void announce(const ConvRecord& record) override;
  void fileBodyChanged(const std::string& oldBody, const std::string& newBody) override;

  // TrevikViewControllerDelegate
  int numberOfPhotosForPhotoGallery(fileassistant::TrevikViewController& gallery) override;
  int photoGallerySourceTypeForPhotoAtIndex(fileassistant::TrevikViewController&, int) override;
  std::string photoGalleryUrlForPhotoSizeAtIndex(fileassistant::TrevikViewController&, int size, int index) override;
  std::string photoGalleryClickOnBackBtn(fileassistant::TrevikViewController&) override;

  ChatHistoryView& screen;
  ChatFileTransfers transfers;
  AudioPlayForIOS6 audioplayios6;
  std::shared_ptr<platform::AudioFilePlayer> audioPlayer;  // before 6.0; nothing while silent
  amrToWavMothod amrtowav;
  std::weak_ptr<platform::ui::ViewController> networkGallery;
  // The forward waits for the download of its record.
  bool pendingForward = false;
  // Records whose missing media this screen fetched on its own.
  std::set<int32_t> autoStarted;
  std::shared_ptr<platform::ui::AlertView> reSendAlert;
  int32_t reSendMsgId = 0;  // the record the confirmation sends again
  // Forwarded copies on their way up: "sent" shows once each is announced.
  std::set<int32_t> forwardTips;
  std::shared_ptr<platform::Timer> forwardTipTimer;
};
