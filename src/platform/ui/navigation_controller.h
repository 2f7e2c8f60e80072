// A navigation controller: a stack of screens under a navigation bar. Push
// and pop run the appearance calls of the screen that leaves and the one that
// comes (only while the navigation controller itself is on screen).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/bars.h"
#include "platform/ui/touch.h"
#include "platform/ui/view_controller.h"

namespace platform::ui {

class NavigationController;
class PanGestureRecognizer;

// Every operation is optional.
class NavigationControllerDelegate {
 public:
  virtual ~NavigationControllerDelegate() = default;
  virtual void navigationControllerWillShowViewControllerAnimated(NavigationController&, ViewController&, bool) {}
  virtual void navigationControllerDidShowViewControllerAnimated(NavigationController&, ViewController&, bool) {}
};

class NavigationController : public ViewController {
 public:
  NavigationController();
  explicit NavigationController(std::shared_ptr<ViewController> root);
  // Screens that outlive the stack (someone else still holds them) forget it.
  ~NavigationController() override;

  const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
  void setViewControllers(std::vector<std::shared_ptr<ViewController>> vcs, bool animated);
  ViewController* topViewController() const { return stack_.empty() ? nullptr : stack_.back().get(); }
  // The top screen, or what it presents.
  ViewController* visibleViewController() const;

  void pushViewController(std::shared_ptr<ViewController> vc, bool animated);
  // Each returns what left the stack (nothing when only the root is left).
  std::shared_ptr<ViewController> popViewControllerAnimated(bool animated);
  std::vector<std::shared_ptr<ViewController>> popToRootViewControllerAnimated(bool animated);
  std::vector<std::shared_ptr<ViewController>> popToViewController(const ViewController* vc, bool animated);

  NavigationBar& navigationBar() { return *bar_; }
  bool isNavigationBarHidden() const { return bar_->hidden; }
  void setNavigationBarHidden(bool hidden, bool animated = false);
  NavigationControllerDelegate* delegate = nullptr;  // not owned

  // The back item the top screen shows: its previous screen's back item or
  // title; nothing for the root or when the top screen hides it or has its
  // own left items.
  std::string backButtonTitle() const;

  void loadView() override;
  ViewController* frontmostChild() override;
  // Every way while the page on show turns every way in its containers;
  // otherwise a turn every page of the stack allows; upright always.
  bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) override;

  // The turn asked from system 6.0. A plain navigation controller answers
  // for itself as any page does; an application may give every navigation
  // controller at once rules of its own (none puts the plain answers back,
  // and so does Application::reset()).
  using AutorotateRule = std::function<bool(NavigationController&)>;
  using OrientationsRule = std::function<unsigned(NavigationController&)>;
  static void setRotationRules(AutorotateRule autorotate, OrientationsRule orientations);
  bool shouldAutorotate() override;
  unsigned supportedInterfaceOrientations() override;

 protected:
  std::vector<ViewController*> appearanceChildren() override;

 private:
  friend class TabBarController;
  void transition(ViewController* from, const std::shared_ptr<ViewController>& to, bool animated);
  void layoutContent();
  std::vector<std::shared_ptr<ViewController>> stack_;
  std::shared_ptr<NavigationBar> bar_;
};

// A navigation controller whose page can be dragged back: a sideways pan that
// starts at the left edge pops the top page once it has gone far enough (or
// fast enough). The controller is the pan's delegate; the drag works only
// while its switch is on and the stack holds more than the root.
class PanBackNavigationController : public NavigationController {
 public:
  // How near the left edge the finger must start, and how far (or how fast)
  // it must go before letting go pops the page.
  static constexpr double kEdgeWidthPoints = 30;
  static constexpr double kPopFraction = 0.3;
  static constexpr double kPopVelocityPointsPerSecond = 800;

  using NavigationController::NavigationController;

  // The drag-back's switch.
  bool dragBackEnabled = false;

  // The pan, made with the view.
  PanGestureRecognizer* backPanGestureRecognizer() const { return back_pan_.get(); }

  void loadView() override;

 protected:
  // Whether the pan takes a new touch (asked before the pan sees it).
  virtual bool gestureRecognizerShouldReceiveTouch(PanGestureRecognizer& pan, const Touch& touch);
  // Whether the pan may begin: the switch is on, there is a page to pop, it
  // started at the left edge and goes rightwards more than up or down.
  virtual bool gestureRecognizerShouldBegin(PanGestureRecognizer& pan);

 private:
  void handleBackPan(PanGestureRecognizer& pan);
  std::shared_ptr<PanGestureRecognizer> back_pan_;
};

}  // namespace platform::ui
