/*
 * Styles a title label in place and fits a screen with an image back button that carries the
 * caller's action, keeping no state of its own.
 */
#include "Utils/oa_tool.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/view_controller.h"

namespace ui = platform::ui;

void OATool::setNavigationTitleLabel(const std::string& title, ui::Label& label) {
  label.text = title;
  label.font = ui::Font{20, true, "Helvetica-Bold", false};
  label.textColor = ui::Color::white();
  label.textAlignment = ui::TextAlignment::Center;
  label.backgroundColor = ui::Color::clear();
  label.shadowColor = ui::Color::black();
  label.shadowOffset = ui::Size{0, 1};
}

void OATool::setNavigationBackButtonMethodSelf(ui::ViewController& screen,
                                               std::function<void()> action) {
  auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
  ui::ImagePtr image = ui::Image::imageNamed("nav_icon_back");
  // The button takes the image's own size; when there is no image it is 0 by 0 but still becomes
  // the bar item.
  const ui::Size size = image ? image->size() : ui::Size{};
  button->setBackgroundImage(image);
  button->setFrame(ui::Rect(0, 0, size.width, size.height));
  button->addTarget(
      [action = std::move(action)](ui::Control&) {
        // Calling an empty std::function would throw.
        if (action) action();
      },
      ui::kTouchUpInside);
  screen.navigationItem().setLeftBarButtonItem(ui::BarButtonItem::withCustomView(button));
}
