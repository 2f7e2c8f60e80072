/*
 * Keeps a value within a range, maps drags onto it and draws the track and thumb. Drags go through
 * setValue and then report; setValue alone does not.
 */
#include "platform/ui/slider.h"

#include <algorithm>
#include <cstdio>

#include "platform/ui/graphics_context.h"

namespace platform::ui {

Slider::Slider() = default;
Slider::Slider(Rect frame) : Control(frame) {}

void Slider::setValue(float v, bool /*animated*/) {
  // The limits are put in order first, since std::clamp needs low not above high.
  const float lo = std::min(minimumValue, maximumValue), hi = std::max(minimumValue, maximumValue);
  value_ = std::clamp(v, lo, hi);
}

void Slider::dragToFraction(double fraction) {
  const double f = std::clamp(fraction, 0.0, 1.0);
  // A fraction of 0.25 over the range 0 to 8 gives 2.
  setValue(static_cast<float>(minimumValue + f * (maximumValue - minimumValue)));
  // A continuous slider reports during the drag and a discrete one at its
  // end: one drag, one report either way.
  sendActionsForControlEvents(kValueChanged);
}

std::string Slider::consoleDescription() const {
  char text[96];
  std::snprintf(text, sizeof text, "slider %.2f (%.2f to %.2f)", value_, minimumValue, maximumValue);
  return text;
}

void Slider::drawRect(GraphicsContext& g, Rect r) {
  const double span = maximumValue - minimumValue;
  // An empty range would divide by zero, so the thumb rests at the left end.
  const double f = span != 0 ? (value_ - minimumValue) / span : 0;
  const double mid = r.size.height / 2;
  // The thumb's radius is 10, so its centre stays that far from both ends: at width 120, half way
  // is 60.
  const double x = 10 + f * std::max(0.0, r.size.width - 20);
  g.fillRoundedRect(Rect(2, mid - 1, std::max(0.0, r.size.width - 4), 2), 1, Color::lightGray());
  g.fillRoundedRect(Rect(2, mid - 1, std::max(0.0, x - 2), 2), 1, tintColor);
  g.fillEllipse(Rect(x - 10, mid - 10, 20, 20), Color::white());
  g.strokeEllipse(Rect(x - 10, mid - 10, 20, 20), Color::lightGray(), 0.5);
}

}  // namespace platform::ui
