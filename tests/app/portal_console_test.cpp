// The portal in the console: start-up against a loopback portal and IM
// server, the login form, a login through it, the office tab shell and the
// IM connection's state, and the settings page's logout.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "imserver/commands.h"
#include "imserver/message_codec.h"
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
std::string portalScreenAfter(const std::string& out, const std::string& command) {
  size_t at = command.empty() ? 0 : out.find("> " + command + "\n");
  if (at == std::string::npos) return "";
  size_t from = command.empty() ? 0 : at + command.size() + 3;
  size_t next = out.find("\n> ", from);
  return out.substr(from, next == std::string::npos ? std::string::npos : next - from);
}

// The loopback portal and IM servers of a console run, with the IM's key
// in the home folder; the console's arguments for them.
struct ConsoleServers {
  portalserver::PortalServer portal;
  imserver::ServerPair im;
  bool start(const TempDir& dir) {
    if (portal.start() <= 0 || !im.start()) return false;
    std::filesystem::create_directories(dir / "home/Documents");
    return im.im().writePublicKeyFile(dir / "home/Documents/rsa_public.key");
  }
  std::string args() {
    return "--portal " + portal.baseUrl() + " --access 127.0.0.1:" + std::to_string(im.access().port());
  }
};

}  // namespace

TEST(PortalConsole, LogsInThroughTheFormShowsTheOfficeAndTheImStateAndLogsOut) {
  TempDir dir;
  portalserver::PortalServer portal;
  ASSERT_GT(portal.start(), 0);
  imserver::ServerPair im;
  ASSERT_TRUE(im.start());
  std::filesystem::create_directories(dir / "home/Documents");
  ASSERT_TRUE(im.im().writePublicKeyFile(dir / "home/Documents/rsa_public.key"));

  const std::string out = runConsole(
      dir, "--portal " + portal.baseUrl() + " --access 127.0.0.1:" + std::to_string(im.access().port()),
      "tap 3\ntype 10001\ntap 4\ntype pw-1\ntap 登录\nwait 3\ntab 2\nwait 2\ntab 5\ntap 设置\ntap 退出登录\nwait 2\n"
      "tap 移动办公\nquit\n");

  // A cold start asks for the login over the home page.
  const std::string first = portalScreenAfter(out, "");
  EXPECT_NE(first.find("==== 登录 ===="), std::string::npos) << out;

  // The form logged the portal user in, and the same account the IM.
  bool loggedIn = false;
  for (const auto& r : portal.requests()) {
    if (r.path.find("ssoLogin.html") == std::string::npos) continue;
    auto name = r.params.find("username");
    loggedIn = name != r.params.end() && name->second == "10001";
  }
  EXPECT_TRUE(loggedIn) << out;
  EXPECT_GE(im.im().requests().count(imserver::cmd::kLogin), 1u) << out;
  // The login lands on the office tab shell, whose chats tab is titled by
  // the IM's state: connected, it reads "消息".
  const std::string office = portalScreenAfter(out, "wait 3");
  EXPECT_NE(office.find("==== Tormi办公 ===="), std::string::npos) << out;
  EXPECT_NE(office.find("*{tab 1}"), std::string::npos) << out;
  EXPECT_NE(portalScreenAfter(out, "wait 2").find("==== 消息 ===="), std::string::npos) << out;
  // The settings page's logout tells the portal, ends the portal login and
  // the IM's, and leads back to the home.
  bool loggedOff = false;
  for (const auto& r : portal.requests()) {
    auto id = r.params.find("employeeid");
    if (r.path.find("logoff.html") != std::string::npos) loggedOff = id != r.params.end() && id->second == "10001";
  }
  EXPECT_TRUE(loggedOff) << out;
  EXPECT_NE(portalScreenAfter(out, "tap 退出登录").find("登出成功"), std::string::npos) << out;
  EXPECT_GE(im.im().requests().count(imserver::cmd::kLogout), 1u) << out;
  const size_t loggedOut = out.find("> tap 退出登录\n");
  ASSERT_NE(loggedOut, std::string::npos) << out;
  EXPECT_NE(out.find("==== 首页 ====", loggedOut), std::string::npos) << out;
  // The office asks for the login again.
  EXPECT_NE(portalScreenAfter(out, "tap 移动办公").find("==== 登录 ===="), std::string::npos) << out;
  // The password never shows.
  EXPECT_EQ(out.find("pw-1", out.find("> type pw-1") + 12), std::string::npos) << out;
}

// Standard output belongs to the console: a whole session, from the login
// through the IM's sync to the logout, prints screens and start-up lines,
// and no trace line of the engine or the session.
namespace {

// A portal whose login answers for the IM's demo user, and the IM server
// whose key the home holds.
void startDemoServers(const TempDir& dir, portalserver::PortalServer& portal, imserver::ServerPair& im) {
  portal.setFixture("ssoLogin.html", {{"status", 0}, {"msg", "登录成功"}, {"userId", "demo"}, {"vid", "v-demo"},
                                      {"AuthUser_LoginId", "demo"}, {"AuthUser_AuthToken", "demo-token"}});
  ASSERT_GT(portal.start(), 0);
  ASSERT_TRUE(im.start());
  std::filesystem::create_directories(dir / "home/Documents");
  ASSERT_TRUE(im.im().writePublicKeyFile(dir / "home/Documents/rsa_public.key"));
}

// The demo user logged in through the form, then the script (which ends
// with its own quit).
std::string demoConsole(const TempDir& dir, const portalserver::PortalServer& portal, imserver::ServerPair& im,
                        const std::string& script) {
  return runConsole(dir, "--portal " + portal.baseUrl() + " --access 127.0.0.1:" + std::to_string(im.access().port()),
                    "tap 3\ntype demo\ntap 4\ntype demo\ntap 6\nwait 3\n" + script);
}

}  // namespace

TEST(PortalConsole, ASessionPrintsScreensAndNoTraceLine) {
  TempDir dir;
  portalserver::PortalServer portal;
  imserver::ServerPair im;
  ASSERT_NO_FATAL_FAILURE(startDemoServers(dir, portal, im));
  testsupport::writeFile(dir / "script.txt", "tap 3\ntype demo\ntap 4\ntype demo\ntap 6\nwait 3\nshow\ntap 1\nwait 1\nquit\n");
  // Standard output alone: what goes to standard error is not the console's.
  const apptest::Run run = apptest::runTormi("--console --home " + (dir / "home").string() + " --portal " +
                                             portal.baseUrl() + " --access 127.0.0.1:" +
                                             std::to_string(im.access().port()) + " < " +
                                             (dir / "script.txt").string() + " 2>/dev/null; exit $?; :");
  ASSERT_EQ(run.status, 0) << run.output;
  ASSERT_NE(run.output.find("==== Tormi办公 ===="), std::string::npos) << run.output;
  static const std::regex kTrace(R"(^\d\d:\d\d:\d\d\.\d{3} |^[A-Z]+(_[A-Z]+)+:|thread exit|\[(DEBU|INFO|WARN|ERRO)\])");
  std::istringstream lines(run.output);
  for (std::string line; std::getline(lines, line);) EXPECT_FALSE(std::regex_search(line, kTrace)) << line;
}

TEST(PortalConsole, QuittingLetsTheOfflineAcknowledgementsGoOutFirst) {
  TempDir dir;
  portalserver::PortalServer portal;
  imserver::ServerPair im;
  // Paced 10 ms apart, these take ten seconds to acknowledge: the quit
  // eight seconds in comes while many are still to go (or, on a slow
  // machine, while the offline phase still runs, which it lets end first).
  constexpr uint32_t kCount = 1000;
  for (uint32_t i = 0; i < kCount; ++i) im.im().offline().queueText(1001, 1002, "q" + std::to_string(i), 1700000000 + i);
  ASSERT_NO_FATAL_FAILURE(startDemoServers(dir, portal, im));
  const std::string out = runConsole(dir,
                                     "--portal " + portal.baseUrl() + " --access 127.0.0.1:" +
                                         std::to_string(im.access().port()),
                                     "tap 3\ntype demo\ntap 4\ntype demo\ntap 6\nwait 8\nquit\n");
  EXPECT_NE(out.find("tormi: 1000 offline messages, 1000 acknowledged"), std::string::npos) << out;
  EXPECT_EQ(im.im().receiveAcks().size(), kCount);
  EXPECT_EQ(im.im().offline().pending(1001), 0u);
}

TEST(PortalConsole, ChatAndMassFindPeopleByNameIdOrAccountAndOpenTheirChats) {
  TempDir dir;
  portalserver::PortalServer portal;
  imserver::ServerPair im;
  ASSERT_NO_FATAL_FAILURE(startDemoServers(dir, portal, im));
  const std::string out =
      // The directory arrives after the login; on a loaded machine it may
      // take longer than the login's own wait, so the person waits again.
      demoConsole(dir, portal, im, "chats\nwait 5\nchat 王波\nback\nmass 张丽,1003,carol,1001\nback\nmass 张丽,无此人\nquit\n");
  EXPECT_NE(portalScreenAfter(out, "chat 王波").find("==== 王波 ===="), std::string::npos) << out;
  // The user is no receiver of its own mass message.
  const std::string mass = portalScreenAfter(out, "mass 张丽,1003,carol,1001");
  EXPECT_NE(mass.find("==== 一呼万应 ===="), std::string::npos) << out;
  EXPECT_NE(mass.find("你将向3人发送一呼万应消息"), std::string::npos) << out;
  EXPECT_NE(out.find("? could not mass 张丽,无此人"), std::string::npos) << out;
}

TEST(PortalConsole, AMassMessageCardCountsTheReceiversWhoReplied) {
  TempDir dir;
  portalserver::PortalServer portal;
  imserver::ServerPair im;
  ASSERT_NO_FATAL_FAILURE(startDemoServers(dir, portal, im));
  // As the demo program does: the present people answer a mass message.
  im.im().setDemoRepliesToMass(true);
  // The console's wait is a plain pause, so the replies are looked for on
  // each screen of a row of short waits rather than after one long one.
  std::string script = "tap 3\ntype demo\ntap 4\ntype demo\ntap 6\nwait 3\nmass 张丽,王波\ntype 下午三点开会\nreturn\n";
  for (int i = 0; i < 15; ++i) script += "wait 1\n";
  const std::string out =
      runConsole(dir, "--portal " + portal.baseUrl() + " --access 127.0.0.1:" + std::to_string(im.access().port()),
                 script + "quit\n");
  const size_t sent = out.find("> return\n");
  ASSERT_NE(sent, std::string::npos) << out;
  EXPECT_NE(out.find("2位接收者，2位已回复 | 下午三点开会", sent), std::string::npos) << out;
}

TEST(PortalConsole, PullRefreshesTheTaskBoardAndMoreAsksForItsNextPage) {
  TempDir dir;
  portalserver::PortalServer portal;
  auto task = [](const std::string& id) {
    return nlohmann::json{{"ID", id},       {"ItemName", "任务" + id}, {"TaskName", "项目"}, {"personliable", "张三"},
                          {"state", "待填报"}, {"overDay", 3},         {"EndTime", "/Date(1798675200000)/"},
                          {"BeginTime", "/Date(1798243200000)/"}};
  };
  nlohmann::json ten = nlohmann::json::array();
  for (int i = 0; i < 10; ++i) ten.push_back(task("t" + std::to_string(i)));
  portal.setFixture("m/getTodoListForTaskAll.do",
                    {{"$pages",
                      {{"param", "pagenum"},
                       {"answers",
                        {{"1", {{"status", 0}, {"msg", "ok"}, {"data", ten}}},
                         {"2", {{"status", 0}, {"msg", "ok"}, {"data", nlohmann::json::array({task("u")})}}}}}}}});
  ASSERT_GT(portal.start(), 0);
  imserver::ServerPair im;
  ASSERT_TRUE(im.start());
  std::filesystem::create_directories(dir / "home/Documents");
  ASSERT_TRUE(im.im().writePublicKeyFile(dir / "home/Documents/rsa_public.key"));

  const std::string out = runConsole(
      dir, "--portal " + portal.baseUrl() + " --access 127.0.0.1:" + std::to_string(im.access().port()),
      "tap 3\ntype 10001\ntap 4\ntype pw-1\ntap 登录\nwait 3\nlink vivuruza://TaskTabViewController\nwait 2\n"
      "pull\nwait 2\nmore\nwait 2\nscroll down\nquit\n");
  std::vector<std::string> pages;
  for (const auto& r : portal.requests()) {
    if (r.path.find("getTodoListForTaskAll.do") == std::string::npos) continue;
    auto page = r.params.find("pagenum");
    pages.push_back(page == r.params.end() ? "?" : page->second);
  }
  // The board's first load, the pull's first page again, then the next page
  // (the flick to the end afterwards asks for the one after).
  ASSERT_GE(pages.size(), 3u) << out;
  EXPECT_EQ(std::vector<std::string>(pages.begin(), pages.begin() + 3), (std::vector<std::string>{"1", "1", "2"})) << out;
  // The next page's row is under the others.
  EXPECT_NE(portalScreenAfter(out, "scroll down").find("任务u"), std::string::npos) << out;
}

// The demo portal as a new user meets it: a tapped task opens its own
// details, and the board's next page brings rows the first did not hold.
TEST(PortalConsole, TheDemoBoardOpensTheTappedTaskAndPagesOnToNewRows) {
  TempDir dir;
  ConsoleServers servers;
  ASSERT_TRUE(servers.start(dir));
  const std::string out = runConsole(
      dir, servers.args(),
      "tap 3\ntype 10001\ntap 4\ntype pw-1\ntap 登录\nwait 3\nlink vivuruza://TaskTabViewController\nwait 2\ntap 客户回访记录\nwait 2\nshow\n"
      "tap 返回\nwait 1\nmore\nwait 2\nscroll down\nquit\n");
  const std::string details = portalScreenAfter(out, "show");
  EXPECT_NE(details.find("==== 客户回访记录 ===="), std::string::npos) << out;
  EXPECT_NE(details.find("请张三负责客户回访记录"), std::string::npos) << out;
  EXPECT_EQ(details.find("季度经营报告"), std::string::npos) << out;
  // The second page's rows, under the first page's.
  const std::string end = portalScreenAfter(out, "scroll down");
  EXPECT_NE(end.find("下半年工作要点"), std::string::npos) << out;
  EXPECT_NE(end.find("机房巡检记录"), std::string::npos) << out;
}

TEST(PortalConsole, APushOpenedFromTheNotificationCentreLeadsThroughTheLoginToItsPage) {
  TempDir dir;
  portalserver::PortalServer portal;
  imserver::ServerPair im;
  ASSERT_NO_FATAL_FAILURE(startDemoServers(dir, portal, im));
  const std::string out = runConsole(
      dir, "--portal " + portal.baseUrl() + " --access 127.0.0.1:" + std::to_string(im.access().port()),
      "push {\"url\":\"zozazez://notice\",\"aps\":{\"badge\":5}}\n"
      "push open zozazez://notice\n"
      "tap 3\ntype demo\ntap 4\ntype demo\ntap 6\nwait 3\n"
      "background\nforeground\nwait 1\n"
      "openurl zozazez://officehome\n"
      "quit\n");
  // A push that arrives while the application is in front sets the badge
  // and opens nothing.
  const std::string arrived = portalScreenAfter(out, "push {\"url\":\"zozazez://notice\",\"aps\":{\"badge\":5}}");
  EXPECT_NE(arrived.find("badge 5"), std::string::npos) << out;
  EXPECT_NE(arrived.find("==== 登录 ===="), std::string::npos) << out;
  // Opened from the notification centre, its page needs the login: the one
  // login form asks, and the login leads to the notices.
  EXPECT_NE(portalScreenAfter(out, "push open zozazez://notice").find("==== 登录 ===="), std::string::npos) << out;
  EXPECT_NE(portalScreenAfter(out, "wait 3").find("==== 公告 ===="), std::string::npos) << out;
  // Back from the background, the logged-in user stays where he was.
  EXPECT_NE(portalScreenAfter(out, "wait 1").find("==== 公告 ===="), std::string::npos) << out;
  // A link another application opens is accepted and changes nothing.
  const std::string opened = portalScreenAfter(out, "openurl zozazez://officehome");
  EXPECT_NE(opened.find("accepted"), std::string::npos) << out;
  EXPECT_NE(opened.find("==== 公告 ===="), std::string::npos) << out;
}

// A message that arrives while the application is in the background raises
// a local notification; opened from the notification centre, it brings the
// application back with its badge and the chats list in front.
TEST(PortalConsole, ALocalNotificationOpenedFromTheCentreShowsTheChats) {
  TempDir dir;
  portalserver::PortalServer portal;
  imserver::ServerPair im;
  ASSERT_NO_FATAL_FAILURE(startDemoServers(dir, portal, im));
  // Going to the background, the client reports its unread count: the
  // message follows it.
  std::thread sender([&] {
    if (!im.im().requests().waitFor(imserver::cmd::kUnreadCount, std::chrono::seconds(60))) return;
    imserver::MsgNotice n;
    n.senderId = 1002;
    n.receiverId = im.im().loggedInUser().value_or(0);
    n.msgId = 880001;
    n.time = 1700000000;
    n.content = imserver::textContent("晚上加班吗");
    im.im().pushMessageTo(n.receiverId, n);
  });
  const std::string out =
      demoConsole(dir, portal, im, "background\nwait 4\nnotification\nnotification open\nwait 1\nnotification\nquit\n");
  sender.join();
  const std::string listed = portalScreenAfter(out, "notification");
  EXPECT_NE(listed.find("notifications 1\n1. 张丽:晚上加班吗"), std::string::npos) << out;
  EXPECT_EQ(listed.find("==== 消息 ===="), std::string::npos) << out;
  const std::string opened = portalScreenAfter(out, "notification open");
  EXPECT_EQ(opened.rfind("badge ", 0), 0u) << out;
  // The chats tab in front with the message's row (its title may still say
  // "收取中..." while the link that came back to the front receives).
  EXPECT_NE(opened.find("*{tab 2}"), std::string::npos) << out;
  EXPECT_NE(opened.find("张丽 | "), std::string::npos) << out;
  // Opened, it has left the notification centre.
  const size_t last = out.rfind("> notification\n");
  ASSERT_NE(last, std::string::npos) << out;
  EXPECT_NE(out.find("notifications 0", last), std::string::npos) << out;
}

// The me page's cache clearing counts what the IM received and deletes it:
// the sizes are measured at the login, and the pictures' button deletes the
// pictures only (thumbnails and voice clips are never touched).
TEST(PortalConsole, TheCachePageCountsTheReceivedFilesAndClearsThem) {
  TempDir dir;
  portalserver::PortalServer portal;
  imserver::ServerPair im;
  ASSERT_NO_FATAL_FAILURE(startDemoServers(dir, portal, im));
  const std::filesystem::path received = dir / "home/Documents/1001/receiveFile";
  std::filesystem::create_directories(received);
  testsupport::writeFile(received / "photo.png", std::string(2200000, 'p'));   // 2.1 MiB
  testsupport::writeFile(received / "report.pdf", std::string(3670016, 'f'));  // 3.5 MiB
  testsupport::writeFile(received / "smallphoto.png", std::string(900000, 't'));
  testsupport::writeFile(received / "clip.amr", std::string(900000, 'v'));
  const std::string out =
      demoConsole(dir, portal, im, "tab 5\ntap 设置\ntap 清除缓存\ntap 清 空\nanswer 1\nwait 1\nquit\n");
  const std::string before = portalScreenAfter(out, "tap 清除缓存");
  EXPECT_NE(before.find("图片 | 2M"), std::string::npos) << out;
  EXPECT_NE(before.find("文件 | 4M"), std::string::npos) << out;
  const std::string after = portalScreenAfter(out, "wait 1");
  EXPECT_NE(after.find("清除成功"), std::string::npos) << out;
  EXPECT_NE(after.find("图片 | 0M"), std::string::npos) << out;
  EXPECT_NE(after.find("文件 | 4M"), std::string::npos) << out;
  EXPECT_FALSE(std::filesystem::exists(received / "photo.png"));
  for (const char* kept : {"report.pdf", "smallphoto.png", "clip.amr"}) {
    EXPECT_TRUE(std::filesystem::exists(received / kept)) << kept;
  }
}

// A number tapped in a chat message reaches the phone.
TEST(PortalConsole, ANumberTappedInAChatReachesThePhone) {
  TempDir dir;
  portalserver::PortalServer portal;
  imserver::ServerPair im;
  ASSERT_NO_FATAL_FAILURE(startDemoServers(dir, portal, im));
  // The chat is opened again, so the keyboard of the typing is down.
  const std::string out = demoConsole(dir, portal, im,
                                      "chat alice\ntype 请打 138-0013-8000 找我\nreturn\nwait 1\nchats\nchat alice\n"
                                      "wait 1\ntap 138-0013-8000\nquit\n");
  EXPECT_EQ(out.find("? could not tap 138-0013-8000"), std::string::npos) << out;
  EXPECT_NE(portalScreenAfter(out, "tap 138-0013-8000").find("opened: tel:13800138000"), std::string::npos) << out;
  // The phone itself dialled it, not only the address handed over.
  EXPECT_NE(portalScreenAfter(out, "tap 138-0013-8000").find("phone: dialling 13800138000"), std::string::npos) << out;
}
