/*
 * Builds a page with a centred picture and a caption under it, and shows an alert when the device
 * is shaken. Layout happens once the view loads, from the bounds it has then; shakes are asked for
 * only once the page has appeared, and other motions are dropped before the alert.
 */
#include "hybrid/plugins/motion_view_controller.h"

#include "platform/ui/alert_view.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

MotionViewController::MotionViewController() { setTitle("摇一摇"); }

void MotionViewController::viewDidLoad() {
  using platform::ui::Rect;
  view()->backgroundColor = platform::ui::Color::rgb255(244, 246, 249);
  const auto b = view()->bounds();
  // The picture's centre sits 50 above the view's middle: in a view 600 high its top is 300 - 50 -
  // 100 = 150, and the label starts at 400.
  auto image = std::make_shared<platform::ui::ImageView>(Rect(b.width() / 2 - 100, b.height() / 2 - 50 - 100, 200, 200));
  image->image = platform::ui::Image::pictureNamed("vcicon_motion", {200, 200});
  image->accessibilityLabel = "vcicon_motion";
  view()->addSubview(image);
  auto label = std::make_shared<platform::ui::Label>(Rect(0, image->frame().maxY() + 50, b.width(), 21));
  label->text = "手机摇一摇，摇你所摇";
  label->textColor = platform::ui::Color::rgb255(38, 82, 144);
  label->textAlignment = platform::ui::TextAlignment::Center;
  label->backgroundColor = platform::ui::Color::clear();
  label->font = platform::ui::Font::systemFont(20);
  view()->addSubview(label);
}

void MotionViewController::viewDidAppear(bool animated) {
  ViewController::viewDidAppear(animated);
  platform::ui::MotionEvents::becomeFirstResponder(*this);
}

void MotionViewController::motionEndedWithEvent(platform::ui::EventSubtype motion, const platform::ui::Event&) {
  if (motion == platform::ui::EventSubtype::MotionShake) motionEnded();
}

void MotionViewController::motionEnded() {
  platform::ui::AlertView::make("提示", "这是一个摇一摇消息", nullptr, "确定")->show();
}
