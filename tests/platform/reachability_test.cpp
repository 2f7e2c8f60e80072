#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/notification_center.h"
#include "platform/reachability.h"
#include "platform/run_loop.h"

TEST(ReachabilityTest, ForcedStatesReportEachChangeOnceOnTheMainLoop) {
  platform::RunLoop::main().runUntilIdle();
  platform::Reachability r("127.0.0.1", 1);
  std::vector<bool> changes;
  r.setChangeHandler([&](bool up) { changes.push_back(up); });
  int me = 0;
  int notes = 0;
  platform::NotificationCenter::defaultCenter().addObserver(
      &me, platform::kReachabilityChangedNotification, [&](const platform::Notification&) { ++notes; });
  r.forceReachable(true);
  r.forceReachable(true);
  r.forceReachable(false);
  EXPECT_TRUE(changes.empty());  // delivered on the main loop, not inline
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(changes, (std::vector<bool>{true, false}));
  EXPECT_EQ(notes, 2);
  EXPECT_FALSE(r.isReachable());
  platform::NotificationCenter::defaultCenter().removeObserver(&me);
}

TEST(ReachabilityTest, ProbesAListeningPortAndAClosedOne) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(fd, 4), 0);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  int port = ntohs(addr.sin_port);
  EXPECT_TRUE(platform::Reachability("127.0.0.1", port).probeNow());
  ::close(fd);
  EXPECT_FALSE(platform::Reachability("127.0.0.1", port).probeNow());
}
