// The storage warning after login: a file received later that takes the
// received-files folder past the stored limit warns the portal; below the
// limit nothing is said; only more than the limit warns, by the measure the
// cache page shows; and a watch started again at the next login replaces the
// old one.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "platform/notification_center.h"
#include "session/received_files_watcher.h"
#include "support/screen_fixture.h"
#include "util/StringUtil.h"
#include "util/UserDefaults.h"

namespace {

class StorageWarningTest : public testsupport::ImScreenFixture {
 protected:
  void SetUp() override {
    ImScreenFixture::SetUp();
    limit_before_ = UserDefaults::getMaxBufferSize();
    platform::NotificationCenter::defaultCenter().addObserver(
        this, "com_tormi_orvix_im_storewarm", [this](const platform::Notification&) { ++warnings; });
  }
  void TearDown() override {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    UserDefaults::setMaxBufferSize(limit_before_);
    ImScreenFixture::TearDown();
  }
  std::atomic<int> warnings{0};
  int64_t limit_before_ = 0;
};

TEST_F(StorageWarningTest, AFileReceivedAfterLoginPastTheLimitWarns) {
  UserDefaults::setMaxBufferSize(1);
  settle();
  const int atLogin = warnings.load();
  const std::string folder = StringUtil::newRcvFilePath();
  testsupport::writeFile(folder + "/small.bin", std::string(1000, 'x'));
  // A file that stays within the limit: no warning, though the folder changed.
  testsupport::writeFile(folder + "/marker.bin", "m");
  pumpUntil([] { return false; }, std::chrono::milliseconds(300));
  EXPECT_EQ(warnings.load(), atLogin);
  testsupport::writeFile(folder + "/big.bin", std::string(1048576, 'y'));
  EXPECT_TRUE(pumpUntil([&] { return warnings.load() > atLogin; }))
      << "waited for the warning after the folder passed 1 MiB";
}

TEST_F(StorageWarningTest, OnlyMoreThanTheLimitWarns) {
  UserDefaults::setMaxBufferSize(1);
  settle();
  const std::string folder = StringUtil::newRcvFilePath();
  // Thumbnails, voice clips and a sub-folder's files are never counted:
  // each is large enough to warn on its own.
  testsupport::writeFile(folder + "/smallthumb.png", std::string(1048577, 't'));
  testsupport::writeFile(folder + "/clip.amr", std::string(1048577, 'v'));
  testsupport::writeFile(folder + "/sub/b.bin", std::string(1048577, 's'));
  struct Case {
    const char* what;
    size_t bytes;  // a picture and a file of the folder together
    bool warns;
  } cases[] = {
      {"below", 1048575, false},
      {"exactly the limit", 1048576, false},
      {"one byte more", 1048577, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::writeFile(folder + "/a.bin", std::string(c.bytes - 1, 'x'));
    testsupport::writeFile(folder + "/p.png", "y");
    pumpUntil([] { return false; }, std::chrono::milliseconds(100));
    const int before = warnings.load();
    session::checkReceivedFilesSize();
    pumpUntil([&] { return warnings.load() > before; }, std::chrono::milliseconds(c.warns ? 5000 : 100));
    EXPECT_EQ(warnings.load() - before, c.warns ? 1 : 0);
    // The measure is the one the cache page shows.
    EXPECT_EQ(UserDefaults::getPicStorage(), 1);
    EXPECT_EQ(UserDefaults::getFileStorage(), static_cast<int64_t>(c.bytes - 1));
  }
}

TEST_F(StorageWarningTest, AWatchStartedAgainChecksAtOnceAndReplacesTheOldOne) {
  UserDefaults::setMaxBufferSize(1);
  settle();
  const std::string folder = StringUtil::newRcvFilePath();
  testsupport::writeFile(folder + "/big.bin", std::string(1048577, 'y'));
  pumpUntil([] { return false; }, std::chrono::milliseconds(300));
  int before = warnings.load();
  session::restartReceivedFilesWatcher();
  EXPECT_TRUE(pumpUntil([&] { return warnings.load() > before; })) << "waited for the check at the new start";
  pumpUntil([] { return false; }, std::chrono::milliseconds(100));
  EXPECT_EQ(warnings.load() - before, 1);
  // One change, one warning: the watch of the first start has ended.
  before = warnings.load();
  testsupport::writeFile(folder + "/more.bin", "z");
  EXPECT_TRUE(pumpUntil([&] { return warnings.load() > before; })) << "waited for the warning of the change";
  pumpUntil([] { return false; }, std::chrono::milliseconds(300));
  EXPECT_EQ(warnings.load() - before, 1);
  // Ended at logout: a change says nothing.
  session::stopReceivedFilesWatcher();
  pumpUntil([] { return false; }, std::chrono::milliseconds(50));
  before = warnings.load();
  testsupport::writeFile(folder + "/after.bin", "z");
  pumpUntil([] { return false; }, std::chrono::milliseconds(300));
  EXPECT_EQ(warnings.load(), before);
}

}  // namespace
