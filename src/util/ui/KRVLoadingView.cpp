/*
 * Shows a small rounded panel in the middle of the key window with a spinner or a tick and up to
 * two lines of text. Showing attaches the panel, fades it in and may block touches; hiding fades
 * it out and ends in hiddenForcibly, which gives the touches back and tells the delegate. A single
 * pending timer drives delayed hides, and showing or persisting cancels it. The current indicator
 * is shared by the process, so texts and state carry over from one use to the next.
 */
#include "util/ui/KRVLoadingView.h"

#include <cmath>

#include "platform/notification_center.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/image.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"

using namespace platform::ui;

Rect KRVLoadingView::centredFrame() {
  Rect s = Screen::bounds();
  // Rounded to whole points so that the panel's edges stay sharp.
  return Rect(std::round(s.width() / 2 - kSidePoints / 2), std::round(s.height() / 2 - kSidePoints / 2),
              kSidePoints, kSidePoints);
}

KRVLoadingView& KRVLoadingView::currentIndicator() {
  // Never released: the indicator lives for the whole process.
  static std::shared_ptr<KRVLoadingView> indicator = std::make_shared<KRVLoadingView>();
  return *indicator;
}

KRVLoadingView::KRVLoadingView() : View(centredFrame()) {
  backgroundColor = Color::black(0.5);
  opaque = false;
  // Starts invisible; isShowing and hiddenForcibly both read alpha as the sign of being shown.
  alpha = 0;
  cornerRadius = 10;
  userInteractionEnabled = false;
  autoresizingMask = kFlexibleLeftMargin | kFlexibleRightMargin | kFlexibleTopMargin | kFlexibleBottomMargin;
  autoresizesSubviews = true;
  auto& center = platform::NotificationCenter::defaultCenter();
  for (const char* name : {kKeyboardDidShowNotification, kKeyboardDidHideNotification}) {
    // The callbacks hold a bare pointer to this view, so the destructor has to remove the
    // observer.
    center.addObserver(this, name, [this](const platform::Notification& n) { resetPosition(n.name); });
  }
}

KRVLoadingView::~KRVLoadingView() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  pending_hide_.cancel();
  if (spinner_) spinner_->stopAnimating();
}

// Being attached is not enough: a panel left in a window that is no longer the key window, or one
// faded to 0, does not count as showing.
bool KRVLoadingView::isShowing() const {
  Window* key = Application::shared().keyWindow();
  return key && superview() == key && alpha > 0;
}

void KRVLoadingView::cancelPendingHide() {
  pending_hide_.cancel();
  pending_hide_ = platform::Cancelable();
}

void KRVLoadingView::show() {
  // One block of the touches at most: a second show while the first still
  // holds it takes no other, so the hide that follows gives touches back.
  // (A block the application dropped all at once, as its reset does, is
  // not held any more.)
  if (ignoreEvent && !(holds_touches_ && Application::shared().isIgnoringInteractionEvents())) {
    Application::shared().beginIgnoringInteractionEvents();
    holds_touches_ = true;
  }
  Window* key = Application::shared().keyWindow();
  if (key) {
    // Moves the panel over when another window has become key since the last show.
    if (superview() != key) key->addSubview(self());
    key->bringSubviewToFront(this);
  }
  // A timer left from an earlier message would otherwise hide the panel that is now being shown.
  cancelPendingHide();
  animateWithDuration(0.4, [this] { alpha = 1; });
}

// Keeps an attached panel visible. Unlike show, it neither attaches the view nor blocks touches.
void KRVLoadingView::persist() {
  cancelPendingHide();
  animateWithDuration(0.1, [this] { alpha = 1; });
}

void KRVLoadingView::hideWithDuration(double seconds) {
  animateWithDuration(seconds, [this] { alpha = 0; }, [this](bool) { hiddenForcibly(false); });
}

void KRVLoadingView::hideAfter(double seconds) {
  // Only the latest request counts: a second call replaces the first timer. 1.5 seconds become
  // 1500 ms.
  cancelPendingHide();
  pending_hide_ = platform::RunLoop::main().performAfterDelay(
      std::chrono::milliseconds(static_cast<int>(seconds * 1000)), [this] { hide(); });
}

void KRVLoadingView::hiddenForcibly(bool force) {
  if (force) cancelPendingHide();
  // Only the block this indicator took is given back: a hide without a show
  // leaves another screen's block alone.
  if (holds_touches_) {
    Application::shared().endIgnoringInteractionEvents();
    holds_touches_ = false;
  }
  // If alpha is above 0 when a fade ends, the panel has been shown again meanwhile, so it stays
  // and no completion is reported. A forced hide skips this test.
  if (!force && alpha > 0) return;
  alpha = 0;
  // Told last, when alpha is 0 and the touches are back, so the delegate may show the panel again.
  if (delegate) delegate->hideComplete(*this);
}

std::shared_ptr<Label> KRVLoadingView::makeLabel(Rect frame, bool opaqueLabel) const {
  auto l = std::make_shared<Label>(frame);
  l->backgroundColor = Color::clear();
  l->opaque = opaqueLabel;
  l->textColor = Color::white();
  l->font = Font::boldSystemFont(16);
  l->textAlignment = TextAlignment::Center;
  l->shadowColor = Color::darkGray();
  l->shadowOffset = Size{1, 1};
  return l;
}

void KRVLoadingView::setCenterMessage(const std::string& text) {
  if (text.empty() && center_msg_) {
    // Noted before the strong reference goes, so that a later text can still find the old label
    // and remove it.
    released_center_msg_ = center_msg_;
    setCenterMsg(nullptr);  // the label stays in the view with its last text
  } else if (!text.empty()) {
    if (!center_msg_) {
      // The let-go label leaves, or the two texts would overlap.
      if (auto old = released_center_msg_.lock()) old->removeFromSuperview();
      released_center_msg_.reset();
      center_msg_ = makeLabel(Rect(5, 60, frame().width() - 10, 20), false);
      addSubview(center_msg_);
    }
    center_msg_->text = text;
  }
  // Runs for an empty text too, so clearing the message still brings up the spinner.
  showSpinner();
}

void KRVLoadingView::setSubMessage(const std::string& text) {
  if (text.empty()) {
    if (sub_msg_) setSubMsg(nullptr);
    return;
  }
  if (!sub_msg_) {
    // Starts at half the panel's height and shrinks long texts to fit the width.
    sub_msg_ = makeLabel(Rect(12, frame().height() / 2, frame().width() - 24, 20), true);
    sub_msg_->adjustsFontSizeToFitWidth = true;
    addSubview(sub_msg_);
  }
  sub_msg_->text = text;
}

void KRVLoadingView::showSpinner() {
  if (!spinner_) {
    spinner_ = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::WhiteLarge);
    Rect s = spinner_->frame();
    // Centred across the panel and within its upper two thirds, which leaves the lower part to the
    // text: in a panel 120 high the spinner's middle lies at 40.
    spinner_->setFrame(Rect((frame().width() - s.width()) / 2, (frame().height() * 2 / 3 - s.height()) / 2,
                            s.width(), s.height()));
    addSubview(spinner_);
  }
  spinner_->startAnimating();
  if (tick_view_) tick_view_->hidden = true;
}

void KRVLoadingView::showTickView() {
  if (!tick_view_) {
    auto img = Image::imageNamed("tick");
    tick_view_ = std::make_shared<ImageView>(img);
    // Without the artwork the view gets an empty frame instead of reading a missing image.
    Size s = img ? img->size() : Size{};
    tick_view_->setFrame(Rect((frame().width() - s.width) / 2, (frame().height() * 2 / 3 - s.height) / 2,
                              s.width, s.height));
    addSubview(tick_view_);
  }
  // Tick and spinner share the same place, so each one's method puts the other away.
  if (spinner_) spinner_->stopAnimating();
  tick_view_->hidden = false;
}

void KRVLoadingView::displayActivity(const std::string& text) {
  setSubMessage(text);
  if (center_msg_) {
    // Takes the label out of the view at once, whereas an empty setCenterMessage leaves it there
    // with its last text.
    center_msg_->removeFromSuperview();
    center_msg_.reset();
  }
  // A panel already in a window only needs its alpha raised; otherwise show has to attach it
  // first.
  if (window()) {
    persist();
  } else {
    show();
  }
}

void KRVLoadingView::displayCompleted(const std::string& text) {
  setSubMessage(text);
  if (window()) {
    persist();
  } else {
    show();
  }
  // Must come after persist or show, as both cancel a pending hide.
  hideAfterDelay();
}

void KRVLoadingView::resetPosition(const std::string& name) {
  if (ignoreKeyboardEvent) return;
  Rect f = frame();
  if (name == kKeyboardDidShowNotification) {
    // Only the height changes, so the panel keeps its horizontal place while the keyboard is up.
    f.origin.y = kKeyboardTopPoints;
  } else if (name == kKeyboardDidHideNotification) {
    // Computed afresh from the screen, so a change of its bounds while the keyboard was up is
    // taken in.
    f = centredFrame();
  }
  setFrame(f);
}
