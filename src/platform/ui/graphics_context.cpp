/*
 * Records drawing calls as commands appended to the display list behind list_; nothing is painted
 * here. Shapes, clips and state changes become one command each, in call order, which is also the
 * painting order. The string calls build an attributed string and a layout, and end in
 * drawTextLayout, which may add background fills and pictures around the text command. Pictures
 * asked for by name are looked up and then go through drawImage.
 */
#include "platform/ui/graphics_context.h"

namespace platform::ui {

void GraphicsContext::fillRect(Rect r, Color c) { list_->add(draw::FillRect{r, c}); }
void GraphicsContext::strokeRect(Rect r, Color c, double w) { list_->add(draw::StrokeRect{r, c, w}); }
void GraphicsContext::fillRoundedRect(Rect r, double radius, Color c) {
  // The final 1 just fills the line width field, which matters for strokes; the other fills do the
  // same.
  list_->add(draw::RoundedRect{r, radius, DrawMode::Fill, c, 1});
}
void GraphicsContext::strokeRoundedRect(Rect r, double radius, Color c, double w) {
  list_->add(draw::RoundedRect{r, radius, DrawMode::Stroke, c, w});
}
void GraphicsContext::fillEllipse(Rect r, Color c) { list_->add(draw::Ellipse{r, DrawMode::Fill, c, 1}); }
void GraphicsContext::strokeEllipse(Rect r, Color c, double w) {
  list_->add(draw::Ellipse{r, DrawMode::Stroke, c, w});
}
void GraphicsContext::strokeArc(Point center, double radius, double a0, double a1, bool clockwise,
                                Color c, double w, bool roundCaps) {
  list_->add(draw::Arc{center, radius, a0, a1, clockwise, DrawMode::Stroke, c, w, roundCaps});
}
void GraphicsContext::fillArc(Point center, double radius, double a0, double a1, bool clockwise, Color c) {
  list_->add(draw::Arc{center, radius, a0, a1, clockwise, DrawMode::Fill, c, 1, false});
}
void GraphicsContext::fillPath(const Path& path, Color c) {
  // The command holds its own copy of the path, so the caller may go on changing the one passed
  // in.
  list_->add(draw::DrawPath{path, DrawMode::Fill, c, 1});
}
void GraphicsContext::strokePath(const Path& path, Color c, double w) {
  list_->add(draw::DrawPath{path, DrawMode::Stroke, c, w});
}
void GraphicsContext::drawLinearGradient(Rect area, Point start, Point end, std::vector<GradientStop> stops) {
  list_->add(draw::Gradient{draw::Gradient::Kind::Linear, area, start, end, 0, 0, std::move(stops)});
}
void GraphicsContext::drawRadialGradient(Rect area, Point c0, double r0, Point c1, double r1,
                                         std::vector<GradientStop> stops) {
  // The command keeps both centres before both radii, so the arguments are reordered here: c0 and
  // r0 describe the starting circle, c1 and r1 the ending one.
  list_->add(draw::Gradient{draw::Gradient::Kind::Radial, area, c0, c1, r0, r1, std::move(stops)});
}

void GraphicsContext::drawImage(const ImagePtr& image, Rect r, double alpha) {
  // A null image records nothing, so a failed lookup in drawImageNamed leaves no command.
  if (!image) return;
  // The name, resizability and cap insets are read now and stored beside the image, so the command
  // can be described or replayed from its own fields.
  list_->add(draw::DrawImage{image, image->name, r, image->isResizable(), image->capInsets(), alpha});
}

void GraphicsContext::drawImageNamed(const std::string& name, Rect r) {
  // The wanted size is part of the lookup, and the picture is drawn at full alpha unless
  // drawImage's default says otherwise.
  drawImage(Image::pictureNamed(name, r.size), r);
}

Rect GraphicsContext::drawTextLayout(const TextLayout& layout, Point origin) {
  Rect frame(origin, layout.size());
  // Without lines no command is added, but the caller still gets a frame at the origin.
  if (layout.lines().empty()) return frame;
  // Every background goes in before the text, since later commands paint over earlier ones;
  // filling run by run between texts could cover neighbouring glyphs.
  for (const auto& line : layout.lines()) {
    for (const auto& run : line.runs) {
      if (run.attributes.backgroundColor) {
        // Run frames are relative to the layout, so they move by the origin: a run at (5, 0) drawn
        // at (20, 30) fills from (25, 30).
        fillRect(run.frame.offsetBy(origin.x, origin.y), *run.attributes.backgroundColor);
      }
    }
  }
  draw::DrawText text;
  text.origin = origin;
  text.frame = frame;
  text.plainText = layout.visibleText();
  // The fragments are given the origin here, so they are not offset again.
  text.fragments = layout.fragments(origin);
  list_->add(std::move(text));
  // Inline pictures follow the text and so paint above it. A box without a name only keeps its
  // space in the layout.
  for (const auto& placed : layout.boxes()) {
    if (placed.box.name.empty()) continue;
    drawImageNamed(placed.box.name, placed.frame.offsetBy(origin.x, origin.y));
  }
  return frame;
}

Rect GraphicsContext::drawAttributedString(const AttributedString& text, Point origin, double width) {
  // Only the width comes from the caller; the height is passed as 0.
  return drawTextLayout(TextLayout(text, Size{width, 0}), origin);
}

Rect GraphicsContext::drawString(std::string_view utf8, Point origin, const Font& font, Color color,
                                 double width) {
  AttributedString s(utf8);
  // Font and colour are set as the string's defaults, before the layout is built from it.
  s.defaultFont = font;
  s.defaultColor = color;
  return drawAttributedString(s, origin, width);
}

Rect GraphicsContext::drawStringInRect(std::string_view utf8, Rect box, const Font& font, Color color,
                                       TextAlignment alignment, LineBreakMode lineBreakMode) {
  AttributedString s(utf8);
  s.defaultFont = font;
  s.defaultColor = color;
  s.paragraph.alignment = alignment;
  s.paragraph.lineBreakMode = lineBreakMode;
  // The whole box size goes to the layout, along with alignment and line breaking. The returned
  // frame starts at the box's origin but has the layout's size, which need not equal the box's.
  return drawTextLayout(TextLayout(s, box.size), box.origin);
}

// Saves and restores are recorded without checking that they pair up; the caller must balance
// them, or later commands run under the wrong clip, transform, alpha or shadow.
void GraphicsContext::save() { list_->add(draw::SaveState{}); }
void GraphicsContext::restore() { list_->add(draw::RestoreState{}); }
void GraphicsContext::clipToRect(Rect r) { list_->add(draw::ClipRect{r}); }
void GraphicsContext::clipToPath(const Path& path) { list_->add(draw::ClipPath{path}); }
// Order matters among state commands: a clip recorded after this is in the transformed
// coordinates, one recorded before it is not.
void GraphicsContext::concatTransform(const AffineTransform& t) { list_->add(draw::ConcatTransform{t}); }
void GraphicsContext::setAlpha(double alpha) { list_->add(draw::SetAlpha{alpha}); }
void GraphicsContext::setShadow(Size offset, double blur, Color color) {
  list_->add(draw::SetShadow{offset, blur, color});
}
void GraphicsContext::clearRect(Rect r) { list_->add(draw::ClearRect{r}); }

}  // namespace platform::ui
