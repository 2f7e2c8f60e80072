// The chat screen's one instance with its parts, its configuration, its
// life cycle and the observers it keeps while shown. The rest of the screen
// is in the other talk_session_*.cpp files, each named for what it holds.
#include "Conv/talk_session_view_controller.h"

#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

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
#include "Conv/talk_session_util2.h"
#include "platform/notification_center.h"
#include "platform/ui/button.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/navigation_controller.h"
#include "session/conn.h"
#include "store/conv/orvix_dao.h"
#include "store/records/conversation.h"
#include "store/records/emp.h"
#include "util/LogUtil.h"
#include "util/StringUtil.h"
#include "util/UserDefaults.h"
#include "util/ui/UIAdapterUtil.h"

using namespace platform::ui;

namespace {

constexpr const char* kConversationNotification = "CONVERSATION_NOTIFICATION";
constexpr const char* kLoginNotification = "LOGIN";
constexpr const char* kUserInfoNotification = "GETUSERINFO_NOTIFICATION";
constexpr const char* kOfflineNotification = "RCV_OFFLINE_MSG_NOTIFICATION";

}  // namespace

talkSessionViewController::talkSessionViewController() {
  // The parts know the screen as their host.
  receipt_ = std::make_unique<conv::ChatReceiptMode>(host());
  mass_ = std::make_unique<conv::ChatMass>(host());
  menu_ = std::make_unique<conv::ChatMenu>(
      host(), conv::ChatMenu::Actions{
                  [this] { forwarding_->forwardAction(); },
                  [this](const ConvRecord& record) { enterLargePhotoesViewWithCurrentConvRecord(record); },
                  [this]() -> ChatFileTransfers& { return fileTransfers(); }});
  people_ = std::make_unique<conv::ChatPeople>(host());
  voice_ = std::make_unique<conv::ChatVoice>(host());
  portal_ = std::make_unique<conv::ChatPortal>(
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
                  [this](std::shared_ptr<ConvRecord> record) { uploadLongMsg(std::move(record)); }});
  pictures_ = std::make_unique<conv::ChatPictures>(host());
  emoticons_ = std::make_unique<conv::ChatEmoticons>(host());
  groupName_ = std::make_unique<conv::ChatGroupNameBar>(
      host(), conv::ChatGroupNameBar::Screen{
                  [this] { return titleStr_; }, [this] { return last_msg_id_; },
                  [this] { return receipt_->banner() && !receipt_->banner()->hidden; },
                  [this](const std::string& name) { titleStr_ = name; }});
  search_ = std::make_unique<conv::ChatSearchPage>(host());
  presence_ = std::make_unique<conv::PresenceFollower>(conv::PresenceFollower::List{
      [this] { return talkType_; },
      [this]() -> std::vector<std::shared_ptr<ConvRecord>>& { return list_.convRecordArray; },
      [this] { reloadTableData(); }, "talkSessionViewController"});
  files_ = std::make_unique<conv::ChatFiles>(
      host(), conv::ChatFiles::Screen{
                  [this] { return sendMsgEnable_; },
                  [this](const std::vector<std::shared_ptr<ConvRecord>>& files) { sendChosenFiles(files); },
                  [this] { setNeedUpdateTag(true); }, [this](int32_t msgId) { reUploadOrDownload(msgId); },
                  [this]() -> ChatFileTransfers& { return mediaTransfers(); }});
  forwarding_ = std::make_unique<conv::ChatForwarding>(
      host(), conv::ChatForwarding::Screen{
                  [this] { return menu_->editRecord(); },
                  [this](int32_t msgId, int32_t sendFlag) { markSendFlag(msgId, sendFlag); },
                  [this] { createSingleConversation(); }, [this] { needUpdateTag_ = 1; },
                  [this](int32_t msgId) { portal_->sendAnswered(msgId, false); }});
}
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
  list_.historyLoad.cancel();
  list_.isLoading = false;
  LogUtil::debug("-[talkSessionViewController cancelSomeStatus]");
}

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
  voice_->showAndHideRecordBtn();
  setChatBackground();
  groupName_->displayModifyGroupNameButton();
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
    forwarding_->sendFileAssistantForwardMsgs();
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
  if (isLongRecording()) voice_->endLongVoice();
  bar_.messageTextField->resignFirstResponder();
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
    bar_.keyboardMove.cancel();
    bar_.keyboardMove = platform::RunLoop::main().performAfterDelay(
        std::chrono::milliseconds(200), this, [this, h] { autoMovekeyBoard(h); });
  });
  center.removeObserver(this, kKeyboardWillHideNotification);
  center.addObserver(this, kKeyboardWillHideNotification, [this](const platform::Notification&) {
    bar_.keyboardMove.cancel();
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

// What the presence queries ask for while the chat is shown: the peer of
// a single chat, the members of a group.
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

void talkSessionViewController::initData() {
  // A list that holds another conversation's records (or none yet) loads
  // the newest page of this one whatever the caller asked for.
  if (list_.loadedConvId != convId_) needUpdateTag_ = 1;
  if (needUpdateTag_ == 1) {
    needUpdateTag_ = 0;
    search_->clear();
    list_.convRecordArray.clear();
    chatTableView_->reloadData();
    if (fromType_ == 5 && fromConv && fromConv->conv_id.get() == convId_) {
      loadSearchResults(*fromConv);
    } else {
      getRecordsByConvId();
    }
  }
}

// The bar's, the hints' and the add panel's texts, in the current
// language (each time the screen is shown).
void talkSessionViewController::refreshViews() {
  bar_.sendButton->setTitle(StringUtil::getLocalizableString("send"));
  bar_.pressButton->setTitle(StringUtil::getLocalizableString("chats_talksession_message_audio"));
  // The hints and the route banner in the current language.
  voice_->retitle();
  // The add panel anew: its texts in the current language, and the items a
  // mass message cannot send switched off.
  pictures_->showAddScrollow();
}

conv::InputTextView& talkSessionViewController::chatInput() { return *bar_.messageTextField; }

void talkSessionViewController::inputChanged() { textViewDidChange(*bar_.messageTextField); }

void talkSessionViewController::putInputBarDown() {
  bar_.picButton->tag = 1;
  tableBackGroudButton_->hidden = true;
  if (bar_.messageTextField->isFirstResponder()) {
    bar_.messageTextField->resignFirstResponder();
  } else {
    autoMovekeyBoard(0);
  }
}

void talkSessionViewController::alertSendCopyPic(const ImagePtr& picture) { pictures_->alertSendCopyPic(picture); }

// The main IM store and the session object, taken when used: both are
// process-wide, and a new login may replace them.
std::shared_ptr<OrvixDAO> talkSessionViewController::orvix() const { return OrvixDAO::getDatabase(); }

std::shared_ptr<conn> talkSessionViewController::connection() const { return conn::getConn(); }
