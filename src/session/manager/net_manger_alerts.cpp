// The alerts that belong to the session: a disabled user, a forced
// upgrade, and the server's request to reload the whole directory.
#include "platform/checked_numbers.h"
#include "platform/run_loop.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "session/conn.h"
#include "session/conn_result.h"
#include "session/directory/org_conn.h"
#include "session/manager/net_manger.h"
#include "session/manager/portal_screens.h"
#include "session/session_log.h"
#include "store/conv/orvix_dao.h"
#include "util/StringUtil.h"
#include "util/UserDefaults.h"

using session::logf;

namespace {

// Builds each alert from localized strings and shows it, with a completion only where a button has
// an effect. The version alert alone is kept in a member, guarded by mutex_, so that repeated
// upgrade demands can tell one is already up. The directory reload alert appears only for an
// online user on a ready connection; otherwise the stored stamp is dropped instead.
constexpr int kVersionAlertTag = 1;
constexpr int kCleanOrgAlertTag = 101;
constexpr int kConfirmButtonIndex = 1;  // after the cancel button "later"
constexpr int kDisabledUserResult = 12;

}  // namespace

void NetManger::userDisable(const std::string&) {
  platform::ui::AlertView::make(StringUtil::getAppName(), ConnResult(kDisabledUserResult, "").getResultMsg(), nullptr,
                                StringUtil::getLocalizableString("confirm"))
      ->show();
}

void NetManger::forceUpdateDemanded() {
  std::weak_ptr<NetManger> weak = weak_from_this();
  platform::RunLoop::main().post([weak] {
    // The visibility check runs inside the posted task, so of two queued demands the second
    // already sees the first one's alert.
    if (auto self = weak.lock(); self && !self->isVersionAlertShown()) self->showVersionAlert();
  });
}

bool NetManger::isVersionAlertShown() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return version_alert_ && version_alert_->isVisible();
}

void NetManger::showVersionAlert() {
  const std::string app = StringUtil::getAppName();
  auto alert = platform::ui::AlertView::make(app, app + StringUtil::getLocalizableString("has_new_version"), nullptr,
                                             "", {"马上更新"});
  alert->tag = kVersionAlertTag;
  std::weak_ptr<NetManger> weak = weak_from_this();
  // The manager holds the alert and the alert holds this completion, so a strong pointer here
  // would close an ownership cycle. The button index is ignored: whatever it is, the page opens if
  // a URL is known.
  alert->completion = [weak](int) {
    auto self = weak.lock();
    if (!self) return;
    logf("强制升级，打开页面");
    const std::string url = conn::getConn()->updateUrl.get();
    if (!url.empty()) platform::ui::Application::shared().openURL(url);
    std::lock_guard<std::mutex> lock(self->mutex_);
    self->version_alert_.reset();
  };
  {
    // Scoped so that mutex_ is free again before show(); the mutex is not recursive and
    // isVersionAlertShown locks it too.
    std::lock_guard<std::mutex> lock(mutex_);
    version_alert_ = alert;
  }
  alert->show();
}

void NetManger::showCleanOrgAlert(const nlohmann::json& userInfo) {
  constexpr const char* kName = "-[NetManger showCleanOrgAlert:]";
  // Stays 0 when the push has no numeric stamp.
  int32_t stamp = 0;
  if (userInfo.is_object() && userInfo.contains("clean_org_timestamp") && userInfo["clean_org_timestamp"].is_number()) {
    stamp = platform::jsonInteger<int32_t>(userInfo["clean_org_timestamp"], 0);
  }
  auto c = conn::getConn();
  if (c->userId.get().empty() || c->userStatus.load() != 0) {
    logf("%s 用户不在线", kName);
    UserDefaults::deleteCleanOrgTimestamp(stamp);
    return;
  }
  if (c->connStatus() != 4) {
    logf("现在连接状态为%d,非就绪状态，先不发送应答给服务器，等待下次登录处理", c->connStatus());
    UserDefaults::deleteCleanOrgTimestamp(stamp);
    return;
  }
  auto alert = platform::ui::AlertView::make(StringUtil::getAppName(), StringUtil::getLocalizableString("clean_org_tips"),
                                             nullptr, StringUtil::getLocalizableString("later"),
                                             {StringUtil::getLocalizableString("confirm")});
  alert->tag = kCleanOrgAlertTag;
  alert->completion = [](int index) {
    if (index != kConfirmButtonIndex) return;
    logf("用户选择了全量更新通讯录");
    OrvixDAO::getDatabase()->refreshOrgByHand();
  };
  alert->show();
  // Sent without waiting for the user's choice, so a push answered with "later" is acknowledged as
  // well.
  session::sendCleanOrgAck(*c, stamp);
}
