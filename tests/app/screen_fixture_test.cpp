// The screen-test fixtures do what they promise: the demo user logged in
// with what waited for it stored and the directory loaded, messages from
// other users arrive through the server, and a finger cannot reach what a
// person cannot.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "Conv/talk_session_view_controller.h"
#include "imserver/commands.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/button.h"
#include "platform/ui/menu_controller.h"
#include "platform/ui/label.h"
#include "platform/ui/text_field.h"
#include "platform/ui/view_controller.h"
#include "session/conn.h"
#include "session/directory/directory_memory.h"
#include "session/session_services.h"
#include "store/conv/orvix_dao.h"
#include "support/screen_fixture.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;

namespace {

class LightFixture : public testsupport::ScreenFixture {};

TEST_F(LightFixture, AFingerReachesOnlyWhatShowsAndTypesIntoTheFocus) {
  auto screen = std::make_shared<ViewController>();
  showRoot(screen);
  int taps = 0;
  // The frame covers x 15 to 215 and y 100 to 140; the cover and the move below are chosen against
  // these numbers.
  auto button = std::make_shared<Button>(ButtonType::System, Rect(15, 100, 200, 40));
  button->setTitle("OK");
  button->addTarget([&](Control&) { ++taps; }, kTouchUpInside, nullptr);
  screen->view()->addSubview(button);
  auto field = std::make_shared<TextField>(Rect(15, 160, 200, 40));
  screen->view()->addSubview(field);
  EXPECT_TRUE(tap(*button));
  EXPECT_EQ(taps, 1);

  // Spans y 90 to 150 over the full 320 width, so it hides the whole button, and being added later
  // it lies in front.
  auto cover = std::make_shared<View>(Rect(0, 90, 320, 60));
  cover->accessibilityLabel = "cover";
  screen->view()->addSubview(cover);
  // The macro passes only if the statement raises exactly one non-fatal failure containing this
  // text, so the fixture's own refusal is what is being tested. The label set above is what the
  // message names.
  EXPECT_NONFATAL_FAILURE(tap(*button), "another view covers the view: cover");
  cover->removeFromSuperview();
  // The cover is gone and the button is still in the view tree, so only its position at y 700 can
  // make this tap fail.
  button->setFrame(Rect(15, 700, 200, 40));
  EXPECT_NONFATAL_FAILURE(tap(*button), "outside what the screen shows");
  // Neither refused tap may have reached the button's action; the count is still that of the first
  // tap.
  EXPECT_EQ(taps, 1);

  // Has to come before the tap on the field, which gives it the focus and makes the same call
  // succeed.
  EXPECT_NONFATAL_FAILURE(type("x"), "no text input has the focus");
  ASSERT_TRUE(tap(*field));
  EXPECT_TRUE(type("张丽"));
  EXPECT_EQ(field->text(), "张丽");
  // The screen text marks the field that has the focus with "<typing>" after its content.
  EXPECT_NE(screenText().find("[张丽 <typing>]"), std::string::npos) << screenText();
  // A field that keeps the focus counts as a keyboard left on the screen, as the next test shows.
  field->resignFirstResponder();
}

TEST_F(LightFixture, KnowsWhatATestLeftOnTheScreen) {
  auto screen = std::make_shared<ViewController>();
  showRoot(screen);
  auto field = std::make_shared<TextField>(Rect(15, 160, 200, 40));
  screen->view()->addSubview(field);
  ASSERT_TRUE(tap(*field));
  AlertView::make("提示", "保存吗？", nullptr, "取消", {"保存"})->show();
  // The menu is one shared object that outlives the test, so it has to be hidden again below.
  MenuController::shared().menuItems = {{"复制", [] {}}};
  MenuController::shared().setMenuVisible(true);
  // The order of the report is fixed: the keyboard came up first here and is still named last.
  EXPECT_EQ(leftOnScreen(), (std::vector<std::string>{"alert", "menu", "keyboard"}));
  // The three are taken away one by one, each by its own means, until the report is empty.
  ModalPanel::frontPanel()->tapButtonAtIndex(0);
  MenuController::shared().setMenuVisible(false);
  field->resignFirstResponder();
  EXPECT_EQ(leftOnScreen(), std::vector<std::string>{});
}

class DemoSession : public testsupport::ImScreenFixture {};

TEST_F(DemoSession, LoggedInWithWhatWaitedAndTheDirectory) {
  EXPECT_EQ(conn::getConn()->connStatus(), 4);
  EXPECT_EQ(util::ui::screenServices()->userStatus(), 0);
  // Every offline message was acknowledged and stored, and counts unread.
  EXPECT_EQ(im().offline().pending(userId()), 0u);
  // (Type 8 is the line a new group opens with.)
  auto rows = OrvixDAO::getDatabase()->querySql("select count(*) as n from conv_records where msg_type != 8");
  ASSERT_EQ(rows.size(), 1u);
  // An exact count: a message stored twice fails just as a lost one does.
  EXPECT_EQ(rows[0]["n"].get<int64_t>(), static_cast<int64_t>(demo().messages.size()));
  EXPECT_GE(util::ui::screenServices()->allUnreadCount(), static_cast<int>(demo().messages.size()));
  // The directory is in memory.
  auto alice = session::directoryConn()->getEmpByEmpId(1002);
  // Stops the test here when the employee is missing, because front() on an empty list is
  // undefined.
  ASSERT_FALSE(alice.empty());
  EXPECT_EQ(alice.front()->emp_name(), "张丽");

  // The starting total is only known to be a minimum, so the pushed message is measured as a
  // difference of one.
  const int before = util::ui::screenServices()->allUnreadCount();
  const uint32_t netId = pushMessageFrom(1006, "下午开会");
  // An acknowledgement without a netId is read as 0 below, so an id of 0 would match it by
  // mistake.
  EXPECT_NE(netId, 0u);
  EXPECT_EQ(util::ui::screenServices()->allUnreadCount(), before + 1);
  bool acked = false;
  // Other messages were acknowledged during the login, so the whole list is searched for this id.
  for (const auto& r : received(imserver::cmd::kMsgRecvAck)) acked = acked || r.fields.value("netId", 0u) == netId;
  EXPECT_TRUE(acked);
}

// The app's one chat screen outlives the test: a board, panel or voice
// input left on it is reported, and putChatInputBack takes it away.
TEST_F(DemoSession, KnowsWhatATestLeftOnTheChat) {
  auto chat = talkSessionViewController::getTalkSession();
  // Starting from an empty report makes each later entry the work of its own case.
  EXPECT_EQ(leftOnScreen(), std::vector<std::string>{});
  // Pairs the action that opens something on the chat with the one name the report must then give.
  const struct {
    void (talkSessionViewController::*open)();
    const char* left;
  } cases[] = {
      {&talkSessionViewController::moodIconAction, "chat face board"},
      {&talkSessionViewController::chooseItemAction, "chat add panel"},
      {&talkSessionViewController::talkAction, "chat voice input"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.left);
    ((*chat).*c.open)();
    // Compares the whole list, so whatever the previous case left behind would show up here as a
    // second entry.
    EXPECT_EQ(leftOnScreen(), std::vector<std::string>{c.left});
    putChatInputBack();
    EXPECT_EQ(leftOnScreen(), std::vector<std::string>{});
    // An empty report is not enough: the text field must also be visible again for the next test
    // that types.
    EXPECT_FALSE(chat->messageTextField()->hidden);
  }
}

}  // namespace
