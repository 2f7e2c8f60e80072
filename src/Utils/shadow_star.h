// A loading overlay under the navigation bar: a dark box with a star that
// fills step by step (every 0.05 seconds, 37 steps a cycle) and a text. The
// class keeps one overlay at a time.
#pragma once

#include <memory>
#include <string>

#include "platform/run_loop.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

class ShadowStar {
 public:
  static constexpr double kStepSeconds = 0.05;
  static constexpr double kStarHeightPoints = 37;
  static constexpr double kTopPoints = 44;

  ~ShadowStar();
  // Removes the overlay shown before, then shows a new one over the view.
  static std::shared_ptr<ShadowStar> activityViewForViewWithLabel(platform::ui::View& view, const std::string& text);
  static void removeActivityView();
  static std::shared_ptr<ShadowStar> current();
  // The clipping height all overlays share.
  static double sharedHeight();

  void hide();
  void loadUIWithAddViewText(platform::ui::View& view, const std::string& text);
  void changeUI();

  std::shared_ptr<platform::ui::Button> btn;
  std::shared_ptr<platform::ui::ImageView> star_w;
  std::shared_ptr<platform::ui::ImageView> star_h;
  platform::ui::ImagePtr star_w_image;
  std::shared_ptr<platform::ui::View> v;
  std::shared_ptr<platform::Timer> run;
  std::shared_ptr<platform::ui::Label> lblText;
};
