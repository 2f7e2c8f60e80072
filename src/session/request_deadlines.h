// The deadlines of the requests that wait for an answer. Every request the
// engine accepted gets a deadline of its own on the main run loop; the
// answer ends the oldest waiting request of its kind and leaves every other
// request's deadline running, so one answer never cancels another
// request's time-out. A deadline that passes is reported once, by kind.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/run_loop.h"

namespace session {

enum class RequestKind {
  None,  // no deadline
  Login,
  CreateGroup,
  GetUserInfo,
  QuitGroup,
  GetOfflineMsgNum,
  UpdateUserData,
  ModifyGroupMember,
  ModifyGroupInfo,
  ModifyUserInfo,
};
inline constexpr size_t kRequestKindCount = 10;

const char* requestKindName(RequestKind kind);

class RequestDeadlines {
 public:
  // Called on the main thread when a deadline passes.
  using ExpiryHandler = std::function<void(RequestKind)>;

  explicit RequestDeadlines(ExpiryHandler onExpiry);
  ~RequestDeadlines();
  RequestDeadlines(const RequestDeadlines&) = delete;
  RequestDeadlines& operator=(const RequestDeadlines&) = delete;

  // One more waiting request of the kind, due in `seconds` (any thread);
  // answers its id (0 for RequestKind::None).
  uint64_t start(RequestKind kind, int seconds);
  // Drops that one request's deadline without a report (its request could
  // not be sent); false when it is no longer waiting.
  bool cancel(RequestKind kind, uint64_t id);
  // The oldest waiting request of the kind was answered; false when none
  // waited (a late answer after its time-out).
  bool stop(RequestKind kind);
  bool isWaiting(RequestKind kind) const { return waiting(kind) > 0; }
  size_t waiting(RequestKind kind) const;
  // Every deadline cancelled without a report (tear-down).
  void clear();

 private:
  struct Pending {
    uint64_t id;
    std::shared_ptr<platform::Timer> timer;
  };
  struct State {
    std::mutex mutex;
    std::array<std::deque<Pending>, kRequestKindCount> pending;
    uint64_t next_id = 1;
    ExpiryHandler on_expiry;
  };
  static void expire(const std::weak_ptr<State>& weak, RequestKind kind, uint64_t id);

  std::shared_ptr<State> state_;
};

}  // namespace session
