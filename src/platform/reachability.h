// Watches whether the device's network can reach a host: the system has a
// route to one of the host's addresses over an interface that is up, and
// whether that interface is the mobile network's or another (Wi-Fi, wire). It
// reads the system's routing state at an interval measured on
// platform::Clock and sends nothing to the host itself; changes are
// reported on the main loop through the change handler and the
// "kReachabilityChangedNotification" notification. Tests force the state
// instead.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/socket.h>

namespace platform {

inline constexpr const char* kReachabilityChangedNotification = "kReachabilityChangedNotification";

// The watch's reading, numbered as the session stores it.
enum class NetworkStatus { NotReachable = 0, ViaWWAN = 1, ViaWiFi = 2 };

// Whether an interface of that name carries the mobile network (a modem's
// data link or a point-to-point link), not a Wi-Fi or wired one.
bool isCellularInterfaceName(const std::string& name);

// What the device's interface list says of one interface.
struct InterfaceFacts {
  std::string name;
  bool up = false;
  bool running = false;
  bool loopback = false;
  bool hasIPv4 = false;
};

// The interfaces as the system lists them now (one entry per name).
std::vector<InterfaceFacts> readInterfaces();

// Whether a local network link other than the mobile one is there: an
// interface that is up and running, neither the loopback nor a cellular
// one, and holds an IPv4 address. It tells nothing of any host beyond.
bool localWiFiReachable(const std::vector<InterfaceFacts>& interfaces);

// The same, read from the system now; a forced answer (tests) stands in
// for the reading until reset with std::nullopt.
bool isLocalWiFiReachable();
void forceLocalWiFi(std::optional<bool> reachable);

class Reachability {
 public:
  Reachability(std::string host, int port,
               std::chrono::milliseconds probe_interval = std::chrono::seconds(5));
  ~Reachability();
  Reachability(const Reachability&) = delete;
  Reachability& operator=(const Reachability&) = delete;

  void start();
  void stop();
  bool isReachable() const { return status() != NetworkStatus::NotReachable; }
  NetworkStatus status() const { return static_cast<NetworkStatus>(status_.load()); }
  // Called on the main loop when the reading changes: reachability, or the
  // kind of network that reaches the host.
  void setChangeHandler(std::function<void(bool)> handler);
  // A forced state replaces probing until reset with std::nullopt; a
  // forced reachable state is one over Wi-Fi.
  void forceReachable(std::optional<bool> state);
  void forceStatus(std::optional<NetworkStatus> status);
  // One synchronous look at the routing state (does not report a change).
  bool probeNow() const { return probeStatus() != NetworkStatus::NotReachable; }
  NetworkStatus probeStatus() const;

  const std::string& host() const { return host_; }
  int port() const { return port_; }

 private:
  void probeLoop();
  void update(NetworkStatus status);

  const std::string host_;
  const int port_;
  const std::chrono::milliseconds interval_;
  std::atomic<int> status_{0};
  std::atomic<bool> known_{false};
  std::atomic<bool> running_{false};
  mutable std::mutex mutex_;
  // The host's addresses while they have a route (a name is not resolved
  // again on every look).
  mutable std::vector<sockaddr_storage> addresses_;
  std::optional<NetworkStatus> forced_;
  // Held while a status is decided and applied: a probe that was under way
  // when a status was forced must not put its own over the forced one.
  std::mutex update_mutex_;
  std::function<void(bool)> handler_;
  std::thread thread_;
};

}  // namespace platform
