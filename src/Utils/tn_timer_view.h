// A round countdown button: a ring drawn over a fixed interval, with a
// light turning once around it; at the end of every cycle it calls its
// action and starts again. A tap restarts the cycle and calls the action at
// once. Nothing starts the first cycle by itself: the owner calls action().
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/run_loop.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

class TNTimerView : public platform::ui::View {
 public:
  static constexpr int kDefaultIntervalSeconds = 60;
  static constexpr double kRingLineWidthPoints = 3;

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
  // How much of the ring is drawn (0 to 1) at the end of the running cycle.
  double arcStrokeEnd = 0;

 private:
  std::shared_ptr<platform::Timer> cycle_;
};

// The alerts the portal shows without a delegate.
namespace OmbrelMobile {
// One button "确认", no delegate.
void showAlert(const std::string& title);
void showAlertWithMessage(const std::string& title, const std::string& message);
// No button: the message shows for the given seconds, then the alert goes.
void showAlertSecond(const std::string& message, int seconds);
}  // namespace OmbrelMobile
