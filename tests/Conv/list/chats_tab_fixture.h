// The chats tab shown as the window's root against the demo server, its
// first list read in and the main loop settled.
#pragma once

#include <memory>

#include "Conv/chat_opener.h"
#include "Conv/list/contact_view_controller.h"
#include "support/screen_fixture.h"

namespace testsupport {

class ChatsTabFixture : public ImScreenFixture {
 protected:
  void SetUp() override {
    conv::chatOpener();
    ImScreenFixture::SetUp();
    if (HasFatalFailure()) return;
    tab = std::make_shared<contactViewController>();
    showRoot(tab);
    // The list is read off the main thread.
    tab->waitForRefresh();
    settle();
  }
  void TearDown() override {
    tab.reset();
    ImScreenFixture::TearDown();
  }
  std::shared_ptr<contactViewController> tab;
};

}  // namespace testsupport
