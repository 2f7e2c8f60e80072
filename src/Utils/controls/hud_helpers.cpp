/*
 * Shows and takes away busy overlays, and puts up short warnings on a window. The bezel calls
 * share one weak pointer to the overlay now showing: putting one up first removes the one before,
 * then records the new one and colours it. The progress HUD calls keep no pointer of their own;
 * each builds a HUD, adds it to the view, sets its mode and texts and shows it, and later calls
 * look it up again through the view. The dim flag is shared by both kinds and is read when an
 * overlay is shown, so it has to be set beforehand.
 */
#include "Utils/controls/hud_helpers.h"

#include <chrono>

#include "Utils/controls/activity_indicators.h"
#include "platform/run_loop.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/window.h"

using namespace platform::ui;

namespace {
bool g_dim = false;
// Weak, so this record does not keep the overlay alive. If the overlay goes away along with its
// host view, the pointer expires and the lookups report that none is showing.
std::weak_ptr<BezelActivityView> g_bezel;
constexpr double kBezelFadeSeconds = 0.3;
// The box; a text makes it a little taller.
constexpr double kBezelSide = 100;
}  // namespace

BezelActivityView::BezelActivityView(View& host) : View(host.bounds()) {
  opaque = false;
  autoresizingMask = kFlexibleWidth | kFlexibleHeight;
  accessibilityLabel = "activity";
  border_ = std::make_shared<View>();
  border_->cornerRadius = 10;
  indicator_ = std::make_shared<WHIndicatorView>();
  label_ = std::make_shared<Label>();
  label_->font = Font::boldSystemFont(14);
  label_->textColor = Color::white();
  label_->textAlignment = TextAlignment::Center;
  label_->backgroundColor = Color::clear();
  border_->addSubview(indicator_);
  border_->addSubview(label_);
  addSubview(border_);
}

BezelActivityView::~BezelActivityView() = default;

std::shared_ptr<BezelActivityView> BezelActivityView::activityViewForView(View& view, const std::string& text) {
  // The previous overlay goes at once, without a fade, before the new one is recorded; recording
  // first would make this call remove the new overlay instead.
  removeViewAnimated(false);
  auto bezel = std::make_shared<BezelActivityView>(view);
  bezel->label_->text = text;
  const double w = kBezelSide;
  // Without a text the box is 100 by 100 with the indicator in its middle at 50. With a text it is
  // 110 high, the indicator moves up to 40 and the label takes 70 to 94. In a host 320 wide the
  // box starts at (320 - 100) / 2 = 110.
  const double h = text.empty() ? kBezelSide : kBezelSide + 10;
  bezel->border_->setFrame(Rect((bezel->bounds().width() - w) / 2, (bezel->bounds().height() - h) / 2, w, h));
  bezel->indicator_->setCenter(Point{w / 2, text.empty() ? h / 2 : 40});
  bezel->label_->setFrame(Rect(5, 70, w - 10, 24));
  bezel->label_->hidden = text.empty();
  view.addSubview(bezel);
  bezel->indicator_->startAnimating();
  g_bezel = bezel;
  return bezel;
}

// The shared pointer made here ends with the expression, so the result is good only while
// something else, such as the host view, still holds the overlay. Use it at once and don't store
// it.
BezelActivityView* BezelActivityView::currentActivityView() { return g_bezel.lock().get(); }

void BezelActivityView::removeViewAnimated(bool animated) {
  auto bezel = g_bezel.lock();
  // Cleared before the fade starts: an overlay that is fading out no longer counts as current, so
  // a new one can be shown meanwhile and the end of the old fade leaves it alone.
  g_bezel.reset();
  if (!bezel) return;
  if (!animated) {
    bezel->removeFromSuperview();
    return;
  }
  // Both blocks hold the overlay, which keeps it alive until the fade has ended and it has left
  // its superview.
  animateWithDuration(
      kBezelFadeSeconds, [bezel] { bezel->alpha = 0; }, [bezel](bool) { bezel->removeFromSuperview(); });
}

std::string BezelActivityView::consoleDescription() const {
  return label_->text.empty() ? "(working...)" : "(working...) " + label_->text;
}

// Changes no overlay that is already up; a bezel showing now takes the new setting when
// changeBezelActivityViewBg runs next.
void ActivityHUDHelper::setBackgroundDim(bool dim) { g_dim = dim; }
bool ActivityHUDHelper::isBezelActivityViewLoading() { return BezelActivityView::currentActivityView() != nullptr; }

void ActivityHUDHelper::displayBezelActivityViewIn(View& view) { displayBezelActivityViewInWithText(view, ""); }

void ActivityHUDHelper::displayBezelActivityViewInWithText(View& view, const std::string& text) {
  BezelActivityView::activityViewForView(view, text);
  changeBezelActivityViewBg();
}

void ActivityHUDHelper::removeBezelActivityView(bool animated) {
  BezelActivityView::removeViewAnimated(animated);
  changeBezelActivityViewBg();
}

// With the dim on, overlay and box are both black at 0.5, so the box stands out by the two layers
// adding up. With it off, the overlay is clear and the box alone is darker, at 0.8.
void ActivityHUDHelper::changeBezelActivityViewBg() {
  BezelActivityView* bezel = BezelActivityView::currentActivityView();
  if (!bezel) return;
  bezel->backgroundColor = Color::black(g_dim ? 0.5 : 0);
  bezel->borderView().backgroundColor = Color::black(g_dim ? 0.5 : 0.8);
}

void ActivityHUDHelper::displayMBHUDActivityViewIn(View& view) { displayMBHUDActivityViewInWithText(view, ""); }

void ActivityHUDHelper::displayMBHUDActivityViewInWithText(View& view, const std::string& text) {
  displayMBHUDActivityViewInWithTextDescription(view, text, "");
}

void ActivityHUDHelper::displayMBHUDActivityViewInWithTextDescription(View& view, const std::string& text,
                                                                      const std::string& details) {
  auto hud = std::make_shared<ProgressHUD>(view);
  view.addSubview(hud);
  hud->labelText = text;
  hud->detailsLabelText = details;
  hud->dimBackground = g_dim;
  hud->show(true);
}

void ActivityHUDHelper::removeMBHUDActivityViewIn(View& view) { ProgressHUD::hideHUDForView(view, true); }

void ActivityHUDHelper::displayMBHUDActivityViewInWithTextDescriptionCustomViewRemoveAfterDelay(
    View& view, const std::string& text, const std::string& details, std::shared_ptr<View> customView, int seconds) {
  auto hud = std::make_shared<ProgressHUD>(view);
  view.addSubview(hud);
  hud->setMode(ProgressHUDMode::CustomView);
  hud->customView = std::move(customView);
  hud->labelText = text;
  hud->detailsLabelText = details;
  hud->dimBackground = g_dim;
  hud->show(true);
  hud->hideAfterDelay(true, seconds);
}

void ActivityHUDHelper::displayMBHUDActivityViewInWithTextDescriptionCustomViewRemoveAfterDelayAfterAction(
    View& view, const std::string& text, const std::string& details, std::shared_ptr<View> customView, int seconds,
    std::function<void()> afterAction) {
  auto hud = std::make_shared<ProgressHUD>(view);
  view.addSubview(hud);
  hud->setMode(ProgressHUDMode::CustomView);
  hud->customView = std::move(customView);
  hud->labelText = text;
  hud->detailsLabelText = details;
  hud->dimBackground = g_dim;
  hud->show(true);
  // The delayed block must not keep a HUD alive that was removed earlier. Only the hiding depends
  // on the HUD still being there; the action runs in either case.
  std::weak_ptr<ProgressHUD> weak = hud;
  platform::RunLoop::main().performAfterDelay(std::chrono::seconds(seconds), [weak, afterAction] {
    if (auto h = weak.lock()) h->hide(true);
    if (afterAction) afterAction();
  });
}

void ActivityHUDHelper::displayMBHUDDeterminateActivityViewInWithTextDescription(View& view, const std::string& text,
                                                                                 const std::string& details) {
  auto hud = std::make_shared<ProgressHUD>(view);
  view.addSubview(hud);
  hud->setMode(ProgressHUDMode::Determinate);
  hud->labelText = text;
  hud->detailsLabelText = details;
  hud->dimBackground = g_dim;
  hud->show(true);
}

void ActivityHUDHelper::MBHUDActivityViewInViewSetProgress(View& view, float progress) {
  auto hud = ProgressHUD::HUDForView(view);
  if (!hud) return;
  hud->setProgress(progress);
  if (progress == 1.0f) removeMBHUDActivityViewIn(view);
}

void MBHUDHelper::showWarningWithText(const std::string& text) { showWarningWithTextDelegate(text, nullptr); }

void MBHUDHelper::showWarningWithTextDelegate(const std::string& text, ProgressHUDDelegate* delegate) {
  // The application's first window, even when another one is key.
  Window* window = Application::shared().firstWindow();
  // Without a window nothing is shown, and the delegate is not attached to any HUD.
  if (!window) return;
  auto hud = std::make_shared<ProgressHUD>(*window);
  window->addSubview(hud);
  hud->setMode(ProgressHUDMode::Text);
  hud->labelText = text;
  hud->delegate = delegate;
  // Warnings leave the background as it is, whatever setBackgroundDim was given.
  hud->dimBackground = false;
  hud->show(true);
  hud->hideAfterDelay(true, kWarningSeconds);
}
