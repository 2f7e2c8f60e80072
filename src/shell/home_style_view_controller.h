// The page on which the user picks the home's look from two preview
// pictures, paged side by side; the choice is stored under "HomeStyleType"
// and the page returns to the root.
#pragma once

#include <memory>

#include "platform/ui/button.h"
#include "platform/ui/scroll_view.h"
#include "shell/qz_view_controller.h"

class HomeStyleViewController : public QZViewController, public platform::ui::ScrollViewDelegate {
 public:
  static constexpr double kPreviewWidthPoints = 233;
  static constexpr double kPreviewHeightPoints = 411;
  static constexpr double kArrowLiftPoints = 88;

  HomeStyleViewController(const std::string& url, const shell::Query& query) : QZViewController(url, query) {}
  ~HomeStyleViewController() override;
  void viewDidLoad() override;

  void scrollViewDidScroll(platform::ui::ScrollView& sv) override;
  void selectHomeStyle();

  std::weak_ptr<platform::ui::ScrollView> homeScroll;
  int homeStyle = 0;
  std::shared_ptr<platform::ui::Button> leftIndicateBtn;
  std::shared_ptr<platform::ui::Button> rightIndicateBtn;
  std::shared_ptr<platform::ui::Button> confirmButton;

 private:
  std::shared_ptr<platform::ui::ScrollView> scroll_;
};
