// What a login writes under the home folder (databases, logs, the key and
// avatar files, settings) is private to the user even under the permissive
// creation mask of a typical shell.
#include "session_fixture.h"
#include "support/private_modes.h"

namespace sessiontest {
namespace {

TEST_F(SessionE2E, EverythingALoginWritesIsPrivateToTheUser) {
  testsupport::ScopedUmask mask(022);
  im().offline().queueText(1001, 1002, "waiting for you", 1700000100);
  ASSERT_TRUE(c->startConnectAttempt(false));
  ASSERT_TRUE(pumpUntil([&] { return c->connStatus() == 4 && c->isOfflineMsgFinish.load(); }));
  withClockMoving([this] {
    EXPECT_TRUE(util::BackgroundTasks::shared().waitUntilIdle(10s)) << "the avatar downloads did not end";
    c->shutdown();
  }, "the connection's shutdown", 30s);

  const std::filesystem::path documents = StringUtil::getHomeDir();
  ASSERT_TRUE(std::filesystem::exists(documents / "1001/orvix.sqlite"));
  ASSERT_TRUE(std::filesystem::exists(home / "Orvix.log"));
  bool engineLog = false;
  for (const auto& entry : std::filesystem::directory_iterator(documents)) {
    engineLog = engineLog || entry.path().filename().string().rfind("client", 0) == 0;
  }
  EXPECT_TRUE(engineLog);
  // The server's key was copied in by the test itself, not by the login.
  auto open = testsupport::entriesOpenToOthers(home.path());
  std::erase_if(open, [](const std::string& e) { return e.rfind("Documents/rsa_public.key ", 0) == 0; });
  EXPECT_TRUE(open.empty()) << testing::PrintToString(open);
}

}  // namespace
}  // namespace sessiontest
