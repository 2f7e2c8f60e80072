// A person's walk through every screen the console reaches, in both
// languages: the portal's login form and its partner page, the login of the
// demo user into the portal and the IM, the home page, the logout, the
// login form again; and the start screen with its topics and alerts. No
// text on any of them is a raw key: every key the screens asked for is in
// the strings table of the language, and no screen line looks like a key.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "app/console.h"
#include "app/line_reader.h"
#include "app/options.h"
#include "app/portal_start.h"
#include "imserver/demo_organisation.h"
#include "imserver/server_pair.h"
#include "platform/bundle.h"
#include "platform/deployment_settings.h"
#include "platform/paths.h"
#include "platform/run_loop.h"
#include "platform/user_defaults.h"
#include "platform/ui/application.h"
#include "portal-server/portal_server.h"
#include "shell/portal_root.h"
#include "support/test_support.h"
#include "util/LanUtil.h"
#include "util/file_log.h"
#include "util/ui/UIAdapterUtil.h"

namespace {

using testsupport::TempDir;

// Screen lines (not the echoed commands) that look like a key: words of
// lower-case letters joined by underscores.
std::vector<std::string> keyLikeLines(const std::string& out) {
  static const std::regex kKey("\\b[a-z]+(_[a-zA-Z0-9]+)+\\b");
  std::vector<std::string> found;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("> ", 0) != 0 && std::regex_search(line, kKey)) found.push_back(line);
  }
  return found;
}

class ConsoleWalk : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    platform::Paths::setHomeFolder(dir / "home");
    platform::Bundle::main().setResourcePath(ORVIX_RESOURCES_DIR);
    std::string error;
    auto settings =
        platform::DeploymentSettings::load(platform::Bundle::main().pathForResource("deployment", "json"), &error);
    ASSERT_TRUE(settings) << error;
    platform::DeploymentSettings::setCurrent(std::move(*settings));
    platform::UserDefaults::standard().setString("userLanguage", GetParam());
    set_log_file_path((dir / "engine.log").c_str());
    LanUtil::initUserLanguage();
    UIAdapterUtil::customNavigationBar();
    platform::Bundle::main().clearMissingKeys();
  }
  void TearDown() override {
    platform::RunLoop::main().runUntilIdle();
    platform::ui::Application::shared().reset();
    set_log_file_path("");
  }

  std::string run(const std::string& script) {
    std::istringstream in(script);
    app::StreamLineReader reader(in);
    std::ostringstream out;
    EXPECT_EQ(app::runConsole(reader, out, true), 0);
    return out.str();
  }
  void expectNoRawKey(const std::string& out) {
    EXPECT_EQ(platform::Bundle::main().missingKeys(), std::vector<std::string>{}) << out;
    EXPECT_EQ(keyLikeLines(out), std::vector<std::string>{}) << out;
  }

  TempDir dir;
};

TEST_P(ConsoleWalk, ThePortalScreensFromTheLoginToTheLogout) {
  // The portal's application delegate lives as long as the process, and the
  // walk starts from its cold start (ctest gives every case a process).
  if (shell::portalAppDelegate()) GTEST_SKIP() << "the portal already started in this process";
  portalserver::PortalServer portal;
  portal.setFixture("ssoLogin.html", {{"status", 0}, {"msg", "登录成功"}, {"userId", "demo"}, {"vid", "v-demo"},
                                      {"AuthUser_LoginId", "demo"}, {"AuthUser_AuthToken", "demo-token"}});
  ASSERT_GT(portal.start(), 0);
  std::string error;
  auto demo = imserver::loadDemoOrganisation(imserver::demoOrganisationFolder(), 1767225600, &error);
  ASSERT_TRUE(demo) << error;
  imserver::ServerPair im(demo->directory);
  imserver::applyDemoOrganisation(im, *demo);
  ASSERT_TRUE(im.start());
  im.im().setCheckPasswords(true);
  ASSERT_TRUE(im.im().writePublicKeyFile(dir / "server.key"));

  app::Options options;
  options.console = true;
  options.portal = portal.baseUrl();
  options.accessHost = "127.0.0.1";
  options.accessPort = im.access().port();
  options.serverKey = (dir / "server.key").string();
  app::applyPortalSettings(options);
  app::installPortal(options);
  // The form's numbers: 1 cancel, 2 partners, 3 user, 4 password,
  // 5 remember, 6 log in; the home page's 1 is its account button.
  const std::string out = run(
      "tap 2\nshow\nback\n"
      "tap 3\ntype demo\nreturn\ntype demo\ntap 5\ntap 6\nwait 3\nshow\n"
      "tap 1\nwait 1\ntap 1\nshow\ntap 1\nshow\nquit\n");
  std::ostringstream quit;
  app::closePortal(quit);
  app::setConsoleRootFactory(nullptr);

  // The walk reached the home page: both logins happened.
  bool portalLogin = false;
  for (const auto& r : portal.requests()) {
    auto name = r.params.find("username");
    portalLogin = portalLogin || (r.path.find("ssoLogin.html") != std::string::npos && name != r.params.end() &&
                                  name->second == "demo");
  }
  EXPECT_TRUE(portalLogin) << out;
  EXPECT_GE(im.im().requests().count(21), 1u) << out;
  expectNoRawKey(out);
}

TEST_P(ConsoleWalk, TheStartScreenItsTopicsAndAlerts) {
  app::setConsoleRootFactory(nullptr);
  const std::string out = run(
      "tap 1\ntap 2\nanswer 1\ntap 3\nanswer 0\nback\n"
      "tap 2\ntap 2\nanswer 0\nback\n"
      "tap 3\nshow\nback\nquit\n");
  EXPECT_EQ(out.find("? could not"), std::string::npos) << out;
  EXPECT_EQ(out.find("!! ALERT", out.rfind("> back")), std::string::npos) << "an alert was left: " << out;
  expectNoRawKey(out);
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, ConsoleWalk, ::testing::Values("zh-Hans", "en"),
                         [](const auto& info) { return std::string(info.param) == "en" ? "English" : "Chinese"; });

}  // namespace
