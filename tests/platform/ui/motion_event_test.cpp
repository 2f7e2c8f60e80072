// The phone's shake: delivered on the main loop to the one screen that is
// first responder for motions, began then ended, and to nobody else.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/run_loop.h"
#include "platform/ui/motion_event.h"

namespace {

using platform::ui::EventSubtype;
using platform::ui::MotionEvents;

struct MotionEventScreen : platform::ui::MotionResponder {
  void motionBeganWithEvent(EventSubtype m, const platform::ui::Event& e) override {
    heard.push_back(m == EventSubtype::MotionShake && e.subtype == m ? "began" : "?");
    if (resignOnBegan) MotionEvents::resignFirstResponder(*this);
  }
  void motionEndedWithEvent(EventSubtype, const platform::ui::Event&) override { heard.push_back("ended"); }
  std::vector<std::string> heard;
  bool resignOnBegan = false;
};

class MotionEventTest : public ::testing::Test {
 protected:
  void SetUp() override { MotionEvents::reset(); }
  void TearDown() override { MotionEvents::reset(); }
  static void served() { platform::RunLoop::main().runUntilIdle(); }
};

TEST_F(MotionEventTest, OnlyTheFirstResponderFeelsTheShakeOnTheMainLoop) {
  MotionEventScreen first, second;
  MotionEvents::becomeFirstResponder(first);
  MotionEvents::becomeFirstResponder(second);  // the last to ask is first
  MotionEvents::shake();
  EXPECT_TRUE(second.heard.empty()) << "not before the loop serves it";
  served();
  EXPECT_TRUE(first.heard.empty());
  EXPECT_EQ(second.heard, (std::vector<std::string>{"began", "ended"}));
  EXPECT_EQ(MotionEvents::shakeCount(), 1u);

  MotionEvents::resignFirstResponder(first);  // not first: changes nothing
  EXPECT_TRUE(MotionEvents::isFirstResponder(second));
  second.resignOnBegan = true;
  MotionEvents::shake();
  served();
  EXPECT_EQ(second.heard.size(), 3u) << "a responder that resigns on the beginning hears no end";
  MotionEvents::shake();
  served();
  EXPECT_EQ(second.heard.size(), 3u);
}

TEST_F(MotionEventTest, AScreenThatGoesIsNoLongerFirstResponder) {
  auto screen = std::make_unique<MotionEventScreen>();
  MotionEvents::becomeFirstResponder(*screen);
  MotionEvents::shake();
  screen.reset();  // before the shake is served
  EXPECT_EQ(MotionEvents::firstResponder(), nullptr);
  served();
}

}  // namespace
