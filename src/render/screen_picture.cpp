#include "render/screen_picture.h"

#include <cairo.h>

#include <cmath>

#include "platform/atomic_file.h"
#include "platform/ui/application.h"
#include "platform/ui/window.h"
#include "render/fonts.h"
#include "render/pango_text_measurer.h"
#include "render/view_renderer.h"

namespace render {

using namespace platform::ui;

ImagePtr drawWindow(Window& window, const PictureOptions& options) {
  double scale = options.scale > 0 ? options.scale : 1;
  window.layoutIfNeeded();
  Size size = window.bounds().size;
  int w = std::max(1, static_cast<int>(std::lround(size.width * scale)));
  int h = std::max(1, static_cast<int>(std::lround(size.height * scale)));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, scale, scale);
  {
    ViewRenderer renderer(cr, window);
    // A screen that hid the status bar (a full-screen picture) shows without it.
    renderer.drawWindow(options.statusBar && !Application::shared().statusBarHidden);
  }
  cairo_destroy(cr);
  ImagePtr image = imageFromSurface(surface, scale);
  cairo_surface_destroy(surface);
  return image;
}

bool writeWindowPicture(Window& window, const std::filesystem::path& path, std::string* error,
                        const PictureOptions& options) {
  auto fail = [error](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  ImagePtr image = drawWindow(window, options);
  if (!image) return fail("cannot make a picture of the window");
  auto png = image->pngData();
  if (!png) return fail("cannot encode the picture as PNG");
  // A picture may show private messages: readable by its owner only.
  if (!platform::writeFileAtomically(path, *png)) return fail("cannot write " + path.string());
  return true;
}

bool installPangoTextMeasurer() {
  if (!fontFamilyInstalled()) return false;
  TextMeasurer::setCurrent(std::make_shared<PangoTextMeasurer>());
  return true;
}

}  // namespace render
