#include "Conv/history/chat_history_view.h"
#include "Conv/chat/presence_change.h"

#include <algorithm>
#include <chrono>
#include <mutex>

#include "Conv/chat/chat_background.h"
#include "Conv/chat/phone_emp.h"
#include "Conv/chat/chat_paging.h"
#include "Conv/chat/chat_row.h"
#include "Conv/chat/message_menu.h"
#include "Conv/details/open_conversation_details.h"
#include "Conv/history/chat_history_search_view.h"
#include "Conv/render/talk_session_util.h"
#include "Conv/talk_session_util2.h"
#include "platform/audio_player.h"
#include "platform/checked_numbers.h"
#include "platform/notification_center.h"
#include "platform/user_defaults.h"
#include "platform/ui/application.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/menu_controller.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/button.h"
#include "platform/ui/simple_controls.h"
#include "platform/ui/table_view_cell.h"
#include "session/conn.h"
#include "store/conv/mass_dao.h"
#include "store/conv/orvix_dao.h"
#include "store/conv/query_dao.h"
#include "store/records/conv_record.h"
#include "store/records/conversation.h"
#include "util/LogUtil.h"
#include "util/StringUtil.h"
#include "util/UserDefaults.h"
#include "util/ui/ImageUtil.h"
#include "util/ui/KRVLoadingView.h"
#include "util/ui/PSBackButtonUtil.h"
#include "util/ui/UIAdapterUtil.h"

using namespace platform::ui;

namespace {

constexpr double kHistoryLoadingRowHeight = 40;
// Written by the background choosers; its presence makes the history read
// its background again.
constexpr const char* kBackgroundChangedKey = "is_chat_backgroud_change";
// A new record scrolls the list to the end unless the list shows a record
// this far (in points) above its end.
constexpr double kHistoryStayAboveEnd = 370 + 300;

platform::Clock::Duration historySeconds(double s) {
  return std::chrono::duration_cast<platform::Clock::Duration>(std::chrono::duration<double>(s));
}

int historyIntOf(const std::string& text) {
  return platform::leadingInteger<int>(text, 0);
}

std::pair<std::string, int32_t> keyOf(const ConvRecord& r) { return {r.msg_time.get(), r.msgId.get()}; }

}  // namespace

ChatHistoryView::ChatHistoryView()
    : presence_(std::make_unique<conv::PresenceFollower>(conv::PresenceFollower::List{
          [this] { return talkType; },
          [this]() -> std::vector<std::shared_ptr<ConvRecord>>& { return convRecordArray_; },
          [this] {
            if (chatTableView_) chatTableView_->reloadData();
          },
          "ChatHistoryView"})) {}

ChatHistoryView::~ChatHistoryView() {
  platform::RunLoop::main().cancelPerformRequests(this);
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

std::shared_ptr<ChatHistoryView> ChatHistoryView::getTalkSession() {
  static std::mutex lock;
  static std::shared_ptr<ChatHistoryView> instance;
  std::lock_guard<std::mutex> hold(lock);
  if (!instance) {
    instance = std::make_shared<ChatHistoryView>();
    instance->view();
  }
  return instance;
}

void ChatHistoryView::viewDidLoad() {
  UIAdapterUtil::setBackGroundColorOfController(*this);
  UIAdapterUtil::processController(*this);
  // Under everything: the conversation's background picture.
  chatBackgroudView_ = std::make_shared<ImageView>(view()->bounds());
  chatBackgroudView_->autoresizingMask = kFlexibleWidth | kFlexibleHeight;
  chatBackgroudView_->clipsToBounds = true;
  chatBackgroudView_->contentMode = ContentMode::ScaleAspectFill;
  // No conversation yet: the common background.
  chatBackgroudView_->image = conv::chatBackgroundPicture(convId);
  view()->addSubview(chatBackgroudView_);
  // The list ends 40 points above the bottom, where the chat has its input
  // bar.
  // Grouped, as the chat's list: a mass conversation's cards stand apart.
  chatTableView_ = std::make_shared<TableView>(Rect(0, 0, 320, view()->bounds().height() - 40), TableViewStyle::Grouped);
  chatTableView_->autoresizingMask = kFlexibleWidth | kFlexibleHeight;
  chatTableView_->separatorStyle = TableViewCellSeparatorStyle::None;
  chatTableView_->backgroundColor = Color::clear();
  chatTableView_->setDataSource(this);
  chatTableView_->setDelegate(this);
  view()->addSubview(chatTableView_);
  tableBackGroudButton_ = std::make_shared<Button>(ButtonType::Custom, Rect(0, 0, 320, conv::historyListHeight()));
  tableBackGroudButton_->addTarget([this](Control&) { tableBackGroudAction(); }, kTouchDown, this);
  tableBackGroudButton_->hidden = true;
  view()->addSubview(tableBackGroudButton_);
  loadingIndic_ = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray);
  loadingIndic_->setFrame(Rect(145, 5, 30, 30));
  loadingIndic_->hidden = true;
  initMediaControls();
  backButton_ = UIAdapterUtil::setLeftButtonItemWithTitleAndTargetAndSelector(
      StringUtil::getLocalizableString("back"), *this, [this] { backButtonPressed(); });
}

void ChatHistoryView::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  // The right button is made at each showing: the kind of chat may differ.
  auto picture = Image::pictureNamed(talkType == 0 ? "SingleMember.png" : "GroupMember.png");
  auto right = UIAdapterUtil::setRightButtonItemWithImageAndTargetAndSelector(picture, *this, [this] { rightButtonPress(); });
  if (right) right->accessibilityLabel = StringUtil::getLocalizableString("chat_details");
  // A single chat's peer whose card may show a number can be called from
  // the bar, beside the details button, as in the chat.
  telButton_.reset();
  if (auto peer = talkType == 0 ? OrvixDAO::getDatabase()->getEmployeeById(convId) : nullptr;
      peer && PhoneUtil::needDisplayPhoneButton(conv::phoneEmpOfPeer(*peer))) {
    telButton_ = std::make_shared<Button>(ButtonType::Custom, Rect(0, 0, 44, 44));
    telButton_->setImage(Image::pictureNamed("tel.png", Size{44, 44}));
    telButton_->accessibilityLabel = StringUtil::getLocalizableString("phone");
    telButton_->addTarget([this](Control&) { showPhoneMenu(); }, kTouchUpInside, this);
    navigationItem().rightBarButtonItems.push_back(BarButtonItem::withCustomView(telButton_));
  }
  // The unread total changes while the history is shown.
  platform::NotificationCenter::defaultCenter().removeObserver(this, "com_tormi_orvix_im_unread");
  platform::NotificationCenter::defaultCenter().addObserver(
      this, "com_tormi_orvix_im_unread", [this](const platform::Notification&) { updateBackButton(); });
  // The system status bar shows over the history, also after a full-screen
  // picture hid it.
  platform::ui::Application::shared().statusBarHidden = false;
  OrvixDAO::getDatabase()->updateTextMessageToReadState(convId);
  showNoReadNum();
  curRecordPath_.clear();
  // The background is read again only once a chooser wrote one (whatever
  // the flag says now); the flag is put back to NO.
  auto& defaults = UserDefaults::getUserDefaults();
  if (defaults.objectForKey(kBackgroundChangedKey)) {
    defaults.setBool(kBackgroundChangedKey, false);
    chatBackgroudView_->image = conv::chatBackgroundPicture(convId);
  }
  platform::NotificationCenter::defaultCenter().addObserver(
      this, platform::AudioQueuePlayer::kPlaybackQueueStopped,
      [this](const platform::Notification&) { playbackQueueStopped(); });
  auto& center = platform::NotificationCenter::defaultCenter();
  center.addObserver(this, kMenuControllerWillShowMenuNotification,
                     [this](const platform::Notification&) { menuDisplay(); });
  center.addObserver(this, kMenuControllerWillHideMenuNotification,
                     [this](const platform::Notification&) { menuHide(); });
  presence_->start();
  web_link_opener_.start(*this);
  isHaveBeingHere = true;
  // A loading indicator left over by the screen below never covers this one.
  KRVLoadingView::currentIndicator().hiddenForcibly(true);
  // New messages of this conversation ring the in-conversation sound; the
  // conversation list clears it when it shows again.
  if (auto c = conn::getConn()) c->curConvId = convId;
  if (auto sc = StatusConn::getConn()) {
    sc->setCurViewController(std::dynamic_pointer_cast<StatusViewSource>(shared_from_this()));
    sc->getStatus();
  }
  if (auto* nav = navigationController()) {
    auto image = ImageUtil::getNoAlarmImage(1);
    const Size size = image ? image->size() : Size{16, 16};
    rcvFlagView_ = std::make_shared<ImageView>(
        Rect(view()->bounds().width() - 44 - size.width - 5, (44 - size.height) / 2, size.width, size.height));
    rcvFlagView_->image = image;
    rcvFlagView_->hidden = !OrvixDAO::getDatabase()->getRcvMsgFlagOfConvByConvId(convId);
    nav->navigationBar().addSubview(rcvFlagView_);
  }
  initDraft();
  initData();
  initTitle();
  showReceiptBarIfNeeded();
}

void ChatHistoryView::viewWillDisappear(bool animated) {
  ViewController::viewWillDisappear(animated);
  history_load_.cancel();
  // The menu of a row goes with the screen.
  pendingMenu_.cancel();
  if (auto& menu = MenuController::shared(); menu.isMenuVisible() && menu.targetView() &&
                                             menu.targetView()->isDescendantOfView(view().get())) {
    menu.setMenuVisible(false);
  }
  if (isLoading_) hideLoadingCell();
  if (rcvFlagView_) rcvFlagView_->removeFromSuperview();
  // Every notice but the player's goes first; the player's stays until the
  // clip is stopped, so the stop still reaches the clip's icon.
  web_link_opener_.stop();
  platform::NotificationCenter::defaultCenter().removeObserver(this, kMenuControllerWillShowMenuNotification);
  platform::NotificationCenter::defaultCenter().removeObserver(this, kMenuControllerWillHideMenuNotification);
  presence_->stop();
  stopPlayAudio();
  platform::NotificationCenter::defaultCenter().removeObserver(this, platform::AudioQueuePlayer::kPlaybackQueueStopped);
  platform::NotificationCenter::defaultCenter().removeObserver(this, "com_tormi_orvix_im_unread");
  if (auto sc = StatusConn::getConn()) sc->setCurViewController({});
  saveDraft();
}

void ChatHistoryView::initData() {
  if (sendForwardMsgFlag) {
    // Back from the forwarding picker with a stored copy: it goes out now;
    // the list stays as it was.
    sendForwardMsgFlag = false;
    sendForwardMsg();
  }
  if (needUpdateTag != 1) return;
  needUpdateTag = 0;
  unloadQueryResultArray_.clear();
  convRecordArray_.clear();
  // The one history screen opens again and again: each opening fetches
  // its own missing files (another user's records carry the same ids).
  forgetAutoDownloads();
  history_load_.cancel();
  isLoading_ = false;
  if (fromType == 5 && fromConv) loadSearchResults(*fromConv);
}

void ChatHistoryView::initTitle() {
  navigationItem().titleView.reset();
  if (talkType != 1) {
    setTitle(convName);
    return;
  }
  const int n = OrvixDAO::getDatabase()->getAllConvEmpNumByConvId(convId);
  // The history's own width (an ideograph counts 2, not the 3 of the
  // name limits), cut as the search screen cuts it.
  const std::string text = ChatHistorySearchView::groupTitle(convName, n);
  navigationItem().titleView = ChatHistorySearchView::groupTitleView(text);
  setTitle(text);
}

// --- records ---

void ChatHistoryView::updateBackButton() {
  if (backButton_) {
    PSBackButtonUtil::showNoReadNumAndButtonAndBtnTitle(0, *backButton_, StringUtil::getLocalizableString("back"));
  }
}

void ChatHistoryView::showPhoneMenu() {
  if (!telButton_) return;
  if (auto peer = OrvixDAO::getDatabase()->getEmployeeById(convId)) {
    PhoneUtil::showPopViewAndTargetButtonAndEmp(*this, *telButton_, conv::phoneEmpOfPeer(*peer));
  }
}

void ChatHistoryView::showNoReadNum() {
  updateBackButton();
  auto db = OrvixDAO::getDatabase();
  if (db->getAllNumNotReadedMessge() <= 0) return;
  for (int32_t id : db->getNotReadMsgId(convId)) displayMsg(id);
}

void ChatHistoryView::displayMsg(int32_t msgId) {
  auto record = getConvRecordByMsgId(std::to_string(msgId));
  if (!record || record->conv_id.get() != convId) return;
  const bool unread = record->read_flag.get() == 1;
  if (!unread && record->msg_flag.get() != 0) return;
  addOneRecord(record, false);
  // A list read well above its end stays where it is.
  const double y = chatTableView_->contentOffset().y;
  if (!(y < chatTableView_->contentSize().height - kHistoryStayAboveEnd)) scrollToEnd();
  if (unread && talkType != 7) OrvixDAO::getDatabase()->updateReadStatusByMsgIdSendRead(std::to_string(msgId), 0);
  if (record->msg_type.get() == 8) refreshTitle();
}

void ChatHistoryView::addOneRecord(const std::shared_ptr<ConvRecord>& record, bool toEnd) {
  if (!record) return;
  convRecordArray_.push_back(record);
  ++totalCount_;
  prepare(static_cast<int>(convRecordArray_.size()) - 1);
  chatTableView_->reloadData();
  if (toEnd) scrollToEnd();
}

void ChatHistoryView::scrollToEnd() {
  if (convRecordArray_.empty()) return;
  chatTableView_->scrollToRowAtIndexPath(getIndexPathByIndex(static_cast<int>(convRecordArray_.size()) - 1),
                                         TableViewScrollPosition::Bottom, false);
}

void ChatHistoryView::refreshTitle() {
  if (talkType != 1) return;
  const int n = OrvixDAO::getDatabase()->getAllConvEmpNumByConvId(convId);
  setTitle(titleStr + "(" + std::to_string(n) + "人)");
}

void ChatHistoryView::prepare(int index) {
  conv::setTimeDisplay(convRecordArray_, index);
  ConvRecord& record = *convRecordArray_[static_cast<size_t>(index)];
  conv::talkSessionUtil::setPropertyOfConvRecord(record);
  // A download that runs for the message, from whichever screen, goes on
  // showing here (mass records are numbered apart from the list's).
  if (talkType != 7) conv::talkSessionUtil2::getTalkSessionUtil().setDownloadPropertyOfRecord(record);
}

void ChatHistoryView::loadSearchResults(const Conversation& conv) {
  auto query = QueryDAO::getDatabase();
  if (!query) return;
  auto hit = conv.last_record.get();
  const int32_t hitId = hit ? hit->msgId.get() : 0;
  if (talkType == 7) {
    loadMassSearchResults(hitId);
    return;
  }
  // The window: up to 10 older records, the hit, and the records after it
  // that show now or wait to be released.
  store::HistoryPage page =
      query->getConvRecordWindowByConversation(conv, conv::kHistoryShownRecords + conv::kHistoryHeldBackRecords + 1);
  auto& records = page.result_array;
  const size_t lead = static_cast<size_t>(std::max(0, historyIntOf(page.offset)));
  totalCount_ = static_cast<int32_t>(records.size());
  const size_t fromHit = records.size() - std::min(lead, records.size());
  newer_in_store_ = fromHit > static_cast<size_t>(conv::kHistoryShownRecords + conv::kHistoryHeldBackRecords);
  // The first 20 of the window show (the older ones and the hit among
  // them); the rest wait for the scroll past the bottom.
  const size_t shown = std::min(records.size(), static_cast<size_t>(conv::kHistoryShownRecords));
  convRecordArray_.assign(records.begin(), records.begin() + static_cast<std::ptrdiff_t>(shown));
  unloadQueryResultArray_.assign(records.begin() + static_cast<std::ptrdiff_t>(shown), records.end());
  if (newer_in_store_ && !unloadQueryResultArray_.empty()) {
    // The one record read past the window only tells that more follow.
    unloadQueryResultArray_.pop_back();
  }
  for (size_t i = 0; i < convRecordArray_.size(); ++i) {
    convRecordArray_[i]->isTimeDisplay = false;
    prepare(static_cast<int>(i));
  }
  offset_ = hasOlderRecords() ? 1 : 0;
  hit_index_ = getArrayIndexByMsgId(hitId);
  chatTableView_->reloadData();
  chatTableView_->scrollToRowAtIndexPath(hit_index_ >= 0 ? getIndexPathByIndex(hit_index_) : IndexPath{0, 0},
                                         TableViewScrollPosition::Top, false);
}

void ChatHistoryView::refillHeldBack() {
  if (!newer_in_store_) return;
  if (talkType == 7) {
    auto page = MassDAO::getDatabase()->getConvRecordByAndLimitAndOffset(convId, conv::kHistoryHeldBackRecords, mass_end_);
    mass_end_ += static_cast<int32_t>(page.size());
    for (auto& r : page) unloadQueryResultArray_.push_back(r);
    newer_in_store_ = mass_end_ < totalCount_ && !page.empty();
    return;
  }
  std::shared_ptr<ConvRecord> last =
      !unloadQueryResultArray_.empty() ? unloadQueryResultArray_.back()
                                       : (convRecordArray_.empty() ? nullptr : convRecordArray_.back());
  if (!last) return;
  auto key = keyOf(*last);
  key.second += 1;
  auto page = OrvixDAO::getDatabase()->getConvRecordsFromAndLimit(convId, key, conv::kHistoryHeldBackRecords + 1);
  newer_in_store_ = page.size() > static_cast<size_t>(conv::kHistoryHeldBackRecords);
  if (newer_in_store_) page.pop_back();
  for (auto& r : page) unloadQueryResultArray_.push_back(r);
  totalCount_ += static_cast<int32_t>(page.size());
}

void ChatHistoryView::releaseHeldBackRecords() {
  if (unloadQueryResultArray_.size() < static_cast<size_t>(conv::kHistoryShownRecords)) refillHeldBack();
  if (unloadQueryResultArray_.empty()) return;
  LogUtil::debug("加载没有加载的聊天记录");
  isLoading_ = true;
  const size_t take = std::min(unloadQueryResultArray_.size(), static_cast<size_t>(conv::kHistoryShownRecords));
  const size_t start = convRecordArray_.size();
  convRecordArray_.insert(convRecordArray_.end(), unloadQueryResultArray_.begin(),
                          unloadQueryResultArray_.begin() + static_cast<std::ptrdiff_t>(take));
  unloadQueryResultArray_.erase(unloadQueryResultArray_.begin(),
                                unloadQueryResultArray_.begin() + static_cast<std::ptrdiff_t>(take));
  for (size_t i = start; i < convRecordArray_.size(); ++i) {
    convRecordArray_[i]->isTimeDisplay = false;
    prepare(static_cast<int>(i));
  }
  refillHeldBack();
  chatTableView_->reloadData();
  isLoading_ = false;
}

void ChatHistoryView::getHistoryRecord() {
  if (convRecordArray_.empty()) {
    hideLoadingCell();
    return;
  }
  if (talkType == 7) {
    getMassHistoryRecord();
    return;
  }
  // Read by position before the oldest shown record: the page is right
  // whatever was added or deleted since the window opened.
  auto page = OrvixDAO::getDatabase()->getConvRecordsBeforeAndLimit(convId, keyOf(*convRecordArray_.front()),
                                                                   conv::kHistoryOlderPageRecords);
  if (!page.empty()) {
    const int n = static_cast<int>(page.size());
    convRecordArray_.insert(convRecordArray_.begin(), page.begin(), page.end());
    totalCount_ += n;
    if (hit_index_ >= 0) hit_index_ += n;
    for (int i = 0; i < n; ++i) {
      convRecordArray_[static_cast<size_t>(i)]->isTimeDisplay = false;
      prepare(i);
    }
    // The first old record may now follow a shown time closely.
    convRecordArray_[static_cast<size_t>(n)]->isTimeDisplay = false;
    prepare(n);
  }
  offset_ = hasOlderRecords() ? 1 : 0;
  const double oldHeight = chatTableView_->contentSize().height;
  chatTableView_->reloadData();
  hideLoadingCell();
  if (!page.empty()) chatTableView_->setContentOffset(Point{0, chatTableView_->contentSize().height - oldHeight - 20});
}

bool ChatHistoryView::hasOlderRecords() const {
  if (convRecordArray_.empty()) return false;
  if (talkType == 7) return offset_ > 0;
  return !OrvixDAO::getDatabase()->getConvRecordsBeforeAndLimit(convId, keyOf(*convRecordArray_.front()), 1).empty();
}

void ChatHistoryView::hideLoadingCell() {
  loadingIndic_->hidden = true;
  loadingIndic_->stopAnimating();
  isLoading_ = false;
}

int ChatHistoryView::getArrayIndexByMsgId(int32_t msgId) const {
  for (int i = static_cast<int>(convRecordArray_.size()) - 1; i >= 0; --i) {
    if (convRecordArray_[static_cast<size_t>(i)]->msgId.get() == msgId) return i;
  }
  return -1;
}

void ChatHistoryView::backButtonPressed() {
  if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}

void ChatHistoryView::rightButtonPress() {
  auto* nav = navigationController();
  if (!nav) return;
  for (const auto& screen : nav->viewControllers()) {
    if (conv::isConversationDetails(screen.get())) {
      nav->popToViewController(screen.get(), true);
      return;
    }
  }
}

// --- table ---

int ChatHistoryView::tableViewNumberOfRowsInSection(TableView&, int) {
  if (isMassLayout()) return 1;
  return static_cast<int>(convRecordArray_.size()) + 1;
}

double ChatHistoryView::tableViewHeightForRowAtIndexPath(TableView&, IndexPath ip) {
  const int i = getIndexByIndexPath(ip);
  if (i < 0 || i >= static_cast<int>(convRecordArray_.size())) return kHistoryLoadingRowHeight;
  if (isMassLayout()) return massHeightForRowAtIndexPath(i);
  return conv::chatRowHeight(*convRecordArray_[static_cast<size_t>(i)]);
}

TableViewCellPtr ChatHistoryView::tableViewCellForRowAtIndexPath(TableView& table, IndexPath ip) {
  const int i = getIndexByIndexPath(ip);
  if (i < 0 || i >= static_cast<int>(convRecordArray_.size())) {
    auto cell = table.dequeueReusableCellWithIdentifier("history_loading_row");
    if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "history_loading_row");
    cell->selectionStyle = TableViewCellSelectionStyle::None;
    if (loadingIndic_->superview() != &cell->contentView()) {
      loadingIndic_->removeFromSuperview();
      cell->contentView().addSubview(loadingIndic_);
    }
    return cell;
  }
  if (isMassLayout()) {
    if (auto card = massCellForRowAtIndexPath(table, i)) return card;
  }
  auto row = conv::makeChatRow(
      table, *convRecordArray_[static_cast<size_t>(i)], talkType, conv::ReceiptTipsTaps::OwnOnly,
      [this](TableViewCell& cell) {
        // The row's cell shows whichever record it was reused for.
        const int index = indexOfView(&cell);
        if (index >= 0) reUploadOrDownload(convRecordArray_[static_cast<size_t>(index)]->msgId.get());
      },
      [this](TableViewCell& made) { addGesturesToCell(made); });
  autoDownload(*convRecordArray_[static_cast<size_t>(i)]);
  showTransferState(*row, *convRecordArray_[static_cast<size_t>(i)]);
  if (convRecordArray_[static_cast<size_t>(i)]->msg_type.get() == 1) {
    autoDownloadSmallPic(*row, convRecordArray_[static_cast<size_t>(i)]);
  }
  // Only the row under the menu is lit, whatever the reused cell showed.
  const bool pressed = !isDeleteAction_ && editIndexPath_ == ip && MenuController::shared().isMenuVisible();
  conv::setBubbleHighlighted(*row, pressed);
  return row;
}

void ChatHistoryView::scrollViewDidScroll(ScrollView& scroll) {
  const double y = scroll.contentOffset().y;
  if (y < 0) {
    if (offset_ == 0 || isLoading_) return;
    isLoading_ = true;
    loadingIndic_->hidden = false;
    loadingIndic_->startAnimating();
    history_load_ = platform::RunLoop::main().performAfterDelay(historySeconds(conv::kHistoryPullDelaySeconds), this,
                                                                [this] { getHistoryRecord(); });
    return;
  }
  if (unloadQueryResultArray_.empty() && !newer_in_store_) return;
  const double v = y + scroll.bounds().height() - scroll.contentInset.bottom - scroll.contentInset.top;
  if (v <= scroll.contentSize().height || isLoading_) return;
  releaseHeldBackRecords();
}
