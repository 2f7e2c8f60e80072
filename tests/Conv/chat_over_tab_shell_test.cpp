// The chat screen as a person meets it after the login: pushed over the
// office tab shell, whose bar goes away while a pushed page shows. The input
// bar's buttons take taps where they show.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "Conv/talk_session_view_controller.h"
#include "platform/ui/button.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_view.h"
#include "platform/ui/window.h"
#include "shell/office_tab_view_controller.h"
#include "shell/placeholder_page.h"
#include "support/screen_fixture.h"
#include "util/ui/UIAdapterUtil.h"

namespace {

using namespace platform::ui;

class ChatOverTabShell : public testsupport::ImScreenFixture {
 protected:
  void SetUp() override {
    // The one chat screen lives as long as the process (see ChatScreen).
    chat = talkSessionViewController::getTalkSession();
    ImScreenFixture::SetUp();
    shell::registerShellPageClasses();
    QZOfficeTabViewController::setImTabFactory([](int index) -> std::shared_ptr<ViewController> {
      return index == 1 ? std::make_shared<ViewController>() : nullptr;
    });
    tabs = std::make_shared<QZOfficeTabViewController>("vivuruza://QZOfficeTabViewController", std::nullopt);
    showRoot(tabs);
    tabs->showViewControllerWithIndex(1);
    settle();
  }
  void TearDown() override {
    if (auto* nav = chat->navigationController()) nav->popToRootViewControllerAnimated(false);
    settle();
    chat->setConvId("");
    chat->removeConvNotification();
    navigation().setViewControllers({std::make_shared<ViewController>()}, false);
    tabs.reset();
    QZOfficeTabViewController::setImTabFactory(nullptr);
    ImScreenFixture::TearDown();
  }

  // As the console's "chat" command does: from the screen in front.
  void openChat() {
    ViewController* front = topScreen();
    ASSERT_NE(front, nullptr);
    ASSERT_NE(front->navigationController(), nullptr);
    UIAdapterUtil::openConversationAndEmp(*front->navigationController()->viewControllers().back(), 1002, "张丽");
    settle();
    ASSERT_EQ(topScreen(), chat.get());
  }

  // Where the view shows, in the chat's own view.
  Rect inChat(const View& v) const { return v.convertRectToView(v.bounds(), chat->view().get()); }

  std::shared_ptr<talkSessionViewController> chat;
  std::shared_ptr<QZOfficeTabViewController> tabs;
};

TEST_F(ChatOverTabShell, EveryInputBarButtonTakesATap) {
  openChat();
  // The add panel ("more") comes up and goes again with the cover over the list.
  ASSERT_TRUE(tap(*chat->picButton()));
  ASSERT_NE(chat->addScrollview(), nullptr);
  EXPECT_TRUE(chat->addScrollview()->isVisibleInTree());
  EXPECT_FALSE(chat->tableBackGroudButton()->hidden);
  ASSERT_TRUE(tap(*chat->tableBackGroudButton()));
  EXPECT_TRUE(chat->tableBackGroudButton()->hidden);

  // The emoticon board: a face tapped on it lands in the input.
  ASSERT_TRUE(tap(*chat->iconButton()));
  EXPECT_EQ(chat->iconButton()->currentImage()->name, "Keyboard_ios.png");
  ASSERT_TRUE(chat->faceScrollview()->isVisibleInTree());
  View* face = nullptr;
  for (const auto& sub : chat->faceScrollview()->subviews()) {
    if (dynamic_cast<Button*>(sub.get())) {
      face = sub.get();
      break;
    }
  }
  ASSERT_NE(face, nullptr);
  ASSERT_TRUE(tap(*face));
  EXPECT_FALSE(chat->messageTextField()->text().empty());
  ASSERT_TRUE(tap(*chat->tableBackGroudButton()));

  // Voice and back to text.
  ASSERT_TRUE(tap(*chat->talkButton()));
  EXPECT_TRUE(chat->messageTextField()->hidden);
  EXPECT_EQ(chat->talkButton()->currentImage()->name, "Keyboard_ios.png");
  ASSERT_TRUE(tap(*chat->talkButton()));
  EXPECT_FALSE(chat->messageTextField()->hidden);
  // The keyboard came up with the text input; the cover over the list takes it away.
  advance(std::chrono::milliseconds(300));
  ASSERT_TRUE(tap(*chat->tableBackGroudButton()));
  settle();
  EXPECT_TRUE(leftOnScreen().empty());
}

TEST_F(ChatOverTabShell, TheInputBarLiesInsideTheChatAndTheTabBarComesBackAtTheRoot) {
  openChat();
  // The input row (its buttons) lies inside the chat's view and the screen;
  // the voice toggle is not covered by the text input.
  for (View* b : {static_cast<View*>(chat->talkButton()), static_cast<View*>(chat->iconButton()),
                  static_cast<View*>(chat->picButton())}) {
    EXPECT_LE(inChat(*b).maxY(), chat->view()->bounds().maxY()) << "a button outside the chat's view";
    EXPECT_LE(b->convertRectToView(b->bounds(), nullptr).maxY(), window().bounds().maxY());
  }
  EXPECT_LE(inChat(*chat->talkButton()).maxX(), inChat(*chat->messageTextField()).minX());
  // Back at the tab's root, the tab bar is there again, under the page.
  chat->backButtonPressed();
  settle();
  EXPECT_NE(topScreen(), chat.get());
  EXPECT_FALSE(tabs->tabBar->tabButtonsContainerView->hidden);
  const Rect page = topScreen()->view()->convertRectToView(topScreen()->view()->bounds(), nullptr);
  const Rect tabBar = tabs->tabBar->tabButtonsContainerView->convertRectToView(
      tabs->tabBar->tabButtonsContainerView->bounds(), nullptr);
  EXPECT_LE(page.maxY(), tabBar.minY());
}

}  // namespace
