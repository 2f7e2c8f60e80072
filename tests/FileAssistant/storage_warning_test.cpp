// The storage warning after login: a file received later that takes the
// received-files folder past the stored limit warns the portal; below the
// limit nothing is said.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "platform/notification_center.h"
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

}  // namespace
