// The portal in the console: start-up against a loopback portal and IM
// server, the login form, a login through it, the home page and the IM
// connection's state, and the logout.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "imserver/server_pair.h"
#include "portal-server/portal_server.h"
#include "run_tormi.h"
#include "support/test_support.h"

using testsupport::TempDir;

namespace {

std::string runConsole(const TempDir& dir, const std::string& args, const std::string& script) {
  testsupport::writeFile(dir / "script.txt", script);
  const apptest::Run run =
      apptest::runTormi("--console --home " + (dir / "home").string() + " " + args + " < " + (dir / "script.txt").string());
  EXPECT_EQ(run.status, 0) << run.output;
  return run.output;
}

// The screen drawn after the command (up to the next command's echo).
std::string screenAfter(const std::string& out, const std::string& command) {
  size_t at = command.empty() ? 0 : out.find("> " + command + "\n");
  if (at == std::string::npos) return "";
  size_t from = command.empty() ? 0 : at + command.size() + 3;
  size_t next = out.find("\n> ", from);
  return out.substr(from, next == std::string::npos ? std::string::npos : next - from);
}

}  // namespace

TEST(PortalConsole, LogsInThroughTheFormShowsTheHomePageAndTheImStateAndLogsOut) {
  TempDir dir;
  portalserver::PortalServer portal;
  ASSERT_GT(portal.start(), 0);
  imserver::ServerPair im;
  ASSERT_TRUE(im.start());
  std::filesystem::create_directories(dir / "home/Documents");
  ASSERT_TRUE(im.im().writePublicKeyFile(dir / "home/Documents/rsa_public.key"));

  const std::string out = runConsole(
      dir, "--portal " + portal.baseUrl() + " --access 127.0.0.1:" + std::to_string(im.access().port()),
      "tap 3\ntype 10001\ntap 4\ntype pw-1\ntap 登录\nwait 3\nshow\ntap 退出登录\nwait 1\nquit\n");

  // A cold start asks for the login over the home page.
  const std::string first = screenAfter(out, "");
  EXPECT_NE(first.find("==== 登录 ===="), std::string::npos) << out;
  EXPECT_EQ(first.find("已登录"), std::string::npos) << out;

  // The form logged the portal user in, then the home page shows the user
  // and the IM, which the same account logged in.
  bool loggedIn = false;
  for (const auto& r : portal.requests()) {
    if (r.path.find("ssoLogin.html") == std::string::npos) continue;
    auto name = r.params.find("username");
    loggedIn = name != r.params.end() && name->second == "10001";
  }
  EXPECT_TRUE(loggedIn) << out;
  const std::string home = screenAfter(out, "show");
  EXPECT_NE(home.find("已登录: 10001"), std::string::npos) << out;
  EXPECT_NE(home.find("IM: 消息"), std::string::npos) << out;
  // The logout tells the portal, ends the portal login and the IM's.
  bool loggedOff = false;
  for (const auto& r : portal.requests()) {
    auto id = r.params.find("employeeid");
    if (r.path.find("logoff.html") != std::string::npos) loggedOff = id != r.params.end() && id->second == "10001";
  }
  EXPECT_TRUE(loggedOff) << out;
  const std::string after = screenAfter(out, "wait 1");
  EXPECT_NE(after.find("未登录"), std::string::npos) << out;
  EXPECT_NE(after.find("IM: 未连接"), std::string::npos) << out;
  // The password never shows.
  EXPECT_EQ(out.find("pw-1", out.find("> type pw-1") + 12), std::string::npos) << out;
}
