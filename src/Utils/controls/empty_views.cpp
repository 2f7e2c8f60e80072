/*
 * Builds the views shown in place of a list and drives the turning picture of the loading one. The
 * turning is a chain of short animations: each completion checks the stop flag, advances the angle
 * and starts the next step. The chain holds the view weakly, so it ends by itself when the view is
 * released.
 */
#include "Utils/controls/empty_views.h"

#include <numbers>

#include "platform/ui/animation.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/screen.h"

using namespace platform::ui;

EmptyDefaultView::EmptyDefaultView(Rect frame) : View(frame) {
  accessibilityLabel = "empty";
  ivLogo = std::make_shared<ImageView>(Rect(0, 0, 69, 69));
  ivLogo->image = Image::pictureNamed("logo", Size{69, 69});
  ivLogo->accessibilityLabel = "logo";
  // Has to come before the label is made, since the label's top is taken from the logo's bottom
  // edge: 165 + 34.5 = 199.5.
  ivLogo->setCenter(Point{Screen::width() / 2, 165});
  lblDescription = std::make_shared<Label>(Rect(0, ivLogo->frame().maxY(), 320, 60));
  lblDescription->textAlignment = TextAlignment::Center;
  lblDescription->textColor = Color::lightGray();
  lblDescription->font = Font::systemFont(14);
  lblDescription->backgroundColor = Color::clear();
  lblDescription->numberOfLines = 2;
  addSubview(ivLogo);
  addSubview(lblDescription);
  // The block is looked up at tap time, so it may be set or changed after construction.
  addGestureRecognizer(std::make_shared<TapGestureRecognizer>([this](GestureRecognizer&) { tap(); }));
}

void EmptyDefaultView::tap() {
  if (tapBlock) tapBlock();
}

EmptyView::EmptyView(Rect frame) : View(frame) {
  backgroundColor = Color::rgb255(255, 0, 0);
  auto label = std::make_shared<Label>(Rect(10, 40, 200, 30));
  label->text = "我是一个空界面";
  addSubview(label);
}

ListLoadingView::ListLoadingView(Rect frame) : View(frame) {
  backgroundColor = Color::clear();
  opaque = false;
  imageView = std::make_shared<ImageView>(Rect(0, 0, 80, 80));
  imageView->image = Image::pictureNamed("loading", Size{80, 80});
  addSubview(imageView);
}

std::shared_ptr<ListLoadingView> ListLoadingView::initWithFrame(Rect frame) {
  auto v = std::make_shared<ListLoadingView>(frame);
  // Cannot move into the constructor: weak_from_this is empty until make_shared has finished, and
  // the steps would find no view.
  v->startLoading();
  return v;
}

ListLoadingView::~ListLoadingView() { bNeedStop = true; }

void ListLoadingView::stopRotating() { bNeedStop = true; }

void ListLoadingView::startLoading() {
  std::weak_ptr<View> weak = weak_from_this();
  // The angle is absolute, not an increment: successive steps turn to 0, 80, 160 and 240 degrees.
  const double radians = angle * std::numbers::pi / 180;
  animateWithDuration(
      kStepSeconds, 0, kAnimationOptionCurveLinear,
      [weak, radians] {
        if (auto s = std::static_pointer_cast<ListLoadingView>(weak.lock())) {
          s->imageView->transform = AffineTransform::rotation(radians);
        }
      },
      [weak](bool) {
        auto s = std::static_pointer_cast<ListLoadingView>(weak.lock());
        // The stop flag is checked just here, between two steps.
        if (!s || s->bNeedStop) return;
        s->angle += kStepDegrees;
        s->startLoading();
      });
}

std::string ListLoadingView::consoleDescription() const { return bNeedStop ? std::string() : "(loading...)"; }
