/*
 * Lets the user pick a conversation and hands the waiting record or records over to it. A choice
 * from the recent list, the search results or the group notification is kept in forwardConv_ and
 * confirmed by an alert, while a target from the member picker skips the alert. A confirmed group
 * that is not on the server yet is created first, and creating_ blocks further choices until
 * handleCmd gets the answer. Every road ends in transferMsg, which retargets the records, stores
 * the copies and dismisses the picker. The recent list and the search results share the same table
 * methods, told apart by isResults, and searchGeneration_ keeps late search answers out.
 */
#include "Conv/forwarding_recent_view_controller.h"

#include "Conv/history/chat_history_view.h"
#include "Conv/list/new_group_cell.h"
#include "Conv/chat/chat_forwarding.h"
#include "Conv/chat_opener.h"
#include "FileAssistant/forward_opener.h"
#include "platform/notification_center.h"
#include "platform/run_loop.h"
#include "platform/dispatch_queue.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view_cell.h"
#include "session/conn.h"
#include "session/session_notifications.h"
#include "store/conv/orvix_dao.h"
#include "store/records/conv_record.h"
#include "store/records/emp.h"
#include "util/StringUtil.h"
#include "util/ui/KRVLoadingView.h"
#include "util/ui/UIAdapterUtil.h"
#include "util/ui/UserTipsUtil.h"

using namespace platform::ui;

namespace {
std::string localized(const std::string& key) { return StringUtil::getLocalizableString(key); }

void showHint(const std::string& key) {
  AlertView::make(localized("hint"), localized(key), nullptr, localized("confirm"))->show();
}

constexpr double kSearchBarHeight = 40;
// Counted in characters by charCount, not in bytes.
constexpr size_t kSearchMinChars = 2;
// These sections belong to the recent table. The results table has a single section, also numbered
// 0, so the table methods must test isResults before they compare a section with kNewChatSection.
constexpr int kNewChatSection = 0;
constexpr int kRecentSection = 1;

// The opener lives in a function-local static, built on first use, so it can be installed before
// any picker exists. The reference lets setNewChatOpener replace it; until then it is empty and
// must be tested before a call.
ForwardingRecentViewController::NewChatOpener& newChatOpener() {
  static ForwardingRecentViewController::NewChatOpener opener;
  return opener;
}

// The picker's search bar as the search bar helpers reach it.
struct ForwardPickerSearchScreen : SearchDisplayScreen {
  SearchBar* bar = nullptr;
  SearchBar* searchBar() override { return bar; }
};

// Counts UTF-8 code points by skipping continuation bytes, whose top two bits are 10. For "é",
// stored as C3 A9, C3 & C0 gives C0 and is counted, A9 & C0 gives 80 and is skipped, so the result
// is 1.
size_t charCount(const std::string& text) {
  size_t n = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) != 0x80) ++n;
  }
  return n;
}
}  // namespace

ForwardingRecentViewController::ForwardingRecentViewController(std::shared_ptr<ConvRecord> record)
    : forwardRecord_(std::move(record)) {}

// The flag set here makes transferMsg take the road for several records; forwardRecord_ stays
// null.
ForwardingRecentViewController::ForwardingRecentViewController(std::vector<std::shared_ptr<ConvRecord>> records)
    : forwardRecordsArray_(std::move(records)), isComeFromFileAssistant_(true) {}

void ForwardingRecentViewController::setNewChatOpener(NewChatOpener opener) { newChatOpener() = std::move(opener); }

void ForwardingRecentViewController::installFileAssistantOpener() {
  fileassistant::setForwardOpener([](ViewController& from, const std::vector<std::shared_ptr<ConvRecord>>& records) {
    if (records.empty()) return;
    presentOver(from, std::make_shared<ForwardingRecentViewController>(records));
  });
}

void ForwardingRecentViewController::presentOver(ViewController& from,
                                                 std::shared_ptr<ForwardingRecentViewController> picker) {
  auto nav = std::make_shared<NavigationController>(std::move(picker));
  nav->navigationBar().barTintColor = Color::black();
  from.presentViewController(nav, true);
}

// The alert and the search bar are shared objects that may outlive the picker, so their pointers
// back to it are cleared. Removing the observer ends both notification subscriptions, whose
// handlers capture this.
ForwardingRecentViewController::~ForwardingRecentViewController() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  if (sendAlert_) sendAlert_->delegate = nullptr;
  if (searchBar_) searchBar_->delegate = nullptr;
  if (searchDisplay_) searchDisplay_->delegate = nullptr;
}

void ForwardingRecentViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  UIAdapterUtil::setBackGroundColorOfController(*this);
  UIAdapterUtil::processController(*this);
  setTitle(localized("forward"));
  navigationItem().leftBarButtonItems = {
      BarButtonItem::withTitle(localized("cancel"), BarButtonItemStyle::Plain, [this](BarButtonItem&) { dismiss(); })};
  // The search bar takes the top 40 points and the list starts right below it. Until personTable_
  // is assigned, isResults is true for every table.
  initSearch();
  const Rect b = view()->bounds();
  personTable_ = std::make_shared<TableView>(Rect(0, kSearchBarHeight, b.width(), b.height() - kSearchBarHeight),
                                             TableViewStyle::Plain);
  personTable_->backgroundColor = Color::clear();
  personTable_->autoresizingMask = kFlexibleWidth | kFlexibleHeight;
  personTable_->setDataSource(this);
  personTable_->setDelegate(this);
  UIAdapterUtil::alignHeadIconAndCellSeperateLine(*personTable_);
  view()->addSubview(personTable_);
  // Over the list while the search bar is edited: a tap ends the editing.
  backgroundButton_ = Button::buttonWithType(ButtonType::Custom);
  // The button is a subview of the table, so its frame is in the table's coordinates and starts at
  // 0, not below the search bar.
  backgroundButton_->setFrame(Rect(0, 0, b.width(), personTable_->frame().height()));
  backgroundButton_->hidden = true;
  backgroundButton_->addTarget(
      [this](Control&) {
        searchBar_->endEditing();
        backgroundButton_->hidden = true;
      },
      kTouchUpInside, this);
  personTable_->addSubview(backgroundButton_);
  refreshData();
  // Observed from loading until the destructor, so the notification is also heard while another
  // screen covers the picker. The server's answers, in contrast, are observed between
  // viewWillAppear and viewWillDisappear.
  platform::NotificationCenter::defaultCenter().addObserver(
      this, "FORWARD_TO_EXIST_GROUP", [this](const platform::Notification& note) { forwardToExistGroup(note); });
}

void ForwardingRecentViewController::initSearch() {
  searchBar_ = std::make_shared<SearchBar>(Rect(0, 0, view()->bounds().width(), kSearchBarHeight));
  searchBar_->delegate = this;
  searchBar_->autoresizingMask = kFlexibleWidth;
  UIAdapterUtil::removeBorderOfSearchBar(*searchBar_);
  view()->addSubview(searchBar_);
  // The display controller is built around the bar, so the bar must exist first. Its results table
  // uses this object as data source and delegate too, as the recent table does.
  searchDisplay_ = std::make_unique<SearchDisplayController>(searchBar_, this);
  searchDisplay_->delegate = this;
  searchDisplay_->setSearchResultsDataSource(this);
  searchDisplay_->setSearchResultsDelegate(this);
  UIAdapterUtil::alignHeadIconAndCellSeperateLine(searchDisplay_->searchResultsTableView());
  searchResults_.clear();
}

void ForwardingRecentViewController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  platform::NotificationCenter::defaultCenter().addObserver(
      this, "CONVERSATION_NOTIFICATION", [this](const platform::Notification& note) { handleCmd(note); });
}

void ForwardingRecentViewController::viewWillDisappear(bool animated) {
  platform::NotificationCenter::defaultCenter().removeObserver(this, "CONVERSATION_NOTIFICATION");
  ViewController::viewWillDisappear(animated);
}

void ForwardingRecentViewController::refreshData() {
  itemArray_ = OrvixDAO::getDatabase()->getRecentConvForTransMsg();
  // The table does not exist before viewDidLoad; a refresh before that just fills the list.
  if (personTable_) personTable_->reloadData();
}

int ForwardingRecentViewController::numberOfSectionsInTableView(TableView& table) {
  return isResults(table) ? 1 : 2;
}

int ForwardingRecentViewController::tableViewNumberOfRowsInSection(TableView& table, int section) {
  if (isResults(table)) return static_cast<int>(searchResults_.size());
  return section == kNewChatSection ? 1 : static_cast<int>(itemArray_.size());
}

std::string ForwardingRecentViewController::tableViewTitleForHeaderInSection(TableView& table, int section) {
  if (isResults(table) || section != kRecentSection) return "";
  return localized("specialChoose_recent_contact");
}

double ForwardingRecentViewController::tableViewHeightForHeaderInSection(TableView& table, int section) {
  // The 40 points match the height of the header view built below; change both together.
  return !isResults(table) && section == kRecentSection ? 40 : 0;
}

std::shared_ptr<View> ForwardingRecentViewController::tableViewViewForHeaderInSection(TableView& table, int section) {
  if (isResults(table) || section != kRecentSection) return nullptr;
  auto header = std::make_shared<View>(Rect(0, 0, 320, 40));
  header->backgroundColor = view()->backgroundColor;
  auto label = std::make_shared<Label>(Rect(7, 20, 310, 20));
  label->backgroundColor = Color::clear();
  label->textColor = Color::gray();
  label->font = Font::systemFont(14);
  label->text = localized("specialChoose_recent_contact");
  header->addSubview(label);
  return header;
}

TableViewCellPtr ForwardingRecentViewController::tableViewCellForRowAtIndexPath(TableView& table, IndexPath ip) {
  if (!isResults(table) && ip.section == kNewChatSection) {
    auto cell = table.dequeueReusableCellWithIdentifier("newChatCellID");
    // The label is added when the cell is created, not on reuse, else each reuse would stack
    // another label on it.
    if (!cell) {
      cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "newChatCellID");
      auto label = std::make_shared<Label>(Rect(10, 0, 250, 60));
      label->backgroundColor = Color::clear();
      label->lineBreakMode = LineBreakMode::TruncateTail;
      label->text = localized("chats_new_chat");
      cell->contentView().addSubview(label);
      cell->accessoryType = TableViewCellAccessoryType::DisclosureIndicator;
    }
    return cell;
  }
  // The same choice of list as in the row count and in the selection below; if they differ, a tap
  // picks another conversation than the row shows.
  const store::ConvList& list = isResults(table) ? searchResults_ : itemArray_;
  auto cell = std::dynamic_pointer_cast<NewGroupCell>(table.dequeueReusableCellWithIdentifier("groupCellID"));
  if (!cell) cell = NewGroupCell::initForTransferWithStyleReuseIdentifier("groupCellID");
  if (ip.row >= 0 && ip.row < static_cast<int>(list.size())) cell->configCell(*list[ip.row]);
  return cell;
}

void ForwardingRecentViewController::tableViewDidSelectRowAtIndexPath(TableView& table, IndexPath ip) {
  table.deselectRowAtIndexPath(ip, true);
  if (!isResults(table) && ip.section == kNewChatSection) {
    // The opener gets this picker, so the member picker can report its choice through
    // forwardToChosenTarget.
    if (newChatOpener()) newChatOpener()(*this);
    return;
  }
  const store::ConvList& list = isResults(table) ? searchResults_ : itemArray_;
  // The list may have been replaced since the row was drawn, so the index is checked again before
  // use.
  if (ip.row < 0 || ip.row >= static_cast<int>(list.size())) return;
  chooseConversation(list[ip.row]);
}

void ForwardingRecentViewController::forwardToExistGroup(const platform::Notification& note) {
  // The pointer form of any_cast gives null instead of throwing when the note holds another type.
  // The match is exact: the sender must post a shared_ptr<Conversation>. While a group is being
  // created the note is ignored, so forwardConv_ keeps naming the group that is waited for.
  const auto* conv = std::any_cast<std::shared_ptr<Conversation>>(&note.object);
  if (!conv || !*conv || creating_) return;
  // The member picker offers the groups of the directory; one the user has
  // left is refused here as on every other road.
  if ((*conv)->conv_type.get() == 1 && !OrvixDAO::getDatabase()->userExistInConvEmp((*conv)->conv_id.get())) {
    UserTipsUtil::sendMsgForbidden();
    return;
  }
  // One alert serves every choice, here and in chooseConversation; just its message changes.
  // forwardConv_ is set before it shows, because the button handler reads the target from there.
  if (!sendAlert_) {
    sendAlert_ = AlertView::make(localized("group_sure_sendTo"), "", this, localized("cancel"), {localized("confirm")});
  }
  forwardConv_ = *conv;
  sendAlert_->message = (*conv)->conv_title.get();
  sendAlert_->show();
}

void ForwardingRecentViewController::forwardToChosenTarget(const std::string& convId, int32_t convType) {
  if (convId.empty() || creating_) return;
  auto db = OrvixDAO::getDatabase();
  if (convType == 1 && !db->userExistInConvEmp(convId)) {
    UserTipsUtil::sendMsgForbidden();
    return;
  }
  auto conv = db->getConversationByConvId(convId);
  if (!conv) {
    // A person never written to: the chat sets his conversation up.
    conv = std::make_shared<Conversation>();
    conv->conv_id = convId;
    conv->conv_type = convType;
    conv->last_msg_id = 0;
    // The name is looked up for a single chat; for a group, or a person the database does not
    // know, the title stays as constructed.
    if (auto emp = convType == 0 ? db->getEmployeeById(convId) : nullptr) conv->conv_title = emp->emp_name();
  }
  forwardConv_ = conv;
  transferMsg();
}

// ----- search -----

bool ForwardingRecentViewController::searchBarShouldBeginEditing(SearchBar&) {
  if (backgroundButton_) backgroundButton_->hidden = false;
  // Stays set for the whole search and is reset in searchDisplayControllerWillEndSearch.
  KRVLoadingView::currentIndicator().ignoreKeyboardEvent = true;
  return true;
}

void ForwardingRecentViewController::searchBarTextDidChange(SearchBar&, const std::string& text) {
  // Typing just stores the trimmed text; the search starts with the search button. Emptying the
  // text raises the generation, so an answer still on its way cannot refill the cleared results.
  searchText_ = StringUtil::trimString(text);
  if (searchText_.empty()) {
    ++searchGeneration_;
    searchResults_.clear();
    searchDisplay_->searchResultsTableView().reloadData();
  }
}

void ForwardingRecentViewController::searchBarSearchButtonClicked(SearchBar& bar) {
  // Two Chinese characters pass although they take six bytes, while a single one, three bytes
  // long, is refused with a tip.
  if (charCount(searchText_) < kSearchMinChars) {
    UserTipsUtil::showSearchTip();
    return;
  }
  bar.endEditing();
  if (backgroundButton_) backgroundButton_->hidden = true;
  auto& indicator = KRVLoadingView::currentIndicator();
  indicator.setCenterMessage(localized("searching"));
  // The indicator stays up until the posted answer in searchConv hides it.
  indicator.show();
  searchConv();
}

// The database is searched off the main thread, on one queue shared by all pickers, so searches
// run one after another. Text and generation are copied because the members may change meanwhile,
// and the weak pointer lets the picker close during a search. If search 1 is still running when
// search 2 starts, searchGeneration_ is 2, so the answer carrying 1 is dropped.
void ForwardingRecentViewController::searchConv() {
  static platform::SerialQueue queue("search Conv");
  const std::string text = searchText_;
  const uint64_t generation = ++searchGeneration_;
  std::weak_ptr<ViewController> weak = weak_from_this();
  queue.async([weak, text, generation] {
    auto found = std::make_shared<store::ConvList>(OrvixDAO::getDatabase()->getConversationBy(text));
    platform::RunLoop::main().post([weak, found, generation] {
      // Comes before the checks below, so the indicator also goes away when the picker is closed
      // or the answer is dropped.
      KRVLoadingView::currentIndicator().hiddenForcibly(true);
      // The cast is valid because the weak pointer was taken from this very object; an expired one
      // gives null, which the next check catches.
      auto self = std::static_pointer_cast<ForwardingRecentViewController>(weak.lock());
      // A later search or the end of the search drops this answer.
      if (!self || generation != self->searchGeneration_) return;
      self->searchResults_ = *found;
      self->searchDisplay_->searchResultsTableView().reloadData();
      self->searchDisplay_->setSearchResultsTitle(self->searchResults_.empty() ? localized("no_search_result") : "");
    });
  });
}

void ForwardingRecentViewController::searchDisplayControllerWillShowSearchResultsTableView(SearchDisplayController& d,
                                                                                         TableView&) {
  // Clears the "no result" text that an earlier search may have left.
  d.setSearchResultsTitle("");
}

void ForwardingRecentViewController::searchDisplayControllerWillBeginSearch(SearchDisplayController&) {
  // The adapter lives on the stack, so it is valid just for the length of the helper call.
  ForwardPickerSearchScreen screen;
  screen.bar = searchBar_.get();
  UIAdapterUtil::customCancelButton(screen);
}

void ForwardingRecentViewController::scrollViewDidEndDraggingWillDecelerate(ScrollView&, bool) {
  if (searchBar_) searchBar_->endEditing();
  if (backgroundButton_) backgroundButton_->hidden = true;
}

void ForwardingRecentViewController::searchDisplayControllerWillEndSearch(SearchDisplayController& display) {
  KRVLoadingView::currentIndicator().ignoreKeyboardEvent = false;
  // Without the new generation, a search still running would fill the list again after it is
  // cleared here.
  ++searchGeneration_;
  searchResults_.clear();
  display.searchResultsTableView().reloadData();
}

void ForwardingRecentViewController::chooseConversation(const std::shared_ptr<Conversation>& conv) {
  if (!conv || creating_) return;
  // Membership is checked before the alert, so a group the user has left is never offered for
  // confirmation. Single chats pass without this check.
  if (conv->conv_type.get() == 1 && !OrvixDAO::getDatabase()->userExistInConvEmp(conv->conv_id.get())) {
    UserTipsUtil::sendMsgForbidden();
    return;
  }
  if (!sendAlert_) {
    sendAlert_ = AlertView::make(localized("group_sure_sendTo"), "", this, localized("cancel"), {localized("confirm")});
  }
  forwardConv_ = conv;
  sendAlert_->message = conv->conv_title.get();
  sendAlert_->show();
}

void ForwardingRecentViewController::alertViewClickedButtonAtIndex(AlertView&, int index) {
  // Index 1 is the confirm button; with any other button nothing is sent, and the next choice
  // overwrites forwardConv_.
  if (index != 1 || !forwardConv_) return;
  // A last message id of -1 means the group exists just on this device, so the server must create
  // it before anything is sent; handleCmd then continues with transferMsg.
  if (forwardConv_->last_msg_id.get() == -1) {
    createConv();
  } else {
    transferMsg();
  }
}

void ForwardingRecentViewController::createConv() {
  auto& indicator = KRVLoadingView::currentIndicator();
  indicator.setCenterMessage(localized("please_wait"));
  indicator.showSpinner();
  indicator.show();
  const std::string id = forwardConv_->conv_id.get();
  auto members = OrvixDAO::getDatabase()->getAllConvEmpBy(id);
  std::vector<std::shared_ptr<Emp>> emps(members.begin(), members.end());
  // The result tells whether the request went out. If it did not, no answer will come, so the
  // indicator is taken down at once and creating_ stays false, leaving the picker usable.
  creating_ = conn::getConn()->createConversationAndNameAndEmps(id, forwardConv_->conv_title.get(), emps);
  if (!creating_) {
    indicator.hiddenForcibly(true);
    showHint("group_creat_group_fail");
  }
}

void ForwardingRecentViewController::handleCmd(const platform::Notification& note) {
  auto im = session::imNotificationOf(note.object);
  if (!im || !creating_ || !forwardConv_) return;
  // Only the answer about this group counts: another conversation's
  // creation must not send the copy into a group the server does not have.
  // An empty id names no conversation: a refusal with one is the answer to
  // this request too (the only one waiting), else the wait never ends.
  const auto& info = im->info;
  const bool hasId = info.is_object() && info.contains("CONV_ID") && info["CONV_ID"].is_string() &&
                     !info["CONV_ID"].get_ref<const std::string&>().empty();
  const bool ours = hasId && info["CONV_ID"].get<std::string>() == forwardConv_->conv_id.get();
  // While waiting for "g1", a 6 for "g2" or without an id is ignored, a 7 for "g2" is ignored, and
  // a 7 with an empty id ends the wait. An 8 ends it without a look at the id.
  switch (im->cmdId) {
    case 6:
      if (!ours) return;
      creating_ = false;
      KRVLoadingView::currentIndicator().hiddenForcibly(true);
      // Takes the conversation out of the -1 state, so confirming this object again goes straight
      // to transferMsg instead of asking for a second creation.
      forwardConv_->last_msg_id = 0;
      transferMsg();
      break;
    case 7:
      if (hasId && !ours) return;
      creating_ = false;
      KRVLoadingView::currentIndicator().hiddenForcibly(true);
      showHint("group_creat_group_fail");
      break;
    case 8:
      creating_ = false;
      KRVLoadingView::currentIndicator().hiddenForcibly(true);
      showHint("group_creat_group_timeout");
      break;
    default:
      break;
  }
}

// Three roads: records from the file assistant move the chat to the target, a record from the
// history screen is stored and sent there, and any other record is stored here and left for the
// chat to send. In each, the target is written into the records before they are saved, since the
// copies are filed by it.
void ForwardingRecentViewController::transferMsg() {
  if (!forwardConv_) return;
  if (isComeFromFileAssistant_) {
    // The copies are stored in the target, and the chat opens there and
    // sends them.
    for (auto& r : forwardRecordsArray_) {
      // The records are changed in place, so whoever else holds these pointers sees the new target
      // too.
      r->conv_id = forwardConv_->conv_id.get();
      r->conv_type = forwardConv_->conv_type.get();
    }
    auto chat = conv::chatOpener();
    auto& forwarding = conv::chatForwarding();
    // The copies, the send flag and the chat's new target must all be in place before handOverChat
    // below, because the chat works from them when it opens.
    forwarding.saveFileAssistantForwardMsgsArray(forwardRecordsArray_);
    forwarding.sendFileAssistantForwardMsgFlag = true;
    chat->setTalkType(forwardConv_->conv_type.get());
    chat->setTitleStr(forwardConv_->conv_title.get());
    chat->setConvId(forwardConv_->conv_id.get());
    chat->setNeedUpdateTag(true);
    // A conversation without a member list gives the chat an empty one, which also replaces the
    // members of the conversation it showed before.
    chat->setConvEmps(forwardConv_->getConvEmps().value_or(std::vector<std::shared_ptr<Emp>>{}));
    auto self = shared_from_this();  // alive while it leaves
    dismiss();
    auto& center = platform::NotificationCenter::defaultCenter();
    conv::handOverChat(*chat);
    center.post("FILE_ASSISTANT_REFRESH");
    return;
  }
  if (!forwardRecord_) return;
  forwardRecord_->conv_id = forwardConv_->conv_id.get();
  forwardRecord_->conv_type = forwardConv_->conv_type.get();
  // A copy that could not be stored (its picture or text file is gone) is
  // not sent: the picker closes and says so, the forward is not lost silently.
  if (isComeFromChatHistory) {
    const bool saved = ChatHistoryView::forwardFromPicker(forwardRecord_);
    dismiss();
    // After dismiss the picker may be on its way out, so the result is kept in a local and the
    // hint is an alert without a delegate.
    if (!saved) showHint("send_failure");
    return;
  }
  auto chat = conv::chatOpener();
  auto& forwarding = conv::chatForwarding();
  forwarding.setForwardRecord(forwardRecord_);
  const bool saved = forwarding.saveForwardMsg();
  if (saved) {
    // The chat has to reload just when the copy went into the conversation it holds; for another
    // target it stays as it is. The send flag is raised after a successful save, so the chat is
    // not told to send a copy that was never stored.
    if (forwardConv_->conv_id.get() == chat->convId()) chat->setNeedUpdateTag(true);
    forwarding.sendForwardMsgFlag = true;
  }
  dismiss();
  if (!saved) showHint("send_failure");
}

void ForwardingRecentViewController::dismiss() { dismissViewControllerAnimated(true); }
