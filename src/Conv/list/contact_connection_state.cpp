// The chats tab's connection state: the title and spinner of each state,
// the refused login's alert, and the reconnect bar and its button.
#include "Conv/list/contact_view_controller.h"

#include "platform/ui/bar_button_item.h"
#include "platform/user_defaults.h"
#include "session/conn.h"
#include "session/conn_result.h"
#include "session/manager/net_manger.h"
#include "session/session_notifications.h"
#include "util/LogUtil.h"
#include "util/UserDefaults.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;

// Does not switch threads itself: the chosen setter runs on the calling thread, so callers must
// already be on the main one. A state outside 0 to 4 leaves title, spinner and bar as they are.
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
  // Without a manager the network counts as available and the connecting title is shown.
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

// Leaves the listen mode's x as the previous state set it, for example -40 after setTipDownloadOrg
// or -70 after setTipOK.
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

// Shows the unconnected state and scrolls the list to its top. It can put the reconnect bar up but
// does not take one down; the setters for the other states do that.
void contactViewController::stopLinking() {
  setTitle(util::ui::localized("contact_noConnecting"));
  setSpinning(false);
  setListenModeX(-40);
  if (!person_table_) return;
  person_table_->setContentOffset({0, 0});
  auto c = conn::getConn();
  const bool gone = (c && (c->isKick.load() || c->isDisable.load())) || UserDefaults::isLogout();
  // The bar needs both state 0 and a login that ended by a kick, a disabled account or a logout. A
  // plain network loss changes the title only.
  if (StatusMonitor::getStatusMonitor().connStatus() == 0 && gone) person_table_->setTableHeaderView(re_link_view_);
  auto manager = NetManger::getManger();
  // State 1 means an attempt is under way, so no timer is started beside it; this also holds when
  // setTipStart comes here for lack of a network.
  if (manager && StatusMonitor::getStatusMonitor().connStatus() != 1) manager->startAutoConnTimer();
}

namespace {
constexpr int kLoginRefusedAlertTag = 0;
constexpr int kInvalidPasswordResult = 3;
constexpr int kForbiddenUserResult = 12;
}  // namespace

// Results 3 and 12 bypass stopLinking, so this method does not itself start the reconnect timer
// for them. A result that is not an object is judged by a default ConnResult.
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

// Shows the bar without the checks that stopLinking makes.
void contactViewController::beKick() {
  if (person_table_) person_table_->setTableHeaderView(re_link_view_);
}

// Matches the alert by address as well as by tag, so an alert that has been replaced, or one from
// elsewhere with the same tag, sets nothing.
void contactViewController::alertViewClickedButtonAtIndex(AlertView& alert, int) {
  if (&alert == login_error_alert_.get() && alert.tag == kLoginRefusedAlertTag) {
    platform::UserDefaults::standard().setBool("isExit", true);
  }
}

// The test of re_link_view_ matters: without it, a missing bar and a table with no header would
// compare equal as two nulls and count as shown.
bool contactViewController::isReLinkBarShown() const {
  return person_table_ && re_link_view_ && person_table_->tableHeaderView() == re_link_view_;
}

// Checks the network first, so a tap while offline gives only the hint and leaves a running
// reconnect timer alone.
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
    // Follows the CONNECTING_NOTIFICATION already posted above, because without a connection
    // object no attempt will come.
    session::postNotification("NO_CONNECT_NOTIFICATION");
    return;
  }
  // An attempt already under way is left alone; the attempt runs on a
  // thread of its own and reports its own failure.
  if (c->connStatus() == 1) return;
  c->startConnectAttempt(false);
}

// Starts at most one attempt per call. The state is checked before the timer is stopped, so a call
// during an attempt changes nothing.
void contactViewController::repeatReLinkForFiveTime() {
  auto c = conn::getConn();
  if (!c || c->connStatus() == 1) return;
  if (auto manager = NetManger::getManger()) manager->stopAutoConnTimer();
  c->startConnectAttempt(false);
}

void contactViewController::connecting() { setTipStart(); }

void contactViewController::noConnect() { stopLinking(); }
