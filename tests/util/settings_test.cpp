// Stored settings: defaults, conversions, marks and the password in the
// keychain.
#include <filesystem>

#include "platform/keychain.h"
#include "platform/user_defaults.h"
#include "util/UserDefaults.h"
#include "util_fixture.h"

namespace utiltest {

class SettingsTest : public UtilTest {};

// Missing texts such as account and password come back as empty optionals and most numbers as 0.
// The buffer size and the version have defaults of their own.
TEST_F(SettingsTest, DefaultsOfAnEmptyStore) {
  EXPECT_FALSE(UserDefaults::getUserAccount());
  EXPECT_FALSE(UserDefaults::getUserPassword());
  EXPECT_FALSE(UserDefaults::getLastConnIp());
  EXPECT_EQ(UserDefaults::getLastConnPort(), 0);
  EXPECT_EQ(UserDefaults::getMaxGroupMember(), 0);
  EXPECT_EQ(UserDefaults::getMaxBufferSize(), 200);
  EXPECT_FALSE(UserDefaults::isLogout());
  EXPECT_EQ(UserDefaults::getUserLogoPath(), "");
  EXPECT_FALSE(UserDefaults::getPicStorage());
  EXPECT_EQ(UserDefaults::getAllStorage(), 0);
  EXPECT_EQ(UserDefaults::getNewAppVersion(), "1.0.0");  // the running version
}

TEST_F(SettingsTest, IntegersAreStoredAsDecimalText) {
  UserDefaults::setLastConnPort(9002);
  EXPECT_EQ(platform::UserDefaults::standard().stringForKey("last_conn_port"), "9002");
  EXPECT_EQ(UserDefaults::getLastConnPort(), 9002);
  // The sign survives the trip through text.
  UserDefaults::setMaxGroupMember(-80);
  EXPECT_EQ(UserDefaults::getMaxGroupMember(), -80);
  // Written past the typed setter to plant text that is no number; the getter answers 0 instead of
  // failing.
  platform::UserDefaults::standard().setString("sys_alive_time_interval", "not a number");
  EXPECT_EQ(UserDefaults::getAliveInterval(), 0);
}

// Zero and negative minutes read as 180 seconds. That is a default, not a lower limit: one minute
// still gives 60.
TEST_F(SettingsTest, StatusIntervalIsStoredInMinutesAndReadInSeconds) {
  struct Case {
    int32_t minutes, seconds;
  } cases[] = {{0, 180}, {-5, 180}, {10, 600}, {1, 60}};
  for (const auto& c : cases) {
    UserDefaults::setGetStatusTimeInterval(c.minutes);
    EXPECT_EQ(UserDefaults::getStatusTimeInterval(), c.seconds) << c.minutes;
  }
}

TEST_F(SettingsTest, NumbersMarksAndTexts) {
  // A stored 0 is not the same as no entry, which would read as 200.
  UserDefaults::setMaxBufferSize(0);
  EXPECT_EQ(UserDefaults::getMaxBufferSize(), 0);
  UserDefaults::setPicStorage(1000);
  // A size beyond 32 bits shows that both the stored value and the sum keep 64 bits.
  UserDefaults::setFileStorage(int64_t{5} << 32);
  EXPECT_EQ(UserDefaults::getAllStorage(), 1000 + (int64_t{5} << 32));
  // No path is read back as an empty string, so callers need not tell the two apart.
  UserDefaults::setUserLogoPath(std::nullopt);
  EXPECT_EQ(UserDefaults::getUserLogoPath(), "");
  // An empty version counts as none, and the running version is returned again.
  UserDefaults::setNewAppVersion("");
  EXPECT_EQ(UserDefaults::getNewAppVersion(), "1.0.0");
  UserDefaults::setNewAppVersion("3.2.1");
  EXPECT_EQ(UserDefaults::getNewAppVersion(), "3.2.1");
  UserDefaults::setLogoutFlag(true);
  EXPECT_TRUE(UserDefaults::isLogout());

  EXPECT_FALSE(UserDefaults::isGroupNameModify("g1"));
  UserDefaults::saveModifyGroupNameFlag("g1");
  EXPECT_TRUE(UserDefaults::isGroupNameModify("g1"));
  UserDefaults::removeModifyGroupNameFlag("g1");
  EXPECT_FALSE(UserDefaults::isGroupNameModify("g1"));
}

// Saving returns true when the mark is new and false when it is already there. The user id is part
// of the key, so equal timestamps of two users do not meet.
TEST_F(SettingsTest, CleanOrgTimestampsPerUser) {
  EXPECT_TRUE(UserDefaults::saveCleanOrgTimestamp(1500));
  EXPECT_FALSE(UserDefaults::saveCleanOrgTimestamp(1500));
  services_->user = "10026";
  EXPECT_TRUE(UserDefaults::saveCleanOrgTimestamp(1500));  // another user, another key
  services_->user = "10025";
  // Removes the mark of the current user 10025, after which the same timestamp counts as new
  // again.
  UserDefaults::deleteCleanOrgTimestamp(1500);
  EXPECT_TRUE(UserDefaults::saveCleanOrgTimestamp(1500));
  // Fixes the key format: user id, underscore, timestamp.
  EXPECT_TRUE(platform::UserDefaults::standard().objectForKey("10025_1500"));
}

TEST_F(SettingsTest, PasswordLivesInTheKeychainOnly) {
  UserDefaults::setUserPassword("s3cret-Pass");
  EXPECT_EQ(UserDefaults::getUserPassword(), "s3cret-Pass");
  // Reads the raw preferences file, so a password stored there under whatever key would be found.
  const std::string prefs =
      testsupport::readFile(platform::UserDefaults::standard().file());
  EXPECT_EQ(prefs.find("s3cret-Pass"), std::string::npos);
}

TEST_F(SettingsTest, LegacyPasswordMovesIntoTheKeychain) {
  // Puts the password where it lies before the move: in clear text among the preferences.
  platform::UserDefaults::standard().setString("user_password", "old-clear-pass");
  EXPECT_EQ(UserDefaults::getUserPassword(), "old-clear-pass");
  // The first read has moved the password and removed the old entry, so the second read must be
  // served by the keychain.
  EXPECT_FALSE(platform::UserDefaults::standard().objectForKey("user_password"));
  EXPECT_EQ(UserDefaults::getUserPassword(), "old-clear-pass");
  // The removal must also have reached the file on disk, not just the settings in memory.
  EXPECT_EQ(testsupport::readFile(platform::UserDefaults::standard().file()).find("old-clear-pass"),
            std::string::npos);
}

}  // namespace utiltest
