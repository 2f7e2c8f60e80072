// The history screen: a read-only list of one conversation's stored
// records, opened by the history search at a hit. It reads up to 10
// records before the hit and shows the first 20 from there, the hit at the
// top; pulling past the top reads 10 older records, pulling past the bottom
// shows 20 newer ones. It has no input bar and does not follow the conversation live. The
// process has one instance (getTalkSession).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Conv/web_link_opener.h"
#include "platform/notification_center.h"
#include "platform/run_loop.h"
#include "platform/ui/screen.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view_controller.h"
#include "session/presence/status_conn.h"

class ChatFileTransfers;
class ConvRecord;
class Conversation;
class Emp;

namespace platform::ui {
class ActivityIndicatorView;
class Button;
class ImageView;
class TextView;
class View;
enum class GestureState;
}
namespace fileassistant {
class TrevikViewController;
}

namespace conv {
class PresenceFollower;
// Records shown at once from the hit on, and per release of newer records.
constexpr int32_t kHistoryShownRecords = 20;
// Records read ahead of what shows, so a release rarely waits for the store.
constexpr int32_t kHistoryHeldBackRecords = 20;
constexpr int32_t kHistoryOlderPageRecords = 10;
constexpr double kHistoryPullDelaySeconds = 0.5;
// The list's full height: 370 points, 458 on a screen of 640 x 1136 pixels.
inline double historyListHeight() {
  const auto pixels = platform::ui::Screen::pixelSize();
  return pixels.width == 640 && pixels.height == 1136 ? 458 : 370;
}
}  // namespace conv

class ChatHistoryView : public platform::ui::ViewController,
                        public platform::ui::TableViewDataSource,
                        public platform::ui::TableViewDelegate,
                        public StatusViewSource {
 public:
  ChatHistoryView();
  ~ChatHistoryView() override;

  // The presence object's current screen while the history shows: a kind
  // it asks no presence for, so the screen below stops being asked for.
  StatusView statusView() const override { return {}; }
  // The history turns with the phone only in portrait.
  unsigned supportedInterfaceOrientations() override { return platform::ui::kOrientationMaskPortrait; }

  static std::shared_ptr<ChatHistoryView> getTalkSession();

  // --- set by the history search before the push ---
  std::string convId;
  std::string convName;
  int32_t talkType = 0;
  int32_t fromType = 0;
  std::shared_ptr<Conversation> fromConv;
  int32_t needUpdateTag = 0;
  // The group's title for refreshTitle; the opener does not set it.
  std::string titleStr;

  // --- state ---
  const std::vector<std::shared_ptr<ConvRecord>>& convRecordArray() const { return convRecordArray_; }
  const std::vector<std::shared_ptr<ConvRecord>>& unloadQueryResultArray() const { return unloadQueryResultArray_; }
  int32_t totalCount() const { return totalCount_; }
  // 0 once the conversation's oldest record is in the list.
  int32_t offset() const { return offset_; }
  bool isLoading() const { return isLoading_; }
  // The array index of the hit in convRecordArray, or -1.
  int hitIndex() const { return hit_index_; }
  platform::ui::TableView* chatTableView() const { return chatTableView_.get(); }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void loadSearchResults(const Conversation& conv);
  // Records of the conversation still unread when the screen shows (one
  // that came in after the screen marked the others read) join the end of
  // the list, each through displayMsg.
  void showNoReadNum();
  // A stored record of this conversation that is unread or the user's own
  // joins the end of the list (which scrolls to it unless read well above
  // its end) and is marked read; a group notice line refreshes the title.
  // Any other record changes nothing.
  void displayMsg(int32_t msgId);
  void addOneRecord(const std::shared_ptr<ConvRecord>& record, bool scrollToEnd);
  void scrollToEnd();
  // A group's title: titleStr and the member count, "%@(%d人)".
  void refreshTitle();
  void getHistoryRecord();
  void releaseHeldBackRecords();
  void hideLoadingCell();
  int getArrayIndexByMsgId(int32_t msgId) const;
  // A mass conversation shows each record in a section of its own
  // (section 0 is the loading row); other conversations show the records
  // as rows of one section (row 0 is the loading row).
  bool isMassLayout() const { return talkType == 7; }
  platform::ui::IndexPath getIndexPathByIndex(int index) const {
    return isMassLayout() ? platform::ui::IndexPath{index + 1, 0} : platform::ui::IndexPath{0, index + 1};
  }
  int getIndexByIndexPath(platform::ui::IndexPath ip) const { return isMassLayout() ? ip.section - 1 : ip.row - 1; }
  void backButtonPressed();
  void rightButtonPress();

  // TableView
  int numberOfSectionsInTableView(platform::ui::TableView&) override;
  double tableViewHeightForHeaderInSection(platform::ui::TableView&, int section) override;
  std::shared_ptr<platform::ui::View> tableViewViewForHeaderInSection(platform::ui::TableView&, int section) override;
  void tableViewWillDisplayCellForRowAtIndexPath(platform::ui::TableView&, platform::ui::TableViewCell& cell,
                                                 platform::ui::IndexPath ip) override;
  int tableViewNumberOfRowsInSection(platform::ui::TableView&, int) override;
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                               platform::ui::IndexPath ip) override;
  bool tableViewCanEditRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override { return false; }
  double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) override;
  void scrollViewDidScroll(platform::ui::ScrollView& scroll) override;
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) override;

  // --- the members, for a mass conversation's announcements ---
  std::vector<std::shared_ptr<Emp>> convEmps;

  // --- the receipt-mode bar (chat_history_media.cpp) ---
  platform::ui::Button* receiptMsgFlagButton() const { return receiptMsgFlagButton_.get(); }
  platform::ui::View* listenModeView() const { return listenModeView_.get(); }
  void changeConvStatusAction();
  // The cover over the list (nothing here shows it) and the list's layout
  // with the given height taken from the bottom: 370 points high, 458 on
  // the 640 x 1136 screen, less that height.
  platform::ui::Button* tableBackGroudButton() const { return tableBackGroudButton_.get(); }
  void autoMovekeyBoard(double h);
  void tableBackGroudAction();
  // Set the first time the screen registered its notices.
  bool isHaveBeingHere = false;
  platform::ui::ImageView* rcvFlagView() const { return rcvFlagView_.get(); }
  platform::ui::ImageView* chatBackgroudView() const { return chatBackgroudView_.get(); }
  void dismissListenMode();

  // --- the long-press menu ---
  // The press: its record is kept and the row takes the first responder;
  // the menu shows a moment later (showCopyMenu).
  void prepareToShowCopyMenu(platform::ui::Point pointInList);
  void showCopyMenu(std::weak_ptr<platform::ui::TableViewCell> cell, double pointY);
  void copyAction();
  void Forwarding();
  void deleteAction();
  void downloadAction();
  const std::shared_ptr<ConvRecord>& editRecord() const { return editRecord_; }
  // The menu shows: the pressed bubble lights up. It hides: the bubble goes
  // back (not after a deletion, whose row is gone) and the menu state is
  // cleared.
  void menuDisplay();
  void menuHide();

  // --- mass cards (chat_history_mass.cpp) ---
  // The tap on a card's reply counter (tag 1002).
  void addSingleTapToReplyLabelOfCell(platform::ui::TableViewCell& cell);
  void viewReplyDetail(std::optional<platform::ui::IndexPath> at);
  // The record of the tapped card (none for the loading row or a section
  // out of range); hides the loading indicator in every case.
  std::shared_ptr<ConvRecord> viewReply(std::optional<platform::ui::IndexPath> at);

  // --- voice clips ---
  // A tap on the clip of the record at the index: plays it, or stops it
  // when it is the one playing.
  void startPlayAudio(int index);
  void playAudioAtIndex(int index);
  bool stopPlayAudio();
  int stopAudioPlayImage();
  void playbackQueueStopped();
  // Before 6.0 clips play through the file player, whose end plays the
  // first unheard clip below the one that ended that is on the device.
  void audioPlayerFinished();
  void playNextAudio(int index);
  // The proximity sensor while a clip plays: at the ear the earpiece, away
  // the loudspeaker with its banner; the earpiece setting keeps the earpiece.
  void sensorStateChange();
  const std::string& curRecordPath() const { return curRecordPath_; }
  // The tap feedback of a picture or a clip: half seen for 0.3 seconds.
  void dimTappedRecordView(int index);

  // --- pictures and files ---
  void onClickImage(int index);
  void enterLargePhotoesViewWithCurrentConvRecord(const ConvRecord& record);
  const std::vector<std::string>& networkImagesArr() const { return networkImagesArr_; }
  const std::vector<std::string>& networkThumbnailImagesArr() const { return networkThumbnailImagesArr_; }
  // A tap on a file row: the preview when the file is here, else its
  // download (asked first on mobile data); nothing while it downloads.
  void onClickFile(int index);
  // The array index of the record last opened in the file preview; -1
  // before any.
  int previewFileIndex() const { return previewFileIndex_; }

  // --- people (chat_history_people.cpp) ---
  // In a group, a long press on a sender's avatar puts the sender's mention
  // into the conversation's unsent input text; the screen has no input bar
  // and stores the text when it goes.
  void iconLongPress(int index, platform::ui::GestureState state);
  // The unsent input text, off the screen.
  platform::ui::TextView* messageTextField() const;
  // Presence changes ({"status_change_array": [{"emp_id", "emp_status",
  // "emp_login_type"}]}): the shown records of those senders take the new
  // marks; the table reloads only when one changed. Single chats and groups.
  void empStatusChange(const platform::Notification& note);

  // --- transfers (through the chat's file transfers) ---
  void downloadFile(int32_t msgId);
  void uploadFile(int32_t msgId);
  // The failure mark: a received record downloads again, an own one asks
  // to send again.
  void reUploadOrDownload(int32_t msgId);
  ChatFileTransfers& transfers();
  // Announces an uploaded record in its own conversation; an empty key
  // announces nothing.
  void sendMessage(int32_t msgType, const std::string& message, int32_t fileSize, const std::string& fileName,
                   const std::string& oldMsgId);

  // --- forwarding (the chat's picker; the copies and their uploads are this
  // screen's own) ---
  std::shared_ptr<ConvRecord> forwardRecord;
  bool sendForwardMsgFlag = false;
  bool rollToEnd = false;
  void openRecentContacts();
  bool saveForwardMsg();
  void sendForwardMsg();
  // The short "sent" notice, hidden 0.5 s later by dismissLoadingView.
  void showForwardTips();
  void dismissLoadingView();
  // A forwarding picker opened from this screen hands over the record with
  // its target written in: the copy is stored (saveForwardMsg) and, when
  // that worked, sent when the screen shows again; rollToEnd is set when the
  // target is the shown conversation. False when nothing was stored.
  static bool forwardFromPicker(const std::shared_ptr<ConvRecord>& record);

 private:
  struct Media;
  std::shared_ptr<Media> media_;
  Media& media();
  void initMediaControls();
  void showReceiptBarIfNeeded();
  void addGesturesToCell(platform::ui::TableViewCell& cell);
  // A received clip, long message or picture not on the device: fetched
  // once when its row shows.
  void autoDownload(const ConvRecord& record);
  // A row's transfer views, the spinner of a received clip or long message
  // coming down, and no stop control beside a file on its way (a transfer
  // started here runs to its end).
  void showTransferState(platform::ui::TableViewCell& cell, const ConvRecord& record);
  // A new opening fetches again what an earlier one started.
  void forgetAutoDownloads();
 public:
  // A picture row with neither picture on the device: its thumbnail is
  // fetched once (the record is marked downloading until the fetch ends)
  // and the row shows it.
  void autoDownloadSmallPic(platform::ui::TableViewCell& cell, const std::shared_ptr<ConvRecord>& record);

 private:
  int indexOfView(platform::ui::View* v) const;
  // The store of the shown conversation: the mass-message store for a
  // mass conversation, the main one otherwise.
  std::shared_ptr<ConvRecord> getConvRecordByMsgId(const std::string& msgId) const;
  int32_t storedCount() const;
  void loadMassSearchResults(int32_t hitId);
  void getMassHistoryRecord();
  void processHeadImage(platform::ui::TableViewCell& cell);
  void initDraft();
  void saveDraft();
  std::string storedDraft() const;
  mutable std::shared_ptr<platform::ui::TextView> messageTextField_;
  std::shared_ptr<ConvRecord> editRecord_;
  // The pressed row (one-section layout) or section (mass layout), and
  // whether the menu's action deleted its record.
  std::optional<platform::ui::IndexPath> editIndexPath_;
  platform::Cancelable pendingMenu_;
  bool isDeleteAction_ = false;
  platform::ui::TableViewCellPtr massCellForRowAtIndexPath(platform::ui::TableView& table, int index);
  double massHeightForRowAtIndexPath(int index);
  std::string curRecordPath_;
  int previewFileIndex_ = -1;
  std::vector<std::string> networkImagesArr_;
  std::vector<std::string> networkThumbnailImagesArr_;
  std::shared_ptr<platform::ui::Button> receiptMsgFlagButton_;
  std::shared_ptr<platform::ui::Button> tableBackGroudButton_;
  // The back button, which counts the messages waiting in every chat, and
  // the phone button of a single chat whose peer may be called.
  std::shared_ptr<platform::ui::Button> backButton_;
  std::shared_ptr<platform::ui::Button> telButton_;
  void updateBackButton();
  void showPhoneMenu();
  std::shared_ptr<platform::ui::View> listenModeView_;
  platform::Cancelable listenModeTimer_;
  int32_t receiptMsgFlag_ = 0;
  // Mass conversation: the position after the last record read.
  int32_t mass_end_ = 0;
  // The no-alert icon beside the right button, added to the bar at each
  // showing.
  std::shared_ptr<platform::ui::ImageView> rcvFlagView_;
  std::shared_ptr<platform::ui::ImageView> chatBackgroudView_;

  conv::WebLinkOpener web_link_opener_;

  void initData();
  void initTitle();
  void prepare(int index);
  void refillHeldBack();
  // Whether the store holds records before the oldest one in the list.
  bool hasOlderRecords() const;

  std::vector<std::shared_ptr<ConvRecord>> convRecordArray_;
  // The presence notices while the history shows.
  std::unique_ptr<conv::PresenceFollower> presence_;
  std::vector<std::shared_ptr<ConvRecord>> unloadQueryResultArray_;
  int32_t totalCount_ = 0;
  int32_t offset_ = 0;
  bool isLoading_ = false;
  bool newer_in_store_ = false;  // records after the held-back ones wait in the store
  int hit_index_ = -1;
  platform::Cancelable history_load_;
  std::shared_ptr<platform::ui::TableView> chatTableView_;
  std::shared_ptr<platform::ui::ActivityIndicatorView> loadingIndic_;
};
