/*
 * Checks what the client keeps about its user, device, site record and portal across application
 * runs. The base fixture gives a test a temporary home folder and treats dropping the singletons
 * as ending a run, so a value read after a restart has to come from storage. Accessors fetch the
 * singletons again at each use, so they follow the instances made after a restart. A derived
 * fixture adds a local portal server, installs the shell's context, points the hosts at that
 * server and follows device registration through the main run loop until its completion or the end
 * of its request.
 */
#include <cctype>
#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "NetWorks/portal_api.h"
#include "NetWorks/portal_context.h"
#include "NetWorks/qz_rest_client.h"
#include "NetWorks/server_info.h"
#include "platform/carrier.h"
#include "platform/keychain.h"
#include "platform/paths.h"
#include "platform/run_loop.h"
#include "platform/ui/pasteboard.h"
#include "platform/ui/screen.h"
#include "platform/user_defaults.h"
#include "portal-server/portal_server.h"
#include "shell/app_config.h"
#include "shell/portal_config.h"
#include "shell/rez_account.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Tests share the process-wide singletons but not a home folder. Both ends of a test release the
// singletons, so one made by an earlier test cannot carry its values in.
class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override { restart(); }
  void TearDown() override {
    releaseShellSingletons();
    networks::PortalContext::install(nullptr);
    ServerQZInfo::releaseInstance();
  }
  // A new run of the application on the same home folder.
  void restart() {
    // The singletons go before the home folder is set, so the next access builds them against this
    // test's folder. Nothing is saved here: a test that wants a value to survive saves it first.
    releaseShellSingletons();
    ServerQZInfo::releaseInstance();
    platform::Paths::setHomeFolder(home_.path());
  }
  static void releaseShellSingletons() {
    REZAAccountManager::releaseInstance();
    REZAConfigManager::releaseInstance();
    AppConfig::releaseInstance();
  }
  // Serves the main run loop on the test's own thread, since completions are run from there. The
  // predicate is checked after each drain, and the 1 ms sleep leaves time for the server to
  // answer. After five seconds of real time it gives up and returns false, so callers assert the
  // result.
  static bool pumpUntil(const std::function<bool()>& pred) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
      platform::RunLoop::main().runUntilIdle();
      if (pred()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  // Looked up through the manager at each call. A reference held across restart() would belong to
  // the account of the released manager.
  REZAAccount& account() { return *REZAAccountManager::sharedInstance().account(); }

  testsupport::TempDir home_;
};

// A field that was not stored is an empty optional, not an empty string. Clearing an account is
// different: it leaves "" in the name and the id.
TEST_F(ShellTest, FirstStartHasNobody) {
  EXPECT_FALSE(account().userid);
  EXPECT_FALSE(account().loginName);
  EXPECT_FALSE(account().password);
  EXPECT_FALSE(account().isLogin());
  EXPECT_FALSE(REZAAccountManager::sharedInstance().isSettingGesture());
  EXPECT_EQ(account().userPermissionType, 0);
}

TEST_F(ShellTest, SaveLoadAndPasswordInTheKeychainOnly) {
  account().userid = "10001";
  account().loginName = "zhangsan";
  account().password = "Secret-Pass-9";
  account().name = "张三";
  account().address = "北京";
  account().isSavePasswordStatus = true;
  REZAAccountManager::sharedInstance().saveAccountInfoToDisk();
  // Pins the literal key the address is stored under. Reading it straight from the preferences
  // shows where the value went, which a round trip through the account would not.
  EXPECT_EQ(platform::UserDefaults::standard().stringForKey("UKey_Adress"), "北京");

  restart();
  account().name = std::nullopt;  // absent fields leave what is stored
  REZAAccountManager::sharedInstance().saveAccountInfoToDisk();
  restart();
  EXPECT_EQ(account().name, "张三");
  EXPECT_EQ(account().password, "Secret-Pass-9");
  EXPECT_EQ(account().isSavePasswordStatus, true);
  // The contents of all regular files under the home folder are joined, so the password would be
  // found in whichever file it was written as plain text. The search follows two saves, the second
  // made from a reloaded account.
  std::string everything;
  for (const auto& e : fs::recursive_directory_iterator(home_.path())) {
    if (e.is_regular_file()) everything += testsupport::readFile(e.path());
  }
  EXPECT_EQ(everything.find("Secret-Pass-9"), std::string::npos);

  account().userid = "10002";  // another user's id finds no password
  REZAAccountManager::sharedInstance().loadAccountInfoFromDisk();
  EXPECT_EQ(account().password, "Secret-Pass-9");  // load re-read the stored id 10001
  // Changing the stored id is what moves the keychain lookup. No password was saved under 10002,
  // so loading empties the field rather than leaving the password of 10001 in memory.
  platform::UserDefaults::standard().setString("UKey_Userid", "10002");
  REZAAccountManager::sharedInstance().loadAccountInfoFromDisk();
  EXPECT_FALSE(account().password);
}

TEST_F(ShellTest, ClearForgetsThePersonButKeepsTheDeviceRegistration) {
  account().vid = "v-1";
  account().userid = "10001";
  account().loginName = "zhangsan";
  account().password = "pw";
  REZAAccountManager::sharedInstance().saveAccountInfoToDisk();
  platform::Keychain::shared().setPassword("gesturePasscode", "10001", "digest");
  EXPECT_TRUE(REZAAccountManager::sharedInstance().isSettingGesture());
  // The outer braces list the array's elements and the inner ones make an object of one pair, so
  // this is an array holding one cookie record.
  account().cookies = nlohmann::json::array({{{"AuthUser_LoginId", "zhangsan"}}});

  REZAAccountManager::sharedInstance().clearAccountInfo();
  // The name and the id become empty strings, while the password becomes an empty optional. Code
  // that tests these fields for presence has to allow for both forms.
  EXPECT_EQ(account().loginName, "");
  EXPECT_EQ(account().userid, "");
  EXPECT_FALSE(account().password);
  EXPECT_EQ(account().isSavePasswordStatus, false);
  EXPECT_EQ(account().vid, "v-1");
  EXPECT_TRUE(account().cookies.empty());
  // The keychain is asked under the id the person had, because the account's own id is empty by
  // now. The clearing therefore has to remove these entries by the old id.
  EXPECT_FALSE(platform::Keychain::shared().password("gesturePasscode", "10001"));
  EXPECT_FALSE(platform::Keychain::shared().password("LoginPasscode", "10001"));
}

TEST_F(ShellTest, LocalLogoutEndsTheLoginButKeepsNameAndGesture) {
  account().userid = "10001";
  account().loginName = "zhangsan";
  account().password = "pw";
  REZAAccountManager::sharedInstance().saveAccountInfoToDisk();
  platform::Keychain::shared().setPassword("gesturePasscode", "10001", "digest");
  // Saving a cookie record that holds an AuthUser_AuthToken is what makes isLogin() true here; the
  // name and password saved above do not do so by themselves.
  ServerQZInfo::sharedInstance().saveUserCookies(nlohmann::json::array({{{"AuthUser_AuthToken", "t"}}}));
  EXPECT_TRUE(account().isLogin());
  restart();
  EXPECT_TRUE(account().isLogin());  // the record is loaded again from the keychain
  ServerQZInfo::sharedInstance().userLocalLogout();
  EXPECT_FALSE(account().isLogin());
  // The second restart shows that the logout reached the stored cookies too. Had it emptied just
  // the memory, the login would come back here as it did after the first restart.
  restart();
  EXPECT_FALSE(account().isLogin());
  EXPECT_EQ(account().loginName, "zhangsan");
  EXPECT_EQ(account().password, "pw");
  EXPECT_TRUE(REZAAccountManager::sharedInstance().isSettingGesture());
}

TEST_F(ShellTest, FirstRunDefaultsAndOptions) {
  // The first access on an empty home folder writes the first-run defaults, so the call is made
  // for its effect and its result is dropped.
  REZAConfigManager::sharedInstance();
  EXPECT_EQ(platform::UserDefaults::standard().integerForKey("IsConfiged"), 1);
  EXPECT_TRUE(REZAConfigManager::sharedInstance().isReceiverPush());
  REZAConfigManager::sharedInstance().setIsReceiverPush(false);
  // The option has to outlive the restart: the defaults belong to the first run and must not be
  // written over a choice already stored.
  restart();
  EXPECT_FALSE(REZAConfigManager::sharedInstance().isReceiverPush());
  EXPECT_EQ(REZAConfigManager::sharedInstance().apiAddressType, 4);

  // The built-in address is taken before the setter is called, so the comparison shows that the
  // setter does not change what the getter returns.
  const std::string builtIn = OptionsManage::getLoginServer();
  OptionsManage::setLoginServer("http://elsewhere/");
  EXPECT_EQ(OptionsManage::getLoginServer(), builtIn);
  // The suffix is 22 characters long, both slashes included. A change to the expected path needs
  // this number changed with it.
  EXPECT_EQ(builtIn.substr(builtIn.size() - 22), "/mobileOffice_if_v1_2/");
  // The meeting-room family lives on the portal the client talks to.
  networks::PortalHosts hosts = ServerQZInfo::sharedInstance().hosts();
  hosts.production = "http://127.0.0.1:9999/tormi3v";
  ServerQZInfo::sharedInstance().setHosts(hosts);
  EXPECT_EQ(OptionsManage::getMeetingRoomServer(), "http://127.0.0.1:9999/mobileOffice_if_v1_2/meeting/");
  EXPECT_EQ(OptionsManage::getAddressBookServer(), "http://127.0.0.1:9999/mobileOffice_if_v1_2/addressBook/");
  EXPECT_EQ(OptionsManage::getLoginServer(), "http://127.0.0.1:9999/mobileOffice_if_v1_2/");
  EXPECT_EQ(REZAConfigManager::baseUrl(), "http://127.0.0.1:9999/tormi3v");
  // Asking uses up the answer: the first call returns true and the second false. A caller that
  // needs it twice has to keep it.
  EXPECT_TRUE(OptionsManage::isFirstStart());
  EXPECT_FALSE(OptionsManage::isFirstStart());
  EXPECT_EQ(OptionsManage::getCategory(), 0);
  EXPECT_FALSE(OptionsManage::getTaskServer());
}

TEST_F(ShellTest, DeviceFacts) {
  struct Case {
    const char* version;
    int32_t number;
  } cases[] = {{"2.1", 20100}, {"1.2.3", 10203}, {"3.10.5", 31005}, {"1.2.3.4", 1020304}, {"1.100.0", 20000},
               {"2.0.0", 20000}, {"99.99.99.99.99.99", INT32_MAX}, {"", 0}};
  for (const Case& c : cases) EXPECT_EQ(AppConfig::numericVersion(c.version), c.number) << c.version;
  AppConfig& a = AppConfig::sharedInstance();
  EXPECT_EQ(AppConfig::platformStringFor("x86_64"), "iPhone Simulator");
  EXPECT_EQ(AppConfig::platformStringFor("iPhone5,2"), "iPhone 5 (model A1429, everything else)");
  // A machine name without an entry in the table comes back unchanged.
  EXPECT_EQ(AppConfig::platformStringFor("aarch64"), "aarch64");
  // Nine and ten characters stand on either side of the shortest accepted length: nine leave the
  // address empty, ten are kept.
  a.setServerMacAddress(std::string("123456789"));
  EXPECT_FALSE(a.serverMacAddress());
  a.setServerMacAddress(std::string("1234567890"));
  EXPECT_EQ(a.serverMacAddress(), "1234567890");
  // Kept on the persistent named pasteboard, not among the preferences.
  auto* board = platform::ui::NamedPasteboard::pasteboardWithName("kServerMacAddressPasteboardName", false);
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(board->dataForPasteboardType("kServerMacAddressPasteboardKey"), "1234567890");
  EXPECT_FALSE(platform::UserDefaults::standard().objectForKey("kServerMacAddressPasteboardName"));
  a.setPushToken("tok");
  EXPECT_EQ(a.pushToken(), "tok");
  // One identifier for the device: the next start finds the same one, and
  // it does not give away the machine id it may be made from.
  const std::string imei = a.imei();
  EXPECT_FALSE(imei.empty());
  // Dropping the singleton forces the identifier to be found again instead of read from the
  // instance's memory.
  AppConfig::releaseInstance();
  EXPECT_EQ(AppConfig::sharedInstance().imei(), imei);
  // The machine id is 32 hexadecimal digits, so the cut leaves off the line end behind it. With
  // the line end left in, the search below could miss an id that was there.
  const std::string machine = testsupport::readFile("/etc/machine-id").substr(0, 32);
  std::string lower = imei;
  // The machine id is written in lower case, so the identifier is lowered before the search. The
  // cast to unsigned char is needed because tolower is undefined for negative values other than
  // EOF.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // An empty string is found at position 0 of any string, so without a machine id the check below
  // would fail for no reason.
  if (!machine.empty()) {
    EXPECT_EQ(lower.find(machine), std::string::npos) << imei;
  }
}

// The screen facts are the screen's own, asked in either order, and are
// kept for the life of the facts; so is the carrier.
TEST_F(ShellTest, ScreenAndCarrierFactsComeFromTheDevice) {
  // The size string is width, height and scale in points, while the resolution is in pixels with
  // the height first: 320 x 568 at scale 2 gives "320*568*2" and "1136*640". The carrier is the
  // country code followed by the network code, 460 and 01 giving "46001". Without a carrier, or
  // with an empty country code, it is "WIFI".
  struct Case {
    platform::ui::Size screen;
    bool resolutionFirst;
    std::optional<platform::CarrierCodes> carrier;
    const char* size;
    const char* resolution;
    const char* provider;
  } cases[] = {
      {platform::ui::Size{320, 568}, true, std::nullopt, "320*568*2", "1136*640", "WIFI"},
      {platform::ui::Size{375, 667}, false, platform::CarrierCodes{"460", "01"}, "375*667*2", "1334*750", "46001"},
      {platform::ui::Size{320, 480}, true, platform::CarrierCodes{"", "01"}, "320*480*2", "960*640", "WIFI"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    // The facts are kept once worked out, so a new instance is needed before this case's screen
    // and carrier can show.
    AppConfig::releaseInstance();
    platform::ui::ScopedScreenSize screen(c.screen);
    platform::Carrier::shared().setSubscriberCellularProvider(c.carrier);
    AppConfig& a = AppConfig::sharedInstance();
    // Asking for the resolution before the size in some cases shows that neither depends on the
    // other having been worked out first.
    if (c.resolutionFirst) {
      EXPECT_EQ(a.resolutionString(), c.resolution);
    }
    EXPECT_EQ(a.screenSize(), c.size);
    EXPECT_EQ(a.resolutionString(), c.resolution);
    EXPECT_EQ(a.cellularProvider(), c.provider);
    EXPECT_TRUE(a.isRetina());
    // Later changes of the device do not reach facts already worked out.
    platform::ui::ScopedScreenSize other(platform::ui::Size{414, 736});
    platform::Carrier::shared().setSubscriberCellularProvider(platform::CarrierCodes{"310", "260"});
    EXPECT_EQ(a.screenSize(), c.size);
    EXPECT_EQ(a.resolutionString(), c.resolution);
    EXPECT_EQ(a.cellularProvider(), c.provider);
  }
  // The carrier is shared by the whole process and stays as last set, so it is put back to none
  // for the tests that follow.
  platform::Carrier::shared().setSubscriberCellularProvider(std::nullopt);
  AppConfig::releaseInstance();
}

// The site record takes its fields from their keys, and orders the
// dictionary's own channel list by each entry's integer "order".
TEST_F(ShellTest, SiteRecordFillsItsFieldsAndOrdersTheChannelsInPlace) {
  // The customer id comes as text and the site id as a number, and both have to arrive as
  // integers. The channels mix an integer order, an order as text and a missing one.
  nlohmann::json site = {{"customerId", "12"},
                         {"siteId", 7},
                         {"siteName", "总部"},
                         {"NewsCluePhone", "400-1"},
                         {"NewsClueBackImage", "http://h/b.png"},
                         {"startPages", {"a", "b"}},
                         {"channelID",
                          {{{"id", "c"}, {"order", 30}},
                           {{"id", "a"}, {"order", "10"}},
                           {{"id", "none"}},
                           {{"id", "b"}, {"order", 20}},
                           {{"id", "a2"}, {"order", 10}}}}};
  AppInfo info;
  // An entry left from before shows that configuring empties channelArray. The new channels stay
  // in the dictionary, which is passed in changeable and sorted where it is.
  info.channelArray.push_back("old");
  info.configWithDictionary(site);
  EXPECT_EQ(info.customerId, 12);
  EXPECT_EQ(info.siteId, 7);
  EXPECT_EQ(info.siteName, "总部");
  EXPECT_EQ(info.newsCluePhone, "400-1");
  EXPECT_EQ(info.newsClueBackImageUrl, "http://h/b.png");
  EXPECT_EQ(info.startPages, (nlohmann::json{"a", "b"}));
  EXPECT_TRUE(info.channelArray.empty());
  std::vector<std::string> ids;
  for (const auto& c : site["channelID"]) ids.push_back(c["id"].get<std::string>());
  // A missing order sorts as lowest, ahead of 10. The text "10" counts as the number 10, so "a"
  // ties with "a2" and keeps its place before it, as it had in the input.
  EXPECT_EQ(ids, (std::vector<std::string>{"none", "a", "a2", "b", "c"}));
}

// Adds a portal server on this machine that records the requests it gets, so tests can check what
// was sent as well as what was stored.
class Registration : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // The server starts before its base address is read, since that address needs the port the
    // start gives.
    ASSERT_GT(server_.start(), 0);
    REZAConfigManager::sharedInstance();  // installs the shell's context
    networks::PortalHosts h;
    h.production = server_.baseUrl() + "/tormi3v";
    ServerQZInfo::sharedInstance().setHosts(h);
  }
  // A registration whose completion counts its calls and keeps the outcome.
  static void registerCounting(int& calls, bool& ok) {
    // The completion holds references to the caller's variables, so these have to live until it
    // has run. Callers pump the run loop until the count moves.
    REZAConfigManager::sharedInstance().registerDeviceWithCompletion([&calls, &ok](bool success, const auto&) {
      ++calls;
      ok = success;
    });
  }
  portalserver::PortalServer server_;
};

TEST_F(Registration, WithoutTokenRegistersOnceAndStoresTheVid) {
  int calls = 0;
  bool ok = false;
  registerCounting(calls, ok);
  ASSERT_TRUE(pumpUntil([&] { return calls == 1; }));
  EXPECT_TRUE(ok);
  EXPECT_EQ(account().vid, "v-device-1");
  ASSERT_EQ(server_.requests().size(), 1u);
  EXPECT_EQ(server_.requests()[0].path, "/tormi3v/m/reg.html");
  // No id is known before the first registration, so the parameter is left out rather than sent
  // empty.
  EXPECT_EQ(server_.requests()[0].params.count("vid"), 0u);
  EXPECT_EQ(server_.requests()[0].params.find("appname")->second, "quendal");

  registerCounting(calls, ok);
  // The count is checked without serving the run loop, which shows that the completion of a device
  // already registered runs inside the call.
  EXPECT_EQ(calls, 2);  // at once, no request
  EXPECT_EQ(server_.requests().size(), 1u);

  // Requests now carry the registration id as a base parameter.
  auto api = PortalApi::make("ServerLogoutApi");
  api->setParamList("setParamListWithUserid:", {"e1"});
  EXPECT_EQ(api->textParam("vid"), "v-device-1");
  EXPECT_EQ(api->textParam("resolution"), "1136*640");  // the 320 x 568 test screen at scale 2
}

TEST_F(Registration, TheVidIsTheAnswersOwnAndAnAnswerWithoutOneRegistersAgainLater) {
  // A numeric id is kept as text, 7 becoming "7". A missing or null id is still a successful
  // answer, but it empties the stored "v-old" instead of leaving it in place.
  struct Case {
    nlohmann::json answer;
    std::optional<std::string> vid;
  } cases[] = {
      {{{"status", 0}, {"vid", 7}}, "7"},
      {{{"status", 0}}, std::nullopt},
      {{{"status", 0}, {"vid", nullptr}}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer.dump());
    account().vid = "v-old";
    AppConfig::sharedInstance().setPushToken("push-1");  // a registration with token goes out
    server_.setBehavior("reg.html", portalserver::Behavior::make(portalserver::Behavior::Kind::Json, c.answer));
    int calls = 0;
    bool ok = false;
    registerCounting(calls, ok);
    ASSERT_TRUE(pumpUntil([&] { return calls == 1; }));
    EXPECT_TRUE(ok);
    EXPECT_EQ(account().vid, c.vid);
    EXPECT_EQ(REZAConfigManager::sharedInstance().isDeviceRegister(), c.vid.has_value());
    // Without an id the next activation asks again.
    const size_t sent = server_.requests().size();
    REZAConfigManager::sharedInstance().registerDeviceWithCompletion([&](bool, const auto&) { ++calls; });
    ASSERT_TRUE(pumpUntil([&] { return calls == 2; }));
    // With an id the second call finds the registration done and sends nothing. Without one it
    // sends exactly one more request, although the first call reported success.
    EXPECT_EQ(server_.requests().size(), sent + (c.vid ? 0u : 1u));
    if (c.vid) {
      // Releasing just the account manager makes the next account() load from storage, so an id
      // held in memory alone would be lost here.
      REZAAccountManager::releaseInstance();
      EXPECT_EQ(account().vid, c.vid);  // saved for the next run
    }
    // The next case starts with an id and a token too. If the flag stayed set, its first
    // registration would count as done and send no request.
    platform::UserDefaults::standard().removeObjectForKey("IsDeviceRegisterTakeToken");
  }
}

TEST_F(Registration, RefusedRegistrationWithTokenIsSentAgainLater) {
  // With an id already present, the push token is the remaining reason for a request to go out.
  account().vid = "v-1";
  AppConfig::sharedInstance().setPushToken("push-1");
  server_.setBehavior("reg.html", portalserver::Behavior::make(portalserver::Behavior::Kind::Json,
                                                               {{"status", 3}, {"msg", "no"}}));
  int calls = 0;
  REZAConfigManager::sharedInstance().registerDeviceWithCompletion([&](bool, const auto&) { ++calls; });
  // The refused request does not call its completion, so the wait is for the client's list of
  // running requests to empty. The count of one request below shows that the list did not simply
  // start out empty.
  ASSERT_TRUE(pumpUntil([&] { return QZRestClient::sharedInstance().allApis.empty(); }));
  EXPECT_EQ(calls, 0);  // failures of the request with token report nothing
  EXPECT_FALSE(REZAConfigManager::sharedInstance().isDeviceRegisterTakeToken());
  ASSERT_EQ(server_.requests().size(), 1u);
  EXPECT_EQ(server_.requests()[0].params.find("devicetoken")->second, "push-1");

  // With the refusal removed the server gives its default answer. The count is still 0, so
  // reaching 1 below can come from the second attempt alone.
  server_.clearBehaviors();
  REZAConfigManager::sharedInstance().registerDeviceWithCompletion([&](bool, const auto&) { ++calls; });
  ASSERT_TRUE(pumpUntil([&] { return calls == 1; }));
  EXPECT_TRUE(REZAConfigManager::sharedInstance().isDeviceRegisterTakeToken());
}

}  // namespace
