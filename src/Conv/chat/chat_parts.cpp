// The chat screen's parts, owned together, and the operations of theirs
// that callers reach on the chat.
#include "Conv/chat/chat_parts.h"

#include "Conv/chat/chat_forwarding.h"
#include "Conv/chat/emoticon_board.h"
#include "Conv/chat/file_messages.h"
#include "Conv/chat/group_name_bar.h"
#include "Conv/chat/long_press_menu.h"
#include "Conv/chat/mass_chat.h"
#include "Conv/chat/people_gestures.h"
#include "Conv/chat/picture_sending.h"
#include "Conv/chat/portal_message.h"
#include "Conv/chat/presence_change.h"
#include "Conv/chat/receipt_mode.h"
#include "Conv/chat/search_hit_page.h"
#include "Conv/chat/voice_input.h"

namespace conv {

using namespace platform::ui;

// Defaulted here and not in the header, which only forward-declares the part types: unique_ptr
// needs them complete wherever it may delete them. All parts start out null, and the calls below
// dereference them without a check, so the deriving screen must have filled in a part before
// anything that goes to it is called.
ChatParts::ChatParts() = default;
// Members go in reverse order of declaration, forwarding_ first and receipt_ last. Reordering them
// in the header changes which parts still exist while another one is being destroyed.
ChatParts::~ChatParts() = default;

void ChatParts::prepareToShowCopyMenu(Point pointInList) { menu_->prepareToShowCopyMenu(pointInList); }

// The parameters are shared, not copied: the pointer is moved on to the portal part, and a caller
// that kept its own pointer still refers to the same object.
void ChatParts::setLauchChatParm(std::shared_ptr<LaunchChatParm> parm) {
  portal_->setLaunch(std::move(parm));
}
const std::shared_ptr<LaunchChatParm>& ChatParts::lauchChatParm() const { return portal_->launch(); }
// Only hands the flag over and starts no send here; sendMsgFromTormi is the direct call.
void ChatParts::setSendMsgFromTormiFlag(bool send) { portal_->setSendOnAppear(send); }
bool ChatParts::saveMsgFromTormi() { return portal_->saveMsgFromTormi(); }
void ChatParts::sendMsgFromTormi() { portal_->sendMsgFromTormi(); }

platform::ui::Button* ChatParts::modifyGroupNameButton() const { return groupName_->button(); }
// Gives a reference, as the other list getters here do. Copy the list before doing anything that
// may change it, since a change can invalidate iterators into it.
const std::vector<std::shared_ptr<ConvRecord>>& ChatParts::unloadQueryResultArray() const {
  return search_->waiting();
}

// An empty index path is passed on unchecked, here and in viewReply, so the mass part has to cope
// with it.
void ChatParts::viewReplyDetail(std::optional<IndexPath> at) { mass_->viewReplyDetail(at); }
std::shared_ptr<ConvRecord> ChatParts::viewReply(std::optional<IndexPath> at) {
  return mass_->viewReply(at);
}

int32_t ChatParts::receiptMsgFlag() const { return receipt_->flag(); }
Button* ChatParts::receiptMsgFlagButton() const { return receipt_->banner(); }
void ChatParts::initYhby() { receipt_->initYhby(); }
void ChatParts::changeConvStatusAction() { receipt_->changeConvStatusAction(); }

void ChatParts::openFileList() { files_->openFileList(); }
bool ChatParts::sendLocalFile(const std::string& path) { return files_->sendLocalFile(path); }
int ChatParts::previewFileIndex() const { return files_->previewFileIndex(); }
void ChatParts::onClickFileToStop(int32_t msgId) { files_->onClickFileToStop(msgId); }
// mediaTransfers below returns the same type but takes it from the forwarding part, so the two
// calls are not interchangeable: a transfer has to be looked up through the part that started it.
ChatFileTransfers& ChatParts::fileTransfers() { return files_->transfers(); }

void ChatParts::recordAudioForUpload(const std::string& wavName, int32_t seconds) {
  voice_->recordAudioForUpload(wavName, seconds);
}
bool ChatParts::stopPlayAudio() { return voice_->stopPlayAudio(); }
void ChatParts::showAudioTypeChooser() { voice_->showAudioTypeChooser(); }
ViewController* ChatParts::audioTypeChooser() const { return voice_->audioTypeChooser(); }
void ChatParts::showLongAudioView() { voice_->showLongAudioView(); }
bool ChatParts::isLongRecording() const { return voice_->isLongRecording(); }
View* ChatParts::longAudioView() const { return voice_->longAudioViewShown(); }
Button* ChatParts::longAudioPlayButton() const { return voice_->longAudioPlay(); }
Button* ChatParts::longAudioCloseButton() const { return voice_->longAudioClose(); }
bool ChatParts::isRecording() const { return voice_->isRecording(); }
// Despite its name this is the path the voice part gives as playing, not the one being recorded.
// The recording's name comes from curAudioName, so code that handles a clip in progress must not
// take this one for it.
const std::string& ChatParts::curRecordPath() const { return voice_->playingPath(); }
const std::string& ChatParts::curAudioName() const { return voice_->recordingName(); }
View* ChatParts::talkIconView() const { return voice_->recordingHint(); }
View* ChatParts::talkIconCancelView() const { return voice_->cancelHint(); }
View* ChatParts::talkIconWarningView() const { return voice_->tooShortHint(); }
View* ChatParts::listenModeView() const { return voice_->routeBanner(); }
// Static and answered by the class itself, so it needs no voice part and works before the parts
// are filled in.
bool ChatParts::hasHeadset() { return ChatVoice::hasHeadset(); }

ScrollView* ChatParts::faceScrollview() const { return emoticons_->board(); }
// The add panel belongs to the pictures part while the emoticon board above belongs to the
// emoticons part, so code that swaps one for the other deals with two owners.
ScrollView* ChatParts::addScrollview() const { return pictures_->addPanel(); }
void ChatParts::iconbuttonAction(int tag) { pictures_->iconbuttonAction(tag); }
std::optional<std::string> ChatParts::displayAndUploadPic(const std::string& jpeg) {
  return pictures_->displayAndUploadPic(jpeg);
}
void ChatParts::onClickImage(int index) { pictures_->onClickImage(index); }
void ChatParts::enterLargePhotoesViewWithCurrentConvRecord(const ConvRecord& record) {
  pictures_->enterLargePhotoesViewWithCurrentConvRecord(record);
}
const std::vector<std::string>& ChatParts::networkImagesArr() const {
  return pictures_->networkImagesArr();
}
const std::vector<std::string>& ChatParts::networkThumbnailImagesArr() const {
  return pictures_->networkThumbnailImagesArr();
}

void ChatParts::setForwardRecord(std::shared_ptr<ConvRecord> record) {
  forwarding_->setForwardRecord(std::move(record));
}
const std::shared_ptr<ConvRecord>& ChatParts::forwardRecord() const { return forwarding_->forwardRecord(); }
// Takes no record, unlike sendForwardFileMsg, which is given its own; it works from what the
// forwarding part already holds, so setForwardRecord comes first.
void ChatParts::sendForwardMsg() { forwarding_->sendForwardMsg(); }
void ChatParts::sendForwardFileMsg(std::shared_ptr<ConvRecord> record) {
  forwarding_->sendForwardFileMsg(std::move(record));
}
const std::vector<std::shared_ptr<ConvRecord>>& ChatParts::forwardRecordsArray() const {
  return forwarding_->forwardRecordsArray();
}
void ChatParts::sendChosenFiles(const std::vector<std::shared_ptr<ConvRecord>>& files) {
  forwarding_->sendChosenFiles(files);
}
const std::vector<std::shared_ptr<ConvRecord>>& ChatParts::manyFilesArray() const {
  return forwarding_->manyFilesArray();
}
ChatFileTransfers& ChatParts::mediaTransfers() { return forwarding_->transfers(); }

}  // namespace conv
