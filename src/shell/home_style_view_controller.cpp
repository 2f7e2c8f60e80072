/*
 * Lets the user page between two preview pictures and stores the page in view as the home's style.
 * Swipes and arrow taps both move the one scroll view; its scroll callback turns the offset into
 * homeStyle and shows the arrow that still leads somewhere. The confirm button saves homeStyle,
 * posts a notification and goes back to the root page.
 */
#include "shell/home_style_view_controller.h"

#include <cmath>

#include "platform/notification_center.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/user_defaults.h"
#include "shell/shell_texts.h"

namespace {

using platform::ui::Rect;

constexpr const char* kHomeStyleKey = "HomeStyleType";
constexpr double kTopPoints = 10;
constexpr double kArrowPoints = 36;

// Picks the arrow height in viewDidLoad: on other screens the arrows are lifted by
// kArrowLiftPoints.
bool isTallPhone() {
  return platform::ui::Device::current().model.find("iPad") == std::string::npos &&
         platform::ui::Screen::height() == 568;
}

}  // namespace

HomeStyleViewController::~HomeStyleViewController() {
  // The scroll view holds a bare pointer to this page and may outlive it through another owner, so
  // the pointer is cleared here.
  if (scroll_) scroll_->scrollDelegate = nullptr;
}

void HomeStyleViewController::viewDidLoad() {
  QZViewController::viewDidLoad();
  const double width = platform::ui::Screen::width();
  // Centres the preview: on a width of 320 it starts at 43.5, the left arrow at 43.5 - 36 - 4 =
  // 3.5 and the right one at 43.5 + 233 + 4 = 280.5.
  const double left = (width - kPreviewWidthPoints) / 2;
  scroll_ = std::make_shared<platform::ui::ScrollView>(Rect(left, kTopPoints, kPreviewWidthPoints, kPreviewHeightPoints));
  scroll_->setContentSize({2 * kPreviewWidthPoints, kPreviewHeightPoints});
  scroll_->pagingEnabled = true;
  scroll_->showsHorizontalScrollIndicator = false;
  scroll_->scrollDelegate = this;
  for (int style = 0; style < 2; ++style) {
    auto preview = std::make_shared<platform::ui::ImageView>();
    preview->setFrame(Rect(style * kPreviewWidthPoints, 0, kPreviewWidthPoints, kPreviewHeightPoints));
    preview->image = platform::ui::Image::pictureNamed(style == 0 ? "bg_homestyle1.png" : "bg_homestyle2.png",
                                                        {kPreviewWidthPoints, kPreviewHeightPoints});
    scroll_->addSubview(preview);
  }
  view()->addSubview(scroll_);
  homeScroll = scroll_;

  double arrowY = kTopPoints + (kPreviewHeightPoints - kArrowPoints) / 2;
  std::weak_ptr<ViewController> weak = weak_from_this();
  // The builder captures by reference because it runs only inside this method; the tap handler
  // outlives it and so copies the weak pointer and the direction.
  auto arrow = [&](bool toLeft) {
    auto b = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::Custom);
    b->setFrame(Rect(toLeft ? left - kArrowPoints - 4 : left + kPreviewWidthPoints + 4, arrowY, kArrowPoints,
                     kArrowPoints));
    b->setTitle(toLeft ? "<" : ">");
    b->setTitleColor(platform::ui::Color::darkGray());
    b->accessibilityLabel = shell::localizedText(toLeft ? "portal_home_style_previous" : "portal_home_style_next");
    b->addTarget(
        [weak, toLeft](platform::ui::Control&) {
          auto self = std::static_pointer_cast<HomeStyleViewController>(weak.lock());
          if (!self) return;
          // The tap only moves the scroll view; homeStyle and the arrows change in
          // scrollViewDidScroll.
          self->scroll_->setContentOffset({toLeft ? 0 : kPreviewWidthPoints, 0}, true);
        },
        platform::ui::kTouchUpInside, this);
    view()->addSubview(b);
    return b;
  };
  leftIndicateBtn = arrow(true);
  rightIndicateBtn = arrow(false);
  leftIndicateBtn->hidden = true;
  if (!isTallPhone()) {
    for (const auto& b : {leftIndicateBtn, rightIndicateBtn}) {
      Rect f = b->frame();
      f.origin.y -= kArrowLiftPoints;
      b->setFrame(f);
    }
  }
  confirmButton = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::System);
  confirmButton->setFrame(Rect((width - 160) / 2, kTopPoints + kPreviewHeightPoints + 12, 160, 40));
  confirmButton->setTitle(shell::localizedText("portal_home_style_confirm"));
  confirmButton->addTarget(
      [weak](platform::ui::Control&) {
        if (auto self = std::static_pointer_cast<HomeStyleViewController>(weak.lock())) self->selectHomeStyle();
      },
      platform::ui::kTouchUpInside, this);
  view()->addSubview(confirmButton);
  QZViewController::setTitle("首页样式");
  SDKViewController::setTitle("首页样式");
}

void HomeStyleViewController::scrollViewDidScroll(platform::ui::ScrollView& sv) {
  const double w = sv.bounds().width();
  if (w <= 0) return;
  // Rounding down switches the style only when the second page is fully reached: with a width of
  // 233, offset 232 still gives 0 and 233 gives 1.
  homeStyle = static_cast<int>(std::floor(sv.contentOffset().x / w));
  if (homeStyle == 0) {
    leftIndicateBtn->hidden = true;
    rightIndicateBtn->hidden = false;
  } else if (homeStyle == 1) {
    leftIndicateBtn->hidden = false;
    rightIndicateBtn->hidden = true;
  }
}

void HomeStyleViewController::selectHomeStyle() {
  platform::UserDefaults& defaults = platform::UserDefaults::standard();
  // The choice is stored before the notification goes out, so that an observer reading the key
  // finds the new value.
  defaults.setInteger(kHomeStyleKey, homeStyle);
  defaults.synchronize();
  platform::NotificationCenter::defaultCenter().post("HomeStyleSwitch");
  if (auto* nav = navigationController()) nav->popToRootViewControllerAnimated(true);
}
