/*
 * Builds the live camera view and keeps its markers and radar current. Each constructor ends in
 * loadSettings, which makes the view, the camera picture and the controls in that order. Once the
 * view has appeared, a repeating timer calls updateLocations, which places or removes the marker
 * of each point by the viewing direction the sensor callbacks keep, and hands the points to the
 * radar. Points and markers are two lists matched by index, so they must grow and shrink together.
 * The radar radius travels through the user defaults: the slider writes it and the tick reads it
 * back.
 */
#include "hybrid/ar/augmented_view_controller.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "platform/bundle.h"
#include "platform/debug_log.h"
#include "platform/motion_sensors.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/user_defaults.h"

namespace hybrid::ar {
namespace {

using platform::ui::Rect;

std::string augmentedRadiusText(float r, bool fallback) {
  if (fallback) return "5.0 km";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f km", static_cast<double>(r));
  return text;
}

std::shared_ptr<platform::ui::Label> augmentedLabel(Rect frame, const std::string& text) {
  auto l = std::make_shared<platform::ui::Label>(frame);
  l->text = text;
  l->font = platform::ui::Font::systemFont(10);
  l->textColor = platform::ui::Color::white();
  l->backgroundColor = platform::ui::Color::black();
  l->textAlignment = platform::ui::TextAlignment::Center;
  return l;
}

// The key is looked up in the bundle once, and the result serves as both title and accessibility
// label, so the spoken name matches the one on screen.
std::shared_ptr<platform::ui::Button> augmentedButton(Rect frame, const std::string& key) {
  auto b = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::System, frame);
  const std::string title = platform::Bundle::main().localizedString(key);
  b->setTitle(title);
  b->backgroundColor = platform::ui::Color::white();
  b->cornerRadius = 8;
  b->borderWidth = 1;
  b->borderColor = platform::ui::Color::lightGray();
  b->alpha = 0.7;
  b->accessibilityLabel = title;
  return b;
}

}  // namespace

// ---- creation ----

AugmentedViewController::AugmentedViewController(const std::string& url, const shell::Query& query)
    : QZViewController(url, query) {
  loadSettings();
}

AugmentedViewController::AugmentedViewController() : QZViewController("", std::nullopt) { loadSettings(); }

// Unlike the other two constructors, this one takes the sensors at once. The controls do not exist
// yet at that point, which is why the heading callback tests radarViewPort before using it.
AugmentedViewController::AugmentedViewController(std::shared_ptr<platform::LocationManager> manager)
    : QZViewController("", std::nullopt) {
  startListening(std::move(manager));
  loadSettings();
}

// The delegates are raw pointers to this object, so they must be cleared before it goes. Each is
// cleared only if it still points here: another view may have taken the shared accelerometer
// since, and must keep it.
AugmentedViewController::~AugmentedViewController() {
  if (update_timer_) update_timer_->invalidate();
  if (locationManager) {
    stopListening();
    if (locationManager->delegate == this) locationManager->delegate = nullptr;
  }
  if (accelerometerManager && accelerometerManager->delegate() == this) accelerometerManager->setDelegate(nullptr);
  if (cameraController) cameraController->stopRunning();
}

// Runs inside the constructor, so virtual calls made from here reach this class's versions, not
// those of a derived class. The order matters: the camera picture needs the view, and
// buildControls needs the overlay that loadView makes.
void AugmentedViewController::loadSettings() {
  coordinates_.clear();
  coordinate_views_.clear();
  update_timer_.reset();
  update_frequency_ = kUpdateFrequencySeconds;
  unloadsViewOnMemoryWarning = true;
  view();  // builds the view and the overlay
  cameraController = std::make_unique<CameraController>();
  cameraController->addVideoInput();
  cameraController->addVideoPreviewLayer();
  cameraController->setPortrait();
  // Index 0 puts the picture behind everything else; attachControls later adds the overlay above
  // it.
  view()->insertSubviewAtIndex(cameraController->previewLayer, 0);
  cameraController->startRunning();
  scaleViewsBasedOnDistance = true;
  // Zero means that no point has a distance yet. The value grows as points are added, and until
  // then markers are not scaled.
  maximumScaleDistance = 0;
  minimumScaleFactor = kMinimumScaleFactor;
  rotateViewsBasedOnPerspective = true;
  maximumRotationAngle = kMaximumRotationAngle;
  buildControls();
}

// Makes the view and an empty overlay, but does not join them; attachControls does that after
// filling the overlay. Width and height are swapped for landscape left, so a 320 x 480 screen gets
// a 480 x 320 overlay.
void AugmentedViewController::loadView() {
  const double w = platform::ui::Screen::width(), h = platform::ui::Screen::height();
  auto root = std::make_shared<platform::ui::View>(Rect(0, 0, w, h));
  root->backgroundColor = platform::ui::Color::black();
  setView(root);
  const bool left = platform::MotionSensors::orientation() == platform::DeviceOrientation::LandscapeLeft;
  overlay = std::make_shared<platform::ui::View>(left ? Rect(0, 0, h, w) : Rect(0, 0, w, h));
  overlay->backgroundColor = platform::ui::Color::clear();
  overlay->opaque = false;
  // The buttons and the slider are children of the overlay, so it has to accept touches for them
  // to work.
  overlay->userInteractionEnabled = true;
}

void AugmentedViewController::viewDidLoad() {
  QZViewController::viewDidLoad();
  // The camera fills the screen; the base page's grey ground stays behind it.
  view()->backgroundColor = platform::ui::Color::black();
  // Made again after a memory warning: the camera picture and the controls
  // go onto the new view and overlay (the markers follow on the next tick),
  // and the accelerometer is taken again.
  if (radarView) {
    if (cameraController && cameraController->previewLayer) {
      view()->insertSubviewAtIndex(cameraController->previewLayer, 0);
    }
    // The controls are members and outlive the old view, so they are only attached again, with
    // their values and actions intact.
    attachControls();
    // A null manager leaves the location manager as it is; only the accelerometer, which
    // viewDidUnload let go, is taken again.
    startListening(nullptr);
  }
}

std::vector<std::shared_ptr<platform::ui::View>> AugmentedViewController::controlViews() const {
  return {radarView, radarViewPort, northLabel, maxRadiusLabel, valueLabel, slider, sliderButton, menuButton, backToPlugin};
}

// Subviews are added in the order of controlViews, which places the radar's wedge after the radar
// itself. Controls not made yet are skipped.
void AugmentedViewController::attachControls() {
  for (const auto& v : controlViews()) {
    if (v) overlay->addSubview(v);
  }
  view()->addSubview(overlay);
}

void AugmentedViewController::buildControls() {
  const double w = platform::ui::Screen::width();
  radarView = std::make_shared<Radar>(Rect(2, 52, 61, 61));
  // The wedge has the same frame as the radar, so that it lies exactly over the disc. Move the two
  // together.
  radarViewPort = std::make_shared<RadarViewPortView>(Rect(2, 52, 61, 61));
  northLabel = augmentedLabel(Rect(28, 2, 10, 10), "N");
  northLabel->font = platform::ui::Font::systemFont(8);
  northLabel->alpha = 0.8;
  maxRadiusLabel = augmentedLabel(Rect(158, 25, 30, 12), "15 km");
  maxRadiusLabel->hidden = true;
  valueLabel = augmentedLabel(Rect(8.5, 64, 45, 12), "");
  slider = std::make_shared<platform::ui::Slider>(Rect(62, 5, 128, 23));
  slider->minimumValue = 1;
  slider->maximumValue = 15;
  slider->continuous = false;
  slider->alpha = 0.7;
  slider->hidden = true;
  slider->accessibilityLabel = "radius slider";
  sliderButton = augmentedButton(Rect(w - 65, 0, 65, 30), "Radius");
  menuButton = augmentedButton(Rect(w - 130, 0, 65, 30), "Menu");
  backToPlugin = augmentedButton(Rect(w - 130, 35, 130, 30), "Main menu");
  backToPlugin->tintColor = platform::ui::Color::gray();
  backToPlugin->setTitleColor(platform::ui::Color::darkGray());

  const float r = static_cast<float>(platform::UserDefaults::standard().doubleForKey(kRadiusKey));
  // The same limits as in storedRadarRadius, and the two must stay alike or the label and the
  // radar would disagree. A stored 0 or 150 gives the 5 km default; a stored 12 is kept and reads
  // "12.00 km".
  const bool fallback = r <= 0 || r > kMaximumStoredRadiusKm;
  slider->setValue(fallback ? kDefaultRadarRadiusKm : r);
  valueLabel->text = augmentedRadiusText(r, fallback);

  attachControls();
}

// The layout leaves the buttons' work to us: "Radius" shows and hides the
// slider, the slider keeps the radar radius, and "Main menu" leaves the
// view. "Menu" has nothing to offer yet (the view has no menu), so it stays
// without an action rather than pretending.
void AugmentedViewController::attachControlActions() {
  // viewDidAppear calls this at each appearance. Without the flag the actions would be added
  // again, and two toggles per tap would leave the slider as it was.
  if (controls_wired_) return;
  controls_wired_ = true;
  // The controls belong to this object, so an action holding a strong pointer to it would keep
  // both alive for good. The weak pointer is also why this cannot run in a constructor, where no
  // shared owner exists yet.
  std::weak_ptr<platform::ui::ViewController> weak = weak_from_this();
  auto self = [weak]() { return std::static_pointer_cast<AugmentedViewController>(weak.lock()); };
  sliderButton->addTarget(
      [self](platform::ui::Control&) {
        if (auto me = self()) {
          me->slider->hidden = !me->slider->hidden;
          me->maxRadiusLabel->hidden = me->slider->hidden;
        }
      },
      platform::ui::kTouchUpInside, this);
  slider->addTarget(
      [self](platform::ui::Control&) {
        if (auto me = self()) me->radiusSliderChanged();
      },
      platform::ui::kValueChanged, this);
  backToPlugin->addTarget(
      [self](platform::ui::Control&) {
        auto me = self();
        if (!me) return;
        if (auto* nav = me->navigationController()) nav->popViewControllerAnimated(true);
      },
      platform::ui::kTouchUpInside, this);
}

// The value must reach the user defaults, not just the radar: the next tick sets the radar's
// radius from there and would otherwise undo the change. Setting the radar here as well shows it
// without waiting for that tick.
void AugmentedViewController::radiusSliderChanged() {
  const float r = slider->value();
  platform::UserDefaults::standard().setDouble(kRadiusKey, r);
  valueLabel->text = augmentedRadiusText(r, false);
  if (radarView) {
    radarView->radius = r;
    radarView->setNeedsDisplay();
  }
}

void AugmentedViewController::viewWillAppear(bool animated) {
  QZViewController::viewWillAppear(animated);
  // Full screen: the camera picture and the view's own controls, which sit
  // at the top edge where the status bar would cover them.
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(true, false);
  auto& app = platform::ui::Application::shared();
  // The earlier state is noted only once per hiding. A second call without a disappearance in
  // between would otherwise record our own hidden state and restore that.
  if (!hid_status_bar_) {
    status_bar_was_hidden_ = app.statusBarHidden;
    hid_status_bar_ = true;
  }
  app.statusBarHidden = true;
}

void AugmentedViewController::viewWillDisappear(bool animated) {
  QZViewController::viewWillDisappear(animated);
  if (hid_status_bar_) platform::ui::Application::shared().statusBarHidden = status_bar_was_hidden_;
  // Clearing the flag makes a repeated call harmless, as when closeCameraView has already run this
  // by hand.
  hid_status_bar_ = false;
}

void AugmentedViewController::viewDidAppear(bool animated) {
  QZViewController::viewDidAppear(animated);
  attachControlActions();
  // The overlay was sized from the screen; here it takes the size the view really has, on which
  // the projection of the markers depends.
  if (overlay) overlay->setFrame(view()->bounds());
  // The timer is not stopped when the view disappears, so a later appearance finds it running and
  // does not start another.
  if (!update_timer_) startUpdateTimer();
}

bool AugmentedViewController::shouldAutorotate() {
  return platform::MotionSensors::orientation() != platform::DeviceOrientation::LandscapeRight;
}

unsigned AugmentedViewController::supportedInterfaceOrientations() {
  return platform::ui::kOrientationMaskPortrait | platform::ui::kOrientationMaskPortraitUpsideDown |
         platform::ui::kOrientationMaskLandscapeLeft | platform::ui::kOrientationMaskLandscapeRight;
}

// ---- display ----

float AugmentedViewController::storedRadarRadius() {
  const float r = static_cast<float>(platform::UserDefaults::standard().doubleForKey(kRadiusKey));
  return (r <= 0 || r > kMaximumStoredRadiusKm) ? kDefaultRadarRadiusKm : r;
}

// A new period replaces a running timer; with none running it waits for
// the view to come into view.
void AugmentedViewController::setsUpdateFrequency(double seconds) {
  // Despite the name this is a period in seconds: 0.05 means twenty ticks a second. Zero or a
  // negative value falls back to that default.
  update_frequency_ = seconds > 0 ? seconds : kUpdateFrequencySeconds;
  if (update_timer_) startUpdateTimer();
}

void AugmentedViewController::startUpdateTimer() {
  if (update_timer_) update_timer_->invalidate();
  // Dropped before the owner check below, so that updateTimerRunning does not report a timer that
  // has been invalidated.
  update_timer_.reset();
  std::weak_ptr<platform::ui::ViewController> weak = weak_from_this();
  if (weak.expired()) return;  // not owned by anyone yet: nothing to tick for
  const auto period = std::chrono::duration_cast<platform::Clock::Duration>(std::chrono::duration<double>(update_frequency_));
  // The timer holds only a weak pointer. It does not keep the view alive, and a tick that comes
  // after the view is gone does nothing.
  update_timer_ = platform::RunLoop::main().scheduleTimer(period, true, [weak] {
    if (auto me = std::static_pointer_cast<AugmentedViewController>(weak.lock())) me->updateLocations();
  });
}

// One tick. The overlay is missing between a memory warning and the next load of the view, and
// nothing can be placed then.
void AugmentedViewController::updateLocations() {
  if (!overlay) return;
  std::vector<PoiItemPtr> radarPoints;
  radarPoints.reserve(coordinates_.size());
  const std::optional<platform::Location> here =
      locationManager ? locationManager->location() : std::optional<platform::Location>();
  for (size_t i = 0; i < coordinates_.size() && i < coordinate_views_.size(); ++i) {
    const PoiItemPtr& item = coordinates_[i];
    const std::shared_ptr<MarkerView>& v = coordinate_views_[i];
    if (!item || !v) continue;
    if (viewportContainsCoordinate(*item)) {
      // Measured from the manager's current location, not from the centre used for scaling.
      // Without a fix or a location for the point it stays 0 and reads "0.00km"; 1234 m reads
      // "1.23km".
      const double d = here && item->geoLocation() ? here->distanceFromLocation(*item->geoLocation()) : 0.0;
      const auto p = item->position.lock();
      char distance[48];
      std::snprintf(distance, sizeof distance, " \n %.2fkm", d / 1000.0);
      v->titleLabel->text = (p ? p->title() : std::string()) + distance;
      // A marker picture that arrived since the view was made shows now.
      if (p && p->image() && v->markerImageView->image != p->image()) {
        v->markerImageView->image = p->image();
        v->markerImageView->hidden = false;
      }
      const platform::ui::Point at = pointInViewForCoordinate(*overlay, *item);
      const platform::ui::Size size = v->bounds().size;
      // The projected point is the marker's middle: a 100 x 40 marker at (160, 240) gets its
      // origin at (110, 220).
      v->setFrame(Rect(at.x - size.width / 2, at.y - size.height / 2, size.width, size.height));
      v->setLayerTransform(markerTransformForCoordinate(*item));
      if (!v->superview()) {
        overlay->addSubview(v);
        // New markers go behind the overlay's other children, so they never cover the radar or the
        // buttons.
        overlay->sendSubviewToBack(v.get());
      }
    } else {
      v->removeFromSuperview();
      v->setLayerTransform(platform::ui::Transform3D::identity());
    }
    // The radar gets each valid point, including those outside the field of view.
    radarPoints.push_back(item);
  }
  if (radarView) {
    radarView->pois = std::move(radarPoints);
    radarView->radius = storedRadarRadius();
    radarView->setNeedsDisplay();
  }
}

// Repeats the frames of buildControls, so a change there belongs here too. The members are tested
// because the camera and the overlay can be gone after a close or a memory warning.
void AugmentedViewController::setViewToPortrait() {
  const double w = platform::ui::Screen::width(), h = platform::ui::Screen::height();
  if (cameraController) cameraController->setPortrait();
  if (overlay) overlay->setFrame(Rect(0, 0, w, h));
  if (backToPlugin) backToPlugin->setFrame(Rect(w - 130, 35, 130, 30));
  if (menuButton) menuButton->setFrame(Rect(w - 130, 0, 65, 30));
  if (sliderButton) sliderButton->setFrame(Rect(w - 65, 0, 65, 30));
  if (slider) slider->setFrame(Rect(62, 5, 128, 23));
  if (maxRadiusLabel) maxRadiusLabel->setFrame(Rect(158, 25, 30, 12));
}

void AugmentedViewController::setViewToLandscape() {
  const double w = platform::ui::Screen::width(), h = platform::ui::Screen::height();
  if (cameraController) cameraController->setLandscapeLeft();
  // The screen's height serves as the width here, and the buttons are placed from it for the same
  // reason.
  if (overlay) overlay->setFrame(Rect(0, 0, h, w));
  if (menuButton) menuButton->setFrame(Rect(h - 130, 0, 65, 30));
  if (sliderButton) sliderButton->setFrame(Rect(h - 65, 0, 65, 30));
  if (slider) slider->setFrame(Rect(62, 5, 288, 23));
  // The label keeps its place under the slider's right end: the slider ends at 62 + 288 = 350 and
  // the label at 348, just as they end at 190 and 188 in portrait.
  if (maxRadiusLabel) maxRadiusLabel->setFrame(Rect(318, 28, 30, 10));
  if (backToPlugin) backToPlugin->setFrame(Rect(h - 130, 35, 130, 30));
}

// The view went on a memory warning: the overlay goes with it, and the
// accelerometer is let go.
void AugmentedViewController::viewDidUnload() {
  QZViewController::viewDidUnload();
  // The markers leave the old overlay; the next tick puts them on the new one.
  for (const auto& v : coordinate_views_) {
    if (v) v->removeFromSuperview();
  }
  overlay.reset();
  if (accelerometerManager && accelerometerManager->delegate() == this) accelerometerManager->setDelegate(nullptr);
  // Must be null for the next viewDidLoad to take the accelerometer again, since startListening
  // skips one it already holds.
  accelerometerManager = nullptr;
}

void AugmentedViewController::closeCameraView() {
  // Called by hand to give the status bar back, as the view is taken down here directly.
  viewWillDisappear(false);
  if (isViewLoaded()) {
    view()->removeFromSuperview();
    setView(nullptr);
  }
  if (cameraController) cameraController->stopRunning();
  // The camera is stopped before it is released. The other methods test this pointer, so they can
  // still be called afterwards.
  cameraController.reset();
  removeCoordinates();
}

}  // namespace hybrid::ar
