/*
 * Runs a countdown that keeps itself going through action(). A tap, a finished cycle and the owner
 * all enter there: it cancels the pending timer, has drawLineAnimation() note the start time and
 * schedule a one-shot timer, then calls actionSel. When that timer fires,
 * animationDidStopFinished() leads back to action(). Progress is not stored during a cycle;
 * drawRect() works out the arc and the light's turn from the clock at each draw. The alert helpers
 * at the end share nothing with the view.
 */
#include "Utils/tn_timer_view.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include <algorithm>

#include "platform/ui/alert_view.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/graphics_context.h"
#include "platform/ui/image.h"

using platform::ui::Rect;

namespace {
constexpr double kTimerPi = 3.14159265358979323846;
}  // namespace

TNTimerView::TNTimerView(Rect frame) : View(frame), centerBackColor(platform::ui::Color::rgb255(0x49, 0x70, 0xBD)) {}

void TNTimerView::build() {
  built_ = true;
  const double w = frame().size.width, h = frame().size.height;
  backgroundColor = platform::ui::Color::clear();
  opaque = false;
  initArc();
  refreshLabel = std::make_shared<platform::ui::Label>(Rect(0, h / 2 - 30, w, 60));
  refreshLabel->text = "刷新";
  refreshLabel->textColor = platform::ui::Color::white();
  refreshLabel->font = platform::ui::Font::systemFont(16);
  refreshLabel->textAlignment = platform::ui::TextAlignment::Center;
  refreshLabel->backgroundColor = platform::ui::Color::clear();
  addSubview(refreshLabel);
  // The light spans from 2 points above the view to its middle: at a height of 100, y runs from -2
  // to 50. lightTransform() relies on that bottom edge lying at the ring's centre.
  lightView = std::make_shared<View>(Rect(w / 2 - 5, -2, 9, h / 2 + 2));
  lightView->backgroundColor = platform::ui::Color::clear();
  auto light = std::make_shared<platform::ui::ImageView>(Rect(0, 0, 9, h / 2 + 2));
  light->image = platform::ui::Image::pictureNamed("light", {9, h / 2 + 2});
  lightView->addSubview(light);
  addSubview(lightView);
  accessibilityLabel = "刷新";
}

std::shared_ptr<TNTimerView> TNTimerView::initWithFrameTimeIntervalTargetSelector(Rect frame, int interval,
                                                                                  std::function<void()> act) {
  auto view = std::make_shared<TNTimerView>(frame);
  view->build();
  view->timeInterval = interval;
  view->actionSel = std::move(act);
  // The handler belongs to the view it calls, so a shared pointer here could keep the view alive
  // through itself.
  std::weak_ptr<View> weak = view;
  view->addGestureRecognizer(std::make_shared<platform::ui::TapGestureRecognizer>([weak](platform::ui::GestureRecognizer&) {
    if (auto self = std::static_pointer_cast<TNTimerView>(weak.lock())) self->action();
  }));
  return view;
}

TNTimerView::~TNTimerView() {
  if (cycle_) cycle_->invalidate();
}

void TNTimerView::initArc() {
  const Rect b = bounds();
  const platform::ui::Point c{b.size.width / 2, b.size.height / 2};
  // A width of 100 gives a radius of 47, so a 3-point stroke centred on it ends at 48.5, inside
  // the edge at 50. The height plays no part.
  const double r = b.size.width / 2 - kRingLineWidthPoints;
  platform::ui::Path circle;
  circle.arc(c, r, -kTimerPi / 2, 1.5 * kTimerPi, true);
  backLayer = TNShapeLayer{circle, c, r, centerBackColor, platform::ui::Color::rgb255(0xD0, 0xD0, 0xD0),
                           kRingLineWidthPoints, 1};
  arcLayer = TNShapeLayer{circle, c, r, platform::ui::Color::clear(), processColor, kRingLineWidthPoints, 0};
}

double TNTimerView::arcStrokeEnd() const {
  // While stopped this is the stored 0 from initArc() or drawLineAnimation(). In a running cycle
  // of 60 seconds, 15 elapsed give 0.25; the clamp holds the value at 1 when the timer fires late.
  if (!isRunning() || timeInterval <= 0) return arcLayer.strokeEnd;
  const double elapsed =
      std::chrono::duration<double>(platform::Clock::current().now() - cycleStart_).count();
  return std::clamp(elapsed / timeInterval, 0.0, 1.0);
}

double TNTimerView::lightAngle() const { return isRunning() ? 2 * kTimerPi * arcStrokeEnd() : 0; }

platform::ui::AffineTransform TNTimerView::lightTransform() const {
  // Views turn about their centre; the light turns about its bottom middle,
  // half its height below the centre: turn, then move that point back.
  const double angle = lightAngle();
  if (!lightView) return platform::ui::AffineTransform::identity();
  const platform::ui::Point pivot{0, lightView->frame().size.height / 2};
  const platform::ui::AffineTransform turn = platform::ui::AffineTransform::rotation(angle);
  const platform::ui::Point moved = turn.apply(pivot);
  // For a light 52 high after a quarter turn clockwise, the pivot (0, 26) has moved to (-26, 0),
  // so the shift is (26, 26) and the bottom middle is back in place.
  return turn.concat(platform::ui::AffineTransform::translation(pivot.x - moved.x, pivot.y - moved.y));
}

void TNTimerView::drawRect(platform::ui::GraphicsContext& context, Rect) {
  if (!built_) return;  // a plain view draws nothing of its own
  // The light is drawn after the ring, where the cycle's time has turned it.
  lightView->transform = lightTransform();
  // The public colours are copied in at each draw, so a colour changed after initArc() shows at
  // the next one.
  backLayer.fillColor = centerBackColor;
  arcLayer.strokeColor = processColor;
  context.fillPath(backLayer.path, backLayer.fillColor);
  context.strokePath(backLayer.path, backLayer.strokeColor, backLayer.lineWidth);
  const double end = arcStrokeEnd();
  if (end > 0) {
    context.strokeArc(arcLayer.center, arcLayer.radius, -kTimerPi / 2, -kTimerPi / 2 + 2 * kTimerPi * end, true,
                      arcLayer.strokeColor, arcLayer.lineWidth);
  }
}

void TNTimerView::drawLineAnimation() {
  // The arc is drawn from 12 o'clock as the cycle's time passes; the light
  // turns once around the ring over the interval.
  arcLayer.strokeEnd = 0;
  cycleStart_ = platform::Clock::current().now();
  if (lightView) lightView->transform = platform::ui::AffineTransform::identity();
  // A countdown of no length has no cycle to run: it would end at once and
  // start again on every pass of the run loop. Each tap still acts once.
  if (timeInterval <= 0) {
    if (cycle_) cycle_->invalidate();
    cycle_.reset();
    return;
  }
  std::weak_ptr<View> weak = weak_from_this();
  // The timer fires once; the next cycle comes from action(), which has also invalidated the
  // previous timer before cycle_ is replaced here.
  cycle_ = platform::RunLoop::main().scheduleTimer(std::chrono::seconds(timeInterval), false, [weak] {
    if (auto self = std::static_pointer_cast<TNTimerView>(weak.lock())) self->animationDidStopFinished(true);
  });
}

void TNTimerView::animationDidStopFinished(bool finished) {
  if (finished) action();
}

void TNTimerView::action() {
  if (cycle_) cycle_->invalidate();  // the running cycle ends without finishing
  // The new cycle starts before the callback, so with a positive interval isRunning() is already
  // true inside actionSel, and time spent there counts towards the cycle.
  drawLineAnimation();
  if (actionSel) actionSel();
}

std::string TNTimerView::consoleDescription() const {
  char buf[64];
  std::snprintf(buf, sizeof buf, "countdown ring %ds, %s", timeInterval, isRunning() ? "running" : "stopped");
  return buf;
}

namespace OmbrelMobile {

void showAlert(const std::string& title) { showAlertWithMessage(title, ""); }

void showAlertWithMessage(const std::string& title, const std::string& message) {
  platform::ui::AlertView::make(title, message, nullptr, "确认")->show();
}

void showAlertSecond(const std::string& message, int seconds) {
  auto alert = platform::ui::AlertView::make(" ", message, nullptr, "");
  alert->show();
  std::weak_ptr<platform::ui::ModalPanel> weak = alert;
  platform::RunLoop::main().scheduleTimer(std::chrono::seconds(seconds), false, [weak] {
    // The alert may have been released or closed before the time is up; then there is nothing left
    // to dismiss.
    if (auto a = weak.lock(); a && a->isVisible()) a->dismissWithClickedButtonIndex(0, true);
  });
}

}  // namespace OmbrelMobile
