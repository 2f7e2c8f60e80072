// Local notifications: settings and the record of presented ones.
#include <gtest/gtest.h>

#include "platform/local_notifications.h"

namespace {

TEST(LocalNotifications, RecordsWhatWasPresentedAndKeepsTheSettings) {
  auto& center = platform::LocalNotifications::shared();
  center.reset();
  EXPECT_TRUE(center.alertsAllowed());
  center.setAllowed(true, false);
  EXPECT_FALSE(center.soundsAllowed());
  center.presentLocalNotificationNow({"Ann:hi", "", {{"url", "vivuruza://contactViewController"}}});
  center.presentLocalNotificationNow({"Bob:yo", platform::kLocalNotificationDefaultSoundName, {}});
  auto shown = center.presented();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].alertBody, "Ann:hi");
  EXPECT_EQ(shown[0].userInfo["url"], "vivuruza://contactViewController");
  // Opened, a notification leaves the centre; there is nothing past the end.
  EXPECT_FALSE(center.open(2).has_value());
  const auto opened = center.open(0);
  ASSERT_TRUE(opened.has_value());
  EXPECT_EQ(opened->alertBody, "Ann:hi");
  ASSERT_EQ(center.presented().size(), 1u);
  EXPECT_EQ(center.presented()[0].alertBody, "Bob:yo");
  for (int i = 0; i < 300; ++i) center.presentLocalNotificationNow({"n", "", {}});
  EXPECT_EQ(center.presented().size(), 200u);  // the oldest go first
  center.reset();
  EXPECT_TRUE(center.presented().empty());
  EXPECT_TRUE(center.soundsAllowed());
}

}  // namespace
