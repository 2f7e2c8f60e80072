// The chat screen: its one instance, configuration and life cycle, the
// message list and its paging, the road of an own text from the send key to
// the session layer, and the hand-over of each part's operations to the
// part. The controls and the input bar's actions are in
// talk_session_controls.cpp.
#include "Conv/talk_session_view_controller.h"
#include "Conv/chat_file_transfers.h"
#include "FileAssistant/transfer/transfer_urls.h"
#include "Conv/chat/chat_forwarding.h"
#include "Conv/chat/phone_emp.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <any>
#include <filesystem>
#include <mutex>

#include "Conv/chat/chat_paging.h"
#include "Conv/chat/chat_row.h"
#include "Conv/chat/chat_text.h"
#include "Conv/chat/emoticon_board.h"
#include "Conv/chat/group_name_bar.h"
#include "Conv/chat/search_hit_page.h"
#include "Conv/chat/file_messages.h"
#include "Conv/chat/long_press_menu.h"
#include "Conv/chat/mass_chat.h"
#include "Conv/chat/people_gestures.h"
#include "Conv/chat/picture_sending.h"
#include "Conv/chat/portal_message.h"
#include "Conv/chat/presence_change.h"
#include "Conv/chat/receipt_mode.h"
#include "Conv/chat/voice_input.h"
#include "Conv/render/msg_cell_tags.h"
#include "Conv/render/talk_session_util.h"
#include "Conv/talk_session_util2.h"
#include "platform/audio_player.h"
#include "platform/checked_numbers.h"
#include "platform/notification_center.h"
#include "platform/reachability.h"
#include "Conv/details/open_conversation_details.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/label.h"
#include "platform/ui/menu_controller.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/simple_controls.h"
#include "platform/ui/table_view_cell.h"
#include "session/conn.h"
#include "session/messages/mass_reply.h"
#include "session/session_notifications.h"
#include "store/conv/mass_dao.h"
#include "store/conv/orvix_dao.h"
#include "store/conv/receipt_dao.h"
#include "store/file_assistant_doa.h"
#include "store/records/conv_record.h"
#include "store/records/conversation.h"
#include "store/records/emp.h"
#include "store/side/robot_dao.h"
#include "util/ui/KRVLoadingView.h"
#include "util/StringUtil.h"
#include "util/ui/UserTipsUtil.h"
#include "util/UserDefaults.h"
#include "util/LogUtil.h"
#include "util/number_text.h"
#include "util/ui/PSBackButtonUtil.h"
#include "util/ui/ImageUtil.h"
#include "util/ui/UIAdapterUtil.h"
#include "util/ui/UserTipsUtil.h"
#include "util/im_services.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;

namespace {

constexpr const char* kConversationNotification = "CONVERSATION_NOTIFICATION";
constexpr const char* kLoginNotification = "LOGIN";
constexpr const char* kUserInfoNotification = "GETUSERINFO_NOTIFICATION";
constexpr const char* kOfflineNotification = "RCV_OFFLINE_MSG_NOTIFICATION";
constexpr int32_t kStateSending = 0;
constexpr int32_t kStateSent = 1;
constexpr int32_t kStateUploading = 2;
constexpr int32_t kStateUploadFailed = 3;
constexpr int32_t kStateSendFailed = -1;
constexpr int32_t kCopyAwaitingCheck = 6;
constexpr double kLoadingRowHeight = 40;

std::string textOf(const nlohmann::json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number()) return it->dump();
  return {};
}

// The peer's id of a single chat: its decimal user id, nothing otherwise.
std::optional<int32_t> peerIdOf(const std::string& convId) {
  if (convId.empty() || convId.size() > 10 ||
      !std::all_of(convId.begin(), convId.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  const long long id = platform::integerInText<long long>(convId, 0);
  if (id <= 0 || id > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(id);
}

}  // namespace

talkSessionViewController::talkSessionViewController()
    : receipt_(std::make_unique<conv::ChatReceiptMode>(host())), mass_(std::make_unique<conv::ChatMass>(host())),
      menu_(std::make_unique<conv::ChatMenu>(
          host(), conv::ChatMenu::Actions{
                      [this] { forwardAction(); },
                      [this](const ConvRecord& record) { enterLargePhotoesViewWithCurrentConvRecord(record); },
                      [this]() -> ChatFileTransfers& { return fileTransfers(); }})),
      people_(std::make_unique<conv::ChatPeople>(host())),
      voice_(std::make_unique<conv::ChatVoice>(host())),
      portal_(std::make_unique<conv::ChatPortal>(
          host(), conv::ChatPortal::Screen{
                      [this] { return last_msg_id_; },
                      [this] {
                        if (isHaveBeingHere_) return;
                        platform::NotificationCenter::defaultCenter().addObserver(
                            this, kConversationNotification,
                            [this](const platform::Notification& n) { handleCmd(n); });
                        isHaveBeingHere_ = true;
                      },
                      [this] { removeConvNotification(); }, [this] { return isAppeared(); },
                      [this](const std::string& text) { return writeLongMsgFile(text); },
                      [this](std::shared_ptr<ConvRecord> record) { uploadLongMsg(std::move(record)); }})),
      pictures_(std::make_unique<conv::ChatPictures>(host())),
      emoticons_(std::make_unique<conv::ChatEmoticons>(host())),
      groupName_(std::make_unique<conv::ChatGroupNameBar>(
          host(), conv::ChatGroupNameBar::Screen{
                      [this] { return titleStr_; }, [this] { return last_msg_id_; },
                      [this] { return receipt_->banner() && !receipt_->banner()->hidden; },
                      [this](const std::string& name) { titleStr_ = name; }})),
      search_(std::make_unique<conv::ChatSearchPage>(host())),
      presence_(std::make_unique<conv::PresenceFollower>(conv::PresenceFollower::List{
          [this] { return talkType_; }, [this]() -> std::vector<std::shared_ptr<ConvRecord>>& { return convRecordArray_; },
          [this] { reloadTableData(); }, "talkSessionViewController"})),
      files_(std::make_unique<conv::ChatFiles>(
          host(), conv::ChatFiles::Screen{
                      [this] { return sendMsgEnable_; },
                      [this](const std::vector<std::shared_ptr<ConvRecord>>& files) { sendChosenFiles(files); },
                      [this] { setNeedUpdateTag(true); }, [this](int32_t msgId) { reUploadOrDownload(msgId); },
                      [this]() -> ChatFileTransfers& { return mediaTransfers(); }})),
      forwarding_(std::make_unique<conv::ChatForwarding>(
          host(), conv::ChatForwarding::Screen{
                      [this] { return editRecord(); },
                      [this](int32_t msgId, int32_t sendFlag) { markSendFlag(msgId, sendFlag); },
                      [this] { createSingleConversation(); }, [this] { needUpdateTag_ = 1; },
                      [this](int32_t msgId) { mediaUploadFailed(msgId); }})) {}

talkSessionViewController::~talkSessionViewController() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  platform::RunLoop::main().cancelPerformRequests(this);
}

std::shared_ptr<talkSessionViewController> talkSessionViewController::getTalkSession() {
  static std::mutex lock;
  static std::shared_ptr<talkSessionViewController> shared;
  std::lock_guard<std::mutex> guard(lock);
  if (!shared) {
    shared = std::make_shared<talkSessionViewController>();
    shared->initControls();
  }
  return shared;
}

std::shared_ptr<conv::OpenableChat> conv::chatOpener() { return talkSessionViewController::getTalkSession(); }

// --- configuration ---

void talkSessionViewController::setConvId(const std::string& id) {
  if (id != convId_) {
    cancelSomeStatus();
    // The list never shows the previous conversation's records in a new
    // one: they go now, and the next appearance loads the new conversation.
    clearRecords();
    // The camera is kept while one conversation is open.
    if (pictures_) pictures_->dropCamera();
  }
  convId_ = id;
}

void talkSessionViewController::cancelSomeStatus() {
  // The group-name bar shows on the first visit after the group was made.
  if (!convId_.empty() && UserDefaults::isGroupNameModify(convId_)) UserDefaults::removeModifyGroupNameFlag(convId_);
  // Leaving the chat ends its receipt mode.
  receipt_->leave();
  history_load_.cancel();
  isLoading_ = false;
  LogUtil::debug("-[talkSessionViewController cancelSomeStatus]");
}

void talkSessionViewController::clearRecords() {
  for (auto& [id, deadline] : send_deadlines_) deadline.cancel();
  send_deadlines_.clear();
  convRecordArray_.clear();
  row_heights_.clear();
  totalCount_ = loadCount_ = limit_ = offset_ = 0;
  loaded_conv_id_.clear();
  if (chatTableView_) chatTableView_->reloadData();
}

// --- life cycle ---

void talkSessionViewController::viewDidLoad() {
  UIAdapterUtil::processController(*this);
  view()->backgroundColor = UIAdapterUtil::screenBackgroundColor();
}

void talkSessionViewController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  if (!chatTableView_) initControls();  // a screen made without getTalkSession
  // The chat shows its title bar also over a stack whose screens hide it.
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, false);
  // The presence of the peer or of the members: the status layer follows
  // this screen, and asks once when the appearing steps are done (the id
  // of a group composed just now is known by then). The status layer runs
  // on the main thread, so the query is posted there, not run at once.
  if (auto sc = StatusConn::getConn()) {
    sc->setCurViewController(std::dynamic_pointer_cast<StatusViewSource>(shared_from_this()));
    std::weak_ptr<ViewController> weak = weak_from_this();
    platform::RunLoop::main().post([weak] {
      auto self = weak.lock();
      if (!self || !self->isAppeared()) return;
      if (auto status = StatusConn::getConn()) status->getStatus();
    });
  }
  sendMsgEnable_ = true;
  initObserver();
  initRcvFlagView();
  // The receipt mode of the conversation; mass messages have none.
  initYhby();
  displayStatusBar();
  // Every record of the conversation becomes read; the unread ones are
  // shown first.
  showNoReadNum();
  if (!convId_.empty()) orvix()->updateTextMessageToReadState(convId_);
  showNoReadNum();  // the back button's count without this chat's messages
  initConversation();
  getSendEnable();
  setRightBtn();
  portal_->appeared();
  initData();
  initTitle();
  voice_->setShowAndHideRecord(true);
  showAndHideRecordBtn();
  setChatBackground();
  displayModifyGroupNameButton();
  refreshViews();
  connection()->curConvId = convId_;
  web_link_opener_.start(*this);
  // A copy the forward picker stored goes out now.
  if (forwarding_->sendForwardMsgFlag) {
    forwarding_->sendForwardMsgFlag = false;
    sendForwardMsg();
  }
  if (forwarding_->sendFileAssistantForwardMsgFlag) {
    forwarding_->sendFileAssistantForwardMsgFlag = false;
    sendFileAssistantForwardMsgs();
  }
}

void talkSessionViewController::viewWillDisappear(bool animated) {
  ViewController::viewWillDisappear(animated);
  if (!chatTableView_) return;
  menu_->screenLeaves();
  // The status layer forgets the screen (unless the next one took it over).
  if (auto sc = StatusConn::getConn()) {
    auto current = sc->curViewController();
    if (current && current.get() == static_cast<const StatusViewSource*>(this)) sc->setCurViewController({});
  }
  removeRcvFlagView();
  auto& center = platform::NotificationCenter::defaultCenter();
  presence_->stop();
  for (const char* name : {kOfflineNotification, kLoginNotification, kUserInfoNotification}) {
    center.removeObserver(this, name);
  }
  // A clip that plays stops with the screen, its proximity watch and audio
  // session with it; the end of a queue no longer reaches the hidden list.
  if (voice_->isBuilt()) {
    stopPlayAudio();
    voice_->followPlayback(false);
  }
  web_link_opener_.stop();
  // A long recording ends with the screen; what it holds is sent.
  if (isLongRecording()) endLongVoice();
  messageTextField_->resignFirstResponder();
  saveDraft();
  center.removeObserver(this, kKeyboardWillShowNotification);
  center.removeObserver(this, kKeyboardWillHideNotification);
}

void talkSessionViewController::initObserver() {
  auto& center = platform::NotificationCenter::defaultCenter();
  auto handler = [this](const platform::Notification& n) { handleCmd(n); };
  // One registration per name, however often the screen appears.
  for (const char* name : {kLoginNotification, kUserInfoNotification}) {
    center.removeObserver(this, name);
    center.addObserver(this, name, handler);
  }
  presence_->start();
  center.removeObserver(this, kOfflineNotification);
  center.addObserver(this, kOfflineNotification, [this](const platform::Notification&) {
    if (connection()->userStatus.load() == 0) showNoReadNum();
  });
  center.removeObserver(this, kKeyboardWillShowNotification);
  center.addObserver(this, kKeyboardWillShowNotification, [this](const platform::Notification& n) {
    double h = Keyboard::shownFrame().height();
    if (auto it = n.userInfo.find(kKeyboardFrameEndUserInfoKey); it != n.userInfo.end() && it->is_array() &&
                                                                it->size() == 4) {
      h = (*it)[3].get<double>();
    }
    // The bar moves by whole points: the height is taken as "%0.0f" gives
    // it (to the nearest, a half to the even one).
    h = std::nearbyint(h);
    keyboard_move_.cancel();
    keyboard_move_ = platform::RunLoop::main().performAfterDelay(
        std::chrono::milliseconds(200), this, [this, h] { autoMovekeyBoard(h); });
  });
  center.removeObserver(this, kKeyboardWillHideNotification);
  center.addObserver(this, kKeyboardWillHideNotification, [this](const platform::Notification&) {
    keyboard_move_.cancel();
    autoMovekeyBoard(0);
  });
  if (voice_->isBuilt()) voice_->followPlayback(true);
  if (!isHaveBeingHere_) {
    center.addObserver(this, kConversationNotification, handler);
    isHaveBeingHere_ = true;
  }
}

void talkSessionViewController::removeConvNotification() {
  platform::NotificationCenter::defaultCenter().removeObserver(this, kConversationNotification);
  isHaveBeingHere_ = false;
}

void talkSessionViewController::initConversation() {
  if (talkType_ == 1 && convId_.empty() && !convEmps_.empty()) {
    // A group opened by its members only: the user's group with exactly
    // these members, or a new one on this device.
    if (auto found = orvix()->searchConvsationByConvEmps(convEmps_)) {
      titleStr_ = found->conv_title.get();
      convId_ = found->conv_id.get();
      last_msg_id_ = found->last_msg_id.get();
      needUpdateTag_ = 1;
    } else {
      const std::string now = connection()->getSCurrentTime();
      titleStr_ = conv::talkSessionUtil2::getDefaultTitleAndConvEmpArray(talkType_, convEmps_);
      convId_ = conv::talkSessionUtil2::getNewConvIdByNowTime(now);
      conv::talkSessionUtil2::createConversationAndConvIdAndTitleAndCreateTimeAndConvEmpArrayAndMassTotalEmpCount(
          talkType_, convId_, titleStr_, now, convEmps_, 0);
      last_msg_id_ = -1;
    }
    return;
  }
  if (talkType_ != 1 || convId_.empty() || last_msg_id_ != -1) return;
  nlohmann::json members = nlohmann::json::array();
  for (const auto& emp : convEmps_) {
    members.push_back({{"conv_id", convId_}, {"emp_id", std::to_string(emp->emp_id())}});
  }
  if (members.empty()) return;
  const nlohmann::json added = orvix()->addConvEmp(members);
  std::string names;
  for (const auto& emp : convEmps_) {
    if (added.contains(std::to_string(emp->emp_id()))) names += emp->getEmpName() + ",";
  }
  if (names.size() >= 2) {
    names.pop_back();
    std::string text = StringUtil::getLocalizableString("group_notify_you_invite_x_join_group");
    if (auto at = text.find("%@"); at != std::string::npos) text.replace(at, 2, names);
    connection()->saveGroupNotifyMsgAndMsgAndMsgTime(convId_, text, connection()->getSCurrentTime());
  }
}

void talkSessionViewController::getSendEnable() {
  if (talkType_ == 1) sendMsgEnable_ = orvix()->userExistInConvEmp(convId_);
}

StatusView talkSessionViewController::statusView() const {
  StatusView view;
  view.kind = StatusView::Kind::TalkSession;
  view.convId = convId_;
  view.talkType = talkType_;
  std::vector<std::shared_ptr<Emp>> members = convEmps_;
  // A group opened from the list carries no members: the stored ones.
  if (talkType_ == 1 && members.empty() && !convId_.empty()) members = orvix()->getAllConvEmpBy(convId_);
  for (const auto& emp : members) {
    if (emp) view.convEmps.push_back(emp->emp_id());
  }
  return view;
}

void talkSessionViewController::initRcvFlagView() {
  removeRcvFlagView();
  if (talkType_ == 0 || convId_.empty() || !orvix()->getRcvMsgFlagOfConvByConvId(convId_)) return;
  auto* nav = navigationController();
  ImagePtr picture = ImageUtil::getNoAlarmImage(1);
  if (!nav || !picture) return;
  const Size size = picture->size();
  rcvFlagView_ = std::make_shared<ImageView>(picture);
  rcvFlagView_->setFrame(
      Rect(view()->frame().width() - 44 - size.width - 5, (44 - size.height) / 2, size.width, size.height));
  nav->navigationBar().addSubview(rcvFlagView_);
}

void talkSessionViewController::removeRcvFlagView() {
  if (!rcvFlagView_) return;
  rcvFlagView_->removeFromSuperview();
  rcvFlagView_.reset();
}

void talkSessionViewController::getContactInformation() {
  if (talkType_ != 0 || convId_.empty()) return;
  auto peer = orvix()->getEmployeeById(convId_);
  if (!peer) return;
  PhoneUtil::showPopViewAndTargetButtonAndEmp(*this, *telButton_, conv::phoneEmpOfPeer(*peer));
}

void talkSessionViewController::setRightBtn() {
  telButton_->hidden = true;
  telButton_->setEnabled(false);
  // A peer whose card may show a phone number can be called from the bar.
  if (talkType_ == 0 && !convId_.empty()) {
    if (auto peer = orvix()->getEmployeeById(convId_); peer && PhoneUtil::needDisplayPhoneButton(conv::phoneEmpOfPeer(*peer))) {
      telButton_->hidden = false;
      telButton_->setEnabled(true);
    }
  }
  addButton_->hidden = false;
  if (convId_.find('|') != std::string::npos || talkType_ == 7 || talkType_ == 8) {
    addButton_->hidden = true;
  } else if (talkType_ == 0) {
    addButton_->setBackgroundImage(Image::pictureNamed("SingleMember.png", Size{44, 44}));
    addButton_->setEnabled(true);
  } else if (talkType_ == 1) {
    addButton_->setBackgroundImage(
        Image::pictureNamed(sendMsgEnable_ ? "GroupMember.png" : "GroupMember_disable.png", Size{44, 44}));
    addButton_->setEnabled(sendMsgEnable_);
  }
}

void talkSessionViewController::initData() {
  // A list that holds another conversation's records (or none yet) loads
  // the newest page of this one whatever the caller asked for.
  if (loaded_conv_id_ != convId_) needUpdateTag_ = 1;
  if (needUpdateTag_ == 1) {
    needUpdateTag_ = 0;
    search_->clear();
    convRecordArray_.clear();
    chatTableView_->reloadData();
    if (fromType_ == 5 && fromConv && fromConv->conv_id.get() == convId_) {
      loadSearchResults(*fromConv);
    } else {
      getRecordsByConvId();
    }
  }
}

void talkSessionViewController::initTitle() {
  navigationItem().titleView.reset();
  if (talkType_ != 1) {
    setTitle(titleStr_);
    return;
  }
  // A group's title with its member count, cut in its middle so that the
  // count always shows.
  const std::string text = titleStr_ + "(" + std::to_string(orvix()->getAllConvEmpNumByConvId(convId_)) + ")";
  auto label = std::make_shared<Label>(Rect(-13, 0, 160, 44));
  label->text = text;
  label->textColor = Color::white();
  label->font = Font::boldSystemFont(20);
  label->textAlignment = TextAlignment::Center;
  label->backgroundColor = Color::clear();
  label->lineBreakMode = LineBreakMode::TruncateMiddle;
  auto container = std::make_shared<View>(Rect(0, 0, 120, 44));
  container->addSubview(label);
  navigationItem().titleView = container;
  setTitle(text);
}

void talkSessionViewController::displayStatusBar() {
  auto& app = Application::shared();
  if (app.statusBarHidden) app.statusBarHidden = false;
}

void talkSessionViewController::chatMessageAction() {
  // The peer's phone menu does not stay over the details.
  auto& menu = MenuController::shared();
  if (menu.isMenuVisible()) menu.setMenuVisible(false);
  // The details end the chat through its back button (after the user left
  // the group); the opener holds the chat weakly.
  conv::openConversationDetails(std::dynamic_pointer_cast<talkSessionViewController>(shared_from_this()),
                                [this] { backButtonPressed(); });
}

void talkSessionViewController::showNoReadNum() {
  if (!convId_.empty()) {
    for (int32_t id : orvix()->getNotReadMsgId(convId_)) displayMsg(std::to_string(id));
  }
  // The back button tells how many messages wait in the other chats.
  if (backButton_) {
    PSBackButtonUtil::showNoReadNumAndButtonAndBtnTitle(
        0, *backButton_, StringUtil::getLocalizableString(fromType_ == 6 ? "back" : "main_chats"));
  }
}

// A mass message keeps its unsent text in the mass store.
std::optional<std::string> talkSessionViewController::storedDraft() {
  return isMass() ? MassDAO::getDatabase()->getLastInputMsgByConvId(convId_) : orvix()->getLastInputMsgByConvId(convId_);
}

void talkSessionViewController::storeDraft(const std::string& text) {
  if (isMass()) {
    MassDAO::getDatabase()->updateLastInputMsgByConvIdLastInputMsg(convId_, text);
  } else {
    orvix()->updateLastInputMsgByConvIdLastInputMsg(convId_, text);
  }
}

void talkSessionViewController::saveDraft() {
  if (convId_.empty()) return;
  const std::string text = messageTextField_->text();
  const std::string stored = storedDraft().value_or("");
  if (text == stored) return;
  if (talkType_ == 0) createSingleConversation();
  storeDraft(text);
  if (text.empty()) return;
  if (isMass()) {
    MassDAO::getDatabase()->updateLastInputMsgTimeByConvIdNowTime(convId_, connection()->getSCurrentTime());
  } else {
    orvix()->updateLastInputMsgTimeByConvIdNowTime(convId_, connection()->getSCurrentTime());
  }
}

void talkSessionViewController::initDraft() {
  const std::string draft = convId_.empty() ? "" : storedDraft().value_or("");
  messageTextField_->setText(draft);
  message_len_ = static_cast<int32_t>(utf16Length(draft));
  // A draft is taken up where it was left: the keyboard comes with it, once
  // the screen (perhaps still on its way in) is shown.
  if (!draft.empty() && !messageTextField_->hidden) {
    platform::RunLoop::main().performAfterDelay(std::chrono::milliseconds(0), this, [this] {
      if (isAppeared() && !messageTextField_->hidden && !messageTextField_->text().empty()) {
        messageTextField_->becomeFirstResponder();
      }
    });
  }
  setFooterView();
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

// --- the list ---

std::shared_ptr<ConvRecord> talkSessionViewController::getConvRecordByMsgId(const std::string& msgId) {
  // A mass message's records have ids of their own store.
  if (isMass()) return MassDAO::getDatabase()->getConvRecordByMsgId(msgId);
  return orvix()->getConvRecordByMsgId(msgId);
}

void talkSessionViewController::prepareRecord(ConvRecord& record) {
  // A file copy waits (6) for the service's check only while a queue of
  // this run holds it; one that an earlier run left waiting, because it
  // ended before the check, is failed, and its mark offers the resend.
  if (record.msg_flag.get() == 0 && record.send_flag.get() == kCopyAwaitingCheck && !isMass()) {
    const int32_t id = record.msgId.get();
    if (!forwarding_->queues(id)) {
      record.send_flag = kStateUploadFailed;
      orvix()->updateSendFlagByMsgIdAndSendFlag(std::to_string(id), kStateUploadFailed);
    }
  }
  conv::talkSessionUtil::setPropertyOfConvRecord(record);
  // A download or upload that runs for the message (started here before,
  // or from another screen) goes on showing on the record read anew. The
  // lists hold main-store records: a mass record of the same number is
  // another message.
  if (!isMass()) {
    auto& lists = conv::talkSessionUtil2::getTalkSessionUtil();
    lists.setDownloadPropertyOfRecord(record);
    lists.setUploadPropertyOfRecord(record);
  }
  row_heights_.erase(record.msgId.get());
}

// Pages are read by their place before the oldest record shown, so opening
// or paging a conversation of any length reads one page. totalCount_ is
// what is loaded plus one while older records remain (counting the store
// would read every record); offset_ 0 means the oldest record is loaded.
void talkSessionViewController::loadPageBefore(const std::shared_ptr<ConvRecord>& oldest,
                                               std::vector<std::shared_ptr<ConvRecord>>& page) {
  if (isMass()) {
    // The mass store pages by place from the oldest record.
    auto mass = MassDAO::getDatabase();
    const int32_t end = oldest ? offset_ : (convId_.empty() ? 0 : mass->getConvRecordCountBy(convId_));
    const int32_t from = std::max(0, end - conv::kChatPageRecords);
    page = end > 0 ? mass->getConvRecordByAndLimitAndOffset(convId_, end - from, from) : store::RecordList{};
    limit_ = static_cast<int32_t>(page.size());
    offset_ = from;
    return;
  }
  std::optional<std::pair<std::string, int32_t>> before;
  if (oldest) before = std::make_pair(oldest->msg_time.get(), oldest->msgId.get());
  page = convId_.empty() ? store::RecordList{}
                         : orvix()->getConvRecordsBeforeAndLimit(convId_, before, conv::kChatPageRecords + 1);
  const bool more = page.size() > static_cast<size_t>(conv::kChatPageRecords);
  if (more) page.erase(page.begin());
  limit_ = static_cast<int32_t>(page.size());
  offset_ = more ? 1 : 0;
}

void talkSessionViewController::getRecordsByConvId() {
  // The list of the conversation on show read again (a burst of offline
  // messages, a picker's refresh) keeps what is being typed: the stored
  // draft is taken up only when the list is first filled for this
  // conversation.
  const bool keepTyping = isAppeared() && !convId_.empty() && loaded_conv_id_ == convId_;
  history_load_.cancel();
  isLoading_ = false;
  convRecordArray_.clear();
  row_heights_.clear();
  loaded_conv_id_ = convId_;
  // A chat with a robot opens with the robot's greeting as its newest
  // received record.
  if (talkType_ == 0) {
    if (auto robot = peerIdOf(convId_); robot && RobotDAO::getDatabase()->isRobotUser(*robot)) {
      RobotDAO::getDatabase()->initGreetingsWithRobotIdAndRobotName(*robot, titleStr_);
    }
  }
  loadPageBefore(nullptr, convRecordArray_);
  conv::talkSessionUtil::FileCheckPass pass;
  for (size_t i = 0; i < convRecordArray_.size(); ++i) {
    conv::setTimeDisplay(convRecordArray_, static_cast<int>(i));
    prepareRecord(*convRecordArray_[i]);
  }
  loadCount_ = static_cast<int32_t>(convRecordArray_.size());
  totalCount_ = loadCount_ + (offset_ > 0 ? 1 : 0);
  chatTableView_->reloadData();
  if (!convRecordArray_.empty()) scrollToEnd();
  last_scroll_y_ = chatTableView_->contentOffset().y;
  if (keepTyping) {
    setFooterView();
  } else {
    initDraft();
  }
}

void talkSessionViewController::getHistoryRecord() {
  if (convId_ != loaded_conv_id_ || convRecordArray_.empty()) {
    hideLoadingCell();
    return;
  }
  store::RecordList older;
  loadPageBefore(convRecordArray_.front(), older);
  convRecordArray_.insert(convRecordArray_.begin(), older.begin(), older.end());
  conv::talkSessionUtil::FileCheckPass pass;
  for (size_t i = 0; i < older.size(); ++i) {
    conv::setTimeDisplay(convRecordArray_, static_cast<int>(i));
    prepareRecord(*convRecordArray_[i]);
  }
  loadCount_ = static_cast<int32_t>(convRecordArray_.size());
  totalCount_ = loadCount_ + (offset_ > 0 ? 1 : 0);
  const double h0 = chatTableView_->contentSize().height;
  const double y0 = chatTableView_->contentOffset().y;
  chatTableView_->reloadData();
  hideLoadingCell();
  const double h1 = chatTableView_->contentSize().height;
  // The rows the user was looking at stay where they were, with a little
  // of the new page showing above them.
  chatTableView_->setContentOffset(Point{0, std::max(0.0, h1 - h0 + std::max(0.0, y0) - 20)});
  last_scroll_y_ = chatTableView_->contentOffset().y;
}

void talkSessionViewController::hideLoadingCell() {
  loadingIndic_->stopAnimating();
  loadingIndic_->hidden = true;
  isLoading_ = false;
}

void talkSessionViewController::scrollViewDidScroll(ScrollView& scroll) {
  if (&scroll != chatTableView_.get()) return;
  const double y = scroll.contentOffset().y;
  const bool movedUp = y < last_scroll_y_;
  last_scroll_y_ = y;
  // The rest of a search hit's page comes in at the end of the list.
  if (!movedUp && !search_->waiting().empty() && !isLoading_ &&
      y + scroll.bounds().height() >= scroll.contentSize().height - 1) {
    LogUtil::debug("加载没有加载的聊天记录");
    appendUnloadedQueryResults();
    return;
  }
  // A pull past the top, or (where a scroll stops at the edge) reaching the
  // top while moving up, brings the next older page.
  if (!(y < 0 || (y <= 0 && movedUp))) return;
  if (static_cast<int32_t>(convRecordArray_.size()) >= totalCount_ || offset_ == 0 || isLoading_) return;
  isLoading_ = true;
  loadingIndic_->hidden = false;
  loadingIndic_->startAnimating();
  history_load_ = platform::RunLoop::main().performAfterDelay(
      std::chrono::milliseconds(static_cast<int>(conv::kHistoryDelaySeconds * 1000)), this,
      [this] { getHistoryRecord(); });
}


void talkSessionViewController::displayMsg(const std::string& msgId) {
  auto record = getConvRecordByMsgId(msgId);
  if (!record || record->conv_id.get() != convId_) return;
  if (record->read_flag.get() != 1 && record->msg_flag.get() != 0) return;
  // A record already shown (the page loaded it) is not shown twice.
  if (const int shown = getArrayIndexByMsgId(record->msgId.get()); shown >= 0) {
    if (record->read_flag.get() == 1 && !isMass()) {
      orvix()->updateReadStatusByMsgIdSendRead(msgId, 0);
      convRecordArray_[shown]->read_flag = 0;
    }
    return;
  }
  const double y = chatTableView_->contentOffset().y;
  const double h = chatTableView_->contentSize().height;
  const bool follow = !(y < h - chatTableView_->bounds().height() - 300);
  addOneRecordAndScrollToEnd(record, false);
  if (follow) scrollToEnd();
  if (record->read_flag.get() == 1 && !isMass()) {
    orvix()->updateReadStatusByMsgIdSendRead(msgId, 0);
    record->read_flag = 0;
  }
  if (record->msg_type.get() == 8) initTitle();
}

void talkSessionViewController::addOneRecordAndScrollToEnd(std::shared_ptr<ConvRecord> record, bool scroll) {
  if (!record) return;
  convRecordArray_.push_back(record);
  ++totalCount_;
  conv::setTimeDisplay(convRecordArray_, static_cast<int>(convRecordArray_.size()) - 1);
  prepareRecord(*record);
  chatTableView_->reloadData();
  if (scroll) scrollToEnd();
}

void talkSessionViewController::addAndRefresh() {
  if (convRecordArray_.empty()) return;
  // Only the newest record's row (a mass record's section) is added; the
  // rows above are not read again.
  const IndexPath last = getIndexPathByIndex(static_cast<int>(convRecordArray_.size()) - 1);
  chatTableView_->beginUpdates();
  if (isMass()) {
    chatTableView_->insertSections({last.section});
  } else {
    chatTableView_->insertRowsAtIndexPaths({last});
  }
  chatTableView_->endUpdates();
}

void talkSessionViewController::scrollToEnd() {
  if (convRecordArray_.empty()) return;
  chatTableView_->scrollToRowAtIndexPath(getIndexPathByIndex(static_cast<int>(convRecordArray_.size()) - 1),
                                         TableViewScrollPosition::Bottom, false);
  last_scroll_y_ = chatTableView_->contentOffset().y;
}

void talkSessionViewController::reloadTableData() { chatTableView_->reloadData(); }

int talkSessionViewController::getArrayIndexByMsgId(int32_t msgId) const {
  for (int i = static_cast<int>(convRecordArray_.size()) - 1; i >= 0; --i) {
    if (convRecordArray_[i]->msgId.get() == msgId) return i;
  }
  return -1;
}

IndexPath talkSessionViewController::getIndexPathByIndex(int index) const {
  return isMass() ? IndexPath{index + 1, 0} : IndexPath{0, index + 1};
}

int talkSessionViewController::getIndexByIndexPath(IndexPath ip) const {
  return isMass() ? ip.section - 1 : ip.row - 1;
}

void talkSessionViewController::refresh() {
  setRightBtn();
  if (needUpdateTag_ == 1) {
    needUpdateTag_ = 0;
    convRecordArray_.clear();
    chatTableView_->reloadData();
    platform::RunLoop::main().performAfterDelay(std::chrono::milliseconds(1), this, [this] { getRecordsByConvId(); });
  }
  initTitle();
}

void talkSessionViewController::refreshRowOf(int index) {
  if (index < 0 || index >= static_cast<int>(convRecordArray_.size())) return;
  prepareRecord(*convRecordArray_[index]);
  chatTableView_->reloadData();
}

int talkSessionViewController::numberOfSectionsInTableView(TableView&) {
  return isMass() ? static_cast<int>(convRecordArray_.size()) + 1 : 1;
}

int talkSessionViewController::tableViewNumberOfRowsInSection(TableView&, int) {
  return isMass() ? 1 : static_cast<int>(convRecordArray_.size()) + 1;
}

double talkSessionViewController::tableViewHeightForRowAtIndexPath(TableView&, IndexPath ip) {
  const int i = getIndexByIndexPath(ip);
  if (i < 0 || i >= static_cast<int>(convRecordArray_.size())) return kLoadingRowHeight;
  // A row's height is measured once (until its record changes), so a
  // reload of a long list lays it out without measuring every text again.
  ConvRecord& record = *convRecordArray_[i];
  auto [it, fresh] = row_heights_.try_emplace(record.msgId.get(), 0.0);
  if (fresh) it->second = isMass() ? mass_->rowHeight(record) : conv::chatRowHeight(record);
  return it->second;
}

TableViewCellPtr talkSessionViewController::tableViewCellForRowAtIndexPath(TableView& table, IndexPath ip) {
  const int i = getIndexByIndexPath(ip);
  if (i < 0 || i >= static_cast<int>(convRecordArray_.size())) {
    auto cell = table.dequeueReusableCellWithIdentifier("chat_loading_row");
    if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "chat_loading_row");
    cell->selectionStyle = TableViewCellSelectionStyle::None;
    cell->backgroundColor = Color::clear();
    if (loadingIndic_->superview() != &cell->contentView()) {
      loadingIndic_->removeFromSuperview();
      cell->contentView().addSubview(loadingIndic_);
    }
    return cell;
  }
  ConvRecord& record = *convRecordArray_[i];
  if (isMass()) {
    return mass_->cellForRecord(
        table, record, [this](TableViewCell& cell) { addMediaTapsToCell(cell); },
        [this](int32_t msgId) { reUploadOrDownload(msgId); });
  }
  auto row = conv::makeChatRow(table, record, talkType_, conv::ReceiptTipsTaps::OwnAndReceived,
                               [this](TableViewCell& row) {
    // The row's cell shows whichever record it was reused for.
    auto at = chatTableView_->indexPathForCell(&row);
    if (!at) return;
    const int index = getIndexByIndexPath(*at);
    if (index >= 0 && index < static_cast<int>(convRecordArray_.size())) {
      reUploadOrDownload(convRecordArray_[index]->msgId.get());
    }
  }, [this](TableViewCell& made) { processHeadImage(made); });
  if (row) {
    addMediaTapsToCell(*row);
    showSpeakerState(*row, record);
    // The chosen chat background shows between the messages.
    row->backgroundColor = Color::clear();
    if (record.msg_type.get() == 1) autoDownloadSmallPicAndConvRecord(*row, convRecordArray_[i]);
    if (record.msg_type.get() == 4) files_->showFileProgress(*row, record);
    if (record.msg_type.get() == 2 || record.msg_type.get() == 7) autoDownloadMediaOfRecord(*row, convRecordArray_[i]);
  }
  return row;
}

void talkSessionViewController::tableViewDidSelectRowAtIndexPath(TableView&, IndexPath ip) {
  messageTextField_->resignFirstResponder();
  didSelectFileRow(getIndexByIndexPath(ip));
}

void talkSessionViewController::autoDownloadMediaOfRecord(TableViewCell& cell,
                                                          const std::shared_ptr<ConvRecord>& record) {
  files_->autoDownloadMediaOfRecord(cell, record);
}

// --- sending ---

void talkSessionViewController::sendMessage_Click() {
  if (!sendMsgEnable_) {
    UserTipsUtil::sendMsgForbidden();
    return;
  }
  const std::string text = messageTextField_->text();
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
  const int32_t timeOffset = std::exchange(first_send_time_offset_, 0);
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
    msgId = platform::leadingInteger<int>(textOf(*answer, "msg_id"), 0);
    originMsgId = platform::leadingInteger<long long>(textOf(*answer, "origin_msg_id"), 0LL);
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

void talkSessionViewController::createConversionIfNotCreate(int32_t msgType, const std::string& message,
                                                            int32_t fileSize, const std::string& fileName,
                                                            const std::optional<std::string>& oldMsgId) {
  // Messages kept for a group this screen has since left can no longer go.
  if (first_conv_id_ != convId_) {
    failFirstMessages();
    awaiting_creation_ = false;
  }
  first_conv_id_ = convId_;
  FirstMessage kept{oldMsgId, message, msgType, fileSize, fileName};
  if (msgType == 7 && oldMsgId) {
    if (auto record = getConvRecordByMsgId(*oldMsgId)) kept.fileName = record->file_name.get();
  }
  if (!oldMsgId) {
    // A kept text stays in the input field, so a later text from the field
    // holds it and replaces it rather than going twice.
    std::erase_if(first_messages_, [](const FirstMessage& m) { return !m.msgId; });
  }
  first_messages_.push_back(std::move(kept));
  // One creation request answers every message sent while it is out.
  if (awaiting_creation_) return;
  showCreateConvTips();
  awaiting_creation_ = true;
  if (!connection()->createConversationAndNameAndEmps(convId_, titleStr_, convEmps_)) {
    awaiting_creation_ = false;
    KRVLoadingView::currentIndicator().hiddenForcibly(true);
    failFirstMessages();
  }
}

void talkSessionViewController::sendFirstMessages() {
  auto kept = std::exchange(first_messages_, {});
  first_conv_id_.clear();
  for (const auto& m : kept) {
    // Each goes a second after the server's time, so that it follows the
    // group's opening notice.
    first_send_time_offset_ = 1;
    sendMessageAndMessageAndFilesizeAndFilenameAndAndOldMsgId(m.msgType, m.body, m.fileSize, m.fileName, m.msgId);
  }
  first_send_time_offset_ = 0;
}

void talkSessionViewController::failFirstMessages() {
  auto kept = std::exchange(first_messages_, {});
  const bool shown = first_conv_id_ == convId_;
  first_conv_id_.clear();
  for (const auto& m : kept) {
    // A kept text has no record: it is still in the input field.
    if (!m.msgId) continue;
    orvix()->updateSendFlagByMsgIdAndSendFlag(*m.msgId, kStateSendFailed);
    if (shown) markSendFlag(platform::leadingInteger<int>(*m.msgId, 0), kStateSendFailed);
  }
}

std::optional<std::string> talkSessionViewController::addMediaRecordAndMessageAndFilesizeAndFilename(
    int32_t msgType, const std::string& body, int32_t fileSize, const std::string& fileName) {
  if (body.empty()) return std::nullopt;
  if (talkType_ == 0) createSingleConversation();
  if (isMass()) {
    // Long messages, pictures and voice clips reach the mass store this
    // way; files of a mass message are not sent from the chat.
    if (msgType != 7 && msgType != 1 && msgType != 2) return std::nullopt;
    auto record = mass_->addRecord({{"conv_id", convId_},
                                 {"emp_id", connection()->userId.get()},
                                 {"msg_type", std::to_string(msgType)},
                                 {"msg_body", body},
                                 {"msg_time", std::to_string(connection()->getCurrentTime())},
                                 {"msg_flag", "0"},
                                 {"send_flag", std::to_string(kStateUploading)},
                                 {"read_flag", "0"},
                                 {"file_size", std::to_string(fileSize)},
                                 {"file_name", fileName}});
    if (!record) return std::nullopt;
    return std::to_string(record->msgId.get());
  }
  nlohmann::json row = {{"conv_id", convId_},
                        {"emp_id", connection()->userId.get()},
                        {"msg_type", std::to_string(msgType)},
                        {"msg_body", body},
                        {"msg_time", std::to_string(connection()->getCurrentTime())},
                        {"msg_flag", "0"},
                        {"send_flag", std::to_string(kStateUploading)},
                        {"read_flag", "0"},
                        {"file_size", std::to_string(fileSize)},
                        {"file_name", fileName},
                        {"receipt_msg_flag", std::to_string(receipt_->flag())}};
  auto answer = orvix()->addConvRecord(nlohmann::json::array({row}));
  if (!answer) return std::nullopt;
  const std::string id = textOf(*answer, "msg_id");
  return id.empty() ? std::nullopt : std::optional<std::string>(id);
}

void talkSessionViewController::addAndDisplayTextMessageAndMsgId(int32_t msgId) {
  addOneRecordAndScrollToEnd(getConvRecordByMsgId(std::to_string(msgId)), true);
  messageTextField_->setText("");
  message_len_ = 0;
  textViewDidChange(*messageTextField_);
}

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
  if (!stored || stored->send_flag.get() != kStateSending) return;
  if (massStore) {
    MassDAO::getDatabase()->updateSendFlagByMsgIdAndSendFlag(id, kStateSendFailed);
  } else {
    orvix()->updateSendFlagByMsgIdAndSendFlag(id, kStateSendFailed);
  }
  // The shown list holds records of the chat's own store only.
  if (massStore == isMass()) markSendFlag(msgId, kStateSendFailed);
  portal_->sendAnswered(msgId, false);
}

void talkSessionViewController::markSendFlag(int32_t msgId, int32_t sendFlag) {
  const int i = getArrayIndexByMsgId(msgId);
  if (i < 0) return;
  convRecordArray_[i]->send_flag = sendFlag;
  refreshRowOf(i);
}

void talkSessionViewController::updateStatusAndStatus(const std::string& msgId, const std::string& status) {
  const int32_t id = platform::leadingInteger<int>(msgId, 0);
  if (auto it = send_deadlines_.find({isMass(), id}); it != send_deadlines_.end()) {
    it->second.cancel();
    send_deadlines_.erase(it);
  }
  if (status != "0") return;
  markSendFlag(id, kStateSent);
  // An acknowledged file's upload row is done with.
  const int i = getArrayIndexByMsgId(id);
  if (i >= 0 && !isMass() && convRecordArray_[i]->isFileMsg()) {
    FileAssistantDOA::getDatabase()->updateUploadStateWithUploadidWithState(std::to_string(id), 1);
  }
}

void talkSessionViewController::reUploadOrDownload(int32_t msgId) {
  const int i = getArrayIndexByMsgId(msgId);
  if (i < 0) return;
  const ConvRecord& record = *convRecordArray_[i];
  const int32_t state = record.send_flag.get();
  // A received record is fetched again by the files' part.
  if (files_->downloadAgain(msgId)) return;
  if (record.msg_flag.get() != 0 || (state != kStateUploadFailed && state != kStateSendFailed)) return;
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
  auto record = convRecordArray_[i];
  const std::string id = std::to_string(record->msgId.get());
  if (isMass()) {
    if (record->send_flag.get() == kStateUploadFailed && record->isLongMsg()) {
      MassDAO::getDatabase()->updateSendFlagByMsgIdAndSendFlag(id, kStateUploading);
      markSendFlag(record->msgId.get(), kStateUploading);
      uploadLongMsg(record);
      return;
    }
    if (record->send_flag.get() == kStateUploadFailed && (record->isPicMsg() || record->msg_type.get() == 2)) {
      // Uploaded again, then sent to every receiver.
      mediaTransfers().startUpload(record->msgId.get());
      return;
    }
    if (record->send_flag.get() != kStateSendFailed) return;
    MassDAO::getDatabase()->updateSendFlagByMsgIdAndSendFlag(id, kStateSending);
    markSendFlag(record->msgId.get(), kStateSending);
    mass_->send(getConvRecordByMsgId(id));
    return;
  }
  if (record->send_flag.get() == kStateSendFailed) {
    // The message went out before: the same message id goes again, once.
    orvix()->updateSendFlagByMsgIdAndSendFlag(id, kStateSending);
    markSendFlag(record->msgId.get(), kStateSending);
    watchSendAnswer(record->msgId.get());
    if (auto stored = getConvRecordByMsgId(id)) connection()->reSendMsg(*stored);
  } else if (record->send_flag.get() == kStateUploadFailed && record->isLongMsg()) {
    orvix()->updateSendFlagByMsgIdAndSendFlag(id, kStateUploading);
    markSendFlag(record->msgId.get(), kStateUploading);
    uploadLongMsg(record);
  } else if (record->send_flag.get() == kStateUploadFailed && (record->isPicMsg() || record->msg_type.get() == 2)) {
    // A picture or a clip whose upload failed: uploaded again.
    mediaTransfers().startUpload(record->msgId.get());
  } else if (record->send_flag.get() == kStateUploadFailed && record->isFileMsg()) {
    // A file: checked on the service first, its copy there reused.
    orvix()->updateSendFlagByMsgIdAndSendFlag(id, kStateUploading);
    markSendFlag(record->msgId.get(), kStateUploading);
    sendForwardFileMsg(record);
  }
}

// --- notifications ---

void talkSessionViewController::empStatusChange(const platform::Notification& note) { presence_->empStatusChange(note); }

void talkSessionViewController::handleCmd(const platform::Notification& note) {
  auto im = session::imNotificationOf(note.object);
  if (!im) return;
  const nlohmann::json& info = im->info;
  switch (im->cmdId) {
    case 6: {
      KRVLoadingView::currentIndicator().hiddenForcibly(true);
      if (textOf(info, "CONV_ID") != convId_) return;
      awaiting_creation_ = false;
      last_msg_id_ = 0;
      if (first_conv_id_ == convId_) sendFirstMessages();
      portal_->groupCreated(convRecordArray_.empty() ? 0 : convRecordArray_.back()->msgId.get());
      return;
    }
    case 7:
    case 8: {
      // A refusal without an id names no conversation: while this screen
      // waits for its creation it is the answer to it (the only one under
      // way), else the wait would never end.
      const std::string id = textOf(info, "CONV_ID");
      const bool ours = id == convId_ || (id.empty() && awaiting_creation_);
      if (ours || im->cmdId == 8) {
        KRVLoadingView::currentIndicator().hiddenForcibly(true);
        portal_->groupNotCreated();
      }
      // The time-out names no conversation: it is this screen's when the
      // screen waits for a creation.
      if (ours || (im->cmdId == 8 && awaiting_creation_)) {
        awaiting_creation_ = false;
        if (first_conv_id_ == convId_) failFirstMessages();
        AlertView::make(StringUtil::getLocalizableString("hint"),
                        StringUtil::getLocalizableString(im->cmdId == 7 ? "group_creat_group_fail"
                                                                        : "group_creat_group_timeout"),
                        nullptr, StringUtil::getLocalizableString("confirm"))
            ->show();
      }
      return;
    }
    case 13: {
      // Mass records and chat records are counted apart: each answer names
      // its own kind of id.
      const std::string id = textOf(info, isMass() ? "mass_msg_id" : "MSG_ID");
      if (!id.empty()) updateStatusAndStatus(id, "0");
      if (!id.empty()) portal_->sendAnswered(platform::leadingInteger<int>(id, 0), true);
      return;
    }
    case 14: {
      // A refused send shows failed, with the resend action.
      const std::string id = textOf(info, isMass() ? "mass_msg_id" : "MSG_ID");
      if (id.empty()) return;
      updateStatusAndStatus(id, "1");
      markSendFlag(platform::leadingInteger<int>(id, 0), kStateSendFailed);
      portal_->sendAnswered(platform::leadingInteger<int>(id, 0), false);
      return;
    }
    case session::kMassReplyStoredCmd:
      // A receiver replied: the card of that record counts its repliers again.
      mass_->replyStored(info);
      return;
    case 19: {
      auto it = note.userInfo.find("msg_notice");
      if (it == note.userInfo.end() || !it->is_object()) return;
      // A stored message is a chat record; a mass chat's list holds records
      // of the mass store, whose ids are counted apart.
      if (!isMass() && textOf(*it, "convId") == convId_ && isAppeared()) displayMsg(textOf(*it, "msgId"));
      if (isAppeared()) showNoReadNum();
      return;
    }
    case 20: {
      auto it = note.userInfo.find("offline_msgs");
      if (it == note.userInfo.end() || !it->is_array() || !isAppeared()) return;
      std::vector<std::string> mine;
      for (const auto& m : *it) {
        if (textOf(m, "conv_id") == convId_) mine.push_back(textOf(m, "msg_id"));
      }
      if (mine.size() > static_cast<size_t>(conv::kChatPageRecords)) {
        orvix()->updateTextMessageToReadState(convId_);
        getRecordsByConvId();
      } else {
        for (const auto& id : mine) displayMsg(id);
      }
      return;
    }
    case 35:
      if (textOf(note.userInfo, "conv_id") == convId_) {
        getSendEnable();
        setRightBtn();
      }
      return;
    case 36:
      if (textOf(note.userInfo, "conv_id") == convId_) titleStr_ = textOf(note.userInfo, "group_name");
      return;
    case 25:
      if (talkType_ == 0) setRightBtn();
      return;
    case 38: {  // the read notice of a received message went out
      if (isMass()) return;
      // Only an acknowledgement of this conversation's message.
      auto acknowledged = getConvRecordByMsgId(textOf(info, "MSG_ID"));
      if (!acknowledged || acknowledged->conv_id.get() != convId_) return;
      // Every shown part of that message (a text arrives in parts with one
      // network id) keeps the notice as sent.
      const std::string origin = textOf(info, "origin_msg_id");
      if (origin.empty()) return;
      const int64_t network = platform::leadingInteger<long long>(origin, 0LL);
      bool matched = false;
      for (int i = static_cast<int>(convRecordArray_.size()) - 1; i >= 0; --i) {
        ConvRecord& r = *convRecordArray_[i];
        if (r.origin_msg_id.get() != network) {
          if (matched) break;
          continue;
        }
        matched = true;
        r.readNoticeFlag = 1;
        prepareRecord(r);
      }
      if (matched) reloadTableData();
      return;
    }
    case 41:  // read states came from the user's other devices
      if (!info.is_null() && backButton_) {
        PSBackButtonUtil::showNoReadNumAndButtonAndBtnTitle(0, *backButton_,
                                                            StringUtil::getLocalizableString("main_chats"));
      }
      return;
    case 21: {  // someone read an own receipt message
      if (isMass()) return;  // mass messages ask for no receipts
      const int32_t id = platform::leadingInteger<int>(textOf(info, "MSG_ID"), 0);
      auto stored = getConvRecordByMsgId(std::to_string(id));
      if (!stored || stored->conv_id.get() != convId_) return;
      const int i = getArrayIndexByMsgId(id);
      if (i < 0) return;
      // The stored record carries the new read count.
      stored->isTimeDisplay = convRecordArray_[i]->isTimeDisplay.get();
      convRecordArray_[i] = stored;
      refreshRowOf(i);
      return;
    }
    default:
      return;
  }
}

talkSessionViewController::orvixPtr talkSessionViewController::orvix() const { return OrvixDAO::getDatabase(); }

talkSessionViewController::connPtr talkSessionViewController::connection() const { return conn::getConn(); }

// --- the screen as its parts' host ---

conv::InputTextView& talkSessionViewController::chatInput() { return *messageTextField_; }

void talkSessionViewController::inputChanged() { textViewDidChange(*messageTextField_); }

void talkSessionViewController::putInputBarDown() {
  picButton_->tag = 1;
  tableBackGroudButton_->hidden = true;
  if (messageTextField_->isFirstResponder()) {
    messageTextField_->resignFirstResponder();
  } else {
    autoMovekeyBoard(0);
  }
}

// --- receipt mode ---

int32_t talkSessionViewController::receiptMsgFlag() const { return receipt_->flag(); }
Button* talkSessionViewController::receiptMsgFlagButton() const { return receipt_->banner(); }
void talkSessionViewController::initYhby() { receipt_->initYhby(); }
void talkSessionViewController::changeConvStatusAction() { receipt_->changeConvStatusAction(); }

// --- mass messages ---

double talkSessionViewController::tableViewHeightForHeaderInSection(TableView& table, int section) {
  if (!isMass()) return TableViewDelegate::tableViewHeightForHeaderInSection(table, section);
  return mass_->headerHeight(section);
}

std::shared_ptr<View> talkSessionViewController::tableViewViewForHeaderInSection(TableView& table, int section) {
  if (!isMass()) return TableViewDelegate::tableViewViewForHeaderInSection(table, section);
  return mass_->headerView(section);
}

void talkSessionViewController::addSingleTapToReplyLabelOfCell(TableViewCell& cell) {
  mass_->addSingleTapToReplyLabelOfCell(cell);
}
void talkSessionViewController::viewReplyDetail(std::optional<IndexPath> at) { mass_->viewReplyDetail(at); }
std::shared_ptr<ConvRecord> talkSessionViewController::viewReply(std::optional<IndexPath> at) {
  return mass_->viewReply(at);
}

// --- the long-press menu ---

void talkSessionViewController::prepareToShowCopyMenu(Point pointInList) { menu_->prepareToShowCopyMenu(pointInList); }
void talkSessionViewController::copyAction() { menu_->copyAction(); }
void talkSessionViewController::deleteAction() { menu_->deleteAction(); }
void talkSessionViewController::downloadAction() { menu_->downloadAction(); }
const std::shared_ptr<ConvRecord>& talkSessionViewController::editRecord() const { return menu_->editRecord(); }

// --- the people in the messages ---

void talkSessionViewController::processHeadImage(TableViewCell& cell) { people_->processHeadImage(cell); }
void talkSessionViewController::viewUserInfo(int index) { people_->viewUserInfo(index); }
void talkSessionViewController::iconLongPress(int index, GestureState state) { people_->iconLongPress(index, state); }
void talkSessionViewController::viewReadStat(int index) { people_->viewReadStat(index); }

// --- voice ---

void talkSessionViewController::recordTouchDown() { voice_->recordTouchDown(); }
void talkSessionViewController::recordTouchDragOutside() { voice_->recordTouchDragOutside(); }
void talkSessionViewController::recordTouchDragIn() { voice_->recordTouchDragIn(); }
void talkSessionViewController::recordTouchUpInside() { voice_->recordTouchUpInside(); }
void talkSessionViewController::recordTouchUpOutside() { voice_->recordTouchUpOutside(); }
void talkSessionViewController::startRecording() { voice_->startRecording(); }
bool talkSessionViewController::startToRecord() { return voice_->startToRecord(); }
void talkSessionViewController::showSencond() { voice_->showSencond(); }
void talkSessionViewController::endRecordAndSend() { voice_->endRecordAndSend(); }
void talkSessionViewController::endRecord() { voice_->endRecord(); }
void talkSessionViewController::recordAudioForUpload(const std::string& wavName, int32_t seconds) {
  voice_->recordAudioForUpload(wavName, seconds);
}
void talkSessionViewController::startPlayAudio(int index) { voice_->startPlayAudio(index); }
void talkSessionViewController::playAudioAtIndex(int index) { voice_->playAudioAtIndex(index); }
void talkSessionViewController::showSpeakerState(TableViewCell& cell, const ConvRecord& record) {
  voice_->showSpeakerState(cell, record);
}
bool talkSessionViewController::stopPlayAudio() { return voice_->stopPlayAudio(); }
int talkSessionViewController::stopAudioPlayImage() { return voice_->stopAudioPlayImage(); }
void talkSessionViewController::playbackQueueStopped() { voice_->playbackQueueStopped(); }
void talkSessionViewController::playNextAudio(int index) { voice_->playNextAudio(index); }
void talkSessionViewController::showAudioTypeChooser() { voice_->showAudioTypeChooser(); }
void talkSessionViewController::dismissAudioTypeChooser() { voice_->dismissAudioTypeChooser(); }
ViewController* talkSessionViewController::audioTypeChooser() const { return voice_->audioTypeChooser(); }
void talkSessionViewController::showLongAudioView() { voice_->showLongAudioView(); }
void talkSessionViewController::longAudioPlayAction() { voice_->longAudioPlayAction(); }
void talkSessionViewController::longAudioCloseAction() { voice_->longAudioCloseAction(); }
void talkSessionViewController::endLongVoice() { voice_->endLongVoice(); }
void talkSessionViewController::startLongVoiceClip() { voice_->startLongVoiceClip(); }
void talkSessionViewController::longVoiceTick() { voice_->longVoiceTick(); }
bool talkSessionViewController::isLongRecording() const { return voice_->isLongRecording(); }
View* talkSessionViewController::longAudioView() const { return voice_->longAudioViewShown(); }
Button* talkSessionViewController::longAudioPlayButton() const { return voice_->longAudioPlay(); }
Button* talkSessionViewController::longAudioCloseButton() const { return voice_->longAudioClose(); }
void talkSessionViewController::sensorStateChange() { voice_->sensorStateChange(); }
bool talkSessionViewController::isRecording() const { return voice_->isRecording(); }
int32_t talkSessionViewController::secondValue() const { return voice_->seconds(); }
const std::string& talkSessionViewController::curRecordPath() const { return voice_->playingPath(); }
const std::string& talkSessionViewController::curAudioName() const { return voice_->recordingName(); }
View* talkSessionViewController::talkIconView() const { return voice_->recordingHint(); }
View* talkSessionViewController::talkIconCancelView() const { return voice_->cancelHint(); }
View* talkSessionViewController::talkIconWarningView() const { return voice_->tooShortHint(); }
View* talkSessionViewController::listenModeView() const { return voice_->routeBanner(); }
void talkSessionViewController::dismissListenMode() { voice_->dismissListenMode(); }
void talkSessionViewController::audioRouteChangeListener(const nlohmann::json& change) {
  conv::ChatVoice::audioRouteChangeListener(change);
}
bool talkSessionViewController::hasHeadset() { return conv::ChatVoice::hasHeadset(); }
bool talkSessionViewController::IsEnableWIFI() { return platform::isLocalWiFiReachable(); }

void talkSessionViewController::refreshViews() {
  sendButton_->setTitle(StringUtil::getLocalizableString("send"));
  pressButton_->setTitle(StringUtil::getLocalizableString("chats_talksession_message_audio"));
  // The hints and the route banner in the current language.
  voice_->retitle();
  // The add panel anew: its texts in the current language, and the items a
  // mass message cannot send switched off.
  showAddScrollow();
}

// --- the portal's message ---

void talkSessionViewController::setLauchChatParm(std::shared_ptr<LaunchChatParm> parm) {
  portal_->setLaunch(std::move(parm));
}
const std::shared_ptr<LaunchChatParm>& talkSessionViewController::lauchChatParm() const { return portal_->launch(); }
void talkSessionViewController::setSendMsgFromTormiFlag(bool send) { portal_->setSendOnAppear(send); }
bool talkSessionViewController::sendMsgFromTormiFlag() const { return portal_->sendsOnAppear(); }
bool talkSessionViewController::saveMsgFromTormi() { return portal_->saveMsgFromTormi(); }
void talkSessionViewController::sendMsgFromTormi() { portal_->sendMsgFromTormi(); }

// --- pictures ---

ScrollView* talkSessionViewController::addScrollview() const { return pictures_->addPanel(); }
ScrollView* talkSessionViewController::faceScrollview() const { return emoticons_->board(); }
void talkSessionViewController::showAddScrollow() { pictures_->showAddScrollow(); }
void talkSessionViewController::iconbuttonAction(int tag) { pictures_->iconbuttonAction(tag); }
void talkSessionViewController::uploadManyPics(const std::vector<std::shared_ptr<const Asset>>& items) {
  pictures_->uploadManyPics(items);
}
void talkSessionViewController::doUploadManyPicsAction() { pictures_->doUploadManyPicsAction(); }
void talkSessionViewController::getCameraPicture() { pictures_->getCameraPicture(); }
std::optional<std::string> talkSessionViewController::displayAndUploadPic(const std::string& jpeg) {
  return pictures_->displayAndUploadPic(jpeg);
}
void talkSessionViewController::alertSendCopyPic(const ImagePtr& picture) { pictures_->alertSendCopyPic(picture); }
void talkSessionViewController::onClickImage(int index) { pictures_->onClickImage(index); }
void talkSessionViewController::enterLargePhotoesViewWithCurrentConvRecord(const ConvRecord& record) {
  pictures_->enterLargePhotoesViewWithCurrentConvRecord(record);
}
const std::vector<std::string>& talkSessionViewController::networkImagesArr() const {
  return pictures_->networkImagesArr();
}
const std::vector<std::string>& talkSessionViewController::networkThumbnailImagesArr() const {
  return pictures_->networkThumbnailImagesArr();
}
void talkSessionViewController::autoDownloadSmallPicAndConvRecord(TableViewCell& cell,
                                                                  const std::shared_ptr<ConvRecord>& record) {
  pictures_->autoDownloadSmallPicAndConvRecord(cell, record);
}

// --- the taps on a row's media, handed to their parts ---

void talkSessionViewController::addMediaTapsToCell(TableViewCell& cell) {
  pictures_->addPictureTap(cell);
  files_->addFileTaps(cell);
  voice_->addVoiceTap(cell);
}


// --- files ---

ChatFileTransfers& talkSessionViewController::fileTransfers() { return files_->transfers(); }
void talkSessionViewController::openFileList() { files_->openFileList(); }
bool talkSessionViewController::sendLocalFile(const std::string& path) { return files_->sendLocalFile(path); }
bool talkSessionViewController::didSelectFileRow(int index) { return files_->didSelectFileRow(index); }
int talkSessionViewController::previewFileIndex() const { return files_->previewFileIndex(); }
void talkSessionViewController::onClickFileToStop(int32_t msgId) { files_->onClickFileToStop(msgId); }
