#include "office/service_menu_views.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_measurer.h"

namespace {
using platform::ui::Rect;
const platform::ui::Color kMenuTextColor = platform::ui::Color::rgb255(75, 75, 75);
}  // namespace

std::string ServiceMenuInfo::description() const {
  return "msgcode:" + msgcode + " type:" + std::to_string(type) + " name:" + name + " url:" + url;
}

ServiceToolbar::ServiceToolbar(std::vector<MenuItem> menuItems, std::function<void(int)> block)
    : platform::ui::View(Rect(0, 0, platform::ui::Screen::width(), kHeightPoints)),
      items(std::move(menuItems)),
      actionBlock(std::move(block)) {
  auto bg = std::make_shared<platform::ui::ImageView>(bounds());
  bg->image = platform::ui::Image::pictureNamed("toolbarbg_service_menu");
  addSubview(bg);
  const size_t n = items.size();
  if (n == 0) return;
  const double w = bounds().size.width / static_cast<double>(n);
  for (size_t i = 0; i < n; ++i) {
    auto button = std::make_shared<CYButton>(Rect(static_cast<double>(i) * w, 0, w, kHeightPoints));
    button->tag = static_cast<int>(i);
    button->setTitleColorForState(kMenuTextColor, platform::ui::kStateNormal);
    button->setFont(platform::ui::Font::systemFont(15));
    auto icon = platform::ui::Image::pictureNamed("service_menu_icon");
    if (items[i].showIcon && icon && !icon->isPlaceholder) {
      button->setIconImageTitle(icon, items[i].title);
    } else if (items[i].showIcon) {
      button->setTitleForState("≡ " + items[i].title, platform::ui::kStateNormal);  // no artwork: a drawn mark
    } else {
      button->setTitleForState(items[i].title, platform::ui::kStateNormal);
    }
    button->accessibilityLabel = items[i].title;
    const int tag = static_cast<int>(i);
    button->addTarget([this, tag](platform::ui::Control&) { buttonClicked(tag); }, platform::ui::kTouchUpInside);
    addSubview(button);
    buttons.push_back(button);
    if (i > 0) {
      auto line = std::make_shared<platform::ui::ImageView>(Rect(static_cast<double>(i) * w, 15, 1, 15));
      line->image = platform::ui::Image::pictureNamed("line_vertical");
      addSubview(line);
      separators.push_back(line);
    }
  }
}

PopView::PopView(std::vector<std::string> titles, std::function<void(int)> block)
    : items(std::move(titles)), actionBlock(std::move(block)) {
  double widest = 0;
  auto measurer = platform::ui::TextMeasurer::current();
  for (const std::string& t : items) {
    widest = std::max(widest, measurer->sizeOfLine(t, platform::ui::Font::systemFont(16)).width);
  }
  const double w = widest + 20;
  const double h = static_cast<double>(items.size()) * kRowHeightPoints + kArrowHeightPoints;
  setFrame(Rect(0, 0, w, h));
  backgroundImageView = std::make_shared<platform::ui::ImageView>(bounds());
  addSubview(backgroundImageView);
  for (size_t i = 0; i < items.size(); ++i) {
    const double y = kRowHeightPoints * static_cast<double>(i);
    auto row = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::Custom, Rect(2, y, w - 4, kRowHeightPoints));
    row->tag = static_cast<int>(i);
    row->titleLabel().font = platform::ui::Font::systemFont(15);
    row->setTitleColor(kMenuTextColor);
    row->setTitle(items[i]);
    const int tag = static_cast<int>(i);
    row->addTarget([this, tag](platform::ui::Control&) { buttonClicked(tag); }, platform::ui::kTouchUpInside);
    addSubview(row);
    rows.push_back(row);
    if (i > 0) {
      auto line = std::make_shared<platform::ui::ImageView>(Rect(12, y, w - 4 - 20, 0.5));
      line->image = platform::ui::Image::pictureNamed("line_horizontal");
      addSubview(line);
    }
  }
}

ServiceActionPopView& ServiceActionPopView::sharedInstance() {
  static ServiceActionPopView* shared = new ServiceActionPopView();  // lives for the run
  return *shared;
}

platform::ui::Rect ServiceActionPopView::frameForPopView(platform::ui::Size size) const {
  const double hostWidth = showInView ? showInView->bounds().size.width : platform::ui::Screen::width();
  double x = showAtPoint.x - size.width / 2;
  if (x + size.width > hostWidth - 5) {
    x = hostWidth - size.width - 5;
  } else if (x < 5) {
    x = 5;
  }
  return Rect(x, showAtPoint.y - size.height, size.width, size.height);
}

void ServiceActionPopView::showItemsInViewBelowViewAtPointActionBlock(std::vector<std::string> titles,
                                                                      platform::ui::View* inView,
                                                                      platform::ui::View* below,
                                                                      platform::ui::Point point,
                                                                      std::function<void(int)> block) {
  items = std::move(titles);
  showInView = inView;
  belowView = below;
  showAtPoint = point;
  actionBlock = std::move(block);
  if (!touchView) {
    touchView = std::make_shared<platform::ui::View>(platform::ui::Screen::bounds());
    touchView->backgroundColor = platform::ui::Color::clear();
    touchView->addGestureRecognizer(std::make_shared<platform::ui::TapGestureRecognizer>(
        [](platform::ui::GestureRecognizer&) { ServiceActionPopView::sharedInstance().closePopView(); }));
  }
  if (popView) closePopView();
  popView = std::make_shared<PopView>(items, [](int index) {
    ServiceActionPopView& presenter = ServiceActionPopView::sharedInstance();
    presenter.closePopView();
    if (presenter.actionBlock) presenter.actionBlock(index);
  });
  const Rect frame = frameForPopView(popView->frame().size);
  popView->setFrame(frame);
  // The arrow points at the anchor, kept off the rounded corners.
  popView->arrowX = std::clamp(showAtPoint.x - frame.origin.x, 10.0, std::max(10.0, frame.size.width - 10));
  popView->backgroundImageView->image = backgroundImage(frame.size, popView->arrowX);
  showPopView();
}

platform::ui::ImagePtr ServiceActionPopView::backgroundImage(platform::ui::Size size, double arrowX) {
  const double scale = platform::ui::Screen::scale();
  const int pw = static_cast<int>(std::ceil(size.width * scale));
  const int ph = static_cast<int>(std::ceil(size.height * scale));
  if (pw <= 0 || ph <= 0) return nullptr;
  const double panelBottom = size.height - PopView::kArrowHeightPoints;
  const double r = kCornerRadiusPoints;
  // Inside the rounded panel or the arrow's triangle (a point in points).
  auto inside = [&](double x, double y) {
    if (x >= 0 && x <= size.width && y >= 0 && y <= panelBottom) {
      const double cx = std::clamp(x, r, size.width - r), cy = std::clamp(y, r, panelBottom - r);
      return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
    }
    // The arrow: (a - 5, h - 10.5), (a, h - 5), (a + 5, h - 10.5).
    const double top = size.height - 10.5, tip = size.height - 5;
    if (y < top || y > tip) return false;
    const double half = 5 * (tip - y) / (tip - top);
    return std::abs(x - arrowX) <= half;
  };
  std::vector<uint8_t> rgba(static_cast<size_t>(pw) * static_cast<size_t>(ph) * 4, 0);
  std::vector<uint8_t> mask(static_cast<size_t>(pw) * static_cast<size_t>(ph), 0);
  for (int y = 0; y < ph; ++y) {
    for (int x = 0; x < pw; ++x) {
      mask[static_cast<size_t>(y) * pw + x] = inside((x + 0.5) / scale, (y + 0.5) / scale) ? 1 : 0;
    }
  }
  auto in = [&](int x, int y) { return x >= 0 && y >= 0 && x < pw && y < ph && mask[static_cast<size_t>(y) * pw + x]; };
  const platform::ui::Color line = platform::ui::Color::rgb255(213, 213, 215);
  for (int y = 0; y < ph; ++y) {
    for (int x = 0; x < pw; ++x) {
      if (!in(x, y)) continue;
      // The outline: the inside pixels at the edge of the figure.
      const bool edge = !in(x - 1, y) || !in(x + 1, y) || !in(x, y - 1) || !in(x, y + 1);
      const platform::ui::Color c = edge ? line : platform::ui::Color::white();
      uint8_t* p = &rgba[(static_cast<size_t>(y) * pw + x) * 4];
      p[0] = static_cast<uint8_t>(std::lround(c.red * 255));
      p[1] = static_cast<uint8_t>(std::lround(c.green * 255));
      p[2] = static_cast<uint8_t>(std::lround(c.blue * 255));
      p[3] = 255;
    }
  }
  auto image = std::make_shared<platform::ui::Image>(pw, ph, scale, std::move(rgba));
  image->name = "pop_view_background";
  return image;
}

void ServiceActionPopView::showPopView() {
  if (!popView || !showInView) return;
  const Rect target = popView->frame();
  const double drop = target.size.height + 100;
  popView->setFrame(target.offsetBy(0, drop));
  if (belowView && belowView->superview() == showInView) {
    showInView->insertSubviewBelowSubview(touchView, belowView);
    showInView->insertSubviewBelowSubview(popView, belowView);
  } else {
    showInView->addSubview(touchView);
    showInView->addSubview(popView);
  }
  auto& app = platform::ui::Application::shared();
  app.beginIgnoringInteractionEvents();
  std::shared_ptr<PopView> shown = popView;
  platform::ui::animateWithDuration(
      kSlideSeconds, [shown, target] { shown->setFrame(target); },
      [](bool) { platform::ui::Application::shared().endIgnoringInteractionEvents(); });
}

void ServiceActionPopView::closePopView() {
  if (popView) removePopView(popView);
  if (touchView) touchView->removeFromSuperview();
}

void ServiceActionPopView::removePopView(const std::shared_ptr<PopView>& view) {
  if (!view->superview()) return;
  platform::ui::Application::shared().beginIgnoringInteractionEvents();
  const Rect away = view->frame().offsetBy(0, view->frame().size.height + 100);
  platform::ui::animateWithDuration(
      kSlideSeconds, [view, away] { view->setFrame(away); },
      [view](bool) {
        view->removeFromSuperview();
        platform::ui::Application::shared().endIgnoringInteractionEvents();
      });
}

MessageLoadingView::MessageLoadingView() : platform::ui::View(Rect(0, 0, 120, 36)) {
  backgroundView = std::make_shared<platform::ui::View>(bounds());
  backgroundView->backgroundColor = platform::ui::Color::rgb255(0, 0, 0).withAlpha(0.7);
  backgroundView->cornerRadius = 5;
  activityIndicator = std::make_shared<platform::ui::ActivityIndicatorView>();
  activityIndicator->setFrame(Rect(10, 8, 20, 20));
  messageLabel = std::make_shared<platform::ui::Label>(Rect(36, 8, 80, 20));
  messageLabel->text = "正在发送...";
  messageLabel->font = platform::ui::Font::systemFont(14);
  messageLabel->textColor = platform::ui::Color::white();
  addSubview(backgroundView);
  addSubview(activityIndicator);
  addSubview(messageLabel);
  hidden = true;
}

void MessageLoadingView::startLoading() {
  hidden = false;
  activityIndicator->startAnimating();
}

void MessageLoadingView::stopLoading() {
  hidden = true;
  activityIndicator->stopAnimating();
}
