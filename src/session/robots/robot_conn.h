// The robot list: after the system groups, the robots are fetched in pages
// of at most six when the stored stamp is older than the login answer's,
// and the robot table and its stamp are replaced together after the last
// page. Either way the chain goes on with the offline messages (or what
// the caller of syncRobots gave). A download whose pages stop coming ends
// after a bound and leaves the table and the stamp as they were.
//
// Both the request and the answers run on the message thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include <nlohmann/json.hpp>

#include "session/roaming/chain_step.h"

struct _robot_sync_rsp;
class conn;

class RobotConn {
 public:
  static std::shared_ptr<RobotConn> getConn();

  void syncRobotInfo();
  void processSyncRobotAck(const _robot_sync_rsp& ack);

  int32_t curPage = 0;  // answer packets since the request
  nlohmann::json robotArray;  // entries of the running download; null when none runs

  // What follows the robots once (default: the offline messages).
  void setNext(std::function<void()> next);

 private:
  void goOn(conn& c);
  std::mutex next_mutex_;
  std::function<void()> next_;
  session::ChainStep step_{"-[RobotConn syncRobotInfo]"};
};

namespace session {

// The robot step: the sync, then `next` (default: the offline messages).
void syncRobots(conn& c, std::function<void()> next = nullptr);

}  // namespace session
