#include "platform/reachability.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/clock.h"
#include "platform/notification_center.h"
#include "platform/run_loop.h"

namespace platform {

namespace {
constexpr int kConnectTimeoutMillis = 2000;

bool tryConnect(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* res = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &res) != 0) return false;
  bool ok = false;
  for (addrinfo* ai = res; ai && !ok; ai = ai->ai_next) {
    int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
    if (fd < 0) continue;
    int rc = ::connect(fd, ai->ai_addr, ai->ai_addrlen);
    if (rc == 0) {
      ok = true;
    } else if (errno == EINPROGRESS) {
      pollfd p{fd, POLLOUT, 0};
      if (::poll(&p, 1, kConnectTimeoutMillis) == 1) {
        int err = 0;
        socklen_t len = sizeof err;
        ok = getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
      }
    }
    ::close(fd);
  }
  freeaddrinfo(res);
  return ok;
}
}  // namespace

Reachability::Reachability(std::string host, int port, std::chrono::milliseconds probe_interval)
    : host_(std::move(host)), port_(port), interval_(probe_interval) {}

Reachability::~Reachability() { stop(); }

void Reachability::start() {
  if (running_.exchange(true)) return;
  thread_ = std::thread([this] { probeLoop(); });
}

void Reachability::stop() {
  if (!running_.exchange(false)) return;
  Clock::current().interruptSleepers();
  if (thread_.joinable()) thread_.join();
}

void Reachability::setChangeHandler(std::function<void(bool)> handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  handler_ = std::move(handler);
}

void Reachability::forceReachable(std::optional<bool> state) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    forced_ = state;
  }
  if (state) update(*state);
}

bool Reachability::probeNow() const { return tryConnect(host_, port_); }

void Reachability::probeLoop() {
  while (running_.load()) {
    std::optional<bool> forced;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      forced = forced_;
    }
    if (!forced) update(probeNow());
    // Another thread's interruptSleepers() wakes us early: sleep again
    // until our own deadline unless we are being stopped.
    const auto deadline = Clock::current().now() + interval_;
    while (running_.load() && !Clock::current().sleepUntil(deadline)) {
    }
  }
}

void Reachability::update(bool reachable) {
  bool was_known = known_.exchange(true);
  bool old = reachable_.exchange(reachable);
  if (was_known && old == reachable) return;
  std::function<void(bool)> handler;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    handler = handler_;
  }
  RunLoop::main().post([this, handler, reachable] {
    if (handler) handler(reachable);
    NotificationCenter::defaultCenter().post(kReachabilityChangedNotification, this,
                                             {{"reachable", reachable}});
  });
}

}  // namespace platform
