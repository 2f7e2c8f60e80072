/*
 * Shows one of several child controllers above a tab bar and keeps the child's appearance calls in
 * step with its view. Taps come through selectTabAtIndex, which asks the item and the delegate
 * first; code uses setSelectedIndex. Both end in show, which swaps the views and calls
 * layoutTabContent to place the bar and size the content.
 */
#include "platform/ui/tab_bar_controller.h"

#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"

namespace platform::ui {

TabBarController::TabBarController() : bar_(std::make_shared<TabBar>()) {}

TabBarController::~TabBarController() {
  for (auto& t : tabs_) {
    // Tabs are shared and may outlive this controller, so their pointer back to it is cleared,
    // unless they have another parent by now.
    if (t->parentViewController() == this) t->setParent(nullptr);
  }
}

void TabBarController::loadView() {
  auto v = std::make_shared<View>(Screen::bounds());
  setView(v);
  v->addSubview(bar_);
  // Index 0 puts the content beneath the bar.
  if (ViewController* s = selectedViewController()) v->insertSubviewAtIndex(s->view(), 0);
  layoutTabContent();
}

// Takes the bar out of the view while a pushed screen hides it and puts it back afterwards, then
// sizes the selected tab. In a view 500 high with a bar of 50, the content gets 450, or all 500
// while the bar is hidden.
void TabBarController::layoutTabContent() {
  if (!isViewLoaded()) return;
  View& v = *view();
  Rect b = v.bounds();
  bool pushed = hiddenForPush();
  if (pushed && bar_->superview()) {
    bar_->removeFromSuperview();
  } else if (!pushed && !bar_->superview()) {
    v.addSubview(bar_);
  }
  bar_->setFrame(Rect(0, b.height() - Screen::kTabBarHeightPoints, b.width(), Screen::kTabBarHeightPoints));
  ViewController* s = selectedViewController();
  if (!s || !s->isViewLoaded()) return;
  double h = isTabBarHidden() ? b.height() : b.height() - Screen::kTabBarHeightPoints;
  s->view()->setFrame(Rect(0, 0, b.width(), h));
  if (auto* nav = dynamic_cast<NavigationController*>(s)) nav->layoutContent();
}

void TabBarController::setViewControllers(std::vector<std::shared_ptr<ViewController>> vcs, bool) {
  ViewController* old = selectedViewController();
  bool shown = isOnScreen() && isViewLoaded();
  if (old && shown) old->beginAppearanceTransition(false, false);
  if (old && old->isViewLoaded()) old->view()->removeFromSuperview();
  if (old && shown) old->endAppearanceTransition();
  // The old tabs are released before the new ones are adopted, so a controller in both lists ends
  // up with this parent.
  for (auto& t : tabs_) t->setParent(nullptr);
  tabs_ = std::move(vcs);
  for (auto& t : tabs_) {
    t->removeFromParentViewController();
    t->setParent(this);
    // emplace leaves a colour the item already has for a state, so the shared appearance only
    // fills gaps.
    for (const auto& [state, color] : TabBar::itemTitleColorAppearance()) {
      t->tabBarItem().titleColors.emplace(state, color);
    }
  }
  // Without this, show(0) would return early if the first tab had been selected before, and the
  // new tab's view would not be put in.
  selected_ = -1;
  if (!tabs_.empty()) show(0);
}

ViewController* TabBarController::selectedViewController() const {
  return selected_ >= 0 && selected_ < static_cast<int>(tabs_.size()) ? tabs_[selected_].get() : nullptr;
}

// Swaps the selected tab. On screen, both controllers get the begin calls before the views change
// and the end calls after; off screen, no appearance calls are made.
void TabBarController::show(int index) {
  if (index < 0 || index >= static_cast<int>(tabs_.size()) || index == selected_) return;
  ViewController* from = selectedViewController();
  ViewController* to = tabs_[index].get();
  bool shown = isOnScreen() && isViewLoaded();
  if (shown) to->view();  // the new tab loads first
  if (shown && from) from->beginAppearanceTransition(false, false);
  if (shown) to->beginAppearanceTransition(true, false);
  // Must change before layoutTabContent, which sizes the selected tab and asks its stack whether
  // the bar hides.
  selected_ = index;
  if (isViewLoaded()) {
    if (from && from->isViewLoaded()) from->view()->removeFromSuperview();
    if (bar_->superview()) {
      view()->insertSubviewBelowSubview(to->view(), bar_.get());
    } else {
      view()->addSubview(to->view());
    }
    layoutTabContent();
  }
  if (shown && from) from->endAppearanceTransition();
  if (shown) to->endAppearanceTransition();
}

void TabBarController::setSelectedIndex(int index) { show(index); }

// Answers whether the tap was accepted. A disabled item is refused before the delegate is asked.
bool TabBarController::selectTabAtIndex(int index) {
  if (index < 0 || index >= static_cast<int>(tabs_.size())) return false;
  ViewController& vc = *tabs_[index];
  if (!vc.tabBarItem().enabled) return false;
  if (delegate && !delegate->tabBarControllerShouldSelectViewController(*this, vc)) return false;
  if (index == selected_) {
    // Tapping the selected tab again goes back to the root of its stack.
    if (auto* nav = dynamic_cast<NavigationController*>(&vc)) nav->popToRootViewControllerAnimated(true);
  }
  // Does nothing for the tab already selected, but the delegate still hears of the tap.
  show(index);
  if (delegate) delegate->tabBarControllerDidSelectViewController(*this, vc);
  return true;
}

bool TabBarController::isTabBarHidden() const { return bar_->hidden || hiddenForPush(); }

bool TabBarController::hiddenForPush() const {
  auto* nav = dynamic_cast<NavigationController*>(selectedViewController());
  if (!nav) return false;
  const auto& stack = nav->viewControllers();
  // Starts above the root, which was not pushed. One flagged screen is enough, even with an
  // unflagged one on top of it.
  for (size_t i = 1; i < stack.size(); ++i) {
    if (stack[i]->hidesBottomBarWhenPushed) return true;
  }
  return false;
}

bool TabBarController::shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) {
  if (orientation == InterfaceOrientation::Portrait) return true;
  auto* nav = dynamic_cast<NavigationController*>(selectedViewController());
  // Other orientations need a navigation controller as the selected tab, whose top screen then
  // decides.
  return nav && nav->topViewController() && nav->topViewController()->turnsEveryWayInItsContainers();
}

bool TabBarController::shouldAutorotate() {
  ViewController* s = selectedViewController();
  return s ? s->shouldAutorotate() : ViewController::shouldAutorotate();
}

unsigned TabBarController::supportedInterfaceOrientations() {
  ViewController* s = selectedViewController();
  return s ? s->supportedInterfaceOrientations() : ViewController::supportedInterfaceOrientations();
}

// Passes the question down through the selected tab; without tabs the answer is this controller.
ViewController* TabBarController::frontmostChild() {
  ViewController* s = selectedViewController();
  return s ? s->frontmostChild() : this;
}

std::vector<ViewController*> TabBarController::appearanceChildren() {
  if (ViewController* s = selectedViewController()) return {s};
  return {};
}

}  // namespace platform::ui
