// conn: what a stored received message sets off: the local notification
// while the application is in the background, and the receive
// acknowledgement (64), sent once for a message and its parts; and the
// connection's answers to the conversation store (store::ConvConn).
#include "engine/commands/message.h"
#include "platform/checked_numbers.h"
#include "platform/local_notifications.h"
#include "platform/ui/application.h"
#include "session/conn.h"
#include "session/manager/net_manger.h"
#include "session/messages/local_alert.h"
#include "session/receipts/msg_conn.h"
#include "session/session_log.h"
#include "session/session_manager_hooks.h"
#include "store/conv/conv_env.h"
#include "store/conv/orvix_dao.h"

namespace {

const char* blockLine(session::LocalAlertBlock block) {
  switch (block) {
    case session::LocalAlertBlock::Offline: return "是离线消息，不生成本地通知";
    case session::LocalAlertBlock::MassReply: return "是一呼万应的回复消息，不生成本地通知";
    case session::LocalAlertBlock::DesktopSync: return "用户设置了消息同步，并且pc在线";
    case session::LocalAlertBlock::OwnMessage: return "用户自己发来的消息";
    default: return nullptr;
  }
}

}  // namespace

void conn::createLocalNotification(const MsgNotice& n) {
  session::logf("%s,msg id %lld,%zu body bytes,sender id is %d", "-[conn createLocalNotification:]",
                static_cast<long long>(n.msgId), n.msgBody.size(), n.senderId);
  auto& center = platform::LocalNotifications::shared();
  const int32_t me = platform::leadingInteger<int>(userId.get(), 0);
  // Any kind of notification the system allows (a banner, a sound or only
  // the icon's badge) lets the notification go out; the sound goes with it
  // only where sounds are allowed.
  const bool anyAllowed = center.alertsAllowed() || center.soundsAllowed() || center.badgesAllowed();
  auto block = session::localAlertBlock(n, me, anyAllowed, session::sessionManager()->isAppActive());
  if (block != session::LocalAlertBlock::None) {
    if (const char* line = blockLine(block)) session::logf("%s", line);
    return;
  }
  auto db = OrvixDAO::getDatabase();
  bool muted = n.isGroup == 1 && db->getRcvMsgFlagOfConvByConvId(n.groupId);
  if (muted) session::logf("群组消息,本地已经设置了新消息不提醒");
  std::string sender = std::to_string(n.senderId);
  if (auto emp = db->searchEmp(sender); emp && emp->contains("emp_name") && (*emp)["emp_name"].is_string()) {
    std::string name = (*emp)["emp_name"];
    if (!name.empty()) sender = name;
  }
  session::LocalAlert alert = session::localAlertOf(n, sender, userName.get(), muted);
  if (!alert.raise) return;
  platform::LocalNotification note;
  note.alertBody = alert.body;
  if (center.soundsAllowed()) note.soundName = platform::kLocalNotificationDefaultSoundName;
  note.userInfo = {{"aps", {{"badge", platform::ui::Application::shared().applicationIconBadgeNumber + 1}}},
                   {"url", "vivuruza://contactViewController"}};
  center.presentLocalNotificationNow(std::move(note));
}

bool conn::sendRcvMsgAckWithMsgIdAndNetId(int64_t msgId, int32_t netId) {
  if (userStatus.load() == 2) {
    session::logf("用户已经离线，不再发送消息收到应答");
    return false;
  }
  std::lock_guard<std::mutex> lock(rcv_ack_mutex_);
  if (msgId == lastRcvMsgId.load() && netId == lastRcvNetId.load()) {
    session::logf("和上次发的一致，不再重复发送");
    return true;
  }
  const int ret = withContext([&](_ConnCB* ctx) {
    return ctx ? CLIENT_SendMsgRecvAck(ctx, static_cast<uint64_t>(msgId), static_cast<uint32_t>(netId))
               : engine::kErrInvalidArgument;
  });
  if (ret != 0) return false;
  lastRcvMsgId = msgId;
  lastRcvNetId = netId;
  return true;
}

namespace session {
namespace {

// The conversation store's view of the connection object.
class MessageConvConn : public store::ConvConn {
 public:
  std::string userId() const override { return conn::getConn()->userId.get(); }
  std::string userName() const override { return conn::getConn()->userName.get(); }
  int32_t getCurrentTime() const override { return conn::getConn()->getCurrentTime(); }
  int64_t getNewMsgId() override { return conn::getConn()->getNewMsgId(); }
  bool isOfflineMsgFinish() const override { return conn::getConn()->isOfflineMsgFinish.load(); }
  void createLocalNotification(const MsgNotice& notice) override { conn::getConn()->createLocalNotification(notice); }
  void sendRcvMsgAckWithMsgIdAndNetId(int64_t msgId, int32_t netId) override {
    conn::getConn()->sendRcvMsgAckWithMsgIdAndNetId(msgId, netId);
  }
  void addOffLineMsgs(const nlohmann::json& rows) override { conn::getConn()->addOffLineMsgs(rows); }
  nlohmann::json takeMsgReadArray() override { return MsgConn::getConn()->takeMsgReadArray(); }
  // The session manager keeps the unread total the store last counted.
  void setNoReadCount(int32_t count) override {
    if (auto manager = NetManger::getManger()) manager->noReadCount = count;
  }
};

}  // namespace

void installMessageConvConn() { store::setConvConn(std::make_shared<MessageConvConn>()); }
void uninstallMessageConvConn() { store::setConvConn(nullptr); }

}  // namespace session

void conn::addOffLineMsgs(const nlohmann::json& rows) {
  std::lock_guard<std::mutex> lock(offline_mutex_);
  for (const auto& row : rows) offLineMsgs.push_back(row);
}
