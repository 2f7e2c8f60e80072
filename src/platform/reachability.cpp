#include "platform/reachability.h"

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "platform/clock.h"
#include "platform/notification_center.h"
#include "platform/run_loop.h"

namespace platform {

namespace {

// The addresses of a host: a numeric address as it stands, a name through
// the resolver.
std::vector<sockaddr_storage> addressesOf(const std::string& host, int port) {
  std::vector<sockaddr_storage> out;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* res = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &res) != 0) return out;
  for (addrinfo* ai = res; ai; ai = ai->ai_next) {
    if (ai->ai_addrlen > sizeof(sockaddr_storage)) continue;
    sockaddr_storage a{};
    std::memcpy(&a, ai->ai_addr, ai->ai_addrlen);
    out.push_back(a);
  }
  freeaddrinfo(res);
  return out;
}

socklen_t lengthOf(const sockaddr_storage& a) {
  return a.ss_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
}

// Whether the system has a route to the address over an interface that is
// up: connecting a datagram socket only asks the kernel's routing table;
// no packet leaves the device.
bool routeExists(const sockaddr_storage& a) {
  int fd = ::socket(a.ss_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&a), lengthOf(a)) == 0;
  ::close(fd);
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

bool Reachability::probeNow() const {
  // A name is resolved once and again only after its addresses lost their
  // route, so a watch that finds the network up sends no queries either.
  std::vector<sockaddr_storage> addresses;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    addresses = addresses_;
  }
  if (addresses.empty()) addresses = addressesOf(host_, port_);
  bool reachable = false;
  for (const auto& a : addresses) {
    if (routeExists(a)) {
      reachable = true;
      break;
    }
  }
  std::lock_guard<std::mutex> lock(mutex_);
  addresses_ = reachable ? std::move(addresses) : std::vector<sockaddr_storage>{};
  return reachable;
}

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
