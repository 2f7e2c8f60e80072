/*
 * Keeps one queue of pending deadlines per request kind, in a state object shared with the timers
 * on the main run loop. A request enters its queue with start and leaves it by exactly one way:
 * cancel by id, stop from the front, clear, or expire. Whoever removes the entry under the mutex
 * decides the outcome, so an answer and a time-out that race cannot both count. Timers are
 * invalidated and the expiry handler is called only after the mutex is released.
 */
#include "session/request_deadlines.h"

#include <algorithm>
#include <chrono>

namespace session {

const char* requestKindName(RequestKind kind) {
  switch (kind) {
    case RequestKind::None: return "none";
    case RequestKind::Login: return "login";
    case RequestKind::CreateGroup: return "create group";
    case RequestKind::GetUserInfo: return "user info";
    case RequestKind::QuitGroup: return "quit group";
    case RequestKind::GetOfflineMsgNum: return "offline count";
    case RequestKind::UpdateUserData: return "user data";
    case RequestKind::ModifyGroupMember: return "group members";
    case RequestKind::ModifyGroupInfo: return "group info";
    case RequestKind::ModifyUserInfo: return "user info change";
  }
  return "?";
}

// The state is held by a shared pointer because timer callbacks refer to it weakly and may still
// fire while this object goes away.
RequestDeadlines::RequestDeadlines(ExpiryHandler onExpiry) : state_(std::make_shared<State>()) {
  state_->on_expiry = std::move(onExpiry);
}

RequestDeadlines::~RequestDeadlines() { clear(); }

uint64_t RequestDeadlines::start(RequestKind kind, int seconds) {
  if (kind == RequestKind::None) return 0;
  std::lock_guard<std::mutex> lock(state_->mutex);
  // The lock is held from taking the id until the entry is pushed. A timer that fires at once
  // waits in expire for the entry to exist, and each queue stays sorted by id, oldest first.
  const uint64_t id = state_->next_id++;
  std::weak_ptr<State> weak = state_;
  auto timer = platform::RunLoop::main().scheduleTimer(std::chrono::seconds(seconds), false,
                                                       [weak, kind, id] { expire(weak, kind, id); });
  state_->pending[static_cast<size_t>(kind)].push_back(Pending{id, std::move(timer)});
  return id;
}

bool RequestDeadlines::cancel(RequestKind kind, uint64_t id) {
  if (kind == RequestKind::None || id == 0) return false;
  std::shared_ptr<platform::Timer> timer;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    auto& queue = state_->pending[static_cast<size_t>(kind)];
    auto it = std::find_if(queue.begin(), queue.end(), [id](const Pending& p) { return p.id == id; });
    if (it == queue.end()) return false;
    timer = std::move(it->timer);
    queue.erase(it);
  }
  // A callback already waiting for the mutex is not harmed by the late invalidate: it no longer
  // finds its id and returns.
  if (timer) timer->invalidate();
  return true;
}

// Answers are matched by age, not by id: with ids 4 and 5 waiting, one call removes 4 and leaves 5
// running.
bool RequestDeadlines::stop(RequestKind kind) {
  if (kind == RequestKind::None) return false;
  std::shared_ptr<platform::Timer> timer;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    auto& queue = state_->pending[static_cast<size_t>(kind)];
    if (queue.empty()) return false;
    timer = std::move(queue.front().timer);
    queue.pop_front();
  }
  if (timer) timer->invalidate();
  return true;
}

size_t RequestDeadlines::waiting(RequestKind kind) const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->pending[static_cast<size_t>(kind)].size();
}

void RequestDeadlines::clear() {
  std::vector<std::shared_ptr<platform::Timer>> timers;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    for (auto& queue : state_->pending) {
      for (auto& p : queue) timers.push_back(std::move(p.timer));
      queue.clear();
    }
  }
  for (auto& t : timers) {
    if (t) t->invalidate();
  }
}

void RequestDeadlines::expire(const std::weak_ptr<State>& weak, RequestKind kind, uint64_t id) {
  auto state = weak.lock();
  if (!state) return;
  ExpiryHandler handler;
  {
    std::lock_guard<std::mutex> lock(state->mutex);
    auto& queue = state->pending[static_cast<size_t>(kind)];
    // Looked up by id, not taken from the front, since a younger request with fewer seconds may
    // expire first.
    auto it = std::find_if(queue.begin(), queue.end(), [id](const Pending& p) { return p.id == id; });
    if (it == queue.end()) return;  // answered meanwhile
    queue.erase(it);
    // Copied here and called after the lock ends, so the handler may itself call start or stop;
    // the mutex is not recursive.
    handler = state->on_expiry;
  }
  if (handler) handler(kind);
}

}  // namespace session
