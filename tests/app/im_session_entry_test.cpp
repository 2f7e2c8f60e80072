// The IM's bridge to the portal's tab shell: the shell hears of a change of
// the connection state, and of a change of its text within a state (the
// directory's steps during a sync).
#include <gtest/gtest.h>

#include <sstream>

#include "app/im_session_entry.h"
#include "platform/notification_center.h"
#include "session/conn_result.h"
#include "shell/im_entry.h"
#include "support/screen_fixture.h"

namespace {

class ImSessionEntryStatus : public testsupport::ScreenFixture {};

TEST_F(ImSessionEntryStatus, TheShellHearsOfTheStateAndOfItsTexts) {
  app::ImSessionEntry entry;
  entry.callWhenAppLaunch();
  int heard = 0;
  auto& center = platform::NotificationCenter::defaultCenter();
  center.addObserver(&heard, shell::kImConnectionStateNotification, [&](const platform::Notification&) { ++heard; });
  auto& monitor = StatusMonitor::getStatusMonitor();
  monitor.setConnStatus(2);
  settle();
  EXPECT_EQ(heard, 1);
  for (const char* text : {"conn_dept_synchronizing", "conn_save_dept", "conn_emp_synchronizing"}) {
    monitor.setDownloadOrgTips(text);
    settle();
  }
  EXPECT_EQ(heard, 4);
  center.removeObserver(&heard);
  std::ostringstream out;
  entry.shutdown(out);
  monitor.setConnStatus(0);
  monitor.setDownloadOrgTips("");
}

}  // namespace
