/*
 * Runs the robot list download as one step of the post-login chain. syncRobotInfo either goes
 * straight to goOn or opens the timed step and sends the request; the handler for command 191 then
 * passes each answer packet to processSyncRobotAck, which gathers entries in robotArray until the
 * announced page total is reached, stores them and calls goOn. A follow-up must be set before
 * syncRobotInfo is called, because goOn can run inside that call.
 */
#include "session/robots/robot_conn.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/commands/roaming.h"
#include "platform/checked_numbers.h"
#include "session/command_handlers.h"
#include "session/command_registry.h"
#include "session/conn.h"
#include "session/offline_phase.h"
#include "session/roaming/roaming_tunables.h"
#include "session/session_log.h"
#include "session/session_tunables.h"
#include "store/orvix_user.h"
#include "store/side/robot_dao.h"
#include "util/UserDefaults.h"
#include "platform/utf8.h"

using nlohmann::json;

std::shared_ptr<RobotConn> RobotConn::getConn() {
  static std::shared_ptr<RobotConn> shared = std::make_shared<RobotConn>();
  return shared;
}

void RobotConn::setNext(std::function<void()> next) {
  std::lock_guard<std::mutex> lock(next_mutex_);
  next_ = std::move(next);
}

void RobotConn::goOn(conn& c) {
  std::function<void()> next;
  {
    std::lock_guard<std::mutex> lock(next_mutex_);
    // The swap empties next_, so a follow-up runs for one sync only. It is called after the lock
    // is released, which lets it call setNext itself without a deadlock.
    next.swap(next_);
  }
  if (next) {
    next();
  } else {
    session::startOfflinePhase(c);
  }
}

void RobotConn::syncRobotInfo() {
  auto c = conn::getConn();
  const int32_t oldStamp = c->oldRobotUpdateTime.load();
  const int32_t newStamp = c->newRobotUpdateTime.load();
  session::logf("%s old time is %d, new time is %d", "-[RobotConn syncRobotInfo]", oldStamp, newStamp);
  // Equal stamps count as current: 100 against 100 skips the download, 100 against 101 starts it.
  if (oldStamp >= newStamp) {
    goOn(*c);
    return;
  }
  engine::SyncRobotRecord record{};
  record.companyId = static_cast<uint32_t>(UserDefaults::getCompId());
  record.userId = platform::leadingInteger<uint32_t>(c->userId.get(), 0u);
  record.clientType = session::kClientType;
  record.zero = 0;
  record.stamp = static_cast<uint32_t>(oldStamp);
  curPage = 0;
  robotArray = json::array();
  std::weak_ptr<conn> weak = c;
  // Opened before the request goes out, because processSyncRobotAck drops packets while the step
  // is closed. The callback holds the connection weakly, so a waiting step does not keep it alive.
  step_.open(session::kRobotSyncTimeoutSeconds, [this, weak] {
    if (auto live = weak.lock()) goOn(*live);
  });
  const int ret = c->withContext([&](_ConnCB* ctx) { return ctx ? CLIENT_SyncRobotInfo(ctx, &record) : -1; });
  // A failed send is only logged; the step stays open and its time-out moves the chain on.
  if (ret != 0) session::logf("%s,nRet is %d", "-[RobotConn syncRobotInfo]", ret);
}

void RobotConn::processSyncRobotAck(const _robot_sync_rsp& ack) {
  if (!step_.isOpen() || !robotArray.is_array()) {
    robotArray = nullptr;
    session::logf("%s,no robot download waits, packet dropped", "-[RobotConn processSyncRobotAck:]");
    return;
  }
  ++curPage;
  const int total = ack.value14;
  session::logf("%s,total page is %d,cur page is %d", "-[RobotConn processSyncRobotAck:]", total, curPage);
  // The count comes from the packet, so it is capped at the length of the record's array to keep
  // the loop inside it.
  const size_t count = std::min<size_t>(ack.robotCount, std::size(ack.robots));
  for (size_t i = 0; i < count; ++i) {
    const _robot_user& r = ack.robots[i];
    // strnlen bounds the greeting because the text may fill its field with no terminating zero.
    robotArray.push_back({{"robot_id", static_cast<int32_t>(r.userId)},
                          {"robot_type", static_cast<int32_t>(r.byte8)},
                          {"robot_attr", static_cast<int32_t>(r.value4)},
                          {"robot_greetings", platform::validUtf8Field(std::string_view(r.text, strnlen(r.text, sizeof r.text)))}});
  }
  // A total of 0 is taken as one packet, so the download always ends.
  if (curPage < std::max(total, 1)) return;
  // With a total of 3, the first two packets return above and the third arrives here.
  if (!step_.close()) return;
  // The stamp is saved only after the table was stored; otherwise the next login would take the
  // old robots for current and skip the download.
  if (RobotDAO::getDatabase()->saveRobotInfo(robotArray)) {
    OrvixUser::getDatabase()->saveRobotUpdateTime();
  } else {
    session::logf("%s,robots not stored, the stamp stays", "-[RobotConn processSyncRobotAck:]");
  }
  robotArray = nullptr;
  goOn(*conn::getConn());
}

namespace session {

void syncRobots(conn& c, std::function<void()> next) {
  (void)c;
  auto robots = RobotConn::getConn();
  if (next) robots->setNext(std::move(next));
  robots->syncRobotInfo();
}

void installRobotHandlers() {
  // A store borrows the IM database's connection when the database opens:
  // it must exist before the first login.
  RobotDAO::getDatabase();
  registerCommandHandler(191, [](conn&, const uint8_t* body) {
    RobotConn::getConn()->processSyncRobotAck(bodyAs<_robot_sync_rsp>(body));
  });
}

}  // namespace session
