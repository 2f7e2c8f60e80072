// The picture a scanner draws over the live camera image: a darkened
// surround with a clear window, white corner marks on the window, a green
// scan line that steps down the window on every redraw, a prompt under the
// window, and blue marks where the decoder found a symbol. The window (the
// crop rectangle, in the overlay's points) is what the capture engine
// decodes. The two-dimensional variant has a square window and the prompt;
// the one-dimensional variant a wide window and a mark line.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

class QZFourCornerOverlayView : public platform::ui::View {
 public:
  QZFourCornerOverlayView(platform::ui::Rect frame, platform::ui::Rect cropRect, double lineWidth,
                          std::array<double, 4> color);
  static std::shared_ptr<QZFourCornerOverlayView> initWithFrameCropRectLineWidthColor(
      platform::ui::Rect frame, platform::ui::Rect cropRect, double lineWidth, std::array<double, 4> color);
  void drawRect(platform::ui::GraphicsContext& context, platform::ui::Rect rect) override;
  std::string consoleDescription() const override;

  platform::ui::Rect cropRect;
  std::array<double, 4> colorCornerComponents{1, 1, 1, 1};
  double lineWidth = 5;
};

class QZOverlayView : public platform::ui::View {
 public:
  // A one-dimensional overlay when the flag is set, else a two-dimensional one.
  static std::shared_ptr<QZOverlayView> overlayViewWithFrameOneDMode(platform::ui::Rect frame, bool oneDMode);

  static constexpr const char* kDefaultPrompt = "将二维码图案放在取景框内，即可自动扫描。";

  const std::string& promptText() const { return promptTextPrivate; }
  void setPromptText(const std::string& text);
  // A list (even an empty one) lightens the window for good; nothing clears
  // the marks. Every call redraws.
  void setPoints(std::optional<std::vector<platform::ui::Point>> points);
  // At most four points are kept: a fifth pushes out the first.
  virtual void setPoint(platform::ui::Point point);
  void setNeedsDisplay() override;

  void drawRect(platform::ui::GraphicsContext& context, platform::ui::Rect rect) override;
  void drawRectInContext(platform::ui::Rect rect, platform::ui::GraphicsContext& context,
                         platform::ui::Color color, double width);
  // From the decoded region's coordinates into the window's: a quarter turn
  // about the window's centre.
  platform::ui::Point map(platform::ui::Point point) const;
  void scrollLineWithRectContext(platform::ui::Rect rect, platform::ui::GraphicsContext& context);

  std::optional<std::vector<platform::ui::Point>> points;
  platform::ui::Rect cropRect;
  double padding = 50;
  double lineWidth = 5;
  double heightOffset = 0;
  std::array<double, 4> colorCornerComponents{1, 1, 1, 1};
  std::array<double, 4> colorLineComponents{0, 1, 0, 1};
  std::shared_ptr<platform::ui::Label> lblDescription;
  std::shared_ptr<platform::ui::ImageView> vIcon;
  std::string promptTextPrivate = kDefaultPrompt;
  std::shared_ptr<platform::ui::View> vTop, vBottom, vLeft, vRight;
  std::shared_ptr<QZFourCornerOverlayView> cornerView;
  // Where the last redraw put the scan line (the console and tests read it).
  double scanLineY() const { return scan_line_y_; }

 protected:
  explicit QZOverlayView(platform::ui::Rect frame);
  // Builds the overlay; the variants' hooks set the window and the prompt.
  void build();
  virtual void calculateCameraApertureSize() {}
  virtual void descriptionInfoToButtonView() {}
  virtual void pointWithRectContext(platform::ui::Rect /*rect*/, platform::ui::GraphicsContext& /*context*/) {}

 private:
  double scan_line_y_ = 0;
};

class QZTwoDModeOverlayView : public QZOverlayView {
 public:
  explicit QZTwoDModeOverlayView(platform::ui::Rect frame);

 protected:
  void calculateCameraApertureSize() override;
  void descriptionInfoToButtonView() override;
  void pointWithRectContext(platform::ui::Rect rect, platform::ui::GraphicsContext& context) override;
};

class QZOneDModeOverlayView : public QZOverlayView {
 public:
  explicit QZOneDModeOverlayView(platform::ui::Rect frame);

 protected:
  void calculateCameraApertureSize() override;
  void pointWithRectContext(platform::ui::Rect rect, platform::ui::GraphicsContext& context) override;
};
