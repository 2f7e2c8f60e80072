// Forwarding from the history screen: the menu's forward (its picture or
// file fetched first when missing), the picker, the stored copy and its
// sending, and the short "sent" notice. The picker and the copies are the
// chat's.
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "Conv/chat/chat_forwarding.h"
#include "Conv/forwarding_recent_view_controller.h"
#include "Conv/history/chat_history_media_internal.h"
#include "Conv/render/talk_session_util.h"
#include "FileAssistant/file_names.h"
#include "platform/atomic_file.h"
#include "platform/run_loop.h"
#include "platform/ui/menu_controller.h"
#include "platform/ui/pasteboard.h"
#include "session/conn.h"
#include "store/conv/orvix_dao.h"
#include "util/UserDefaults.h"
#include "util/ui/KRVLoadingView.h"
#include "util/ui/UserTipsUtil.h"

using namespace conv::history_media;

using namespace platform::ui;

void ChatHistoryView::Forwarding() {
  if (!editRecord_) return;
  auto record = editRecord_;
  auto& m = media();
  m.pendingForward = false;
  // A copy: the picker writes the target into it, and the shown record
  // stays in its own conversation.
  auto copy = std::make_shared<ConvRecord>(*record);
  // What is forwarded also goes to the pasteboard: the text, the long
  // message's text, or the path of the picture or file on the device.
  std::optional<std::string> payload = record->msg_body.get();
  if (record->isLongMsg()) {
    payload = platform::readWholeFile(conv::talkSessionUtil::getLongMsgPath(*record));
  } else if (record->isPicMsg()) {
    const std::string path = conv::talkSessionUtil::getBigPicPath(*record);
    if (!exists(path)) {
      forwardRecord = copy;
      m.pendingForward = true;
      Pasteboard::generalPasteboard().setString("");
      downloadFile(record->msgId.get());
      return;
    }
    payload = path;
  } else if (record->isFileMsg()) {
    const int32_t limit = UserDefaults::getMaxSendFileSize();
    // Counted in 64 bits: a file of a gigabyte or more is no 0-byte file.
    if (limit > 0 && static_cast<double>(mediaFileBytes(*record)) / 1048576.0 > limit) {
      AlertView::make(StringUtil::getAppName(), mediaText("file_send_max_size"), nullptr, mediaText("confirm"), {})->show();
      return;
    }
    const std::string path = conv::talkSessionUtil::getFilePath(*record);
    if (!exists(path)) {
      if (!transfers().isTransferring(record->msgId.get())) {
        forwardRecord = copy;
        m.pendingForward = true;
        payload = "";
        downloadFile(record->msgId.get());
      }
      Pasteboard::generalPasteboard().setString(*payload);
      return;
    }
    payload = path;
  }
  if (payload) Pasteboard::generalPasteboard().setString(*payload);
  forwardRecord = copy;
  menuHide();
  MenuController::shared().setMenuVisible(false, false);
  openRecentContacts();
}

void ChatHistoryView::openRecentContacts() {
  if (!forwardRecord) return;
  auto picker = std::make_shared<ForwardingRecentViewController>(forwardRecord);
  picker->isComeFromChatHistory = true;
  ForwardingRecentViewController::presentOver(*this, picker);
}

bool ChatHistoryView::saveForwardMsg() {
  auto source = forwardRecord;
  auto c = conn::getConn();
  if (!source || !c) return false;
  const int32_t type = source->msg_type.get();
  nlohmann::json row = {{"conv_id", source->conv_id.get()},
                        {"emp_id", c->userId.get()},
                        {"msg_type", std::to_string(type)},
                        {"msg_time", c->getSCurrentTime()},
                        {"read_flag", "0"},
                        {"msg_flag", "0"},
                        {"send_flag", type == 0 ? "0" : "2"},
                        {"receipt_msg_flag", "0"}};
  switch (type) {
    case 0:
      row["msg_body"] = source->msg_body.get();
      break;
    case 1: {
      auto t = conv::copyUnderTimeName(conv::talkSessionUtil::getBigPicPath(*source), ".png");
      if (!t) return false;
      row["msg_body"] = *t;
      row["file_name"] = *t + ".png";
      row["file_size"] = source->file_size.get();
      break;
    }
    case 7: {
      // Read as text and written back as it came: the copy holds the same
      // UTF-8 text.
      auto t = conv::copyUnderTimeName(conv::talkSessionUtil::getLongMsgPath(*source), ".txt");
      if (!t) return false;
      row["msg_body"] = *t;
      row["file_name"] = source->file_name.get();
      row["file_size"] = source->file_size.get();
      break;
    }
    case 4:
      // No second file: the copy names the source's local file, which its
      // upload reads.
      row["msg_body"] = fileassistant::nextTimeStem() + "_";
      row["file_name"] = conv::talkSessionUtil::getFileName(*source);
      row["file_size"] = source->file_size.get();
      break;
    default:
      return false;  // the menu forwards no other kind
  }
  // The copy lives in the main store whatever this conversation's store.
  auto stored = conv::storeForwardedCopy(row, source->conv_type.get());
  if (!stored) return false;
  forwardRecord = stored;
  return true;
}

bool ChatHistoryView::forwardFromPicker(const std::shared_ptr<ConvRecord>& record) {
  if (!record) return false;
  auto history = getTalkSession();
  const std::string target = record->conv_id.get();
  history->forwardRecord = record;
  if (!history->saveForwardMsg()) return false;
  if (target == history->convId) history->rollToEnd = true;
  history->sendForwardMsgFlag = true;
  return true;
}

void ChatHistoryView::sendForwardMsg() {
  auto record = forwardRecord;
  if (!record) return;
  if (record->msg_type.get() == 0) {
    // A text goes out as the chat sends a forwarded text (with the send
    // answer's deadline and the check that the user is still in the group);
    // the chat shows "sent" once it went out.
    auto& chat = conv::chatForwarding();
    chat.setForwardRecord(record);
    chat.sendForwardMsg();
    return;
  }
  // Membership may have ended since the picker was shown.
  if (record->conv_type.get() == 1 && !OrvixDAO::getDatabase()->userExistInConvEmp(record->conv_id.get())) {
    UserTipsUtil::sendMsgForbidden();
    record->send_flag = kUploadFailed;
    OrvixDAO::getDatabase()->updateSendFlagByMsgIdAndSendFlag(std::to_string(record->msgId.get()), kUploadFailed);
    return;
  }
  // Pictures, files and long messages go up by this screen's plain road;
  // the upload's end announces the copy, and "sent" shows then (not for a
  // copy whose upload fails).
  media().forwardTips.insert(record->msgId.get());
  transfers().uploadFile(record->msgId.get());
}

void ChatHistoryView::showForwardTips() {
  auto& indicator = KRVLoadingView::currentIndicator();
  indicator.setCenterMessage(mediaText("sent"));
  indicator.showTickView();
  indicator.show();
  std::weak_ptr<ViewController> weak = weak_from_this();
  media().forwardTipTimer = platform::RunLoop::main().scheduleTimer(
      std::chrono::milliseconds(500), false, [weak] {
        if (auto s = std::dynamic_pointer_cast<ChatHistoryView>(weak.lock())) s->dismissLoadingView();
      });
}

void ChatHistoryView::dismissLoadingView() { KRVLoadingView::currentIndicator().hiddenForcibly(true); }
