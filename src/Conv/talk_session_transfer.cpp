// The chat screen's long messages: the text file in the receive folder, its
// record, and its upload to the file service in the current transfer mode
// (the file and the upload are conv::ChatForwarding's), after which the
// long-message notice goes.
#include "Conv/talk_session_view_controller.h"

#include "Conv/chat/chat_forwarding.h"
#include "Conv/chat/chat_text.h"
#include "platform/ui/text_view.h"
#include "store/records/conv_record.h"
#include "util/LogUtil.h"

// Writes a long message's text file into the receive folder under a name
// of its own (the time, made unique); the name without ".txt", or nothing
// with what went wrong in `error` when given.
std::optional<std::string> talkSessionViewController::writeLongMsgFile(const std::string& text, std::string* error) {
  return conv::ChatForwarding::writeLongMsgFile(text, error);
}

void talkSessionViewController::displayAndUploadLongMsg(const std::string& text) {
  std::string error;
  const auto written = writeLongMsgFile(text, &error);
  if (!written) {
    LogUtil::debug("-[talkSessionViewController displayAndUploadLongMsg:],error is " + error);
    return;
  }
  const std::string& name = *written;
  const std::string head = conv::cutToUnits(text, conv::kLongMsgHeadUnits);
  auto id = addMediaRecordAndMessageAndFilesizeAndFilename(7, name, static_cast<int32_t>(conv::msgByteLength(text)),
                                                           head);
  if (!id) return;
  auto record = getConvRecordByMsgId(*id);
  if (!record) return;
  addOneRecordAndScrollToEnd(record, true);
  uploadLongMsg(record);
  bar_.messageTextField->setText("");
  bar_.messageLen = 0;
  textViewDidChange(*bar_.messageTextField);
}

void talkSessionViewController::uploadLongMsg(std::shared_ptr<ConvRecord> record) {
  forwarding_->uploadLongMsg(std::move(record));
}
