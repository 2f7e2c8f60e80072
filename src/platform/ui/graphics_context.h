// The context a view draws into: each call records one command of the
// view's display list, in the view's coordinates. Headless drawing is this
// recording; the picture renderer replays the list.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/attributed_string.h"
#include "platform/ui/display_list.h"
#include "platform/ui/text_layout.h"

namespace platform::ui {

class GraphicsContext {
 public:
  GraphicsContext() = default;
  explicit GraphicsContext(DisplayList& into) : list_(&into) {}
  GraphicsContext(const GraphicsContext&) = delete;
  GraphicsContext& operator=(const GraphicsContext&) = delete;

  DisplayList& list() { return *list_; }
  const DisplayList& list() const { return *list_; }

  void fillRect(Rect r, Color c);
  void strokeRect(Rect r, Color c, double lineWidth = 1);
  void fillRoundedRect(Rect r, double radius, Color c);
  void strokeRoundedRect(Rect r, double radius, Color c, double lineWidth = 1);
  void fillEllipse(Rect r, Color c);
  void strokeEllipse(Rect r, Color c, double lineWidth = 1);
  // Angles in radians from +x, clockwise on the screen when `clockwise`.
  void strokeArc(Point center, double radius, double startAngle, double endAngle, bool clockwise,
                 Color c, double lineWidth = 1, bool roundCaps = false);
  // The sector between the arc and its centre (a pie).
  void fillArc(Point center, double radius, double startAngle, double endAngle, bool clockwise, Color c);
  void fillPath(const Path& path, Color c);
  void strokePath(const Path& path, Color c, double lineWidth = 1);
  void drawLinearGradient(Rect area, Point start, Point end, std::vector<GradientStop> stops);
  void drawRadialGradient(Rect area, Point startCenter, double startRadius, Point endCenter,
                          double endRadius, std::vector<GradientStop> stops);
  // The image into the rectangle, with its cap insets when it is resizable;
  // nothing for no image.
  void drawImage(const ImagePtr& image, Rect r, double alpha = 1);
  // The picture of the name (Image::imageNamed: a shipped picture or a
  // placeholder of the rectangle's size that keeps the name).
  void drawImageNamed(const std::string& name, Rect r);

  // Text. The laid-out text at `origin` (its box's top left): the fills of
  // runs with a background, the text, and the picture named by each inline
  // box over the box. Returns the frame the lines take.
  Rect drawTextLayout(const TextLayout& layout, Point origin);
  // Lays the text out within `width` (<= 0: one line per paragraph) and
  // draws it at the point.
  Rect drawAttributedString(const AttributedString& text, Point origin, double width = 0);
  Rect drawString(std::string_view utf8, Point origin, const Font& font, Color color, double width = 0);
  // The text laid out in the box: wrapped by the break mode to its width,
  // aligned within it, and only the lines that fit its height whole (at
  // least one) drawn from its top.
  Rect drawStringInRect(std::string_view utf8, Rect box, const Font& font, Color color,
                        TextAlignment alignment = TextAlignment::Left,
                        LineBreakMode lineBreakMode = LineBreakMode::WordWrap);

  // State: save and restore bracket clip, transform and alpha changes.
  void save();
  void restore();
  void clipToRect(Rect r);
  void clipToPath(const Path& path);
  void concatTransform(const AffineTransform& t);
  void translate(double dx, double dy) { concatTransform(AffineTransform::translation(dx, dy)); }
  void rotate(double angle) { concatTransform(AffineTransform::rotation(angle)); }
  void scale(double sx, double sy) { concatTransform(AffineTransform::scale(sx, sy)); }
  void setAlpha(double alpha);
  // What follows casts a shadow moved by the offset and softened by the
  // blur (points); a clear colour ends it. Bracketed by save and restore.
  void setShadow(Size offset, double blur, Color color);
  // The rectangle of this drawing becomes transparent.
  void clearRect(Rect r);

 private:
  DisplayList own_;
  DisplayList* list_ = &own_;
};

}  // namespace platform::ui
