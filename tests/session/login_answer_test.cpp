// Reading the login answer and storing its system parameters.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/commands/session.h"
#include "platform/bundle.h"
#include "platform/paths.h"
#include "session/messages/login_answer.h"
#include "session/messages/local_alert.h"
#include "store/records/session_records.h"
#include "support/test_support.h"
#include "util/LanUtil.h"
#include "util/StringUtil.h"
#include "util/UserDefaults.h"

namespace session {
namespace {

// The record is zeroed first, so every text, stamp and purview pair not set here reads as empty or
// 0.
TEST(LoginAnswer, ReadsTextsStampsAndPurviewWithTheLastEqualKeyWinning) {
  _LoginAck r{};
  r.result = 0;
  std::strcpy(r.message.text, "fine");
  std::strcpy(r.userName.text, "Demo User");
  r.userId = 1001;
  r.companyId = 9;
  r.stamps.departments = 5;
  r.stamps.blacklist1 = 3;
  r.stamps.blacklist2 = 4;
  r.stamps.serverTime = 1700000000;
  r.purview[0] = {1, 10};
  // Key 1 comes twice, with 10 and then 11. The map keeps one value per key, so the later pair
  // must win and "1" reads "11".
  r.purview[1] = {1, 11};
  r.purview[2] = {2, 20};
  r.robotUpdateStamp = 6;
  LoginAnswer a = readLoginAnswer(r);
  EXPECT_EQ(a.serverText, "fine");
  EXPECT_EQ(a.userName, "Demo User");
  EXPECT_EQ(a.userId, 1001u);
  EXPECT_EQ(a.stamps[kStampDepts], 5u);
  EXPECT_EQ(a.stamps[kStampServerTime], 1700000000u);
  // The two blacklist stamps, 3 and 4, are joined by a bar into one text.
  EXPECT_EQ(a.blacklistStamp(), "3|4");
  EXPECT_EQ(a.robotStamp, 6u);
  EXPECT_EQ(a.purview["1"], "11");
  EXPECT_EQ(a.purview["2"], "20");
  EXPECT_EQ(a.purview["0"], "0");  // the unused pairs are all key 0
}

TEST(LoginAnswer, SystemParametersAreStoredWithAZeroStatusIntervalAsThreeMinutes) {
  testsupport::TempDir home;
  platform::Paths::setHomeFolder(home.path());
  LoginAnswer a;
  a.statusIntervalMinutes = 0;
  a.maxGroupMember = 200;
  a.aliveIntervalSeconds = 120;
  a.statusBatchSize = 300;
  a.serverValidHours = 24;
  a.displayFlags = 0x7;
  a.authority = 5;
  a.purview = {{"1", "2"}};
  StoredSysParams stored = saveSysParams(a);
  saveAuthority(a);
  // These two limits are checked in the returned struct. The other values are read back from the
  // user defaults and the shared models.
  EXPECT_EQ(stored.maxGroupMember, 200);
  EXPECT_EQ(stored.aliveIntervalSeconds, 120);
  // The interval arrives in minutes and is kept in seconds: 0 minutes becomes 3 * 60 = 180.
  EXPECT_EQ(UserDefaults::getStatusTimeInterval(), 180);
  EXPECT_EQ(UserDefaults::getMaxGetStatusEmpNumber(), 300);
  EXPECT_EQ(UserDefaults::getServerValidTime(), 24);
  EXPECT_EQ(UserInfoDisplayModel::getModel().iDisplay.load(), 7);
  EXPECT_EQ(AuthModel::getModel().auth(), 5);
  EXPECT_EQ(AuthModel::getModel().authDic()["1"], "2");
}

// One notice is reused throughout. Each blocking cause is set alone and put back before the next,
// so an expected result can only come from that cause.
TEST(LocalAlert, TestsInOrderMentionsAndTexts) {
  MsgNotice n;
  n.senderId = 1002;
  EXPECT_EQ(localAlertBlock(n, 1001, false, false), LocalAlertBlock::AlertsOff);
  EXPECT_EQ(localAlertBlock(n, 1001, true, true), LocalAlertBlock::AppActive);
  n.isOffline = 1;
  EXPECT_EQ(localAlertBlock(n, 1001, true, false), LocalAlertBlock::Offline);
  n.isOffline = 0;
  n.msgTotal = 1;
  EXPECT_EQ(localAlertBlock(n, 1001, true, false), LocalAlertBlock::DesktopSync);
  n.msgTotal = 0;
  // The user id passed is now 1002, the sender's own. With 1001 again, nothing blocks the alert.
  EXPECT_EQ(localAlertBlock(n, 1002, true, false), LocalAlertBlock::OwnMessage);
  EXPECT_EQ(localAlertBlock(n, 1001, true, false), LocalAlertBlock::None);

  // One character over the limit: the body keeps 30, and the "Ann:" prefix is not counted in them.
  n.msgBody = std::string(31, 'x');
  EXPECT_EQ(localAlertOf(n, "Ann", "Me", false).body, "Ann:" + std::string(30, 'x'));
  n.isGroup = 1;
  EXPECT_FALSE(localAlertOf(n, "Ann", "Me", true).raise);  // muted group
  n.msgBody = "hi @Me look";
  LocalAlert mention = localAlertOf(n, "Ann", "Me", true);
  EXPECT_TRUE(mention.raise);  // a mention alerts even in a muted group
  // The alert says who mentioned the user, not what was said.
  testsupport::TempDir home;
  platform::Paths::setHomeFolder(home.path());
  platform::Bundle::main().setResourcePath(ORVIX_RESOURCES_DIR);
  LanUtil::initUserLanguage();
  std::string mentioned = StringUtil::getLocalizableString("someone_at_you");
  // Without the placeholder, find would give npos and the replace below would throw.
  ASSERT_NE(mentioned.find("%@"), std::string::npos) << mentioned;
  mentioned.replace(mentioned.find("%@"), 2, "Ann");
  EXPECT_EQ(localAlertOf(n, "Ann", "Me", true).body, mentioned);
  n.isGroup = 0;  // in a single chat the text is shown as it stands
  EXPECT_EQ(localAlertOf(n, "Ann", "Me", false).body, "Ann:hi @Me look");
  n.isGroup = 1;
  // The body still holds "@Me" and the chat is a group, yet the picture text is expected: for this
  // type the mention does not decide the wording.
  n.msgType = 1;
  EXPECT_EQ(localAlertOf(n, "Ann", "Me", false).body, "Ann发来一张图片");
}

}  // namespace
}  // namespace session
