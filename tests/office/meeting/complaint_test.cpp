/*
 * Drives the complaint form against the test server and checks what it sends, what it tells the
 * user and when it goes back. Each test opens the form on top of a plain screen, so topScreen()
 * shows whether the form stayed or returned. Usually a fixture or behavior fixes the answer first,
 * type() fills the focused field, the right bar button submits, and the test waits for a warning
 * or a request. Warnings and requests pile up during a test, so checks compare counts or read the
 * last entry.
 */
#include "office/meeting/qz_complaint_view_controller.h"

#include <gtest/gtest.h>

#include "office/meeting/room_screens_fixture.h"
#include "office/meeting/qz_meeting_room_texts.h"
#include "platform/ui/keyboard.h"

namespace roomtest_complaint {

using roomtest::json;

class ComplaintTest : public roomtest::RoomScreensFixture {
 protected:
  void SetUp() override {
    RoomScreensFixture::SetUp();
    below = std::make_shared<platform::ui::ViewController>();
    push(below);
  }
  void TearDown() override {
    navigation().popToRootViewControllerAnimated(false);
    settle();
    below.reset();
    RoomScreensFixture::TearDown();
  }
  // The room id is json so that a test can pass text, "r-805", or a number, 805.
  std::shared_ptr<QZComplaintViewController> open(const json& roomId = "r-805") {
    return push(QZComplaintViewController::initWithBookingIdWithRoomId("b-7", roomId));
  }
  bool submit(QZComplaintViewController& form) {
    // Counted before the press, so the wait ends on a new warning even if its text repeats the
    // last one. An answer that shows no warning makes this return false.
    const size_t before = shell::Hud::shownWarnings().size();
    if (!pressRight(form)) return false;
    return waitFor([&] { return shell::Hud::shownWarnings().size() > before; });
  }
  std::shared_ptr<platform::ui::ViewController> below;
};

TEST_F(ComplaintTest, TheTextIsCappedAtAThousandCharacters) {
  auto form = open();
  ASSERT_TRUE(form->complaintTextView->isFirstResponder()) << "the field takes the keyboard at once";
  EXPECT_TRUE(form->placeholderLabel->hidden);
  const std::string nines(999, 'x');
  // In the last case 998 + 2 characters reach exactly 1000 and are taken, although that is 1004
  // bytes in UTF-8.
  const struct {
    std::string before, typed, after;
  } cases[] = {
      {nines, "y", nines + "y"},                    // the thousandth is taken
      {nines, "yz", nines},                         // a paste of two is refused whole
      {nines + "x", "y", nines + "x"},              // full
      {std::string(998, 'x'), "空调", std::string(998, 'x') + "空调"},  // characters, not bytes
  };
  for (const auto& c : cases) {
    form->complaintTextView->setText(c.before);
    type(c.typed);
    EXPECT_EQ(form->complaintTextView->text(), c.after) << c.typed;
  }
  form->complaintTextView->setText(nines + "x");
  // At 1000 characters the field still has to accept a deletion, which brings it back to 999.
  EXPECT_TRUE(form->complaintTextView->deleteBackward());
  EXPECT_EQ(form->complaintTextView->text(), nines);
  navigation().popViewControllerAnimated(false);
  settle();
  EXPECT_FALSE(platform::ui::Keyboard::shared().isVisible()) << "leaving gives the keyboard up";
}

TEST_F(ComplaintTest, ASuccessSaysSoAndReturnsAfterAMoment) {
  auto form = open(805);
  server.setFixture("meeting/complaint", {{"success", true}});
  type("投影仪 坏了 & 很吵");
  // Pressed without settling: the clock stays where the answer finds it.
  ASSERT_TRUE(form->navigationItem().rightBarButtonItem()->press());
  ASSERT_TRUE(waitStill([] { return !shell::Hud::shownWarnings().empty(); }));
  EXPECT_EQ(lastWarning(), "投诉成功");
  const auto sent = requestsTo("complaint");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(param(sent[0], "bookingId"), "b-7");
  EXPECT_EQ(param(sent[0], "roomId"), "805");
  // The space, the ampersand and the Chinese text must survive the encoding of the request as one
  // parameter.
  EXPECT_EQ(param(sent[0], "comments"), "投影仪 坏了 & 很吵");
  EXPECT_EQ(overlay(), nullptr);
  EXPECT_FALSE(platform::ui::Keyboard::shared().isVisible());
  // The two checks bracket the return: the form is still on top after 1600 ms and gone by 1600 +
  // 200 = 1800 ms.
  advance(std::chrono::milliseconds(1600));
  EXPECT_EQ(topScreen(), form.get());
  advance(std::chrono::milliseconds(200));
  EXPECT_EQ(topScreen(), below.get());
}

TEST_F(ComplaintTest, ARefusalKeepsTheFormAndAnEmptyFieldSendsEmpty) {
  auto form = open();
  // An answer counts as a success only if it says so: false, a missing key and a text value all
  // lead to the refusal.
  for (const json& answer : {json{{"success", false}}, json::object(), json{{"success", "maybe"}}}) {
    SCOPED_TRACE(answer.dump());
    server.setFixture("meeting/complaint", answer);
    ASSERT_TRUE(submit(*form));
    EXPECT_EQ(lastWarning(), "投诉失败");
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_FALSE(platform::ui::Keyboard::shared().isVisible());
    EXPECT_FALSE(form->placeholderLabel->hidden) << "the empty field shows its placeholder again";
    EXPECT_EQ(form->complaintTextView->text(), "");
    EXPECT_EQ(param(requestsTo("complaint").back(), "comments"), "");
    EXPECT_EQ(topScreen(), form.get());
  }
  // Two seconds is longer than the delay before a successful form returns, so a return wrongly
  // scheduled by a refusal would show here.
  advance(std::chrono::seconds(2));
  EXPECT_EQ(topScreen(), form.get());
}

// A failed request says nothing and keeps the text; a refused password
// (what to do is this form's own choice) says so.
TEST_F(ComplaintTest, FailuresKeepTheTextAndOnlyARefusedPasswordIsSaid) {
  const struct {
    const char* name;
    std::string sealed;
    bool drop;
    std::string warning;  // "" for none
  } cases[] = {
      {"transport", "c2VhbGVk", true, ""},
      {"password refused", "demo", false, office::meeting::kPasswordRefusedText},
      {"no session id", "", false, ""},
  };
  // One form serves all three failures, so the text typed once has to outlast each of them.
  auto form = open();
  server.setFixture("meeting/complaint", {{"success", true}});
  type("空调太冷");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    context->sealed = c.sealed;
    server.clearBehaviors();
    if (c.drop) server.setBehavior("complaint", portalserver::Behavior::make(portalserver::Behavior::Kind::Drop));
    const size_t warnings = shell::Hud::shownWarnings().size();
    const size_t sentBefore = requestsTo("complaint").size();
    ASSERT_TRUE(pressRight(*form));
    // submit() would not do here, as it waits for a warning and two of the cases show none. The
    // new request and the vanished overlay mark the end instead.
    ASSERT_TRUE(waitFor([&] { return requestsTo("complaint").size() > sentBefore && overlay() == nullptr; }));
    settle();
    if (c.warning.empty()) {
      EXPECT_EQ(shell::Hud::shownWarnings().size(), warnings);
    } else {
      EXPECT_EQ(lastWarning(), c.warning);
    }
    EXPECT_EQ(form->complaintTextView->text(), "空调太冷");
    EXPECT_EQ(topScreen(), form.get());
  }
  // Sent again once the server takes it.
  context->sealed = "c2VhbGVk";
  server.clearBehaviors();
  ASSERT_TRUE(submit(*form));
  EXPECT_EQ(lastWarning(), "投诉成功");
  EXPECT_EQ(param(requestsTo("complaint").back(), "comments"), "空调太冷");
  advance(std::chrono::seconds(2));
  EXPECT_EQ(topScreen(), below.get());
}

TEST_F(ComplaintTest, CancellingTheOverlayDropsTheComplaint) {
  auto form = open();
  server.setFixture("meeting/complaint", {{"success", true}});
  server.hold();
  ASSERT_TRUE(pressRight(*form));
  // The request has to be at the server before the cancel, so that an answer is really outstanding
  // when the overlay goes.
  ASSERT_TRUE(server.waitForArrivals(1));
  ASSERT_NE(overlay(), nullptr);
  ASSERT_TRUE(tapCancelOnOverlay());
  EXPECT_EQ(overlay(), nullptr);
  server.release();
  // Gives the released answer time to arrive; a success that was not dropped would add its warning
  // to the list.
  serveFor(std::chrono::milliseconds(300));
  EXPECT_EQ(shell::Hud::shownWarnings(), std::vector<std::string>{});
  EXPECT_EQ(topScreen(), form.get());
  form->complaintTextView->resignFirstResponder();
}

}  // namespace roomtest_complaint
