// The access step before a connection: how long it waits by the kind of
// network, what it tells the access server of a server that could not be
// reached, and the direct road to the remembered IM server.
#include "session_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/atomic_file.h"
#include "platform/console_log.h"
#include "session/access_conn.h"

namespace sessiontest {
namespace accessroad {

// A loopback port where nothing listens: a connection there is refused.
uint16_t closedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  uint16_t port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
    port = ntohs(addr.sin_port);
  }
  ::close(fd);
  return port;
}

int32_t clockSeconds() { return static_cast<int32_t>(platform::Clock::current().wallMillis() / 1000); }

class AccessRoad : public SessionE2E {
 protected:
  // A fresh engine context and the stored server configuration, as every
  // connection attempt has them.
  void SetUp() override {
    SessionE2E::SetUp();
    c->reInitConn();
    OrvixUser::getDatabase()->getServerConfig();
  }
  int direct() {
    return withClockMoving([] { return AccessConn::getConn()->connectToServer(); }, "the direct connection");
  }
  int viaAccess() {
    return withClockMoving([] { return AccessConn::getConn()->connectToAccessServer(); }, "the access step");
  }
};

TEST_F(AccessRoad, TheConnectTimeOutIsLongerOnMobileData) {
  struct Case {
    int netType;
    int seconds;
  };
  for (const Case& k : {Case{0, 5}, Case{1, 10}}) {
    manager->networkKind = k.netType;
    EXPECT_EQ(AccessConn::getConn()->getConnectTimeout(), k.seconds) << k.netType;
  }
  manager->networkKind = 0;
}

TEST_F(AccessRoad, AnAssignedServerIsRememberedWithAnOfferedVersion) {
  servers.access().enqueue(imserver::AccessStep::answer(
      imserver::AccessReply::update(3, "9.1", "http://update.example/offer", "127.0.0.1", im().port())));
  ASSERT_EQ(viaAccess(), 0);
  // Nothing was failing: the request reports no server.
  const auto sent = servers.access().requests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].failedServerFlag, 0);
  EXPECT_EQ(sent[0].failedAddress, "");
  EXPECT_EQ(UserDefaults::getLastConnIp().value_or(""), "127.0.0.1");
  EXPECT_EQ(UserDefaults::getLastConnPort(), im().port());
  EXPECT_NEAR(UserDefaults::getLastConnTime(), clockSeconds(), 5);
  EXPECT_FALSE(c->forceUpdate.load());
  EXPECT_TRUE(c->hasNewVersion.load());
  EXPECT_EQ(c->updateVersion.get(), "9.1");
  EXPECT_EQ(UserDefaults::getNewAppVersion(), "9.1");
  EXPECT_EQ(UserDefaults::getStringValueForKey("new_version_url").value_or(""), "http://update.example/offer");
}

TEST_F(AccessRoad, TheDirectRoadUsesTheRememberedServerWhileItIsValid) {
  UserDefaults::setServerValidTime(24);
  struct Case {
    const char* what;
    bool reachable;      // the remembered server accepts the connection
    int32_t ageSeconds;  // since it was assigned
    bool asksAccess;
  };
  for (const Case& k : {Case{"valid and up", true, 60, false}, Case{"expired", true, 25 * 3600, true},
                        Case{"valid but down", false, 60, true}}) {
    SCOPED_TRACE(k.what);
    withClockMoving([this] { c->reInitConn(); }, "the engine context's renewal");
    const size_t asked = servers.access().requests().size();
    const uint16_t port = k.reachable ? im().port() : closedPort();
    ASSERT_NE(port, 0);
    UserDefaults::setLastConnIp("127.0.0.1");
    UserDefaults::setLastConnPort(port);
    UserDefaults::setLastConnTime(clockSeconds() - k.ageSeconds);
    UserDefaults::setFailConnIp("");
    UserDefaults::setFailConnPort(0);

    EXPECT_EQ(direct(), 0);
    const auto sent = servers.access().requests();
    ASSERT_EQ(sent.size(), asked + (k.asksAccess ? 1 : 0));
    if (!k.asksAccess) continue;
    // A server that refused is reported to the access server and kept as
    // the failed one; the access step then remembers the server it assigned.
    const bool failed = !k.reachable;
    EXPECT_EQ(sent.back().failedServerFlag, failed ? 1 : 0);
    EXPECT_EQ(sent.back().failedAddress, failed ? "127.0.0.1" : "");
    EXPECT_EQ(sent.back().failedPort, failed ? port : 0);
    EXPECT_EQ(UserDefaults::getFailConnIp().value_or(""), failed ? "127.0.0.1" : "");
    EXPECT_EQ(UserDefaults::getFailConnPort(), failed ? port : 0);
    EXPECT_EQ(UserDefaults::getLastConnPort(), im().port());
  }
}

TEST_F(AccessRoad, ForgettingTheRememberedServerSendsTheNextRoadToTheAccessServer) {
  UserDefaults::setServerValidTime(24);
  UserDefaults::setLastConnIp("127.0.0.1");
  UserDefaults::setLastConnPort(im().port());
  UserDefaults::setLastConnTime(clockSeconds());
  AccessConn::getConn()->removeLastConnectData();
  EXPECT_EQ(UserDefaults::getLastConnIp().value_or("?"), "");
  EXPECT_EQ(UserDefaults::getLastConnPort(), 0);
  EXPECT_EQ(UserDefaults::getLastConnTime(), 0);
  EXPECT_EQ(direct(), 0);
  EXPECT_EQ(servers.access().requests().size(), 1u);
}

// The connection object's plain socket road: the server it keeps apart
// from the access step's, and its socket, which says so on the console
// when the server cannot be reached.
TEST_F(AccessRoad, ThePlainSocketRoadReadsItsServerAndReportsAFailedSocket) {
  UserDefaults::setStringValueWithKeyAndNewValue("last_connect_ip", std::string("10.0.0.7"));
  UserDefaults::setIntValueWithKeyAndNewValue("last_connect_port", 9002);
  c->getLastConnectData();
  EXPECT_EQ(c->lastConnectIp.get(), "10.0.0.7");
  EXPECT_EQ(c->lastConnectPort.load(), 9002);
  c->getTickCountByNext();
  EXPECT_EQ(c->dnextTime.load(), clockSeconds());

  std::mutex mutex;
  size_t failures = 0;
  platform::Console::setSink([&](const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex);
    if (line == "连接失败") ++failures;
  });
  auto failed = [&] {
    std::lock_guard<std::mutex> lock(mutex);
    return failures;
  };
  EXPECT_FALSE(c->CreateSocketClientPORT("not an address", 9002));
  const uint16_t refused = closedPort();
  ASSERT_NE(refused, 0);
  ASSERT_TRUE(c->CreateSocketClientPORT("127.0.0.1", refused));
  const bool reported = pumpUntil([&] { return failed() > 0; });
  platform::Console::setSink(nullptr);
  ASSERT_TRUE(reported);
  EXPECT_EQ(failed(), 1u);
}

// The engine reads the server's key from the home folder, where the server
// may have put a newer one: the shipped key is copied there only while no
// home copy exists, and never over one.
TEST_F(AccessRoad, TheShippedKeyIsCopiedHomeOnlyWhileNoHomeCopyExists) {
  const std::filesystem::path home = std::filesystem::path(StringUtil::getHomeDir()) / "rsa_public.key";
  const std::filesystem::path shipped = std::filesystem::path(StringUtil::getHomeDir()) / "shipped";
  std::filesystem::create_directories(shipped);
  const std::string serverKey = platform::readWholeFile(home).value_or("");
  ASSERT_FALSE(serverKey.empty());
  struct Case {
    const char* what;
    std::string homeCopy;  // "" for none
    std::string inBundle;
  };
  for (const Case& k : {Case{"a home copy stays", serverKey, "an older key"}, Case{"none: copied", "", serverKey}}) {
    SCOPED_TRACE(k.what);
    if (k.homeCopy.empty()) {
      std::filesystem::remove(home);
    } else {
      ASSERT_TRUE(platform::writeFileAtomically(home, k.homeCopy));
    }
    ASSERT_TRUE(platform::writeFileAtomically(shipped / "rsa_public.key", k.inBundle));
    platform::Bundle::main().setResourcePath(shipped);
    const bool up = withClockMoving([this] { return c->initConn(); }, "the connection");
    platform::Bundle::main().setResourcePath(ORVIX_RESOURCES_DIR);
    EXPECT_TRUE(up);
    EXPECT_EQ(platform::readWholeFile(home).value_or(""), serverKey);
  }
  // The key the engine was given is the home copy: the login goes through.
  c->setConnStatus(0);
  ASSERT_TRUE(loginToState4());
}

}  // namespace accessroad
}  // namespace sessiontest
