// Drawing primitives over one cairo context in points: colours, rounded
// rectangles, images (whole, by content mode, or stretched between their
// caps) and text lines as the text measurer laid them out.
#pragma once


#include <map>
#include <string_view>
#include <type_traits>

#include "platform/ui/font.h"
#include "platform/ui/geometry.h"
#include "platform/ui/image.h"
#include "platform/ui/text_measurer.h"
#include "platform/ui/view.h"
#include "render/graphics_library.h"

namespace render {

class Painter {
 public:
  // Draws on `cr`, whose user space is in points.
  explicit Painter(cairo_t* cr);
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  cairo_t* cr() const { return cr_; }
  // The measurer in use when the painter was made, held for the whole
  // picture so every text of it is measured alike.
  const platform::ui::TextMeasurer& measurer() const { return deref(measurer_); }

  void setColor(platform::ui::Color c);
  // Only the named corners (platform::ui::RectCorner) are rounded.
  void roundedRectPath(platform::ui::Rect r, double radius, unsigned corners = platform::ui::kRectCornerAll);
  void fillRect(platform::ui::Rect r, platform::ui::Color c, double radius = 0,
                unsigned corners = platform::ui::kRectCornerAll);
  void strokeRect(platform::ui::Rect r, platform::ui::Color c, double width, double radius = 0,
                  unsigned corners = platform::ui::kRectCornerAll);
  // A line one device pixel thick along the bottom (or top) edge of `r`.
  void hairline(double x0, double x1, double y, platform::ui::Color c);

  // The image scaled into the rectangle; a resizable image keeps its caps
  // and stretches its middle. `caps` (in points) overrides the image's own.
  void drawImage(const platform::ui::Image& image, platform::ui::Rect r,
                 const platform::ui::EdgeInsets* caps = nullptr, double alpha = 1);
  // The image placed in the rectangle the way an image view's content mode
  // places it.
  void drawImageInMode(const platform::ui::Image& image, platform::ui::Rect r,
                       platform::ui::ContentMode mode);

  // One laid-out line: the left edge at x, the line box from `top` and
  // `lineHeight` high. A font that draws the line wider than `width` (what
  // the measurer made of it) is squeezed to it, so text never runs past the
  // place the layout gave it.
  // A stroke (`strokeWidth` a percentage of the point size, as text
  // attributes give it) outlines the glyphs in `strokeColor`: alone when
  // positive, over the filled letters when negative. An italic font slants
  // the glyphs about the baseline.
  void drawTextLine(std::u16string_view shown, const platform::ui::Font& font,
                    platform::ui::Color color, double x, double top, double lineHeight,
                    double width, double strokeWidth = 0,
                    platform::ui::Color strokeColor = platform::ui::Color::black());
  // A text laid out by the measurer within `r` (wrapped to its width, at
  // most maxLines lines, aligned, centred vertically when `centre`).
  // Answers the height used.
  double drawText(std::u16string_view text, const platform::ui::Font& font,
                  platform::ui::Color color, platform::ui::Rect r,
                  platform::ui::TextAlignment alignment, platform::ui::LineBreakMode mode,
                  int maxLines, bool centre);

 private:
  cairo_surface_t* surfaceFor(const platform::ui::Image& image);
  void drawPart(cairo_surface_t* s, platform::ui::Rect src, platform::ui::Rect dst, double alpha);

  // What TextMeasurer::current() hands out: a reference, or a handle that
  // shares ownership of the measurer.
  using MeasurerHandle = std::remove_cvref_t<decltype(platform::ui::TextMeasurer::current())>;
  template <class H>
  static const platform::ui::TextMeasurer& deref(const H& h) {
    if constexpr (std::is_base_of_v<platform::ui::TextMeasurer, H>) {
      return h;
    } else {
      return *h;
    }
  }

  cairo_t* cr_;
  std::conditional_t<std::is_base_of_v<platform::ui::TextMeasurer, MeasurerHandle>,
                     const platform::ui::TextMeasurer&, MeasurerHandle>
      measurer_;
  PangoLayout* layout_ = nullptr;
  // Converted bitmaps, for the images drawn more than once in a picture.
  std::map<const platform::ui::Image*, cairo_surface_t*> surfaces_;
};

// Straight-alpha RGBA to cairo's premultiplied native-endian ARGB, and back.
cairo_surface_t* surfaceFromImage(const platform::ui::Image& image);
platform::ui::ImagePtr imageFromSurface(cairo_surface_t* surface, double scale);

}  // namespace render
