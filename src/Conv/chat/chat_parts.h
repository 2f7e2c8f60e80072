// The parts of the chat screen, owned together by the screen (which derives
// from this), and the parts' operations that other screens and tests call
// on the chat under their own names; each hands over to its part.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Conv/chat_opener.h"
#include "platform/ui/geometry.h"
#include "platform/ui/table_view.h"

class ChatFileTransfers;
class ConvRecord;
struct LaunchChatParm;
namespace platform::ui {
class Button;
class ScrollView;
class View;
class ViewController;
}  // namespace platform::ui

namespace conv {
class ChatEmoticons;
class ChatFiles;
class ChatForwarding;
class ChatGroupNameBar;
class ChatMass;
class ChatMenu;
class ChatPeople;
class ChatPictures;
class ChatPortal;
class ChatReceiptMode;
class ChatSearchPage;
class ChatVoice;
class PresenceFollower;

// The screen fills the parts in when it is made (they know it as their
// host); the bar's two voice buttons are the screen's own. As a base of the
// screen, the parts are destroyed after the screen's own members: a part's
// destructor must not call back into its host.
class ChatParts : public PortalChat, public ChatControls {
 public:
  ChatParts();

  ChatVoice& voice() { return *voice_; }
  ChatPictures& pictures() { return *pictures_; }
  ChatEmoticons& emoticons() { return *emoticons_; }
  ChatFiles& files() { return *files_; }
  ChatMass& mass() { return *mass_; }
  ChatReceiptMode& receipt() { return *receipt_; }
  ChatPortal& portal() { return *portal_; }
  ChatMenu& menu() { return *menu_; }
  ChatPeople& people() { return *people_; }
  ChatGroupNameBar& groupNameBar() { return *groupName_; }
  ChatSearchPage& searchPage() { return *search_; }
  ChatForwarding& forwarding() { return *forwarding_; }

  // --- the long-press menu ---
  void prepareToShowCopyMenu(platform::ui::Point pointInList);

  // --- the portal's message: the launch parameters (the message record,
  // the open type and the launching screen) ---
  void setLauchChatParm(std::shared_ptr<LaunchChatParm> parm) override;
  const std::shared_ptr<LaunchChatParm>& lauchChatParm() const override;
  void setSendMsgFromTormiFlag(bool send) override;
  // Stores the portal message (a long one as its text file); true also
  // when it waits for its group to be created first.
  bool saveMsgFromTormi() override;
  void sendMsgFromTormi() override;

  // --- the group-name bar, the search-hit page ---
  platform::ui::Button* modifyGroupNameButton() const;
  const std::vector<std::shared_ptr<ConvRecord>>& unloadQueryResultArray() const;

  // --- mass messages: the loading indicator, then the lookup of the row;
  // viewReply gives the record of the tapped row (none for the loading row
  // or a row out of range) and hides the indicator ---
  void viewReplyDetail(std::optional<platform::ui::IndexPath> at);
  std::shared_ptr<ConvRecord> viewReply(std::optional<platform::ui::IndexPath> at);

  // --- receipt mode: 1 while the next message goes as a receipt message ---
  int32_t receiptMsgFlag() const;
  platform::ui::Button* receiptMsgFlagButton() const;
  void initYhby();
  void changeConvStatusAction();

  // --- files ---
  void openFileList();
  bool sendLocalFile(const std::string& path) override;
  int previewFileIndex() const;
  void onClickFileToStop(int32_t msgId);
  ChatFileTransfers& fileTransfers();

  // --- voice clips, long voice and playback ---
  void recordAudioForUpload(const std::string& wavName, int32_t seconds);
  bool stopPlayAudio();
  void showAudioTypeChooser() override;
  platform::ui::ViewController* audioTypeChooser() const;
  void showLongAudioView() override;
  bool isLongRecording() const override;
  platform::ui::View* longAudioView() const;
  platform::ui::Button* longAudioPlayButton() const override;
  platform::ui::Button* longAudioCloseButton() const;
  bool isRecording() const override;
  const std::string& curRecordPath() const;
  const std::string& curAudioName() const;
  platform::ui::View* talkIconView() const;
  platform::ui::View* talkIconCancelView() const;
  platform::ui::View* talkIconWarningView() const;
  platform::ui::View* listenModeView() const;
  // Whether the audio route names headphones or a headset.
  static bool hasHeadset();

  // --- pictures and the boards ---
  platform::ui::ScrollView* faceScrollview() const;
  platform::ui::ScrollView* addScrollview() const;
  void iconbuttonAction(int tag) override;
  // Stores the JPEG data as an own picture and starts its upload; the id of
  // the new record, or nothing.
  std::optional<std::string> displayAndUploadPic(const std::string& jpeg);
  void onClickImage(int index);
  void enterLargePhotoesViewWithCurrentConvRecord(const ConvRecord& record);
  const std::vector<std::string>& networkImagesArr() const;
  const std::vector<std::string>& networkThumbnailImagesArr() const;

  // --- forwarding, the file queues and the media uploads ---
  void setForwardRecord(std::shared_ptr<ConvRecord> record);
  const std::shared_ptr<ConvRecord>& forwardRecord() const;
  void sendForwardMsg();
  void sendForwardFileMsg(std::shared_ptr<ConvRecord> record);
  const std::vector<std::shared_ptr<ConvRecord>>& forwardRecordsArray() const;
  // Earlier file messages sent again here: with the same key when the
  // service still holds the file, else uploaded again from the local copy,
  // else marked expired; "UploadFilesFinished" follows.
  void sendChosenFiles(const std::vector<std::shared_ptr<ConvRecord>>& files);
  const std::vector<std::shared_ptr<ConvRecord>>& manyFilesArray() const;
  // The uploads of pictures, voice clips and long messages; made on first
  // use.
  ChatFileTransfers& mediaTransfers();

 protected:
  // Only the screen that derives from it ends it.
  ~ChatParts();

  std::unique_ptr<ChatReceiptMode> receipt_;
  std::unique_ptr<ChatMass> mass_;
  std::unique_ptr<ChatMenu> menu_;
  std::unique_ptr<ChatPeople> people_;
  std::unique_ptr<ChatVoice> voice_;
  std::unique_ptr<ChatPortal> portal_;
  std::unique_ptr<ChatPictures> pictures_;
  std::unique_ptr<ChatEmoticons> emoticons_;
  std::unique_ptr<ChatGroupNameBar> groupName_;
  std::unique_ptr<ChatSearchPage> search_;
  std::unique_ptr<PresenceFollower> presence_;
  std::unique_ptr<ChatFiles> files_;
  std::unique_ptr<ChatForwarding> forwarding_;
};

}  // namespace conv
