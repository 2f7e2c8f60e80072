/*
 * Covers a host view with a see-through layer and a centred panel that holds an indicator, a label
 * and details. Callers set the public fields, and each layout pass rebuilds the panel from them.
 * show lays out and fades in; hide fades out and ends in finishHide, which detaches the HUD if
 * asked and then tells the delegate. The shown_ flag ties these together, and delayed hides wait
 * on the main run loop under this object's address, so they can be cancelled as a group.
 */
#include "platform/ui/progress_hud.h"

#include <algorithm>
#include <chrono>

#include "platform/run_loop.h"
#include "platform/ui/animation.h"
#include "platform/ui/text_measurer.h"

namespace platform::ui {

namespace {
constexpr double kMarginPoints = 20;
constexpr double kIndicatorPoints = 37;
// The smallest panel side in every mode but Text, so a lone spinner still gets a square panel.
constexpr double kMinBezelPoints = 100;
}  // namespace

ProgressHUD::ProgressHUD(const View& host) : View(host.bounds()) {
  backgroundColor = Color::clear();
  opaque = false;
  // Stays invisible until show raises it. The host is only read for its bounds here; the caller
  // adds the HUD to it.
  alpha = 0;
  autoresizingMask = kFlexibleWidth | kFlexibleHeight;
  accessibilityLabel = "hud";
  bezel_ = std::make_shared<View>();
  bezel_->backgroundColor = Color::black(0.8);
  bezel_->cornerRadius = 10;
  spinner_ = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::WhiteLarge);
  spinner_->hidesWhenStopped = true;
  ring_ = std::make_shared<ProgressRing>(Rect(0, 0, kIndicatorPoints, kIndicatorPoints));
  ring_->progressColor = Color::white();
  ring_->trackColor = Color::white(0.2);
  label_ = std::make_shared<Label>();
  label_->font = Font::boldSystemFont(16);
  label_->textColor = Color::white();
  label_->textAlignment = TextAlignment::Center;
  details_ = std::make_shared<Label>();
  details_->font = Font::boldSystemFont(12);
  details_->textColor = Color::white();
  details_->textAlignment = TextAlignment::Center;
  details_->numberOfLines = 0;
  addSubview(bezel_);
}

ProgressHUD::~ProgressHUD() {
  *alive_ = false;
  // Requests are keyed by this address, which a later object could reuse.
  RunLoop::main().cancelPerformRequests(this);
}

std::shared_ptr<ProgressHUD> ProgressHUD::showHUDAddedTo(View& view, bool animated) {
  auto hud = std::make_shared<ProgressHUD>(view);
  // Added before show, which reads the superview for the layout size and for bringing the HUD to
  // the front.
  view.addSubview(hud);
  hud->show(animated);
  return hud;
}

std::shared_ptr<ProgressHUD> ProgressHUD::showHUDAddedToAnimatedContent(View& view, bool animated,
                                                                        const std::string& text) {
  auto hud = std::make_shared<ProgressHUD>(view);
  view.addSubview(hud);
  // Set before show so that the first layout already measures the text.
  hud->labelText = text;
  hud->show(animated);
  return hud;
}

std::shared_ptr<ProgressHUD> ProgressHUD::HUDForView(const View& view) {
  const auto& subs = view.subviews();
  // Goes from the last subview back, so the topmost HUD wins. Only direct children are looked at.
  for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
    if (auto hud = std::dynamic_pointer_cast<ProgressHUD>(*it)) return hud;
  }
  return nullptr;
}

bool ProgressHUD::hideHUDForView(View& view, bool animated) {
  auto hud = HUDForView(view);
  if (!hud) return false;
  // Set before hide, because an unanimated hide reads it at once. If a fade is already running,
  // hide does nothing, but finishHide still sees the flag and removes the HUD.
  hud->removeFromSuperViewOnHide = true;
  hud->hide(animated);
  return true;
}

void ProgressHUD::setMode(ProgressHUDMode m) {
  mode_ = m;
  // A passing message leaves the screen usable under it; the busy modes
  // hold the touches until they are hidden.
  userInteractionEnabled = m != ProgressHUDMode::Text;
  // The indicator, the label's wrapping and the minimum panel size all depend on the mode.
  setNeedsLayout();
}

double ProgressHUD::progress() const { return ring_->progress(); }

void ProgressHUD::setProgress(double p) {
  // The ring is the only store of the progress; progress() and the console text read it back from
  // there.
  ring_->setProgress(p);
  setNeedsLayout();
}

void ProgressHUD::show(bool animated) {
  shown_ = true;
  hidden = false;
  setNeedsLayout();
  // Lays out now, so the panel has its size and place before the fade starts.
  layoutIfNeeded();
  if (superview()) superview()->bringSubviewToFront(this);
  if (mode_ == ProgressHUDMode::Indeterminate) spinner_->startAnimating();
  // The animation holds no ownership, so a HUD dropped in the middle of a fade can be destroyed
  // and the closure then does nothing.
  std::weak_ptr<View> weak = weak_from_this();
  auto appear = [weak] {
    if (auto s = weak.lock()) s->alpha = 1;
  };
  if (animated) {
    animateWithDuration(kFadeSeconds, appear);
  } else {
    appear();
  }
}

void ProgressHUD::hide(bool animated) {
  // A repeated hide stops here, so the delegate hears one hudWasHidden for each hide that takes
  // effect.
  if (!shown_) return;
  shown_ = false;
  // Drops delayed hides still waiting, or one meant for this showing could cut the next one short.
  RunLoop::main().cancelPerformRequests(this);
  if (!animated) {
    alpha = 0;
    finishHide();
    return;
  }
  std::weak_ptr<View> weak = weak_from_this();
  animateWithDuration(
      kFadeSeconds,
      [weak] {
        if (auto s = weak.lock()) s->alpha = 0;
      },
      [weak](bool) {
        if (auto s = std::static_pointer_cast<ProgressHUD>(weak.lock())) s->finishHide();
      });
}

void ProgressHUD::finishHide() {
  spinner_->stopAnimating();
  hidden = true;
  // Removal may release the last owner, while the delegate still gets a reference to this object.
  // The delegate is called last, so it sees the HUD already hidden and detached if that was asked.
  auto keep = std::static_pointer_cast<ProgressHUD>(shared_from_this());
  if (removeFromSuperViewOnHide) removeFromSuperview();
  if (delegate) delegate->hudWasHidden(*this);
}

void ProgressHUD::hideAfterDelay(bool animated, double seconds) {
  std::weak_ptr<View> weak = weak_from_this();
  // The cast keeps fractions of a second down to the clock's tick. Calls add up rather than
  // replace each other: the first to hide a shown HUD cancels the rest.
  RunLoop::main().performAfterDelay(
      std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(seconds)), this, [weak, animated] {
        if (auto s = std::static_pointer_cast<ProgressHUD>(weak.lock())) s->hide(animated);
      });
}

void ProgressHUD::didMoveToSuperview() {
  // A HUD taken away before its delayed hide does not come back to hide.
  if (!superview()) RunLoop::main().cancelPerformRequests(this);
}

void ProgressHUD::layoutSubviews() {
  setFrame(superview() ? superview()->bounds() : frame());
  backgroundColor = dimBackground ? Color::black(0.5) : Color::clear();
  // Walks a copy because each removal changes the panel's own list. Emptying it first keeps the
  // indicator of an earlier mode from staying behind.
  for (auto& v : std::vector<std::shared_ptr<View>>(bezel_->subviews())) v->removeFromSuperview();
  std::shared_ptr<View> indicator;
  switch (mode_) {
    case ProgressHUDMode::Indeterminate: indicator = spinner_; break;
    case ProgressHUDMode::Determinate: indicator = ring_; break;
    // May be null; the panel is then laid out with no indicator.
    case ProgressHUDMode::CustomView: indicator = customView; break;
    case ProgressHUDMode::Text: break;
  }
  auto measurer = TextMeasurer::current();
  // Two margins are the panel's inner ones and two keep it off the screen edges. At a width of 320
  // text may take 240, the panel 280, and 20 is left on each side.
  const double maxText = bounds().width() - 4 * kMarginPoints;
  label_->text = labelText;
  details_->text = detailsLabelText;
  // A text-only HUD is a message: its label wraps instead of being cut.
  const int labelLines = mode_ == ProgressHUDMode::Text ? 0 : 1;
  label_->numberOfLines = labelLines;
  // Empty text keeps a zero size, and the height tests below then leave the label out of the
  // panel.
  Size labelSize = labelText.empty() ? Size{}
                                     : measurer.boundingSize(labelText, label_->font, Size{maxText, 0},
                                                             labelLines ? LineBreakMode::TruncateTail : LineBreakMode::WordWrap,
                                                             labelLines);
  Size detailsSize = detailsLabelText.empty() ? Size{} : measurer.boundingSize(detailsLabelText, details_->font, Size{maxText, 0});
  // The spinner has a fixed size, while a ring or custom view keeps its own frame size, so a
  // custom view must be sized before layout.
  Size indicatorSize = indicator ? (indicator == spinner_ ? Size{kIndicatorPoints, kIndicatorPoints} : indicator->frame().size) : Size{};
  double w = std::max({indicatorSize.width, labelSize.width, detailsSize.width}) + 2 * kMarginPoints;
  double gap = 4;
  double h = indicatorSize.height + labelSize.height + detailsSize.height + 2 * kMarginPoints +
             ((indicator && labelSize.height > 0) ? gap : 0) + (detailsSize.height > 0 ? gap : 0);
  // A message panel fits its text closely; minSize below can still widen it in any mode.
  if (mode_ != ProgressHUDMode::Text) {
    w = std::max(w, kMinBezelPoints);
    h = std::max(h, kMinBezelPoints);
  }
  w = std::max(w, minSize.width);
  h = std::max(h, minSize.height);
  bezel_->setFrame(Rect((bounds().width() - w) / 2, (bounds().height() - h) / 2, w, h));
  // A lone 37 point spinner needs 37 + 40 = 77, raised to 100. That leaves content 60 and used 37,
  // so y is 20 + 11.5 = 31.5 and the spinner's middle falls at 50.
  const double content = h - 2 * kMarginPoints;
  const double used = indicatorSize.height + labelSize.height + detailsSize.height +
                      ((indicator && labelSize.height > 0) ? gap : 0) + (detailsSize.height > 0 ? gap : 0);
  // The stack of indicator and texts sits in the middle of the panel.
  double y = kMarginPoints + std::max(0.0, (content - used) / 2);
  if (indicator) {
    indicator->setFrame(Rect((w - indicatorSize.width) / 2, y, indicatorSize.width, indicatorSize.height));
    bezel_->addSubview(indicator);
    y += indicatorSize.height + (labelSize.height > 0 ? gap : 0);
  }
  if (labelSize.height > 0) {
    // The label spans the panel's full inner width, so its centred alignment puts the text in the
    // middle.
    label_->setFrame(Rect(kMarginPoints, y, w - 2 * kMarginPoints, labelSize.height));
    bezel_->addSubview(label_);
    y += labelSize.height + gap;
  }
  if (detailsSize.height > 0) {
    details_->setFrame(Rect(kMarginPoints, y, w - 2 * kMarginPoints, detailsSize.height));
    bezel_->addSubview(details_);
  }
}

std::string ProgressHUD::consoleDescription() const {
  // shown_ drops as soon as hide begins, so a HUD that is still fading out already reads as empty.
  if (!shown_) return {};
  std::string out = "HUD:";
  if (mode_ == ProgressHUDMode::Determinate) out += " " + consoleProgressBar(ring_->progress());
  if (mode_ == ProgressHUDMode::CustomView && customView) {
    std::string own = customView->consoleDescription();
    // A custom view's own description comes first, then its accessibility label in brackets, then
    // "[picture]".
    out += " " + (own.empty() ? (customView->accessibilityLabel.empty() ? std::string("[picture]")
                                                                         : "[" + customView->accessibilityLabel + "]")
                              : own);
  }
  if (!labelText.empty()) out += " " + labelText;
  if (!detailsLabelText.empty()) out += " / " + detailsLabelText;
  // A busy HUD with label "Loading" and details "1 of 3" reads "HUD: Loading / 1 of 3
  // (working...)".
  if (mode_ == ProgressHUDMode::Indeterminate) out += " (working...)";
  return out;
}

}  // namespace platform::ui
