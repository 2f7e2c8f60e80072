// Forwarding, the two file queues and the media uploads of the chat.
#include "Conv/chat/chat_forwarding.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <thread>

#include "Conv/chat/chat_host.h"
#include "Conv/chat/chat_text.h"
#include "Conv/chat_file_transfers.h"
#include "Conv/forwarding_recent_view_controller.h"
#include "Conv/render/input_text_view.h"
#include "Conv/render/msg_cell_tags.h"
#include "Conv/render/talk_session_util.h"
#include "FileAssistant/file_assistant_conn.h"
#include "FileAssistant/file_assistant_util.h"
#include "FileAssistant/file_list_view_controller.h"
#include "FileAssistant/file_names.h"
#include "FileAssistant/transfer/transfer_urls.h"
#include "platform/atomic_file.h"
#include "platform/checked_numbers.h"
#include "platform/notification_center.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/pasteboard.h"
#include "platform/ui/progress_view.h"
#include "platform/ui/table_view_cell.h"
#include "platform/ui/view_controller.h"
#include "session/conn.h"
#include "store/conv/orvix_dao.h"
#include "store/records/conv_record.h"
#include "util/LogUtil.h"
#include "util/StringUtil.h"
#include "util/UserDefaults.h"
#include "util/im_services.h"
#include "util/safe_path.h"
#include "util/ui/KRVLoadingView.h"
#include "util/ui/UserTipsUtil.h"

using namespace platform::ui;
namespace fs = std::filesystem;

namespace {

constexpr int32_t kSendFailed = 3;
constexpr int32_t kFileExpired = 5;
constexpr double kSentTipSeconds = 0.5;

std::string forwardTextOf(const nlohmann::json& j, const char* key) {
  if (!j.is_object() || !j.contains(key)) return "";
  const auto& v = j[key];
  return v.is_string() ? v.get<std::string>() : platform::dumpReplacing(v);
}

}  // namespace

namespace conv {

std::optional<std::string> copyUnderTimeName(const std::string& source, const std::string& ext) {
  const fs::path folder = StringUtil::newRcvFilePath();
  const std::string stem = fileassistant::nextTimeStem([&](const std::string& s) {
    std::error_code ec;
    return fs::exists(folder / (s + ext), ec);
  });
  auto bytes = platform::readWholeFile(source);
  if (!bytes) return std::nullopt;
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (!platform::writeFileAtomically(folder / (stem + ext), *bytes)) return std::nullopt;
  return stem;
}

std::shared_ptr<ConvRecord> storeForwardedCopy(const nlohmann::json& row, int32_t convType) {
  auto answer = OrvixDAO::getDatabase()->addConvRecord(nlohmann::json::array({row}));
  const std::string id = answer ? forwardTextOf(*answer, "msg_id") : "";
  auto stored = id.empty() ? nullptr : OrvixDAO::getDatabase()->getConvRecordByMsgId(id);
  if (!stored) {
    LogUtil::debug("保存失败");
    return nullptr;
  }
  stored->conv_type = convType;
  return stored;
}

}  // namespace conv

namespace {


std::filesystem::path receivePath(const std::string& name) {
  return std::filesystem::path(StringUtil::newRcvFilePath()) / util::safeFileComponent(name);
}

}  // namespace

namespace conv {

ChatForwarding::ChatForwarding(ChatHost& host, Screen screen) : host_(host), screen_(std::move(screen)) {}

ChatForwarding::~ChatForwarding() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  if (manyFileTimer_) manyFileTimer_->invalidate();
  // The screen stops following the transfers before the rest goes; what
  // runs goes on without it.
  transfers_.reset();
}

std::shared_ptr<ConvRecord> ChatForwarding::shownRecord(int32_t msgId) {
  const int i = host_.shownIndexOf(msgId);
  return i >= 0 ? host_.shownRecords()[i] : nullptr;
}

void ChatForwarding::recordChanged(const ConvRecord& record) {
  if (record.msg_flag.get() == 0 && record.send_flag.get() == 3) {
    // A failed upload ends its forward's wait for the tip: a later record
    // of the same id (another user's store) is not a forwarded copy.
    std::erase(forwardTipPending_, record.msgId.get());
    screen_.uploadFailed(record.msgId.get());
  }
  if (host_.shownIndexOf(record.msgId.get()) < 0) return;
  // Read before the redraw: a row built again may start its small picture.
  const bool transferEnded = !record.isDownLoading.get();
  host_.reloadRows();
  // A forward that waits for this record's file goes on, or is told it
  // did not come.
  if (forwardAwaitsDownload_ && transferEnded) forwardDownloadEnded(record);
}

ChatFileTransfers& ChatForwarding::transfers() {
  if (!transfers_) transfers_ = std::make_unique<ChatFileTransfers>(*this);
  return *transfers_;
}

bool ChatForwarding::queues(int32_t msgId) const {
  auto in = [msgId](const std::vector<std::shared_ptr<ConvRecord>>& queue) {
    return std::any_of(queue.begin(), queue.end(), [msgId](const auto& r) { return r && r->msgId.get() == msgId; });
  };
  return in(forwardRecordsArray_) || in(manyFilesArray_);
}

void ChatForwarding::fileExpired(const std::string& key) {
  (void)key;
  host_.reloadRows();
}

void ChatForwarding::transferFailed(int32_t msgId, const std::string& message) {
  LogUtil::debug("-[talkSessionViewController transferFailed] " + std::to_string(msgId) + ": " + message);
  UserTipsUtil::showAlert(message);
}

void ChatForwarding::announce(const ConvRecord& record) {
  auto c = conn::getConn();
  const int32_t id = record.msgId.get();
  const bool tip = std::find(forwardTipPending_.begin(), forwardTipPending_.end(), id) != forwardTipPending_.end();
  forwardTipPending_.erase(std::remove(forwardTipPending_.begin(), forwardTipPending_.end(), id),
                          forwardTipPending_.end());
  const bool mass = record.recordType.get() == 2;
  if (!tip && record.conv_id.get() == host_.chatConvId() && mass == (host_.chatIsMass())) {
    host_.sendRecord(
        record.msg_type.get(), record.msg_body.get(), platform::leadingInteger<int>(record.file_size.get(), 0),
        record.file_name.get(), std::to_string(id));
    return;
  }
  if (mass) {
    // A mass record of a chat no longer shown: to the receivers the mass
    // store keeps for its conversation.
    if (c) c->sendMassMsgAndConvRecord({}, record);
    return;
  }
  // Another conversation's record (a forwarded copy): announced there, in
  // its own conversation type.
  bool sent = false;
  if (c) {
    const int32_t now = c->getCurrentTime();
    if (record.msg_type.get() == 7) {
      sent = c->sendLongMsgAndConvTypeAndMsgTypeAndFileSizeAndMessageHeadAndFileUrlAndMsgIdAndTimeAndReceiptMsgFlag(
          record.conv_id.get(), record.conv_type.get(), 7, platform::leadingInteger<int>(record.file_size.get(), 0),
          record.file_name.get(), record.msg_body.get(), record.origin_msg_id.get(), now, record.receiptMsgFlag.get());
    } else {
      sent = c->sendMsgAndConvTypeAndMsgTypeAndFileSizeAndFileNameAndFileUrlAndMsgIdAndTimeAndReceiptMsgFlag(
          record.conv_id.get(), record.conv_type.get(), record.msg_type.get(),
          platform::leadingInteger<int>(record.file_size.get(), 0), record.file_name.get(), record.msg_body.get(),
          record.origin_msg_id.get(), now, record.receiptMsgFlag.get());
    }
  }
  if (sent) host_.watchForwardedAnswer(id);
  if (tip && sent) showMsgSendAlready();
  if (!sent) markForwardFailed(id);
}


std::string ChatForwarding::getTokenFromString(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c != '_') out += c;
  }
  return out;
}

void ChatForwarding::forwardAction() {
  host_.chatInput().copypic = false;
  auto record = screen_.pressedRecord ? screen_.pressedRecord() : nullptr;
  if (!record) return;
  forwardAwaitsDownload_ = false;
  // A copy: the picker writes the target into it, and the shown record
  // stays in its own conversation.
  auto copy = std::make_shared<ConvRecord>(*record);
  auto& board = Pasteboard::generalPasteboard();
  std::string text = record->msg_body.get();
  if (record->isPicMsg() || record->isLongMsg()) {
    const std::string path = record->isPicMsg() ? conv::talkSessionUtil::getBigPicPath(*record)
                                                : conv::talkSessionUtil::getLongMsgPath(*record);
    std::optional<std::string> content;
    std::error_code ec;
    if (record->isLongMsg()) {
      content = platform::readWholeFile(path);
    } else if (fs::exists(path, ec)) {
      content = path;
    }
    if (!content) {
      // Its file is fetched first; the picker opens once it is in.
      board.setString("");
      fetchBeforeForward(copy);
      return;
    }
    text = *content;
  }
  if (record->isFileMsg()) {
    const int32_t limit = UserDefaults::getMaxSendFileSize();
    uint64_t bytes = 0;
    const std::string size = record->file_size.get();
    std::from_chars(size.data(), size.data() + size.size(), bytes);
    if (limit > 0 && static_cast<double>(bytes) / 1048576.0 > limit) {
      AlertView::make(StringUtil::getAppName(), StringUtil::getLocalizableString("file_send_max_size"), nullptr,
                      StringUtil::getLocalizableString("confirm"), {})
          ->show();
      return;
    }
  }
  board.setString(text);
  setForwardRecord(copy);
  openRecentContacts();
}

void ChatForwarding::fetchBeforeForward(const std::shared_ptr<ConvRecord>& copy) {
  const int32_t id = copy->msgId.get();
  auto& media = transfers();
  // Without a network the fetch cannot start: said now, rather than a
  // forward that never comes.
  if (!media.isTransferring(id) && !util::imServices()->isNetworkOk()) {
    AlertView::make(StringUtil::getAppName(), StringUtil::getLocalizableString("check_network"), nullptr,
                    StringUtil::getLocalizableString("confirm"), {})
        ->show();
    return;
  }
  setForwardRecord(copy);
  forwardAwaitsDownload_ = true;
  if (!media.isTransferring(id)) media.startDownload(id);
}

void ChatForwarding::forwardDownloadEnded(const ConvRecord& record) {
  if (!forwardAwaitsDownload_ || !forwardRecord_ || forwardRecord_->msgId.get() != record.msgId.get()) return;
  forwardAwaitsDownload_ = false;
  std::error_code ec;
  const std::string path = record.isPicMsg() ? conv::talkSessionUtil::getBigPicPath(record)
                                             : conv::talkSessionUtil::getLongMsgPath(record);
  // The picker opens over the chat only while the chat is the screen in
  // front: a screen pushed or presented over it since the press keeps it.
  auto* nav = host_.chatPage().navigationController();
  const bool inFront = nav && nav->topViewController() == &host_.chatPage() &&
                       !host_.chatPage().presentedViewController() && !nav->presentedViewController();
  if (fs::exists(path, ec) && inFront) {
    // The pasteboard holds what a forward of a record on the device leaves.
    if (record.isPicMsg()) {
      Pasteboard::generalPasteboard().setString(path);
    } else if (auto text = platform::readWholeFile(path)) {
      Pasteboard::generalPasteboard().setString(*text);
    }
    openRecentContacts();
    return;
  }
  if (!fs::exists(path, ec)) {
    AlertView::make(StringUtil::getAppName(),
                    StringUtil::getLocalizableString(record.isPicMsg() ? "pic_download_fail" : "download_failure"),
                    nullptr, StringUtil::getLocalizableString("confirm"), {})
        ->show();
  }
}

void ChatForwarding::openRecentContacts() {
  auto record = forwardRecord_;
  if (!record) return;
  ForwardingRecentViewController::presentOver(host_.chatPage(), std::make_shared<ForwardingRecentViewController>(record));
}

bool ChatForwarding::saveForwardMsg() {
  auto source = forwardRecord_;
  if (!source) return false;
  const int32_t type = source->msg_type.get();
  auto c = conn::getConn();
  nlohmann::json row = {{"conv_id", source->conv_id.get()},
                        {"emp_id", c->userId.get()},
                        {"msg_type", std::to_string(type)},
                        {"msg_time", c->getSCurrentTime()},
                        {"read_flag", "0"},
                        {"msg_flag", "0"},
                        {"receipt_msg_flag", "0"}};
  switch (type) {
    case 0:
      row["msg_body"] = source->msg_body.get();
      row["send_flag"] = "0";
      break;
    case 1: {
      auto stem = copyUnderTimeName(conv::talkSessionUtil::getBigPicPath(*source), ".png");
      if (!stem) return false;
      std::error_code ec;
      const auto size = fs::file_size(fs::path(StringUtil::newRcvFilePath()) / (*stem + ".png"), ec);
      row["msg_body"] = *stem;
      row["file_name"] = *stem + ".png";
      row["file_size"] = std::to_string(ec ? 0 : size);
      row["send_flag"] = "2";
      break;
    }
    case 7: {
      const std::string path = conv::talkSessionUtil::getLongMsgPath(*source);
      auto text = platform::readWholeFile(path);
      auto stem = text ? copyUnderTimeName(path, ".txt") : std::nullopt;
      if (!stem) return false;
      row["msg_body"] = *stem;
      row["file_name"] = conv::cutToUnits(*text, 16);
      row["file_size"] = std::to_string(text->size());
      row["send_flag"] = "2";
      break;
    }
    case 4:
      row["msg_body"] = getTokenFromString(source->msg_body.get());
      row["file_name"] = source->file_name.get();
      row["file_size"] = source->file_size.get();
      row["send_flag"] = "6";
      break;
    default:
      return false;  // voice clips are not forwarded
  }
  auto stored = storeForwardedCopy(row, source->conv_type.get());
  if (!stored) return false;
  forwardRecord_ = stored;
  return true;
}

bool ChatForwarding::saveFileAssistantForwardMsgsArray(const std::vector<std::shared_ptr<ConvRecord>>& records) {
  // The copies of a forward still under way are settled before the list
  // takes the new ones.
  if (manyFileTimer_ && !manyFileTimerRunsFileList_) abandonRunningFileQueue();
  auto& array = forwardRecordsArray_;
  array.clear();
  for (const auto& r : records) {
    if (r) saveMsgWithConvRecordToArray(*r, array);
  }
  return true;
}

bool ChatForwarding::saveMsgWithConvRecordToArray(const ConvRecord& record,
                                                             std::vector<std::shared_ptr<ConvRecord>>& array) {
  auto c = conn::getConn();
  nlohmann::json row = {{"conv_id", record.conv_id.get()},
                        {"emp_id", c->userId.get()},
                        {"msg_type", std::to_string(record.msg_type.get())},
                        {"msg_body", getTokenFromString(record.msg_body.get())},
                        {"file_name", record.file_name.get()},
                        {"file_size", record.file_size.get()},
                        {"msg_time", c->getSCurrentTime()},
                        {"read_flag", "0"},
                        {"msg_flag", "0"},
                        {"send_flag", "6"},
                        {"receipt_msg_flag", "0"}};
  auto stored = storeForwardedCopy(row, record.conv_type.get());
  if (!stored) return false;
  array.push_back(stored);
  return true;
}

void ChatForwarding::startFileQueue(std::chrono::milliseconds interval, void (ChatForwarding::*tick)()) {
  if (manyFileTimer_) manyFileTimer_->invalidate();
  file_index_ = 0;
  std::weak_ptr<int> alive = alive_;
  manyFileTimer_ = platform::RunLoop::main().scheduleTimer(interval, true, [this, alive, tick] {
    if (alive.lock()) (this->*tick)();
  });
}

void ChatForwarding::abandonRunningFileQueue() {
  if (!manyFileTimer_) return;
  manyFileTimer_->invalidate();
  manyFileTimer_.reset();
  // One queue runs at a time. The copies the stopped queue has not handed
  // over yet would wait for ever: they show failed, each with its resend
  // mark.
  const auto& queue = manyFileTimerRunsFileList_ ? manyFilesArray_ : forwardRecordsArray_;
  for (size_t i = file_index_; i < queue.size(); ++i) markForwardFailed(queue[i]->msgId.get());
  file_index_ = queue.size();
}

void ChatForwarding::sendFileAssistantForwardMsgs() {
  abandonRunningFileQueue();
  startFileQueue(std::chrono::seconds(1), &ChatForwarding::sendFileAssistantForwardMsg);
  manyFileTimerRunsFileList_ = false;
}

bool ChatForwarding::endQueueWhenDone(const std::vector<std::shared_ptr<ConvRecord>>& queue) {
  if (file_index_ < queue.size()) return false;
  if (manyFileTimer_) manyFileTimer_->invalidate();
  manyFileTimer_.reset();
  return true;
}

void ChatForwarding::sendFileAssistantForwardMsg() {
  if (endQueueWhenDone(forwardRecordsArray_)) return;
  auto record = forwardRecordsArray_[file_index_++];
  // Membership may have ended since the picker was shown.
  if (record->conv_type.get() == 1 && !OrvixDAO::getDatabase()->userExistInConvEmp(record->conv_id.get())) {
    if (file_index_ == 1) UserTipsUtil::sendMsgForbidden();
    markForwardFailed(record->msgId.get());
    return;
  }
  sendForwardFileMsg(record);
}

void ChatForwarding::markForwardFailed(int32_t msgId) {
  OrvixDAO::getDatabase()->updateSendFlagByMsgIdAndSendFlag(std::to_string(msgId), kSendFailed);
  screen_.markSendFlag(msgId, kSendFailed);
}

void ChatForwarding::sendForwardMsg() {
  auto record = forwardRecord_;
  if (!record) return;
  const int32_t id = record->msgId.get();
  // The target group is checked again here: membership may have ended
  // since the picker was shown.
  if (record->conv_type.get() == 1 && !OrvixDAO::getDatabase()->userExistInConvEmp(record->conv_id.get())) {
    UserTipsUtil::sendMsgForbidden();
    markForwardFailed(id);
    return;
  }
  switch (record->msg_type.get()) {
    case 0: {
      auto c = conn::getConn();
      const bool sent = c->sendMsgAndConvTypeAndMsgTypeAndMsgAndMsgIdAndTimeAndReceiptMsgFlag(
          record->conv_id.get(), record->conv_type.get(), 0, record->msg_body.get(), record->origin_msg_id.get(),
          platform::leadingInteger<int>(record->msg_time.get(), 0), 0);
      if (sent) {
        host_.watchForwardedAnswer(id);
        showMsgSendAlready();
      } else {
        markForwardFailed(id);
      }
      break;
    }
    case 4:
      sendForwardFileMsg(record);
      break;
    case 1:
    case 7:
      // The tip waits for the upload and the announcement.
      forwardTipPending_.push_back(id);
      transfers().startUpload(id);
      break;
    default:
      break;
  }
}

void ChatForwarding::sendForwardFileMsg(std::shared_ptr<ConvRecord> record) {
  if (!record) return;
  const std::string token = getTokenFromString(record->msg_body.get());
  const std::string url = fileassistant::fileCheckUrl(token);
  std::weak_ptr<int> alive = alive_;
  std::thread([this, alive, url, token, record] {
    const int status = FileAssistantConn::getStatusCodeOfValidatingFileWithURLString(url);
    platform::RunLoop::main().post([this, alive, status, token, record] {
      if (!alive.lock()) return;
      fileCheckAnswered(record, token, status);
    });
  }).detach();
}

void ChatForwarding::fileCheckAnswered(const std::shared_ptr<ConvRecord>& record, const std::string& token,
                                                   int status) {
  const int32_t id = record->msgId.get();
  const std::string idText = std::to_string(id);
  std::error_code ec;
  if (status == 200) {
    OrvixDAO::getDatabase()->updateConvRecordAndMSGAndFileNameAndNewTimeAndConvIdAndMsgType(idText, token, record->file_name.get(),
                                                                            "", "", record->msg_type.get());
    record->msg_body = token;
    record->send_flag = 0;
    // The service holds the whole file: the shown row's bar fills at once.
    if (const int index = host_.shownIndexOf(id); index >= 0) {
      if (auto cell = host_.chatTable().cellForRowAtIndexPath(host_.indexPathOfShown(index))) {
        if (auto* bar = dynamic_cast<platform::ui::ProgressView*>(
                cell->contentView().viewWithTag(conv::tags::kFileProgress))) {
          conv::talkSessionUtil::displayProgressView(*bar);
          bar->setProgress(1.0, true);
        }
      }
    }
    forwardTipPending_.push_back(id);
    announce(*record);
    host_.reloadRows();
  } else if (status == 404 && fs::exists(conv::talkSessionUtil::getFilePath(*record), ec)) {
    forwardTipPending_.push_back(id);
    transfers().startUpload(id);
  } else if (status == 404) {
    OrvixDAO::getDatabase()->updateSendFlagByMsgIdAndSendFlag(idText, kFileExpired);
    record->send_flag = kFileExpired;
    screen_.markSendFlag(id, kFileExpired);
    const std::string key = record->msg_body.get();
    OrvixDAO::getDatabase()->setConvRecordsHasExpiredWithUrl(key);
    // The other shown records of the same file are gone from the service
    // too: their rows say so now, as the store does.
    std::vector<int32_t> sameFile;
    for (const auto& shown : host_.shownRecords()) {
      if (shown && shown.get() != record.get() && shown->msg_type.get() == 4 && shown->msg_body.get() == key &&
          shown->send_flag.get() != kFileExpired) {
        sameFile.push_back(shown->msgId.get());
      }
    }
    for (const int32_t other : sameFile) screen_.markSendFlag(other, kFileExpired);
    if (host_.shownIndexOf(id) >= 0) {
      FileAssistantUtil::showFileNonexistViewInView(*host_.chatPage().view(), true);
    }
  } else {
    markForwardFailed(id);
  }
}

void ChatForwarding::showMsgSendAlready() {
  auto& indicator = KRVLoadingView::currentIndicator();
  indicator.setCenterMessage(StringUtil::getLocalizableString("sent"));
  indicator.showTickView();
  indicator.show();
  indicator.hideAfter(kSentTipSeconds);
}

// --- the files chosen in the file list, queued like the forwarded files ---


void ChatForwarding::sendChosenFiles(const std::vector<std::shared_ptr<ConvRecord>>& files) {
  // Each chosen file becomes a new own record of this conversation that
  // waits (state 6) for the check of the service; the queue hands one over
  // per tick, with the same token and the same answers as a forwarded file.
  abandonRunningFileQueue();
  manyFilesArray_.clear();
  if (host_.chatTalkType() == 0 && screen_.createSingleConversation) screen_.createSingleConversation();
  for (const auto& f : files) {
    if (!f || f->msg_type.get() != 4 || f->send_flag.get() == kFileExpired) continue;
    ConvRecord copy;
    copy.msg_type = f->msg_type.get();
    copy.msg_body = f->msg_body.get();
    copy.file_name = f->file_name.get();
    copy.file_size = f->file_size.get();
    copy.conv_id = host_.chatConvId();
    copy.conv_type = host_.chatTalkType();
    if (!saveMsgWithConvRecordToArray(copy, manyFilesArray_)) continue;
    const auto& stored = manyFilesArray_.back();
    if (host_.shownIndexOf(stored->msgId.get()) < 0) host_.showNewRecord(stored, true);
  }
  startFileQueue(std::chrono::milliseconds(50), &ChatForwarding::doUploadManyFilesAction);
  manyFileTimerRunsFileList_ = true;
}

void ChatForwarding::doUploadManyFilesAction() {
  if (endQueueWhenDone(manyFilesArray_)) {
    // Set before the file lists close on the notice, so the chat reads its
    // records again as it comes back.
    if (screen_.queueEnded) screen_.queueEnded();
    platform::NotificationCenter::defaultCenter().post(FileListViewController::kUploadFilesFinished);
    return;
  }
  sendForwardFileMsg(manyFilesArray_[file_index_++]);
}


std::optional<std::string> ChatForwarding::writeLongMsgFile(const std::string& text, std::string* error) {
  // The file is named by the time; a second long message in the same second
  // gets a name of its own instead of overwriting the first one's file.
  const std::string now = StringUtil::currentTime();
  std::string name = now;
  std::error_code ec;
  for (int n = 1; std::filesystem::exists(receivePath(name + ".txt"), ec); ++n) name = now + "_" + std::to_string(n);
  const std::filesystem::path path = receivePath(name + ".txt");
  if (!platform::writeFileAtomically(path, text)) {
    if (error) *error = "cannot write " + path.string() + ": " + std::strerror(errno);
    return std::nullopt;
  }
  return name;
}

void ChatForwarding::uploadLongMsg(std::shared_ptr<ConvRecord> record) {
  // The road of the deployment's transfer mode, as for pictures and clips:
  // the legacy form posted to the long-message address, or the resumable
  // token and post. The commit renames the text file after the key and
  // sends the long-message notice.
  if (record) transfers().startUpload(record->msgId.get());
}


}  // namespace conv
