/*
 * Shows one child page at a time under or over a bar of tab buttons. loadView() builds the
 * containers, addTabButtons() gives each child a button and an icon linked by tags, and
 * layoutTabButtons() places them whenever the root view is laid out. Touches, reloads and new
 * child lists all go through setSelectedIndexAnimated(), which swaps the pages and pairs their
 * appearance calls. selected_ is the shared state: before the view is loaded it merely remembers a
 * choice, and kNotFound means that no tab is chosen.
 */
#include "Utils/zr_tab_bar_controller.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/ui/animation.h"
#include "platform/ui/screen.h"

using platform::ui::Rect;
using platform::ui::View;
using platform::ui::ViewController;

namespace {

// The controller's own view: its layout pass lays the tab buttons out.
class TabBarRootView : public View {
 public:
  // The controller owns this view, so the way back is weak; a shared pointer would keep both
  // alive.
  explicit TabBarRootView(std::weak_ptr<ViewController> owner) : owner_(std::move(owner)) {}
  void layoutSubviews() override {
    if (auto owner = std::dynamic_pointer_cast<ZRTabBarController>(owner_.lock())) owner->layoutTabButtons();
  }

 private:
  std::weak_ptr<ViewController> owner_;
};

Rect offsetBy(Rect r, double dx) {
  r.origin.x += dx;
  return r;
}

}  // namespace

ZRTabBarController::~ZRTabBarController() {
  buttonsImageArray.clear();
  buttonsSelectedImageArray.clear();
  iconsImageArray.clear();
  iconsSelectedImageArray.clear();
  indicateImage.reset();
  bgImage.reset();
}

platform::ui::ImagePtr ZRTabBarController::entry(const std::vector<platform::ui::ImagePtr>& list, size_t index) {
  // Image lists may be shorter than the list of children: tabs past the end get no image.
  return index < list.size() ? list[index] : nullptr;
}

void ZRTabBarController::loadView() {
  // weak_from_this() needs a controller already held by a shared pointer; otherwise the root view
  // would find no owner and never lay out the buttons.
  auto root = std::make_shared<TabBarRootView>(weak_from_this());
  root->setFrame(Rect(0, 0, platform::ui::Screen::size().width, platform::ui::Screen::size().height));
  root->autoresizingMask = platform::ui::kFlexibleWidth | platform::ui::kFlexibleHeight;
  root->backgroundColor = platform::ui::Color::clear();
  setView(root);
  if (tabBarHeight == 0) tabBarHeight = kDefaultTabBarHeightPoints;
  const double w = root->bounds().size.width, h = root->bounds().size.height, t = tabBarHeight;
  // Position 1 puts the bar at the bottom, any other value at the top. In a view 480 high with a
  // bar of 49, the bottom bar starts at y 431 and the content fills 0 to 431; a top bar pushes the
  // content down to 49.
  const Rect bar = position == 1 ? Rect(0, h - t, w, t) : Rect(0, 0, w, t);
  const Rect content = position == 1 ? Rect(0, 0, w, h - t) : Rect(0, t, w, h - t);

  // A bar at the bottom keeps its distance to the bottom edge when the
  // owner gives the view another height.
  const unsigned barMask = platform::ui::kFlexibleWidth | (position == 1 ? platform::ui::kFlexibleTopMargin : 0u);
  background_ = std::make_shared<platform::ui::ImageView>(bar);
  background_->image = bgImage;
  background_->backgroundColor = barBackgroundColor;
  background_->autoresizingMask = barMask;
  root->addSubview(background_);
  tabButtonsContainerView = std::make_shared<View>(bar);
  tabButtonsContainerView->autoresizingMask = barMask;
  root->addSubview(tabButtonsContainerView);
  tabIconsContainerView = std::make_shared<View>(bar);
  tabIconsContainerView->autoresizingMask = barMask;
  tabIconsContainerView->userInteractionEnabled = false;  // touches reach the buttons below
  contentContainerView = std::make_shared<View>(content);
  contentContainerView->autoresizingMask =
      platform::ui::kFlexibleWidth | platform::ui::kFlexibleHeight;
  // A child's page stays in its area: a page taller than it (a table laid
  // out for the whole screen) must not cover the tab buttons.
  contentContainerView->clipsToBounds = true;
  root->addSubview(contentContainerView);
  // The indicator's width follows the number of icons, not of children: four icons in a width of
  // 320 make it 80 wide. Without icons the divisor is 1, which avoids a division by zero.
  const double tabs = iconsImageArray.empty() ? 1.0 : static_cast<double>(iconsImageArray.size());
  indicatorImageView = std::make_shared<platform::ui::ImageView>(Rect(0, bar.origin.y, w / tabs, t));
  indicatorImageView->image = indicateImage;
  // The indicator goes in before the icons, so they are drawn over it.
  tabIconsContainerView->addSubview(indicatorImageView);
  root->addSubview(tabIconsContainerView);
  // This comes last because it fills, selects and lays out in the containers made above.
  reloadTabButtons();
}

void ZRTabBarController::viewDidUnload() {
  ViewController::viewDidUnload();
  // With the button container gone, tabButton() answers nullptr until loadView() builds a new one.
  tabButtonsContainerView.reset();
  contentContainerView.reset();
  indicatorImageView.reset();
}

void ZRTabBarController::setTabBarShown(bool shown) {
  if (!isViewLoaded() || shown == bar_shown_) return;
  bar_shown_ = shown;
  // The cast gives the list one element type, as background_ is an image view and the others are
  // plain views.
  for (View* v : {static_cast<View*>(background_.get()), tabButtonsContainerView.get(), tabIconsContainerView.get()}) {
    if (v) v->hidden = !shown;
  }
  const double h = view()->bounds().size.height;
  Rect content = contentContainerView->frame();
  const double bar = tabBarHeight;
  if (position == 1) {
    // With a bar of 49 in a view 480 high, the content is 431 high while the bar shows and 480
    // while it is hidden. A top bar also moves the content's origin.
    content.size.height = shown ? h - bar : h;
  } else {
    content.origin.y = shown ? bar : 0;
    content.size.height = shown ? h - bar : h;
  }
  contentContainerView->setFrame(content);
  // The page on show is resized here; the other pages get the current size when they are next
  // selected.
  if (selected_ < children_.size() && children_[selected_]->isViewLoaded()) {
    children_[selected_]->view()->setFrame(contentContainerView->bounds());
  }
}

void ZRTabBarController::removeTabButtons() {
  // The loop works on a copy, because removing a button changes the container's own list.
  const std::vector<std::shared_ptr<View>> buttons = tabButtonsContainerView->subviews();
  for (const auto& button : buttons) {
    // The search by tag can find the container itself, which must stay.
    if (View* icon = tabIconsContainerView->viewWithTag(button->tag + kIconTagOffset); icon && icon != tabIconsContainerView.get()) {
      icon->removeFromSuperview();
    }
    button->removeFromSuperview();
  }
}

void ZRTabBarController::addTabButtons() {
  for (size_t i = 0; i < children_.size(); ++i) {
    auto button = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::Custom);
    // The tag is the link between the parts: tabButton() finds button i by kButtonTagBase + i, and
    // its icon carries that tag plus kIconTagOffset. The two ranges must not overlap.
    button->tag = kButtonTagBase + static_cast<int>(i);
    const uint32_t index = static_cast<uint32_t>(i);
    // The controller owns the button through its view, so the handler holds the controller weakly.
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The tab changes as soon as it is touched, not when the finger lifts.
    button->addTarget(
        [weak, index](platform::ui::Control&) {
          if (auto self = std::dynamic_pointer_cast<ZRTabBarController>(weak.lock())) {
            self->setSelectedIndexAnimated(index, true);
          }
        },
        platform::ui::kTouchDown, this);
    button->setImage(entry(buttonsImageArray, i));
    // Touched and selected share an image, so the look does not change again when the touch
    // becomes the selection.
    button->setImage(entry(buttonsSelectedImageArray, i), platform::ui::kStateHighlighted);
    button->setImage(entry(buttonsSelectedImageArray, i), platform::ui::kStateSelected);
    button->setSelected(false);
    button->accessibilityLabel = children_[i]->title();
    tabButtonsContainerView->addSubview(button);
    auto icon = std::make_shared<platform::ui::ImageView>(button->frame());
    icon->tag = button->tag + kIconTagOffset;
    icon->image = entry(iconsImageArray, i);
    tabIconsContainerView->addSubview(icon);
  }
}

void ZRTabBarController::reloadTabButtons() {
  removeTabButtons();
  addTabButtons();
  const uint32_t remembered = selected_;
  // Forgetting the selection first keeps the next call from returning early for an unchanged
  // index, and from treating the current page as one that leaves. The delegate is asked again; if
  // it refuses, no tab stays selected.
  selected_ = kNotFound;
  setSelectedIndexAnimated(remembered, false);
  view()->setNeedsLayout();
  view()->layoutIfNeeded();
}

platform::ui::Button* ZRTabBarController::tabButton(uint32_t index) const {
  // kNotFound fails this range test too, as it must be larger than any possible tab count.
  if (!tabButtonsContainerView || index >= children_.size()) return nullptr;
  for (const auto& v : tabButtonsContainerView->subviews()) {
    if (v->tag == kButtonTagBase + static_cast<int>(index)) return dynamic_cast<platform::ui::Button*>(v.get());
  }
  return nullptr;
}

void ZRTabBarController::selectTabButton(uint32_t index, bool selected) {
  platform::ui::Button* button = tabButton(index);
  if (!button) return;
  button->setSelected(selected);
  if (auto* icon = dynamic_cast<platform::ui::ImageView*>(
          tabIconsContainerView->viewWithTag(button->tag + kIconTagOffset))) {
    // The icon is a separate image view that does not follow the button's state, so its image is
    // swapped by hand.
    icon->image = entry(selected ? iconsSelectedImageArray : iconsImageArray, index);
  }
}

void ZRTabBarController::centreIndicatorOnButton(const View& button) {
  Rect frame = indicatorImageView->frame();
  // Both containers have the same frame, so the button's x holds for the indicator. Rounding down
  // keeps half points out: a width of 75 around a centre of 120 gives x 83.
  frame.origin.x = button.center().x - std::floor(frame.size.width / 2);
  frame.origin.y = tabBarHeight - frame.size.height;
  indicatorImageView->setFrame(frame);
  indicatorImageView->hidden = false;
}

void ZRTabBarController::layoutTabButtons() {
  // The test for no children also guards the division by n below.
  if (!isViewLoaded() || children_.empty()) return;
  const size_t n = children_.size();
  const double width = view()->bounds().size.width;
  // Every tab but the last is floor(W / N) wide; the last takes the rest, so
  // rounding never leaves a gap at the right.
  const double each = std::floor(width / static_cast<double>(n));
  // Hidden until the loop meets the selected button, so it stays hidden when no tab is selected.
  indicatorImageView->hidden = true;
  double x = 0;
  for (size_t i = 0; i < n; ++i) {
    platform::ui::Button* button = tabButton(static_cast<uint32_t>(i));
    if (!button) continue;
    // A width of 320 over three tabs gives 106, 106 and 108.
    const double w = i + 1 == n ? width - each * static_cast<double>(n - 1) : each;
    Rect frame(x, 0, w, tabBarHeight);
    if (delegate && delegate->respondsToHeightAtIndex()) {
      const double h = delegate->zr_tabBarControllerHeightAtIndex(*this, static_cast<double>(i));
      // The button stands on the bar's bottom edge: a height of 60 on a bar of 49 starts at y -11
      // and rises above the bar.
      frame = Rect(x, tabBarHeight - h, w, h);
    }
    button->setFrame(frame);
    if (View* icon = tabIconsContainerView->viewWithTag(button->tag + kIconTagOffset)) {
      Rect iconFrame = frame;
      if (iconBottomInset > 0) {
        // The inset is cut from the bottom while the top stays: 49 less 15 leaves 34. An inset
        // larger than the button gives 0, not a negative height.
        iconFrame.size.height = std::max(0.0, frame.height() - iconBottomInset);
        icon->contentMode = platform::ui::ContentMode::ScaleAspectFit;
      }
      icon->setFrame(iconFrame);
    }
    // This needs the frame set above, as the indicator is placed from the button's centre.
    if (i == selected_) centreIndicatorOnButton(*button);
    x += w;
  }
}

platform::ui::ViewController* ZRTabBarController::selectedViewController() const {
  return selected_ < children_.size() ? children_[selected_].get() : nullptr;
}

void ZRTabBarController::setSelectedViewControllerAnimated(const ViewController* vc, bool animated) {
  for (size_t i = 0; i < children_.size(); ++i) {
    // A controller that is not a child, or nullptr, changes nothing.
    if (children_[i].get() == vc) {
      setSelectedIndexAnimated(static_cast<uint32_t>(i), animated);
      return;
    }
  }
}

void ZRTabBarController::setSelectedIndexAnimated(uint32_t index, bool animated) {
  // The delegate is asked before anything changes, even for the tab already selected or before the
  // view is loaded. An index out of range is not put to it.
  if (delegate && index < children_.size() &&
      !delegate->zr_tabBarControllerShouldSelectViewControllerAtIndex(*this, *children_[index], index)) {
    return;
  }
  if (!isViewLoaded()) {
    // The index is stored unchecked; reloadTabButtons() applies it once the view is built, and one
    // out of range then becomes kNotFound.
    selected_ = index;
    return;
  }
  if (index == selected_) return;
  // A slide still running ends its pages' appearances now, before this
  // choice begins new ones; its delegate call is dropped, its tab being no
  // longer the chosen one.
  if (slideEnd_) std::exchange(slideEnd_, nullptr)();
  std::shared_ptr<ViewController> leaving;
  const uint32_t old = selected_;
  if (old < children_.size()) {
    selectTabButton(old, false);
    leaving = children_[old];
  }
  selected_ = index;
  // An index past the end clears the content area and leaves no tab selected; the delegate is not
  // told.
  if (index >= children_.size()) {
    if (leaving) leaving->view()->removeFromSuperview();
    selected_ = kNotFound;
    return;
  }
  selectTabButton(index, true);
  std::shared_ptr<ViewController> arriving = children_[index];
  platform::ui::Button* button = tabButton(index);
  const Rect content = contentContainerView->bounds();
  // Read once, so that begin and end calls stay paired even if the controller leaves the screen
  // during the slide.
  const bool onScreen = isOnScreen();
  if (onScreen) {
    arriving->beginAppearanceTransition(true, animated && leaving);
    if (leaving) leaving->beginAppearanceTransition(false, animated);
  }
  const auto endAppearances = [arriving, leaving, onScreen] {
    if (onScreen) {
      arriving->endAppearanceTransition();
      if (leaving) leaving->endAppearanceTransition();
    }
  };
  // Without an old page there is nothing to slide against, so the first page appears at once even
  // when animation is asked for.
  if (!leaving || !animated) {
    if (leaving) leaving->view()->removeFromSuperview();
    arriving->view()->setFrame(content);
    contentContainerView->addSubview(arriving->view());
    if (button) centreIndicatorOnButton(*button);
    endAppearances();
    if (delegate) delegate->zr_tabBarControllerDidSelectViewControllerAtIndex(*this, *arriving, index);
    return;
  }
  // The new page comes in from the side of its tab; the old one leaves the other way.
  const double w = content.size.width;
  const double direction = old < index ? 1 : -1;
  // From tab 0 to tab 2 in a width of 320, the new page starts at x 320 and the old one ends at
  // -320; going back, the signs are reversed.
  arriving->view()->setFrame(offsetBy(content, direction * w));
  contentContainerView->addSubview(arriving->view());
  tabButtonsContainerView->userInteractionEnabled = false;
  std::weak_ptr<ViewController> weak = weak_from_this();
  // Held by the completion, so that touches are enabled again on this same container even if the
  // controller is gone by then.
  std::shared_ptr<View> buttons = tabButtonsContainerView;
  slideEnd_ = endAppearances;
  const uint64_t serial = ++slideSerial_;
  platform::ui::animateWithDuration(
      kSlideSeconds, 0, platform::ui::kAnimationOptionCurveEaseOut,
      [&] {
        // This block captures locals by reference, so it must run before the function returns; the
        // completion runs later and therefore holds copies.
        leaving->view()->setFrame(offsetBy(leaving->view()->frame(), -direction * w));
        arriving->view()->setFrame(content);
        if (button) centreIndicatorOnButton(*button);
      },
      [weak, leaving, arriving, buttons, index, serial](bool) {
        buttons->userInteractionEnabled = true;
        auto self = std::static_pointer_cast<ZRTabBarController>(weak.lock());
        if (!self) return;
        // A tab chosen again during the slide (by code) has the last word:
        // the page leaves only when it is not the one shown now; a later
        // choice has ended this slide's appearances already, and the
        // delegate hears of this slide only when none came.
        if (self->selectedViewController() != leaving.get()) leaving->view()->removeFromSuperview();
        // Both tests are needed. A later slide sets slideEnd_ again, and the serial tells the two
        // apart; a later choice without a slide leaves the serial alone but has emptied slideEnd_.
        if (serial != self->slideSerial_ || !self->slideEnd_) return;
        std::exchange(self->slideEnd_, nullptr)();
        if (self->delegate && self->selectedIndex() == index) {
          self->delegate->zr_tabBarControllerDidSelectViewControllerAtIndex(*self, *arriving, index);
        }
      });
}

void ZRTabBarController::setViewControllers(const std::vector<std::shared_ptr<ViewController>>& list) {
  // The page is remembered by identity, not by index: if B is selected in A, B, C and the new list
  // is B, C, the selection moves from 1 to 0. If the page is missing, the first tab is taken.
  std::shared_ptr<ViewController> remembered =
      selected_ < children_.size() ? children_[selected_] : std::shared_ptr<ViewController>();
  for (const auto& child : children_) {
    if (child->isViewLoaded()) child->view()->removeFromSuperview();
    child->removeFromParentViewController();
  }
  children_.clear();
  for (const auto& child : list) {
    // Empty entries are dropped here, which lets the other methods use children_ without null
    // checks; indices count the kept pages.
    if (child) children_.push_back(child);
  }
  auto it = std::find(children_.begin(), children_.end(), remembered);
  if (remembered && it != children_.end()) {
    selected_ = static_cast<uint32_t>(it - children_.begin());
  } else {
    selected_ = children_.empty() ? kNotFound : 0;
  }
  for (const auto& child : children_) addChildViewController(child);
  if (isViewLoaded()) {
    // The remembered page comes back at its new place.
    const uint32_t keep = selected_;
    // The old index means nothing in the new list, and left in place it could make the selection
    // below look unchanged.
    selected_ = kNotFound;
    removeTabButtons();
    addTabButtons();
    setSelectedIndexAnimated(keep, false);
    view()->setNeedsLayout();
    view()->layoutIfNeeded();
  }
}

bool ZRTabBarController::shouldAutorotateToInterfaceOrientation(platform::ui::InterfaceOrientation orientation) {
  for (const auto& child : children_) {
    // One child that refuses decides for all; with no children every orientation is allowed.
    if (!child->shouldAutorotateToInterfaceOrientation(orientation)) return false;
  }
  return true;
}

platform::ui::ViewController* ZRTabBarController::frontmostChild() {
  ViewController* selected = selectedViewController();
  // The question passes down through the selected page, so nested containers answer with their own
  // innermost page.
  return selected ? selected->frontmostChild() : this;
}

std::vector<platform::ui::ViewController*> ZRTabBarController::appearanceChildren() {
  ViewController* selected = selectedViewController();
  // Pages of unselected tabs are left out; the appearance calls for a change of tab come from
  // setSelectedIndexAnimated().
  return selected ? std::vector<ViewController*>{selected} : std::vector<ViewController*>{};
}
