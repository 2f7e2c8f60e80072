// The run loop's asynchronous client socket: the outcome of a connection
// arrives on the loop, never inline, and a closed socket reports nothing.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <vector>

#include "platform/run_loop.h"
#include "platform/socket_client.h"
#include "support/bounded_wait.h"

namespace {

// A loopback port; listening when asked, else closed (a connection there
// is refused).
class Port {
 public:
  explicit Port(bool listening) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
      port_ = ntohs(addr.sin_port);
    }
    if (listening) {
      ::listen(fd_, 4);
    } else {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~Port() {
    if (fd_ >= 0) ::close(fd_);
  }
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// Serves the main loop until the socket has reported.
bool pumpUntilReported(const std::vector<bool>& reports) {
  return testsupport::spinUntil([&] {
    platform::RunLoop::main().runUntilIdle();
    return !reports.empty();
  });
}

TEST(SocketClientTest, ReportsTheOutcomeOnItsRunLoop) {
  platform::RunLoop::main().runUntilIdle();
  struct Case {
    bool listening;
    bool connected;
  };
  for (const Case& k : {Case{true, true}, Case{false, false}}) {
    SCOPED_TRACE(k.listening);
    Port port(k.listening);
    ASSERT_NE(port.port(), 0);
    std::vector<bool> reports;
    auto socket = platform::SocketClient::open(
        "127.0.0.1", port.port(), [&](bool connected) { reports.push_back(connected); }, platform::RunLoop::main());
    ASSERT_TRUE(socket);
    ASSERT_TRUE(pumpUntilReported(reports));
    EXPECT_EQ(reports, std::vector<bool>{k.connected});
    EXPECT_EQ(socket->isConnected(), k.connected);
    socket->close();
    EXPECT_FALSE(socket->isConnected());
  }
}

TEST(SocketClientTest, RefusesWhatIsNotAnIPv4AddressAndPort) {
  struct Case {
    const char* address;
    int port;
  };
  for (const Case& k : {Case{"", 9002}, Case{"im.example", 9002}, Case{"::1", 9002}, Case{"127.0.0.1", 0},
                        Case{"127.0.0.1", 65536}, Case{"127.0.0.1 ", 9002}, Case{"256.1.1.1", 9002}}) {
    EXPECT_FALSE(platform::SocketClient::open(k.address, k.port, [](bool) {}, platform::RunLoop::main()))
        << k.address << ":" << k.port;
  }
}

TEST(SocketClientTest, AClosedSocketReportsNothing) {
  platform::RunLoop::main().runUntilIdle();
  Port refused(false);
  std::vector<bool> reports;
  auto socket = platform::SocketClient::open(
      "127.0.0.1", refused.port(), [&](bool connected) { reports.push_back(connected); }, platform::RunLoop::main());
  ASSERT_TRUE(socket);
  socket->close();  // before the loop has served the report, if one was made
  socket.reset();
  platform::RunLoop::main().runUntilIdle();
  EXPECT_TRUE(reports.empty());
}

}  // namespace
