// The stretching drop of pull-to-refresh: drawn from its start point to
// the end point that follows the pull; at the maximum stretch it tears,
// calls its action, shrinks back by itself and is gone.
#pragma once

#include <functional>

#include "platform/ui/view.h"

class SlimeView : public platform::ui::View {
 public:
  enum State { kStretching = 0, kShrinking = 1, kGone = 2 };
  static constexpr double kMaximumStretchPoints = 45;
  static constexpr double kShrinkSeconds = 0.25;

  explicit SlimeView(platform::ui::Rect frame);

  platform::ui::Point startPoint() const { return start_; }
  platform::ui::Point endPoint() const { return end_; }
  // Taken only while stretching; an end point at the maximum stretch tears
  // the drop.
  void setStartPoint(platform::ui::Point p);
  void setEndPoint(platform::ui::Point p);
  double viscous() const { return kMaximumStretchPoints; }
  double stretch() const;

  int state() const { return state_; }
  void setState(int s);
  // The tear's action.
  std::function<void()> onTear;
  // Shown again: stretching, unturned, unstretched.
  void show();

  void drawRect(platform::ui::GraphicsContext& context, platform::ui::Rect rect) override;

 private:
  void tear();
  platform::ui::Point start_;
  platform::ui::Point end_;
  int state_ = kStretching;
};
