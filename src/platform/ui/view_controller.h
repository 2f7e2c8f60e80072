// View controllers. The view is made on first access (loadView, then
// viewDidLoad). Appearance calls come in the order a screen relies on:
// will-appear before the view shows, did-appear after; will-disappear and
// did-disappear around its leaving; each at most once per transition.
// Transitions are immediate (no frames); completion blocks run before the
// presenting call returns.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/bar_button_item.h"
#include "platform/ui/view.h"

namespace platform::ui {

class NavigationController;
class TabBarController;

enum InterfaceOrientationMask : unsigned {
  kOrientationMaskPortrait = 1u << 1,
  kOrientationMaskLandscapeLeft = 1u << 4,
  kOrientationMaskLandscapeRight = 1u << 3,
  kOrientationMaskPortraitUpsideDown = 1u << 2,
  kOrientationMaskAllButUpsideDown = (1u << 1) | (1u << 3) | (1u << 4),
};
enum class InterfaceOrientation { Portrait = 1, PortraitUpsideDown = 2, LandscapeRight = 3, LandscapeLeft = 4 };

enum RectEdge : unsigned { kRectEdgeNone = 0, kRectEdgeTop = 1, kRectEdgeLeft = 2, kRectEdgeBottom = 4,
                           kRectEdgeRight = 8, kRectEdgeAll = 15 };

class ViewController : public std::enable_shared_from_this<ViewController> {
 public:
  ViewController();
  virtual ~ViewController();
  ViewController(const ViewController&) = delete;
  ViewController& operator=(const ViewController&) = delete;
  // Screens alive now (tests check that none is left behind).
  static size_t liveCount();

  // The view, made on first access.
  std::shared_ptr<View> view();
  bool isViewLoaded() const { return view_ != nullptr; }
  void setView(std::shared_ptr<View> view);

  // Life cycle, for subclasses.
  virtual void loadView();
  virtual void viewDidLoad() {}
  virtual void viewWillAppear(bool /*animated*/) {}
  virtual void viewDidAppear(bool /*animated*/) {}
  virtual void viewWillDisappear(bool /*animated*/) {}
  virtual void viewDidDisappear(bool /*animated*/) {}

  // Memory warnings. sendMemoryWarning() tells every live screen. By default
  // a screen keeps its view; one that lets it go (unloadsViewOnMemoryWarning)
  // loses it only while the view is in no window and no superview, then hears
  // viewDidUnload. The view is made again on the next access.
  static void sendMemoryWarning();
  virtual void didReceiveMemoryWarning();
  virtual void viewDidUnload() {}

  // Rotation: the default turns with the phone except upside down.
  virtual bool shouldAutorotate() { return true; }
  virtual unsigned supportedInterfaceOrientations() { return kOrientationMaskAllButUpsideDown; }
  virtual InterfaceOrientation preferredInterfaceOrientationForPresentation() {
    return InterfaceOrientation::Portrait;
  }
  // The turn asked of the window's root on systems before 6.0 (from 6.0 the
  // front page's shouldAutorotate and supportedInterfaceOrientations
  // decide): a plain page stays upright.
  virtual bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) {
    return orientation == InterfaceOrientation::Portrait;
  }
  // A page that its navigation and tab containers let turn every way while
  // it is the one on show (the picture viewer and the picked-picture
  // preview), whatever the pages under it allow.
  virtual bool turnsEveryWayInItsContainers() const { return false; }
  // Told before the interface turns (the window's root first); the default
  // tells the children on show.
  virtual void willRotateToInterfaceOrientation(InterfaceOrientation orientation, double duration);

  // The title also names the navigation and tab bar items.
  const std::string& title() const { return title_; }
  void setTitle(const std::string& title);
  NavigationItem& navigationItem() { return navigation_item_; }
  TabBarItem& tabBarItem() { return tab_bar_item_; }

  bool hidesBottomBarWhenPushed = false;
  // Over full screen, the presenting screen stays in view under this one:
  // presenting and dismissing do not make it disappear and appear again.
  enum class ModalPresentationStyle { FullScreen, OverFullScreen };
  ModalPresentationStyle modalPresentationStyle = ModalPresentationStyle::FullScreen;
  unsigned edgesForExtendedLayout = kRectEdgeAll;
  bool extendedLayoutIncludesOpaqueBars = false;
  bool automaticallyAdjustsScrollViewInsets = true;

  // Containment.
  ViewController* parentViewController() const { return parent_; }
  const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return children_; }
  void addChildViewController(std::shared_ptr<ViewController> child);
  void removeFromParentViewController();
  NavigationController* navigationController() const;
  TabBarController* tabBarController() const;

  // Modal presentation over the whole screen.
  void presentViewController(std::shared_ptr<ViewController> vc, bool animated,
                             std::function<void()> completion = {});
  // Dismisses what this screen (or the container it is in) presented, or
  // else the presented container this screen is part of. The completion
  // runs only when something was dismissed.
  void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {});
  // Both look through the containers this screen is in: a screen inside a
  // presented navigation stack sees who presented the stack.
  ViewController* presentedViewController() const;
  ViewController* presentingViewController() const;

  // Appearance transitions (containers forward them to their visible child).
  void beginAppearanceTransition(bool appearing, bool animated);
  void endAppearanceTransition();
  bool isAppeared() const { return appearance_ == Appearance::Appeared; }
  bool isAppearing() const { return appearance_ == Appearance::Appearing; }
  bool isOnScreen() const {
    return appearance_ == Appearance::Appearing || appearance_ == Appearance::Appeared;
  }

  // The controller a person sees in this one: the top of a navigation stack
  // or the selected tab, followed down.
  virtual ViewController* frontmostChild() { return this; }

 protected:
  bool unloadsViewOnMemoryWarning = false;
  // The children that appear and disappear with this controller.
  virtual std::vector<ViewController*> appearanceChildren();
  void setParent(ViewController* p) { parent_ = p; }
  friend class NavigationController;
  friend class TabBarController;

 private:
  enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
  ViewController* presentationHost();

  std::shared_ptr<View> view_;
  std::string title_;
  NavigationItem navigation_item_;
  TabBarItem tab_bar_item_;
  ViewController* parent_ = nullptr;
  std::vector<std::shared_ptr<ViewController>> children_;
  std::shared_ptr<ViewController> presented_;
  ViewController* presenting_ = nullptr;
  Appearance appearance_ = Appearance::Disappeared;
  bool animated_ = false;
};

using ViewControllerPtr = std::shared_ptr<ViewController>;

}  // namespace platform::ui
