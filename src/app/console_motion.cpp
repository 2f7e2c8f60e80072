/*
 * Two console commands feed made-up sensor data to the app. One parses a word and its numbers and
 * passes them to the static motion feeds, so it needs no page. The other works from the front
 * controller: it builds a page through the registry, gives it a position and sample points, and
 * pushes it. Both handlers return false for input they can't use, and become reachable once the
 * install function has registered them.
 */
#include "app/console_motion.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <vector>

#include "app/console.h"
#include "hybrid/ar/augmented_view_controller.h"
#include "platform/location_manager.h"
#include "platform/motion_sensors.h"
#include "platform/ui/navigation_controller.h"
#include "shell/page_registry.h"

namespace app {
namespace {

// Readings a second of the accelerometer while the phone is held still.
constexpr int kMotionReadingsPerSecond = 100;
constexpr double kMotionDefaultHoldSeconds = 10;
constexpr double kMotionMaxHoldSeconds = 120;
// How far the augmented-reality view loads points, in km.
constexpr int kArBandKm = 15;

bool motionCommand(platform::ui::ViewController*, const std::string& arg) {
  std::istringstream in(arg);
  std::string what;
  in >> what;
  if (what == "heading") {
    double magnetic = 0;
    if (!(in >> magnetic)) return false;
    // TRUE may be left out: with nothing left to read, the stream keeps this value, so "heading
    // 90" feeds 90 for both.
    double trueHeading = magnetic;
    in >> trueHeading;
    platform::MotionSensors::feedHeading({magnetic, trueHeading});
    return true;
  }
  if (what == "tilt") {
    std::string xyz;
    in >> xyz;
    platform::Acceleration a;
    // The three numbers must be joined by commas without spaces, as in 0,0,-1, because they were
    // read as one word.
    if (std::sscanf(xyz.c_str(), "%lf,%lf,%lf", &a.x, &a.y, &a.z) != 3) return false;
    double seconds = kMotionDefaultHoldSeconds;
    in >> seconds;
    // A SECONDS word that is no number reads as 0 and is refused here too.
    if (!(seconds > 0) || seconds > kMotionMaxHoldSeconds) return false;
    // 2.5 seconds become 250 readings, fed in one go without waiting; the upper limit keeps the
    // loop to 12000.
    const int readings = static_cast<int>(seconds * kMotionReadingsPerSecond);
    for (int i = 0; i < readings; ++i) platform::MotionSensors::feedAcceleration(a);
    return true;
  }
  if (what == "turn") {
    std::string o;
    in >> o;
    if (o == "portrait") {
      platform::MotionSensors::setOrientation(platform::DeviceOrientation::Portrait);
    } else if (o == "upside-down") {
      platform::MotionSensors::setOrientation(platform::DeviceOrientation::PortraitUpsideDown);
    } else if (o == "left") {
      platform::MotionSensors::setOrientation(platform::DeviceOrientation::LandscapeLeft);
    } else if (o == "right") {
      platform::MotionSensors::setOrientation(platform::DeviceOrientation::LandscapeRight);
    } else {
      return false;
    }
    return true;
  }
  return false;
}

bool arCommand(platform::ui::ViewController* front, const std::string& arg) {
  platform::ui::NavigationController* nav = front ? front->navigationController() : nullptr;
  // When the front controller is itself a navigation controller, the page goes onto its own stack.
  if (auto* asNav = dynamic_cast<platform::ui::NavigationController*>(front)) nav = asNav;
  if (!nav) return false;
  platform::Location here;
  here.coordinate = {hybrid::ar::DataSource::kSampleCentreLatitude, hybrid::ar::DataSource::kSampleCentreLongitude};
  // Without an argument the sample centre stands; a half-read pair such as "31.2" is refused
  // before anything is made or fed.
  if (!arg.empty() && (std::sscanf(arg.c_str(), "%lf,%lf", &here.coordinate.latitude, &here.coordinate.longitude) != 2 ||
                       !platform::isValidCoordinate(here.coordinate))) {
    return false;
  }
  const shell::PageClass* cls = shell::pageClassNamed("AugmentedGeoViewController");
  if (!cls || !cls->make) return false;
  auto page = std::dynamic_pointer_cast<hybrid::ar::AugmentedGeoViewController>(cls->make("", std::nullopt));
  if (!page) return false;
  // The points outlive the view that shows them: the console keeps every
  // source it made.
  static std::vector<std::unique_ptr<hybrid::ar::DataSource>> sources;
  // Each run adds one source; the unique_ptr keeps its address steady when the vector grows, so
  // pointers handed to earlier pages still hold.
  sources.push_back(hybrid::ar::DataSource::initTitleJsonUrlLocked("Sample", "", true));
  sources.back()->refreshPositions({});
  platform::LocationService::feedFix(here.coordinate);
  page->startListening(std::make_shared<platform::LocationManager>());
  page->setMaxDisAndMinDis(kArBandKm, 0);
  page->setCenterLocation(here);
  page->refresh({sources.back().get()});
  // Pushed last, when the page already has its range, centre and points.
  nav->pushViewController(page, true);
  return true;
}

}  // namespace

void installMotionConsoleCommands() {
  Console::addCommand("motion",
                      "motion heading DEGREES [TRUE] | tilt X,Y,Z [SECONDS] | turn portrait|left|right|upside-down "
                      "(the phone's compass, how it is held, its orientation)",
                      motionCommand);
  Console::addCommand("ar", "ar [LAT,LON] (the augmented-reality view, which no page opens, with sample points)",
                      arCommand);
}

}  // namespace app
