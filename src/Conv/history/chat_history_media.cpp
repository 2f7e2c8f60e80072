// The history screen's actions on single records: the receipt-mode and
// listen-mode bars, the long-press menu (copy, delete, forward, download),
// voice playback, the picture gallery, file previews and downloads, the
// uploads of forwarded copies and their announcement. Transfers go through
// the chat's file transfers, forwarding through the chat's picker and
// copies, the menu's entries and copy through the chat's menu pieces.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <limits>
#include <set>

#include "Conv/chat/chat_forwarding.h"
#include "Conv/chat/chat_row.h"
#include "Conv/chat/message_menu.h"
#include "Conv/chat/voice_input.h"
#include "Conv/chat_file_transfers.h"
#include "Conv/forwarding_recent_view_controller.h"
#include "Conv/history/chat_history_view.h"
#include "Conv/chat/long_press_menu.h"
#include "Conv/render/msg_cell_tags.h"
#include "Conv/render/talk_session_util.h"
#include "Conv/talk_session_util2.h"
#include "FileAssistant/amr_to_wav_mothod.h"
#include "FileAssistant/file_names.h"
#include "FileAssistant/audio_play_for_ios6.h"
#include "FileAssistant/look_file_view_controller.h"
#include "FileAssistant/transfer/transfer_urls.h"
#include "FileAssistant/trevik_view_controller.h"
#include "platform/atomic_file.h"
#include "platform/json_text.h"
#include "platform/run_loop.h"
#include "platform/audio_player.h"
#include "platform/dispatch_queue.h"
#include "platform/audio_session.h"
#include "platform/notification_center.h"
#include "platform/proximity_sensor.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/button.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/menu_controller.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/pasteboard.h"
#include "platform/ui/progress_view.h"
#include "platform/ui/simple_controls.h"
#include "platform/ui/table_view_cell.h"
#include "session/conn.h"
#include "store/conv/mass_dao.h"
#include "store/conv/orvix_dao.h"
#include "store/conv/receipt_dao.h"
#include "store/orvix_user.h"
#include "store/records/conv_record.h"
#include "store/records/server_config.h"
#include "util/background_tasks.h"
#include "util/tunables.h"
#include "util/LogUtil.h"
#include "util/StringUtil.h"
#include "util/UserDefaults.h"
#include "util/http_fetch.h"
#include "util/im_services.h"
#include "util/ui/ImageUtil.h"
#include "util/ui/KRVLoadingView.h"
#include "util/ui/UserTipsUtil.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;
namespace fs = std::filesystem;

namespace {

constexpr double kBarHeight = 40;
constexpr double kMediaListenModeSeconds = 2.0;
constexpr int32_t kUploadFailed = 3;
constexpr int32_t kUploading = 2;

std::string mediaText(const char* key) { return StringUtil::getLocalizableString(key); }

// An own record whose media never reached the file service (going up, or
// its upload failed or stopped): its body names no file there, so it is
// sent again, never fetched.
bool notOnTheService(const ConvRecord& r) {
  const int32_t state = r.send_flag.get();
  return r.msg_flag.get() == 0 && r.msg_type.get() != 0 && (state == kUploading || state == kUploadFailed || state == 4);
}

// The record's size in bytes; 0 when its text is no number.
uint64_t mediaFileBytes(const ConvRecord& r) {
  const std::string s = r.file_size.get();
  uint64_t bytes = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), bytes);
  return ec == std::errc() && end == s.data() + s.size() ? bytes : 0;
}

// The size as the announcement carries it, held to the 32-bit field.
int32_t mediaFileSize(const ConvRecord& r) {
  return static_cast<int32_t>(std::min<uint64_t>(mediaFileBytes(r), std::numeric_limits<int32_t>::max()));
}

bool exists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::exists(path, ec);
}

std::string blankTrimmed(const std::string& s) {
  const char* blanks = " \t\r\n";
  const auto first = s.find_first_not_of(blanks);
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

// The gallery's addresses: the picture or its thumbnail of a server key, by
// the plain picture addresses whatever the chat's transfer mode (the
// service's signed query added: it refuses a request without it).
std::string galleryPictureUrl(const std::string& key, bool small) {
  return (small ? ServerConfig::getSmallPicDownloadUrl() : ServerConfig::getPicDownloadUrl()) +
         fileassistant::escapeValue(key) + StringUtil::getDownloadAddStr(key);
}

}  // namespace

// What the chat's transfers and the gallery see of the history screen.
struct ChatHistoryView::Media : fileassistant::TransferScreen,
                                fileassistant::TrevikViewControllerDelegate,
                                platform::AudioFilePlayerDelegate {
  // The history fetches every file whole by the plain addresses, whatever
  // the chat's transfer mode: no partial file, no "file_download" row.
  explicit Media(ChatHistoryView& s) : screen(s), transfers(*this, ChatFileTransfers::DownloadRoad::kPlain) {}

  // The file player (before 6.0): a clip that ended plays the next unheard
  // one below it; one it cannot read stops its icon and keeps its path, so
  // that the next tap on it only stops.
  void audioPlayerDidFinishPlaying(platform::AudioFilePlayer&, bool) override { screen.audioPlayerFinished(); }
  void audioPlayerDecodeErrorDidOccur(platform::AudioFilePlayer&, const std::string& error) override {
    LogUtil::debug("------------解码错误执行的动作 " + error);
    screen.stopAudioPlayImage();
    platform::AudioSession::sharedInstance().setActive(false);
  }

  std::shared_ptr<ConvRecord> shownRecord(int32_t msgId) override {
    const int i = screen.getArrayIndexByMsgId(msgId);
    return i < 0 ? nullptr : screen.convRecordArray_[static_cast<size_t>(i)];
  }
  void recordChanged(const ConvRecord& record) override {
    const int i = screen.getArrayIndexByMsgId(record.msgId.get());
    if (i < 0) return;
    auto shown = screen.convRecordArray_[static_cast<size_t>(i)];
    if (!shown->isDownLoading.get()) conv::talkSessionUtil::setPropertyOfConvRecord(*shown);
    screen.chatTableView_->reloadData();
    // A forward that had to fetch its picture or file first goes on once
    // that very record has it.
    auto& f = screen.forwardRecord;
    if (f && f->msgId.get() == record.msgId.get() && !shown->isDownLoading.get() && pendingForward) {
      const bool here = shown->isPicMsg() ? exists(conv::talkSessionUtil::getBigPicPath(*shown))
                                          : exists(conv::talkSessionUtil::getFilePath(*shown));
      if (here) {
        pendingForward = false;
        screen.openRecentContacts();
      }
    }
  }
  void transferProgress(int32_t msgId, double fraction) override {
    const int i = screen.getArrayIndexByMsgId(msgId);
    if (i < 0) return;
    auto cell = screen.chatTableView_->cellForRowAtIndexPath(screen.getIndexPathByIndex(i));
    if (!cell) return;
    conv::talkSessionUtil::showTransferProgress(*cell, fraction);
  }
  void fileExpired(const std::string& key) override {
    for (auto& r : screen.convRecordArray_) {
      if (r->msg_type.get() == 4 && r->msg_body.get() == key) {
        r->send_flag = 5;
        r->download_flag = 6;
      }
    }
    screen.chatTableView_->reloadData();
    AlertView::make("", mediaText("file_has_expired_tips"), nullptr, mediaText("confirm"), {})->show();
  }
  void askDownloadOnMobileData(const ConvRecord& record) override {
    const int32_t msgId = record.msgId.get();
    auto alert = AlertView::make(util::ui::appName(),
                                 mediaText("confirm_to_download_file") + "【" + record.fileNameAndSize.get() + "】?", nullptr,
                                 mediaText("cancel"), {mediaText("confirm")});
    alert->tag = 100;
    std::weak_ptr<ViewController> weak = screen.weak_from_this();
    alert->completion = [weak, msgId](int index) {
      auto s = std::dynamic_pointer_cast<ChatHistoryView>(weak.lock());
      if (s && index == 1) s->downloadFile(msgId);
    };
    alert->show();
  }
  void transferFailed(int32_t, const std::string& message) override {
    AlertView::make("", message, nullptr, mediaText("confirm"), {})->show();
  }
  void announce(const ConvRecord& record) override {
    const int32_t id = record.msgId.get();
    const bool forwarded = forwardTips.erase(id) > 0;
    if (forwarded || (screen.talkType == 7 && record.recordType.get() != 2)) {
      // A forwarded copy (always in the main store): in its own conversation.
      if (ChatFileTransfers::announceInOwnConversation(record) && forwarded) screen.showForwardTips();
      return;
    }
    screen.sendMessage(record.msg_type.get(), record.msg_body.get(), mediaFileSize(record), record.file_name.get(),
                       std::to_string(id));
  }
  void fileBodyChanged(const std::string& oldBody, const std::string& newBody) override {
    for (auto& r : screen.convRecordArray_) {
      if (r->msg_type.get() == 4 && r->msg_body.get() == oldBody) r->msg_body = newBody;
    }
    screen.chatTableView_->reloadData();
  }

  // TrevikViewControllerDelegate
  int numberOfPhotosForPhotoGallery(fileassistant::TrevikViewController& gallery) override {
    return networkGallery.lock().get() == &gallery ? static_cast<int>(screen.networkImagesArr_.size()) : 0;
  }
  int photoGallerySourceTypeForPhotoAtIndex(fileassistant::TrevikViewController&, int) override {
    return fileassistant::kTrevikPhotoSourceNetwork;
  }
  std::string photoGalleryUrlForPhotoSizeAtIndex(fileassistant::TrevikViewController&, int size, int index) override {
    const auto& list = size == 0 ? screen.networkThumbnailImagesArr_ : screen.networkImagesArr_;
    if (index < 0 || index >= static_cast<int>(list.size())) return "";
    return list[static_cast<size_t>(index)];
  }
  std::string photoGalleryClickOnBackBtn(fileassistant::TrevikViewController&) override {
    screen.chatTableView_->reloadData();
    return "";
  }

  ChatHistoryView& screen;
  ChatFileTransfers transfers;
  AudioPlayForIOS6 audioplayios6;
  std::shared_ptr<platform::AudioFilePlayer> audioPlayer;  // before 6.0; nothing while silent
  amrToWavMothod amrtowav;
  std::weak_ptr<ViewController> networkGallery;
  // The forward waits for the download of its record.
  bool pendingForward = false;
  // Records whose missing media this screen fetched on its own.
  std::set<int32_t> autoStarted;
  std::shared_ptr<AlertView> reSendAlert;
  int32_t reSendMsgId = 0;  // the record the confirmation sends again
  // Forwarded copies on their way up: "sent" shows once each is announced.
  std::set<int32_t> forwardTips;
  std::shared_ptr<platform::Timer> forwardTipTimer;
};

ChatHistoryView::Media& ChatHistoryView::media() {
  if (!media_) media_ = std::make_shared<Media>(*this);
  return *media_;
}

ChatFileTransfers& ChatHistoryView::transfers() { return media().transfers; }

// --- controls ---

void ChatHistoryView::initMediaControls() {
  const Color barColor = Color::rgb255(54, 54, 54, 0.7);
  receiptMsgFlagButton_ = std::make_shared<Button>();
  receiptMsgFlagButton_->setFrame(Rect(0, 0, 320, kBarHeight));
  receiptMsgFlagButton_->backgroundColor = barColor;
  receiptMsgFlagButton_->setTitle(mediaText("change_conv_status_to_normal"));
  receiptMsgFlagButton_->titleLabel().font = Font::systemFont(14);
  receiptMsgFlagButton_->addTarget([this](Control&) { changeConvStatusAction(); }, kTouchUpInside, this);
  receiptMsgFlagButton_->hidden = true;
  view()->addSubview(receiptMsgFlagButton_);

  listenModeView_ = std::make_shared<View>(Rect(0, 0, 320, kBarHeight));
  listenModeView_->backgroundColor = barColor;
  auto ear = std::make_shared<ImageView>(Rect(5, 5, 35, 35));
  ear->tag = 1;
  ear->image = Image::pictureNamed("listen_mode_er_now.png");
  listenModeView_->addSubview(ear);
  auto label = std::make_shared<Label>(Rect(40, 5, 220, 35));
  label->tag = 2;
  label->backgroundColor = Color::clear();
  label->textColor = Color::white();
  listenModeView_->addSubview(label);
  auto close = std::make_shared<Button>();
  close->setFrame(Rect(280, 5, 35, 35));
  close->setImage(Image::pictureNamed("listen_mode_close.png"));
  close->addTarget([this](Control&) { dismissListenMode(); }, kTouchUpInside, this);
  listenModeView_->addSubview(close);
  listenModeView_->hidden = true;
  view()->addSubview(listenModeView_);

  auto press = std::make_shared<LongPressGestureRecognizer>([this](GestureRecognizer& g) {
    if (g.state() == GestureState::Began) prepareToShowCopyMenu(g.locationInView(chatTableView_.get()));
  });
  press->minimumPressDuration = 0.5;
  press->shouldReceiveTouch = [](GestureRecognizer&, const Touch& touch) {
    for (const View* v = touch.view; v; v = v->superview()) {
      if (v->tag == conv::tags::kHead) return false;
    }
    return true;
  };
  chatTableView_->addGestureRecognizer(press);
}

void ChatHistoryView::showReceiptBarIfNeeded() {
  auto receipts = ReceiptDAO::getDataBase();
  receiptMsgFlag_ = receipts && talkType != 7 ? receipts->getConvStatus(convId) : 0;
  receiptMsgFlagButton_->hidden = receiptMsgFlag_ != 1;
  if (!receiptMsgFlagButton_->hidden) view()->bringSubviewToFront(receiptMsgFlagButton_.get());
  view()->bringSubviewToFront(listenModeView_.get());
}

void ChatHistoryView::changeConvStatusAction() {
  receiptMsgFlagButton_->hidden = true;
  receiptMsgFlag_ = 0;
  if (auto receipts = ReceiptDAO::getDataBase()) receipts->setConvStatusAndStatus(convId, 0);
  tableBackGroudButton_->hidden = true;
  autoMovekeyBoard(0);
  LogUtil::debug("取消一呼百应");
}

void ChatHistoryView::autoMovekeyBoard(double h) {
  tableBackGroudButton_->hidden = !(h > 0);
  chatTableView_->setFrame(Rect(0, 0, 320, conv::historyListHeight() - h));
  if (convRecordArray_.size() >= 2) {
    chatTableView_->scrollToRowAtIndexPath(getIndexPathByIndex(static_cast<int>(convRecordArray_.size()) - 1),
                                           TableViewScrollPosition::Bottom, false);
  }
}

void ChatHistoryView::tableBackGroudAction() {
  tableBackGroudButton_->hidden = true;
  autoMovekeyBoard(0);
}

void ChatHistoryView::dismissListenMode() {
  listenModeTimer_.cancel();
  listenModeView_->hidden = true;
}

// --- gestures of a new row ---

int ChatHistoryView::indexOfView(View* v) const {
  for (View* p = v; p; p = p->superview()) {
    if (auto* c = dynamic_cast<TableViewCell*>(p)) {
      auto at = chatTableView_->indexPathForCell(c);
      if (!at) return -1;
      const int i = getIndexByIndexPath(*at);
      return i >= 0 && i < static_cast<int>(convRecordArray_.size()) ? i : -1;
    }
  }
  return -1;
}

void ChatHistoryView::addGesturesToCell(TableViewCell& cell) {
  std::weak_ptr<ViewController> weak = weak_from_this();
  auto on = [&cell, weak](int tag, std::function<void(ChatHistoryView&, int)> action) {
    View* target = cell.contentView().viewWithTag(tag);
    if (!target) return;
    target->userInteractionEnabled = true;
    target->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([weak, action](GestureRecognizer& g) {
      auto s = std::dynamic_pointer_cast<ChatHistoryView>(weak.lock());
      if (s && g.view()) action(*s, s->indexOfView(g.view()));
    }));
  };
  // A tapped picture or clip dims for a moment, so the tap is seen.
  auto dimmed = [](std::function<void(ChatHistoryView&, int)> action) {
    return [action](ChatHistoryView& s, int i) {
      if (i >= 0) s.dimTappedRecordView(i);
      action(s, i);
    };
  };
  on(conv::tags::kPicture, dimmed([](ChatHistoryView& s, int i) { s.onClickImage(i); }));
  on(conv::tags::kVoiceButton, dimmed([](ChatHistoryView& s, int i) { s.startPlayAudio(i); }));
  on(conv::tags::kFileCard, [](ChatHistoryView& s, int i) { s.onClickFile(i); });
  // The file's own failure control stands for the failure mark a file row
  // does not show.
  on(conv::tags::kFileControl, [](ChatHistoryView& s, int i) {
    if (i < 0) return;
    const ConvRecord& r = *s.convRecordArray_[static_cast<size_t>(i)];
    const bool failed = r.msg_flag.get() == 0 ? r.send_flag.get() == kUploadFailed : r.download_flag.get() == 4;
    if (r.isFileMsg() && failed) s.reUploadOrDownload(r.msgId.get());
  });
  on(conv::tags::kHead, [](ChatHistoryView& s, int i) {
    if (i < 0) return;
    util::ui::screenServices()->openUserInfo(std::to_string(s.convRecordArray_[static_cast<size_t>(i)]->emp_id.get()), s);
  });
  processHeadImage(cell);
}

void ChatHistoryView::dimTappedRecordView(int index) {
  auto cell = chatTableView_->cellForRowAtIndexPath(getIndexPathByIndex(index));
  if (!cell) return;
  const auto& record = *convRecordArray_[static_cast<size_t>(index)];
  View* target = cell->contentView().viewWithTag(record.msg_type.get() == 2 ? conv::tags::kVoiceButton
                                                                             : conv::tags::kPicture);
  if (!target) return;
  target->alpha = 0.5;
  // The cell may be gone by then: the view is held weakly.
  std::weak_ptr<View> weak = target->weak_from_this();
  platform::RunLoop::main().performAfterDelay(std::chrono::milliseconds(300), [weak] {
    if (auto v = weak.lock()) v->alpha = 1;
  });
}

void ChatHistoryView::tableViewDidSelectRowAtIndexPath(TableView& table, IndexPath ip) {
  // A row takes the keyboard away and nothing else: a file opens from a tap
  // on its card.
  table.deselectRowAtIndexPath(ip, false);
  if (auto* input = messageTextField()) input->resignFirstResponder();
}

// --- the long-press menu ---

void ChatHistoryView::prepareToShowCopyMenu(Point pointInList) {
  auto ip = chatTableView_->indexPathForRowAtPoint(pointInList);
  if (!ip) return;
  const int i = getIndexByIndexPath(*ip);
  if (i < 0 || i >= static_cast<int>(convRecordArray_.size())) return;  // the loading row
  editRecord_ = convRecordArray_[static_cast<size_t>(i)];
  editIndexPath_ = *ip;
  auto cell = chatTableView_->cellForRowAtIndexPath(*ip);
  const double y = cell ? cell->convertPointFromView(pointInList, chatTableView_.get()).y : pointInList.y;
  // The pressed row takes the first responder (the keyboard goes), and the
  // menu shows once it has it.
  if (cell) {
    cell->acceptsFirstResponder = true;
    cell->becomeFirstResponder();
  }
  pendingMenu_.cancel();
  std::weak_ptr<TableViewCell> pressed = cell;
  pendingMenu_ = platform::RunLoop::main().performAfterDelay(
      std::chrono::milliseconds(static_cast<int>(conv::kCopyMenuDelaySeconds * 1000)), this,
      [this, pressed, y] { showCopyMenu(pressed, y); });
}

void ChatHistoryView::showCopyMenu(std::weak_ptr<TableViewCell> pressedCell, double pointY) {
  if (!editRecord_) return;
  conv::MenuFacts facts;
  facts.massConversation = talkType == 7;
  facts.fileOnDisk = editRecord_->isFileMsg() && exists(conv::talkSessionUtil::getFilePath(*editRecord_));
  std::vector<MenuItem> items;
  for (const std::string& key : conv::menuKeysFor(*editRecord_, facts)) {
    if (key == "download" && transfers().isTransferring(editRecord_->msgId.get())) continue;
    std::function<void()> action;
    if (key == "copy") action = [this] { copyAction(); };
    if (key == "delete") action = [this] { deleteAction(); };
    if (key == "forward") action = [this] { Forwarding(); };
    if (key == "download") action = [this] { downloadAction(); };
    if (action) items.push_back({mediaText(key.c_str()), action});
  }
  if (items.empty()) {
    editRecord_.reset();
    editIndexPath_.reset();
    return;
  }
  auto& menu = MenuController::shared();
  menu.menuItems = items;
  // The menu's will-show and will-hide notifications run menuDisplay and
  // menuHide.
  menu.onHide = nullptr;
  if (auto cell = pressedCell.lock()) {
    // Beside the bubble's middle: right of it for a received message, left
    // for an own one; a mass card's menu stands in the middle.
    double x = 160;
    View* bubble = isMassLayout() ? nullptr : conv::bubbleOfCell(*cell);
    if (bubble) {
      const Rect f = cell->convertRectFromView(bubble->bounds(), bubble);
      x = static_cast<int>(f.midX() + (editRecord_->msg_flag.get() == 1 ? 5 : -5));
    }
    menu.setTargetRectInView(Rect(x, pointY, 1, 1), cell.get());
  }
  menu.setMenuVisible(true, true);
}

void ChatHistoryView::copyAction() {
  if (!editRecord_) return;
  auto record = editRecord_;
  if (!conv::copyRecordToPasteboard(*record)) enterLargePhotoesViewWithCurrentConvRecord(*record);
}

void ChatHistoryView::deleteAction() {
  if (!editRecord_) return;
  isDeleteAction_ = true;
  const int32_t id = editRecord_->msgId.get();
  if (talkType == 7) {
    MassDAO::getDatabase()->deleteOneMsg(std::to_string(id));
  } else {
    OrvixDAO::getDatabase()->deleteOneMsg(std::to_string(id));
    conv::talkSessionUtil2::getTalkSessionUtil().removeRecordFromDownloadList(id);
  }
  const int i = getArrayIndexByMsgId(id);
  if (i >= 0) {
    convRecordArray_.erase(convRecordArray_.begin() + i);
    if (hit_index_ == i) hit_index_ = -1;
    if (hit_index_ > i) --hit_index_;
    --totalCount_;
    // A mass conversation's later records are read by their place: one shown
    // record less puts the next page's start one place earlier, or that
    // page would pass one record over.
    if (talkType == 7 && mass_end_ > 0) --mass_end_;
    chatTableView_->reloadData();
  }
  editRecord_.reset();
}

void ChatHistoryView::downloadAction() {
  if (!editRecord_ || !editRecord_->isFileMsg() || transfers().isTransferring(editRecord_->msgId.get())) return;
  if (notOnTheService(*editRecord_)) {
    reUploadOrDownload(editRecord_->msgId.get());
    return;
  }
  if (util::imServices()->netType() == 1) {
    media().askDownloadOnMobileData(*editRecord_);
    return;
  }
  downloadFile(editRecord_->msgId.get());
}

void ChatHistoryView::Forwarding() {
  if (!editRecord_) return;
  auto record = editRecord_;
  auto& m = media();
  m.pendingForward = false;
  // A copy: the picker writes the target into it, and the shown record
  // stays in its own conversation.
  auto copy = std::make_shared<ConvRecord>(*record);
  // What is forwarded also goes to the pasteboard: the text, the long
  // message's text, or the path of the picture or file on the device.
  std::optional<std::string> payload = record->msg_body.get();
  if (record->isLongMsg()) {
    payload = platform::readWholeFile(conv::talkSessionUtil::getLongMsgPath(*record));
  } else if (record->isPicMsg()) {
    const std::string path = conv::talkSessionUtil::getBigPicPath(*record);
    if (!exists(path)) {
      forwardRecord = copy;
      m.pendingForward = true;
      Pasteboard::generalPasteboard().setString("");
      downloadFile(record->msgId.get());
      return;
    }
    payload = path;
  } else if (record->isFileMsg()) {
    const int32_t limit = UserDefaults::getMaxSendFileSize();
    // Counted in 64 bits: a file of a gigabyte or more is no 0-byte file.
    if (limit > 0 && static_cast<double>(mediaFileBytes(*record)) / 1048576.0 > limit) {
      AlertView::make(StringUtil::getAppName(), mediaText("file_send_max_size"), nullptr, mediaText("confirm"), {})->show();
      return;
    }
    const std::string path = conv::talkSessionUtil::getFilePath(*record);
    if (!exists(path)) {
      if (!transfers().isTransferring(record->msgId.get())) {
        forwardRecord = copy;
        m.pendingForward = true;
        payload = "";
        downloadFile(record->msgId.get());
      }
      Pasteboard::generalPasteboard().setString(*payload);
      return;
    }
    payload = path;
  }
  if (payload) Pasteboard::generalPasteboard().setString(*payload);
  forwardRecord = copy;
  menuHide();
  MenuController::shared().setMenuVisible(false, false);
  openRecentContacts();
}

// --- forwarding ---

void ChatHistoryView::openRecentContacts() {
  if (!forwardRecord) return;
  auto picker = std::make_shared<ForwardingRecentViewController>(forwardRecord);
  picker->isComeFromChatHistory = true;
  ForwardingRecentViewController::presentOver(*this, picker);
}

bool ChatHistoryView::saveForwardMsg() {
  auto source = forwardRecord;
  auto c = conn::getConn();
  if (!source || !c) return false;
  const int32_t type = source->msg_type.get();
  nlohmann::json row = {{"conv_id", source->conv_id.get()},
                        {"emp_id", c->userId.get()},
                        {"msg_type", std::to_string(type)},
                        {"msg_time", c->getSCurrentTime()},
                        {"read_flag", "0"},
                        {"msg_flag", "0"},
                        {"send_flag", type == 0 ? "0" : "2"},
                        {"receipt_msg_flag", "0"}};
  switch (type) {
    case 0:
      row["msg_body"] = source->msg_body.get();
      break;
    case 1: {
      auto t = conv::copyUnderTimeName(conv::talkSessionUtil::getBigPicPath(*source), ".png");
      if (!t) return false;
      row["msg_body"] = *t;
      row["file_name"] = *t + ".png";
      row["file_size"] = source->file_size.get();
      break;
    }
    case 7: {
      // Read as text and written back as it came: the copy holds the same
      // UTF-8 text.
      auto t = conv::copyUnderTimeName(conv::talkSessionUtil::getLongMsgPath(*source), ".txt");
      if (!t) return false;
      row["msg_body"] = *t;
      row["file_name"] = source->file_name.get();
      row["file_size"] = source->file_size.get();
      break;
    }
    case 4:
      // No second file: the copy names the source's local file, which its
      // upload reads.
      row["msg_body"] = fileassistant::nextTimeStem() + "_";
      row["file_name"] = conv::talkSessionUtil::getFileName(*source);
      row["file_size"] = source->file_size.get();
      break;
    default:
      return false;  // the menu forwards no other kind
  }
  // The copy lives in the main store whatever this conversation's store.
  auto stored = conv::storeForwardedCopy(row, source->conv_type.get());
  if (!stored) return false;
  forwardRecord = stored;
  return true;
}

bool ChatHistoryView::forwardFromPicker(const std::shared_ptr<ConvRecord>& record) {
  if (!record) return false;
  auto history = getTalkSession();
  const std::string target = record->conv_id.get();
  history->forwardRecord = record;
  if (!history->saveForwardMsg()) return false;
  if (target == history->convId) history->rollToEnd = true;
  history->sendForwardMsgFlag = true;
  return true;
}

void ChatHistoryView::sendForwardMsg() {
  auto record = forwardRecord;
  if (!record) return;
  if (record->msg_type.get() == 0) {
    // A text goes out as the chat sends a forwarded text (with the send
    // answer's deadline and the check that the user is still in the group);
    // the chat shows "sent" once it went out.
    auto& chat = conv::chatForwarding();
    chat.setForwardRecord(record);
    chat.sendForwardMsg();
    return;
  }
  // Membership may have ended since the picker was shown.
  if (record->conv_type.get() == 1 && !OrvixDAO::getDatabase()->userExistInConvEmp(record->conv_id.get())) {
    UserTipsUtil::sendMsgForbidden();
    record->send_flag = kUploadFailed;
    OrvixDAO::getDatabase()->updateSendFlagByMsgIdAndSendFlag(std::to_string(record->msgId.get()), kUploadFailed);
    return;
  }
  // Pictures, files and long messages go up by this screen's plain road;
  // the upload's end announces the copy, and "sent" shows then (not for a
  // copy whose upload fails).
  media().forwardTips.insert(record->msgId.get());
  transfers().uploadFile(record->msgId.get());
}

void ChatHistoryView::showForwardTips() {
  auto& indicator = KRVLoadingView::currentIndicator();
  indicator.setCenterMessage(mediaText("sent"));
  indicator.showTickView();
  indicator.show();
  std::weak_ptr<ViewController> weak = weak_from_this();
  media().forwardTipTimer = platform::RunLoop::main().scheduleTimer(
      std::chrono::milliseconds(500), false, [weak] {
        if (auto s = std::dynamic_pointer_cast<ChatHistoryView>(weak.lock())) s->dismissLoadingView();
      });
}

void ChatHistoryView::dismissLoadingView() { KRVLoadingView::currentIndicator().hiddenForcibly(true); }

// --- transfers ---

void ChatHistoryView::downloadFile(int32_t msgId) {
  const int i = getArrayIndexByMsgId(msgId);
  if (i < 0 || notOnTheService(*convRecordArray_[static_cast<size_t>(i)])) return;
  transfers().downloadFile(msgId);
}

void ChatHistoryView::forgetAutoDownloads() {
  if (media_) media_->autoStarted.clear();
}

void ChatHistoryView::autoDownload(const ConvRecord& record) {
  if (record.msg_flag.get() != 1 || record.send_flag.get() == -1 || record.isDownLoading.get()) return;
  const int type = record.msg_type.get();
  const bool missing = (type == 2 && !record.isAudioExist.get()) || (type == 7 && !record.isLongMsgExist.get());
  if (!missing) return;
  const int32_t msgId = record.msgId.get();
  if (!media().autoStarted.insert(msgId).second) return;
  // Not while the table asks for its rows: the start redraws the table.
  std::weak_ptr<ViewController> weak = weak_from_this();
  platform::RunLoop::main().post([weak, msgId] {
    if (auto s = std::dynamic_pointer_cast<ChatHistoryView>(weak.lock())) s->downloadFile(msgId);
  });
}

void ChatHistoryView::showTransferState(TableViewCell& cell, const ConvRecord& record) {
  conv::showHistoryTransferViews(record, cell);
  View& content = cell.contentView();
  const int type = record.msg_type.get();
  const bool received = record.msg_flag.get() != 0;
  if (received && (type == 2 || type == 7) && record.isDownLoading.get()) {
    if (auto* spinner = dynamic_cast<ActivityIndicatorView*>(content.viewWithTag(conv::tags::kSpinner))) {
      spinner->hidden = false;
      spinner->startAnimating();
    }
  }
  const bool going = received ? record.download_flag.get() == 3 : record.send_flag.get() == kUploading;
  if (View* control = content.viewWithTag(conv::tags::kFileControl); control && record.isFileMsg() && going) {
    control->hidden = true;
  }
}

void ChatHistoryView::autoDownloadSmallPic(TableViewCell& cell, const std::shared_ptr<ConvRecord>& record) {
  if (!record || record->msg_type.get() != 1 || record->isDownLoading.get() || record->msg_body.get().empty()) return;
  if (exists(conv::talkSessionUtil::getBigPicPath(*record))) return;
  const std::string small = conv::talkSessionUtil::getSmallPicPath(*record);
  if (exists(small)) return;
  // An own picture on its way up, or its full picture coming down, is no
  // thumbnail download.
  if (transfers().isTransferring(record->msgId.get())) return;
  record->isDownLoading = true;
  if (auto* spinner = dynamic_cast<ActivityIndicatorView*>(cell.contentView().viewWithTag(conv::tags::kSpinner))) {
    spinner->hidden = false;
    spinner->startAnimating();
  }
  const std::string url = galleryPictureUrl(record->msg_body.get(), true);
  const int timeout = StringUtil::getRequestTimeout();
  std::weak_ptr<ViewController> weak = weak_from_this();
  auto& tasks = util::BackgroundTasks::shared();
  tasks.runInPool(util::kSmallPictureDownloadPool, util::kSmallPictureDownloadWorkers, [weak, record, url, small, timeout] {
    auto bytes = util::httpGet(url, util::FetchKind::kChatThumbnail, timeout);
    const bool isPicture = bytes && Image::decode(*bytes);
    platform::RunLoop::main().post([weak, record, small, bytes = isPicture ? bytes : std::optional<std::string>{}] {
      // Not downloading any more, whatever came: the next showing of the
      // row tries again.
      record->isDownLoading = false;
      auto s = std::dynamic_pointer_cast<ChatHistoryView>(weak.lock());
      if (!s) return;
      const int index = s->getArrayIndexByMsgId(record->msgId.get());
      const bool shown = index >= 0 && s->convRecordArray_[static_cast<size_t>(index)] == record;
      if (shown) {
        if (auto c = s->chatTableView_->cellForRowAtIndexPath(s->getIndexPathByIndex(index))) {
          if (auto* spinner = dynamic_cast<ActivityIndicatorView*>(c->contentView().viewWithTag(conv::tags::kSpinner))) {
            spinner->stopAnimating();
          }
        }
      }
      if (!bytes) return;
      std::error_code ec;
      fs::create_directories(fs::path(small).parent_path(), ec);
      if (!platform::writeFileAtomically(small, *bytes)) {
        LogUtil::debug("图片缩略图保存失败");
        return;
      }
      conv::talkSessionUtil::sendReadNotice(*record);
      if (!shown) return;
      conv::talkSessionUtil::setPropertyOfConvRecord(*record);
      s->chatTableView_->reloadData();
    });
  });
}

void ChatHistoryView::uploadFile(int32_t msgId) { transfers().startUpload(msgId); }

void ChatHistoryView::reUploadOrDownload(int32_t msgId) {
  const int i = getArrayIndexByMsgId(msgId);
  if (i < 0) return;
  auto record = convRecordArray_[static_cast<size_t>(i)];
  if (record->msg_flag.get() == 1) {
    downloadFile(msgId);
    return;
  }
  if (record->send_flag.get() != kUploadFailed) return;
  auto& m = media();
  if (m.reSendAlert && m.reSendAlert->isVisible()) return;
  // Made once and kept; each showing names the record it sends again (an
  // answer's block is dropped once it ran: it is given at each showing).
  if (!m.reSendAlert) {
    m.reSendAlert = AlertView::make(mediaText("chats_talksession_message_retransmit"), "", nullptr,
                                    mediaText("cancel"), {mediaText("confirm")});
  }
  {
    std::weak_ptr<ViewController> weak = weak_from_this();
    m.reSendAlert->completion = [weak](int index) {
      auto s = std::dynamic_pointer_cast<ChatHistoryView>(weak.lock());
      // Offline, the confirmation closes and nothing changes.
      auto c = conn::getConn();
      if (!s || index != 1 || !c || c->userStatus.load() == 2 || !util::imServices()->isNetworkOk()) return;
      const int32_t msgId = s->media().reSendMsgId;
      const int at = s->getArrayIndexByMsgId(msgId);
      if (at < 0) return;
      auto r = s->convRecordArray_[static_cast<size_t>(at)];
      r->send_flag = kUploading;
      if (s->talkType == 7) {
        MassDAO::getDatabase()->updateSendFlagByMsgIdAndSendFlag(std::to_string(msgId), kUploading);
      } else {
        OrvixDAO::getDatabase()->updateSendFlagByMsgIdAndSendFlag(std::to_string(msgId), kUploading);
      }
      s->chatTableView_->reloadData();
      s->uploadFile(msgId);
    };
  }
  m.reSendMsgId = msgId;
  m.reSendAlert->show();
}

void ChatHistoryView::sendMessage(int32_t msgType, const std::string& message, int32_t fileSize,
                                  const std::string& fileName, const std::string& oldMsgId) {
  (void)fileName;
  if (blankTrimmed(message).empty()) return;
  auto c = conn::getConn();
  if (!c) return;
  const int32_t now = c->getCurrentTime();
  if (talkType != 0 && talkType != 1 && talkType != 7 && talkType != 8) return;
  auto record = getConvRecordByMsgId(oldMsgId);
  if (!record) return;
  if (talkType == 7) {
    c->sendMassMsgAndConvRecord(convEmps, *record);
    return;
  }
  if (record->conv_type.get() == 0 && record->conv_id.get() == convId) {
    conv::talkSessionUtil2::getTalkSessionUtil().createSingleConversationAndTitle(convId, convName);
  }
  // The record's own conversation: a forwarded copy goes where it is stored.
  if (msgType == 7) {
    c->sendLongMsgAndConvTypeAndMsgTypeAndFileSizeAndMessageHeadAndFileUrlAndMsgIdAndTimeAndReceiptMsgFlag(
        record->conv_id.get(), record->conv_type.get(), 7, fileSize, record->file_name.get(), message,
        record->origin_msg_id.get(), now, record->receiptMsgFlag.get());
  } else {
    c->sendMsgAndConvTypeAndMsgTypeAndFileSizeAndFileNameAndFileUrlAndMsgIdAndTimeAndReceiptMsgFlag(
        record->conv_id.get(), record->conv_type.get(), msgType, fileSize, record->file_name.get(),
        record->msg_body.get(), record->origin_msg_id.get(), now, record->receiptMsgFlag.get());
  }
}

// --- voice clips ---

void ChatHistoryView::startPlayAudio(int index) {
  if (index < 0 || index >= static_cast<int>(convRecordArray_.size())) return;
  auto record = convRecordArray_[static_cast<size_t>(index)];
  if (record->msg_type.get() != 2) return;
  const std::string path = conv::talkSessionUtil::getAudioPath(*record);
  if (!exists(path)) return;  // its download starts when the row shows
  if (!curRecordPath_.empty() && curRecordPath_ == path) {
    if (stopPlayAudio()) return;
  }
  stopPlayAudio();
  playAudioAtIndex(index);
}

void ChatHistoryView::playAudioAtIndex(int index) {
  if (index < 0 || index >= static_cast<int>(convRecordArray_.size())) return;
  auto record = convRecordArray_[static_cast<size_t>(index)];
  auto& m = media();
  const std::string path = conv::talkSessionUtil::getAudioPath(*record);
  TableViewCellPtr cell = chatTableView_->cellForRowAtIndexPath(getIndexPathByIndex(index));
  auto* speaker = cell ? dynamic_cast<ImageView*>(cell->contentView().viewWithTag(conv::tags::kSpeaker)) : nullptr;
  const bool received = record->msg_flag.get() != 0;
  if (received && record->is_set_redstate.get() == 1) {
    conv::talkSessionUtil::sendReadNotice(*record);
    if (cell) {
      if (View* dot = cell->contentView().viewWithTag(conv::tags::kNewDot)) dot->hidden = true;
    }
    OrvixDAO::getDatabase()->updateMessageToReadState(std::to_string(record->msgId.get()));
    record->is_set_redstate = 0;
  }
  if (speaker) conv::animateVoiceIcon(*speaker, received || talkType == 7);
  auto& session = platform::AudioSession::sharedInstance();
  auto users = OrvixUser::getDatabase();
  auto c = conn::getConn();
  auto me = users && c ? users->searchUserObjectByUserid(c->userId.get()) : nullptr;
  if (me && me->receiver_model_Flag.get() == 1) {
    if (auto* label = dynamic_cast<Label*>(listenModeView_->viewWithTag(2))) label->text = mediaText("handset_model");
    listenModeView_->hidden = false;
    view()->bringSubviewToFront(listenModeView_.get());
    session.setCategory(platform::AudioSession::kCategoryPlayAndRecord);
    listenModeTimer_ = platform::RunLoop::main().performAfterDelay(
        std::chrono::milliseconds(static_cast<int>(kMediaListenModeSeconds * 1000)), this,
        [this] { listenModeView_->hidden = true; });
  } else {
    session.setCategory(platform::AudioSession::kCategoryPlayback);
  }
  session.setActive(true);
  std::string file = path;
  bool playing = true;
  if (path.find(".amr") != std::string::npos) {
    file = (fs::path(StringUtil::newRcvFilePath()) / "amrAudio.wav").string();
    playing = m.amrtowav.startAMRtoWAVTofile(path, file);
    if (!playing) LogUtil::debug("---audio path--- cannot convert " + path);
  }
  // A clip that cannot play ends at once: nothing animates in silence and
  // the sensor is not followed.
  auto endAtOnce = [&] {
    curRecordPath_ = path;
    stopAudioPlayImage();
    curRecordPath_.clear();
    session.setActive(false);
  };
  if (!playing) return endAtOnce();
  if (conv::ChatVoice::deviceVersion() >= 6.0) {
    if (!m.audioplayios6.playAudio(file)) return endAtOnce();
  } else {
    // The file player posts nothing: the path is the playing clip's from
    // here on.
    curRecordPath_ = path;
    LogUtil::debug("---audio path---" + file);
    std::string error;
    m.audioPlayer = platform::AudioFilePlayer::initWithContentsOfFile(file, &error);
    if (!m.audioPlayer) {
      LogUtil::debug("err msg is " + error);
      return endAtOnce();
    }
    m.audioPlayer->volume = 1.0F;
    m.audioPlayer->delegate = &m;
    m.audioPlayer->prepareToPlay();
    m.audioPlayer->play();
  }
  // Held to the ear, the clip moves to the earpiece. Followed from after
  // the start: the player's stop of what played before ends following.
  platform::ProximitySensor::shared().setMonitoringEnabled(true);
  auto& center = platform::NotificationCenter::defaultCenter();
  center.removeObserver(this, platform::ProximitySensor::kProximityStateDidChangeNotification);
  center.addObserver(this, platform::ProximitySensor::kProximityStateDidChangeNotification,
                     [this](const platform::Notification&) { sensorStateChange(); });
  // Set after the start: the player's stop of what played before clears
  // the path of the clip that ended.
  curRecordPath_ = path;
}

namespace {
// Playback is over: the screen no longer follows the sensor, so it does
// not switch the display off at the ear while nothing plays.
void historyStopFollowingSensor(const void* observer) {
  platform::NotificationCenter::defaultCenter().removeObserver(
      observer, platform::ProximitySensor::kProximityStateDidChangeNotification);
  platform::ProximitySensor::shared().setMonitoringEnabled(false);
}
}  // namespace

bool ChatHistoryView::stopPlayAudio() {
  historyStopFollowingSensor(this);
  stopAudioPlayImage();
  curRecordPath_.clear();
  if (conv::ChatVoice::deviceVersion() < 6.0) {
    // Nothing to stop without a file player.
    if (!media_ || !media_->audioPlayer) return false;
    media_->audioPlayer->stop();
    media_->audioPlayer.reset();
  } else if (media_) {
    media_->audioplayios6.stopPlayAudio();
  }
  platform::AudioSession::sharedInstance().setActive(false);
  return true;
}

void ChatHistoryView::audioPlayerFinished() {
  LogUtil::debug("------------播放结束时执行的动作");
  const int index = stopAudioPlayImage();
  curRecordPath_.clear();
  if (media_) media_->audioPlayer.reset();
  historyStopFollowingSensor(this);
  platform::AudioSession::sharedInstance().setActive(false);
  playNextAudio(index);
}

void ChatHistoryView::playNextAudio(int index) {
  for (int i = std::max(index + 1, 0); i < static_cast<int>(convRecordArray_.size()); ++i) {
    const auto& r = convRecordArray_[static_cast<size_t>(i)];
    if (r->msg_type.get() != 2 || r->is_set_redstate.get() != 1) continue;
    if (!exists(conv::talkSessionUtil::getAudioPath(*r))) continue;
    playAudioAtIndex(i);
    return;
  }
}

int ChatHistoryView::stopAudioPlayImage() {
  const int last = static_cast<int>(convRecordArray_.size()) - 1;
  if (curRecordPath_.empty()) return last;
  for (int i = last; i >= 0; --i) {
    const auto& r = convRecordArray_[static_cast<size_t>(i)];
    // By the file the clip plays from: a name made safe for the folder is
    // not the stored one.
    if (r->msg_type.get() != 2 || conv::talkSessionUtil::getAudioPath(*r) != curRecordPath_) continue;
    if (auto cell = chatTableView_->cellForRowAtIndexPath(getIndexPathByIndex(i))) {
      if (auto* speaker = dynamic_cast<ImageView*>(cell->contentView().viewWithTag(conv::tags::kSpeaker))) {
        speaker->stopAnimating();
      }
    }
    return i;
  }
  return last;
}

void ChatHistoryView::playbackQueueStopped() {
  stopAudioPlayImage();
  curRecordPath_.clear();
  historyStopFollowingSensor(this);
  platform::AudioSession::sharedInstance().setActive(false);
}

void ChatHistoryView::sensorStateChange() {
  if (curRecordPath_.empty()) return;
  auto users = OrvixUser::getDatabase();
  auto c = conn::getConn();
  auto me = users && c ? users->searchUserObjectByUserid(c->userId.get()) : nullptr;
  if (me && me->receiver_model_Flag.get() == 1) return;
  auto& session = platform::AudioSession::sharedInstance();
  if (platform::ProximitySensor::shared().proximityState()) {
    LogUtil::debug("Device is close to user");
    session.setCategory(platform::AudioSession::kCategoryPlayAndRecord);
    return;
  }
  LogUtil::debug("Device is not close to user");
  if (auto* label = dynamic_cast<Label*>(listenModeView_->viewWithTag(2))) label->text = mediaText("handset_to_speakers");
  listenModeView_->hidden = false;
  view()->bringSubviewToFront(listenModeView_.get());
  session.setCategory(platform::AudioSession::kCategoryPlayback);
  listenModeTimer_ = platform::RunLoop::main().performAfterDelay(
      std::chrono::milliseconds(static_cast<int>(kMediaListenModeSeconds * 1000)), this,
      [this] { listenModeView_->hidden = true; });
}

// --- pictures and files ---

void ChatHistoryView::onClickImage(int index) {
  if (index < 0 || index >= static_cast<int>(convRecordArray_.size())) return;
  auto record = convRecordArray_[static_cast<size_t>(index)];
  if (exists(conv::talkSessionUtil::getBigPicPath(*record))) {
    conv::talkSessionUtil::sendReadNotice(*record);
    enterLargePhotoesViewWithCurrentConvRecord(*record);
  } else if (exists(conv::talkSessionUtil::getSmallPicPath(*record))) {
    if (transfers().isTransferring(record->msgId.get())) {
      if (auto cell = chatTableView_->cellForRowAtIndexPath(getIndexPathByIndex(index))) {
        if (auto* bar = dynamic_cast<ProgressView*>(cell->contentView().viewWithTag(conv::tags::kPicProgress))) {
          conv::talkSessionUtil::displayProgressView(*bar);
        }
      }
    } else {
      enterLargePhotoesViewWithCurrentConvRecord(*record);
    }
  }
}

void ChatHistoryView::enterLargePhotoesViewWithCurrentConvRecord(const ConvRecord& current) {
  auto& m = media();
  networkImagesArr_.clear();
  networkThumbnailImagesArr_.clear();
  int start = 0;
  int n = 0;
  auto add = [&](const ConvRecord& r) {
    if (r.msg_type.get() != 1) return;
    networkImagesArr_.push_back(galleryPictureUrl(r.msg_body.get(), false));
    networkThumbnailImagesArr_.push_back(galleryPictureUrl(r.msg_body.get(), true));
    if (r.msgId.get() == current.msgId.get()) start = n;
    ++n;
  };
  // Every picture of the conversation, not only the ones shown.
  size_t count = 0;
  if (talkType == 7) {
    const auto records = MassDAO::getDatabase()->getPicConvRecordBy(convId);
    count = records.size();
    for (const auto& r : records) {
      if (r) add(*r);
    }
  } else {
    const auto records = OrvixDAO::getDatabase()->getPicConvRecordBy(convId);
    count = records.size();
    for (const auto& r : records) {
      if (r) add(*r);
    }
  }
  LogUtil::debug("recordList------" + std::to_string(count));
  auto gallery = std::make_shared<fileassistant::TrevikViewController>(&m, start);
  m.networkGallery = gallery;
  if (auto* nav = navigationController()) nav->pushViewController(gallery, true);
}

void ChatHistoryView::onClickFile(int index) {
  if (index < 0 || index >= static_cast<int>(convRecordArray_.size())) return;
  auto record = convRecordArray_[static_cast<size_t>(index)];
  if (!record->isFileMsg()) return;
  if (exists(conv::talkSessionUtil::getFilePath(*record))) {
    conv::talkSessionUtil::sendReadNotice(*record);
    previewFileIndex_ = index;
    auto file = std::make_shared<FileRecord>();
    file->setConvRecord(record);
    auto viewer = std::make_shared<LookFileViewController>();
    viewer->setFileRecord(file);
    // The viewer's back button reads "back" rather than the history's title.
    navigationItem().backBarButtonItem = platform::ui::BarButtonItem::withTitle(
        util::ui::localized("back"), platform::ui::BarButtonItemStyle::Bordered, nullptr);
    if (auto* nav = navigationController()) nav->pushViewController(viewer, true);
    return;
  }
  if (notOnTheService(*record)) {
    reUploadOrDownload(record->msgId.get());
    return;
  }
  // Nothing while it downloads, nor for a file the service no longer has.
  if (transfers().isTransferring(record->msgId.get()) || record->isDownLoading.get() ||
      record->send_flag.get() == 5 || record->download_flag.get() == 6) {
    return;
  }
  if (util::imServices()->netType() == 1) {
    media().askDownloadOnMobileData(*record);
    return;
  }
  downloadFile(record->msgId.get());
}

// --- the store of the shown conversation ---

std::shared_ptr<ConvRecord> ChatHistoryView::getConvRecordByMsgId(const std::string& msgId) const {
  if (talkType == 7) return MassDAO::getDatabase()->getConvRecordByMsgId(msgId);
  return OrvixDAO::getDatabase()->getConvRecordByMsgId(msgId);
}

int32_t ChatHistoryView::storedCount() const {
  if (talkType == 7) return MassDAO::getDatabase()->getConvRecordCountBy(convId);
  return OrvixDAO::getDatabase()->getConvRecordCountBy(convId);
}

void ChatHistoryView::loadMassSearchResults(int32_t hitId) {
  auto mass = MassDAO::getDatabase();
  totalCount_ = storedCount();
  // The hit's place in the conversation, oldest first.
  int32_t at = -1;
  constexpr int32_t kScanPage = 200;
  for (int32_t from = 0; from < totalCount_ && at < 0; from += kScanPage) {
    auto page = mass->getConvRecordByAndLimitAndOffset(convId, kScanPage, from);
    if (page.empty()) break;
    for (size_t k = 0; k < page.size(); ++k) {
      if (page[k]->msgId.get() == hitId) {
        at = from + static_cast<int32_t>(k);
        break;
      }
    }
  }
  if (at < 0) at = 0;
  const int32_t start = std::max(0, at - conv::kHistoryOlderPageRecords);
  const int32_t shownEnd = at + conv::kHistoryShownRecords;
  auto window = mass->getConvRecordByAndLimitAndOffset(convId, shownEnd - start + conv::kHistoryHeldBackRecords, start);
  const size_t shown = std::min(window.size(), static_cast<size_t>(conv::kHistoryShownRecords));
  convRecordArray_.assign(window.begin(), window.begin() + static_cast<std::ptrdiff_t>(shown));
  unloadQueryResultArray_.assign(window.begin() + static_cast<std::ptrdiff_t>(shown), window.end());
  mass_end_ = start + static_cast<int32_t>(window.size());
  newer_in_store_ = mass_end_ < totalCount_;
  offset_ = start;
  for (size_t i = 0; i < convRecordArray_.size(); ++i) {
    convRecordArray_[i]->isTimeDisplay = false;
    prepare(static_cast<int>(i));
  }
  hit_index_ = getArrayIndexByMsgId(hitId);
  chatTableView_->reloadData();
  chatTableView_->scrollToRowAtIndexPath(hit_index_ >= 0 ? getIndexPathByIndex(hit_index_) : IndexPath{0, 0},
                                         TableViewScrollPosition::Top, false);
}

void ChatHistoryView::getMassHistoryRecord() {
  const int32_t limit = std::min(conv::kHistoryOlderPageRecords, offset_);
  auto page = limit > 0 ? MassDAO::getDatabase()->getConvRecordByAndLimitAndOffset(convId, limit, offset_ - limit)
                        : std::vector<std::shared_ptr<ConvRecord>>{};
  offset_ -= static_cast<int32_t>(page.size());
  if (page.empty()) offset_ = 0;
  const int n = static_cast<int>(page.size());
  convRecordArray_.insert(convRecordArray_.begin(), page.begin(), page.end());
  if (hit_index_ >= 0) hit_index_ += n;
  for (int i = 0; i < n; ++i) {
    convRecordArray_[static_cast<size_t>(i)]->isTimeDisplay = false;
    prepare(i);
  }
  if (n > 0 && static_cast<size_t>(n) < convRecordArray_.size()) {
    convRecordArray_[static_cast<size_t>(n)]->isTimeDisplay = false;
    prepare(n);
  }
  const double oldHeight = chatTableView_->contentSize().height;
  chatTableView_->reloadData();
  hideLoadingCell();
  if (n > 0) chatTableView_->setContentOffset(Point{0, chatTableView_->contentSize().height - oldHeight - 20});
}
