// The chat screen's forwarding, file queues and media uploads, handed to
// its conv::ChatForwarding under their old names.
#include "Conv/chat/chat_forwarding.h"
#include "Conv/chat/portal_message.h"
#include "Conv/talk_session_view_controller.h"

// Nearly every method here passes its arguments straight to forwarding_, so the forward record,
// the file queues and their order of steps are kept there and not in the controller. A change of
// behaviour belongs in conv::ChatForwarding; a change of signature has to be made in both. The
// shared_ptr taken by value is moved on, which spares a second reference count.
void talkSessionViewController::setForwardRecord(std::shared_ptr<ConvRecord> record) {
  forwarding_->setForwardRecord(std::move(record));
}
// Handed on by reference: a caller that needs the record beyond a later setForwardRecord should
// keep its own shared_ptr copy.
const std::shared_ptr<ConvRecord>& talkSessionViewController::forwardRecord() const {
  return forwarding_->forwardRecord();
}
// Called on the class, not on forwarding_, so the result depends on the text and no queue state.
std::string talkSessionViewController::getTokenFromString(const std::string& text) {
  return conv::ChatForwarding::getTokenFromString(text);
}
void talkSessionViewController::forwardAction() { forwarding_->forwardAction(); }
void talkSessionViewController::fetchBeforeForward(const std::shared_ptr<ConvRecord>& copy) {
  forwarding_->fetchBeforeForward(copy);
}
void talkSessionViewController::forwardDownloadEnded(const ConvRecord& record) {
  forwarding_->forwardDownloadEnded(record);
}
void talkSessionViewController::openRecentContacts() { forwarding_->openRecentContacts(); }
bool talkSessionViewController::saveForwardMsg() { return forwarding_->saveForwardMsg(); }
bool talkSessionViewController::saveFileAssistantForwardMsgsArray(const std::vector<std::shared_ptr<ConvRecord>>& records) {
  return forwarding_->saveFileAssistantForwardMsgsArray(records);
}
// The caller's own array goes through as a mutable reference, so whatever is put in it shows up at
// the caller.
bool talkSessionViewController::saveMsgWithConvRecordToArray(const ConvRecord& record,
                                                             std::vector<std::shared_ptr<ConvRecord>>& array) {
  return forwarding_->saveMsgWithConvRecordToArray(record, array);
}
const std::vector<std::shared_ptr<ConvRecord>>& talkSessionViewController::manyFilesArray() const {
  return forwarding_->manyFilesArray();
}
const std::vector<std::shared_ptr<ConvRecord>>& talkSessionViewController::forwardRecordsArray() const {
  return forwarding_->forwardRecordsArray();
}
void talkSessionViewController::abandonRunningFileQueue() { forwarding_->abandonRunningFileQueue(); }
void talkSessionViewController::sendFileAssistantForwardMsgs() { forwarding_->sendFileAssistantForwardMsgs(); }
void talkSessionViewController::sendFileAssistantForwardMsg() { forwarding_->sendFileAssistantForwardMsg(); }
void talkSessionViewController::markForwardFailed(int32_t msgId) { forwarding_->markForwardFailed(msgId); }
void talkSessionViewController::sendForwardMsg() { forwarding_->sendForwardMsg(); }
void talkSessionViewController::sendForwardFileMsg(std::shared_ptr<ConvRecord> record) {
  forwarding_->sendForwardFileMsg(std::move(record));
}
// A copy waiting for the file service's check has send_flag 6. prepareRecord leaves it so only
// while forwarding_->queues(id) is true; otherwise the row turns to 3, upload failed, in the store
// too.
void talkSessionViewController::fileCheckAnswered(const std::shared_ptr<ConvRecord>& record, const std::string& token,
                                                   int status) {
  forwarding_->fileCheckAnswered(record, token, status);
}
void talkSessionViewController::showMsgSendAlready() { forwarding_->showMsgSendAlready(); }
void talkSessionViewController::sendChosenFiles(const std::vector<std::shared_ptr<ConvRecord>>& files) {
  forwarding_->sendChosenFiles(files);
}
void talkSessionViewController::doUploadManyFilesAction() { forwarding_->doUploadManyFilesAction(); }
// The transfers belong to forwarding_, so the reference must not outlive it.
ChatFileTransfers& talkSessionViewController::mediaTransfers() { return forwarding_->transfers(); }
// The one call here that goes to portal_: a failed upload is reported as a send answered with
// false.
void talkSessionViewController::mediaUploadFailed(int32_t msgId) { portal_->sendAnswered(msgId, false); }

// Reaches the forwarding through getTalkSession(), whose result is dereferenced at once, so a chat
// screen must exist when this is called.
conv::ChatForwarding& conv::chatForwarding() { return talkSessionViewController::getTalkSession()->forwarding(); }
