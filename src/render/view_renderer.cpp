#include "render/view_renderer.h"

#include <algorithm>

#include "platform/ui/bars.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/window.h"
#include "render/display_list_replay.h"

namespace render {

using namespace platform::ui;

ViewRenderer::ViewRenderer(cairo_t* cr, Window& window) : cr_(cr), window_(window), painter_(cr) {
  findBars(window.rootViewController());
}

// The bars hold no views for their items; the controllers that own them
// know the items, so each bar is mapped to its controller once.
void ViewRenderer::findBars(ViewController* vc) {
  if (!vc) return;
  if (auto* nav = dynamic_cast<NavigationController*>(vc)) {
    nav_bars_[&nav->navigationBar()] = nav;
    for (auto& child : nav->viewControllers()) findBars(child.get());
  }
  if (auto* tabs = dynamic_cast<TabBarController*>(vc)) {
    tab_bars_[&tabs->tabBar()] = tabs;
    for (auto& child : tabs->viewControllers()) findBars(child.get());
  }
  for (auto& child : vc->childViewControllers()) findBars(child.get());
  findBars(vc->presentedViewController());
}

void ViewRenderer::drawWindow(bool statusBar) {
  // What no screen covers shows as black, as on the device.
  painter_.fillRect(window_.bounds(), Color::black());
  drawView(window_, Point{});
  if (statusBar) drawStatusBar();
  drawKeyboard();
  drawMenu();
  drawPanels();
}

void ViewRenderer::drawView(View& v, Point origin) {
  if (v.hidden || v.alpha < 0.01) return;
  Rect local(0, 0, v.frame().width(), v.frame().height());
  cairo_save(cr_);
  cairo_translate(cr_, origin.x, origin.y);
  applyViewTransform(cr_, v);
  bool group = v.alpha < 0.999;
  if (group) cairo_push_group(cr_);
  // A masked view is drawn whole into a group of its own, then painted
  // through the mask picture.
  const LayerMask mask = v.currentMask();
  if (mask) cairo_push_group(cr_);

  auto nav = nav_bars_.find(&v);
  auto tabs = tab_bars_.find(&v);
  if (nav != nav_bars_.end()) {
    drawNavigationBar(v, *nav->second);
  } else if (tabs != tab_bars_.end()) {
    drawTabBar(v, *tabs->second);
  } else if (dynamic_cast<Toolbar*>(&v)) {
    drawToolbar(v);
  } else {
    painter_.fillRect(local, v.backgroundColor, v.cornerRadius, v.maskedCorners);
  }

  // A view's own drawing stays inside its bounds; its subviews only when it
  // clips them.
  cairo_save(cr_);
  painter_.roundedRectPath(local, v.clipsToBounds ? v.cornerRadius : 0, v.maskedCorners);
  cairo_clip(cr_);
  Rect b = v.bounds();
  cairo_translate(cr_, -b.minX(), -b.minY());
  drawContent(v, b);
  if (!v.clipsToBounds) {
    cairo_restore(cr_);
    cairo_save(cr_);
    cairo_translate(cr_, -b.minX(), -b.minY());
  }
  double x1, y1, x2, y2;
  cairo_clip_extents(cr_, &x1, &y1, &x2, &y2);
  if (x2 > x1 && y2 > y1) {
    for (auto& sub : std::vector<ViewPtr>(v.subviews())) drawView(*sub);
  }
  drawContentAfter(v, b);
  cairo_restore(cr_);

  if (v.borderWidth > 0) painter_.strokeRect(local, v.borderColor, v.borderWidth, v.cornerRadius, v.maskedCorners);
  if (mask) {
    cairo_pop_group_to_source(cr_);
    paintThroughMask(mask);
  }
  if (group) {
    cairo_pop_group_to_source(cr_);
    cairo_paint_with_alpha(cr_, v.alpha);
  }
  cairo_restore(cr_);
}

// Paints the current source where the mask's picture, stretched over its
// frame, is opaque; outside the frame nothing.
void ViewRenderer::paintThroughMask(const LayerMask& mask) {
  const Image& picture = *mask.contents;
  const Rect f = mask.frame;
  if (f.isEmpty() || picture.pixelWidth() < 1 || picture.pixelHeight() < 1) return;
  cairo_surface_t* s = surfaceFromImage(picture);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(s);
  cairo_matrix_t m;
  cairo_matrix_init(&m, picture.pixelWidth() / f.width(), 0, 0, picture.pixelHeight() / f.height(), 0, 0);
  cairo_matrix_translate(&m, -f.minX(), -f.minY());
  cairo_pattern_set_matrix(pattern, &m);
  // Padded and clipped to the frame, so that its edges stay sharp.
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
  cairo_save(cr_);
  cairo_rectangle(cr_, f.minX(), f.minY(), f.width(), f.height());
  cairo_clip(cr_);
  cairo_mask(cr_, pattern);
  cairo_restore(cr_);
  cairo_pattern_destroy(pattern);
  cairo_surface_destroy(s);
}

}  // namespace render
