// A round countdown button: a ring drawn over a fixed interval, with a
// light turning once around it; at the end of every cycle it calls its
// action and starts again. A tap restarts the cycle and calls the action at
// once. Nothing starts the first cycle by itself: the owner calls action().
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/run_loop.h"
#include "platform/ui/display_list.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

// A circle path drawn with a fill and a stroke; strokeEnd is the share of
// the path that is stroked (0 to 1), from its start.
struct TNShapeLayer {
  platform::ui::Path path;
  platform::ui::Point center;
  double radius = 0;
  platform::ui::Color fillColor = platform::ui::Color::clear();
  platform::ui::Color strokeColor = platform::ui::Color::clear();
  double lineWidth = 0;
  double strokeEnd = 1;
};

class TNTimerView : public platform::ui::View {
 public:
  static constexpr int kDefaultIntervalSeconds = 60;
  static constexpr double kRingLineWidthPoints = 3;

  // A plain view with the default interval: no ring, label or light.
  explicit TNTimerView(platform::ui::Rect frame);
  // The view is built with a tap handler, so it needs its shared owner.
  static std::shared_ptr<TNTimerView> initWithFrameTimeIntervalTargetSelector(platform::ui::Rect frame,
                                                                              int timeInterval,
                                                                              std::function<void()> action);
  ~TNTimerView() override;

  // Restarts the cycle, then calls the action.
  void action();
  // Starts one cycle.
  void drawLineAnimation();
  // The cycle's end: a cycle that finished normally calls action().
  void animationDidStopFinished(bool finished);
  bool isRunning() const { return cycle_ && cycle_->isValid(); }
  std::string consoleDescription() const override;

  int timeInterval = kDefaultIntervalSeconds;
  std::function<void()> actionSel;
  platform::ui::Color processColor = platform::ui::Color::white();
  platform::ui::Color centerBackColor;
  std::string tittle;  // kept, not shown
  platform::ui::Color tittleColor;
  std::shared_ptr<platform::ui::Label> refreshLabel;
  std::shared_ptr<platform::ui::View> lightView;
  // The ring: the back disc (centre colour, grey edge) and the arc over it
  // in the process colour, both around the centre at radius w/2 - 3 from
  // 12 o'clock clockwise.
  void initArc();
  TNShapeLayer backLayer;
  TNShapeLayer arcLayer;
  // How much of the ring the running cycle has drawn (0 to 1), by the clock.
  double arcStrokeEnd() const;
  // The light's turn in the running cycle, 0 to 2 pi by the clock (0 while
  // stopped), and its transform: that turn about the middle of the light's
  // bottom edge, which is the ring's centre.
  double lightAngle() const;
  platform::ui::AffineTransform lightTransform() const;

  void drawRect(platform::ui::GraphicsContext& context, platform::ui::Rect rect) override;

 private:
  // The ring, the label and the light of a countdown button.
  void build();
  bool built_ = false;
  std::shared_ptr<platform::Timer> cycle_;
  platform::Clock::TimePoint cycleStart_{};
};

// The alerts the portal shows without a delegate.
namespace OmbrelMobile {
// One button "确认", no delegate.
void showAlert(const std::string& title);
void showAlertWithMessage(const std::string& title, const std::string& message);
// No button: the message shows for the given seconds, then the alert goes.
void showAlertSecond(const std::string& message, int seconds);
}  // namespace OmbrelMobile
