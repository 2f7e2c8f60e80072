/*
 * Draws the basic shapes, images and text of the screen onto a cairo context and converts images
 * to and from cairo surfaces. Images pass through a cache of surfaces that lives as long as the
 * painter, then through drawPart, which scales one pixel rectangle at a time. Text is first broken
 * into lines by the measurer, then set line by line in a single pango layout that is reused under
 * the pango mutex. Colours and line widths are left set on the context, so each drawing method
 * sets its own.
 */
#include "render/painting.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/ui/utf16.h"
#include "render/fonts.h"
#include "render/graphics_library.h"

namespace render {

using namespace platform::ui;

// The caller owns the result and must check its status, since a surface in an error state is
// returned as it is. An image without pixels still gets a surface of at least 1 by 1.
cairo_surface_t* surfaceFromImage(const Image& image) {
  int w = image.pixelWidth(), h = image.pixelHeight();
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(1, w), std::max(1, h));
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) return s;
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  const auto& px = image.rgba();
  // A buffer too short for the size is not read, and the new surface stays transparent.
  if (px.size() >= static_cast<size_t>(w) * h * 4) {
    for (int y = 0; y < h; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
      for (int x = 0; x < w; ++x) {
        const uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
        uint32_t a = p[3];
        // Cairo wants colours multiplied by alpha: 200 at alpha 128 becomes (25600 + 127) / 255 =
        // 100.
        uint32_t r = (p[0] * a + 127) / 255, g = (p[1] * a + 127) / 255, b = (p[2] * a + 127) / 255;
        row[x] = (a << 24) | (r << 16) | (g << 8) | b;
      }
    }
  }
  // Cairo must be told that the pixels were written directly, or it could go on using what it held
  // before.
  cairo_surface_mark_dirty(s);
  return s;
}

ImagePtr imageFromSurface(cairo_surface_t* surface, double scale) {
  cairo_surface_flush(surface);
  int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < w; ++x) {
      uint32_t v = row[x];
      uint32_t a = v >> 24;
      uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
      // Divides the alpha out again: 100 at alpha 128 gives (25500 + 64) / 128 = 199, so a round
      // trip can lose a step. Alpha 0 gives 0 instead of a division by zero, and the limit of 255
      // catches a colour larger than its alpha.
      auto un = [a](uint32_t c) { return static_cast<uint8_t>(a ? std::min(255u, (c * 255 + a / 2) / a) : 0); };
      p[0] = un((v >> 16) & 0xFF);
      p[1] = un((v >> 8) & 0xFF);
      p[2] = un(v & 0xFF);
      p[3] = static_cast<uint8_t>(a);
    }
  }
  return std::make_shared<Image>(w, h, scale, std::move(rgba));
}

Painter::Painter(cairo_t* cr) : cr_(cr), measurer_(platform::ui::TextMeasurer::current()) {
  std::lock_guard<std::mutex> lock(pangoMutex());
  PangoContext* context = pango_font_map_create_context(sharedFontMap());
  configureContext(context);
  layout_ = pango_layout_new(context);
  // The layout keeps its own reference to the context, and likewise to the attributes below, so
  // the local ones are released.
  g_object_unref(context);
  PangoAttrList* attrs = newTextAttributes();
  pango_layout_set_attributes(layout_, attrs);
  pango_attr_list_unref(attrs);
}

// The lock covers only the pango object; the cached surfaces belong to cairo and are destroyed
// outside it.
Painter::~Painter() {
  {
    std::lock_guard<std::mutex> lock(pangoMutex());
    g_object_unref(layout_);
  }
  for (auto& [image, s] : surfaces_) cairo_surface_destroy(s);
}

void Painter::setColor(Color c) { cairo_set_source_rgba(cr_, c.red, c.green, c.blue, c.alpha); }

void Painter::roundedRectPath(Rect r, double radius, unsigned corners) {
  // The radius is held to half the shorter side, so arcs never overlap: 30 on a 100 by 20
  // rectangle becomes 10.
  radius = std::min({radius, r.width() / 2, r.height() / 2});
  if (radius <= 0 || (corners & platform::ui::kRectCornerAll) == 0) {
    cairo_rectangle(cr_, r.minX(), r.minY(), r.width(), r.height());
    return;
  }
  auto rounded = [corners](unsigned corner) { return (corners & corner) != 0; };
  // Keeps the first arc from being joined by a line to an earlier current point. From here the
  // path runs clockwise from the top right, and cairo_arc itself adds the straight edge leading to
  // each arc.
  cairo_new_sub_path(cr_);
  if (rounded(platform::ui::kRectCornerTopRight)) {
    cairo_arc(cr_, r.maxX() - radius, r.minY() + radius, radius, -M_PI / 2, 0);
  } else {
    cairo_line_to(cr_, r.maxX(), r.minY());
  }
  if (rounded(platform::ui::kRectCornerBottomRight)) {
    cairo_arc(cr_, r.maxX() - radius, r.maxY() - radius, radius, 0, M_PI / 2);
  } else {
    cairo_line_to(cr_, r.maxX(), r.maxY());
  }
  if (rounded(platform::ui::kRectCornerBottomLeft)) {
    cairo_arc(cr_, r.minX() + radius, r.maxY() - radius, radius, M_PI / 2, M_PI);
  } else {
    cairo_line_to(cr_, r.minX(), r.maxY());
  }
  if (rounded(platform::ui::kRectCornerTopLeft)) {
    cairo_arc(cr_, r.minX() + radius, r.minY() + radius, radius, M_PI, 3 * M_PI / 2);
  } else {
    cairo_line_to(cr_, r.minX(), r.minY());
  }
  cairo_close_path(cr_);
}

void Painter::fillRect(Rect r, Color c, double radius, unsigned corners) {
  if (c.alpha <= 0 || r.isEmpty()) return;
  setColor(c);
  roundedRectPath(r, radius, corners);
  cairo_fill(cr_);
}

void Painter::strokeRect(Rect r, Color c, double width, double radius, unsigned corners) {
  if (c.alpha <= 0 || width <= 0 || r.isEmpty()) return;
  // The border lies inside the bounds, as a layer's border does.
  setColor(c);
  // Half of a stroke falls on each side of its path, so the path moves in by half the width. With
  // width 2 and radius 5 it lies 1 point inside with radius 4, and the outer edge keeps radius 5.
  roundedRectPath(r.insetBy(width / 2, width / 2), std::max(0.0, radius - width / 2), corners);
  cairo_set_line_width(cr_, width);
  cairo_stroke(cr_);
}

void Painter::hairline(double x0, double x1, double y, Color c) {
  double dx = 1, dy = 1;
  // One device pixel is turned into user units, so the line is half a point thick at a scale of 2.
  // It lies just above y, and the absolute value allows for a flipped axis.
  cairo_device_to_user_distance(cr_, &dx, &dy);
  fillRect(Rect(x0, y - std::abs(dy), x1 - x0, std::abs(dy)), c);
}

// The cache is keyed by the image's address, so an image must stay alive and unchanged while this
// painter uses it. The painter owns the surface; callers must not destroy it.
cairo_surface_t* Painter::surfaceFor(const Image& image) {
  auto it = surfaces_.find(&image);
  if (it != surfaces_.end()) return it->second;
  cairo_surface_t* s = surfaceFromImage(image);
  surfaces_.emplace(&image, s);
  return s;
}

// Draws the pixel rectangle `src` of the surface into `dst` (points).
void Painter::drawPart(cairo_surface_t* s, Rect src, Rect dst, double alpha) {
  if (src.isEmpty() || dst.isEmpty()) return;
  // Cutting the part out as its own surface keeps the filter from mixing in pixels of the
  // neighbouring parts when it is stretched.
  cairo_surface_t* part = cairo_surface_create_for_rectangle(s, src.minX(), src.minY(), src.width(), src.height());
  cairo_save(cr_);
  cairo_rectangle(cr_, dst.minX(), dst.minY(), dst.width(), dst.height());
  cairo_clip(cr_);
  cairo_translate(cr_, dst.minX(), dst.minY());
  // After this one unit is one source pixel, so the part is painted at its natural size.
  cairo_scale(cr_, dst.width() / src.width(), dst.height() / src.height());
  cairo_set_source_surface(cr_, part, 0, 0);
  // Extend and filter belong to the source pattern, so they are set after the source. Padding
  // repeats the edge pixels, which keeps the borders from fading.
  cairo_pattern_set_extend(cairo_get_source(cr_), CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_GOOD);
  cairo_paint_with_alpha(cr_, alpha);
  cairo_restore(cr_);
  cairo_surface_destroy(part);
}

void Painter::drawImage(const Image& image, Rect r, const EdgeInsets* capsGiven, double alpha) {
  if (r.isEmpty() || image.pixelWidth() <= 0 || image.pixelHeight() <= 0 || alpha <= 0) return;
  cairo_surface_t* s = surfaceFor(image);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) return;
  double pw = image.pixelWidth(), ph = image.pixelHeight(), k = image.scale() > 0 ? image.scale() : 1;
  bool resizable = capsGiven || image.isResizable();
  // Caps passed in replace the image's own and make any image resizable.
  const EdgeInsets& caps = capsGiven ? *capsGiven : image.capInsets();
  if (!resizable || (caps.left + caps.right <= 0 && caps.top + caps.bottom <= 0)) {
    drawPart(s, Rect(0, 0, pw, ph), r, alpha);
    return;
  }
  // Source columns and rows in pixels, destination ones in points; caps
  // that do not fit the destination shrink in proportion.
  double l = std::clamp(caps.left, 0.0, pw / k), rt = std::clamp(caps.right, 0.0, pw / k - l);
  double t = std::clamp(caps.top, 0.0, ph / k), b = std::clamp(caps.bottom, 0.0, ph / k - t);
  // Caps of 10 and 10 in a width of 15 give 0.75, so each is drawn 7.5 wide and the middle has no
  // width; drawPart skips such empty parts.
  double fx = l + rt > r.width() ? r.width() / (l + rt) : 1;
  double fy = t + b > r.height() ? r.height() / (t + b) : 1;
  double sx[4] = {0, l * k, pw - rt * k, pw};
  double sy[4] = {0, t * k, ph - b * k, ph};
  double dx[4] = {r.minX(), r.minX() + l * fx, r.maxX() - rt * fx, r.maxX()};
  double dy[4] = {r.minY(), r.minY() + t * fy, r.maxY() - b * fy, r.maxY()};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      drawPart(s, Rect(sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]),
               Rect(dx[col], dy[row], dx[col + 1] - dx[col], dy[row + 1] - dy[row]), alpha);
    }
  }
}

void Painter::drawImageInMode(const Image& image, Rect r, ContentMode mode) {
  Size s = image.size();
  // A resizable image always fills the rectangle, whatever the mode, since its caps handle the
  // stretching.
  if (image.isResizable() || s.width <= 0 || s.height <= 0 || mode == ContentMode::ScaleToFill) {
    drawImage(image, r);
    return;
  }
  Rect dst;
  switch (mode) {
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
      // An image of 100 by 50 in a square of 60 is drawn 60 by 30 to fit and 120 by 60 to fill.
      // The latter reaches past r, and nothing here clips it.
      double fit = std::min(r.width() / s.width, r.height() / s.height);
      double fill = std::max(r.width() / s.width, r.height() / s.height);
      double f = mode == ContentMode::ScaleAspectFit ? fit : fill;
      Size d{s.width * f, s.height * f};
      dst = Rect(r.midX() - d.width / 2, r.midY() - d.height / 2, d.width, d.height);
      break;
    }
    case ContentMode::Center:
      dst = Rect(r.midX() - s.width / 2, r.midY() - s.height / 2, s.width, s.height);
      break;
    case ContentMode::Top:
      dst = Rect(r.midX() - s.width / 2, r.minY(), s.width, s.height);
      break;
    case ContentMode::Left:
      dst = Rect(r.minX(), r.midY() - s.height / 2, s.width, s.height);
      break;
    default:
      dst = r;
  }
  drawImage(image, dst);
}

namespace {

// How far an oblique leans: the horizontal shift per point of height above
// the baseline (a synthetic oblique of about 12 degrees, as the single
// family here has no italic face of its own).
constexpr double kObliqueSlant = 0.21;

}  // namespace

void Painter::drawTextLine(std::u16string_view shown, const Font& font, Color color, double x,
                           double top, double lineHeight, double width, double strokeWidth,
                           Color strokeColor) {
  // The sign of strokeWidth picks the style: positive draws the outline alone, negative fills and
  // outlines, zero only fills.
  const bool fills = strokeWidth <= 0 && color.alpha > 0;
  const double outline = std::abs(strokeWidth) / 100 * font.pointSize;
  const bool strokes = outline > 0 && strokeColor.alpha > 0;
  if (shown.empty() || (!fills && !strokes)) return;
  std::string utf8 = toUtf8(std::u16string(shown));
  std::lock_guard<std::mutex> lock(pangoMutex());
  FontDescription d = fontDescription(font);
  pango_layout_set_font_description(layout_, d.get());
  pango_layout_set_text(layout_, utf8.data(), static_cast<int>(utf8.size()));
  // The layout takes up the context's current settings before its extents are read.
  pango_cairo_update_layout(cr_, layout_);
  PangoRectangle logical;
  pango_layout_get_extents(layout_, nullptr, &logical);
  double w = static_cast<double>(logical.width) / PANGO_SCALE;
  double h = static_cast<double>(logical.height) / PANGO_SCALE;
  cairo_save(cr_);
  cairo_translate(cr_, x, top + (lineHeight - h) / 2);
  // A line wider than the measured width is squeezed to it, with a quarter point of tolerance; a
  // narrower one is never stretched. A width of 0 turns this off.
  if (width > 0 && w > width + 0.25) cairo_scale(cr_, width / w, 1);
  if (font.italic) {
    // Slanted about the baseline: the glyphs' feet stay where they stand.
    const double baseline = static_cast<double>(pango_layout_get_baseline(layout_)) / PANGO_SCALE;
    cairo_matrix_t shear;
    // Gives x - 0.21 * (y - baseline): a point 10 above the baseline moves 2.1 to the right, one
    // on it stays.
    cairo_matrix_init(&shear, 1, 0, -kObliqueSlant, 1, kObliqueSlant * baseline, 0);
    cairo_transform(cr_, &shear);
  }
  cairo_move_to(cr_, 0, 0);
  // The squeeze and the slant changed the transform, so the layout is updated again before
  // drawing.
  pango_cairo_update_layout(cr_, layout_);
  if (fills) {
    setColor(color);
    pango_cairo_show_layout(cr_, layout_);
  }
  // The outline comes after the fill and starts at the same origin, so it lies exactly over the
  // glyphs' edges.
  if (strokes) {
    cairo_move_to(cr_, 0, 0);
    pango_cairo_layout_path(cr_, layout_);
    setColor(strokeColor);
    cairo_set_line_width(cr_, outline);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr_);
  }
  cairo_restore(cr_);
}

// Answers the height of all the lines, even where they run past r, since nothing is clipped.
// drawTextLine takes the pango mutex for each line, so this must not be called with it held.
double Painter::drawText(std::u16string_view text, const Font& font, Color color, Rect r,
                         TextAlignment alignment, LineBreakMode mode, int maxLines, bool centre) {
  const TextMeasurer& m = measurer();
  double lh = m.lineHeight(font);
  auto lines = m.layout(text, font, r.width(), mode, maxLines);
  double height = lh * static_cast<double>(lines.size());
  // Text taller than r starts above its top edge when centred.
  double top = centre ? r.minY() + (r.height() - height) / 2 : r.minY();
  for (size_t i = 0; i < lines.size(); ++i) {
    const TextLine& line = lines[i];
    double x = r.minX();
    if (alignment == TextAlignment::Center) x += (r.width() - line.width) / 2;
    if (alignment == TextAlignment::Right) x += r.width() - line.width;
    // Passing the measured width lets drawTextLine hold the drawn line to the width that placed
    // it.
    drawTextLine(line.shown, font, color, x, top + lh * static_cast<double>(i), lh, line.width);
  }
  return height;
}

}  // namespace render
