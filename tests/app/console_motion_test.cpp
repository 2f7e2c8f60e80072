// The console's `ar` and `motion` commands: the augmented-reality view
// opens with its sample points around the fed position, and turning the
// phone in the console brings other points into view.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/console.h"
#include "app/console_motion.h"
#include "NetWorks/server_info.h"
#include "hybrid/ar/augmented_view_controller.h"
#include "platform/clock.h"
#include "platform/location_services.h"
#include "platform/motion_sensors.h"
#include "platform/paths.h"
#include "platform/run_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"
#include "shell/app_config.h"
#include "shell/page_registry.h"
#include "shell/portal_config.h"
#include "shell/rez_account.h"
#include "support/test_support.h"

namespace {

// The portal's singletons a page touches as it shows (the login record's
// save time, the device registration): made afresh by the next test.
void consoleMotionReleasePortalSingletons() {
  ServerQZInfo::releaseInstance();
  REZAConfigManager::releaseInstance();
  REZAAccountManager::releaseInstance();
  AppConfig::releaseInstance();
}

TEST(ConsoleMotion, TurningThePhoneBringsOtherPointsIntoTheArView) {
  testsupport::TempDir home;
  platform::Paths::setHomeFolder(home.path());
  platform::ScopedManualClock clock;
  platform::MotionSensors::reset();
  platform::LocationService::clearFeed();
  hybrid::ar::AugmentedViewController::resetTilt();
  // The page class the command makes, as the hybrid pages register it.
  shell::registerPageClass("AugmentedGeoViewController", shell::pageClassOf<hybrid::ar::AugmentedGeoViewController>());
  app::installMotionConsoleCommands();

  auto front = std::make_shared<platform::ui::ViewController>();
  auto nav = std::make_shared<platform::ui::NavigationController>(front);
  auto window = std::make_shared<platform::ui::Window>();
  window->setRootViewController(nav);
  window->makeKeyAndVisible();
  std::ostringstream out;
  app::Console console(*window, out);

  EXPECT_TRUE(console.execute("ar 39.93,116.48"));
  platform::RunLoop::main().runFor(std::chrono::milliseconds(200));
  auto* ar = dynamic_cast<hybrid::ar::AugmentedGeoViewController*>(nav->topViewController());
  ASSERT_NE(ar, nullptr);
  ASSERT_TRUE(ar->selfLocation);
  EXPECT_DOUBLE_EQ(ar->selfLocation->coordinate.latitude, 39.93);
  EXPECT_GT(ar->coordinates().size(), 20u);
  auto shown = [&] {
    std::string titles;
    for (const auto& v : ar->coordinateViews()) {
      if (v->superview()) titles += v->titleLabel->text + "|";
    }
    return titles;
  };
  const std::string north = shown();
  const std::string screen = console.render();
  EXPECT_NE(screen.find("looking 0 degrees from north"), std::string::npos) << screen;

  EXPECT_TRUE(console.execute("motion heading 180"));
  platform::RunLoop::main().runFor(std::chrono::milliseconds(200));
  EXPECT_NE(shown(), north);
  EXPECT_NE(console.render().find("looking 180 degrees from north"), std::string::npos);
  // Held upright and tipped back: the view looks a little up.
  EXPECT_TRUE(console.execute("motion tilt 0,-1,-0.1 30"));
  platform::RunLoop::main().runFor(std::chrono::milliseconds(100));
  EXPECT_LT(ar->centerCoordinate->inclination, 0);
  EXPECT_TRUE(console.execute("motion turn left"));
  EXPECT_EQ(platform::MotionSensors::orientation(), platform::DeviceOrientation::LandscapeLeft);
  for (const char* bad : {"motion", "motion heading", "motion tilt 1,2", "motion tilt 0,0,1 0", "motion turn sideways",
                          "ar north"}) {
    out.str("");
    console.execute(bad);
    EXPECT_NE(out.str().find("? could not"), std::string::npos) << bad;
  }

  window->setRootViewController(nullptr);
  shell::unregisterPageClass("AugmentedGeoViewController");
  platform::MotionSensors::reset();
  platform::LocationService::clearFeed();
  platform::RunLoop::main().runFor(std::chrono::seconds(1));
  platform::ui::Application::shared().reset();
  consoleMotionReleasePortalSingletons();
}

}  // namespace

namespace {

// `motion tilt` moves what tilts with the device: a view with a tilt effect
// shows moved, as the home page's background does.
TEST(ConsoleMotion, TiltingThePhoneMovesAViewWithATiltEffect) {
  platform::ScopedManualClock clock;
  platform::MotionSensors::reset();
  app::installMotionConsoleCommands();
  auto front = std::make_shared<platform::ui::ViewController>();
  auto window = std::make_shared<platform::ui::Window>();
  window->setRootViewController(front);
  window->makeKeyAndVisible();
  auto background = std::make_shared<platform::ui::View>(platform::ui::Rect(0, 0, 320, 568));
  auto group = std::make_shared<platform::ui::MotionEffectGroup>();
  group->motionEffects = {{"center.x", platform::ui::MotionEffect::Axis::Horizontal, -10, 10},
                          {"center.y", platform::ui::MotionEffect::Axis::Vertical, -20, 20}};
  background->addMotionEffect(group);
  front->view()->addSubview(background);
  std::ostringstream out;
  app::Console console(*window, out);

  EXPECT_TRUE(console.execute("motion tilt 0.5,0,-0.87 1"));
  platform::RunLoop::main().runFor(std::chrono::milliseconds(100));
  EXPECT_EQ(background->presentationFrame(), platform::ui::Rect(5, 0, 320, 568));
  EXPECT_TRUE(console.execute("motion tilt 0,-1,0 1"));  // held upright
  platform::RunLoop::main().runFor(std::chrono::milliseconds(100));
  EXPECT_EQ(background->presentationFrame(), platform::ui::Rect(0, -20, 320, 568));
  EXPECT_EQ(background->frame(), platform::ui::Rect(0, 0, 320, 568));

  window->setRootViewController(nullptr);
  platform::MotionSensors::reset();
  platform::ui::Application::shared().reset();
}

}  // namespace
