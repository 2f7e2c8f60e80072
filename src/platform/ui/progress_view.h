// Progress: the determinate bar (a track with the done part filled from the
// left) and the ring (a circle whose done part is an arc from the top,
// clockwise), both drawn by their own drawRect.
#pragma once

#include <string>

#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/view.h"

namespace platform::ui {

enum class ProgressViewStyle { Default, Bar };

class ProgressView : public View {
 public:
  static constexpr double kDefaultHeightPoints = 2;
  static constexpr double kBarHeightPoints = 3;

  explicit ProgressView(ProgressViewStyle style = ProgressViewStyle::Default);
  explicit ProgressView(Rect frame);
  ProgressViewStyle style() const { return style_; }

  // 0 to 1; values outside (and not-a-number) are held to the ends.
  double progress() const { return progress_; }
  // `animated` only changes how a display would get there; the value is
  // set at once.
  void setProgress(double progress, bool animated = false);

  Color progressTintColor = Color::rgb255(0, 122, 255);
  Color trackTintColor = Color::rgb255(183, 183, 183);
  // Pictures instead of the colours (stretched between their caps).
  ImagePtr progressImage;
  ImagePtr trackImage;

  // The filled part in the view's coordinates.
  Rect progressRect() const;
  // "[####------] 40%" with `cells` cells, for the console.
  std::string bar(int cells = 10) const;

  Size sizeThatFits(Size size) const override;
  void drawRect(GraphicsContext& context, Rect rect) override;
  std::string drawingDescription() override { return "progress " + bar(); }
  std::string consoleDescription() const override { return bar(); }

 private:
  ProgressViewStyle style_;
  double progress_ = 0;
};

class ProgressRing : public View {
 public:
  ProgressRing();
  explicit ProgressRing(Rect frame);

  double progress() const { return progress_; }
  void setProgress(double progress, bool animated = false);

  double lineWidth = 3;
  Color trackColor = Color::rgb255(220, 220, 220);
  Color progressColor = Color::rgb255(0, 122, 255);
  // Text in the middle (a percentage, a count); empty draws none.
  std::string centerText;
  Font font = Font::systemFont(12);
  Color textColor = Color::darkGray();

  // The ring's radius at the middle of its line, and the angle (radians,
  // clockwise from the top) where the done part ends.
  double radius() const;
  double endAngle() const;

  void drawRect(GraphicsContext& context, Rect rect) override;
  std::string drawingDescription() override { return consoleDescription(); }
  std::string consoleDescription() const override;

 private:
  double progress_ = 0;
};

}  // namespace platform::ui
