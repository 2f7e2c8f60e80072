// The console's hand on motions: `shake` shakes the phone (the screen in
// front feels it, a vibration it answers with is printed), and `drag NAME`
// moves a knob that only drags, called by its name.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/console.h"
#include "app/console_devices.h"
#include "Conv/history/chat_history_view.h"
#include "Utils/bar_adjustments.h"
#include "platform/clock.h"
#include "platform/run_loop.h"
#include "platform/system_sounds.h"
#include "platform/ui/application.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image_view.h"
#include "platform/ui/motion_event.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"

using namespace platform::ui;

namespace {

// Plays the page in front. Its knob carries a pan recognizer and no tap recognizer; the recognizer
// leaves the distance in `moved`, and a shake is answered with the vibration sound, so both
// effects can be checked from outside.
class ConsoleShakeScreen : public ViewController, public MotionResponder {
 public:
  void viewDidLoad() override {
    setTitle("Shake");
    knob = std::make_shared<ImageView>(Rect(200, 100, 80, 50));
    knob->accessibilityLabel = "knob";
    knob->userInteractionEnabled = true;
    knob->addGestureRecognizer(std::make_shared<PanGestureRecognizer>([this](GestureRecognizer& g) {
      auto& pan = static_cast<PanGestureRecognizer&>(g);
      // The translation is stored once, when the pan ends, and is measured in the page's view:
      // leftward is negative, so a drag of 100 to the left leaves -100, and the positions in
      // between are not kept.
      if (pan.state() == GestureState::Ended) moved = pan.translationInView(view().get()).x;
    }));
    view()->addSubview(knob);
  }
  void motionBeganWithEvent(EventSubtype motion, const Event&) override {
    if (motion == EventSubtype::MotionShake) platform::SystemSounds::shared().playSystemSound(platform::SystemSounds::kVibrate);
  }
  std::shared_ptr<ImageView> knob;
  double moved = 0;
};

}  // namespace

TEST(ConsoleMotion, ShakeReachesTheFirstResponderAndDragMovesAKnobByName) {
  platform::ScopedManualClock clock;
  platform::SystemSounds::shared().reset();
  // The first shake below must find no first responder, so one left by an earlier test in the same
  // process is cleared here.
  MotionEvents::reset();
  app::installDeviceConsoleCommands();
  auto screen = std::make_shared<ConsoleShakeScreen>();
  auto window = std::make_shared<Window>();
  window->setRootViewController(screen);
  window->makeKeyAndVisible();
  std::ostringstream out;
  app::Console console(*window, out);
  console.render();

  // The extra commands print on standard output, as the console's own do.
  auto printed = [&](const std::string& line) {
    // The capture goes around a single command: the text returned belongs to that line alone, and
    // one capture has to end before the next begins.
    testing::internal::CaptureStdout();
    console.execute(line);
    return testing::internal::GetCapturedStdout();
  };
  EXPECT_EQ(printed("shake").find("the phone vibrates"), std::string::npos) << "nobody is first responder";
  MotionEvents::becomeFirstResponder(*screen);
  const std::string shaken = printed("shake");
  EXPECT_NE(shaken.find("the phone vibrates"), std::string::npos) << shaken;

  EXPECT_TRUE(console.execute("drag knob left 100"));
  EXPECT_NEAR(screen->moved, -100, 0.01);
  // Clears what the earlier commands wrote, so the message looked for next can come only from the
  // failed drag.
  out.str("");
  console.execute("drag nothing left 100");
  EXPECT_NE(out.str().find("? could not drag"), std::string::npos) << out.str();

  // The responder was registered by reference, so it is cleared while `screen` still holds the
  // object.
  MotionEvents::reset();
  window->setRootViewController(nullptr);
  platform::RunLoop::main().runUntilIdle();
  Application::shared().reset();
}

TEST(ConsoleMotion, RotateTurnsTheScreenOnlyWhereTheFrontPageAllowsIt) {
  platform::ScopedManualClock clock;
  app::installDeviceConsoleCommands();
  // As in the application, every stack turns as its top page wants.
  bar_adjustments::installRotationRules();
  auto page = std::make_shared<ViewController>();
  page->setTitle("Turns");
  auto nav = std::make_shared<NavigationController>(page);
  auto window = std::make_shared<Window>();
  window->setRootViewController(nav);
  window->makeKeyAndVisible();
  std::ostringstream out;
  app::Console console(*window, out);
  console.render();
  // Gives back what the command printed on standard output, with "refused: " in front when the
  // console's own stream holds "? could not". One string thus carries both outcomes, and an exact
  // comparison also fails on a refusal.
  auto said = [&](const std::string& line) {
    out.str("");
    testing::internal::CaptureStdout();
    console.execute(line);
    std::string text = testing::internal::GetCapturedStdout();
    return out.str().find("? could not") != std::string::npos ? "refused: " + text : text;
  };

  struct Step {
    const char* command;
    const char* said;
    InterfaceOrientation now;
  };
  // The rows run in order on one window, and the second depends on the first: upside-down is not
  // taken up, so the screen stays landscape left. The last row brings it back to portrait, where
  // the chat history part starts.
  const Step ordinary[] = {
      {"rotate left", "the screen is landscape left\n", InterfaceOrientation::LandscapeLeft},
      {"rotate upside-down", "the screen is still landscape left\n", InterfaceOrientation::LandscapeLeft},
      {"rotate right", "the screen is landscape right\n", InterfaceOrientation::LandscapeRight},
      {"rotate portrait", "the screen is portrait\n", InterfaceOrientation::Portrait},
  };
  for (const Step& s : ordinary) {
    SCOPED_TRACE(s.command);
    EXPECT_EQ(said(s.command), s.said);
    EXPECT_EQ(window->interfaceOrientation(), s.now);
  }
  // `rfind` from position 0 can match only at the start, so a result of 0 means the text begins
  // with the refusal mark.
  EXPECT_EQ(said("rotate sideways").rfind("refused", 0), 0u);

  // The chat history on top stays upright.
  auto history = std::make_shared<ChatHistoryView>();
  nav->pushViewController(history, false);
  platform::RunLoop::main().runUntilIdle();
  ASSERT_EQ(window->topViewController(), history.get());
  for (const char* turn : {"rotate left", "rotate right", "rotate upside-down"}) {
    SCOPED_TRACE(turn);
    EXPECT_EQ(said(turn), "the screen is still portrait\n");
    EXPECT_EQ(window->interfaceOrientation(), InterfaceOrientation::Portrait);
  }

  window->setRootViewController(nullptr);
  platform::RunLoop::main().runUntilIdle();
  Application::shared().reset();
}
