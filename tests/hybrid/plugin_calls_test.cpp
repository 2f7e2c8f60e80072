// Plug-in actions called from a page's script through the whole bridge,
// with the answers the page's callbacks get.
#include <gtest/gtest.h>

#include <filesystem>

#include "NetWorks/server_info.h"
#include "Utils/path_manager.h"
#include "hybrid/bridge/plugin_result.h"
#include "hybrid/path_manager_view_controller.h"
#include "hybrid/plugins/home_path_plugin.h"
#include "hybrid/plugins/motion_view_controller.h"
#include "hybrid_fixture.h"
#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/motion_event.h"
#include "shell/page_registry.h"
#include "shell/qz_view_controller.h"

namespace {

using hybridtest::HybridFixture;

// A page that makes one call and keeps every answer in window.answers.
std::string callPage(const std::string& webName, const std::string& action, const nlohmann::json& args) {
  // Each answer is kept as a pair of status and message, 1 from the success callback and 9 from
  // the error callback. The names go through dump(), which quotes and escapes them, so a name such
  // as Echo"+'x stays one string of the script instead of ending it.
  return "<html><head><title>calls</title></head><body><script>var answers = [];\n"
         "function keep(status) { return function (m) { answers.push([status, m]); }; }\n"
         "hybrid.exec(" + nlohmann::json(webName).dump() + ", " + nlohmann::json(action).dump() + ", " +
         args.dump(-1, ' ', true) +  // ASCII: a line separator must not end a line of the script
         ", keep(1), keep(9));\n</script></body></html>";
}

// Drives one plug-in action from page script to answer. Tests that need several calls on one page,
// or a page of their own, register it themselves and use the fixture directly.
class PluginCalls : public HybridFixture {
 protected:
  // Serves a page that makes the call as it loads, runs the loop until idle and reads the page's
  // answers back as JSON. An action that never answers gives an empty array. Text that does not
  // parse gives a discarded value instead of an exception, and that equals no expected answer.
  nlohmann::json call(const std::string& webName, const std::string& action, const nlohmann::json& args,
                      const std::string& host = "") {
    server_.setFile("/t/call.html", callPage(webName, action, args));
    std::string url = page("/t/call.html");
    if (!host.empty()) url.replace(url.find("127.0.0.1"), 9, host);
    auto p = open(url);
    platform::RunLoop::main().runUntilIdle();
    return nlohmann::json::parse(eval(*p, "JSON.stringify(answers)"), nullptr, false);
  }
};

// A page's number becomes an integer only inside the range; 1e300 reads as 0.
TEST(PluginArguments, NumbersOutOfRangeReadAsZero) {
  struct Case {
    nlohmann::json value;
    long long expected;
  };
  // Fractions are cut toward zero, so 42.9 gives 42 and -3.5 gives -3. 1e19 lies above the largest
  // 64-bit integer, about 9.22e18, and reads as 0 instead of the nearest limit; the texts of
  // twenty nines do the same.
  const Case cases[] = {{1e300, 0}, {-1e300, 0}, {1e19, 0}, {42.9, 42}, {-3.5, -3}, {"7", 7}, {true, 1}, {nullptr, 0},
                        // a text as its leading integer, by the same rule
                        {"12abc", 12}, {" -5", -5}, {"99999999999999999999", 0}, {"-99999999999999999999", 0},
                        {"abc", 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(hybrid::integerReading(c.value), c.expected) << c.value.dump();
  }
  // A missing argument reads as null does.
  EXPECT_EQ(hybrid::integerReading(std::nullopt), 0);
}

// Path texts that form no URL count as missing.
TEST(HomePathTexts, OnlyTextsThatFormAUrlNamePaths) {
  struct Case {
    const char* text;
    bool forms;
  };
  // A percent sign needs two hexadecimal digits after it, so 100% and %zz fail while %E6 passes.
  // Chinese characters may stand unescaped, but a lone byte FF may not. One # is accepted and a
  // second is not. Spaces, control characters, quotes, backslashes and brackets of any kind fail.
  const Case cases[] = {{"/a/b.txt", true},      {"/a/%E6%96%87.txt", true}, {"/a/文件.txt", true},
                        {"/a/b#part", true},     {"/a/b c", false},          {"/a/b\tc", false},
                        {"/a/\x7f", false},     {"/a/100%", false},         {"/a/%zz", false},
                        {"/a/<b>", false},       {"/a/\"b\"", false},        {"/a/b\\c", false},
                        {"/a/{b}", false},       {"/a/b|c", false},          {"/a/[b]", false},
                        {"/a/b#c#d", false},     {"/a/\xff", false}};
  for (const Case& c : cases) EXPECT_EQ(hybrid::formsUrlText(c.text), c.forms) << c.text;
}

TEST_F(PluginCalls, EachActionAnswersThePage) {
  // The cases run in order on this one tree. docs/old must exist for the listing of docs and for
  // the refused deletions and renaming, and is deleted only by a later case, so moving cases about
  // changes their answers.
  const std::string root = HomePathPlugin::rootFolder();
  std::filesystem::create_directories(root + "/docs/old");
  std::filesystem::create_directories(root + "/文件夹/新");
  // Expected database paths are built as this folder, then the program's code, then the name with
  // .db added.
  const std::string dbFolder = PathManager::shareManager().databaseImagePath();
  // One call with the exact list of answers it must give; an empty list means that the action
  // stays silent.
  struct Case {
    const char* webName;
    const char* action;
    nlohmann::json args;
    nlohmann::json answers;  // [[status, message], ...]
  };
  // Braces follow the JSON library's rules: {} is null, not an empty array, while {"T"} is an
  // array of one. The app2 cases count up: d1 to d4 are made, d5 is refused, and so is d1 again
  // although it exists. With "false" getPath lists the root whatever path follows, so /etc is
  // ignored. Names with a NUL are built with an explicit length, since a plain literal would be
  // cut at the NUL.
  const Case cases[] = {
      {"Echo", "echo", {1, "x"}, {{1, "this is a echo message"}}},
      {"Login", "ssoAccount", {}, {{9, "您还没有登录"}}},
      {"MakeCall", "callPhones", {}, {{9, "没有有效的电话号码"}}},
      {"MakeCall", "callPhones", {nlohmann::json::object()}, {{9, "没有有效的电话号码"}}},
      {"Navi", "previouAction", {}, nlohmann::json::array()},
      {"Database", "createDatabase", {"app1", "notes"}, {{1, dbFolder + "/app1/notes.db"}}},
      {"Database", "createDatabase", {"app1", "a/b"}, {{9, "请提供要创建的数据库名称"}}},
      {"Database", "createDatabase", {"..", "x"}, {{9, "请提供您的程序对应的编码"}}},
      {"Database", "createDatabase", {"app2", "d1"}, {{1, dbFolder + "/app2/d1.db"}}},
      {"Database", "createDatabase", {"app2", "d2"}, {{1, dbFolder + "/app2/d2.db"}}},
      {"Database", "createDatabase", {"app2", "d3"}, {{1, dbFolder + "/app2/d3.db"}}},
      {"Database", "createDatabase", {"app2", "d4"}, {{1, dbFolder + "/app2/d4.db"}}},
      {"Database", "createDatabase", {"app2", "d5"}, {{9, "超出最大创建数量"}}},
      {"Database", "createDatabase", {"app2", "d1"}, {{9, "超出最大创建数量"}}},  // the limit comes first
      {"Database", "createTable", {nullptr}, {{9, "请提供您的程序对应的编码"}}},
      {"Database", "createTable", {"app1", "t"}, nlohmann::json::array()},  // accepted, never answered
      {"Database", "querySelect", {}, nlohmann::json::array()},
      {"HomePath", "getPath", {"false", "/etc"}, {{1, {{{"name", "Root"}, {"path", root}}}}}},
      {"HomePath", "getPath", {"true", root + "/docs"}, {{1, {{{"name", "old"}, {"path", root + "/docs/old"}}}}}},
      {"HomePath", "getPath", {"1", root + "/../.."}, {{9, "指定路径不存在"}}},
      {"HomePath", "getPath", {"yes", root + "/no such"}, {{9, "指定路径不存在"}}},
      {"HomePath", "getPath", {"T"}, {{9, "指定路径不存在"}}},
      {"HomePath", "getPath", {"true", root + "/docs%zz"}, {{9, "指定路径不存在"}}},  // forms no URL
      {"HomePath", "getPath", {"true", root + "/文件夹"}, {{1, {{{"name", "新"}, {"path", root + "/文件夹/新"}}}}}},
      {"HomePath", "createDirectory", {root + "/<docs>", "x"}, {{1, "参数错误，创建文件夹失败"}}},
      {"HomePath", "createDirectory", {root + "/docs", "../../escape"}, {{1, "参数错误，创建文件夹失败"}}},
      {"HomePath", "createDirectory", {root + "/docs", "a/b"}, {{1, "参数错误，创建文件夹失败"}}},
      {"HomePath", "deleteDirectory", {root + "/docs", "/etc"}, {{1, "参数错误，删除失败"}}},
      {"HomePath", "deleteDirectory", {root + "/docs", "none"}, {{1, "指定文件不存在，删除失败"}}},
      // A NUL ends the name the system reads: these would name the folders above.
      {"HomePath", "deleteDirectory", {root, std::string("..\0x", 4)}, {{1, "参数错误，删除失败"}}},
      {"HomePath", "deleteDirectory", {root + "/docs", std::string("old/..\0", 7)}, {{1, "参数错误，删除失败"}}},
      {"HomePath", "createDirectory", {root + "/docs", std::string("new\0", 4)}, {{1, "参数错误，创建文件夹失败"}}},
      {"HomePath", "renameDirectory", {root + "/docs/old", std::string("..\0", 3)}, {{1, "参数错误，重命名失败"}}},
      {"Database", "createDatabase", {std::string("..\0", 3), "x"}, {{9, "请提供您的程序对应的编码"}}},
      {"Database", "createDatabase", {"app1", std::string("n\0x", 3)}, {{9, "请提供要创建的数据库名称"}}},
      {"HomePath", "deleteDirectory", {root + "/docs", "old"}, {{1, nlohmann::json::array()}}},
      {"HomePath", "renameDirectory", {root + "/none", "x"}, {{1, "指定文件不存在，重命名失败"}}},
      {"Database", "createDatabase", {"app1", "q\");window.hacked=1;'x"},
       {{1, dbFolder + "/app1/q\");window.hacked=1;'x.db"}}},
      // A line separator in an answer's text is no line break of a script.
      {"Database", "createDatabase", {"app3", "line\u2028sep"}, {{1, dbFolder + "/app3/line\u2028sep.db"}}},
      {"Halvern", "createAndOpenConv", {{{"userList", nlohmann::json::array()}}}, {{9, "创建会话失败"}}},
      {"Halvern", "createAndOpenConv", {}, {{9, "创建会话失败"}}},
      {"Motion", "motioning", {"7"}, nlohmann::json::array()},
      {"Echo", "noSuchAction", {}, {{9, "不支持的本地功能"}}},
      {"Echo\"+'x", "echo", {}, {{9, "不支持的本地功能"}}},
      {"NoSuchPlugin", "echo", {}, {{9, "不支持的本地功能"}}},
  };
  // Each case opens a fresh page, but folders and databases made by earlier cases remain.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.webName) + "." + c.action + " " + c.args.dump());
    EXPECT_EQ(call(c.webName, c.action, c.args), c.answers);
  }
  // The answers alone do not prove that the disk was left alone, so the refused calls are checked
  // there too: nothing appeared beside the root.
  EXPECT_FALSE(std::filesystem::exists(root + "/../escape"));
  EXPECT_TRUE(std::filesystem::is_directory(root + "/文件夹/新"));  // the root and the documents stay
  // The refused name was "new" followed by a NUL; had it reached the system, it would have made
  // this folder.
  EXPECT_FALSE(std::filesystem::exists(root + "/docs/new"));
  // A database made by createDatabase is a folder whose name ends in .db, not a file.
  EXPECT_TRUE(std::filesystem::is_directory(dbFolder + "/app1/notes.db"));
}

// The four changing home-path actions answer with status 1 both ways: a
// listing when they succeed, a text when they fail; the pages tell them
// apart by the message's kind.
TEST_F(PluginCalls, HomePathChangesAnswerListingsOrFailureTextsWithStatusOne) {
  namespace fs = std::filesystem;
  // The steps build on each other: a is made and renamed to b, b moves into c, its file moves out
  // to the work folder, and then c is deleted. A step taken out or moved changes the listings
  // expected after it.
  const std::string work = HomePathPlugin::rootFolder() + "/work";
  fs::create_directories(work);
  // The expected listing of a folder with one entry. The path is the folder's text as the page
  // passed it plus the name, so answers must not come back in a resolved form.
  auto listing = [](const std::string& folder, const std::string& name) {
    return nlohmann::json::array({{{"name", name}, {"path", folder + "/" + name}}});
  };
  // Wraps a message as the only answer, so success means exactly one callback with status 1.
  auto ok = [](const nlohmann::json& message) { return nlohmann::json::array({{1, message}}); };
  // A failure: status 1 and a text beginning with the expected words.
  auto failsWith = [](const nlohmann::json& answers, const std::string& start) {
    // The shape is tested before the message is read, so a wrong kind of answer gives false
    // instead of an exception. Only the start of the text is compared, because the reason after it
    // comes from the failed operation.
    return answers.is_array() && answers.size() == 1 && answers[0][0] == 1 && answers[0][1].is_string() &&
           answers[0][1].get<std::string>().rfind(start, 0) == 0;
  };

  EXPECT_EQ(call("HomePath", "createDirectory", {work, "a"}), ok(listing(work, "a")));
  EXPECT_EQ(call("HomePath", "createDirectory", {work, "a"}), ok(listing(work, "a")));  // already there: made
  ASSERT_TRUE(platform::writeFileAtomically(work + "/a/f.txt", "x"));
  // A file cannot hold a folder, so this fails on the disk and carries a reason. The next call
  // lacks the name and is refused as a wrong parameter, without one.
  EXPECT_TRUE(failsWith(call("HomePath", "createDirectory", {work + "/a/f.txt", "x"}), "创建文件夹失败,失败原因("));
  EXPECT_TRUE(failsWith(call("HomePath", "createDirectory", {work}), "参数错误，创建文件夹失败"));

  // The answer lists the folder around the renamed one, so work shows b in place of a.
  EXPECT_EQ(call("HomePath", "renameDirectory", {work + "/a", "b"}), ok(listing(work, "b")));
  fs::create_directories(work + "/c");
  // c is an empty folder, which the POSIX rename call would silently replace, so an existing
  // target has to be refused beforehand. That b still holds its file is checked below.
  EXPECT_TRUE(failsWith(call("HomePath", "renameDirectory", {work + "/b", "c"}), "重命名失败,失败原因("));
  EXPECT_TRUE(failsWith(call("HomePath", "renameDirectory", {work + "/b"}), "参数错误"));
  EXPECT_TRUE(fs::is_regular_file(work + "/b/f.txt"));

  // Takes full source and target paths and answers with the listing of the target itself: c/b
  // shows f.txt after the first move. The second target is a file, which has no entries, so its
  // listing is empty.
  EXPECT_EQ(call("HomePath", "moveToPath", {work + "/b", work + "/c/b"}), ok(listing(work + "/c/b", "f.txt")));
  EXPECT_EQ(call("HomePath", "moveToPath", {work + "/c/b/f.txt", work + "/f.txt"}), ok(nlohmann::json::array()));
  EXPECT_TRUE(failsWith(call("HomePath", "moveToPath", {work + "/none", work + "/z"}), "指定文件不存在，重命名失败"));
  // An existing file as target fails as a move, with a reason. The two targets outside the root,
  // one absolute and one climbing out by dots, are refused as wrong parameters.
  EXPECT_TRUE(failsWith(call("HomePath", "moveToPath", {work + "/c", work + "/f.txt"}), "移动失败,失败原因("));
  EXPECT_TRUE(failsWith(call("HomePath", "moveToPath", {work + "/c", "/tmp/outside"}), "参数错误"));
  EXPECT_TRUE(failsWith(call("HomePath", "moveToPath", {work + "/c", work + "/../../../outside"}), "参数错误"));

  // A folder goes with its whole contents.
  EXPECT_EQ(call("HomePath", "deleteDirectory", {work, "c"}), ok(listing(work, "f.txt")));
  // A name with a space, as a page may create one, is deleted too.
  call("HomePath", "createDirectory", {work, "a b"});
  // The creation's answer is not looked at, so the folder is proved here; otherwise the deletion
  // below could pass without having had anything to delete.
  ASSERT_TRUE(fs::is_directory(work + "/a b"));
  EXPECT_EQ(call("HomePath", "deleteDirectory", {work, "a b"}), ok(listing(work, "f.txt")));
  EXPECT_FALSE(fs::exists(work + "/a b"));
  EXPECT_FALSE(fs::exists(work + "/c"));
}

// A deletion, a listing or a change takes only what lies below the root,
// with "." and ".." resolved and the links on the way followed: a name that
// leads to the root itself or out of it deletes nothing.
TEST_F(PluginCalls, HomePathActionsStayBelowTheRootThroughDotsAndLinks) {
  namespace fs = std::filesystem;
  // The tree has two files under keep and one in a folder beside the root. All three must outlive
  // each refused call.
  const std::string root = HomePathPlugin::rootFolder();
  const std::string outside = root + "/../outside";
  fs::create_directories(root + "/keep/sub/deep");
  fs::create_directories(outside + "/victim");
  ASSERT_TRUE(platform::writeFileAtomically(root + "/keep/file.txt", "x"));
  ASSERT_TRUE(platform::writeFileAtomically(root + "/keep/sub/deep/f.txt", "x"));
  ASSERT_TRUE(platform::writeFileAtomically(outside + "/victim/f.txt", "x"));
  // The target is made absolute because a relative link is resolved from the folder that holds the
  // link, not from the working folder.
  fs::create_directory_symlink(fs::absolute(outside), root + "/out");
  // A link to itself: following it never reaches a folder, so a path through it cannot be placed
  // below the root and must be refused.
  fs::create_directory_symlink("loop", root + "/loop");
  const nlohmann::json refused = nlohmann::json::array({{1, "参数错误，删除失败"}});
  struct Case {
    const char* action;
    nlohmann::json args;
    nlohmann::json answers;
  };
  // Some paths lead to the root by a detour: keep with a/../.. climbs from keep/a back to the
  // root, and so does keep/.. with ./ as the name. A name ending in a dot part is refused even
  // where it means keep, a folder below the root. out/victim looks like a path in the tree but
  // leads through the link to the folder outside. For moves, source and target are both checked.
  const Case cases[] = {
      {"deleteDirectory", {root, "./"}, refused},
      {"deleteDirectory", {root, "."}, refused},
      {"deleteDirectory", {root, "keep/."}, refused},
      {"deleteDirectory", {root, "keep/./"}, refused},
      {"deleteDirectory", {root + "/keep/sub", "."}, refused},
      {"deleteDirectory", {root, ".."}, refused},
      {"deleteDirectory", {root + "/keep", "a/../.."}, refused},
      {"deleteDirectory", {root + "/.", "./"}, refused},
      {"deleteDirectory", {root + "/keep/..", "./"}, refused},
      {"deleteDirectory", {root, "out/victim"}, refused},
      {"deleteDirectory", {root + "/out", "victim"}, refused},
      {"deleteDirectory", {root + "/out/.", "victim"}, refused},
      {"deleteDirectory", {root, "loop/x"}, refused},
      {"getPath", {"true", root + "/out"}, {{9, "指定路径不存在"}}},
      {"getPath", {"true", root + "/loop"}, {{9, "指定路径不存在"}}},
      {"createDirectory", {root + "/out", "made"}, {{1, "参数错误，创建文件夹失败"}}},
      {"renameDirectory", {root + "/out/victim", "moved"}, {{1, "参数错误，重命名失败"}}},
      {"renameDirectory", {root + "/keep/..", "moved"}, {{1, "参数错误，重命名失败"}}},
      {"moveToPath", {root + "/out/victim", root + "/victim"}, {{1, "参数错误，移动失败"}}},
      {"moveToPath", {root + "/keep", root + "/out/keep"}, {{1, "参数错误，移动失败"}}},
      {"moveToPath", {root + "/keep/..", root + "/elsewhere"}, {{1, "参数错误，移动失败"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.action) + " " + c.args.dump());
    EXPECT_EQ(call("HomePath", c.action, c.args), c.answers);
    // Checked after every case, not once at the end, so that the trace names the call that did the
    // damage.
    EXPECT_TRUE(fs::exists(root + "/keep/file.txt"));
    EXPECT_TRUE(fs::exists(root + "/keep/sub/deep/f.txt"));
    EXPECT_TRUE(fs::exists(outside + "/victim/f.txt"));
    EXPECT_FALSE(fs::exists(outside + "/made"));
    EXPECT_FALSE(fs::exists(outside + "/moved"));
    EXPECT_FALSE(fs::exists(outside + "/keep"));
  }
  // A path through a folder of the tree that climbs back stays allowed,
  // and a link below the root goes by itself, never what it leads to.
  EXPECT_EQ(call("HomePath", "deleteDirectory", {root + "/keep/sub/..", "sub/deep"})[0][1].size(), 2u);
  // keep/sub/.. is keep, so sub/deep was deleted from there; the two entries counted in the answer
  // are keep's file.txt and sub.
  EXPECT_FALSE(fs::exists(root + "/keep/sub/deep"));
  EXPECT_TRUE(call("HomePath", "deleteDirectory", {root, "out"})[0][1].is_array());
  // symlink_status looks at the link itself. A plain exists() follows it and would also say no for
  // a link left behind with its target gone.
  EXPECT_FALSE(fs::exists(fs::symlink_status(root + "/out")));
  EXPECT_TRUE(fs::exists(outside + "/victim/f.txt"));
  // loop/x was refused because it needs the link followed; deleting the link by its own name does
  // not.
  EXPECT_TRUE(call("HomePath", "deleteDirectory", {root, "loop"})[0][1].is_array());
  EXPECT_TRUE(fs::exists(root + "/keep/file.txt"));
}

TEST_F(PluginCalls, AppInfoAndTheLoggedInAccount) {
  // uid and userid have the same value, so the Employeeid checked below does not tell which of
  // them it comes from.
  auto a = std::make_shared<REZAAccount>();
  a->uid = "u1";
  a->userid = "u1";
  a->name = "演示用户";
  a->vid = "v9";
  a->cookies = nlohmann::json::array({{{"AuthUser_AuthToken", "t"}}});
  REZAAccountManager::sharedInstance().setAccount(a);
  auto info = call("AppInfo", "getAppInfo", {});
  ASSERT_EQ(info.size(), 1u);
  EXPECT_EQ(info[0][0], 1);
  EXPECT_EQ(info[0][1]["devicetype"], "0");
  EXPECT_EQ(info[0][1]["vid"], "v9");
  EXPECT_FALSE(info[0][1].contains("devicetoken"));  // not set: left out
  // Signed out, the page hears so; signed in, it gets the account.
  ServerQZInfo::sharedInstance().userLocalLogout();
  // The same account object is set again after the logout and again after the cookies are saved.
  // isLogin() is asserted each time, so the two halves differ in login state and not in account.
  REZAAccountManager::sharedInstance().setAccount(a);
  ASSERT_FALSE(a->isLogin());
  auto out = call("Login", "ssoAccount", {});
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0][0], 9);
  EXPECT_EQ(out[0][1], "您还没有登录");
  ServerQZInfo::sharedInstance().saveUserCookies(
      nlohmann::json::array({{{"AuthUser_LoginId", "demo"}, {"AuthUser_AuthToken", "t"}}}));
  REZAAccountManager::sharedInstance().setAccount(a);
  ASSERT_TRUE(a->isLogin());
  auto sso = call("Login", "ssoAccount", {});
  ASSERT_EQ(sso.size(), 1u);
  EXPECT_EQ(sso[0][0], 1);
  EXPECT_EQ(sso[0][1]["Name"], "演示用户");
  EXPECT_EQ(sso[0][1]["Employeeid"], "u1");
  EXPECT_EQ(sso[0][1]["Vid"], "v9");
}

// A queue entry is callback id, web name, action and arguments. The first id closes a
// single-quoted text and its call and comments out the rest; the second steps out of a
// double-quoted text. Between them they cover both ways of quoting an id. Going to the queue
// address makes the container fetch these entries.
TEST_F(PluginCalls, AForgedCallbackIdNeverRunsAsScript) {
  // A page that hands the container ids built to break out of the answer's
  // script: neither may run.
  server_.setFile("/t/forged.html", R"(<body><script>
hybrid.takeQueue = function () {
  return JSON.stringify([["x');window.hacked=1;//", "Echo", "echo", []],
                         ["x\"+(window.hacked=2)+\"", "Echo", "echo", []]]);
};
location.href = 'hybridbridge://queue';
</script></body>)");
  auto p = open(page("/t/forged.html"));
  platform::RunLoop::main().runUntilIdle();
  // typeof gives the text "undefined" for a variable that was never set, where reading the
  // variable alone could give a script error.
  EXPECT_EQ(eval(*p, "typeof window.hacked"), "undefined");
}

TEST_F(PluginCalls, ScreenPluginsChangeTheHostingPagesNavigation) {
  // Argument 0 pushes the shake page, while 1, used in the next test, pushes the meeting-room
  // home.
  server_.setFile("/t/nav.html", callPage("Motion", "motioning", {0}));
  auto p = open(page("/t/nav.html"));
  EXPECT_TRUE(pumpUntil([&] { return dynamic_cast<MotionViewController*>(nav_->topViewController()) != nullptr; }))
      << "waited for the shake page";
  // Once shown, the page feels a shake of the phone.
  EXPECT_TRUE(pumpUntil([&] {
    // The shake is sent only once the page on top is the first responder. Being on top is not
    // enough, since motions go to the responder.
    return platform::ui::MotionEvents::firstResponder() ==
           dynamic_cast<platform::ui::MotionResponder*>(nav_->topViewController());
  })) << "waited for the page to take motions";
  platform::ui::MotionEvents::shake();
  EXPECT_TRUE(pumpUntil([&] {
    auto panel = platform::ui::ModalPanel::frontPanel();
    return panel && panel->title == "提示" && panel->message == "这是一个摇一摇消息";
  })) << "waited for the shake's message";
  // Clears the message and takes the shake page off, so that the calling page is on top again for
  // the bar and back actions.
  platform::ui::ModalPanel::dismissAllWithoutCalls();
  nav_->popViewControllerAnimated(false);
  platform::RunLoop::main().runUntilIdle();
  // These calls pass no callbacks, so their effect is watched on the navigation stack. One flag is
  // a text and the other a boolean, as pages may send either.
  eval(*p, "hybrid.exec('Navi', 'hiddenNavi', ['true'], null, null)");
  EXPECT_TRUE(pumpUntil([&] { return nav_->isNavigationBarHidden(); })) << "waited for the bar to hide";
  eval(*p, "hybrid.exec('Navi', 'backAction', [false], null, null)");
  EXPECT_TRUE(pumpUntil([&] { return nav_->topViewController() == root_.get(); })) << "waited for the page to close";
}

// The meeting-room home that motioning 1 pushes is made by its class, not
// by the router; its back button still takes the user back to the page.
TEST_F(PluginCalls, ThePagePushedByMotioningOneLeavesByItsBackButton) {
  // A local class with the inherited constructors; its type lets the test recognise the page that
  // was pushed.
  struct Home : QZViewController {
    using QZViewController::QZViewController;
  };
  const shell::PageClass* before = shell::pageClassNamed("QZMeetingViewController");
  // A copy is kept rather than the pointer, because registering the name again changes the
  // registry the pointer came from.
  const std::optional<shell::PageClass> kept = before ? std::optional<shell::PageClass>(*before) : std::nullopt;
  shell::registerPageClass("QZMeetingViewController", shell::pageClassOf<Home>());
  server_.setFile("/t/home.html", callPage("Motion", "motioning", {1}));
  auto p = open(page("/t/home.html"));
  // The result is stored instead of asserted at once: a failed ASSERT leaves the test, and the
  // registry, shared by the whole process, would keep the local class.
  const bool pushed = pumpUntil([&] { return dynamic_cast<Home*>(nav_->topViewController()) != nullptr; });
  if (kept) {
    shell::registerPageClass("QZMeetingViewController", *kept);
  } else {
    // Where the name had no class before, it must have none afterwards.
    shell::unregisterPageClass("QZMeetingViewController");
  }
  ASSERT_TRUE(pushed) << "waited for the meeting-room home";
  auto* home = dynamic_cast<Home*>(nav_->topViewController());
  // The page has an address made from its class name although no router opened it.
  EXPECT_EQ(dynamic_cast<SDKViewController*>(home)->url(), "tormioa://QZMeetingViewController");
  ASSERT_TRUE(home->navigationItem().leftBarButtonItem()->press());
  EXPECT_TRUE(pumpUntil([&] { return nav_->topViewController() == p.get(); })) << "waited for the page again";
}

TEST_F(PluginCalls, APageOutsideTheAllowedHostsIsRefused) {
  // localhost is the same server under a name that is not allowed. The refusal still reaches the
  // page, through its error callback.
  EXPECT_EQ(call("Echo", "echo", {}, "localhost"), nlohmann::json({{9, "此页面不能调用本地功能"}}));
}

TEST_F(PluginCalls, APageLeavingForAnAllowedAddressCannotCallOnItsWayOut) {
  // The foreign page's call is made after it has asked to go to a portal
  // page, while it is still the page shown.
  server_.setFile("/t/a.html", "<title>a</title>");
  server_.setFile("/t/leaving.html", "<body><script>location.href = '" + page("/t/a.html") +
                                         "'; hybrid.exec('Motion', 'motioning', [0], null, null);</script></body>");
  std::string url = page("/t/leaving.html");
  // The page starts on the host that is not allowed and asks for one that is, so the two addresses
  // would give opposite decisions.
  url.replace(url.find("127.0.0.1"), 9, "localhost");
  auto p = open(url);
  EXPECT_TRUE(pumpUntil([&] { return p->webView->pageTitle() == "a"; })) << "waited for the portal page";
  // The portal page's title has already arrived; running the loop once more gives a late push time
  // to show before the stack is read. motioning 0 would have put the shake page on top.
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(nav_->topViewController(), p.get());
}

TEST_F(PluginCalls, PhoneNumbersWithOtherCharactersAreNotDialled) {
  // Says yes to every address, so a failed call can only come from the number and not from a
  // device that cannot dial.
  platform::ui::Application::shared().canOpenURLHandler = [](const std::string&) { return true; };
  for (const char* number : {"138 0013", "1380013;ext=9", "+86-10-1234"}) {
    SCOPED_TRACE(number);
    // Clears the panel of the number before, so the one read below belongs to this number.
    platform::ui::ModalPanel::dismissAllWithoutCalls();
    EXPECT_EQ(call("MakeCall", "callPhones", {{{"phone", number}}}), nlohmann::json::array());
    auto panel = platform::ui::ModalPanel::frontPanel();
    ASSERT_NE(panel, nullptr);
    // Digits with a leading plus and hyphens lead to the question whether to call. A space or a
    // semicolon gives the failure panel. The page gets no answer in either case.
    EXPECT_EQ(panel->title, std::string(number) == "+86-10-1234" ? "是否呼叫此号码？" : "呼叫失败");
  }
  platform::ui::Application::shared().canOpenURLHandler = nullptr;
}

TEST_F(PluginCalls, AReplacedBrowserCallIsNeverAnswered) {
  server_.setFile("/t/two.html",
                  "<body><script>var answers = [];"
                  "function keep(s, n) { return function (m) { answers.push([n, s, m]); }; }"
                  "hybrid.exec('HomePath', 'loadPathView', [], keep(1, 'first'), keep(9, 'first'));"
                  "hybrid.exec('HomePath', 'loadPathView', [], keep(1, 'second'), keep(9, 'second'));"
                  "</script></body>");
  // Both calls are made while the page loads, so the second is there before the user has chosen
  // anything in the browser.
  auto p = open(page("/t/two.html"));
  platform::RunLoop::main().runUntilIdle();
  // Opening the browser answers nobody; an answer comes only from the user's choice.
  EXPECT_EQ(nlohmann::json::parse(eval(*p, "JSON.stringify(answers)")), nlohmann::json::array());
  auto* browser = dynamic_cast<PathManagerViewController*>(nav_->topViewController());
  ASSERT_NE(browser, nullptr);
  EXPECT_EQ(browser->nowPathLabel->text, "Root");
  // Confirms the folder shown, which is still the root. The one answer goes to the second call,
  // and the first gets neither success nor error.
  browser->onClickSure();
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(nlohmann::json::parse(eval(*p, "JSON.stringify(answers)")),
            nlohmann::json::array({{"second", 1, {{"name", "Root"}, {"path", HomePathPlugin::rootFolder()}, {"isDir", 1}}}}));
}

TEST_F(PluginCalls, AnyWebNameLeavesTheBridgeWorking) {
  // Names that an object's prototype knows are plain names: the calls after
  // them on the same page are answered too.
  server_.setFile("/t/names.html",
                  "<body><script>var answers = [];"
                  "function keep(s, n) { return function (m) { answers.push([n, s, m]); }; }"
                  "['hasOwnProperty', '__proto__', 'toString', 'Echo'].forEach(function (n) {"
                  "  hybrid.exec(n, 'echo', [], keep(1, n), keep(9, n)); hybrid.exec(n, 'echo', [], keep(1, n), keep(9, n)); });"
                  "</script></body>");
  auto p = open(page("/t/names.html"));
  // Four names called twice each make eight answers. The second call of a name meets whatever the
  // bridge kept under it from the first, which is where an inherited property would do harm.
  EXPECT_TRUE(pumpUntil([&] { return nlohmann::json::parse(eval(*p, "JSON.stringify(answers)")).size() == 8; }))
      << eval(*p, "JSON.stringify(answers)");
  // Answers come in calling order, so the two from index 6 on are Echo's. The six before them are
  // only counted.
  EXPECT_EQ(nlohmann::json::parse(eval(*p, "JSON.stringify(answers.slice(6))")),
            nlohmann::json({{"Echo", 1, "this is a echo message"}, {"Echo", 1, "this is a echo message"}}));
}

}  // namespace
