// Watches whether the device's network can reach a host: the system has a
// route to one of the host's addresses over an interface that is up. It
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

class Reachability {
 public:
  Reachability(std::string host, int port,
               std::chrono::milliseconds probe_interval = std::chrono::seconds(5));
  ~Reachability();
  Reachability(const Reachability&) = delete;
  Reachability& operator=(const Reachability&) = delete;

  void start();
  void stop();
  bool isReachable() const { return reachable_.load(); }
  void setChangeHandler(std::function<void(bool)> handler);
  // A forced state replaces probing until reset with std::nullopt.
  void forceReachable(std::optional<bool> state);
  // One synchronous look at the routing state (does not report a change).
  bool probeNow() const;

  const std::string& host() const { return host_; }
  int port() const { return port_; }

 private:
  void probeLoop();
  void update(bool reachable);

  const std::string host_;
  const int port_;
  const std::chrono::milliseconds interval_;
  std::atomic<bool> reachable_{false};
  std::atomic<bool> known_{false};
  std::atomic<bool> running_{false};
  mutable std::mutex mutex_;
  // The host's addresses while they have a route (a name is not resolved
  // again on every look).
  mutable std::vector<sockaddr_storage> addresses_;
  std::optional<bool> forced_;
  std::function<void(bool)> handler_;
  std::thread thread_;
};

}  // namespace platform
