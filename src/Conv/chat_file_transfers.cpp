#include "Conv/chat_file_transfers.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "Conv/render/talk_session_util.h"
#include "Conv/talk_session_util2.h"
#include "FileAssistant/file_assistant_conn.h"
#include "FileAssistant/transfer/file_transfer.h"
#include "FileAssistant/transfer/transfer_tunables.h"
#include "FileAssistant/transfer/transfer_urls.h"
#include "platform/atomic_file.h"
#include "platform/run_loop.h"
#include "platform/ui/image.h"
#include "session/conn.h"
#include "store/conv/mass_dao.h"
#include "store/conv/orvix_dao.h"
#include "store/file_assistant_doa.h"
#include "store/records/server_config.h"
#include "store/records/upload_file_model.h"
#include "util/LogUtil.h"
#include "util/StringUtil.h"
#include "util/http_fetch.h"
#include "util/im_services.h"
#include "util/safe_path.h"
#include "platform/checked_numbers.h"
#include "util/ui/ImageUtil.h"
#include "platform/json_text.h"

namespace fs = std::filesystem;
using fileassistant::FileTransfer;
using fileassistant::TransferRequest;
using fileassistant::TransferResult;

namespace {

std::string join(const std::string& folder, const std::string& name) { return (fs::path(folder) / name).string(); }

std::string extensionOf(const std::string& name) {
  auto dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

// The local file of a record (its name made safe: it comes from a peer).
// A picture just downloaded is kept at most at its display size (1280
// pixels on its longer side) and stored again as JPEG over the same path
// (the name keeps its ".png"), whichever screen fetched it. A picture that
// cannot be read or written keeps the downloaded bytes.
void fitDownloadedPicture(const std::string& path) {
  std::error_code ec;
  auto picture = fs::exists(path, ec) ? platform::ui::Image::fromFile(path) : nullptr;
  if (!picture || picture->isPlaceholder) return;
  const platform::ui::Size fitted = conv::talkSessionUtil::getImageSizeAfterCrop(picture->size());
  if (fitted.width > 0 && fitted.height > 0) {
    picture = ImageUtil::scaledImageToSizeWithQuality(picture, fitted, 3);
  }
  auto jpeg = picture ? picture->jpegData(1.0) : std::nullopt;
  if (!jpeg || !platform::writeFileAtomically(path, *jpeg)) LogUtil::debug("保存失败");
}

std::string localName(const ConvRecord& r) {
  switch (r.msg_type.get()) {
    case 1:
      return util::safeFileComponent(r.msg_flag.get() == 0 ? r.file_name.get() : r.msg_body.get() + ".png");
    case 2:
      return util::safeFileComponent(r.file_name.get());
    case 4:
      return conv::talkSessionUtil::getFileName(r);
    case 7:
      return util::safeFileComponent(r.msg_body.get() + ".txt");
    default:
      return util::safeFileComponent(r.file_name.get());
  }
}

int64_t sizeOf(const std::string& path) {
  std::error_code ec;
  auto n = fs::file_size(path, ec);
  return ec ? -1 : static_cast<int64_t>(n);
}

// A member of the file service's answer as text: a string as it stands, a
// number in its JSON form; any other kind (or none) is empty.
std::string tokenAnswerText(const nlohmann::json& answer, const char* key) {
  const auto it = answer.find(key);
  if (it == answer.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number()) return platform::dumpReplacing(*it);
  return {};
}

// "uploadsize" read as an integer, a number or a decimal text alike; any
// other value counts as nothing held.
int64_t tokenAnswerSize(const nlohmann::json& answer) {
  const auto it = answer.find("uploadsize");
  if (it == answer.end()) return 0;
  if (it->is_number_unsigned()) return static_cast<int64_t>(std::min<uint64_t>(it->get<uint64_t>(), INT64_MAX));
  if (it->is_number_integer()) return it->get<int64_t>();
  if (it->is_number_float()) {
    const double v = it->get<double>();
    return v >= 0 && v < 9.2e18 ? static_cast<int64_t>(v) : 0;
  }
  if (!it->is_string()) return 0;
  const std::string& text = it->get_ref<const std::string&>();
  int64_t value = 0;
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (value > (INT64_MAX - 9) / 10) return 0;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

bool isSuccess(const std::string& body, std::string* token) {
  auto json = platform::parseJsonText(body);
  if (!json.is_object() || tokenAnswerText(json, "result") != "success") return false;
  if (token) *token = tokenAnswerText(json, "token");
  return true;
}

}  // namespace

namespace {

// The transfer state a record shown elsewhere takes over from the record
// the transfer works on.
void copyTransferState(const ConvRecord& from, ConvRecord& to) {
  to.isDownLoading = from.isDownLoading.get();
  to.download_flag = from.download_flag.get();
  to.downloadRequest = from.downloadRequest.get();
  to.send_flag = from.send_flag.get();
  to.uploadRequest = from.uploadRequest.get();
  to.isFileExists = from.isFileExists.get();
  to.tryCount = from.tryCount.get();
  to.msg_body = from.msg_body.get();
  to.file_name = from.file_name.get();
}

// The bytes a picture, file or long message says it holds (a voice clip's
// size is its seconds); 0 where it states none. A download of it takes no
// more: the sender's client states the exact size of what it uploaded.
int64_t statedBytes(const ConvRecord& record) {
  const int type = record.msg_type.get();
  if (type != 1 && type != 4 && type != 7) return 0;
  return std::max<int64_t>(0, platform::integerInText<int64_t>(record.file_size.get()).value_or(0));
}

// An upload whose screen is gone still goes out: in its own conversation,
// as the chat screen sends a record of a conversation it does not show.
bool announceWithoutScreen(const ConvRecord& record) {
  auto c = conn::getConn();
  if (!c) return false;
  if (record.recordType.get() == 2) return c->sendMassMsgAndConvRecord({}, record);
  const int32_t now = c->getCurrentTime();
  const int32_t size = platform::leadingInteger<int>(record.file_size.get(), 0);
  if (record.msg_type.get() == 7) {
    return c->sendLongMsgAndConvTypeAndMsgTypeAndFileSizeAndMessageHeadAndFileUrlAndMsgIdAndTimeAndReceiptMsgFlag(
        record.conv_id.get(), record.conv_type.get(), 7, size, record.file_name.get(), record.msg_body.get(),
        record.origin_msg_id.get(), now, record.receiptMsgFlag.get());
  }
  return c->sendMsgAndConvTypeAndMsgTypeAndFileSizeAndFileNameAndFileUrlAndMsgIdAndTimeAndReceiptMsgFlag(
      record.conv_id.get(), record.conv_type.get(), record.msg_type.get(), size, record.file_name.get(),
      record.msg_body.get(), record.origin_msg_id.get(), now, record.receiptMsgFlag.get());
}

}  // namespace

// The process-wide owner of the running transfers; main thread only. It
// lives until the process ends, so work handed to other threads may come
// back to it at any time; a logout makes such work stale (generation_).
class ChatFileTransfers::Hub {
 public:
  using Screen = fileassistant::TransferScreen;

  void attach(Screen* s, DownloadRoad road) {
    if (std::find(screens_.begin(), screens_.end(), s) == screens_.end()) screens_.push_back(s);
    roads_[s] = road;
  }
  void detach(Screen* s) {
    screens_.erase(std::remove(screens_.begin(), screens_.end(), s), screens_.end());
    roads_.erase(s);
    for (auto it = origin_.begin(); it != origin_.end();) {
      it = it->second == s ? origin_.erase(it) : std::next(it);
    }
  }

  void onClickFile(Screen& acting, int32_t msgId);
  void startDownload(Screen& acting, int32_t msgId);
  void downloadFile(Screen& acting, int32_t msgId);
  void downloadResumeFile(Screen& acting, int32_t msgId);
  void onClickFileToStop(Screen& acting, int32_t msgId);
  void startUpload(Screen& acting, int32_t msgId);
  void prepareUploadFileWithFileRecord(Screen& acting, int32_t msgId);
  void uploadFile(Screen& acting, int32_t msgId);
  void stopUpload(Screen& acting, int32_t msgId);
  bool isTransferring(int32_t msgId) const {
    return running_.count(msgId) > 0 || token_pending_.count(msgId) > 0;
  }
  double transferFraction(int32_t msgId) const {
    auto it = fractions_.find(msgId);
    return it != fractions_.end() && isTransferring(msgId) ? it->second : 0.0;
  }
  void setTimeoutSeconds(int seconds) { timeout_override_ = seconds; }
  void stopAll();

 private:
  bool attached(Screen* s) const { return s && std::find(screens_.begin(), screens_.end(), s) != screens_.end(); }
  // The screen that started the record's transfer, while it is attached.
  Screen* originOf(int32_t msgId) const {
    auto it = origin_.find(msgId);
    return it != origin_.end() && attached(it->second) ? it->second : nullptr;
  }
  void noteOrigin(Screen& acting, int32_t msgId) { origin_[msgId] = &acting; }
  // Whether the screen transfers by the plain road (the history).
  bool plainRoad(Screen* s) const {
    auto road = s ? roads_.find(s) : roads_.end();
    return road != roads_.end() && road->second == DownloadRoad::kPlain;
  }
  // The screen's shown record of this transfer (the mass store counts its
  // ids apart: a shown record of the other store is not this one).
  // A screen may still hold records of an earlier user, whose ids name
  // other messages: a record of another conversation, kind or file is not
  // this one.
  std::shared_ptr<ConvRecord> shownIn(Screen* s, int32_t msgId) {
    auto shown = s ? s->shownRecord(msgId) : nullptr;
    if (!shown || (shown->recordType.get() == 2) != isMassRecord(msgId)) return nullptr;
    auto known = identity_.find(msgId);
    if (known == identity_.end()) return shown;
    const Identity& id = known->second;
    if (!shown->conv_id.get().empty() && !id.conv.empty() && shown->conv_id.get() != id.conv) return nullptr;
    if (shown->msg_type.get() != id.type || shown->msg_body.get() != id.body) return nullptr;
    return shown;
  }
  void noteIdentity(const ConvRecord& record) {
    identity_[record.msgId.get()] = {record.conv_id.get(), record.msg_type.get(), record.msg_body.get()};
  }
  // The acting screen's record, the starting screen's, another screen's,
  // else the stored one.
  std::shared_ptr<ConvRecord> findRecord(int32_t msgId, Screen* acting = nullptr);
  // A download starts only for a record the acting screen shows (its list
  // in use): one scrolled away, deleted or of another list starts none.
  std::shared_ptr<ConvRecord> recordToDownload(Screen& acting, int32_t msgId) {
    return attached(&acting) ? shownIn(&acting, msgId) : nullptr;
  }
  std::shared_ptr<ConvRecord> storedRecord(int32_t msgId) const;
  // The screens see the change: each one that shows the record gets it in
  // its own record; the starting screen gets it also when it does not.
  void changed(ConvRecord& record);
  void progress(int32_t msgId, double fraction);
  // For notices shown once: the starting screen, else one that shows it.
  Screen* noticeScreen(int32_t msgId);

  int timeoutSeconds() const {
    return timeout_override_ > 0 ? timeout_override_ : StringUtil::getRequestTimeout();
  }
  // The record's state and its "file_download" row's; the row is added only
  // when `addRow` (a resumable start), else changed where it exists.
  void setDownloadState(ConvRecord& record, int state, bool addRow = false);
  // False while a stopped request of the record still lets go of its
  // files; `again` is asked for once more then.
  bool stoppedRequestGone(Screen& acting, int32_t msgId, void (Hub::*again)(Screen&, int32_t));
  void runDownload(Screen& acting, const std::shared_ptr<ConvRecord>& record, TransferRequest r, bool addRow);
  void setSendState(ConvRecord& record, int state);
  void downloadFinished(int32_t msgId, const std::string& destination, const TransferResult& r);
  // The download was taken off the list of running downloads (its record
  // was deleted, or its file is found complete): it stops, nothing stored.
  void cancelListedDownload(int32_t msgId, const std::weak_ptr<FileTransfer>& which);
  void cancelListedUpload(int32_t msgId, int attempt);
  void stopDownloadOf(ConvRecord& record);
  // `current` is false for the answer of an attempt that a stop made
  // stale: its token is kept for the resume, nothing goes up.
  void tokenAnswered(int32_t msgId, bool hadRow, UploadFileModel row, std::optional<nlohmann::json> answer,
                     bool current);
  void uploadFileWithUploadFileModel(int32_t msgId, const UploadFileModel& row);
  // Which store a transfer's record lives in: set from the shown record when
  // a transfer starts (mass records are counted apart from the others).
  void noteStoreOf(Screen& acting, int32_t msgId);
  bool isMassRecord(int32_t msgId) const { return mass_.count(msgId) > 0; }
  // The stored send state of the message, in the store its record lives in.
  void storeSendFlag(int32_t msgId, int state);
  std::string uploadIdOf(int32_t msgId) const;
  // Files enter the list of running uploads while their upload runs.
  void listUpload(const std::shared_ptr<ConvRecord>& record, int attempt);
  void uploadEnded(int32_t msgId);
  void uploadFinished(int32_t msgId, const TransferResult& r);
  void legacyUploadFinished(int32_t msgId, const TransferResult& r);
  void uploadFileFailWithConvRecord(int32_t msgId);
  void commit(ConvRecord& record, const std::string& key);
  void track(int32_t msgId, std::shared_ptr<FileTransfer> transfer);

  std::vector<Screen*> screens_;
  std::map<Screen*, DownloadRoad> roads_;
  std::map<int32_t, Screen*> origin_;
  std::map<int32_t, std::shared_ptr<FileTransfer>> running_;
  // The last progress of each running transfer, for a row built mid-way.
  std::map<int32_t, double> fractions_;
  // Stopped downloads whose threads may still hold their partial files.
  std::map<int32_t, std::shared_ptr<FileTransfer>> stopping_;
  std::map<int32_t, int> legacy_restarts_;
  // Uploads that read the file of the record they were forwarded from.
  std::set<int32_t> borrowed_;
  // Uploads by attempt: a stop or a new start makes an older attempt's
  // late token answer stale. Attempts are numbered across all records and
  // users, so no later attempt takes an earlier one's number. Uploads
  // whose token is being asked for.
  std::map<int32_t, int> upload_attempts_;
  int next_attempt_ = 0;
  std::set<int32_t> token_pending_;
  std::set<int32_t> mass_;
  // What names each transfer's record besides its id.
  struct Identity {
    std::string conv;
    int32_t type = 0;
    std::string body;  // the file's key (an upload's, once committed)
  };
  std::map<int32_t, Identity> identity_;
  // Raised by a logout: answers of work started before it are dropped.
  uint64_t generation_ = 0;
  int timeout_override_ = 0;
};

namespace {
ChatFileTransfers::Hub& transferHub() {
  static auto* hub = new ChatFileTransfers::Hub();  // lives until exit: threads' answers come back to it
  return *hub;
}
}  // namespace

// ----- the facade a screen holds -----

ChatFileTransfers::ChatFileTransfers(Screen& screen, DownloadRoad road) : screen_(screen) {
  transferHub().attach(&screen_, road);
}

std::unique_ptr<fileassistant::TransferService> ChatFileTransfers::forFileScreen(Screen& screen) {
  return std::make_unique<ChatFileTransfers>(screen, DownloadRoad::kResumable);
}

ChatFileTransfers::~ChatFileTransfers() { transferHub().detach(&screen_); }

void ChatFileTransfers::onClickFile(int32_t msgId) { transferHub().onClickFile(screen_, msgId); }
void ChatFileTransfers::confirmDownload(int32_t msgId) { transferHub().startDownload(screen_, msgId); }
void ChatFileTransfers::startDownload(int32_t msgId) { transferHub().startDownload(screen_, msgId); }
void ChatFileTransfers::downloadFile(int32_t msgId) { transferHub().downloadFile(screen_, msgId); }
void ChatFileTransfers::downloadResumeFile(int32_t msgId) { transferHub().downloadResumeFile(screen_, msgId); }
void ChatFileTransfers::onClickFileToStop(int32_t msgId) { transferHub().onClickFileToStop(screen_, msgId); }
void ChatFileTransfers::startUpload(int32_t msgId) { transferHub().startUpload(screen_, msgId); }
void ChatFileTransfers::prepareUploadFileWithFileRecord(int32_t msgId) {
  transferHub().prepareUploadFileWithFileRecord(screen_, msgId);
}
void ChatFileTransfers::uploadFile(int32_t msgId) { transferHub().uploadFile(screen_, msgId); }
void ChatFileTransfers::stopUpload(int32_t msgId) { transferHub().stopUpload(screen_, msgId); }
bool ChatFileTransfers::isTransferring(int32_t msgId) const { return transferHub().isTransferring(msgId); }
double ChatFileTransfers::transferFraction(int32_t msgId) const { return transferHub().transferFraction(msgId); }
void ChatFileTransfers::setTimeoutSeconds(int seconds) { transferHub().setTimeoutSeconds(seconds); }
void ChatFileTransfers::stopAllTransfers() { transferHub().stopAll(); }
bool ChatFileTransfers::announceInOwnConversation(const ConvRecord& record) { return announceWithoutScreen(record); }

void ChatFileTransfers::takeOverTransferState(ConvRecord& record) const {
  auto& lists = conv::talkSessionUtil2::getTalkSessionUtil();
  lists.setDownloadPropertyOfRecord(record);
  lists.setUploadPropertyOfRecord(record);
  // A file whose download runs shows it, whatever the partial file says
  // so far.
  if (record.msg_type.get() == 4 && record.isDownLoading.get() && isTransferring(record.msgId.get())) {
    record.download_flag = 3;
  }
}

// ----- the screens -----

std::shared_ptr<ConvRecord> ChatFileTransfers::Hub::findRecord(int32_t msgId, Screen* acting) {
  if (attached(acting)) {
    if (auto shown = shownIn(acting, msgId)) return shown;
  }
  // A transfer not yet under way is the acting screen's record or the
  // stored one: what other screens show is matched to a running one only.
  if (acting && !isTransferring(msgId)) return storedRecord(msgId);
  if (auto* origin = originOf(msgId)) {
    if (auto shown = shownIn(origin, msgId)) return shown;
  }
  for (auto* s : screens_) {
    if (auto shown = shownIn(s, msgId)) return shown;
  }
  return storedRecord(msgId);
}

std::shared_ptr<ConvRecord> ChatFileTransfers::Hub::storedRecord(int32_t msgId) const {
  if (isMassRecord(msgId)) return MassDAO::getDatabase()->getConvRecordByMsgId(std::to_string(msgId));
  return OrvixDAO::getDatabase()->getConvRecordByMsgId(std::to_string(msgId));
}

void ChatFileTransfers::Hub::changed(ConvRecord& record) {
  const int32_t msgId = record.msgId.get();
  Screen* origin = originOf(msgId);
  // The starting screen first: it reads the end of its own transfer before
  // another screen's redraw may start something new on the same record. A
  // screen may go while another redraws: each is asked only while it is
  // still attached.
  std::vector<Screen*> screens = screens_;
  if (origin) {
    screens.erase(std::remove(screens.begin(), screens.end(), origin), screens.end());
    screens.insert(screens.begin(), origin);
  }
  for (auto* s : screens) {
    if (!attached(s)) continue;
    // The record itself, as the screen shows it, or the screen's copy.
    auto shown = s->shownRecord(msgId);
    if (shown.get() != &record) shown = shownIn(s, msgId);
    if (shown) {
      if (shown.get() != &record) copyTransferState(record, *shown);
      s->recordChanged(*shown);
    } else if (s == origin) {
      s->recordChanged(record);
    }
  }
}

void ChatFileTransfers::Hub::progress(int32_t msgId, double fraction) {
  fractions_[msgId] = fraction;
  const std::vector<Screen*> screens = screens_;
  for (auto* s : screens) {
    if (attached(s)) s->transferProgress(msgId, fraction);
  }
}

fileassistant::TransferScreen* ChatFileTransfers::Hub::noticeScreen(int32_t msgId) {
  if (auto* origin = originOf(msgId)) return origin;
  for (auto* s : screens_) {
    if (shownIn(s, msgId)) return s;
  }
  return nullptr;
}

void ChatFileTransfers::Hub::noteStoreOf(Screen& acting, int32_t msgId) {
  auto shown = acting.shownRecord(msgId);
  if (!shown) return;
  if (shown->recordType.get() == 2) {
    mass_.insert(msgId);
  } else {
    mass_.erase(msgId);
  }
}

std::string ChatFileTransfers::Hub::uploadIdOf(int32_t msgId) const {
  return FileAssistantDOA::transferIdOf(msgId, isMassRecord(msgId));
}

void ChatFileTransfers::Hub::setDownloadState(ConvRecord& record, int state, bool addRow) {
  record.download_flag = state;
  auto doa = FileAssistantDOA::getDatabase();
  const std::string id = FileAssistantDOA::transferIdOf(record.msgId.get(), record.recordType.get() == 2);
  if (doa->getDownloadFileWithUploadid(id).download_id.empty()) {
    if (addRow) doa->addOneFileDownloadRecord({{"download_id", id}, {"download_state", state}});
  } else {
    doa->updateDownloadStateWithDownloadidWithState(id, state);
  }
}

void ChatFileTransfers::Hub::setSendState(ConvRecord& record, int state) {
  record.send_flag = state;
  if (record.recordType.get() == 2) {
    MassDAO::getDatabase()->updateSendFlagByMsgIdAndSendFlag(std::to_string(record.msgId.get()), state);
    return;
  }
  OrvixDAO::getDatabase()->updateSendFlagByMsgIdAndSendFlag(std::to_string(record.msgId.get()), state);
}

void ChatFileTransfers::Hub::storeSendFlag(int32_t msgId, int state) {
  const std::string id = std::to_string(msgId);
  if (isMassRecord(msgId)) {
    MassDAO::getDatabase()->updateSendFlagByMsgIdAndSendFlag(id, state);
  } else {
    OrvixDAO::getDatabase()->updateSendFlagByMsgIdAndSendFlag(id, state);
  }
}

void ChatFileTransfers::Hub::track(int32_t msgId, std::shared_ptr<FileTransfer> transfer) {
  FileTransfer* t = transfer.get();
  running_[msgId] = std::move(transfer);
  fractions_.erase(msgId);
  t->start();
}

void ChatFileTransfers::Hub::stopAll() {
  ++generation_;
  auto& lists = conv::talkSessionUtil2::getTalkSessionUtil();
  // What runs stops; the store says so, so no row stays "downloading" and
  // no message "uploading". A stopped download continues from its partial
  // file at the next login.
  for (auto& [id, t] : running_) {
    t->cancel();
    if (t->request().kind == TransferRequest::Kind::kDownload) {
      FileAssistantDOA::getDatabase()->updateDownloadStateWithDownloadidWithState(
          FileAssistantDOA::transferIdOf(id, isMassRecord(id)), 5);
    } else {
      storeSendFlag(id, 4);
    }
  }
  // An upload still asking for its token is stopped as well.
  for (int32_t id : token_pending_) {
    if (running_.count(id) > 0) continue;
    storeSendFlag(id, 4);
  }
  // The shown records follow quietly: their screens belong to the user
  // who leaves.
  for (auto* s : screens_) {
    for (const auto& [id, t] : running_) {
      if (auto shown = s->shownRecord(id)) shown->isDownLoading = false;
    }
  }
  running_.clear();
  fractions_.clear();
  stopping_.clear();
  token_pending_.clear();
  upload_attempts_.clear();
  legacy_restarts_.clear();
  borrowed_.clear();
  mass_.clear();
  identity_.clear();
  origin_.clear();
  lists.clearTransferLists();
}

// ----- Downloads -----

void ChatFileTransfers::Hub::onClickFile(Screen& acting, int32_t msgId) {
  auto record = recordToDownload(acting, msgId);
  if (!record || isTransferring(msgId) || record->isDownLoading.get() || record->download_flag.get() == 6 ||
      record->send_flag.get() == 5) {
    return;
  }
  if (util::imServices()->netType() == 1) {
    acting.askDownloadOnMobileData(*record);
    return;
  }
  startDownload(acting, msgId);
}

void ChatFileTransfers::Hub::startDownload(Screen& acting, int32_t msgId) {
  auto road = roads_.find(&acting);
  switch (road == roads_.end() ? DownloadRoad::kCurrentMode : road->second) {
    case DownloadRoad::kPlain:
      downloadFile(acting, msgId);
      return;
    case DownloadRoad::kResumable:
      downloadResumeFile(acting, msgId);
      return;
    case DownloadRoad::kCurrentMode:
      break;
  }
  if (fileassistant::isLegacyMode()) {
    downloadFile(acting, msgId);
  } else {
    downloadResumeFile(acting, msgId);
  }
}

bool ChatFileTransfers::Hub::stoppedRequestGone(Screen& acting, int32_t msgId, void (Hub::*again)(Screen&, int32_t)) {
  auto stopping = stopping_.find(msgId);
  if (stopping == stopping_.end()) return true;
  if (!stopping->second->hasStopped()) {
    // The stopped request still lets go of the partial file; go on once
    // it has, for the screen that asked while it is there.
    Screen* s = &acting;
    const uint64_t generation = generation_;
    stopping->second->whenStopped([this, s, msgId, again, generation] {
      if (generation == generation_ && attached(s)) (this->*again)(*s, msgId);
    });
    return false;
  }
  stopping_.erase(stopping);
  return true;
}

void ChatFileTransfers::Hub::downloadFile(Screen& acting, int32_t msgId) {
  if (!util::imServices()->isNetworkOk() || isTransferring(msgId)) return;
  if (!stoppedRequestGone(acting, msgId, &Hub::downloadFile)) return;
  auto record = recordToDownload(acting, msgId);
  if (!record) return;
  const int type = record->msg_type.get();
  const std::string body = record->msg_body.get();
  TransferRequest r;
  switch (type) {
    case 1:
      r.url = ServerConfig::getPicDownloadUrl() + fileassistant::escapeValue(body) +
              StringUtil::getDownloadAddStr(body);
      break;
    case 2:
    case 4:
      // Voice clips and files by the key before the first "_".
      r.url = fileassistant::legacyDownloadUrl(fileassistant::downloadToken(body));
      break;
    case 7:
      r.url = ServerConfig::getLongMsgDownloadUrl() + fileassistant::escapeValue(body) +
              StringUtil::getDownloadAddStr(body);
      break;
    default:
      return;  // a kind without a file of its own
  }
  r.destinationPath = join(StringUtil::newRcvFilePath(), localName(*record));
  r.temporaryPath = join(StringUtil::newRcvFileTemPath(), fileassistant::partialFileName(msgId, type));
  // A legacy download starts from the beginning each time, and makes no
  // "file_download" row: its states change a row only where a resumable
  // start made one.
  r.allowResume = false;
  LogUtil::debug("-[talkSessionViewController downloadFile:andCell:],file url is " + util::urlWithoutQuery(r.url));
  runDownload(acting, record, std::move(r), false);
}

void ChatFileTransfers::Hub::downloadResumeFile(Screen& acting, int32_t msgId) {
  if (!util::imServices()->isNetworkOk() || isTransferring(msgId)) return;
  if (!stoppedRequestGone(acting, msgId, &Hub::downloadResumeFile)) return;
  auto record = recordToDownload(acting, msgId);
  if (!record) return;
  const bool legacy = fileassistant::isLegacyMode();
  const int type = record->msg_type.get();
  const std::string body = record->msg_body.get();
  const std::string key = fileassistant::downloadToken(body);
  TransferRequest r;
  if (type == 1) {
    r.url = fileassistant::pictureDownloadUrl(body);
  } else if (type == 4 && legacy) {
    r.url = fileassistant::legacyDownloadUrl(key);
  } else {
    r.url = fileassistant::resumableDownloadUrl(type == 7 ? body : key);
  }
  r.destinationPath = join(StringUtil::newRcvFilePath(), localName(*record));
  r.temporaryPath = join(StringUtil::newRcvFileTemPath(), fileassistant::partialFileName(msgId, type));
  // Both interfaces go on from the partial file (a server that ignores the
  // range answers 200 and the file starts again).
  r.allowResume = true;
  LogUtil::debug("-[talkSessionViewController downloadResumeFile:andCell:] url is " +
                 util::urlWithoutQuery(r.url));
  runDownload(acting, record, std::move(r), true);
}

void ChatFileTransfers::Hub::runDownload(Screen& acting, const std::shared_ptr<ConvRecord>& record, TransferRequest r,
                                         bool addRow) {
  const int32_t msgId = record->msgId.get();
  noteOrigin(acting, msgId);
  noteIdentity(*record);
  r.timeoutSeconds = timeoutSeconds();
  r.retriesOnTimeout = fileassistant::kDownloadRetriesOnTimeout;
  r.maxBytes = statedBytes(*record);
  r.userInfo = {{"MSG_ID", std::to_string(msgId)}};
  auto transfer = std::make_shared<FileTransfer>(r);
  transfer->onProgress = [this, msgId](int64_t done, int64_t total) {
    progress(msgId, static_cast<double>(done) / static_cast<double>(total));
  };
  const std::string destination = r.destinationPath;
  transfer->onFinished = [this, msgId, destination](const TransferResult& result) {
    downloadFinished(msgId, destination, result);
  };
  record->isDownLoading = true;
  record->downloadRequest = transfer;
  // One entry per message: a stale one (its transfer gone) makes room.
  // The lists hold main-store records (a mass record's id names another
  // message there).
  if (record->recordType.get() != 2) {
    auto& lists = conv::talkSessionUtil2::getTalkSessionUtil();
    lists.removeRecordFromDownloadList(msgId);
    std::weak_ptr<FileTransfer> which = transfer;
    lists.addRecordToDownloadList(record, [this, msgId, which] { cancelListedDownload(msgId, which); });
  }
  setDownloadState(*record, 3, addRow);
  changed(*record);
  track(msgId, std::move(transfer));
}

void ChatFileTransfers::Hub::cancelListedDownload(int32_t msgId, const std::weak_ptr<FileTransfer>& which) {
  auto it = running_.find(msgId);
  auto transfer = which.lock();
  if (it == running_.end() || !transfer || it->second != transfer) return;
  transfer->cancel();
  stopping_[msgId] = std::move(it->second);
  running_.erase(it);
  origin_.erase(msgId);
  // The screens' records no longer download; whoever took the record off
  // the list stores what follows (a deleted record has no rows left).
  for (auto* s : screens_) {
    if (auto shown = shownIn(s, msgId)) {
      shown->isDownLoading = false;
      shown->downloadRequest = store::RequestRef{};
    }
  }
}

void ChatFileTransfers::Hub::downloadFinished(int32_t msgId, const std::string& destination, const TransferResult& r) {
  std::shared_ptr<FileTransfer> done = std::move(running_[msgId]);
  running_.erase(msgId);
  conv::talkSessionUtil2::getTalkSessionUtil().removeRecordFromDownloadList(msgId);
  LogUtil::debug("-[talkSessionViewController downloadFileComplete:]," + std::to_string(r.status));
  // The record's states are written whether or not it is shown.
  auto record = findRecord(msgId);
  if (!record) {
    origin_.erase(msgId);
    return;
  }
  record->isDownLoading = false;
  record->downloadRequest = store::RequestRef{};
  record->tryCount = 0;
  const int type = record->msg_type.get();
  if (r.error.empty() && r.status == 404 && plainRoad(originOf(msgId))) {
    // The history marks only this record failed (-1), whatever its kind:
    // its rows offer no expiry notice. The row, where one exists, says
    // the file is gone, so the chat does not show it downloading.
    std::error_code ec;
    fs::remove(destination, ec);
    setSendState(*record, -1);
    setDownloadState(*record, 6);
  } else if (r.error.empty() && r.status == 404) {
    std::error_code ec;
    fs::remove(destination, ec);
    setSendState(*record, type == 4 ? 5 : -1);
    // A picture too: its row may not stay "downloading" (which would show an
    // own picture's spinner beside its failure mark, and fetch it again at
    // every redraw) for a file the server no longer has.
    setDownloadState(*record, 6);
    if (type == 4) {
      OrvixDAO::getDatabase()->setConvRecordsHasExpiredWithUrl(record->msg_body.get());
      // Every screen marks its records of that file; one shows the notice.
      if (auto* s = noticeScreen(msgId)) s->fileExpired(record->msg_body.get());
    }
  } else if (r.ok()) {
    if (sizeOf(destination) > 0) {
      // A text file is re-encoded once it is in, so the viewer reads it
      // whatever encoding the sender's system wrote.
      if (type == 4) conv::talkSessionUtil::transferFile(*record);
      if (type == 1) fitDownloadedPicture(destination);
      setDownloadState(*record, 1);
      record->isFileExists = true;
    } else {
      // An empty answer is no file; the row does not stay "downloading".
      std::error_code ec;
      fs::remove(destination, ec);
      setSendState(*record, -1);
      setDownloadState(*record, 4);
    }
  } else {
    LogUtil::debug("-[talkSessionViewController downloadFileFail:]," + (r.error.empty() ? "status " + std::to_string(r.status) : r.error));
    std::error_code ec;
    fs::remove(destination, ec);
    setDownloadState(*record, 4);
    if (r.localFailure) {
      if (auto* s = noticeScreen(msgId)) s->transferFailed(msgId, StringUtil::getLocalizableString("download_failure"));
    }
  }
  changed(*record);
  origin_.erase(msgId);
}

void ChatFileTransfers::Hub::stopDownloadOf(ConvRecord& record) {
  const int32_t msgId = record.msgId.get();
  auto running = running_.find(msgId);
  if (running != running_.end() && running->second->request().kind == TransferRequest::Kind::kDownload) {
    running->second->cancel();
    stopping_[msgId] = std::move(running->second);
    running_.erase(running);
  }
  conv::talkSessionUtil2::getTalkSessionUtil().removeRecordFromDownloadList(msgId);
  record.isDownLoading = false;
  record.downloadRequest = store::RequestRef{};
  setDownloadState(record, 5);
  changed(record);
  origin_.erase(msgId);
}

void ChatFileTransfers::Hub::onClickFileToStop(Screen& acting, int32_t msgId) {
  noteStoreOf(acting, msgId);
  auto record = findRecord(msgId, &acting);
  if (!record) return;
  auto running = running_.find(msgId);
  const bool downloading = running != running_.end() && running->second->request().kind == TransferRequest::Kind::kDownload;
  // A file the user sent downloads again when its local copy is gone; a
  // tap while that runs stops the download, not an upload.
  if (record->msg_flag.get() == 0 && !downloading) {
    if (record->send_flag.get() == 2) {
      stopUpload(acting, msgId);
    } else if (record->send_flag.get() == 4) {
      startUpload(acting, msgId);
    }
    return;
  }
  if (downloading) {
    stopDownloadOf(*record);
    return;
  }
  switch (record->download_flag.get()) {
    case 3:
      stopDownloadOf(*record);
      break;
    case 4:
    case 5:
      if (util::imServices()->netType() == 1) {
        acting.askDownloadOnMobileData(*record);
      } else {
        startDownload(acting, msgId);
      }
      break;
    default:
      break;
  }
}

// ----- Uploads -----

void ChatFileTransfers::Hub::startUpload(Screen& acting, int32_t msgId) {
  noteStoreOf(acting, msgId);
  auto road = roads_.find(&acting);
  const bool plain = road != roads_.end() && road->second == DownloadRoad::kPlain;
  if (plain || fileassistant::isLegacyMode()) {
    uploadFile(acting, msgId);
  } else {
    prepareUploadFileWithFileRecord(acting, msgId);
  }
}

void ChatFileTransfers::Hub::listUpload(const std::shared_ptr<ConvRecord>& record, int attempt) {
  // The lists hold main-store records (a mass record's id names another
  // message there).
  if (record->msg_type.get() != 4 || record->recordType.get() == 2) return;
  const int32_t msgId = record->msgId.get();
  auto& lists = conv::talkSessionUtil2::getTalkSessionUtil();
  // One entry per message, with this attempt's cancel: an earlier entry
  // (its attempt is over) makes room.
  lists.removeRecordFromUploadList(msgId);
  lists.addRecordToUploadList(record, [this, msgId, attempt] { cancelListedUpload(msgId, attempt); });
}

void ChatFileTransfers::Hub::uploadEnded(int32_t msgId) {
  fractions_.erase(msgId);
  // Out of the running maps first: the list's cancel then finds nothing.
  auto& lists = conv::talkSessionUtil2::getTalkSessionUtil();
  if (auto listed = lists.uploadingRecord(msgId)) listed->uploadRequest = store::RequestRef{};
  lists.removeRecordFromUploadList(msgId);
}

void ChatFileTransfers::Hub::cancelListedUpload(int32_t msgId, int attempt) {
  auto current = upload_attempts_.find(msgId);
  if (current == upload_attempts_.end() || current->second != attempt || !isTransferring(msgId)) return;
  current->second = ++next_attempt_;
  token_pending_.erase(msgId);
  if (auto it = running_.find(msgId); it != running_.end()) {
    it->second->cancel();
    running_.erase(it);
  }
  origin_.erase(msgId);
  // Stopped, as a stop tap leaves it (a deleted record has no row left to
  // update).
  storeSendFlag(msgId, 4);
  for (auto* s : screens_) {
    if (auto shown = shownIn(s, msgId)) {
      shown->send_flag = 4;
      shown->uploadRequest = store::RequestRef{};
    }
  }
}

void ChatFileTransfers::Hub::prepareUploadFileWithFileRecord(Screen& acting, int32_t msgId) {
  auto record = findRecord(msgId, &acting);
  if (!record || isTransferring(msgId)) return;
  noteOrigin(acting, msgId);
  noteIdentity(*record);
  const std::string uploadId = uploadIdOf(msgId);
  UploadFileModel stored = FileAssistantDOA::getDatabase()->getUploadFileWithUploadid(uploadId);
  const bool hadRow = !stored.upload_id.empty();
  UploadFileModel row = stored;
  if (!hadRow) {
    row.upload_id = uploadId;
    row.userid = std::to_string(record->emp_id.get());
    row.filename = localName(*record);
    row.type = record->msg_type.get() == 1 ? 1 : 2;
  }
  const std::string path = join(StringUtil::newRcvFilePath(), row.filename);
  // A stop while the token is asked for ends this upload: its answer,
  // arriving later, neither uploads nor commits.
  const int attempt = ++next_attempt_;
  upload_attempts_[msgId] = attempt;
  token_pending_.insert(msgId);
  fractions_.erase(msgId);  // an earlier attempt's progress is not this one's
  setSendState(*record, 2);
  listUpload(record, attempt);
  changed(*record);
  const uint64_t generation = generation_;
  // The token request blocks; it runs on a thread of its own and hands its
  // answer to the main loop. The file's digest and length are read there
  // too: the length in bytes is what the service counts, for every type
  // (a voice clip's "file_size" holds seconds).
  std::thread([this, msgId, hadRow, row, path, attempt, generation]() mutable {
    auto md5 = StringUtil::getFileMD5WithPath(path);
    row.filemd5 = md5.value_or("");
    row.filesize = sizeOf(path);
    std::optional<nlohmann::json> answer;
    if (md5 && row.filesize >= 0) answer = FileAssistantConn::getUploadFileToken(row);
    platform::RunLoop::main().post([this, msgId, hadRow, row, answer, attempt, generation] {
      // Asked for by a user who has left since: nothing of it is stored.
      if (generation != generation_) return;
      auto it = upload_attempts_.find(msgId);
      const bool current = it != upload_attempts_.end() && it->second == attempt;
      if (current) {
        token_pending_.erase(msgId);
      } else if (token_pending_.count(msgId) > 0) {
        return;  // a newer attempt asks for its own token
      }
      tokenAnswered(msgId, hadRow, row, answer, current);
    });
  }).detach();
}

void ChatFileTransfers::Hub::tokenAnswered(int32_t msgId, bool hadRow, UploadFileModel row,
                                           std::optional<nlohmann::json> answer, bool current) {
  auto doa = FileAssistantDOA::getDatabase();
  // The service's answer is outside input: its members are read whatever
  // their JSON kind, and a token that is neither text nor a number fails.
  const std::string result = answer ? tokenAnswerText(*answer, "result") : std::string();
  LogUtil::debug("-[talkSessionViewController prepareUploadFileWithFileRecord:] upload prepare token result is " +
                 (answer ? (answer->contains("result") ? result : std::string("(none)")) : std::string("(no answer)")));
  const std::string token = answer ? tokenAnswerText(*answer, "token") : std::string();
  if (!answer || result != "success" || token.empty()) {
    if (!current) return;  // stopped: it stays stopped
    if (hadRow) doa->updateUploadStateWithUploadidWithState(row.upload_id, 3);
    uploadFileFailWithConvRecord(msgId);
    return;
  }
  const int64_t held = tokenAnswerSize(*answer);
  auto record = findRecord(msgId);
  // The row says "uploading" while the upload goes on, until the message
  // with the file's key is acknowledged (1); an upload stopped while the
  // token was asked for is not uploading (3) and keeps its token.
  const bool goesOn = current && record && record->send_flag.get() == 2;
  const int state = goesOn ? 2 : 3;
  if (hadRow) {
    doa->updateUploadFileModelWithUploadidWithTokenWithStartIndex(row.upload_id, token, held);
    doa->updateUploadStateWithUploadidWithState(row.upload_id, state);
  } else {
    doa->addOneFileUploadRecord({{"upload_id", row.upload_id},
                                 {"userid", row.userid},
                                 {"filemd5", row.filemd5},
                                 {"filename", row.filename},
                                 {"filesize", row.filesize},
                                 {"type", row.type},
                                 {"token", token},
                                 {"upload_start_index", held},
                                 {"upload_state", state}});
  }
  UploadFileModel stored = doa->getUploadFileWithUploadid(row.upload_id);
  // Stopped while the token was asked for: the token is kept for the
  // resume, nothing goes up now.
  if (!goesOn) return;
  // Bytes against bytes: the local file's length against what the service
  // holds.
  if (row.filesize != stored.upload_start_index) {
    uploadFileWithUploadFileModel(msgId, stored);
  } else {
    commit(*record, token);
    origin_.erase(msgId);
  }
}

void ChatFileTransfers::Hub::uploadFileWithUploadFileModel(int32_t msgId, const UploadFileModel& row) {
  TransferRequest r;
  r.kind = TransferRequest::Kind::kOffsetUpload;
  r.url = fileassistant::resumableUploadUrl(row.token, row.type);
  r.sourcePath = join(StringUtil::newRcvFilePath(), row.filename);
  r.offset = std::max<int64_t>(row.upload_start_index, 0);
  r.timeoutSeconds = timeoutSeconds();
  r.retriesOnTimeout = fileassistant::kUploadRetriesOnTimeout;
  r.userInfo = {{"MSG_ID", std::to_string(msgId)},
                {"Start_Index", std::to_string(r.offset)},
                {"Total_length", std::to_string(sizeOf(r.sourcePath))},
                {"Token", row.token}};
  FileAssistantDOA::getDatabase()->updateUploadStateWithUploadidWithState(row.upload_id, 2);
  LogUtil::debug("satrt to  upload....");
  LogUtil::debug("原始文件长度" + r.userInfo["Total_length"]);
  LogUtil::debug("开始上传位置==== " + r.userInfo["Start_Index"]);
  auto transfer = std::make_shared<FileTransfer>(r);
  transfer->onProgress = [this, msgId](int64_t done, int64_t total) {
    // The offset reached so far, from where the service started.
    if (auto it = running_.find(msgId); it != running_.end()) {
      it->second->userInfo()["Start_Index"] = std::to_string(done);
    }
    progress(msgId, static_cast<double>(done) / static_cast<double>(total));
  };
  transfer->onFinished = [this, msgId](const TransferResult& result) { uploadFinished(msgId, result); };
  if (auto listed = conv::talkSessionUtil2::getTalkSessionUtil().uploadingRecord(msgId)) {
    listed->uploadRequest = transfer;
  }
  track(msgId, std::move(transfer));
}

void ChatFileTransfers::Hub::uploadFinished(int32_t msgId, const TransferResult& r) {
  std::shared_ptr<FileTransfer> done = std::move(running_[msgId]);
  running_.erase(msgId);
  uploadEnded(msgId);
  LogUtil::debug("-[talkSessionViewController uploadResumeFileComplete:] status code is " + std::to_string(r.status));
  auto record = findRecord(msgId);
  if (!record) return;
  std::string key;
  // Committed only on a 2xx answer that says "success": a failure status
  // with a hopeful body must not announce a file the service may not hold.
  if (r.ok() && isSuccess(r.body, &key) && !key.empty()) {
    commit(*record, key);
  } else {
    if (!r.error.empty()) LogUtil::debug("-[talkSessionViewController uploadResumeFileFail:]," + r.error);
    FileAssistantDOA::getDatabase()->updateUploadStateWithUploadidWithState(uploadIdOf(msgId), 3);
    if (r.localFailure) {
      if (auto* s = noticeScreen(msgId)) s->transferFailed(msgId, StringUtil::getLocalizableString("send_failure"));
    }
    uploadFileFailWithConvRecord(msgId);
  }
  origin_.erase(msgId);
}

void ChatFileTransfers::Hub::uploadFile(Screen& acting, int32_t msgId) {
  auto record = findRecord(msgId, &acting);
  if (!record || isTransferring(msgId)) return;
  noteOrigin(acting, msgId);
  noteIdentity(*record);
  const int type = record->msg_type.get();
  std::string name = localName(*record);
  const bool plain = plainRoad(&acting);
  // A file forwarded from the history names the local file of the record
  // it was made from (no second copy): that file goes up.
  borrowed_.erase(msgId);
  if (plain && type == 4 && !fs::exists(join(StringUtil::newRcvFilePath(), name))) {
    const std::string named = util::safeFileComponent(record->file_name.get());
    std::error_code ec;
    if (!named.empty() && fs::is_regular_file(join(StringUtil::newRcvFilePath(), named), ec)) {
      name = named;
      borrowed_.insert(msgId);
    }
  }
  std::string uploadUrl = type == 1   ? ServerConfig::getPicUploadUrl()
                          : type == 7 ? ServerConfig::getLongMsgUploadUrl()
                          : (type == 2 || type == 4) ? ServerConfig::getAudioFileUploadUrl()
                                                     : ServerConfig::getPicUploadUrl();
  TransferRequest r;
  r.kind = TransferRequest::Kind::kMultipartUpload;
  r.url = fileassistant::legacyUploadUrl(uploadUrl, name);
  r.sourcePath = join(StringUtil::newRcvFilePath(), name);
  r.formField = "body";
  r.formFileName = name;
  // The file service reads the file part by this type, whatever the file.
  r.formContentType = "multipart/form-data";
  r.timeoutSeconds = timeoutSeconds();
  r.retriesOnTimeout = fileassistant::kLegacyUploadRetriesOnTimeout;
  r.userInfo = {{"MSG_ID", std::to_string(msgId)}};
  // The signed query stays out of the log.
  LogUtil::debug("-[talkSessionViewController uploadFile:] filename is " + name + ", new url is " +
                 r.url.substr(0, r.url.find('?')));
  const int attempt = ++next_attempt_;
  upload_attempts_[msgId] = attempt;
  auto transfer = std::make_shared<FileTransfer>(r);
  transfer->onProgress = [this, msgId](int64_t done, int64_t total) {
    progress(msgId, static_cast<double>(done) / static_cast<double>(total));
  };
  transfer->onFinished = [this, msgId](const TransferResult& result) { legacyUploadFinished(msgId, result); };
  record->uploadRequest = transfer;
  setSendState(*record, 2);
  // The history's uploads run to their end: they are not in the list of
  // running uploads (whose entries a stop control or a deletion cancels).
  if (!plain) listUpload(record, attempt);
  changed(*record);
  track(msgId, std::move(transfer));
}

void ChatFileTransfers::Hub::legacyUploadFinished(int32_t msgId, const TransferResult& r) {
  std::shared_ptr<FileTransfer> done = std::move(running_[msgId]);
  running_.erase(msgId);
  uploadEnded(msgId);
  LogUtil::debug("-[talkSessionViewController uploadFileComplete:] status code is " + std::to_string(r.status) +
                 " response is " + r.body.substr(0, 200));
  auto record = findRecord(msgId);
  if (!record) return;
  if (!r.error.empty()) {
    LogUtil::debug("-[talkSessionViewController uploadFileFail:]," + r.error);
    legacy_restarts_.erase(msgId);
    if (r.localFailure) {
      if (auto* s = noticeScreen(msgId)) s->transferFailed(msgId, StringUtil::getLocalizableString("send_failure"));
    }
    // A file's upload row (one the resumable mode made) fails with it.
    if (record->msg_type.get() == 4) {
      FileAssistantDOA::getDatabase()->updateUploadStateWithUploadidWithState(uploadIdOf(msgId), 3);
    }
    uploadFileFailWithConvRecord(msgId);
    origin_.erase(msgId);
    return;
  }
  // The answer body is the key (blanks around it are no part of it).
  const std::string key = StringUtil::trimString(r.body);
  if (r.status == 200 && !key.empty()) {
    legacy_restarts_.erase(msgId);
    commit(*record, key);
    origin_.erase(msgId);
    return;
  }
  if (r.status == 200) LogUtil::debug("上传文件，状态正常，返回空");
  // An unusable answer: again, at most a few times in a row, for the
  // screen that started it (or, once it is gone, any that shows it).
  if (++legacy_restarts_[msgId] > fileassistant::kLegacyUploadMaxRestarts) {
    legacy_restarts_.erase(msgId);
    uploadFileFailWithConvRecord(msgId);
    origin_.erase(msgId);
    return;
  }
  Screen* again = noticeScreen(msgId);
  if (!again && !screens_.empty()) again = screens_.front();
  if (!again) {
    legacy_restarts_.erase(msgId);
    uploadFileFailWithConvRecord(msgId);
    return;
  }
  uploadFile(*again, msgId);
}

void ChatFileTransfers::Hub::stopUpload(Screen& acting, int32_t msgId) {
  upload_attempts_[msgId] = ++next_attempt_;
  token_pending_.erase(msgId);
  auto it = running_.find(msgId);
  if (it != running_.end()) {
    it->second->cancel();
    running_.erase(it);
  }
  uploadEnded(msgId);
  origin_.erase(msgId);
  auto record = findRecord(msgId, &acting);
  if (!record) return;
  record->uploadRequest = store::RequestRef{};
  setSendState(*record, 4);
  changed(*record);
}

void ChatFileTransfers::Hub::uploadFileFailWithConvRecord(int32_t msgId) {
  uploadEnded(msgId);
  auto record = findRecord(msgId);
  if (!record) return;
  record->tryCount = 0;
  record->uploadRequest = store::RequestRef{};
  setSendState(*record, 3);
  changed(*record);
}

void ChatFileTransfers::Hub::commit(ConvRecord& record, const std::string& key) {
  // The key names the local file from now on and goes to the peers as the
  // service gave it: one that cannot name a file is an answer the service
  // must not give, and the upload fails rather than announce another key.
  if (!util::isSafeFileComponent(key) || !util::isSafeFileComponent(key + ".png")) {
    LogUtil::debug("-[talkSessionViewController commit] the service's key names no file, msg id " +
                   std::to_string(record.msgId.get()));
    uploadFileFailWithConvRecord(record.msgId.get());
    return;
  }
  const int32_t msgId = record.msgId.get();
  const std::string folder = StringUtil::newRcvFilePath();
  const std::string oldPath = join(folder, localName(record));
  const int type = record.msg_type.get();
  const std::string oldBody = record.msg_body.get();
  std::optional<std::string> storedName;
  record.msg_body = key;
  std::string newName;
  switch (type) {
    case 1:
      newName = key + ".png";
      break;
    case 2: {
      std::string ext = extensionOf(record.file_name.get());
      newName = ext.empty() ? key : key + "." + util::safeFileComponent(ext);
      break;
    }
    case 7:
      newName = key + ".txt";
      break;
    default:
      newName = conv::talkSessionUtil::getFileName(record);
      break;
  }
  const std::string newPath = join(folder, newName);
  const bool borrowed = borrowed_.erase(msgId) > 0;
  if (borrowed) {
    // The file still belongs to the record it was forwarded from: the copy
    // gets its own under the key's name.
    std::error_code ec;
    fs::copy_file(join(folder, util::safeFileComponent(record.file_name.get())), newPath,
                  fs::copy_options::overwrite_existing, ec);
    if (ec) LogUtil::debug("-[talkSessionViewController commit] cannot copy the file: " + ec.message());
  } else if (oldPath != newPath) {
    if (type == 4) {
      LogUtil::debug("-[talkSessionViewController uploadFileComplete:] oldPath is " + oldPath + " newPath is " + newPath);
    }
    std::error_code ec;
    fs::rename(oldPath, newPath, ec);  // a failed move still commits the key
    if (ec) LogUtil::debug("-[talkSessionViewController commit] cannot move the file: " + ec.message());
  }
  if (type == 1 || type == 2) {
    record.file_name = newName;
    storedName = newName;
  } else if (type == 4) {
    storedName = record.file_name.get();
  }
  if (record.recordType.get() == 2) {
    MassDAO::getDatabase()->updateConvRecordAndMSGAndFileNameAndMsgType(std::to_string(msgId), key, storedName, type);
  } else {
    OrvixDAO::getDatabase()->updateConvRecordAndMSGAndFileNameAndNewTimeAndConvIdAndMsgType(
        std::to_string(msgId), key, storedName, "", "", type);
  }
  // The file moved to the key's name: every other message of the same file
  // (the received one it was picked from) follows it, or it would name a
  // file that is gone.
  if (type == 4 && !borrowed && oldPath != newPath && oldBody != key && record.recordType.get() != 2) {
    OrvixDAO::getDatabase()->updateConvFileRecordWithOLdMSGAndMSG(oldBody, key);
    const std::vector<Screen*> screens = screens_;
    for (auto* s : screens) {
      if (attached(s)) s->fileBodyChanged(oldBody, key);
    }
  }
  uploadEnded(msgId);
  record.send_flag = 0;
  record.uploadRequest = store::RequestRef{};
  // The screens' records still carry the old body: they follow, then the
  // record goes by its key.
  changed(record);
  if (auto known = identity_.find(msgId); known != identity_.end()) known->second.body = key;
  // The message goes out once: through the screen that started the upload,
  // or without a screen when that one is gone.
  if (auto* origin = originOf(msgId)) {
    origin->announce(record);
  } else {
    announceWithoutScreen(record);
  }
}
