// The image tab bar controller, driven through the window: touching tabs,
// the slide between pages on the manual clock, the delegate's say, and
// replacing the children.
#include "Utils/zr_tab_bar_controller.h"

#include <cmath>

#include "control_window.h"
#include "platform/ui/image.h"

namespace {

using platform::ui::Color;
using platform::ui::Image;
using platform::ui::Rect;
using platform::ui::ViewController;

class TabBarRecorder : public ZRTabBarControllerDelegate {
 public:
  bool zr_tabBarControllerShouldSelectViewControllerAtIndex(ZRTabBarController&, ViewController&,
                                                           uint32_t index) override {
    asked.push_back(index);
    return index != refused;
  }
  void zr_tabBarControllerDidSelectViewControllerAtIndex(ZRTabBarController&, ViewController&,
                                                        uint32_t index) override {
    selected.push_back(index);
  }
  bool respondsToHeightAtIndex() const override { return height > 0; }
  double zr_tabBarControllerHeightAtIndex(ZRTabBarController&, double index) override {
    return index == 1 ? height : 44;
  }
  std::vector<uint32_t> asked, selected;
  uint32_t refused = ZRTabBarController::kNotFound;
  double height = 0;
};

// A tab controller that lets its view go on a memory warning.
class UnloadingTabBarController : public ZRTabBarController {
 public:
  UnloadingTabBarController() { unloadsViewOnMemoryWarning = true; }
};

class ZRTabBar : public controltest::ControlWindow {
 protected:
  template <typename Tabs = ZRTabBarController, typename Page = ViewController>
  std::shared_ptr<ZRTabBarController> make(size_t n, int32_t position = 0) {
    std::shared_ptr<ZRTabBarController> tabs = std::make_shared<Tabs>();
    tabs->position = position;
    pages_.clear();
    for (size_t i = 0; i < n; ++i) {
      auto page = std::make_shared<Page>();
      page->setTitle("tab" + std::to_string(i));
      pages_.push_back(page);
      const auto picture = [](double shade) { return Image::filled(Color{shade, shade, shade, 1}, {20, 20}); };
      tabs->buttonsImageArray.push_back(picture(0.1));
      tabs->buttonsSelectedImageArray.push_back(picture(0.2));
      tabs->iconsImageArray.push_back(picture(0.3));
      tabs->iconsSelectedImageArray.push_back(picture(0.4));
    }
    tabs->indicateImage = Image::filled(Color::white(), {30, 4});
    tabs->setViewControllers(pages_);
    return tabs;
  }
  platform::ui::Button& button(ZRTabBarController& tabs, int i) {
    return *dynamic_cast<platform::ui::Button*>(tabs.tabButtonsContainerView->viewWithTag(1000 + i));
  }
  std::vector<std::shared_ptr<ViewController>> pages_;
};

TEST_F(ZRTabBar, BarAtTheBottomTabWidthsAndTheIndicator) {
  auto tabs = make(3, 1);
  show(tabs);
  tabs->view()->setNeedsLayout();
  tabs->view()->layoutIfNeeded();
  EXPECT_EQ(tabs->tabBarHeight, 44);
  EXPECT_GE(tabs->tabButtonsContainerView->frame().origin.y, tabs->contentContainerView->frame().maxY());
  EXPECT_EQ(tabs->tabButtonsContainerView->frame().maxY(), tabs->view()->bounds().maxY());
  EXPECT_EQ(button(*tabs, 0).frame().size.width, 106);
  EXPECT_EQ(button(*tabs, 1).frame().size.width, 106);
  EXPECT_EQ(button(*tabs, 2).frame().size.width, 108);
  EXPECT_EQ(button(*tabs, 2).frame().maxX(), 320);
  EXPECT_EQ(tabs->selectedIndex(), 0u);
  EXPECT_TRUE(button(*tabs, 0).selected());
  EXPECT_TRUE(pages_[0]->view()->isDescendantOfView(tabs->contentContainerView.get()));
  EXPECT_FALSE(tabs->indicatorImageView->hidden);
  const auto indicatorOn = [&](int i) {
    const Rect f = tabs->indicatorImageView->frame();
    return f.origin.x == button(*tabs, i).center().x - std::floor(f.size.width / 2) &&
           f.maxY() == tabs->tabBarHeight;
  };
  EXPECT_TRUE(indicatorOn(0));
  // Icons lie above the buttons but let the touches through.
  auto* icon = dynamic_cast<platform::ui::ImageView*>(tabs->tabIconsContainerView->viewWithTag(2001));
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->frame(), button(*tabs, 1).frame());
  EXPECT_TRUE(reachable(button(*tabs, 1)));
}

TEST_F(ZRTabBar, TouchingATabSlidesThePagesAndTheDelegateDecides) {
  TabBarRecorder rec;
  auto tabs = make(3);
  tabs->delegate = &rec;
  show(tabs);
  rec.asked.clear();
  rec.selected.clear();
  const double w = tabs->contentContainerView->bounds().size.width;

  ASSERT_TRUE(touchDown(button(*tabs, 2)));
  EXPECT_EQ(tabs->selectedIndex(), 2u);
  EXPECT_TRUE(button(*tabs, 2).selected());
  EXPECT_FALSE(button(*tabs, 0).selected());
  EXPECT_EQ(pages_[2]->view()->frame().origin.x, 0);   // the new page is in place...
  EXPECT_EQ(pages_[0]->view()->frame().origin.x, -w);  // ...the old one left to the left
  EXPECT_FALSE(tabs->tabButtonsContainerView->userInteractionEnabled);  // no second switch during the slide
  EXPECT_TRUE(rec.selected.empty());                                   // told after the slide
  settle();
  EXPECT_EQ(rec.selected, std::vector<uint32_t>{2});
  EXPECT_TRUE(tabs->tabButtonsContainerView->userInteractionEnabled);
  EXPECT_EQ(pages_[0]->view()->superview(), nullptr);
  const Rect f = tabs->indicatorImageView->frame();
  EXPECT_EQ(f.origin.x, button(*tabs, 2).center().x - std::floor(f.size.width / 2));

  // Back to tab 0: the old page leaves to the right.
  ASSERT_TRUE(touchDown(button(*tabs, 0)));
  EXPECT_EQ(pages_[2]->view()->frame().origin.x, w);
  settle();

  // The tab already shown: asked, nothing changes.
  rec.asked.clear();
  rec.selected.clear();
  ASSERT_TRUE(touchDown(button(*tabs, 0)));
  settle();
  EXPECT_EQ(rec.asked, std::vector<uint32_t>{0});
  EXPECT_TRUE(rec.selected.empty());
  // A refused tab stays unselected.
  rec.refused = 1;
  ASSERT_TRUE(touchDown(button(*tabs, 1)));
  settle();
  EXPECT_EQ(tabs->selectedIndex(), 0u);
  EXPECT_FALSE(button(*tabs, 1).selected());

  // A tab of its own height stands on the bar's bottom edge.
  rec.height = 30;
  tabs->view()->setNeedsLayout();
  tabs->view()->layoutIfNeeded();
  EXPECT_EQ(button(*tabs, 1).frame().origin.y, 14);
  EXPECT_EQ(button(*tabs, 1).frame().size.height, 30);
}

// A tab chosen by code while a slide runs: the page it brings stays on
// screen when the first slide ends, and the delegate hears only of it.
TEST_F(ZRTabBar, ASecondChoiceDuringTheSlideKeepsItsPageAndIsTheOneTold) {
  TabBarRecorder rec;
  auto tabs = make(3);
  tabs->delegate = &rec;
  show(tabs);
  rec.selected.clear();
  ASSERT_TRUE(touchDown(button(*tabs, 1)));
  tabs->setSelectedIndexAnimated(0, true);  // back at once, before the slide ends
  settle();
  EXPECT_EQ(tabs->selectedIndex(), 0u);
  EXPECT_NE(pages_[0]->view()->superview(), nullptr) << "the page of the chosen tab is shown";
  EXPECT_EQ(pages_[1]->view()->superview(), nullptr);
  EXPECT_EQ(rec.selected, std::vector<uint32_t>{0});
}

// A page that writes down the appearance calls it gets.
class AppearanceLog : public ViewController {
 public:
  void viewWillAppear(bool animated) override {
    ViewController::viewWillAppear(animated);
    calls.push_back("willAppear");
  }
  void viewDidAppear(bool animated) override {
    ViewController::viewDidAppear(animated);
    calls.push_back("didAppear");
  }
  void viewWillDisappear(bool animated) override {
    ViewController::viewWillDisappear(animated);
    calls.push_back("willDisappear");
  }
  void viewDidDisappear(bool animated) override {
    ViewController::viewDidDisappear(animated);
    calls.push_back("didDisappear");
  }
  std::vector<std::string> calls;
};

// Tabs chosen by code during a slide: every page hears each appearance it
// began end once, in order, and no page is told it appeared while it is
// still sliding in.
TEST_F(ZRTabBar, AChoiceDuringTheSlideEndsEachAppearanceOnce) {
  using Calls = std::vector<std::string>;
  struct Case {
    const char* name;
    std::vector<uint32_t> choices;  // by code, one after the other, within the slide
    std::vector<Calls> expected;    // per page, after the first page's appearance
  } cases[] = {
      {"back at once", {1, 0},
       {{"willDisappear", "didDisappear", "willAppear", "didAppear"},
        {"willAppear", "didAppear", "willDisappear", "didDisappear"},
        {}}},
      {"on to a third", {1, 2},
       {{"willDisappear", "didDisappear"},
        {"willAppear", "didAppear", "willDisappear", "didDisappear"},
        {"willAppear", "didAppear"}}},
      {"there, back and there again", {1, 0, 1},
       {{"willDisappear", "didDisappear", "willAppear", "didAppear", "willDisappear", "didDisappear"},
        {"willAppear", "didAppear", "willDisappear", "didDisappear", "willAppear", "didAppear"},
        {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TabBarRecorder rec;
    auto tabs = make<ZRTabBarController, AppearanceLog>(3);
    std::vector<std::shared_ptr<AppearanceLog>> pages;
    for (const auto& p : pages_) pages.push_back(std::static_pointer_cast<AppearanceLog>(p));
    show(tabs);
    tabs->delegate = &rec;
    for (auto& p : pages) p->calls.clear();
    for (size_t k = 0; k < c.choices.size(); ++k) {
      tabs->setSelectedIndexAnimated(c.choices[k], true);
      advance(std::chrono::milliseconds(100));
    }
    // The first slide is over; the last one still runs.
    advance(std::chrono::milliseconds(150));
    const auto& last = pages[c.choices.back()]->calls;
    EXPECT_NE(last.empty() ? "" : last.back(), "didAppear") << "told before its slide ends";
    settle();
    for (size_t i = 0; i < pages.size(); ++i) EXPECT_EQ(pages[i]->calls, c.expected[i]) << "page " << i;
    EXPECT_EQ(rec.selected, std::vector<uint32_t>{c.choices.back()});
    EXPECT_NE(pages[c.choices.back()]->view()->superview(), nullptr);
  }
}

TEST_F(ZRTabBar, APageTallerThanItsAreaLeavesTheTabsTouchable) {
  auto tabs = make(2, 1);
  show(tabs);
  // A page laid out for the whole screen, with an opaque background.
  auto tall = std::make_shared<platform::ui::View>(Rect(0, 0, 320, 568));
  tall->backgroundColor = Color::white();
  pages_[0]->view()->addSubview(tall);
  EXPECT_TRUE(tabs->contentContainerView->clipsToBounds);
  ASSERT_TRUE(touchDown(button(*tabs, 1)));
  settle();
  EXPECT_EQ(tabs->selectedIndex(), 1u);
  // With the bar hidden the page takes its place; shown again, it gives it back.
  const double h = tabs->view()->bounds().size.height;
  tabs->setTabBarShown(false);
  EXPECT_TRUE(tabs->tabButtonsContainerView->hidden);
  EXPECT_EQ(pages_[1]->view()->frame().size.height, h);
  tabs->setTabBarShown(true);
  EXPECT_FALSE(tabs->tabButtonsContainerView->hidden);
  EXPECT_EQ(pages_[1]->view()->frame().size.height, h - tabs->tabBarHeight);
  EXPECT_TRUE(reachable(button(*tabs, 0)));
}

TEST_F(ZRTabBar, ReplacingTheChildrenKeepsTheSelectedOneAndNeverInsertsAMissingOne) {
  auto tabs = make(3);
  show(tabs);
  tabs->setSelectedIndex(2);
  auto extra = std::make_shared<ViewController>();
  tabs->setViewControllers({extra, nullptr, pages_[2]});
  ASSERT_EQ(tabs->viewControllers().size(), 2u);
  EXPECT_EQ(tabs->selectedViewController(), pages_[2].get());
  EXPECT_EQ(tabs->selectedIndex(), 1u);
  EXPECT_EQ(tabs->childViewControllers().size(), 2u);
  EXPECT_EQ(pages_[0]->parentViewController(), nullptr);
  EXPECT_EQ(tabs->tabButtonsContainerView->subviews().size(), 2u);

  tabs->setViewControllers({pages_[0]});
  EXPECT_EQ(tabs->selectedIndex(), 0u);
  EXPECT_TRUE(pages_[0]->view()->isDescendantOfView(tabs->contentContainerView.get()));
  tabs->setViewControllers({});
  EXPECT_EQ(tabs->selectedIndex(), ZRTabBarController::kNotFound);
  EXPECT_EQ(tabs->selectedViewController(), nullptr);
  EXPECT_TRUE(tabs->contentContainerView->subviews().empty());

  // Before the view loads a selection is only kept.
  auto later = make(2);
  later->setSelectedIndex(1);
  show(later);
  EXPECT_EQ(later->selectedIndex(), 1u);
  EXPECT_TRUE(button(*later, 1).selected());
}

TEST_F(ZRTabBar, AViewLetGoReleasesTheContainersAndComesBackOnItsSelectedPage) {
  auto tabs = make<UnloadingTabBarController>(3);
  (void)tabs->view();
  tabs->setSelectedIndex(2);
  ViewController::sendMemoryWarning();
  EXPECT_FALSE(tabs->isViewLoaded());
  EXPECT_EQ(tabs->tabButtonsContainerView, nullptr);
  EXPECT_EQ(tabs->contentContainerView, nullptr);
  EXPECT_EQ(tabs->indicatorImageView, nullptr);
  tabs->setSelectedIndex(1);  // stored while there is no view
  show(tabs);
  EXPECT_EQ(tabs->selectedIndex(), 1u);
  EXPECT_TRUE(button(*tabs, 1).selected());
  EXPECT_FALSE(button(*tabs, 2).selected());
  EXPECT_EQ(pages_[1]->view()->superview(), tabs->contentContainerView.get());
}

// A page that answers the turn question as told.
class TurningPage : public ViewController {
 public:
  explicit TurningPage(bool landscape) : landscape_(landscape) {}
  bool shouldAutorotateToInterfaceOrientation(platform::ui::InterfaceOrientation o) override {
    return o == platform::ui::InterfaceOrientation::Portrait || landscape_;
  }

 private:
  bool landscape_;
};

TEST(ZRTabBarTurns, OnlyWhenEveryChildAnswersYes) {
  using platform::ui::InterfaceOrientation;
  ZRTabBarController empty;
  EXPECT_TRUE(empty.shouldAutorotateToInterfaceOrientation(InterfaceOrientation::LandscapeLeft));
  struct Case {
    std::vector<bool> children;
    bool landscape;
  };
  const Case cases[] = {{{true}, true}, {{true, true}, true}, {{true, false}, false}, {{false}, false}};
  for (const Case& c : cases) {
    ZRTabBarController tabs;
    std::vector<std::shared_ptr<ViewController>> pages;
    for (bool turns : c.children) pages.push_back(std::make_shared<TurningPage>(turns));
    tabs.setViewControllers(pages);
    EXPECT_EQ(tabs.shouldAutorotateToInterfaceOrientation(InterfaceOrientation::LandscapeRight), c.landscape);
    EXPECT_TRUE(tabs.shouldAutorotateToInterfaceOrientation(InterfaceOrientation::Portrait));
  }
}

}  // namespace
