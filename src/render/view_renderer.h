// The walk over the view tree behind the screen pictures, and the pieces
// that draw what the views do not hold themselves: each kind of view's own
// content, the bars (their items live in the controllers), and the panels
// shown over the window.
#pragma once

#include <map>

#include "platform/ui/view.h"
#include "render/painting.h"

namespace platform::ui {
class NavigationController;
class TabBarController;
class ViewController;
class Window;
}  // namespace platform::ui

namespace render {

class ViewRenderer {
 public:
  ViewRenderer(cairo_t* cr, platform::ui::Window& window);

  // The window's tree, then what shows over it.
  void drawWindow(bool statusBar);
  // One view and its subtree with its top-left corner at `origin` (in the
  // coordinates of the current drawing).
  void drawView(platform::ui::View& v, platform::ui::Point origin);
  // Where the view shows: its frame moved by its motion effects.
  void drawView(platform::ui::View& v) { drawView(v, v.presentationFrame().origin); }

  Painter& painter() { return painter_; }

 private:
  void findBars(platform::ui::ViewController* vc);
  // The view's own drawing inside its bounds (in bounds coordinates),
  // before its subviews; `after` runs once they are drawn.
  void drawContent(platform::ui::View& v, platform::ui::Rect bounds);
  void drawContentAfter(platform::ui::View& v, platform::ui::Rect bounds);
  void paintThroughMask(const platform::ui::LayerMask& mask);

  // Bars (bar_painting.cpp).
  void drawNavigationBar(platform::ui::View& bar, platform::ui::NavigationController& nav);
  void drawTabBar(platform::ui::View& bar, platform::ui::TabBarController& tabs);
  void drawToolbar(platform::ui::View& bar);
  void drawStatusBar();

  // What shows over the window (overlay_painting.cpp).
  void drawKeyboard();
  void drawPanels();
  void drawMenu();

  cairo_t* cr_;
  platform::ui::Window& window_;
  Painter painter_;
  std::map<const platform::ui::View*, platform::ui::NavigationController*> nav_bars_;
  std::map<const platform::ui::View*, platform::ui::TabBarController*> tab_bars_;
};

}  // namespace render
