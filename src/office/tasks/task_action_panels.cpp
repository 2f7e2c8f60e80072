// The task details page's "更多" pop-up, which fades in and out, and its
// three input panels: a panel slides up from the bottom over a dimming mask
// while the page behind shrinks to 0.88 of its size.
#include "office/tasks/detail_task_view_controller.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text_view.h"
#include "platform/ui/window.h"

namespace {
using platform::ui::Color;
using platform::ui::Rect;

constexpr double kTaskPanelSeconds = 0.35;
constexpr double kTaskPageShrink = 0.88;
}  // namespace

void DetailTaskViewController::clickButtonMore() {
  const bool open = !isMoreButtonAppear;
  isMoreButtonAppear = open;
  viewMore->hidden = false;
  if (open) view()->bringSubviewToFront(viewMore.get());
  platform::ui::animateWithDuration(kTaskPanelSeconds, [this, open] { viewMore->alpha = open ? 1 : 0; });
}

platform::ui::View& DetailTaskViewController::panelHost() {
  platform::ui::View* up = view()->superview();
  return up ? *up : *view();
}

Rect DetailTaskViewController::pageFrameInHost() {
  return view()->superview() ? view()->frame() : view()->bounds();
}

void DetailTaskViewController::openPanelView(platform::ui::View& panel) {
  platform::ui::View& host = panelHost();
  const Rect page = pageFrameInHost();
  if (!maskView) {
    auto mask = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::Custom, view()->bounds());
    mask->backgroundColor = Color::black().withAlpha(0.3);
    mask->accessibilityLabel = "关闭面板";
    mask->addTarget([this](platform::ui::Control&) { hideInputView(); }, platform::ui::kTouchUpInside, this);
    maskView = mask;
  }
  maskView->setFrame(page);
  host.addSubview(maskView);
  host.addSubview(panel.shared_from_this());
  platform::ui::animateWithDuration(kTaskPanelSeconds, [this, &panel, page] {
    Rect f = panel.frame();
    f.origin.x = page.minX();
    f.origin.y = page.maxY() - f.size.height;
    panel.setFrame(f);
    view()->transform = platform::ui::AffineTransform::scale(kTaskPageShrink, kTaskPageShrink);
  });
}

void DetailTaskViewController::closePanelView(const std::shared_ptr<platform::ui::View>& panel) {
  if (!panel || !panel->superview()) return;
  const Rect page = pageFrameInHost();
  platform::ui::animateWithDuration(kTaskPanelSeconds, [this, &panel, page] {
    Rect f = panel->frame();
    f.origin.y = page.maxY();
    panel->setFrame(f);
    view()->transform = platform::ui::AffineTransform::identity();
  });
  // Taken off at once: the page reads an open panel from its place on the
  // screen, and the slide ends below the screen anyway.
  panel->removeFromSuperview();
}

void DetailTaskViewController::tapAction() {
  if (auto* w = platform::ui::Application::shared().keyWindow()) w->endEditing();
}

void DetailTaskViewController::addEndEditingTap(platform::ui::View& panel) {
  std::weak_ptr<ViewController> weak = weak_from_this();
  auto tap = std::make_shared<platform::ui::TapGestureRecognizer>([weak](platform::ui::GestureRecognizer&) {
    if (auto self = std::static_pointer_cast<DetailTaskViewController>(weak.lock())) self->tapAction();
  });
  tap->cancelsTouchesInView = false;
  // Only the panel's own ground: its buttons, switch, text fields and lists
  // keep their touches.
  platform::ui::View* ground = &panel;
  tap->shouldReceiveTouch = [ground](platform::ui::GestureRecognizer&, const platform::ui::Touch& touch) {
    for (const platform::ui::View* v = touch.view; v && v != ground; v = v->superview()) {
      if (dynamic_cast<const platform::ui::Control*>(v) || dynamic_cast<const platform::ui::TextView*>(v) ||
          dynamic_cast<const platform::ui::ScrollView*>(v)) {
        return false;
      }
    }
    return true;
  };
  panel.addGestureRecognizer(tap);
}

void DetailTaskViewController::viewWillDisappear(bool animated) {
  QZListViewController::viewWillDisappear(animated);
  // A picker presented over the page (the document picker of the feedback
  // panel) leaves the panel as it is.
  if (presentedViewController()) return;
  if (!openPanel().empty()) hideInputView();
}
