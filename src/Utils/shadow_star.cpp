/*
 * Shows a loading overlay and animates its star from a repeating timer on the main run loop.
 * activityViewForViewWithLabel hides the overlay in the static slot, puts a new one there and
 * loads it; the timer then calls changeUI until hide stops it. The clipping height lives outside
 * the instances, so a new overlay goes on from where the last one stopped.
 */
#include "Utils/shadow_star.h"

#include <chrono>

#include "platform/ui/screen.h"

using platform::ui::Rect;

namespace {
std::shared_ptr<ShadowStar>& shadowStarSlot() {
  static std::shared_ptr<ShadowStar> instance;
  return instance;
}
double& heightSlot() {
  static double height = ShadowStar::kStarHeightPoints;
  return height;
}
}  // namespace

ShadowStar::~ShadowStar() { hide(); }

std::shared_ptr<ShadowStar> ShadowStar::activityViewForViewWithLabel(platform::ui::View& view, const std::string& text) {
  if (shadowStarSlot()) shadowStarSlot()->hide();
  shadowStarSlot() = std::make_shared<ShadowStar>();
  shadowStarSlot()->loadUIWithAddViewText(view, text);
  return shadowStarSlot();
}

void ShadowStar::removeActivityView() {
  if (shadowStarSlot()) shadowStarSlot()->hide();
  shadowStarSlot().reset();
}

std::shared_ptr<ShadowStar> ShadowStar::current() { return shadowStarSlot(); }
double ShadowStar::sharedHeight() { return heightSlot(); }

// Callers may still hold the pointer they were given, so hiding does not wait for the last owner.
// btn stays set, so the same object does not load a second time.
void ShadowStar::hide() {
  if (btn) btn->removeFromSuperview();
  if (run) run->invalidate();
}

void ShadowStar::loadUIWithAddViewText(platform::ui::View& view, const std::string& text) {
  if (btn) return;
  const double screenHeight = platform::ui::Screen::size().height;
  // A button, so the touches below the navigation bar stop here.
  btn = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::Custom,
                                               Rect(0, kTopPoints, 320, screenHeight - kTopPoints));
  btn->accessibilityLabel = text;
  view.addSubview(btn);
  const double w = btn->frame().size.width, h = btn->frame().size.height;
  auto box = std::make_shared<platform::ui::View>(Rect(0, 0, 70, 80));
  box->backgroundColor = platform::ui::Color::black(0.6);
  box->cornerRadius = 10;
  // Counted upwards from the button's middle, the box spans 48 to 128 points, the star 79.5 to
  // 116.5 and the text 58 to 78.
  box->setCenter({w / 2, h / 2 - 88});
  box->userInteractionEnabled = false;
  btn->addSubview(box);
  star_w_image = platform::ui::Image::pictureNamed("loading_star_w.png", {36, 37});
  star_w = std::make_shared<platform::ui::ImageView>(Rect(0, 0, 36, 37));
  star_w->image = star_w_image;
  star_w->setCenter({w / 2, h / 2 - 98});
  btn->addSubview(star_w);
  // v lies exactly over star_w and clips star_h to its own height, so star_w shows below the point
  // where v ends.
  v = std::make_shared<platform::ui::View>(Rect(0, 0, 36, 37));
  v->setCenter({w / 2, h / 2 - 98});
  v->clipsToBounds = true;
  star_h = std::make_shared<platform::ui::ImageView>(Rect(0, 0, 36, 37));
  star_h->image = platform::ui::Image::pictureNamed("loading_star_b.png", {36, 37});
  v->addSubview(star_h);
  btn->addSubview(v);
  lblText = std::make_shared<platform::ui::Label>(Rect(0, 50, 70, 20));
  lblText->backgroundColor = platform::ui::Color::clear();
  lblText->textColor = platform::ui::Color::white();
  lblText->font = platform::ui::Font::boldSystemFont(13);
  lblText->textAlignment = platform::ui::TextAlignment::Center;
  lblText->text = text;
  lblText->setCenter({w / 2, h / 2 - 68});
  btn->addSubview(lblText);
  // The closure holds a plain this, so the timer must be invalidated before the object goes; the
  // destructor does it through hide.
  run = platform::RunLoop::main().scheduleTimer(
      std::chrono::milliseconds(static_cast<int>(kStepSeconds * 1000)), true, [this] { changeUI(); });
}

void ShadowStar::changeUI() {
  if (!v) return;
  Rect f = v->frame();
  f.size.height = heightSlot();
  v->setFrame(f);
  // The heights run from 37 down to 1 and then start again at 37, so a cycle takes 37 steps of 50
  // ms, or 1.85 s.
  heightSlot() -= 1;
  if (heightSlot() <= 0) heightSlot() = kStarHeightPoints;
}
