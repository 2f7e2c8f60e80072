/*
 * Drives navigation, modal, alert and tab controllers through a real window and checks which
 * screens are told to appear or disappear, and in what order. Test screens write each lifecycle
 * call into one log owned by the fixture, and the tests drain that log between steps, so an
 * expected list covers only what happened since the last drain. Loading a view and making the
 * window visible both write to the log, so the order of calls inside a test matters. The remaining
 * checks read the resulting state: stacks, presenters, the top screen, frames and hit tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/alert_controller.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/view_controller.h"
#include "ui_fixture.h"

using namespace platform::ui;

namespace {
// Keeps a reference to the caller's log, not a copy, so the log has to outlive any callback the
// screen receives. The name doubles as the title, which is why a navigation controller can show it
// on the back button.
class Screen_ : public ViewController {
 public:
  Screen_(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) { setTitle(name_); }
  void viewDidLoad() override { log_.push_back(name_ + ".load"); }
  void viewWillAppear(bool) override { log_.push_back(name_ + ".willAppear"); }
  void viewDidAppear(bool) override { log_.push_back(name_ + ".didAppear"); }
  void viewWillDisappear(bool) override { log_.push_back(name_ + ".willDisappear"); }
  void viewDidDisappear(bool) override { log_.push_back(name_ + ".didDisappear"); }

 private:
  std::string name_;
  std::vector<std::string>& log_;
};
using Log = std::vector<std::string>;
}  // namespace

class ControllerTest : public UiTest {
 protected:
  // Every screen of a test shares the fixture's log, so entries from different screens line up in
  // the order they happened.
  std::shared_ptr<Screen_> make(const std::string& name) { return std::make_shared<Screen_>(name, log_); }
  // Returns the entries gathered so far and starts afresh. A moved-from vector has an unspecified
  // content, so the clear is what guarantees that the next step begins empty.
  Log take() {
    Log l = std::move(log_);
    log_.clear();
    return l;
  }
  Log log_;
};

TEST_F(ControllerTest, ViewLoadsOnFirstAccessOnly) {
  auto a = make("A");
  // Has to be asked before view(), because that call is what loads the view.
  EXPECT_FALSE(a->isViewLoaded());
  auto v = a->view();
  EXPECT_EQ(a->view(), v);
  EXPECT_EQ(take(), (Log{"A.load"}));
  EXPECT_EQ(v->frame(), Rect(0, 0, 320, 568));
}

TEST_F(ControllerTest, PushAndPopRunAppearanceInOrder) {
  auto root = make("root");
  auto nav = std::make_shared<NavigationController>(root);
  window_->setRootViewController(nav);
  EXPECT_TRUE(take().empty());  // nothing appears before the window shows
  window_->makeKeyAndVisible();
  EXPECT_EQ(take(), (Log{"root.load", "root.willAppear", "root.didAppear"}));

  auto detail = make("detail");
  nav->pushViewController(detail, true);
  // The two screens interleave: both "will" calls come before both "did" calls, and the new view
  // is loaded before the old screen hears anything.
  EXPECT_EQ(take(), (Log{"detail.load", "root.willDisappear", "detail.willAppear", "root.didDisappear",
                         "detail.didAppear"}));
  EXPECT_EQ(nav->topViewController(), detail.get());
  EXPECT_EQ(detail->navigationController(), nav.get());
  EXPECT_EQ(nav->backButtonTitle(), "root");
  EXPECT_EQ(window_->topViewController(), detail.get());
  EXPECT_TRUE(detail->view()->window() == window_.get());
  EXPECT_FALSE(root->view()->window());

  auto third = make("third");
  nav->pushViewController(third, false);
  // Drops the entries of the third push, so that the next list starts with the pop.
  take();
  auto popped = nav->popToRootViewControllerAnimated(true);
  ASSERT_EQ(popped.size(), 2u);
  // The popped screens come back in stack order, lowest first: detail at 0, third at 1.
  EXPECT_EQ(popped[0], detail);
  // Only the screen that was seen and the one that comes back hear of it.
  EXPECT_EQ(take(), (Log{"third.willDisappear", "root.willAppear", "third.didDisappear", "root.didAppear"}));
  EXPECT_EQ(nav->popViewControllerAnimated(true), nullptr);  // the root stays
  EXPECT_EQ(third->navigationController(), nullptr);

  // The test still holds both pointers, so the popped screens can go back on the stack. Their
  // views are already loaded.
  nav->pushViewController(detail, false);
  nav->pushViewController(third, false);
  take();
  auto gone = nav->popToViewController(detail.get(), false);
  EXPECT_EQ(gone, (std::vector<std::shared_ptr<ViewController>>{third}));
  EXPECT_EQ(take(), (Log{"third.willDisappear", "detail.willAppear", "third.didDisappear", "detail.didAppear"}));
  // The temporary screen lives until the end of this full expression, so the raw pointer stays
  // valid during the call. A screen that is not on the stack pops nothing.
  EXPECT_TRUE(nav->popToViewController(make("stranger").get(), false).empty());
  // Pushing a screen that is already on the stack does nothing.
  nav->pushViewController(detail, false);
  EXPECT_EQ(nav->viewControllers().size(), 2u);
}

TEST_F(ControllerTest, ModalPresentationCoversAndReturns) {
  auto root = make("root");
  auto nav = std::make_shared<NavigationController>(root);
  window_->setRootViewController(nav);
  window_->makeKeyAndVisible();
  take();
  auto modal = make("modal");
  bool done = false;
  // The completion has run by the time the call returns, even with animation asked for, so
  // capturing a local by reference works here.
  root->presentViewController(modal, true, [&] { done = true; });
  EXPECT_TRUE(done);
  EXPECT_EQ(take(), (Log{"modal.load", "root.willDisappear", "modal.willAppear", "root.didDisappear",
                         "modal.didAppear"}));
  // A screen inside a container presents from the container.
  EXPECT_EQ(modal->presentingViewController(), nav.get());
  EXPECT_EQ(window_->topViewController(), modal.get());
  auto over = make("over");
  modal->presentViewController(over, false);
  take();
  // Dismissing from the first presenter takes both away.
  nav->dismissViewControllerAnimated(true);
  // Only the topmost modal hears that it goes; the one beneath had already disappeared when it was
  // covered, so it has no entry.
  EXPECT_EQ(take(), (Log{"over.willDisappear", "root.willAppear", "over.didDisappear", "root.didAppear"}));
  EXPECT_EQ(nav->presentedViewController(), nullptr);
  EXPECT_EQ(window_->topViewController(), root.get());
  EXPECT_FALSE(modal->view()->window());
}

TEST_F(ControllerTest, AnAlertStandsOverItsPresenterWhichStaysInView) {
  auto root = make("root");
  auto nav = std::make_shared<NavigationController>(root);
  window_->setRootViewController(nav);
  window_->makeKeyAndVisible();
  take();
  auto alert = AlertController::alertControllerWithTitle("T", "\n\n", AlertControllerStyle::ActionSheet);
  Log handled;
  // The handler reads root's state at the moment it runs, which makes the order of dismissal and
  // handler visible in the recorded text.
  EXPECT_TRUE(alert->addAction({"A", AlertActionStyle::Default, [&](const AlertAction& a) {
    // The alert has gone by the time its handler runs.
    handled.push_back(a.title + (root->presentedViewController() ? " shown" : " gone"));
  }}));
  EXPECT_TRUE(alert->addAction({"Cancel", AlertActionStyle::Cancel, nullptr}));
  EXPECT_FALSE(alert->addAction({"Again", AlertActionStyle::Cancel, nullptr}));  // one cancel only
  auto extra = std::make_shared<View>(Rect(0, 0, 10, 10));
  alert->alertView().addSubview(extra);
  root->presentViewController(alert, true);
  EXPECT_TRUE(take().empty());  // the presenter neither goes nor comes back
  EXPECT_TRUE(root->isAppeared());
  EXPECT_EQ(window_->topViewController(), alert.get());
  ASSERT_EQ(alert->actionButtons().size(), 2u);
  // A sheet: the panel above the cancel button, both at the bottom edge.
  const Rect panel = alert->alertView().convertRectToView(alert->alertView().bounds(), nullptr);
  const Rect cancel = alert->actionButtons()[1]->convertRectToView(alert->actionButtons()[1]->bounds(), nullptr);
  EXPECT_LE(panel.maxY(), cancel.minY());
  EXPECT_NEAR(cancel.maxY(), window_->bounds().height() - AlertController::kMarginPoints, 0.01);
  EXPECT_TRUE(extra->isDescendantOfView(alert->view().get()));
  // Dismissal and handler both finish inside this call, so the results can be checked straight
  // after it.
  alert->actionButtons()[0]->sendActionsForControlEvents(kTouchUpInside);
  EXPECT_EQ(handled, Log{"A gone"});
  EXPECT_EQ(root->presentedViewController(), nullptr);
  EXPECT_TRUE(take().empty());
  EXPECT_TRUE(root->isAppeared());
}

TEST_F(ControllerTest, TabsSwitchAppearanceAndBadges) {
  auto a = make("a");
  auto b = make("b");
  auto tabs = std::make_shared<TabBarController>();
  tabs->setViewControllers({std::make_shared<NavigationController>(a), b});
  window_->setRootViewController(tabs);
  window_->makeKeyAndVisible();
  // The second tab has no entry yet: its view loads only once it is selected.
  EXPECT_EQ(take(), (Log{"a.load", "a.willAppear", "a.didAppear"}));
  b->tabBarItem().badgeValue = "3";
  EXPECT_TRUE(tabs->selectTabAtIndex(1));
  // The first tab is a navigation controller, yet the screen inside it hears the change, because
  // the container passes appearance on.
  EXPECT_EQ(take(), (Log{"b.load", "a.willDisappear", "b.willAppear", "a.didDisappear", "b.didAppear"}));
  EXPECT_EQ(tabs->selectedViewController(), b.get());
  EXPECT_EQ(window_->topViewController(), b.get());
  EXPECT_EQ(b->tabBarController(), tabs.get());
  // There are two tabs, so index 5 is refused.
  EXPECT_FALSE(tabs->selectTabAtIndex(5));
  tabs->setSelectedIndex(0);
  EXPECT_EQ(window_->topViewController(), a.get());
  auto hiding = make("hiding");
  hiding->hidesBottomBarWhenPushed = true;
  a->navigationController()->pushViewController(hiding, false);
  EXPECT_TRUE(tabs->isTabBarHidden());
}

TEST_F(ControllerTest, ScreenInsidePresentedStackDismissesTheStack) {
  auto root = make("root");
  window_->setRootViewController(std::make_shared<NavigationController>(root));
  window_->makeKeyAndVisible();
  auto form = make("form");
  auto stack = std::make_shared<NavigationController>(form);
  root->presentViewController(stack, false);
  auto second = make("second");
  stack->pushViewController(second, false);
  // Every screen of the presented stack sees who presented it.
  auto* host = window_->rootViewController();
  EXPECT_EQ(form->presentingViewController(), host);
  EXPECT_EQ(second->presentingViewController(), host);
  EXPECT_EQ(root->presentedViewController(), stack.get());
  take();
  // A counter instead of a flag, so that a completion called again by the later dismissals would
  // show as 2 or more.
  int done = 0;
  second->dismissViewControllerAnimated(false, [&] { ++done; });
  EXPECT_EQ(done, 1);
  // The form is absent because it had already disappeared when the second screen was pushed over
  // it.
  EXPECT_EQ(take(), (Log{"second.willDisappear", "root.willAppear", "second.didDisappear", "root.didAppear"}));
  EXPECT_EQ(host->presentedViewController(), nullptr);
  EXPECT_EQ(form->presentingViewController(), nullptr);
  EXPECT_FALSE(stack->view()->window());
  EXPECT_EQ(window_->topViewController(), root.get());
  // Nothing left to dismiss: nothing happens and the completion does not
  // claim otherwise.
  second->dismissViewControllerAnimated(false, [&] { ++done; });
  root->dismissViewControllerAnimated(false, [&] { ++done; });
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(take().empty());
}

TEST_F(ControllerTest, PushedScreenThatHidesTheTabBarGetsItsRoom) {
  auto home = make("home");
  auto nav = std::make_shared<NavigationController>(home);
  auto tabs = std::make_shared<TabBarController>();
  tabs->setViewControllers({nav, make("other")});
  window_->setRootViewController(tabs);
  window_->makeKeyAndVisible();
  // At y = 548 the point lies inside the bar, which takes the lowest 49 points of the 568-point
  // screen, from 519 down.
  const Point onBar{40, 568 - 20};
  // Runs a fresh hit test on each call, so it reflects the current layout; a point that hits
  // nothing counts as a miss.
  auto barHit = [&] {
    View* hit = window_->hitTest(onBar);
    return hit && hit->isDescendantOfView(&tabs->tabBar());
  };
  EXPECT_TRUE(barHit());
  // Measured while the bar still shows; the later heights are compared with it.
  double shortHeight = home->view()->frame().height();
  auto detail = make("detail");
  detail->hidesBottomBarWhenPushed = true;
  nav->pushViewController(detail, false);
  EXPECT_TRUE(tabs->isTabBarHidden());
  EXPECT_EQ(tabs->tabBar().window(), nullptr);
  EXPECT_FALSE(barHit());
  EXPECT_TRUE(window_->hitTest(onBar)->isDescendantOfView(detail->view().get()));
  EXPECT_EQ(detail->view()->frame().height(), shortHeight + 49);
  // A further push keeps it hidden; going back brings the bar and the short
  // content back.
  auto deeper = make("deeper");
  // This screen does not ask for a hidden bar itself; the bar stays away because of the screen
  // below it on the stack.
  nav->pushViewController(deeper, false);
  EXPECT_FALSE(barHit());
  nav->popToRootViewControllerAnimated(false);
  EXPECT_FALSE(tabs->isTabBarHidden());
  EXPECT_TRUE(barHit());
  EXPECT_EQ(home->view()->frame().height(), shortHeight);
}
