/*
 * Watches whether a host has a route, asking the kernel at intervals from a thread of its own.
 * probeLoop probes, and update compares the result with the last status and posts a change to the
 * main loop, where the handler hears of it before the notification's observers. A forced status
 * replaces probing until it is lifted. update_mutex_ covers deciding on a status and applying it,
 * mutex_ the handler, the forced status and the cached addresses; where both are held,
 * update_mutex_ is taken first.
 */
#include "platform/reachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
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
  // Without a socket type getaddrinfo may list the same address once per type.
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* res = nullptr;
  // A failed lookup gives an empty list, which probeStatus reports as not reachable and tries
  // again at the next probe.
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &res) != 0) return out;
  for (addrinfo* ai = res; ai; ai = ai->ai_next) {
    if (ai->ai_addrlen > sizeof(sockaddr_storage)) continue;
    sockaddr_storage a{};
    // Copied because freeaddrinfo releases the whole result list.
    std::memcpy(&a, ai->ai_addr, ai->ai_addrlen);
    out.push_back(a);
  }
  freeaddrinfo(res);
  return out;
}

socklen_t lengthOf(const sockaddr_storage& a) {
  // sockaddr_storage is larger than either kind of address, so connect is given the size that fits
  // the family.
  return a.ss_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
}

bool sameAddress(const sockaddr* a, const sockaddr_storage& b) {
  // An interface entry may carry no address at all. Ports are left out of the comparison, since an
  // interface's address has none to match the socket's.
  if (!a || a->sa_family != b.ss_family) return false;
  if (a->sa_family == AF_INET) {
    return reinterpret_cast<const sockaddr_in*>(a)->sin_addr.s_addr ==
           reinterpret_cast<const sockaddr_in*>(&b)->sin_addr.s_addr;
  }
  if (a->sa_family == AF_INET6) {
    return std::memcmp(&reinterpret_cast<const sockaddr_in6*>(a)->sin6_addr,
                       &reinterpret_cast<const sockaddr_in6*>(&b)->sin6_addr, sizeof(in6_addr)) == 0;
  }
  return false;
}

// The name of the interface that holds a local address, or "".
std::string interfaceOf(const sockaddr_storage& local) {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return {};
  std::string name;
  for (ifaddrs* i = list; i; i = i->ifa_next) {
    if (i->ifa_name && sameAddress(i->ifa_addr, local)) {
      name = i->ifa_name;
      break;
    }
  }
  ::freeifaddrs(list);
  return name;
}

// Whether the system has a route to the address over an interface that is
// up, and over which kind: connecting a datagram socket only asks the
// kernel's routing table; no packet leaves the device.
NetworkStatus routeTo(const sockaddr_storage& a) {
  int fd = ::socket(a.ss_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  // Also the outcome for an address family the system does not support; probeStatus then goes on
  // to the next address.
  if (fd < 0) return NetworkStatus::NotReachable;
  NetworkStatus status = NetworkStatus::NotReachable;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&a), lengthOf(a)) == 0) {
    // Wi-Fi stands for every route not known to be cellular, wired ones included. Connecting chose
    // a local address, and the interface holding it decides; if none is found, the empty name
    // matches no cellular prefix and the status stays ViaWiFi.
    status = NetworkStatus::ViaWiFi;
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0 &&
        isCellularInterfaceName(interfaceOf(local))) {
      status = NetworkStatus::ViaWWAN;
    }
  }
  ::close(fd);
  return status;
}

}  // namespace

bool isCellularInterfaceName(const std::string& name) {
  for (const char* prefix : {"wwan", "wwp", "ppp", "rmnet", "ccmni", "pdp_ip"}) {
    // Searching from position 0 backwards can match only at the start: "wwan0" is cellular,
    // "xwwan0" is not.
    if (name.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

std::vector<InterfaceFacts> readInterfaces() {
  std::vector<InterfaceFacts> out;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return out;
  for (ifaddrs* i = list; i; i = i->ifa_next) {
    if (!i->ifa_name) continue;
    // getifaddrs lists an interface once per address, so entries are merged by name: eth0 listed
    // with an IPv4 and an IPv6 address becomes one item with hasIPv4 set.
    auto it = std::find_if(out.begin(), out.end(), [&](const InterfaceFacts& f) { return f.name == i->ifa_name; });
    if (it == out.end()) {
      out.push_back(InterfaceFacts{i->ifa_name});
      // push_back may move the elements, so the iterator is taken afresh.
      it = out.end() - 1;
    }
    it->up = it->up || (i->ifa_flags & IFF_UP) != 0;
    it->running = it->running || (i->ifa_flags & IFF_RUNNING) != 0;
    it->loopback = it->loopback || (i->ifa_flags & IFF_LOOPBACK) != 0;
    it->hasIPv4 = it->hasIPv4 || (i->ifa_addr && i->ifa_addr->sa_family == AF_INET);
  }
  ::freeifaddrs(list);
  return out;
}

bool localWiFiReachable(const std::vector<InterfaceFacts>& interfaces) {
  return std::any_of(interfaces.begin(), interfaces.end(), [](const InterfaceFacts& f) {
    // One interface must meet all the conditions itself. One with only an IPv6 address does not
    // count, while a wired one with IPv4 does.
    return f.up && f.running && !f.loopback && f.hasIPv4 && !isCellularInterfaceName(f.name);
  });
}

namespace {
// -1 reads the system; 0 and 1 are a forced answer.
std::atomic<int> forcedLocalWiFi{-1};
}  // namespace

bool isLocalWiFiReachable() {
  const int forced = forcedLocalWiFi.load();
  if (forced >= 0) return forced == 1;
  return localWiFiReachable(readInterfaces());
}

void forceLocalWiFi(std::optional<bool> reachable) { forcedLocalWiFi = reachable ? (*reachable ? 1 : 0) : -1; }

Reachability::Reachability(std::string host, int port, std::chrono::milliseconds probe_interval)
    : host_(std::move(host)), port_(port), interval_(probe_interval) {}

Reachability::~Reachability() { stop(); }

void Reachability::start() {
  // A second start while running does nothing; assigning to a std::thread that is still joinable
  // would end the process.
  if (running_.exchange(true)) return;
  thread_ = std::thread([this] { probeLoop(); });
}

void Reachability::stop() {
  // The flag is cleared before the sleepers are woken: with it still set, probeLoop would take the
  // wake-up for someone else's and sleep on. The join also waits for a probe in progress, name
  // lookup included.
  if (!running_.exchange(false)) return;
  Clock::current().interruptSleepers();
  if (thread_.joinable()) thread_.join();
}

void Reachability::setChangeHandler(std::function<void(bool)> handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The new handler hears later changes only; the present status is not reported to it.
  handler_ = std::move(handler);
}

void Reachability::forceReachable(std::optional<bool> state) {
  if (!state) return forceStatus(std::nullopt);
  forceStatus(*state ? NetworkStatus::ViaWiFi : NetworkStatus::NotReachable);
}

void Reachability::forceStatus(std::optional<NetworkStatus> status) {
  // Held while the status is both stored and applied, so a probe finishing at the same time cannot
  // overwrite it: probeLoop takes this mutex before it looks at forced_ again.
  std::lock_guard<std::mutex> deciding(update_mutex_);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    forced_ = status;
  }
  // Lifting the force leaves the last status in place until a probe replaces it.
  if (status) update(*status);
}

NetworkStatus Reachability::probeStatus() const {
  // A name is resolved once and again only after its addresses lost their
  // route, so a watch that finds the network up sends no queries either.
  std::vector<sockaddr_storage> addresses;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Copied so that the lock is not held during a name lookup, which can take long.
    addresses = addresses_;
  }
  if (addresses.empty()) addresses = addressesOf(host_, port_);
  NetworkStatus status = NetworkStatus::NotReachable;
  // The first address with a route decides the status; the rest are not tried.
  for (const auto& a : addresses) {
    status = routeTo(a);
    if (status != NetworkStatus::NotReachable) break;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  addresses_ = status != NetworkStatus::NotReachable ? std::move(addresses) : std::vector<sockaddr_storage>{};
  return status;
}

void Reachability::probeLoop() {
  while (running_.load()) {
    std::optional<NetworkStatus> forced;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      forced = forced_;
    }
    if (!forced) {
      const NetworkStatus probed = probeStatus();
      // Applied only if no status was forced while the probe ran.
      std::lock_guard<std::mutex> deciding(update_mutex_);
      bool still_free;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        still_free = !forced_;
      }
      if (still_free) update(probed);
    }
    // Another thread's interruptSleepers() wakes us early: sleep again
    // until our own deadline unless we are being stopped.
    const auto deadline = Clock::current().now() + interval_;
    while (running_.load() && !Clock::current().sleepUntil(deadline)) {
    }
  }
}

void Reachability::update(NetworkStatus status) {
  // Both callers hold update_mutex_, so the two exchanges act as one step. The first status is
  // reported whatever status_ held before. If ViaWiFi, ViaWiFi and ViaWWAN follow, the first and
  // third are reported, both as reachable.
  bool was_known = known_.exchange(true);
  const int old = status_.exchange(static_cast<int>(status));
  if (was_known && old == static_cast<int>(status)) return;
  const bool reachable = status != NetworkStatus::NotReachable;
  std::function<void(bool)> handler;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The task keeps the handler that was set when the status changed, even if it is replaced
    // before the main loop runs it.
    handler = handler_;
  }
  RunLoop::main().post([this, handler, reachable] {
    if (handler) handler(reachable);
    NotificationCenter::defaultCenter().post(kReachabilityChangedNotification, this,
                                             {{"reachable", reachable}});
  });
}

}  // namespace platform
