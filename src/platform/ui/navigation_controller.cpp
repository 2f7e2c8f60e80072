/*
 * Keeps the pages in a vector whose last entry is the one on show. Push, pop and replacement
 * change the vector first, then let transition() load the new page, swap the views and make the
 * appearance and delegate calls in order. Pages that leave stay held, and keep their parent, until
 * the transition is over. layoutContent() fits the bar and the top page to the view, and the
 * drag-back subclass only decides when a pan counts as an ordinary pop.
 */
#include "platform/ui/navigation_controller.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/screen.h"
#include "platform/ui/tab_bar_controller.h"

namespace platform::ui {

NavigationController::~NavigationController() {
  for (auto& vc : stack_) {
    // A page that has since moved to another container has a different parent, which must stay.
    if (vc->parentViewController() == this) vc->setParent(nullptr);
  }
}

NavigationController::NavigationController() : bar_(std::make_shared<NavigationBar>()) {}

NavigationController::NavigationController(std::shared_ptr<ViewController> root) : NavigationController() {
  if (root) {
    root->removeFromParentViewController();
    root->setParent(this);
    stack_.push_back(std::move(root));
  }
}

namespace {
// The stack's view: the bar and the top page follow its size (a turned
// window makes it wider than it is high).
class StackView : public View {
 public:
  StackView(Rect frame, std::function<void()> layout) : View(frame), layout_(std::move(layout)) {}
  void layoutSubviews() override {
    View::layoutSubviews();
    // Empty once the function given is empty; otherwise this refits the bar and the page each time
    // the view is laid out.
    if (layout_) layout_();
  }

 private:
  std::function<void()> layout_;
};
}  // namespace

void NavigationController::loadView() {
  // Held weakly because the view can outlive the controller; a late layout then does nothing. It
  // also means the controller must be owned by a shared_ptr before its view loads, or later
  // layouts would not reach it.
  std::weak_ptr<ViewController> weak = weak_from_this();
  auto v = std::make_shared<StackView>(Screen::bounds(), [weak] {
    if (auto self = weak.lock()) static_cast<NavigationController*>(self.get())->layoutContent();
  });
  v->backgroundColor = Color::white();
  setView(v);
  v->addSubview(bar_);
  // Index 0 puts the page beneath the bar, which was added just before.
  if (!stack_.empty()) v->insertSubviewAtIndex(stack_.back()->view(), 0);
  layoutContent();
}

void NavigationController::layoutContent() {
  if (!isViewLoaded()) return;
  Rect b = view()->bounds();
  bar_->setFrame(Rect(0, Screen::kStatusBarHeightPoints, b.width(), Screen::kNavigationBarHeightPoints));
  // With the bar hidden the page starts at 0 and so also takes the status bar's strip; otherwise
  // it starts at the bar's lower edge and loses that much height.
  double top = bar_->hidden ? 0 : bar_->frame().maxY();
  if (ViewController* t = topViewController()) t->view()->setFrame(Rect(0, top, b.width(), b.height() - top));
}

ViewController* NavigationController::visibleViewController() const {
  ViewController* t = topViewController();
  if (presentedViewController()) return presentedViewController();
  return t;
}

bool NavigationController::shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) {
  if (orientation == InterfaceOrientation::Portrait) return true;
  if (stack_.empty()) return false;
  if (stack_.back()->turnsEveryWayInItsContainers()) return true;
  // A single page that refuses the turn blocks it, even one covered by others.
  for (const auto& page : stack_) {
    if (!page->shouldAutorotateToInterfaceOrientation(orientation)) return false;
  }
  return true;
}

namespace {
// The rules are shared by all navigation controllers, so the mutex guards both functions together.
struct RotationRules {
  std::mutex mutex;
  NavigationController::AutorotateRule autorotate;
  NavigationController::OrientationsRule orientations;
};
RotationRules& rotationRules() {
  static RotationRules rules;
  return rules;
}
}  // namespace

void NavigationController::setRotationRules(AutorotateRule autorotate, OrientationsRule orientations) {
  std::lock_guard<std::mutex> lock(rotationRules().mutex);
  rotationRules().autorotate = std::move(autorotate);
  rotationRules().orientations = std::move(orientations);
}

bool NavigationController::shouldAutorotate() {
  AutorotateRule rule;
  {
    std::lock_guard<std::mutex> lock(rotationRules().mutex);
    // Copied under the lock and called after it is released: the mutex isn't recursive, so a rule
    // that called setRotationRules() while it was held would deadlock.
    rule = rotationRules().autorotate;
  }
  return rule ? rule(*this) : ViewController::shouldAutorotate();
}

unsigned NavigationController::supportedInterfaceOrientations() {
  OrientationsRule rule;
  {
    std::lock_guard<std::mutex> lock(rotationRules().mutex);
    rule = rotationRules().orientations;
  }
  return rule ? rule(*this) : ViewController::supportedInterfaceOrientations();
}

ViewController* NavigationController::frontmostChild() {
  ViewController* t = topViewController();
  return t ? t->frontmostChild() : this;
}

std::vector<ViewController*> NavigationController::appearanceChildren() {
  if (stack_.empty()) return {};
  return {stack_.back().get()};
}

// Callers have already changed stack_, so layoutContent() and the delegate find the new page on
// top. The caller must keep the page behind the bare pointer alive until this returns. A null
// destination means the stack is now empty: the old page still leaves, but the delegate hears
// nothing.
void NavigationController::transition(ViewController* from, const std::shared_ptr<ViewController>& to,
                                      bool animated) {
  // Replacing only pages below the top ends here, with no appearance or delegate calls.
  if (from == to.get()) return;
  // Read once, so that each begin call below gets its matching end call even if a callback changes
  // what is on screen.
  bool shown = isOnScreen() && isViewLoaded();
  if (to) to->view();  // the new screen loads first
  if (delegate && to) delegate->navigationControllerWillShowViewControllerAnimated(*this, *to, animated);
  if (shown && from) from->beginAppearanceTransition(false, animated);
  if (shown && to) to->beginAppearanceTransition(true, animated);
  if (isViewLoaded()) {
    if (from && from->isViewLoaded()) from->view()->removeFromSuperview();
    if (to) view()->insertSubviewBelowSubview(to->view(), bar_.get());
    // A pushed screen may hide the tab bar (or a pop bring it back), which
    // changes the room this stack has.
    if (auto* tabs = tabBarController(); tabs && tabs->selectedViewController() == this) {
      tabs->layoutTabContent();
    } else {
      layoutContent();
    }
  }
  // The end calls wait until the views are swapped and laid out.
  if (shown && from) from->endAppearanceTransition();
  if (shown && to) to->endAppearanceTransition();
  if (delegate && to) delegate->navigationControllerDidShowViewControllerAnimated(*this, *to, animated);
}

void NavigationController::pushViewController(std::shared_ptr<ViewController> vc, bool animated) {
  // A page can be on the stack only once; pushing it again changes nothing.
  if (!vc || std::find(stack_.begin(), stack_.end(), vc) != stack_.end()) return;
  vc->removeFromParentViewController();
  ViewController* from = topViewController();
  // The parent is set before transition() loads the page's view, so loading code can already find
  // its container.
  vc->setParent(this);
  stack_.push_back(vc);
  transition(from, vc, animated);
}

std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(bool animated) {
  if (stack_.size() <= 1) return nullptr;
  // This reference keeps the page alive after pop_back(), while transition() uses it through a
  // bare pointer. Its parent is cleared last, so its disappearance calls still see the controller.
  auto gone = stack_.back();
  stack_.pop_back();
  transition(gone.get(), stack_.back(), animated);
  gone->setParent(nullptr);
  return gone;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(
    const ViewController* vc, bool animated) {
  auto it = std::find_if(stack_.begin(), stack_.end(), [&](const auto& p) { return p.get() == vc; });
  // Nothing to pop when the page isn't on the stack or is already on top.
  if (it == stack_.end() || it + 1 == stack_.end()) return {};
  std::vector<std::shared_ptr<ViewController>> gone(it + 1, stack_.end());
  stack_.erase(it + 1, stack_.end());
  // With pages A, B, C, D and B as the target, C and D leave, but the transition runs from D to B
  // only; C was covered and gets no appearance calls.
  transition(gone.back().get(), stack_.back(), animated);
  for (auto& g : gone) g->setParent(nullptr);
  return gone;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewControllerAnimated(bool animated) {
  if (stack_.empty()) return {};
  return popToViewController(stack_.front().get(), animated);
}

// The entries must not be null, as each is dereferenced. The list may be empty.
void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> vcs, bool animated) {
  auto old = stack_;
  ViewController* from = topViewController();
  for (auto& v : vcs) {
    if (v->parentViewController() != this) v->removeFromParentViewController();
    v->setParent(this);
  }
  stack_ = std::move(vcs);
  std::shared_ptr<ViewController> to = stack_.empty() ? nullptr : stack_.back();
  auto keep = old;  // the old stack stays alive through the transition
  transition(from, to, animated);
  for (auto& o : old) {
    // Pages found in both the old and the new stack keep their parent.
    if (std::find(stack_.begin(), stack_.end(), o) == stack_.end()) o->setParent(nullptr);
  }
}

void NavigationController::setNavigationBarHidden(bool hidden, bool) {
  // Before the view is loaded only the flag is stored; loadView() applies it through its own
  // layout.
  bar_->hidden = hidden;
  layoutContent();
}

std::string NavigationController::backButtonTitle() const {
  if (stack_.size() < 2) return "";
  ViewController* top = stack_.back().get();
  if (top->navigationItem().hidesBackButton) return "";
  if (!top->navigationItem().leftBarButtonItems.empty() &&
      !top->navigationItem().leftItemsSupplementBackButton) {
    return "";
  }
  // The title is looked for in order: the previous page's back item, its navigation item's title,
  // the page's own title, then "Back".
  ViewController* prev = stack_[stack_.size() - 2].get();
  if (auto back = prev->navigationItem().backBarButtonItem) return back->displayTitle();
  const std::string& t = prev->navigationItem().title.empty() ? prev->title() : prev->navigationItem().title;
  return t.empty() ? "Back" : t;
}

void PanBackNavigationController::loadView() {
  // Must come first: it makes the view that the pan is attached to below.
  NavigationController::loadView();
  back_pan_ = std::make_shared<PanGestureRecognizer>(
      [this](GestureRecognizer& g) { handleBackPan(static_cast<PanGestureRecognizer&>(g)); });
  back_pan_->shouldReceiveTouch = [this](GestureRecognizer& g, const Touch& t) {
    return gestureRecognizerShouldReceiveTouch(static_cast<PanGestureRecognizer&>(g), t);
  };
  back_pan_->shouldBegin = [this](GestureRecognizer& g) {
    return gestureRecognizerShouldBegin(static_cast<PanGestureRecognizer&>(g));
  };
  view()->addGestureRecognizer(back_pan_);
}

bool PanBackNavigationController::gestureRecognizerShouldReceiveTouch(PanGestureRecognizer&, const Touch&) {
  return dragBackEnabled && viewControllers().size() > 1;
}

bool PanBackNavigationController::gestureRecognizerShouldBegin(PanGestureRecognizer& pan) {
  // Asked again here, since the switch or the stack may have changed after the touch was accepted.
  if (!dragBackEnabled || viewControllers().size() <= 1) return false;
  const Point t = pan.translationInView(view().get());
  const Point at = pan.locationInView(view().get());
  // Where the finger is less how far it went gives where it started: at x = 50 after moving 25, it
  // started at 25, inside the 30-point edge.
  const double startX = at.x - t.x;
  return startX <= kEdgeWidthPoints && t.x > 0 && t.x > std::abs(t.y);
}

void PanBackNavigationController::handleBackPan(PanGestureRecognizer& pan) {
  // The page doesn't follow the finger; the decision falls once, when the pan ends.
  if (pan.state() != GestureState::Ended) return;
  const double width = view()->bounds().width();
  const Point t = pan.translationInView(view().get());
  const Point v = pan.velocityInView(view().get());
  // On a view 320 points wide, 96 points are enough; a shorter drag pops only at 800 points per
  // second or more, rightwards.
  if (viewControllers().size() > 1 && (t.x >= width * kPopFraction || v.x >= kPopVelocityPointsPerSecond)) {
    popViewControllerAnimated(true);
  }
}

}  // namespace platform::ui
