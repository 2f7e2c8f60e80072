#include "Conv/list/contact_view_controller.h"

#include <algorithm>
#include <charconv>
#include <climits>

#include "Conv/list/broadcast_list_view_controller.h"
#include "Conv/list/new_msg_number_util.h"
#include "Conv/list/query_result_cell.h"
#include "Conv/list/query_result_view_controller.h"
#include "platform/ui/utf16.h"
#include "store/conv/query_dao.h"
#include "util/ui/UserTipsUtil.h"
#include "Conv/chat_opener.h"
#include "platform/run_loop.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/window.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "session/conn.h"
#include "session/conn_result.h"
#include "session/manager/net_manger.h"
#include "session/session_notifications.h"
#include "store/conv/orvix_dao.h"
#include "store/records/conversation.h"
#include "store/records/session_records.h"
#include "util/LogUtil.h"
#include "util/NotificationUtil.h"
#include "util/StringUtil.h"
#include "util/UserDefaults.h"
#include "util/ui/UIAdapterUtil.h"
#include "util/ui/KRVLoadingView.h"
#include "platform/console_log.h"
#include "platform/user_defaults.h"
#include "platform/ui/screen.h"
#include "platform/ui/simple_controls.h"
#include "session/manager/portal_screens.h"
#include "store/orvix_user.h"
#include "store/records/emp.h"
#include "util/ui/ImageUtil.h"
#include <cstdlib>
#include <typeinfo>
#include "platform/dispatch_queue.h"
#include "util/ui/screen_services.h"
#include "platform/checked_numbers.h"

using namespace platform::ui;

namespace {

// A number of a presence entry: the session writes them as texts, an older
// path as numbers; anything else keeps the fallback.
int32_t entryNumber(const nlohmann::json& e, const char* key, int32_t fallback) {
  auto it = e.find(key);
  if (it == e.end()) return fallback;
  if (it->is_number_integer()) return it->get<int32_t>();
  if (!it->is_string()) return fallback;
  const std::string& text = it->get_ref<const std::string&>();
  int32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() ? value : fallback;
}
// A conversation id or a text of a notification: written as a text, by
// some posters as a number; any other value reads as empty instead of
// throwing out of the handler.
std::string entryText(const nlohmann::json& e, const char* key) {
  if (!e.is_object()) return "";
  auto it = e.find(key);
  if (it == e.end()) return "";
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer()) return std::to_string(it->get<int64_t>());
  return "";
}
const char* kNewConv = "NEW_CONVERSATION_NOTIFICATION";
const char* kConvCmd = "CONVERSATION_NOTIFICATION";
const char* kOffline = "OFFLINE_NOTIFICATION";
const char* kLogin = "LOGIN";
const char* kRcvOffline = "RCV_OFFLINE_MSG_NOTIFICATION";
const char* kEmpStatus = "EMP_STATUS_CHANGE_NOTIFICATION";
const char* kHelper = "HELPER_MESSAGE_NOTIFICATION";
}  // namespace

contactViewController::contactViewController() {
  setTitle(util::ui::localized("main_chats"));
  // From creation on, before the view exists: a chat can be handed over
  // while another tab is shown.
  platform::NotificationCenter::defaultCenter().addObserver(
      this, "BACK_TO_CONTACTVIEW_FROM_NEWCHOOSE", [this](const platform::Notification& n) {
        if (auto chat = conv::handedOverChat(n)) {
          backToContactViewController(chat);
        } else if (const auto* screen = std::any_cast<std::shared_ptr<ViewController>>(&n.object); screen && *screen) {
          backToContactViewController(*screen);
        }
      });
}

contactViewController::~contactViewController() {
  platform::Console::log(std::string(__func__) + ",remove observer");
  *alive_ = false;
  waitForSearch();
  // A read still under way hands nothing over now: its indicator goes with
  // the screen.
  if (loading_shown_) UserTipsUtil::hideLoadingView();
  if (login_error_alert_) login_error_alert_->delegate = nullptr;
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  auto& monitor = StatusMonitor::getStatusMonitor();
  if (status_token_) monitor.removeObserver(status_token_);
  if (tips_token_) monitor.removeObserver(tips_token_);
}

std::shared_ptr<OrvixDAO> contactViewController::store() const { return OrvixDAO::getDatabase(); }

void contactViewController::viewDidLoad() {
  platform::Console::log(std::string(__func__) + " viewDidLoad");
  UIAdapterUtil::setBackGroundColorOfController(*this);
  UIAdapterUtil::processController(*this);
  const Rect b = view()->bounds();
  search_bar_ = std::make_shared<SearchBar>(Rect(0, 0, b.width(), 44));
  search_bar_->placeholder = util::ui::localized("search_tips");
  search_bar_->delegate = this;
  UIAdapterUtil::removeBorderOfSearchBar(*search_bar_);
  view()->addSubview(search_bar_);
  search_display_ = std::make_unique<SearchDisplayController>(search_bar_, this);
  search_display_->delegate = this;
  search_display_->setSearchResultsDataSource(this);
  search_display_->setSearchResultsDelegate(this);
  UIAdapterUtil::alignHeadIconAndCellSeperateLine(search_display_->searchResultsTableView());
  UIAdapterUtil::setExtraCellLineHidden(search_display_->searchResultsTableView());

  // The tab shell's bar lies over the bottom of the screen: the list ends
  // above it, so that its last row and the mark-all-read footer can be
  // scrolled into view.
  const double tableHeight = platform::ui::Screen::isTall() ? 412 : 324;
  person_table_ = std::make_shared<TableView>(Rect(0, 44, b.width(), tableHeight), TableViewStyle::Plain);
  person_table_->backgroundColor = Color::clear();
  UIAdapterUtil::autoSizeTable(*person_table_);
  UIAdapterUtil::alignHeadIconAndCellSeperateLine(*person_table_);
  person_table_->setDataSource(this);
  person_table_->setDelegate(this);
  view()->addSubview(person_table_);

  // The add button starts a new chat; the receiver-mode mark sits on it.
  add_button_ = UIAdapterUtil::setRightButtonItemWithImageAndTargetAndSelector(Image::pictureNamed("add_ios"), *this,
                                                                              [this] { addButtonPressed(); });
  add_button_->accessibilityLabel = "add_ios";
  listen_mode_view_ = std::make_shared<ImageView>(Image::pictureNamed("listen_mode_er_now.png", {35, 35}));
  listen_mode_view_->setFrame(Rect(-60, 5, 35, 35));
  listen_mode_view_->userInteractionEnabled = false;
  listen_mode_view_->accessibilityLabel = "listen_mode_er_now";
  add_button_->addSubview(listen_mode_view_);
  showListenMode();

  // The reconnect bar.
  re_link_view_ = std::make_shared<View>(Rect(0, 0, 320, 40));
  auto bar = std::make_shared<ImageView>(Image::pictureNamed("no-connect-bj.png", {320, 40}));
  bar->setFrame(Rect(0, 0, 320, 40));
  re_link_view_->addSubview(bar);
  auto relink = std::make_shared<Button>(ButtonType::Custom, Rect(240, 5, 60, 30));
  relink->setTitle(util::ui::localized("contact_reconnect"));
  relink->setBackgroundImage(Image::pictureNamed("Button_exit_ico.png"));
  auto pressed = Image::pictureNamed("Button_exit_click_ico.png");
  relink->setBackgroundImage(pressed, kStateHighlighted);
  relink->setBackgroundImage(pressed, kStateSelected);
  relink->titleLabel().font = Font::boldSystemFont(14);
  relink->addTarget([this](Control&) { reLinkButtonAction(); }, kTouchUpInside, this);
  re_link_view_->addSubview(relink);

  // The mark-all-read footer.
  footview_ = std::make_shared<View>(Rect(0, 0, 320, 58));
  auto readAll = UIAdapterUtil::setNewButtonAndBackgroundImage(util::ui::localized("contact_allReaded"),
                                                              Image::pictureNamed("login_button_new.png"));
  readAll->setFrame(Rect(10, 5, 300, 30));
  readAll->titleLabel().font = Font::boldSystemFont(12);
  readAll->addTarget([this](Control&) { makeReaded(); }, kTouchUpInside, this);
  footview_->addSubview(readAll);

  auto& center = platform::NotificationCenter::defaultCenter();
  center.addObserver(this, kNewConv, [this](const platform::Notification& n) {
    if (auto o = session::imNotificationOf(n.object)) processNewConvNotification(*o);
  });
  for (const char* name : {kConvCmd, kOffline, kLogin}) {
    center.addObserver(this, name, [this](const platform::Notification& n) {
      auto o = session::imNotificationOf(n.object);
      if (!o) return;
      // A group's member change carries its id in the user info.
      if (o->cmdId == 35 && n.userInfo.is_object()) {
        if (auto c = listed(entryText(n.userInfo, "conv_id"))) {
          c->getGroupLogoEmpArray();
          reloadDataAtIndex(indexOf(c->conv_id.get()));
        }
        return;
      }
      handleCmd(*o);
    });
  }
  center.addObserver(this, kEmpStatus, [this](const platform::Notification& n) { empStatusChange(n.userInfo); });
  center.addObserver(this, kRcvOffline, [this](const platform::Notification&) { rcvOfflineMsgFinish(); });
  center.addObserver(this, kHelper, [this](const platform::Notification&) { exeReloadData(); });

  // The connection state is written on the session's threads; the title
  // follows on the main thread.
  auto& monitor = StatusMonitor::getStatusMonitor();
  std::weak_ptr<bool> alive = alive_;
  auto follow = [this, alive](const std::string&) {
    platform::RunLoop::main().post([this, alive] {
      if (auto a = alive.lock(); a && *a) displayStatusOnMainThread();
    });
  };
  status_token_ = monitor.addObserver("connStatus", follow);
  tips_token_ = monitor.addObserver("downloadOrgTips", follow);
  refreshData();
}

void contactViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  displayTabBar();
  if (search_display_) search_display_->setCovered(false);
  setTitle(util::ui::localized("main_chats"));
  if (search_bar_) search_bar_->placeholder = util::ui::localized("search_tips");
  // A chat left without its back button (another tab, a pop to the root)
  // stops following its conversation.
  if (auto c = conn::getConn(); c && !c->curConvId.get().empty()) {
    c->curConvId = std::string();
    conv::chatOpener()->removeConvNotification();
  }
  if (auto sc = StatusConn::getConn()) {
    sc->setCurViewController(std::dynamic_pointer_cast<StatusViewSource>(shared_from_this()));
    sc->getStatus();
  }
  if (!topactivity_ && navigationController() && !(search_display_ && search_display_->isActive())) {
    topactivity_ = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::White);
    topactivity_->setFrame(Rect(60, 5, 30, 30));
    navigationController()->navigationBar().addSubview(topactivity_);
  }
  displayStatusOnMainThread();
  showListenMode();
}

void contactViewController::showListenMode() {
  if (!listen_mode_view_) return;
  bool on = false;
  auto c = conn::getConn();
  auto users = OrvixUser::getDatabase();
  if (c && users) {
    if (auto user = users->searchUserObjectByUserid(c->userId.get())) on = user->receiver_model_Flag.get() == 1;
  }
  listen_mode_view_->hidden = !on;
}

void contactViewController::setListenModeX(double x) {
  if (!listen_mode_view_) return;
  Rect f = listen_mode_view_->frame();
  f.origin.x = x;
  listen_mode_view_->setFrame(f);
}

void contactViewController::setSpinning(bool spinning) {
  if (!topactivity_) return;
  if (spinning) {
    topactivity_->startAnimating();
  } else {
    topactivity_->stopAnimating();
  }
}

StatusView contactViewController::statusView() const {
  StatusView v;
  v.kind = StatusView::Kind::ContactList;
  for (const auto& c : item_array_) v.itemArray.emplace_back(c->conv_id.get(), c->conv_type.get());
  return v;
}

void contactViewController::addButtonPressed() {
  auto picker = session::portalScreens() ? session::portalScreens()->chooseMemberScreen() : nullptr;
  if (!picker) return;
  presentViewController(std::make_shared<NavigationController>(picker), true);
}

std::shared_ptr<Button> contactViewController::rightBarButton() {
  auto button = std::make_shared<Button>(ButtonType::Custom, Rect(0, 0, 46, 44));
  button->setBackgroundImage(Image::pictureNamed("add_ios"));
  button->accessibilityLabel = "add_ios";
  return button;
}

void contactViewController::backToContactViewController(const std::shared_ptr<ViewController>& chat) {
  if (search_display_ && search_display_->isActive()) search_display_->setActive(false, false);
  auto* nav = navigationController();
  if (!nav || !chat) return;
  // A chat already shown on another stack (a second list that the console
  // opened) stays there.
  if (chat->navigationController() && chat->navigationController() != nav) return;
  // With a second list over this one (the console opens one over the
  // shell's), the chat goes where the person is looking: to the list in
  // front, not to the one it covers.
  if (auto* window = platform::ui::Application::shared().keyWindow()) {
    auto* front = dynamic_cast<contactViewController*>(window->topViewController());
    if (front && front != this) return;
  }
  const platform::ui::ViewController& shown = *chat;
  for (auto& vc : nav->viewControllers()) {
    const platform::ui::ViewController& candidate = *vc;
    if (typeid(candidate) == typeid(shown)) {
      nav->popToViewController(vc.get(), true);
      return;
    }
  }
  nav->pushViewController(chat, false);
}

// --- the list ---

void contactViewController::refreshData() {
  if (!store()) return;
  UserTipsUtil::showLoadingView(util::ui::localized("please_wait"));
  loading_shown_ = true;
  const bool started = readStoredList([this](StoredList stored) {
    displayAllUnreadMsgCount(stored.total);
    replaceList(std::move(stored.list));
    exeReloadData();
    loading_shown_ = false;
    UserTipsUtil::hideLoadingView();
  });
  if (!started) {
    loading_shown_ = false;
    UserTipsUtil::hideLoadingView();
  }
}

bool contactViewController::readStoredList(std::function<void(StoredList)> onMain, int attempt) {
  auto db = store();
  if (!db) return false;
  if (!refresh_queue_) refresh_queue_ = std::make_unique<platform::SerialQueue>("refresh recent contact");
  ++refreshes_running_;
  const uint64_t changesBefore = list_changes_;
  std::weak_ptr<bool> alive = alive_;
  refresh_queue_->async([this, db, alive, changesBefore, attempt, onMain = std::move(onMain)] {
    LogUtil::debug("refresh recent contact: reading the listed conversations");
    StoredList stored{db->getRecentConversation(0), db->getAllNumNotReadedMessge()};
    platform::RunLoop::main().post([this, db, alive, changesBefore, attempt, onMain, stored = std::move(stored)] {
      auto a = alive.lock();
      if (!a || !*a) return;
      --refreshes_running_;
      // A row changed on the main thread after the read began: the store
      // holds that change, the read may not.
      if (list_changes_ != changesBefore) {
        if (attempt < kStaleReadAttempts) {
          // No store to read again: what was read is still the best there is.
          if (!readStoredList(onMain, attempt + 1)) onMain(stored);
          return;
        }
        // Every read was overtaken by a change: the last one is taken here,
        // on the main thread, where no change can come between the read
        // and the list it gives.
        onMain(StoredList{db->getRecentConversation(0), db->getAllNumNotReadedMessge()});
        return;
      }
      onMain(stored);
    });
  });
  return true;
}

void contactViewController::waitForRefresh() {
  for (int i = 0; i < 100 && refreshes_running_ > 0; ++i) {
    waitForStoreRead();
    platform::RunLoop::main().runUntilIdle();
  }
}

void contactViewController::waitForStoreRead() {
  if (refresh_queue_) refresh_queue_->drain();
}

void contactViewController::replaceList(std::vector<std::shared_ptr<Conversation>> list) {
  list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
  store::sortConversations(list);
  if (list.size() > kMaxListed) list.resize(kMaxListed);
  std::map<std::string, std::shared_ptr<Conversation>> dic;
  for (auto& c : list) dic[c->conv_id.get()] = c;
  item_array_ = std::move(list);
  item_dic_ = std::move(dic);
}

void contactViewController::sortList() { store::sortConversations(item_array_); }

void contactViewController::reloadData() {
  sortList();
  exeReloadData();
}

void contactViewController::reloadDataWithSort(bool sort) {
  if (sort) sortList();
  exeReloadData();
}

void contactViewController::exeReloadData() {
  if (person_table_) person_table_->reloadData();
}

void contactViewController::reloadDataAtIndex(size_t index) {
  if (index == SIZE_MAX) {
    platform::Console::log("没有找到符合条件的行");
    return;
  }
  if (index >= item_array_.size() || !person_table_) {
    reloadData();
    return;
  }
  IndexPath ip{0, static_cast<int>(index)};
  auto visible = person_table_->indexPathsForVisibleRows();
  if (std::find(visible.begin(), visible.end(), ip) == visible.end()) return;
  person_table_->reloadRowsAtIndexPaths({ip}, TableViewRowAnimation::None);
}

std::shared_ptr<Conversation> contactViewController::listed(const std::string& convId) const {
  auto it = item_dic_.find(convId);
  return it == item_dic_.end() ? nullptr : it->second;
}

size_t contactViewController::indexOf(const std::string& convId) const {
  auto c = listed(convId);
  auto it = std::find(item_array_.begin(), item_array_.end(), c);
  return c && it != item_array_.end() ? static_cast<size_t>(it - item_array_.begin()) : SIZE_MAX;
}

// --- the unread total ---

void contactViewController::changeBadgeValue() { showNoReadNum(); }

void contactViewController::handleAppRefresh() { showNoReadNum(); }

void contactViewController::showNoReadNum() {
  if (auto db = store()) displayAllUnreadMsgCount(db->getAllNumNotReadedMessge());
}

void contactViewController::displayAllUnreadMsgCount(int32_t total) {
  unread_total_ = total;
  if (person_table_) {
    if (total == 0) {
      UIAdapterUtil::setExtraCellLineHidden(*person_table_);
    } else {
      person_table_->setTableFooterView(footview_);
    }
  }
  // The badge goes on this screen's own tab (its navigation controller's
  // when it is wrapped in one), whichever place the tab has in the shell.
  const std::string badge = total > 0 ? NewMsgNumberUtil::badgeText(total) : "";
  tabBarItem().badgeValue = badge;
  if (auto* nav = navigationController()) nav->tabBarItem().badgeValue = badge;
  NotificationUtil::getUtil().sendNotificationWithNameAndObjectAndUserInfo("com_tormi_orvix_im_unread", {},
                                                                          {{"im_unread", total}});
}

bool contactViewController::isFooterShown() const {
  return person_table_ && footview_ && person_table_->tableFooterView() == footview_;
}

void contactViewController::makeReaded() {
  noteListChange();
  platform::Console::log("-----makeReaded");
  if (auto db = store()) db->setAllUnReadToReaded();
  for (auto& c : item_array_) {
    if (c->unread.get() > 0) c->unread = 0;
  }
  exeReloadData();
  displayAllUnreadMsgCount(0);
}

// --- change notifications ---

void contactViewController::processNewConvNotification(const OrvixNotification& n) {
  noteListChange();
  const nlohmann::json& info = n.info;
  if (n.cmdId == 4) {
    // Every conversation was deleted; this kind carries no info.
    item_array_.clear();
    item_dic_.clear();
    exeReloadData();
    showNoReadNum();
    return;
  }
  if (!info.is_object()) return;
  std::string convId;
  if (auto it = info.find("conv_id"); it != info.end()) {
    convId = it->is_string() ? it->get<std::string>() : it->is_number() ? std::to_string(platform::jsonInteger<int64_t>(*it, 0)) : "";
  }
  auto intOf = [&info](const char* key, int32_t fallback) -> int32_t {
    auto it = info.find(key);
    if (it == info.end()) return fallback;
    if (it->is_number()) return platform::jsonInteger<int32_t>(*it, 0);
    if (it->is_string()) {
      return platform::leadingInteger<int>(it->get<std::string>(), fallback);
    }
    return fallback;
  };
  auto strOf = [&info](const char* key) -> std::optional<std::string> {
    auto it = info.find(key);
    if (it == info.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
  };
  auto conv = listed(convId);
  const size_t index = indexOf(convId);
  switch (n.cmdId) {
    case 0:
      if (conv) {
        conv->recv_flag = intOf("rcv_msg_flag", conv->recv_flag.get());
        reloadDataAtIndex(index);
      }
      break;
    case 8:
      if (conv) {
        // A change without its text leaves the one shown.
        const auto draft = strOf("conv_draft");
        if (draft && conv->lastInput_msg.get() != *draft) {
          conv->lastInput_msg = *draft;
          reloadData();
        }
        break;
      }
      [[fallthrough]];
    case 1:
    case 2:
    case 7:
    case 11: {
      if (n.cmdId == 2) changeBadgeValue();
      auto db = store();
      auto fresh = db ? db->getConversationByConvId(convId) : nullptr;
      if (!fresh) break;
      if (fresh->conv_type.get() == 5 || fresh->conv_type.get() == 6) changeBadgeValue();
      if (conv) {
        if (index == SIZE_MAX) break;
        item_array_[index] = fresh;
        item_dic_[convId] = fresh;
        reloadData();
      } else {
        std::vector<std::shared_ptr<Conversation>> list;
        list.reserve(item_array_.size() + 1);
        list.push_back(fresh);
        list.insert(list.end(), item_array_.begin(), item_array_.end());
        // The new one is always listed: the one that was last drops out,
        // then the new one sorts to its place.
        if (list.size() > kMaxListed) list.pop_back();
        store::sortConversations(list);
        item_dic_.clear();
        for (auto& c : list) item_dic_[c->conv_id.get()] = c;
        item_array_ = std::move(list);
        exeReloadData();
      }
      break;
    }
    case 3:
      if (conv) {
        if (auto t = strOf("conv_title")) conv->conv_title = *t;
        conv->create_emp_id = intOf("create_emp_id", conv->create_emp_id.get());
        if (auto t = strOf("create_time")) conv->create_time = *t;
        reloadDataAtIndex(index);
      }
      break;
    case 5:
      if (conv) {
        if (auto t = strOf("conv_title")) conv->conv_title = *t;
        reloadDataAtIndex(index);
      }
      break;
    case 6:
      if (conv) {
        item_array_.erase(std::remove(item_array_.begin(), item_array_.end(), conv), item_array_.end());
        item_dic_.erase(convId);
        exeReloadData();
        showNoReadNum();
      }
      break;
    case 9:
      if (conv) {
        if (auto last = conv->last_record.get(); last) {
          if (auto t = strOf("last_msg_time")) last->msg_time = *t;
        }
        reloadData();
      }
      break;
    case 12:
      if (conv && conv->unread.get() >= 1) {
        conv->unread = conv->unread.get() - 1;
        reloadDataAtIndex(index);
      }
      changeBadgeValue();
      break;
    case 13:
      if (conv && conv->unread.get() >= 1) {
        conv->unread = 0;
        conv->is_tip_me = false;
        reloadDataAtIndex(index);
      }
      changeBadgeValue();
      break;
    case 14:
      if (conv) {
        auto last = conv->last_record.get();
        const int32_t flag = intOf("send_flag", INT32_MIN);
        if (last && flag != INT32_MIN && conv->last_msg_id.get() == intOf("msg_id", INT32_MIN) &&
            last->send_flag.get() != flag) {
          last->send_flag = flag;
          reloadDataAtIndex(index);
        }
      }
      break;
    case 15:
      if (conv) conv->last_msg_id = 0;
      break;
    case 16:
      refreshConvListLogo(info);
      break;
    case 17:
      if (conv && info.contains("setTop_Flag")) {
        conv->isSetTop = intOf("setTop_Flag", conv->isSetTop ? 1 : 0) != 0;
        reloadData();
      }
      break;
    case 18:
      if (conv) {
        conv->unread = intOf("unread_msg_count", conv->unread.get());
        reloadDataAtIndex(index);
      }
      changeBadgeValue();
      break;
    default:
      break;
  }
}

void contactViewController::refreshConvListLogo(const nlohmann::json& info) {
  int32_t empId = 0;
  if (auto it = info.find("emp_id"); it != info.end()) {
    if (it->is_number_integer()) {
      empId = it->get<int32_t>();
    } else if (it->is_string()) {
      empId = platform::leadingInteger<int32_t>(it->get_ref<const std::string&>(), 0);
    }
  }
  if (empId == 0) return;
  const std::string logo = entryText(info, "emp_logo");
  auto db = store();
  for (size_t i = 0; i < item_array_.size(); ++i) {
    auto& conv = *item_array_[i];
    bool changed = false;
    if (conv.conv_type.get() == 1) {
      if (auto members = conv.groupLogoEmpArray) {
        for (auto& member : *members) {
          if (!member || member->emp_id() != empId) continue;
          if (db) db->asynCreateMergedLogoWithConvIdAndConvTitle(conv.conv_id.get(), conv.conv_title.get());
          AvatarEmp avatar;
          avatar.emp_id = member->emp_id();
          avatar.emp_logo = member->emp_logo();
          avatar.emp_sex = member->emp_sex;
          avatar.hideState = member->permission && member->permission->hideState();
          // A picture that cannot be read leaves the one the grid shows.
          if (auto picture = ImageUtil::getLogo(avatar)) member->setLogoImage(picture);
          changed = true;
          break;
        }
      }
    } else if (conv.conv_type.get() == 0 && platform::leadingInteger<long>(conv.conv_id.get(), 0L) == empId) {
      if (auto emp = conv.emp.get()) {
        emp->setEmp_logo(logo);
        changed = true;
      }
    }
    if (changed) reloadDataAtIndex(i);
  }
}

void contactViewController::handleCmd(const OrvixNotification& n) {
  switch (n.cmdId) {
    case 1:
      platform::Console::log(std::string(__func__) + ",登录成功");
      KRVLoadingView::currentIndicator().hiddenForcibly(true);
      displayStatusOnMainThread();
      break;
    case 39:
    case 40:
      displayStatusOnMainThread();
      break;
    case 2:
      platform::Console::log("登录失败");
      KRVLoadingView::currentIndicator().hiddenForcibly(true);
      loginFailed(n.info.is_object() ? n.info.value("RESULT", nlohmann::json()) : nlohmann::json());
      break;
    case 3:
      platform::Console::log(std::string(__func__) + "登录超时");
      stopLinking();
      break;
    case 41: {
      bool changed = false;
      if (auto it = n.info.find("unread_msg_count_array"); it != n.info.end() && it->is_array()) {
        for (const auto& e : *it) {
          if (!e.is_object()) continue;
          auto c = listed(entryText(e, "conv_id"));
          if (c && e.contains("unread_msg_count") && e["unread_msg_count"].is_number_integer()) {
            c->unread = platform::jsonInteger<int32_t>(e["unread_msg_count"], c->unread.get());
            changed = true;
          }
        }
      }
      if (changed) exeReloadData();
      if (auto it = n.info.find("all_unread_msg_count"); it != n.info.end() && it->is_number_integer()) {
        displayAllUnreadMsgCount(platform::jsonInteger<int32_t>(*it, 0));
      }
      break;
    }
    default:
      break;
  }
}

void contactViewController::empStatusChange(const nlohmann::json& userInfo) {
  if (!userInfo.is_object()) return;
  auto it = userInfo.find("status_change_array");
  if (it == userInfo.end() || !it->is_array()) return;
  bool changed = false;
  for (const auto& e : *it) {
    if (!e.is_object()) continue;
    const int32_t empId = entryNumber(e, "emp_id", 0);
    for (auto& c : item_array_) {
      auto emp = c->emp.get();
      if (c->conv_type.get() == 0 && emp && emp->emp_id() == empId) {
        emp->setEmp_status(entryNumber(e, "emp_status", emp->emp_status()));
        emp->setLoginType(entryNumber(e, "emp_login_type", emp->loginType()));
        if (!changed) platform::Console::log("contact view 发现一个用户状态改变了");
        changed = true;
        break;
      }
    }
  }
  if (changed) exeReloadData();
}

void contactViewController::rcvOfflineMsgFinish() { offlineRebuildPass(1); }

void contactViewController::offlineRebuildPass(int pass) {
  readStoredList([this, pass](StoredList stored) {
    int64_t shown = 0;
    for (const auto& c : stored.list) {
      if (c) shown += c->unread.get();
    }
    auto manager = NetManger::getManger();
    const int64_t kept = manager ? manager->noReadCount.load() : shown;
    // The rows' counts include channels the total leaves out (and the total
    // broadcasts whose row may not be listed), so they may never agree:
    // after the last pass the list is shown as it is.
    if (shown != kept && pass < kOfflineRebuildPasses) {
      LogUtil::debug("处理离线消息 一开始获取的离线消息个数=" + std::to_string(shown) +
                     ",此时离线消息个数 = " + std::to_string(kept));
      offlineRebuildPass(pass + 1);
      return;
    }
    displayAllUnreadMsgCount(stored.total);
    replaceList(std::move(stored.list));
    exeReloadData();
    if (shown == kept) {
      LogUtil::debug("处理离线消息 开始的离线消息个数与此时离线个数相等=" + std::to_string(stored.total));
    }
    LogUtil::debug("rcvOfflineMsgFinish end");
  });
}

// --- search ---


bool contactViewController::isResults(const TableView& t) const {
  return search_display_ && &t == &search_display_->searchResultsTableView();
}

void contactViewController::searchBarTextDidChange(SearchBar&, const std::string& text) {
  const std::string before = search_str_;
  search_str_ = StringUtil::trimString(text);
  current_search_->set(search_str_);
  // A search under way for the old text now shows nothing, so its
  // "searching" indicator goes at once instead of staying up.
  if (searching_ && search_str_ != before) {
    searching_ = false;
    KRVLoadingView::currentIndicator().hiddenForcibly(true);
  }
  if (search_str_.empty()) {
    conv_search_results_.clear();
    search_results_.clear();
    if (search_display_) search_display_->searchResultsTableView().reloadData();
  }
}

void contactViewController::searchBarSearchButtonClicked(SearchBar& bar) {
  if (platform::ui::utf16Length(search_str_) < kMinSearchLength) {
    UserTipsUtil::showSearchTip();
    return;
  }
  bar.textField().resignFirstResponder();
  KRVLoadingView::currentIndicator().setCenterMessage(util::ui::localized("searching"));
  KRVLoadingView::currentIndicator().show();
  searching_ = true;
  searchConv();
}

void contactViewController::searchConv() {
  auto query = QueryDAO::getDatabase();
  if (!query) return;
  // Each search gets its own queue, so a slow one never holds up the next;
  // a search whose text changed meanwhile shows nothing.
  search_queues_.erase(std::remove_if(search_queues_.begin(), search_queues_.end(),
                                      [](const SearchRun& r) { return r.done->load(); }),
                       search_queues_.end());
  search_queues_.push_back(SearchRun{std::make_unique<platform::SerialQueue>("search Conv"),
                                     std::make_shared<std::atomic<bool>>(false)});
  auto done = search_queues_.back().done;
  const std::string text = search_str_;
  std::weak_ptr<bool> alive = alive_;
  auto current = current_search_;
  search_queues_.back().queue->async([this, query, text, alive, current, done] {
    struct Done {
      std::atomic<bool>& flag;
      ~Done() { flag = true; }
    } mark{*done};
    auto convs = query->getConversationBy(text).value_or(store::ConvList{});
    if (current->get() != text) {
      platform::Console::log("1 查询条件有变化");
      return;
    }
    auto records = query->getConversationBySearchConvRecord(text);
    if (current->get() != text) {
      platform::Console::log("2 查询条件有变化");
      return;
    }
    platform::RunLoop::main().post([this, alive, text, convs = std::move(convs), records = std::move(records)]() mutable {
      auto a = alive.lock();
      // The text may have changed again while this answer travelled.
      if (!a || !*a || search_str_ != text) return;
      conv_search_results_ = std::move(convs);
      search_results_ = std::move(records);
      if (search_display_) {
        search_display_->searchResultsTableView().reloadData();
        if (conv_search_results_.empty() && search_results_.empty()) {
          search_display_->setSearchResultsTitle(util::ui::localized("no_search_result"));
        }
      }
      searching_ = false;
      KRVLoadingView::currentIndicator().hiddenForcibly(true);
    });
  });
}

void contactViewController::waitForSearch() {
  for (auto& r : search_queues_) r.queue->drain();
}

void contactViewController::searchDisplayControllerWillBeginSearch(SearchDisplayController&) {
  SearchBarScreen screen(search_bar_.get());
  UIAdapterUtil::customCancelButton(screen);
}

bool contactViewController::searchBarShouldBeginEditing(SearchBar&) {
  // The "searching" indicator keeps its place while the keyboard comes and
  // goes.
  KRVLoadingView::currentIndicator().ignoreKeyboardEvent = true;
  return true;
}

void contactViewController::searchDisplayControllerWillShowSearchResultsTableView(SearchDisplayController& d,
                                                                                 TableView& t) {
  // "No result" shows only for a search that found nothing.
  d.setSearchResultsTitle("");
  t.contentInset = {};
  t.scrollIndicatorInsets = {};
}

void contactViewController::searchDisplayControllerDidEndSearch(SearchDisplayController&) { displayTabBar(); }

void contactViewController::displayTabBar() {
  UIAdapterUtil::showTabar(*this);
  if (navigationController()) navigationController()->setNavigationBarHidden(false, false);
}

void contactViewController::hideTabBar() { UIAdapterUtil::hideTabBar(*this); }

void contactViewController::searchDisplayControllerWillEndSearch(SearchDisplayController& d) {
  KRVLoadingView::currentIndicator().ignoreKeyboardEvent = false;
  conv_search_results_.clear();
  search_results_.clear();
  d.searchResultsTableView().reloadData();
}

void contactViewController::openSearchResult(IndexPath ip) {
  const auto& list = ip.section == 0 ? conv_search_results_ : search_results_;
  if (ip.row < 0 || static_cast<size_t>(ip.row) >= list.size() || !navigationController()) return;
  auto conv = list[static_cast<size_t>(ip.row)];
  if (ip.section == 0 && (conv->conv_type.get() == 5 || conv->conv_type.get() == 6)) {
    openConversation(conv);
    return;
  }
  if (ip.section == 1) {
    auto last = conv->last_record.get();
    const int count = last ? last->tryCount.get() : 0;
    if (count < 1) return;
    if (count > 1) {
      navigationController()->pushViewController(std::make_shared<QueryResultViewController>(conv, search_str_), true);
      return;
    }
  }
  auto talk = conv::chatOpener();
  talk->setTalkType(conv->conv_type.get());
  talk->setConvId(conv->conv_id.get());
  talk->setNeedUpdateTag(true);
  talk->setTitleStr(conv->getConvTitle());
  talk->setConvEmps(conv->getConvEmps().value_or(std::vector<std::shared_ptr<Emp>>{}));
  if (ip.section == 1) {
    // Opened at the one matching message.
    talk->setFromConv(conv);
    talk->setFromType(5);
  } else {
    talk->setFromConv(nullptr);
    talk->setFromType(2);
  }
  navigationController()->pushViewController(talk->page(), true);
}

// --- rows ---

int contactViewController::numberOfSectionsInTableView(TableView& t) { return isResults(t) ? 2 : 1; }

double contactViewController::tableViewHeightForHeaderInSection(TableView& t, int section) {
  if (!isResults(t)) return 0;
  return (section == 0 ? conv_search_results_ : search_results_).empty() ? 0 : 40;
}

std::shared_ptr<View> contactViewController::tableViewViewForHeaderInSection(TableView& t, int section) {
  if (!isResults(t) || (section == 0 ? conv_search_results_ : search_results_).empty()) return nullptr;
  auto header = std::make_shared<QueryResultHeaderCell>();
  header->setFrame(Rect(0, 0, t.bounds().width(), 40));
  header->configCell(util::ui::localized(section == 0 ? "main_chats" : "conv_records"));
  return header;
}

int contactViewController::tableViewNumberOfRowsInSection(TableView& t, int section) {
  if (isResults(t)) {
    return static_cast<int>((section == 0 ? conv_search_results_ : search_results_).size());
  }
  return static_cast<int>(item_array_.size());
}

TableViewCellPtr contactViewController::tableViewCellForRowAtIndexPath(TableView& t, IndexPath ip) {
  auto cell = std::dynamic_pointer_cast<QueryResultCell>(t.dequeueReusableCellWithIdentifier("Cell1"));
  if (!cell) cell = std::make_shared<QueryResultCell>("Cell1");
  cell->setFrame(Rect(0, 0, t.bounds().width(), 64));
  if (isResults(t)) {
    const auto& list = ip.section == 0 ? conv_search_results_ : search_results_;
    if (ip.row >= 0 && static_cast<size_t>(ip.row) < list.size()) {
      auto& conv = *list[static_cast<size_t>(ip.row)];
      conv.displayTime = false;
      conv.displayRcvMsgFlag = false;
      if (ip.section == 1) conv.specialStr = search_str_;
      cell->configSearchResultCell(conv);
    }
    return cell;
  }
  if (ip.row >= 0 && static_cast<size_t>(ip.row) < item_array_.size()) {
    auto& conv = *item_array_[static_cast<size_t>(ip.row)];
    conv.displayTime = true;
    conv.displayRcvMsgFlag = true;
    cell->configCell(conv);
  }
  cell->delegate = this;
  return cell;
}

void contactViewController::tableViewWillDisplayCellForRowAtIndexPath(TableView& t, TableViewCell& cell, IndexPath ip) {
  // The separator runs from edge to edge on both tables.
  cell.layoutMargins = {};
  cell.separatorInset = {};
  if (isResults(t)) return;
  auto* row = dynamic_cast<QueryResultCell*>(&cell);
  if (!row || ip.row < 0 || static_cast<size_t>(ip.row) >= item_array_.size()) return;
  const Color c = item_array_[static_cast<size_t>(ip.row)]->isSetTop ? Color::rgb255(246, 245, 250) : Color::white();
  row->cellView().backgroundColor = c;
  row->backgroundColor = c;
}

void contactViewController::tableViewDidSelectRowAtIndexPath(TableView& t, IndexPath ip) {
  if (search_bar_) search_bar_->textField().resignFirstResponder();
  if (navigationController() &&
      conv::asChat(navigationController()->topViewController())) {
    platform::Console::log("top view controller is talkSession");
    return;
  }
  t.deselectRowAtIndexPath(ip, true);
  if (isResults(t)) {
    openSearchResult(ip);
    return;
  }
  if (ip.row >= 0 && static_cast<size_t>(ip.row) < item_array_.size()) {
    openConversation(item_array_[static_cast<size_t>(ip.row)]);
  }
}

void contactViewController::tableViewCommitEditingStyleForRowAtIndexPath(TableView&, TableViewCellEditingStyle style,
                                                                        IndexPath ip) {
  if (style == TableViewCellEditingStyle::Delete && ip.row >= 0) deleteConversationAtIndex(static_cast<size_t>(ip.row));
}

void contactViewController::openConversation(const std::shared_ptr<Conversation>& conv) {
  if (!conv || !navigationController()) return;
  const int type = conv->conv_type.get();
  if (type == 5 || type == 6) {
    auto list = std::make_shared<broadcastListViewController>();
    list->setConvId(conv->conv_id.get());
    list->setBroadcastType(type == 5 ? 0 : 2);
    navigationController()->pushViewController(list, true);
    return;
  }
  if (conv->recordType != 0) return;
  auto talk = conv::chatOpener();
  talk->setConvId(conv->conv_id.get());
  talk->setNeedUpdateTag(true);
  if (type == 0) {
    auto emp = conv->emp.get();
    talk->setTalkType(0);
    talk->setTitleStr(emp ? emp->getEmpName() : conv->getConvTitle());
    talk->setConvEmps(emp ? std::vector<std::shared_ptr<Emp>>{emp} : std::vector<std::shared_ptr<Emp>>{});
  } else {
    talk->setTalkType(1);
    const std::string remark = conv->conv_remark.get();
    talk->setTitleStr(remark.empty() ? conv->conv_title.get() : remark);
    auto db = store();
    talk->setConvEmps(db ? db->getAllConvEmpBy(conv->conv_id.get()) : store::MemberList{});
    talk->setLast_msg_id(conv->last_msg_id.get());
  }
  navigationController()->pushViewController(talk->page(), true);
}

void contactViewController::deleteConversationAtIndex(size_t index) {
  noteListChange();
  if (index >= item_array_.size()) return;
  auto conv = item_array_[index];
  const std::string id = conv->conv_id.get();
  if (auto db = store()) {
    if (conv->conv_type.get() == 5) {
      db->setAllBroadcastToRead(0);
    } else if (conv->conv_type.get() == 6) {
      db->setAllBroadcastToRead(2);
    } else {
      db->updateMsgReadFlag(nlohmann::json::array({{{"conv_id", id}, {"msg_timestamp", INT32_MAX}}}));
    }
    db->updateDisplayFlagAndFlag(id, 1);
  }
  item_array_.erase(item_array_.begin() + static_cast<std::ptrdiff_t>(index));
  item_dic_.erase(id);
  showNoReadNum();
  reloadData();
}

void contactViewController::toggleTopAtIndex(size_t index) {
  noteListChange();
  if (index >= item_array_.size()) return;
  auto conv = item_array_[index];
  auto db = store();
  if (!db) return;
  if (conv->isSetTop) {
    db->SetTopFlagAndConv(0, conv->conv_id.get());
  } else {
    conv->setTopTime = db->SetTopFlagAndConv(1, conv->conv_id.get());
  }
}

// --- connection state ---

void contactViewController::displayStatusOnMainThread() {
  switch (StatusMonitor::getStatusMonitor().connStatus()) {
    case 0: stopLinking(); break;
    case 1: setTipStart(); break;
    case 2: setTipDownloadOrg(); break;
    case 3: setTipRcving(); break;
    case 4: setTipOK(); break;
    default: break;
  }
}

void contactViewController::setTipStart() {
  auto manager = NetManger::getManger();
  if (manager && !manager->isNetworkOk()) {
    LogUtil::debug("没有网络，提示未连接，显示手动连接提示框");
    stopLinking();
    return;
  }
  setTitle(util::ui::localized("contact_connecting"));
  setSpinning(true);
  setListenModeX(-40);
  if (person_table_) person_table_->setTableHeaderView(nullptr);
}

void contactViewController::setTipDownloadOrg() {
  const std::string tips = StatusMonitor::getStatusMonitor().downloadOrgTips();
  setTitle(tips.empty() ? util::ui::localized("conn_sync_org") : tips);
  setSpinning(true);
  setListenModeX(-40);
  if (person_table_) person_table_->setTableHeaderView(nullptr);
}

void contactViewController::setTipRcving() {
  setTitle(util::ui::localized("contact_loading"));
  setSpinning(true);
  if (person_table_) person_table_->setTableHeaderView(nullptr);
}

void contactViewController::setTipOK() {
  setTitle(util::ui::localized("main_chats"));
  setSpinning(false);
  setListenModeX(-70);
  if (person_table_) person_table_->setTableHeaderView(nullptr);
}

void contactViewController::stopLinking() {
  setTitle(util::ui::localized("contact_noConnecting"));
  setSpinning(false);
  setListenModeX(-40);
  if (!person_table_) return;
  person_table_->setContentOffset({0, 0});
  auto c = conn::getConn();
  const bool gone = (c && (c->isKick.load() || c->isDisable.load())) || UserDefaults::isLogout();
  if (StatusMonitor::getStatusMonitor().connStatus() == 0 && gone) person_table_->setTableHeaderView(re_link_view_);
  auto manager = NetManger::getManger();
  if (manager && StatusMonitor::getStatusMonitor().connStatus() != 1) manager->startAutoConnTimer();
}

namespace {
constexpr int kLoginRefusedAlertTag = 0;
constexpr int kInvalidPasswordResult = 3;
constexpr int kForbiddenUserResult = 12;
}  // namespace

void contactViewController::loginFailed(const nlohmann::json& result) {
  const ConnResult refusal = result.is_object() ? ConnResult::fromJson(result) : ConnResult();
  switch (refusal.resultCode()) {
    case kInvalidPasswordResult: {
      setTitle(util::ui::localized("contact_noConnecting"));
      setSpinning(false);
      setListenModeX(-40);
      // One refusal alert at a time: a second refusal replaces the first.
      if (auto old = std::move(login_error_alert_)) {
        if (old->isVisible()) old->dismissWithClickedButtonIndex(0, true);
      }
      login_error_alert_ = AlertView::make(util::ui::appName(), refusal.getResultMsg(), this,
                                           util::ui::localized("confirm"));
      login_error_alert_->tag = kLoginRefusedAlertTag;
      login_error_alert_->show();
      break;
    }
    case kForbiddenUserResult:
      if (auto manager = NetManger::getManger()) manager->userDisable("");
      setTitle(util::ui::localized("contact_noConnecting"));
      tabBarItem().title = util::ui::localized("main_chats");
      setSpinning(false);
      beKick();
      setListenModeX(-40);
      break;
    default:
      stopLinking();
      break;
  }
}

void contactViewController::beKick() {
  if (person_table_) person_table_->setTableHeaderView(re_link_view_);
}

void contactViewController::alertViewClickedButtonAtIndex(AlertView& alert, int) {
  if (&alert == login_error_alert_.get() && alert.tag == kLoginRefusedAlertTag) {
    platform::UserDefaults::standard().setBool("isExit", true);
  }
}

bool contactViewController::isReLinkBarShown() const {
  return person_table_ && re_link_view_ && person_table_->tableHeaderView() == re_link_view_;
}

void contactViewController::reLinkButtonAction() {
  auto manager = NetManger::getManger();
  if (manager && !manager->isNetworkOk()) {
    AlertView::make(util::ui::localized("hint"), util::ui::localized("contact_noConnection"), nullptr,
                    util::ui::localized("confirm"), {})
        ->show();
    return;
  }
  session::postNotification("CONNECTING_NOTIFICATION");
  // A reconnect by hand replaces the automatic one.
  if (manager) manager->stopAutoConnTimer();
  auto c = conn::getConn();
  if (!c) {
    session::postNotification("NO_CONNECT_NOTIFICATION");
    return;
  }
  // An attempt already under way is left alone; the attempt runs on a
  // thread of its own and reports its own failure.
  if (c->connStatus() == 1) return;
  c->startConnectAttempt(false);
}

void contactViewController::repeatReLinkForFiveTime() {
  auto c = conn::getConn();
  if (!c || c->connStatus() == 1) return;
  if (auto manager = NetManger::getManger()) manager->stopAutoConnTimer();
  c->startConnectAttempt(false);
}

void contactViewController::connecting() { setTipStart(); }

void contactViewController::noConnect() { stopLinking(); }
