/*
 * Checks how the network state is worked out and how changes to it are reported. A Reachability
 * gets its status from probes that read the system's routes, or from a forced value that takes
 * precedence over them. A change is queued for the main loop, so the tests run that loop before
 * they look at the handler's or the observer's record. The local link is judged separately, by a
 * rule over a list of interfaces that can be tested with invented ones.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/notification_center.h"
#include "platform/reachability.h"
#include "platform/run_loop.h"
#include "support/test_support.h"

TEST(ReachabilityTest, ForcedStatesReportEachChangeOnceOnTheMainLoop) {
  // Runs what earlier tests left queued on the shared main loop, so it is not counted here.
  platform::RunLoop::main().runUntilIdle();
  platform::Reachability r("127.0.0.1", 1);
  std::vector<bool> changes;
  r.setChangeHandler([&](bool up) { changes.push_back(up); });
  int me = 0;
  int notes = 0;
  platform::NotificationCenter::defaultCenter().addObserver(
      &me, platform::kReachabilityChangedNotification, [&](const platform::Notification&) { ++notes; });
  // The repeated true is no change, so three calls give two reports: up, then down.
  r.forceReachable(true);
  r.forceReachable(true);
  r.forceReachable(false);
  EXPECT_TRUE(changes.empty());  // delivered on the main loop, not inline
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(changes, (std::vector<bool>{true, false}));
  EXPECT_EQ(notes, 2);
  EXPECT_FALSE(r.isReachable());
  // The handler refers to locals of this test, and the default centre outlives them.
  platform::NotificationCenter::defaultCenter().removeObserver(&me);
}

TEST(ReachabilityTest, ReadsTheRoutesAndSendsNothingToTheHost) {
  // A listening port that counts the connections it is offered.
  const testsupport::LoopbackListener listener = testsupport::listenOnLoopback(4, SOCK_NONBLOCK);
  ASSERT_GE(listener.fd, 0);
  const int fd = listener.fd;
  const int port = listener.port;
  struct Case {
    const char* host;
    bool reachable;
  } cases[] = {
      {"127.0.0.1", true},   // the loopback route
      {"::1", true},         // the same for IPv6 where the system has it
      {"", false},
  };
  for (const auto& c : cases) {
    // On a system without IPv6 the ::1 row is skipped rather than failed.
    if (std::string(c.host) == "::1" && !platform::Reachability("::1", port).probeNow()) continue;  // no IPv6
    EXPECT_EQ(platform::Reachability(c.host, port).probeNow(), c.reachable) << c.host;
  }
  // A watch that runs looks again and again, and never connects.
  {
    platform::Reachability watch("127.0.0.1", port, std::chrono::milliseconds(10));
    watch.start();
    for (int i = 0; i < 300 && !watch.isReachable(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(watch.isReachable()) << "waited 3 s for the first look";
    // At one look every 10 ms this leaves time for several more before the block ends the watch.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // A connection made by any look would still be waiting in the listener's queue, so a failing
  // accept shows that none was made.
  EXPECT_LT(::accept(fd, nullptr, nullptr), 0) << "the watch connected to the host";
  ::close(fd);
  platform::RunLoop::main().runUntilIdle();
}

TEST(ReachabilityTest, TellsTheMobileNetworkFromOthers) {
  struct Case {
    const char* name;
    bool cellular;
  } cases[] = {
      {"wwan0", true}, {"wwp0s20u4", true}, {"ppp0", true},   {"rmnet_data0", true}, {"ccmni0", true},
      {"pdp_ip0", true}, {"wlan0", false}, {"wlp3s0", false}, {"eth0", false},       {"lo", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::isCellularInterfaceName(c.name), c.cellular) << c.name;
  // The loopback route is not the mobile network's.
  EXPECT_EQ(platform::Reachability("127.0.0.1", 9).probeStatus(), platform::NetworkStatus::ViaWiFi);
}

TEST(ReachabilityTest, AChangeOfNetworkKindIsReportedLikeAChangeOfReachability) {
  platform::RunLoop::main().runUntilIdle();
  platform::Reachability r("127.0.0.1", 1);
  std::vector<bool> changes;
  r.setChangeHandler([&](bool up) { changes.push_back(up); });
  r.forceStatus(platform::NetworkStatus::ViaWiFi);
  r.forceStatus(platform::NetworkStatus::ViaWWAN);
  r.forceStatus(platform::NetworkStatus::ViaWWAN);
  r.forceReachable(false);
  platform::RunLoop::main().runUntilIdle();
  // Going from Wi-Fi to mobile data is reported although the handler's value stays true, the
  // repeated mobile status is not, and losing the network gives false.
  EXPECT_EQ(changes, (std::vector<bool>{true, true, false}));
  EXPECT_EQ(r.status(), platform::NetworkStatus::NotReachable);
}

// A probe under way when a status is forced (a test or the console puts the
// phone on mobile data) must not put what it found over the forced status.
TEST(ReachabilityTest, AProbeUnderWayNeverOverwritesAForcedStatus) {
  // An interval of zero keeps probes running back to back, so a forced status is likely to arrive
  // during one.
  platform::Reachability r("127.0.0.1", 9, std::chrono::milliseconds(0));
  r.start();
  int overwritten = 0;
  for (int round = 0; round < 300; ++round) {
    r.forceStatus(std::nullopt);  // the probes take over again
    // The pause varies from 50 to 230 microseconds, so that forcing falls at different points of a
    // probe.
    std::this_thread::sleep_for(std::chrono::microseconds(50 + (round % 7) * 30));
    r.forceStatus(platform::NetworkStatus::ViaWWAN);
    // Gives a probe that was already under way time to finish and try to store its result before
    // the status is read.
    std::this_thread::sleep_for(std::chrono::microseconds(300));
    if (r.status() != platform::NetworkStatus::ViaWWAN) ++overwritten;
  }
  r.stop();
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(overwritten, 0);
}

TEST(ReachabilityTest, ALocalLinkIsAnUpRunningNonCellularInterfaceWithAnIPv4Address) {
  using F = platform::InterfaceFacts;
  struct Case {
    const char* what;
    std::vector<F> interfaces;
    bool reachable;
  };
  // The four flags are up, running, loopback and has an IPv4 address, in that order. The rows
  // below switch one or more of them, or the name, to show that each condition is needed.
  const F wifi{"wlan0", true, true, false, true};
  const Case cases[] = {
      {"no interfaces", {}, false},
      {"Wi-Fi up with an address", {wifi}, true},
      {"a wired link counts as well", {F{"eth0", true, true, false, true}}, true},
      {"loopback only", {F{"lo", true, true, true, true}}, false},
      {"mobile data only", {F{"rmnet0", true, true, false, true}}, false},
      {"Wi-Fi down", {F{"wlan0", false, false, false, true}}, false},
      {"Wi-Fi up but not running (no carrier)", {F{"wlan0", true, false, false, true}}, false},
      {"Wi-Fi without an IPv4 address", {F{"wlan0", true, true, false, false}}, false},
      {"mobile data beside Wi-Fi", {F{"rmnet0", true, true, false, true}, wifi}, true},
  };
  // One suitable interface is enough: mobile data beside Wi-Fi does not spoil the result.
  for (const auto& c : cases) EXPECT_EQ(platform::localWiFiReachable(c.interfaces), c.reachable) << c.what;
}

TEST(ReachabilityTest, TheLocalLinkIsReadFromTheSystemUnlessForced) {
  // The system's list holds each interface once, the loopback among them.
  const auto interfaces = platform::readInterfaces();
  size_t loopbacks = 0;
  for (size_t i = 0; i < interfaces.size(); ++i) {
    // An interface with several addresses must be merged into one entry, so no two entries may
    // share a name.
    for (size_t j = i + 1; j < interfaces.size(); ++j) EXPECT_NE(interfaces[i].name, interfaces[j].name);
    if (interfaces[i].loopback) ++loopbacks;
  }
  EXPECT_GE(loopbacks, 1u);
  EXPECT_EQ(platform::isLocalWiFiReachable(), platform::localWiFiReachable(interfaces));
  // The forced value is shared by the process; the destructor clears it however the test is left.
  struct Unforce {
    ~Unforce() { platform::forceLocalWiFi(std::nullopt); }
  } unforce;
  platform::forceLocalWiFi(false);
  EXPECT_FALSE(platform::isLocalWiFiReachable());
  platform::forceLocalWiFi(true);
  EXPECT_TRUE(platform::isLocalWiFiReachable());
  platform::forceLocalWiFi(std::nullopt);
  // With the forced value gone, the answer again follows the system's own interfaces.
  EXPECT_EQ(platform::isLocalWiFiReachable(), platform::localWiFiReachable(platform::readInterfaces()));
}
