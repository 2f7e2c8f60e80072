// The chat screen of one conversation (single chat, group, mass message,
// or the two-party kind 8). The process has one instance (getTalkSession);
// it shows the conversation's records newest at the bottom, pages older
// ones in by ten, sends typed text (long texts as long messages through the
// file service) and shows each record's send state as the session layer
// reports it. Its other duties are the parts under Conv/chat/ (conv::
// ChatParts), which know the screen only as a conv::ChatHost. Other screens
// do not include this header: they open or poke a chat through
// Conv/chat_opener.h and forward into it through conv::chatForwarding().
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Conv/chat/chat_host.h"
#include "Conv/chat/chat_input_bar.h"
#include "Conv/chat/chat_paging.h"
#include "Conv/chat/chat_parts.h"
#include "Conv/chat/chat_sending.h"
#include "Conv/chat_opener.h"
#include "Conv/render/input_text_view.h"
#include "Conv/web_link_opener.h"
#include "platform/run_loop.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_view.h"
#include "platform/ui/view_controller.h"
#include "session/presence/status_conn.h"

class ChatFileTransfers;
class ConvRecord;
class Conversation;
class Emp;
class OrvixDAO;
class conn;
struct LaunchChatParm;
namespace platform {
struct Notification;
}  // namespace platform
namespace platform::ui {
class ActivityIndicatorView;
class Button;
class ImageView;
class View;
}  // namespace platform::ui

class talkSessionViewController : public platform::ui::ViewController,
                                  public platform::ui::TableViewDataSource,
                                  public platform::ui::TableViewDelegate,
                                  public conv::InputTextViewDelegate,
                                  public platform::ui::AlertViewDelegate,
                                  public StatusViewSource,
                                  public conv::OpenableChat,
                                  public conv::ChatInputSink,
                                  public conv::ChatParts,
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
  // With fromType 5: the conversation whose last_record is the search hit.
  std::shared_ptr<Conversation> fromConv;

  // --- state other screens and tests read ---
  const std::vector<std::shared_ptr<ConvRecord>>& convRecordArray() const { return list_.convRecordArray; }
  int32_t limit() const { return list_.limit; }
  int32_t offset() const { return list_.offset; }
  bool isLoading() const { return list_.isLoading; }
  bool sendMsgEnable() const { return sendMsgEnable_; }
  platform::ui::TableView* chatTableView() const { return chatTableView_.get(); }
  platform::ui::TextView* messageTextField() const { return bar_.messageTextField.get(); }
  platform::ui::Button* iconButton() const { return bar_.iconButton.get(); }
  platform::ui::Button* talkButton() const override { return bar_.talkButton.get(); }
  platform::ui::Button* picButton() const { return bar_.picButton.get(); }
  platform::ui::Button* sendButton() const { return bar_.sendButton.get(); }
  platform::ui::Button* pressButton() const override { return bar_.pressButton.get(); }
  platform::ui::View* footerView() const { return bar_.footerView.get(); }
  platform::ui::View* subfooterView() const { return bar_.subfooterView.get(); }
  platform::ui::Button* tableBackGroudButton() const { return tableBackGroudButton_.get(); }
  // The muted mark on the title bar (groups and the other kinds), or none.
  platform::ui::ImageView* rcvFlagView() const { return rcvFlagView_.get(); }
  platform::ui::Button* telButton() const { return telButton_.get(); }
  platform::ui::Button* addButton() const { return addButton_.get(); }
  platform::ui::ImageView* chatBackgroudView() const { return chatBackgroudView_.get(); }

  // --- life cycle and the title bar ---
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  // The chat stays upright.
  unsigned supportedInterfaceOrientations() override { return platform::ui::kOrientationMaskPortrait; }
  void removeConvNotification() override;
  void cancelSomeStatus();
  StatusView statusView() const override;
  // The phone button: the peer's numbers beside it (one is called at once).
  void getContactInformation();
  // The details button: the conversation details screen.
  void chatMessageAction();

  // --- list ---
  void getRecordsByConvId();
  void getHistoryRecord();
  void hideLoadingCell();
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
  // download again at once (on mobile data too) for a received one.
  void reUploadOrDownload(int32_t msgId);

  // --- notifications ---
  void handleCmd(const platform::Notification& note);
  void empStatusChange(const platform::Notification& note);

  // --- input bar ---
  void moodIconAction();
  void talkAction();
  void chooseItemAction();
  void autoMovekeyBoard(double keyboardHeight);
  void tableBackGroudAction();
  void backButtonPressed();
  void setFooterView();
  void hideTextView();
  void showTextView();

  // TableView, TextView, ChatInputSink, AlertView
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
  void textViewDidBeginEditing(platform::ui::TextView&) override;
  void textViewDidChange(platform::ui::TextView&) override;
  bool textViewShouldChangeTextInRangeReplacementText(platform::ui::TextView&, platform::ui::TextRange,
                                                      const std::string& text) override;
  void appendToInput(const std::string& text) override;
  void takeDraft(const std::string& convId, const std::string& text) override;
  void alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, int index) override;

  // A picture pasted into the input: asked about, then sent as a picture.
  void alertSendCopyPic(const platform::ui::ImagePtr& picture) override;

 private:
  // ChatHost
  const std::string& chatConvId() const override { return convId_; }
  int32_t chatTalkType() const override { return talkType_; }
  const std::vector<std::shared_ptr<Emp>>& chatMembers() const override { return convEmps_; }
  std::vector<std::shared_ptr<ConvRecord>>& shownRecords() override { return list_.convRecordArray; }
  int shownIndexOf(int32_t msgId) const override { return getArrayIndexByMsgId(msgId); }
  std::shared_ptr<ConvRecord> storedRecord(const std::string& msgId) override { return getConvRecordByMsgId(msgId); }
  void showNewRecord(std::shared_ptr<ConvRecord> record, bool scroll) override;
  void sendRecord(int32_t msgType, const std::string& body, int32_t fileSize, const std::string& fileName,
                  const std::optional<std::string>& oldMsgId) override;
  std::optional<std::string> storeMediaRecord(int32_t msgType, const std::string& body, int32_t fileSize,
                                              const std::string& fileName) override;
  void reloadRow(int index) override { refreshRowOf(index); }
  void reloadRows() override { reloadTableData(); }
  void prepareAgain(ConvRecord& record) override { prepareRecord(record); }
  void forgetRowHeight(int32_t msgId) override { list_.rowHeights.erase(msgId); }
  platform::ui::TableView& chatTable() override { return *chatTableView_; }
  platform::ui::IndexPath indexPathOfShown(int index) const override { return getIndexPathByIndex(index); }
  int shownIndexAt(platform::ui::IndexPath ip) const override { return getIndexByIndexPath(ip); }
  platform::ui::ViewController& chatPage() override { return *this; }
  conv::InputTextView& chatInput() override;
  void inputChanged() override;
  void putInputBarDown() override;
  // The send answer's deadline of an own message.
  void watchSendAnswer(int32_t msgId) override { watchSendAnswerIn(msgId, isMass()); }
  void watchForwardedAnswer(int32_t msgId) override { watchSendAnswerIn(msgId, false); }
  conv::ChatHost& host() { return *this; }

  // set-up, the title bar, the drafts
  void initControls();
  void buildInputBar();
  void initObserver();
  void initConversation();
  void getSendEnable();
  void initRcvFlagView();
  void removeRcvFlagView();
  void setRightBtn();
  void initData();
  void initTitle();
  void showNoReadNum();
  void displayStatusBar();
  void refreshViews();
  void setChatBackground();
  void initDraft();
  void saveDraft();
  std::optional<std::string> storedDraft();
  void storeDraft(const std::string& text);
  void loadSearchResults(const Conversation& conv);
  void appendUnloadedQueryResults();
  // the list
  void prepareRecord(ConvRecord& record);
  void loadPageBefore(const std::shared_ptr<ConvRecord>& oldest, std::vector<std::shared_ptr<ConvRecord>>& page);
  void clearRecords();
  void refreshRowOf(int index);
  std::shared_ptr<ConvRecord> getConvRecordByMsgId(const std::string& msgId);
  void addMediaTapsToCell(platform::ui::TableViewCell& cell);
  bool isMass() const { return talkType_ == 7; }
  // sending
  void createSingleConversation();
  void createConversionIfNotCreate(int32_t msgType, const std::string& message, int32_t fileSize,
                                   const std::string& fileName, const std::optional<std::string>& oldMsgId);
  void showCreateConvTips();
  void sendFirstMessages();
  void failFirstMessages();
  void addAndDisplayTextMessageAndMsgId(int32_t msgId);
  void watchSendAnswerIn(int32_t msgId, bool massStore);
  void sendAnswerMissing(int32_t msgId, bool massStore);
  void markSendFlag(int32_t msgId, int32_t sendFlag);
  std::optional<std::string> writeLongMsgFile(const std::string& text, std::string* error = nullptr);
  void uploadLongMsg(std::shared_ptr<ConvRecord> record);

  std::shared_ptr<OrvixDAO> orvix() const;
  std::shared_ptr<conn> connection() const;

  // configuration
  std::string titleStr_;
  int32_t talkType_ = 0;
  std::vector<std::shared_ptr<Emp>> convEmps_;
  std::string convId_;
  int32_t needUpdateTag_ = 0;
  int32_t last_msg_id_ = 0;
  int32_t fromType_ = 0;

  // conversation and sending state
  bool sendMsgEnable_ = true;
  bool isHaveBeingHere_ = false;
  conv::FirstMessages first_;
  std::map<std::pair<bool, int32_t>, platform::Cancelable> send_deadlines_;  // by (mass store, id)
  std::shared_ptr<platform::ui::AlertView> reSendAlert_;
  int32_t resend_msg_id_ = 0;

  conv::ChatListState list_;
  conv::ChatInputBar bar_;
  std::shared_ptr<platform::ui::TableView> chatTableView_;
  std::shared_ptr<platform::ui::Button> tableBackGroudButton_;
  std::shared_ptr<platform::ui::ActivityIndicatorView> loadingIndic_;
  std::shared_ptr<platform::ui::Button> backButton_;
  std::shared_ptr<platform::ui::Button> addButton_;
  std::shared_ptr<platform::ui::Button> telButton_;
  std::shared_ptr<platform::ui::ImageView> rcvFlagView_;
  std::shared_ptr<platform::ui::ImageView> chatBackgroudView_;
  conv::WebLinkOpener web_link_opener_;
};
