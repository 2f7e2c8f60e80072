// The slider: a value between a minimum and a maximum that a drag along
// the track changes. A continuous slider sends value-changed while it is
// dragged, another one when the drag ends.
#pragma once

#include <string>

#include "platform/ui/control.h"

namespace platform::ui {

class Slider : public Control {
 public:
  Slider();
  explicit Slider(Rect frame);

  float minimumValue = 0;
  float maximumValue = 1;
  bool continuous = true;
  float value() const { return value_; }
  // From code: clamped into the range, no event.
  void setValue(float value, bool animated = false);
  // A person drags the thumb to the place along the track (0 the left end,
  // 1 the right end); value-changed is sent as a drag would send it.
  void dragToFraction(double fraction);
  std::string consoleDescription() const override;
  void drawRect(GraphicsContext& context, Rect rect) override;

 private:
  float value_ = 0;
};

}  // namespace platform::ui
