// The chat screen of one conversation (single chat, group, mass message,
// or the two-party kind 8). The process has one instance (getTalkSession);
// it shows the conversation's records newest at the bottom and pages older
// ones in by ten, sends typed text (long texts as long messages through
// the file service) and shows each record's send state as the session
// layer reports it.
//
// The screen itself holds the set-up, the life cycle, the message list and
// its table (paging, the rows' heights, the send answers' deadlines), the
// input bar with its three toggles and its layout, the title bar's buttons,
// the chat's background picture, and the road of a text or a stored record
// to the session layer (with the resend question of a failed own record).
// Each other duty is a part under Conv/chat/ that owns its state and knows
// the screen only as a conv::ChatHost (the records shown, sending a record,
// reloading a row, presenting a page) and, where it needs more, a small
// struct of callbacks the screen fills; the operations below keep their
// names and hand over to their part:
//  - conv::ChatVoice: hold to talk, long voice, the voice mode chooser, the
//    voice toggle beside the input, and the playback of clips with the tap
//    on a voice bubble (the recorder, the player, their indicators and the
//    route banner, whether the toggle shows);
//  - conv::ChatPictures: the add panel, the album picker and the camera,
//    the pictures sent, a pasted picture, the small picture a row fetches,
//    the tap on a picture and the gallery (the add panel itself, the
//    pictures being sent, the gallery's lists, the pickers' delegates);
//  - conv::ChatEmoticons: the emoticon board, its page control, its keys
//    typed into the input, and the keyboard going down for a board or the
//    add panel (the board, the page control and that flag);
//  - conv::ChatFiles: the file list, a file of the disk, the taps on file
//    rows and on their stop controls, the file transfers with their screen
//    side, the automatic download of a received clip or long message and
//    the download again of a received record (the file transfers, the
//    downloads posted);
//  - conv::ChatMass: a mass message's cards, their reply lookup, the count
//    of a stored reply and the sending of mass records;
//  - conv::ChatReceiptMode: the receipt mode's flag and banner;
//  - conv::ChatPortal: the portal's message (the launch parameters, whether
//    it goes when the chat appears), its "sent" tip and its wait for a new
//    group;
//  - conv::ChatMenu: the long-press menu and its pressed record;
//  - conv::ChatPeople: the avatar taps, the mention by a long press and
//    the receipt tips;
//  - conv::PresenceFollower: the presence notices (shared with the
//    history);
//  - conv::ChatGroupNameBar: the bar that offers to name a new group (the
//    bar);
//  - conv::ChatSearchPage: the page a chat opens at on a search hit (the
//    records that wait for the end of the list);
//  - conv::ChatForwarding: forwarding (the pressed record and its stored
//    copy, the fetch before a forward, the "sent" tips), the two file
//    queues (the file assistant's copies and the chosen files) on their
//    timer, and the uploads of pictures, clips and long messages with their
//    screen side.
// Other screens do not include this header: one that opens or pokes a chat
// uses the small interfaces of Conv/chat_opener.h (the opener, the input
// sink, the portal message, the controls the console drives); one that
// forwards into it, conv::chatForwarding(); the details screen knows it as
// an opener (Conv/details/open_conversation_details.h).
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Conv/chat/chat_host.h"
#include "Conv/chat_opener.h"
#include "Conv/render/input_text_view.h"
#include "Conv/web_link_opener.h"
#include "platform/run_loop.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_view.h"
#include "platform/ui/view_controller.h"
#include "session/presence/status_conn.h"

class ConvRecord;
class ChatFileTransfers;
class Conversation;
class Emp;
class OrvixDAO;
class conn;
struct LaunchChatParm;

namespace platform {
struct Notification;
}
namespace platform::ui {
class Button;
class ImageView;
class ActivityIndicatorView;
class View;
}  // namespace platform::ui

namespace conv {
class ChatForwarding;
class ChatReceiptMode;
class ChatMass;
class ChatMenu;
class ChatPeople;
class ChatVoice;
class ChatPortal;
class ChatPictures;
class ChatEmoticons;
class ChatGroupNameBar;
class ChatSearchPage;
class PresenceFollower;
class ChatFiles;
}  // namespace conv
namespace platform::ui {
class Asset;
}  // namespace platform::ui

namespace conv {
// How long an own text may wait for the server's send answer before it
// shows as failed (the user may then send it again).
constexpr int kSendAnswerWaitSeconds = 30;
// History paging waits this long after the pull, as the spinner shows.
constexpr double kHistoryDelaySeconds = 0.5;
}  // namespace conv

class talkSessionViewController : public platform::ui::ViewController,
                                  public platform::ui::TableViewDataSource,
                                  public platform::ui::TableViewDelegate,
                                  public conv::InputTextViewDelegate,
                                  public platform::ui::AlertViewDelegate,
                                  public StatusViewSource,
                                  public conv::OpenableChat,
                                  public conv::ChatInputSink,
                                  public conv::PortalChat,
                                  public conv::ChatControls,
                                  private conv::ChatHost {
 public:
  talkSessionViewController();
  ~talkSessionViewController() override;

  // The one chat screen that every chat opens in; its controls are built
  // when it is made.
  static std::shared_ptr<talkSessionViewController> getTalkSession();

  // --- configuration, set by the caller before the screen is pushed ---
  void setTitleStr(const std::string& title) override { titleStr_ = title; }
  const std::string& titleStr() const override { return titleStr_; }
  void setTalkType(int32_t type) override { talkType_ = type; }
  int32_t talkType() const override { return talkType_; }
  void setConvEmps(std::vector<std::shared_ptr<Emp>> emps) override { convEmps_ = std::move(emps); }
  const std::vector<std::shared_ptr<Emp>>& convEmps() const override { return convEmps_; }
  // A different id first ends the pending states of the previous
  // conversation and drops its records from the list.
  void setConvId(const std::string& id) override;
  const std::string& convId() const override { return convId_; }
  void setNeedUpdateTag(bool need) override { needUpdateTag_ = need ? 1 : 0; }
  bool needUpdateTag() const { return needUpdateTag_ == 1; }
  void setLast_msg_id(int32_t id) override { last_msg_id_ = id; }
  int32_t last_msg_id() const override { return last_msg_id_; }
  void setFromType(int32_t type) override { fromType_ = type; }
  void setFromConv(std::shared_ptr<Conversation> conv) override { fromConv = std::move(conv); }
  std::shared_ptr<platform::ui::ViewController> page() override { return shared_from_this(); }
  int32_t fromType() const override { return fromType_; }

  // --- state other screens and tests read ---
  const std::vector<std::shared_ptr<ConvRecord>>& convRecordArray() const { return convRecordArray_; }
  int32_t totalCount() const { return totalCount_; }
  int32_t limit() const { return limit_; }
  int32_t offset() const { return offset_; }
  bool isLoading() const { return isLoading_; }
  bool sendMsgEnable() const { return sendMsgEnable_; }
  bool isHaveBeingHere() const { return isHaveBeingHere_; }
  platform::ui::TableView* chatTableView() const { return chatTableView_.get(); }
  platform::ui::TextView* messageTextField() const { return messageTextField_.get(); }
  platform::ui::Button* iconButton() const { return iconButton_.get(); }
  platform::ui::Button* talkButton() const override { return talkButton_.get(); }
  platform::ui::Button* picButton() const { return picButton_.get(); }
  platform::ui::Button* sendButton() const { return sendButton_.get(); }
  platform::ui::ScrollView* faceScrollview() const;
  platform::ui::ScrollView* addScrollview() const;
  platform::ui::View* footerView() const { return footerView_.get(); }
  platform::ui::View* subfooterView() const { return subfooterView_.get(); }
  platform::ui::Button* tableBackGroudButton() const { return tableBackGroudButton_.get(); }

  // --- life cycle ---
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  // The chat stays upright.
  unsigned supportedInterfaceOrientations() override { return platform::ui::kOrientationMaskPortrait; }
  void removeConvNotification() override;
  void cancelSomeStatus();
  // What the presence queries ask for while the chat is shown: the peer of
  // a single chat, the members of a group.
  StatusView statusView() const override;
  // The muted mark on the title bar (groups and the other kinds only), or
  // nothing.
  platform::ui::ImageView* rcvFlagView() const { return rcvFlagView_.get(); }
  platform::ui::Button* telButton() const { return telButton_.get(); }
  platform::ui::Button* addButton() const { return addButton_.get(); }
  // The phone button: the peer's numbers beside it (one is called at once).
  void getContactInformation();
  // The details button: the conversation details screen.
  void chatMessageAction();

  // --- list ---
  void getRecordsByConvId();
  void getHistoryRecord();
  void hideLoadingCell();
  // The row of the record just put at the end of the list is added to the
  // table, the other rows left as they are.
  void addAndRefresh();
  void displayMsg(const std::string& msgId);
  void addOneRecordAndScrollToEnd(std::shared_ptr<ConvRecord> record, bool scroll);
  void scrollToEnd();
  void reloadTableData();
  int getArrayIndexByMsgId(int32_t msgId) const;
  platform::ui::IndexPath getIndexPathByIndex(int index) const;
  int getIndexByIndexPath(platform::ui::IndexPath ip) const;
  void refresh() override;

  // --- sending ---
  void sendMessage_Click();
  // Stores and announces one message; the local id of an existing record
  // (after its upload), or nothing for a new text.
  void sendMessageAndMessageAndFilesizeAndFilenameAndAndOldMsgId(int32_t msgType, const std::string& message,
                                                                 int32_t fileSize, const std::string& fileName,
                                                                 const std::optional<std::string>& oldMsgId);
  std::optional<std::string> addMediaRecordAndMessageAndFilesizeAndFilename(int32_t msgType, const std::string& body,
                                                                          int32_t fileSize,
                                                                          const std::string& fileName);
  void displayAndUploadLongMsg(const std::string& text);
  void updateStatusAndStatus(const std::string& msgId, const std::string& status);
  // The tap on a failure mark: the resend question for an own record, the
  // download again (asked first on mobile data) for a received one.
  void reUploadOrDownload(int32_t msgId);

  // --- long-press menu (conv::ChatMenu) ---
  void prepareToShowCopyMenu(platform::ui::Point pointInList);
  void copyAction();
  void deleteAction();
  void downloadAction();
  const std::shared_ptr<ConvRecord>& editRecord() const;

  // --- notifications ---
  void handleCmd(const platform::Notification& note);
  // A presence notice: the new presence goes into every shown record of
  // those senders.
  void empStatusChange(const platform::Notification& note);

  // --- input bar ---
  void moodIconAction();
  void talkAction();
  void chooseItemAction();
  // A key of the emoticon board (conv::ChatEmoticons).
  void choosefacePic(size_t slot);
  void autoMovekeyBoard(double keyboardHeight);
  void tableBackGroudAction();
  void backButtonPressed();

  // TableView
  int numberOfSectionsInTableView(platform::ui::TableView&) override;
  int tableViewNumberOfRowsInSection(platform::ui::TableView&, int section) override;
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                               platform::ui::IndexPath ip) override;
  bool tableViewCanEditRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override { return false; }
  double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) override;
  // Mass messages: a card's time stands in its section's header.
  double tableViewHeightForHeaderInSection(platform::ui::TableView&, int section) override;
  std::shared_ptr<platform::ui::View> tableViewViewForHeaderInSection(platform::ui::TableView&,
                                                                      int section) override;
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override;
  void scrollViewDidScroll(platform::ui::ScrollView& scroll) override;
  // TextView
  void textViewDidBeginEditing(platform::ui::TextView&) override;
  void textViewDidChange(platform::ui::TextView&) override;
  // ChatInputSink
  void appendToInput(const std::string& text) override;
  void takeDraft(const std::string& convId, const std::string& text) override;
  // The bar measured again after a mode change or a draft: one line in
  // voice mode, the text's height otherwise.
  void setFooterView();
  void hideTextView();
  void showTextView();
  bool textViewShouldChangeTextInRangeReplacementText(platform::ui::TextView&, platform::ui::TextRange,
                                                      const std::string& text) override;
  // AlertView
  void alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, int index) override;

  // --- the people in the messages (conv::ChatPeople) ---
  // Gives a new message cell its avatar gestures (a tap opens the sender's
  // profile, a long press of half a second mentions the sender) and the tap
  // on its receipt tips.
  void processHeadImage(platform::ui::TableViewCell& cell);
  // By the record's index in convRecordArray.
  void viewUserInfo(int index);
  void iconLongPress(int index, platform::ui::GestureState state);
  void viewReadStat(int index);

  // --- a message handed in from the portal (conv::ChatPortal) ---
  // The launch parameters: the message record, the open type and the
  // launching screen.
  void setLauchChatParm(std::shared_ptr<LaunchChatParm> parm) override;
  const std::shared_ptr<LaunchChatParm>& lauchChatParm() const override;
  // The stored portal message goes when the chat next appears.
  void setSendMsgFromTormiFlag(bool send) override;
  bool sendMsgFromTormiFlag() const;
  // Stores the portal message (a long one as its text file); true also
  // when it waits for its group to be created first.
  bool saveMsgFromTormi() override;
  void sendMsgFromTormi() override;
  void showCreateConvTips();

  // --- the group-name bar of a new group, the background ---
  // (conv::ChatGroupNameBar)
  platform::ui::Button* modifyGroupNameButton() const;
  platform::ui::ImageView* chatBackgroudView() const { return chatBackgroudView_.get(); }
  void openModifyGroupNameVC();
  void displayModifyGroupNameButton();
  void showModifyGroupNameButton();
  void hideModifyGroupNameButton();
  void setChatBackground();
  // With fromType 5: the conversation whose last_record is the search hit.
  std::shared_ptr<Conversation> fromConv;
  // The page around a search hit: up to ten records before it and the rest
  // to the newest; more than twenty wait in unloadQueryResultArray until
  // the list is scrolled to its end.
  void loadSearchResults(const Conversation& conv);
  // (conv::ChatSearchPage)
  const std::vector<std::shared_ptr<ConvRecord>>& unloadQueryResultArray() const;
  // The voice toggle beside the input, which moves the input to its right
  // (conv::ChatVoice).
  void showAndHideRecordBtn();

  // --- mass messages (conv::ChatMass) ---
  // The tap on a mass card's reply counter (tag 1002).
  void addSingleTapToReplyLabelOfCell(platform::ui::TableViewCell& cell);
  // Shows the loading indicator; the lookup of the row follows shortly.
  void viewReplyDetail(std::optional<platform::ui::IndexPath> at);
  // The record of the tapped row (none for the loading row or a row out
  // of range); hides the indicator in every case.
  std::shared_ptr<ConvRecord> viewReply(std::optional<platform::ui::IndexPath> at);

  // --- receipt mode (conv::ChatReceiptMode) ---
  // 1 while the conversation's next message goes as a receipt message.
  int32_t receiptMsgFlag() const;
  platform::ui::Button* receiptMsgFlagButton() const;
  // Reads the conversation's stored receipt mode and shows or hides the
  // banner (mass messages have none).
  void initYhby();
  // Ends receipt mode while its banner shows: stores 0 and puts the input
  // bar down.
  void changeConvStatusAction();

  // --- files (conv::ChatFiles; the queue of chosen files with forwarding) ---
  // The add panel's file button: the picker of earlier file messages.
  void openFileList();
  // Sends a file of the disk as a new file message of this conversation:
  // its copy in the receive folder is uploaded in the current mode.
  bool sendLocalFile(const std::string& path) override;
  // A tap on a file row: download, stop, resume, or open it.
  bool didSelectFileRow(int index);
  int previewFileIndex() const;
  void onClickFileToStop(int32_t msgId);
  // Earlier file messages sent again here: with the same key when the
  // service still holds the file, else uploaded again from the local copy,
  // else marked expired; "UploadFilesFinished" follows.
  void sendChosenFiles(const std::vector<std::shared_ptr<ConvRecord>>& files);
  // One tick of the chosen files' queue: the next file to the service's
  // check, or the end of the queue.
  void doUploadManyFilesAction();
  const std::vector<std::shared_ptr<ConvRecord>>& manyFilesArray() const;
  ChatFileTransfers& fileTransfers();

  // --- voice clips, long voice and playback (conv::ChatVoice) ---
  // The hold-to-talk button's touches; recordTouchUpInside also ends a
  // recording at the cap.
  void recordTouchDown();
  void recordTouchDragOutside();
  void recordTouchDragIn();
  void recordTouchUpInside();
  void recordTouchUpOutside();
  void startRecording();
  bool startToRecord();
  void showSencond();
  void endRecordAndSend();
  void endRecord();
  void recordAudioForUpload(const std::string& wavName, int32_t seconds);
  // A tap on the voice bubble of the record at the index: plays the clip,
  // or stops it when it is the one playing.
  void startPlayAudio(int index);
  void playAudioAtIndex(int index);
  // The speaker of a voice row animates while its clip plays, also when the
  // row is drawn again (or its cell reused) during playback.
  void showSpeakerState(platform::ui::TableViewCell& cell, const ConvRecord& record);
  bool stopPlayAudio();
  int stopAudioPlayImage();
  void playbackQueueStopped();
  // After a clip ended by itself: the first received clip below the index
  // that is on disk and not yet played.
  void playNextAudio(int index);
  // A long press on the voice toggle: the voice mode chooser in a pop-over
  // above it; a choice or a tap beside it closes it.
  void showAudioTypeChooser() override;
  void dismissAudioTypeChooser();
  platform::ui::ViewController* audioTypeChooser() const;
  // The bar the voice mode chooser's "长语音" shows over the input bar.
  void showLongAudioView() override;
  void longAudioPlayAction();
  void longAudioCloseAction();
  // Ends a long recording, sending the clip under way when it has a second.
  void endLongVoice();
  void startLongVoiceClip();
  void longVoiceTick();
  bool isLongRecording() const override;
  platform::ui::View* longAudioView() const;
  platform::ui::Button* longAudioPlayButton() const override;
  platform::ui::Button* longAudioCloseButton() const;
  // The proximity sensor while a clip plays: at the ear the earpiece, away
  // from it the loudspeaker (unless the earpiece setting holds it there).
  void sensorStateChange();
  bool isRecording() const override;
  int32_t secondValue() const;
  const std::string& curRecordPath() const;
  const std::string& curAudioName() const;
  platform::ui::Button* pressButton() const override { return pressButton_.get(); }
  platform::ui::View* talkIconView() const;
  platform::ui::View* talkIconCancelView() const;
  platform::ui::View* talkIconWarningView() const;
  platform::ui::View* listenModeView() const;
  // The route banner's close button.
  void dismissListenMode();
  // The bar's, the hints' and the add panel's texts, in the current
  // language (each time the screen is shown).
  void refreshViews();
  // A change of the audio route: headphones pulled out (the old device
  // gone) put the sound on the loudspeaker; other changes leave it.
  static void audioRouteChangeListener(const nlohmann::json& change);
  // Whether the audio route names headphones or a headset.
  static bool hasHeadset();
  // Whether the device is on a local network link other than the mobile
  // one (the screen's own network choices follow the session manager).
  static bool IsEnableWIFI();

  // --- pictures (conv::ChatPictures) ---
  void showAddScrollow();
  void iconbuttonAction(int tag) override;
  void uploadManyPics(const std::vector<std::shared_ptr<const platform::ui::Asset>>& items);
  void doUploadManyPicsAction();
  void getCameraPicture();
  // Stores the JPEG data as an own picture and starts its upload; the id of
  // the new record, or nothing.
  std::optional<std::string> displayAndUploadPic(const std::string& jpeg);
  // A picture pasted into the input: asked about, then sent as a picture.
  void alertSendCopyPic(const platform::ui::ImagePtr& picture) override;
  void onClickImage(int index);
  void enterLargePhotoesViewWithCurrentConvRecord(const ConvRecord& record);
  const std::vector<std::string>& networkImagesArr() const;
  const std::vector<std::string>& networkThumbnailImagesArr() const;
  // The taps of each row built, added by their parts: a picture's
  // (conv::ChatPictures), a file's stop control (conv::ChatFiles) and a
  // voice bubble's (conv::ChatVoice).
  void addMediaTapsToCell(platform::ui::TableViewCell& cell);
  // A picture row built for a record with neither its picture nor its
  // small picture on the device fetches the small one; a failed fetch
  // leaves no file and starts again the next time the row is built.
  void autoDownloadSmallPicAndConvRecord(platform::ui::TableViewCell& cell, const std::shared_ptr<ConvRecord>& record);
  // A received voice clip or long message whose file is not on the device
  // starts its download when its row is built (once: a failed, stopped or
  // expired one waits for the user's tap); one on its way shows the spinner.
  // A received clip on the device that was never played shows its dot
  // (conv::ChatFiles).
  void autoDownloadMediaOfRecord(platform::ui::TableViewCell& cell, const std::shared_ptr<ConvRecord>& record);

  // --- forwarding, the file queues and the media uploads (conv::ChatForwarding) ---
  void setForwardRecord(std::shared_ptr<ConvRecord> record);
  const std::shared_ptr<ConvRecord>& forwardRecord() const;
  void forwardAction();
  void fetchBeforeForward(const std::shared_ptr<ConvRecord>& copy);
  void forwardDownloadEnded(const ConvRecord& record);
  void openRecentContacts();
  bool saveForwardMsg();
  void sendForwardMsg();
  void sendForwardFileMsg(std::shared_ptr<ConvRecord> record);
  bool saveFileAssistantForwardMsgsArray(const std::vector<std::shared_ptr<ConvRecord>>& records);
  bool saveMsgWithConvRecordToArray(const ConvRecord& record, std::vector<std::shared_ptr<ConvRecord>>& array);
  const std::vector<std::shared_ptr<ConvRecord>>& forwardRecordsArray() const;
  void sendFileAssistantForwardMsgs();
  void sendFileAssistantForwardMsg();
  static std::string getTokenFromString(const std::string& text);
  void showMsgSendAlready();
  void markForwardFailed(int32_t msgId);
  void abandonRunningFileQueue();
  void fileCheckAnswered(const std::shared_ptr<ConvRecord>& record, const std::string& token, int status);
  // The uploads of pictures, voice clips and long messages; made on first
  // use.
  ChatFileTransfers& mediaTransfers();
  // An own media record's upload failed (its state is stored): a portal
  // message waiting for its "sent" tip gets none.
  void mediaUploadFailed(int32_t msgId);
  conv::ChatForwarding& forwarding() { return *forwarding_; }

 private:
  // ChatHost
  const std::string& chatConvId() const override { return convId_; }
  int32_t chatTalkType() const override { return talkType_; }
  const std::vector<std::shared_ptr<Emp>>& chatMembers() const override { return convEmps_; }
  std::vector<std::shared_ptr<ConvRecord>>& shownRecords() override { return convRecordArray_; }
  int shownIndexOf(int32_t msgId) const override { return getArrayIndexByMsgId(msgId); }
  std::shared_ptr<ConvRecord> storedRecord(const std::string& msgId) override { return getConvRecordByMsgId(msgId); }
  void showNewRecord(std::shared_ptr<ConvRecord> record, bool scroll) override {
    addOneRecordAndScrollToEnd(std::move(record), scroll);
  }
  void sendRecord(int32_t msgType, const std::string& body, int32_t fileSize, const std::string& fileName,
                  const std::optional<std::string>& oldMsgId) override {
    sendMessageAndMessageAndFilesizeAndFilenameAndAndOldMsgId(msgType, body, fileSize, fileName, oldMsgId);
  }
  std::optional<std::string> storeMediaRecord(int32_t msgType, const std::string& body, int32_t fileSize,
                                              const std::string& fileName) override {
    return addMediaRecordAndMessageAndFilesizeAndFilename(msgType, body, fileSize, fileName);
  }
  void reloadRow(int index) override { refreshRowOf(index); }
  void reloadRows() override { reloadTableData(); }
  void prepareAgain(ConvRecord& record) override { prepareRecord(record); }
  void forgetRowHeight(int32_t msgId) override { row_heights_.erase(msgId); }
  platform::ui::TableView& chatTable() override { return *chatTableView_; }
  platform::ui::IndexPath indexPathOfShown(int index) const override { return getIndexPathByIndex(index); }
  int shownIndexAt(platform::ui::IndexPath ip) const override { return getIndexByIndexPath(ip); }
  platform::ui::ViewController& chatPage() override { return *this; }
  conv::InputTextView& chatInput() override;
  void inputChanged() override;
  void putInputBarDown() override;

  conv::ChatHost& host() { return *this; }
  // the parts
  std::unique_ptr<conv::ChatReceiptMode> receipt_;
  std::unique_ptr<conv::ChatMass> mass_;
  std::unique_ptr<conv::ChatMenu> menu_;
  std::unique_ptr<conv::ChatPeople> people_;
  std::unique_ptr<conv::ChatVoice> voice_;
  std::unique_ptr<conv::ChatPortal> portal_;
  std::unique_ptr<conv::ChatPictures> pictures_;
  std::unique_ptr<conv::ChatEmoticons> emoticons_;
  std::unique_ptr<conv::ChatGroupNameBar> groupName_;
  std::unique_ptr<conv::ChatSearchPage> search_;
  std::unique_ptr<conv::PresenceFollower> presence_;
  std::unique_ptr<conv::ChatFiles> files_;
  std::unique_ptr<conv::ChatForwarding> forwarding_;

  void appendUnloadedQueryResults();
  // Writes a long message's text file into the receive folder under a name
  // of its own (the time, made unique); the name without ".txt", or nothing
  // with what went wrong in `error` when given.
  std::optional<std::string> writeLongMsgFile(const std::string& text, std::string* error = nullptr);
  void initControls();
  void buildInputBar();
  void initObserver();
  void removeObservers();
  void initConversation();
  void getSendEnable();
  void initRcvFlagView();
  void removeRcvFlagView();
  void setRightBtn();
  void initData();
  void initTitle();
  void initDraft();
  void showNoReadNum();
  // Shows the status bar when another screen hid it.
  void displayStatusBar();
  void saveDraft();
  std::optional<std::string> storedDraft();
  void storeDraft(const std::string& text);
  void createSingleConversation();
  void createConversionIfNotCreate(int32_t msgType, const std::string& message, int32_t fileSize,
                                   const std::string& fileName, const std::optional<std::string>& oldMsgId);
  // The group was created: its kept messages go, each once, in order.
  void sendFirstMessages();
  // The group was not created: its kept records show failed, so that they
  // can be sent again.
  void failFirstMessages();
  void addAndDisplayTextMessageAndMsgId(int32_t msgId);
  void prepareRecord(ConvRecord& record);
  void loadPageBefore(const std::shared_ptr<ConvRecord>& oldest, std::vector<std::shared_ptr<ConvRecord>>& page);
  void clearRecords();
  void uploadLongMsg(std::shared_ptr<ConvRecord> record);
  // The send answer's deadline of an own message.
  void watchSendAnswer(int32_t msgId) override { watchSendAnswerIn(msgId, isMass()); }
  void watchForwardedAnswer(int32_t msgId) override { watchSendAnswerIn(msgId, false); }
  // Mass records and chat records are counted apart: a deadline knows the
  // store of its record.
  void watchSendAnswerIn(int32_t msgId, bool massStore);
  void sendAnswerMissing(int32_t msgId, bool massStore);
  void markSendFlag(int32_t msgId, int32_t sendFlag);
  void refreshRowOf(int index);
  std::shared_ptr<ConvRecord> getConvRecordByMsgId(const std::string& msgId);
  bool isMass() const { return talkType_ == 7; }

  // configuration
  std::string titleStr_;
  int32_t talkType_ = 0;
  std::vector<std::shared_ptr<Emp>> convEmps_;
  std::string convId_;
  int32_t needUpdateTag_ = 0;
  int32_t last_msg_id_ = 0;
  int32_t fromType_ = 0;

  // The main IM store and the session object, taken when used: both are
  // process-wide, and a new login may replace them.
  using orvixPtr = std::shared_ptr<OrvixDAO>;
  using connPtr = std::shared_ptr<conn>;
  orvixPtr orvix() const;
  connPtr connection() const;

  // conversation and sending state
  bool sendMsgEnable_ = true;
  bool isHaveBeingHere_ = false;
  std::string loaded_conv_id_;  // the conversation whose records the list holds
  // A message sent while its group exists only on this device: kept until
  // the server has created the group. Text has no record yet (no id).
  struct FirstMessage {
    std::optional<std::string> msgId;
    std::string body;  // the text, or the uploaded file's server key
    int32_t msgType = 0;
    int32_t fileSize = -1;
    std::string fileName;
  };
  // The messages of the group `first_conv_id_` waiting for its creation,
  // oldest first; one creation request answers them all.
  std::vector<FirstMessage> first_messages_;
  std::string first_conv_id_;
  std::map<std::pair<bool, int32_t>, platform::Cancelable> send_deadlines_;  // by (mass store, id)

  // list state
  std::vector<std::shared_ptr<ConvRecord>> convRecordArray_;
  int32_t totalCount_ = 0;
  int32_t loadCount_ = 0;
  int32_t limit_ = 0;
  int32_t offset_ = 0;
  bool isLoading_ = false;
  platform::Cancelable history_load_;
  std::map<int32_t, double> row_heights_;  // by record id
  double last_scroll_y_ = 0;

  // controls
  std::shared_ptr<platform::ui::TableView> chatTableView_;
  std::shared_ptr<platform::ui::Button> tableBackGroudButton_;
  std::shared_ptr<platform::ui::ActivityIndicatorView> loadingIndic_;
  std::shared_ptr<platform::ui::Button> backButton_;
  std::shared_ptr<platform::ui::Button> addButton_;
  std::shared_ptr<platform::ui::Button> telButton_;
  std::shared_ptr<platform::ui::ImageView> rcvFlagView_;
  std::shared_ptr<platform::ui::View> footerView_;
  std::shared_ptr<platform::ui::View> subfooterView_;
  std::shared_ptr<platform::ui::Button> talkButton_;
  std::shared_ptr<conv::InputTextView> messageTextField_;
  std::shared_ptr<platform::ui::Button> pressButton_;
  std::shared_ptr<platform::ui::Button> iconButton_;
  std::shared_ptr<platform::ui::Button> picButton_;
  std::shared_ptr<platform::ui::Button> sendButton_;
  double messageTextField_x_ = 10;
  double messageTextField_width_ = 220;
  int32_t message_len_ = 0;
  platform::Cancelable keyboard_move_;

  std::shared_ptr<platform::ui::AlertView> reSendAlert_;
  int32_t resend_msg_id_ = 0;
  conv::WebLinkOpener web_link_opener_;
  // The screen asked the server to create this group for its first message.
  bool awaiting_creation_ = false;
  // Seconds added to the send time of the next stored message (the first
  // message of a group the server just created).
  int32_t first_send_time_offset_ = 0;
  std::shared_ptr<platform::ui::ImageView> chatBackgroudView_;
};
