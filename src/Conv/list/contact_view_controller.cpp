// The chats tab's screen: its views and bars, the observers it registers,
// the receiver-mode mark and the hand-over of a chat set up elsewhere.
#include "Conv/list/contact_view_controller.h"

#include <any>
#include <memory>
#include <string>
#include <typeinfo>

#include "Conv/chat_opener.h"
#include "Conv/list/notification_entries.h"
#include "platform/console_log.h"
#include "platform/dispatch_queue.h"
#include "platform/run_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/simple_controls.h"
#include "platform/ui/window.h"
#include "session/conn.h"
#include "session/conn_result.h"
#include "session/manager/portal_screens.h"
#include "session/session_notifications.h"
#include "store/conv/orvix_dao.h"
#include "store/orvix_user.h"
#include "store/records/conversation.h"
#include "util/ui/UIAdapterUtil.h"
#include "util/ui/UserTipsUtil.h"
#include "util/ui/screen_services.h"

using namespace conv::chats_entries;

using namespace platform::ui;

namespace {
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
