// The chat screen's side of forwarding: the stored copy of the pressed
// record in the target conversation (new ids, the current time, the user as
// sender; pictures and long messages with a file copy of their own), its
// sending at the screen's next appearance, the server check of a forwarded
// file, and the "sent" tip once a copy went out.
#include <charconv>
#include <filesystem>

#include "Conv/chat/chat_text.h"
#include "Conv/chat_file_transfers.h"
#include "Conv/chat_media.h"
#include "Conv/forwarding_recent_view_controller.h"
#include "Conv/render/talk_session_util.h"
#include "Conv/talk_session_view_controller.h"
#include "FileAssistant/file_assistant_conn.h"
#include "FileAssistant/file_list_view_controller.h"
#include "FileAssistant/file_names.h"
#include "FileAssistant/transfer/transfer_urls.h"
#include "platform/atomic_file.h"
#include "platform/notification_center.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/pasteboard.h"
#include "session/conn.h"
#include "store/conv/orvix_dao.h"
#include "store/records/conv_record.h"
#include "util/LogUtil.h"
#include "util/StringUtil.h"
#include "util/UserDefaults.h"
#include "util/im_services.h"
#include "util/ui/KRVLoadingView.h"
#include "util/ui/UserTipsUtil.h"
#include "platform/checked_numbers.h"

#include <thread>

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

// A file copy in the receive folder named by the time in whole seconds;
// never one that is there already.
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

}  // namespace

void talkSessionViewController::setForwardRecord(std::shared_ptr<ConvRecord> record) {
  media().forwardRecord = std::move(record);
}

const std::shared_ptr<ConvRecord>& talkSessionViewController::forwardRecord() const {
  static const std::shared_ptr<ConvRecord> none;
  return media_ ? media_->forwardRecord : none;
}

std::string talkSessionViewController::getTokenFromString(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c != '_') out += c;
  }
  return out;
}

void talkSessionViewController::forwardAction() {
  messageTextField_->copypic = false;
  if (!editRecord()) return;
  auto record = editRecord();
  media().forwardAwaitsDownload = false;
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

void talkSessionViewController::fetchBeforeForward(const std::shared_ptr<ConvRecord>& copy) {
  auto& m = media();
  const int32_t id = copy->msgId.get();
  auto& transfers = mediaTransfers();
  // Without a network the fetch cannot start: said now, rather than a
  // forward that never comes.
  if (!transfers.isTransferring(id) && !util::imServices()->isNetworkOk()) {
    AlertView::make(StringUtil::getAppName(), StringUtil::getLocalizableString("check_network"), nullptr,
                    StringUtil::getLocalizableString("confirm"), {})
        ->show();
    return;
  }
  setForwardRecord(copy);
  m.forwardAwaitsDownload = true;
  if (!transfers.isTransferring(id)) transfers.startDownload(id);
}

void talkSessionViewController::forwardDownloadEnded(const ConvRecord& record) {
  auto& m = media();
  if (!m.forwardAwaitsDownload || !m.forwardRecord || m.forwardRecord->msgId.get() != record.msgId.get()) return;
  m.forwardAwaitsDownload = false;
  std::error_code ec;
  const std::string path = record.isPicMsg() ? conv::talkSessionUtil::getBigPicPath(record)
                                             : conv::talkSessionUtil::getLongMsgPath(record);
  if (fs::exists(path, ec) && !presentedViewController()) {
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

void talkSessionViewController::openRecentContacts() {
  auto record = forwardRecord();
  if (!record) return;
  auto picker = std::make_shared<ForwardingRecentViewController>(record);
  auto nav = std::make_shared<NavigationController>(picker);
  presentViewController(nav, true);
}

bool talkSessionViewController::saveForwardMsg() {
  auto& m = media();
  auto source = m.forwardRecord;
  if (!source) return false;
  const int32_t type = source->msg_type.get();
  auto c = connection();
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
  auto answer = orvix()->addConvRecord(nlohmann::json::array({row}));
  const std::string id = answer ? forwardTextOf(*answer, "msg_id") : "";
  auto stored = id.empty() ? nullptr : orvix()->getConvRecordByMsgId(id);
  if (!stored) {
    LogUtil::debug("保存失败");
    return false;
  }
  stored->conv_type = source->conv_type.get();
  m.forwardRecord = stored;
  return true;
}

bool talkSessionViewController::saveFileAssistantForwardMsgsArray(const std::vector<std::shared_ptr<ConvRecord>>& records) {
  // The copies of a forward still under way are settled before the list
  // takes the new ones.
  if (media().manyFileTimer && !media().manyFileTimerRunsFileList) abandonRunningFileQueue();
  auto& array = media().forwardRecordsArray;
  array.clear();
  for (const auto& r : records) {
    if (r) saveMsgWithConvRecordToArray(*r, array);
  }
  return true;
}

bool talkSessionViewController::saveMsgWithConvRecordToArray(const ConvRecord& record,
                                                             std::vector<std::shared_ptr<ConvRecord>>& array) {
  auto c = connection();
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
  auto answer = orvix()->addConvRecord(nlohmann::json::array({row}));
  const std::string id = answer ? forwardTextOf(*answer, "msg_id") : "";
  auto stored = id.empty() ? nullptr : orvix()->getConvRecordByMsgId(id);
  if (!stored) {
    LogUtil::debug("保存失败");
    return false;
  }
  stored->conv_type = record.conv_type.get();
  array.push_back(stored);
  return true;
}

const std::vector<std::shared_ptr<ConvRecord>>& talkSessionViewController::manyFilesArray() const {
  static const std::vector<std::shared_ptr<ConvRecord>> none;
  return media_ ? media_->manyFilesArray : none;
}

const std::vector<std::shared_ptr<ConvRecord>>& talkSessionViewController::forwardRecordsArray() const {
  static const std::vector<std::shared_ptr<ConvRecord>> none;
  return media_ ? media_->forwardRecordsArray : none;
}

void talkSessionViewController::startFileQueue(std::chrono::milliseconds interval,
                                               void (talkSessionViewController::*tick)()) {
  auto& m = media();
  if (m.manyFileTimer) m.manyFileTimer->invalidate();
  m.file_index = 0;
  std::weak_ptr<ViewController> weak = weak_from_this();
  m.manyFileTimer = platform::RunLoop::main().scheduleTimer(interval, true, [weak, tick] {
    if (auto s = std::static_pointer_cast<talkSessionViewController>(weak.lock())) ((*s).*tick)();
  });
}

void talkSessionViewController::abandonRunningFileQueue() {
  auto& m = media();
  if (!m.manyFileTimer) return;
  m.manyFileTimer->invalidate();
  m.manyFileTimer.reset();
  // One queue runs at a time. The copies the stopped queue has not handed
  // over yet would wait for ever: they show failed, each with its resend
  // mark.
  const auto& queue = m.manyFileTimerRunsFileList ? m.manyFilesArray : m.forwardRecordsArray;
  for (size_t i = m.file_index; i < queue.size(); ++i) markForwardFailed(queue[i]->msgId.get());
  m.file_index = queue.size();
}

void talkSessionViewController::sendFileAssistantForwardMsgs() {
  abandonRunningFileQueue();
  startFileQueue(std::chrono::seconds(1), &talkSessionViewController::sendFileAssistantForwardMsg);
  media().manyFileTimerRunsFileList = false;
}

void talkSessionViewController::sendFileAssistantForwardMsg() {
  auto& m = media();
  if (m.file_index >= m.forwardRecordsArray.size()) {
    if (m.manyFileTimer) m.manyFileTimer->invalidate();
    m.manyFileTimer.reset();
    return;
  }
  auto record = m.forwardRecordsArray[m.file_index++];
  // Membership may have ended since the picker was shown.
  if (record->conv_type.get() == 1 && !orvix()->userExistInConvEmp(record->conv_id.get())) {
    if (m.file_index == 1) UserTipsUtil::sendMsgForbidden();
    markForwardFailed(record->msgId.get());
    return;
  }
  sendForwardFileMsg(record);
}

void talkSessionViewController::markForwardFailed(int32_t msgId) {
  orvix()->updateSendFlagByMsgIdAndSendFlag(std::to_string(msgId), kSendFailed);
  markSendFlag(msgId, kSendFailed);
}

void talkSessionViewController::sendForwardMsg() {
  auto record = forwardRecord();
  if (!record) return;
  const int32_t id = record->msgId.get();
  // The target group is checked again here: membership may have ended
  // since the picker was shown.
  if (record->conv_type.get() == 1 && !orvix()->userExistInConvEmp(record->conv_id.get())) {
    UserTipsUtil::sendMsgForbidden();
    markForwardFailed(id);
    return;
  }
  switch (record->msg_type.get()) {
    case 0: {
      auto c = connection();
      const bool sent = c->sendMsgAndConvTypeAndMsgTypeAndMsgAndMsgIdAndTimeAndReceiptMsgFlag(
          record->conv_id.get(), record->conv_type.get(), 0, record->msg_body.get(), record->origin_msg_id.get(),
          std::atoi(record->msg_time.get().c_str()), 0);
      if (sent) {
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
      media().forwardTipPending.push_back(id);
      mediaTransfers().startUpload(id);
      break;
    default:
      break;
  }
}

void talkSessionViewController::sendForwardFileMsg(std::shared_ptr<ConvRecord> record) {
  if (!record) return;
  const std::string token = getTokenFromString(record->msg_body.get());
  const std::string url = fileassistant::fileCheckUrl(token);
  std::weak_ptr<ViewController> self = shared_from_this();
  std::thread([self, url, token, record] {
    const int status = FileAssistantConn::getStatusCodeOfValidatingFileWithURLString(url);
    platform::RunLoop::main().post([self, status, token, record] {
      auto s = std::static_pointer_cast<talkSessionViewController>(self.lock());
      if (!s) return;
      s->fileCheckAnswered(record, token, status);
    });
  }).detach();
}

void talkSessionViewController::fileCheckAnswered(const std::shared_ptr<ConvRecord>& record, const std::string& token,
                                                   int status) {
  const int32_t id = record->msgId.get();
  const std::string idText = std::to_string(id);
  std::error_code ec;
  if (status == 200) {
    orvix()->updateConvRecordAndMSGAndFileNameAndNewTimeAndConvIdAndMsgType(idText, token, record->file_name.get(),
                                                                            "", "", record->msg_type.get());
    record->msg_body = token;
    record->send_flag = 0;
    media().forwardTipPending.push_back(id);
    media().announce(*record);
    reloadTableData();
  } else if (status == 404 && fs::exists(conv::talkSessionUtil::getFilePath(*record), ec)) {
    media().forwardTipPending.push_back(id);
    mediaTransfers().startUpload(id);
  } else if (status == 404) {
    orvix()->updateSendFlagByMsgIdAndSendFlag(idText, kFileExpired);
    record->send_flag = kFileExpired;
    markSendFlag(id, kFileExpired);
    orvix()->setConvRecordsHasExpiredWithUrl(record->msg_body.get());
    if (getArrayIndexByMsgId(id) >= 0) {
      UserTipsUtil::showAlert(StringUtil::getLocalizableString("file_not_exist"));
    }
  } else {
    markForwardFailed(id);
  }
}

void talkSessionViewController::showMsgSendAlready() {
  auto& indicator = KRVLoadingView::currentIndicator();
  indicator.setCenterMessage(StringUtil::getLocalizableString("sent"));
  indicator.showTickView();
  indicator.show();
  indicator.hideAfter(kSentTipSeconds);
}

// --- the files chosen in the file list, queued like the forwarded files ---

namespace {

constexpr int32_t kChosenFileExpired = 5;

}  // namespace

void talkSessionViewController::sendChosenFiles(const std::vector<std::shared_ptr<ConvRecord>>& files) {
  // Each chosen file becomes a new own record of this conversation that
  // waits (state 6) for the check of the service; the queue hands one over
  // per tick, with the same token and the same answers as a forwarded file.
  auto& m = media();
  abandonRunningFileQueue();
  m.manyFilesArray.clear();
  if (talkType_ == 0) createSingleConversation();
  for (const auto& f : files) {
    if (!f || f->msg_type.get() != 4 || f->send_flag.get() == kChosenFileExpired) continue;
    ConvRecord copy;
    copy.msg_type = f->msg_type.get();
    copy.msg_body = f->msg_body.get();
    copy.file_name = f->file_name.get();
    copy.file_size = f->file_size.get();
    copy.conv_id = convId_;
    copy.conv_type = talkType_;
    if (!saveMsgWithConvRecordToArray(copy, m.manyFilesArray)) continue;
    const auto& stored = m.manyFilesArray.back();
    if (getArrayIndexByMsgId(stored->msgId.get()) < 0) addOneRecordAndScrollToEnd(stored, true);
  }
  startFileQueue(std::chrono::milliseconds(50), &talkSessionViewController::doUploadManyFilesAction);
  m.manyFileTimerRunsFileList = true;
}

void talkSessionViewController::doUploadManyFilesAction() {
  auto& m = media();
  if (m.file_index >= m.manyFilesArray.size()) {
    if (m.manyFileTimer) m.manyFileTimer->invalidate();
    m.manyFileTimer.reset();
    // Set before the file lists close on the notice, so the chat reads its
    // records again as it comes back.
    needUpdateTag_ = 1;
    platform::NotificationCenter::defaultCenter().post(FileListViewController::kUploadFilesFinished);
    return;
  }
  sendForwardFileMsg(m.manyFilesArray[m.file_index++]);
}

