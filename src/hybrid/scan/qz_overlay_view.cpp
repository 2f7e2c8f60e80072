/*
 * Lays out and draws the scanner's overlay. The factory makes a variant and then runs build(),
 * which has the variant set cropRect, puts four dark masks around it, lets the variant add its
 * prompt and lays the corner marks on top. cropRect is the shared state: masks, prompt, corner
 * marks, scan line and point marks are all placed from it. Each setNeedsDisplay moves the scan
 * line on, and drawing only reads the position it left.
 */
#include "hybrid/scan/qz_overlay_view.h"

#include <cmath>
#include <cstdio>

#include "platform/ui/graphics_context.h"

using platform::ui::Color;
using platform::ui::GraphicsContext;
using platform::ui::Path;
using platform::ui::Point;
using platform::ui::Rect;

namespace {

constexpr double kCornerLegPoints = 30;
constexpr double kScanLineWidth = 4;
constexpr double kScanLineStep = 4;
constexpr double kMaskAlpha = 0.5;
constexpr double kLightenedAlpha = 0.25;
constexpr double kPointMarkSide = 10;
constexpr size_t kMaxPoints = 4;
// The prompt's room under the window and its distance from it.
constexpr double kPromptHeight = 33;
constexpr double kPromptGap = 30;

Color colorOf(const std::array<double, 4>& c) { return Color{c[0], c[1], c[2], c[3]}; }

}  // namespace

// This view covers the whole overlay, so it is clear and takes no touches itself.
QZFourCornerOverlayView::QZFourCornerOverlayView(Rect frame, Rect crop, double width, std::array<double, 4> color)
    : View(frame), cropRect(crop), colorCornerComponents(color), lineWidth(width) {
  backgroundColor = Color::clear();
  opaque = false;
  userInteractionEnabled = false;
}

std::shared_ptr<QZFourCornerOverlayView> QZFourCornerOverlayView::initWithFrameCropRectLineWidthColor(
    Rect frame, Rect crop, double width, std::array<double, 4> color) {
  return std::make_shared<QZFourCornerOverlayView>(frame, crop, width, color);
}

// Each corner is one stroke of two 30-point legs through the corner point. With the window at (50,
// 98.5) the first runs (50, 128.5), (50, 98.5), (80, 98.5). The view's frame starts at the
// overlay's origin, so cropRect needs no conversion.
void QZFourCornerOverlayView::drawRect(GraphicsContext& context, Rect) {
  const double x = cropRect.origin.x, y = cropRect.origin.y;
  const double w = cropRect.size.width, h = cropRect.size.height;
  const double l = kCornerLegPoints;
  Path path;
  path.moveTo({x, y + l}).lineTo({x, y}).lineTo({x + l, y});
  path.moveTo({x + w - l, y}).lineTo({x + w, y}).lineTo({x + w, y + l});
  path.moveTo({x + w, y + h - l}).lineTo({x + w, y + h}).lineTo({x + w - l, y + h});
  path.moveTo({x + l, y + h}).lineTo({x, y + h}).lineTo({x, y + h - l});
  context.strokePath(path, colorOf(colorCornerComponents), lineWidth);
}

std::string QZFourCornerOverlayView::consoleDescription() const {
  char line[120];
  std::snprintf(line, sizeof line, "scan window (%.0f, %.0f, %.0f x %.0f) with corner marks", cropRect.origin.x,
                cropRect.origin.y, cropRect.size.width, cropRect.size.height);
  return line;
}

std::shared_ptr<QZOverlayView> QZOverlayView::overlayViewWithFrameOneDMode(Rect frame, bool oneDMode) {
  std::shared_ptr<QZOverlayView> view;
  if (oneDMode) {
    view = std::make_shared<QZOneDModeOverlayView>(frame);
  } else {
    view = std::make_shared<QZTwoDModeOverlayView>(frame);
  }
  // build() calls virtual hooks, so it must run after construction; called from the base
  // constructor it would reach the base's empty ones.
  view->build();
  return view;
}

QZOverlayView::QZOverlayView(Rect frame) : View(frame) {}

// The order matters: padding is set before the window is computed from it, the window before the
// masks and the scan line, and vBottom before the prompt hook, which adds its views to it.
void QZOverlayView::build() {
  padding = 50;
  lineWidth = 5;
  promptTextPrivate = kDefaultPrompt;
  calculateCameraApertureSize();
  heightOffset = 0;
  backgroundColor = Color::clear();
  opaque = false;
  colorCornerComponents = {1, 1, 1, 1};
  colorLineComponents = {0, 1, 0, 1};
  scan_line_y_ = cropRect.origin.y;

  const double W = frame().size.width, H = frame().size.height;
  const double x = cropRect.origin.x, y = cropRect.origin.y;
  const double w = cropRect.size.width, h = cropRect.size.height;
  auto mask = [this](Rect r) {
    auto v = std::make_shared<platform::ui::View>(r);
    v->backgroundColor = Color::black(kMaskAlpha);
    v->opaque = false;
    addSubview(v);
    return v;
  };
  // The top and bottom masks take the full width and the side masks just the window's height, so
  // no two overlap and darken twice. In a 320 x 480 frame with the window at (50, 98.5, 220 x
  // 220), the bottom one starts at 318.5 and is 161.5 high.
  vTop = mask(Rect(0, 0, W, y));
  vBottom = mask(Rect(0, y + h, W, H - y - h));
  vLeft = mask(Rect(0, y, x, h));
  vRight = mask(Rect(x + w, y, W - x - w, h));
  descriptionInfoToButtonView();
  cornerView = QZFourCornerOverlayView::initWithFrameCropRectLineWidthColor(Rect(Point{0, 0}, frame().size), cropRect,
                                                                            lineWidth, colorCornerComponents);
  addSubview(cornerView);
}

void QZOverlayView::setPromptText(const std::string& text) {
  promptTextPrivate = text;
  // The one-dimensional variant makes no label, so there the text is merely stored.
  if (!lblDescription) return;
  lblDescription->text = text;
  // The label keeps its width and takes the lines the text needs, two at most.
  Rect f = lblDescription->frame();
  // The huge height leaves the width as the limit that shapes the text. An empty text keeps the
  // old frame.
  platform::ui::Size fits = lblDescription->sizeThatFits(platform::ui::Size{f.size.width, 1e6});
  if (!text.empty()) lblDescription->setFrame(Rect(f.origin.x, f.origin.y, f.size.width, std::max(fits.height, 1.0)));
}

// The list is taken whole; the limit of four is applied in setPoint alone.
void QZOverlayView::setPoints(std::optional<std::vector<Point>> list) {
  points = std::move(list);
  if (points) backgroundColor = Color::white(kLightenedAlpha);
  setNeedsDisplay();
}

void QZOverlayView::setPoint(Point point) {
  if (!points) points.emplace();
  if (points->size() >= kMaxPoints) points->erase(points->begin());
  points->push_back(point);
  setNeedsDisplay();
}

// setPoints and setPoint end here too, so each of them also moves the scan line a step.
void QZOverlayView::setNeedsDisplay() {
  View::setNeedsDisplay();
  // Every redraw moves the scan line on; it starts again at the window's
  // top once it would pass the bottom. The step is taken here rather than
  // in drawing, so that looking at the overlay (a picture of the screen)
  // does not move it.
  const double top = cropRect.origin.y;
  // heightOffset belongs to the coming redraw, scan_line_y_ to the present one. In a window 220
  // high the offsets run 0, 4, up to 220, which is still drawn on the bottom edge; 224 is past it
  // and wraps. The wrap leaves the offset at 0, so the line stands at the top for two redraws
  // running.
  const double candidate = top + heightOffset;
  if (candidate > cropRect.origin.y + cropRect.size.height) {
    heightOffset = 0;
    scan_line_y_ = top;
  } else {
    scan_line_y_ = candidate;
    heightOffset += kScanLineStep;
  }
}

void QZOverlayView::scrollLineWithRectContext(Rect, GraphicsContext& context) {
  Path line;
  line.moveTo({cropRect.origin.x, scan_line_y_}).lineTo({cropRect.origin.x + cropRect.size.width, scan_line_y_});
  context.strokePath(line, colorOf(colorLineComponents), kScanLineWidth);
}

void QZOverlayView::drawRect(GraphicsContext& context, Rect rect) {
  scrollLineWithRectContext(rect, context);
  // The variants' hooks dereference points without a test of their own, so this check must stay.
  if (points) pointWithRectContext(rect, context);
}

void QZOverlayView::drawRectInContext(Rect rect, GraphicsContext& context, Color color, double width) {
  context.strokeRect(rect, color, width);
}

// An offset (dx, dy) from the centre becomes (-dy, dx). In a 220 x 220 window, (10, 20) goes to
// (200, 10). The result counts from the window's corner, not the overlay's.
Point QZOverlayView::map(Point p) const {
  const double cx = cropRect.size.width / 2;
  const double cy = cropRect.size.height / 2;
  return Point{cx - (p.y - cy), cy + (p.x - cx)};
}

QZTwoDModeOverlayView::QZTwoDModeOverlayView(Rect frame) : QZOverlayView(frame) {}

// Centres the window, the gap and the prompt as one block. For 320 x 480 the side is 220 and the
// top (480 - 220 - 33 - 30) / 2 = 98.5; the prompt ends at 381.5, leaving 98.5 below.
void QZTwoDModeOverlayView::calculateCameraApertureSize() {
  const double W = frame().size.width, H = frame().size.height;
  const double side = W - 2 * padding;
  cropRect = Rect(padding, (H - side - kPromptHeight - kPromptGap) / 2, side, side);
}

// The views go into vBottom, which starts at the overlay's left edge and the window's bottom: x
// values carry over unchanged, while y counts from the window's lower edge.
void QZTwoDModeOverlayView::descriptionInfoToButtonView() {
  const double x = cropRect.origin.x, w = cropRect.size.width;
  lblDescription = std::make_shared<platform::ui::Label>();
  lblDescription->numberOfLines = 2;
  lblDescription->textColor = Color::white();
  lblDescription->font = platform::ui::Font::systemFont(14);
  lblDescription->backgroundColor = Color::clear();
  lblDescription->text = promptTextPrivate;
  vBottom->addSubview(lblDescription);
  if (auto icon = platform::ui::Image::bundleImageNamed("icon_binary@2x")) {
    vIcon = std::make_shared<platform::ui::ImageView>(Rect(0, 0, kPromptHeight, kPromptHeight));
    vIcon->image = icon;
    vIcon->accessibilityLabel = "icon_binary";
    vBottom->addSubview(vIcon);
    const double iconW = vIcon->frame().size.width, iconH = vIcon->frame().size.height;
    vIcon->setFrame(Rect(x, kPromptGap, iconW, iconH));
    // With x = 50, w = 220 and a 33-point icon the label starts at 93 and is 182 wide. It ends at
    // 275, the same right edge as without an icon.
    const double labelX = x + iconW + 10;
    lblDescription->setFrame(Rect(labelX, kPromptGap, x + w - labelX + lineWidth, iconH));
  } else {
    lblDescription->setFrame(Rect(x, kPromptGap, w + lineWidth, kPromptHeight));
  }
}

void QZTwoDModeOverlayView::pointWithRectContext(Rect, GraphicsContext& context) {
  for (const Point& p : *points) {
    Point q = map(p);
    // Adds the window's origin to the mapped point and takes off half the side, so the square is
    // centred on the point.
    drawRectInContext(Rect(cropRect.origin.x + q.x - kPointMarkSide / 2, cropRect.origin.y + q.y - kPointMarkSide / 2,
                           kPointMarkSide, kPointMarkSide),
                      context, Color{0, 0, 1, 1}, 1);
  }
}

QZOneDModeOverlayView::QZOneDModeOverlayView(Rect frame) : QZOverlayView(frame) {}

void QZOneDModeOverlayView::calculateCameraApertureSize() {
  const double W = frame().size.width, H = frame().size.height;
  cropRect = Rect(padding, padding, W - 2 * padding, H - 2 * padding);
}

void QZOneDModeOverlayView::pointWithRectContext(Rect rect, GraphicsContext& context) {
  // Two points are needed for the line's ends; this also guards the indexing below.
  if (points->size() < 2) return;
  Point m0 = map((*points)[0]);
  Point m1 = map((*points)[1]);
  const double c = std::floor(rect.size.width / 2);
  Path line;
  line.moveTo({c, m0.x}).lineTo({c, m1.x});
  context.strokePath(line, Color{0, 0, 1, 1}, kScanLineWidth);
}
