#include "render/screen_picture.h"

#include <cmath>
#include <memory>

#include "platform/atomic_file.h"
#include "platform/ui/application.h"
#include "platform/ui/view_image.h"
#include "platform/ui/window.h"
#include "render/fonts.h"
#include "render/pango_text_measurer.h"
#include "render/view_renderer.h"
#include "render/graphics_library.h"

namespace render {

using namespace platform::ui;

namespace {

// An image surface for `size` points at `scale` pixels a point (at least one
// pixel each way); null when cairo cannot make it.
cairo_surface_t* newPictureSurface(Size size, double scale) {
  const int w = std::max(1, static_cast<int>(std::lround(size.width * scale)));
  const int h = std::max(1, static_cast<int>(std::lround(size.height * scale)));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  return surface;
}

}  // namespace

ImagePtr drawWindow(Window& window, const PictureOptions& options) {
  double scale = options.scale > 0 ? options.scale : 1;
  if (!graphicsLibraries().loaded()) return nullptr;
  window.layoutIfNeeded();
  cairo_surface_t* surface = newPictureSurface(window.bounds().size, scale);
  if (!surface) return nullptr;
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
  if (std::string why; !graphicsLibraries().loaded(&why)) return fail(why);
  ImagePtr image = drawWindow(window, options);
  if (!image) return fail("cannot make a picture of the window");
  auto png = image->pngData();
  if (!png) return fail("cannot encode the picture as PNG");
  // A picture may show private messages: readable by its owner only.
  if (!platform::writeFileAtomically(path, *png)) return fail("cannot write " + path.string());
  return true;
}

ImagePtr drawViewImage(const View& constView, double scale) {
  // Drawing reads the tree; the renderer's walk takes it by reference.
  View& view = const_cast<View&>(constView);
  if (scale <= 0) scale = 1;
  const Size size = view.bounds().size;
  if (size.width < 1 || size.height < 1 || !graphicsLibraries().loaded()) return nullptr;
  cairo_surface_t* surface = newPictureSurface(size, scale);
  if (!surface) return nullptr;
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, scale, scale);
  {
    // The bars of the view's window draw as they show; a view outside any
    // window draws in one of its own, which holds nothing else.
    Window* window = view.window();
    std::unique_ptr<Window> lone;
    if (!window) {
      lone = std::make_unique<Window>();
      window = lone.get();
    }
    ViewRenderer renderer(cr, *window);
    renderer.drawView(view, Point{0, 0});
  }
  cairo_destroy(cr);
  ImagePtr image = imageFromSurface(surface, scale);
  cairo_surface_destroy(surface);
  return image;
}

void installViewImageRenderer() {
  setViewImageRenderer([](const View& view) { return drawViewImage(view, 1); });
}

bool installPangoTextMeasurer() {
  if (!graphicsLibraries().loaded() || !fontFamilyInstalled()) return false;
  TextMeasurer::setCurrent(std::make_shared<PangoTextMeasurer>());
  return true;
}

}  // namespace render
