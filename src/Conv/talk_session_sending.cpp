// The road of an own message to the session layer: a typed text or a
// stored record is stored and announced, its send answer awaited; the first
// messages of a group made on this device wait for its creation; a failed
// one is sent again when the user asks.
#include "Conv/talk_session_view_controller.h"

#include <chrono>
#include <optional>
#include <string>
#include <utility>

#include "Conv/chat/chat_text.h"
#include "Conv/chat/file_messages.h"
#include "Conv/chat/mass_chat.h"
#include "Conv/chat/portal_message.h"
#include "Conv/chat/receipt_mode.h"
#include "Conv/chat_file_transfers.h"
#include "Conv/talk_session_internal.h"
#include "platform/checked_numbers.h"
#include "session/conn.h"
#include "store/conv/mass_dao.h"
#include "store/conv/orvix_dao.h"
#include "store/file_assistant_doa.h"
#include "store/records/conv_record.h"
#include "util/StringUtil.h"
#include "util/ui/KRVLoadingView.h"
#include "util/ui/UserTipsUtil.h"

using namespace platform::ui;

void talkSessionViewController::sendMessage_Click() {
  if (!sendMsgEnable_) {
    UserTipsUtil::sendMsgForbidden();
    return;
  }
  const std::string text = bar_.messageTextField->text();
  if (!conv::isLongMessage(text)) {
    sendMessageAndMessageAndFilesizeAndFilenameAndAndOldMsgId(0, text, -1, "", std::nullopt);
  } else {
    displayAndUploadLongMsg(conv::cutToUnits(text, conv::kLongMsgMaxUnits));
  }
  if (!convId_.empty() && (isMass() || orvix()->searchConversationBy(convId_))) storeDraft(std::string());
}

void talkSessionViewController::sendMessageAndMessageAndFilesizeAndFilenameAndAndOldMsgId(
    int32_t msgType, const std::string& message, int32_t fileSize, const std::string& fileName,
    const std::optional<std::string>& oldMsgId) {
  const int32_t timeOffset = std::exchange(first_.timeOffset, 0);
  const std::string body = StringUtil::trimString(message);
  if (body.empty()) return;
  const int32_t now = connection()->getCurrentTime() + timeOffset;
  const bool known = talkType_ == 0 || (talkType_ == 1 && last_msg_id_ != -1) || talkType_ == 7 || talkType_ == 8;
  if (talkType_ == 1 && last_msg_id_ == -1) {
    createConversionIfNotCreate(msgType, body, fileSize, fileName, oldMsgId);
    return;
  }
  if (!known) return;
  if (talkType_ == 0) createSingleConversation();
  if (isMass()) {
    // A mass message has no receipt mode; it goes as one copy per receiver.
    std::shared_ptr<ConvRecord> record;
    if (!oldMsgId) {
      record = mass_->addRecord({{"conv_id", convId_},
                              {"emp_id", connection()->userId.get()},
                              {"msg_type", std::to_string(msgType)},
                              {"msg_body", body},
                              {"msg_time", std::to_string(now)},
                              {"msg_flag", "0"},
                              {"send_flag", "0"},
                              {"read_flag", "0"}});
      if (!record) return;
      if (msgType == 0) addAndDisplayTextMessageAndMsgId(record->msgId.get());
    } else {
      record = getConvRecordByMsgId(*oldMsgId);
    }
    mass_->send(record);
    return;
  }
  int32_t msgId = 0;
  int64_t originMsgId = 0;
  if (!oldMsgId) {
    nlohmann::json row = {{"conv_id", convId_},
                          {"emp_id", connection()->userId.get()},
                          {"msg_type", std::to_string(msgType)},
                          {"msg_body", body},
                          {"msg_time", std::to_string(now)},
                          {"msg_flag", "0"},
                          {"send_flag", "0"},
                          {"read_flag", "0"},
                          {"receipt_msg_flag", std::to_string(receipt_->flag())}};
    auto answer = orvix()->addConvRecord(nlohmann::json::array({row}));
    if (!answer) return;
    msgId = platform::leadingInteger<int>(chat_internal::textOf(*answer, "msg_id"), 0);
    originMsgId = platform::leadingInteger<long long>(chat_internal::textOf(*answer, "origin_msg_id"), 0LL);
  } else {
    msgId = platform::leadingInteger<int>(*oldMsgId, 0);
  }
  if (msgType == 0) {
    addAndDisplayTextMessageAndMsgId(msgId);
    watchSendAnswer(msgId);
    connection()->sendMsgAndConvTypeAndMsgTypeAndMsgAndMsgIdAndTimeAndReceiptMsgFlag(convId_, talkType_, 0, body,
                                                                             originMsgId, now, receipt_->flag());
  } else if (auto record = getConvRecordByMsgId(std::to_string(msgId))) {
    watchSendAnswer(msgId);
    if (msgType == 7) {
      connection()->sendLongMsgAndConvTypeAndMsgTypeAndFileSizeAndMessageHeadAndFileUrlAndMsgIdAndTimeAndReceiptMsgFlag(
          record->conv_id.get(), talkType_, 7, fileSize, record->file_name.get(), body, record->origin_msg_id.get(),
          now, record->receiptMsgFlag.get());
    } else {
      connection()->sendMsgAndConvTypeAndMsgTypeAndFileSizeAndFileNameAndFileUrlAndMsgIdAndTimeAndReceiptMsgFlag(
          record->conv_id.get(), talkType_, msgType, fileSize, record->file_name.get(), record->msg_body.get(),
          record->origin_msg_id.get(), now, record->receiptMsgFlag.get());
    }
  }
  // Receipt mode covers one message.
  changeConvStatusAction();
}

std::optional<std::string> talkSessionViewController::addMediaRecordAndMessageAndFilesizeAndFilename(
    int32_t msgType, const std::string& body, int32_t fileSize, const std::string& fileName) {
  if (body.empty()) return std::nullopt;
  if (talkType_ == 0) createSingleConversation();
  // Long messages, pictures and voice clips reach the mass store; files of
  // a mass message are not sent from the chat.
  if (isMass() && msgType != 7 && msgType != 1 && msgType != 2) return std::nullopt;
  nlohmann::json row = {{"conv_id", convId_},
                        {"emp_id", connection()->userId.get()},
                        {"msg_type", std::to_string(msgType)},
                        {"msg_body", body},
                        {"msg_time", std::to_string(connection()->getCurrentTime())},
                        {"msg_flag", "0"},
                        {"send_flag", std::to_string(chat_internal::kStateUploading)},
                        {"read_flag", "0"},
                        {"file_size", std::to_string(fileSize)},
                        {"file_name", fileName}};
  if (isMass()) {
    auto record = mass_->addRecord(row);
    if (!record) return std::nullopt;
    return std::to_string(record->msgId.get());
  }
  row["receipt_msg_flag"] = std::to_string(receipt_->flag());
  auto answer = orvix()->addConvRecord(nlohmann::json::array({row}));
  if (!answer) return std::nullopt;
  const std::string id = chat_internal::textOf(*answer, "msg_id");
  return id.empty() ? std::nullopt : std::optional<std::string>(id);
}

void talkSessionViewController::addAndDisplayTextMessageAndMsgId(int32_t msgId) {
  addOneRecordAndScrollToEnd(getConvRecordByMsgId(std::to_string(msgId)), true);
  bar_.messageTextField->setText("");
  bar_.messageLen = 0;
  textViewDidChange(*bar_.messageTextField);
}

void talkSessionViewController::createSingleConversation() {
  if (talkType_ != 0 || convId_.empty() || orvix()->searchConversationBy(convId_)) return;
  orvix()->addConversation(nlohmann::json::array({{{"conv_id", convId_},
                                                  {"conv_type", "0"},
                                                  {"conv_title", titleStr_},
                                                  {"recv_flag", "0"},
                                                  {"create_emp_id", connection()->userId.get()},
                                                  {"create_time", connection()->getSCurrentTime()}}}));
}

// Mass records and chat records are counted apart: a deadline knows the
// store of its record.
void talkSessionViewController::watchSendAnswerIn(int32_t msgId, bool massStore) {
  auto& deadline = send_deadlines_[{massStore, msgId}];
  deadline.cancel();
  deadline = platform::RunLoop::main().performAfterDelay(std::chrono::seconds(conv::kSendAnswerWaitSeconds), this,
                                                         [this, msgId, massStore] {
                                                           sendAnswerMissing(msgId, massStore);
                                                         });
}

void talkSessionViewController::sendAnswerMissing(int32_t msgId, bool massStore) {
  send_deadlines_.erase({massStore, msgId});
  const std::string id = std::to_string(msgId);
  auto stored = massStore ? MassDAO::getDatabase()->getConvRecordByMsgId(id) : orvix()->getConvRecordByMsgId(id);
  // Only a record still waiting for its answer fails; an answer that came
  // in the meantime stands.
  if (!stored || stored->send_flag.get() != chat_internal::kStateSending) return;
  if (massStore) {
    MassDAO::getDatabase()->updateSendFlagByMsgIdAndSendFlag(id, chat_internal::kStateSendFailed);
  } else {
    orvix()->updateSendFlagByMsgIdAndSendFlag(id, chat_internal::kStateSendFailed);
  }
  // The shown list holds records of the chat's own store only.
  if (massStore == isMass()) markSendFlag(msgId, chat_internal::kStateSendFailed);
  portal_->sendAnswered(msgId, false);
}

void talkSessionViewController::markSendFlag(int32_t msgId, int32_t sendFlag) {
  const int i = getArrayIndexByMsgId(msgId);
  if (i < 0) return;
  list_.convRecordArray[i]->send_flag = sendFlag;
  refreshRowOf(i);
}

void talkSessionViewController::updateStatusAndStatus(const std::string& msgId, const std::string& status) {
  const int32_t id = platform::leadingInteger<int>(msgId, 0);
  if (auto it = send_deadlines_.find({isMass(), id}); it != send_deadlines_.end()) {
    it->second.cancel();
    send_deadlines_.erase(it);
  }
  if (status != "0") return;
  markSendFlag(id, chat_internal::kStateSent);
  // An acknowledged file's upload row is done with.
  const int i = getArrayIndexByMsgId(id);
  if (i >= 0 && !isMass() && list_.convRecordArray[i]->isFileMsg()) {
    FileAssistantDOA::getDatabase()->updateUploadStateWithUploadidWithState(std::to_string(id), 1);
  }
}

void talkSessionViewController::createConversionIfNotCreate(int32_t msgType, const std::string& message,
                                                            int32_t fileSize, const std::string& fileName,
                                                            const std::optional<std::string>& oldMsgId) {
  // Messages kept for a group this screen has since left can no longer go.
  if (first_.convId != convId_) {
    failFirstMessages();
    first_.awaitingCreation = false;
  }
  first_.convId = convId_;
  conv::FirstMessage kept{oldMsgId, message, msgType, fileSize, fileName};
  if (msgType == 7 && oldMsgId) {
    if (auto record = getConvRecordByMsgId(*oldMsgId)) kept.fileName = record->file_name.get();
  }
  if (!oldMsgId) {
    // A kept text stays in the input field, so a later text from the field
    // holds it and replaces it rather than going twice.
    std::erase_if(first_.kept, [](const conv::FirstMessage& m) { return !m.msgId; });
  }
  first_.kept.push_back(std::move(kept));
  // One creation request answers every message sent while it is out.
  if (first_.awaitingCreation) return;
  showCreateConvTips();
  first_.awaitingCreation = true;
  if (!connection()->createConversationAndNameAndEmps(convId_, titleStr_, convEmps_)) {
    first_.awaitingCreation = false;
    KRVLoadingView::currentIndicator().hiddenForcibly(true);
    failFirstMessages();
  }
}

// The group was created: its kept messages go, each once, in order.
void talkSessionViewController::sendFirstMessages() {
  auto kept = std::exchange(first_.kept, {});
  first_.convId.clear();
  for (const auto& m : kept) {
    // Each goes a second after the server's time, so that it follows the
    // group's opening notice.
    first_.timeOffset = 1;
    sendMessageAndMessageAndFilesizeAndFilenameAndAndOldMsgId(m.msgType, m.body, m.fileSize, m.fileName, m.msgId);
  }
  first_.timeOffset = 0;
}

// The group was not created: its kept records show failed, so that they
// can be sent again.
void talkSessionViewController::failFirstMessages() {
  auto kept = std::exchange(first_.kept, {});
  const bool shown = first_.convId == convId_;
  first_.convId.clear();
  for (const auto& m : kept) {
    // A kept text has no record: it is still in the input field.
    if (!m.msgId) continue;
    orvix()->updateSendFlagByMsgIdAndSendFlag(*m.msgId, chat_internal::kStateSendFailed);
    if (shown) markSendFlag(platform::leadingInteger<int>(*m.msgId, 0), chat_internal::kStateSendFailed);
  }
}

void talkSessionViewController::reUploadOrDownload(int32_t msgId) {
  const int i = getArrayIndexByMsgId(msgId);
  if (i < 0) return;
  const ConvRecord& record = *list_.convRecordArray[i];
  const int32_t state = record.send_flag.get();
  // A received record is fetched again by the files' part.
  if (files_->downloadAgain(msgId)) return;
  if (record.msg_flag.get() != 0 ||
      (state != chat_internal::kStateUploadFailed && state != chat_internal::kStateSendFailed)) {
    return;
  }
  if (reSendAlert_ && reSendAlert_->isVisible()) return;
  resend_msg_id_ = msgId;
  reSendAlert_ = AlertView::make(StringUtil::getLocalizableString("chats_talksession_message_retransmit"), "", this,
                                 StringUtil::getLocalizableString("cancel"),
                                 {StringUtil::getLocalizableString("confirm")});
  reSendAlert_->show();
}

void talkSessionViewController::alertViewClickedButtonAtIndex(AlertView& alert, int index) {
  if (&alert != reSendAlert_.get()) return;
  reSendAlert_.reset();
  if (index != 1 || connection()->userStatus.load() == 2) return;
  const int i = getArrayIndexByMsgId(resend_msg_id_);
  if (i < 0) return;
  auto record = list_.convRecordArray[i];
  const std::string id = std::to_string(record->msgId.get());
  if (isMass()) {
    if (record->send_flag.get() == chat_internal::kStateUploadFailed && record->isLongMsg()) {
      MassDAO::getDatabase()->updateSendFlagByMsgIdAndSendFlag(id, chat_internal::kStateUploading);
      markSendFlag(record->msgId.get(), chat_internal::kStateUploading);
      uploadLongMsg(record);
      return;
    }
    if (record->send_flag.get() == chat_internal::kStateUploadFailed &&
        (record->isPicMsg() || record->msg_type.get() == 2)) {
      // Uploaded again, then sent to every receiver.
      mediaTransfers().startUpload(record->msgId.get());
      return;
    }
    if (record->send_flag.get() != chat_internal::kStateSendFailed) return;
    MassDAO::getDatabase()->updateSendFlagByMsgIdAndSendFlag(id, chat_internal::kStateSending);
    markSendFlag(record->msgId.get(), chat_internal::kStateSending);
    mass_->send(getConvRecordByMsgId(id));
    return;
  }
  if (record->send_flag.get() == chat_internal::kStateSendFailed) {
    // The message went out before: the same message id goes again, once.
    orvix()->updateSendFlagByMsgIdAndSendFlag(id, chat_internal::kStateSending);
    markSendFlag(record->msgId.get(), chat_internal::kStateSending);
    watchSendAnswer(record->msgId.get());
    if (auto stored = getConvRecordByMsgId(id)) connection()->reSendMsg(*stored);
  } else if (record->send_flag.get() == chat_internal::kStateUploadFailed && record->isLongMsg()) {
    orvix()->updateSendFlagByMsgIdAndSendFlag(id, chat_internal::kStateUploading);
    markSendFlag(record->msgId.get(), chat_internal::kStateUploading);
    uploadLongMsg(record);
  } else if (record->send_flag.get() == chat_internal::kStateUploadFailed &&
             (record->isPicMsg() || record->msg_type.get() == 2)) {
    // A picture or a clip whose upload failed: uploaded again.
    mediaTransfers().startUpload(record->msgId.get());
  } else if (record->send_flag.get() == chat_internal::kStateUploadFailed && record->isFileMsg()) {
    // A file: checked on the service first, its copy there reused.
    orvix()->updateSendFlagByMsgIdAndSendFlag(id, chat_internal::kStateUploading);
    markSendFlag(record->msgId.get(), chat_internal::kStateUploading);
    sendForwardFileMsg(record);
  }
}

void talkSessionViewController::sendRecord(int32_t msgType, const std::string& body, int32_t fileSize,
                                           const std::string& fileName, const std::optional<std::string>& oldMsgId) {
  sendMessageAndMessageAndFilesizeAndFilenameAndAndOldMsgId(msgType, body, fileSize, fileName, oldMsgId);
}

std::optional<std::string> talkSessionViewController::storeMediaRecord(int32_t msgType, const std::string& body,
                                                                       int32_t fileSize, const std::string& fileName) {
  return addMediaRecordAndMessageAndFilesizeAndFilename(msgType, body, fileSize, fileName);
}
