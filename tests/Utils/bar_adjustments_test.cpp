// Bar button margins by system version, rotation by the top screen, a
// screen class in a stack, and the flat search bar.
#include "Utils/bar_adjustments.h"

#include <gtest/gtest.h>

#include "Utils/language_tools.h"
#include "platform/bundle.h"
#include "platform/ui/application.h"
#include "platform/ui/bars.h"
#include "platform/ui/image.h"
#include "platform/ui/screen.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"

namespace {

using platform::ui::BarButtonItem;

// Checks how bars and rotation are adjusted: spacers beside bar buttons, a flat search bar with a
// renamed cancel button, and navigation stacks that turn as their top screen allows. The
// adjustments are called directly in some tests, and in others installed as rules that the bar
// items and navigation controllers then follow by themselves. System version, language and
// installed rules are shared by the whole process, so each test that changes one holds a guard
// whose destructor puts it back, even when an assertion leaves the test early.
class VersionGuard {
 public:
  explicit VersionGuard(const char* v) : saved_(platform::ui::Device::current().systemVersion) {
    platform::ui::Device::current().systemVersion = v;
  }
  ~VersionGuard() { platform::ui::Device::current().systemVersion = saved_; }

 private:
  std::string saved_;
};

// A margin is told by its width of 12 and the lack of a custom view; a null item is not one.
bool isSpacer(const platform::ui::BarButtonItemPtr& item) { return item && item->customView == nullptr && item->width == 12; }

TEST(BarAdjustments, SingleItemsKeepAnOuterMarginOnOlderSystems) {
  auto item = BarButtonItem::withTitle("编辑", platform::ui::BarButtonItemStyle::Plain, nullptr);
  // The two sides change at different versions: 6.1 has a spacer on both, 7.0.4 on the right only
  // and 8.0 on neither. A count of 2 is the spacer plus the item.
  struct Case {
    const char* version;
    size_t left, right;
  } cases[] = {{"6.1", 2, 2}, {"7.0.4", 1, 2}, {"8.0", 1, 1}};
  for (const Case& c : cases) {
    // Made anew in each round, so the real version is back before the next case begins.
    VersionGuard v(c.version);
    platform::ui::NavigationItem nav;
    bar_adjustments::setLeftBarButtonItem(nav, item);
    bar_adjustments::setRightBarButtonItem(nav, item);
    EXPECT_EQ(nav.leftBarButtonItems.size(), c.left) << c.version;
    EXPECT_EQ(nav.rightBarButtonItems.size(), c.right) << c.version;
    // The item is last in both lists, so a spacer, where there is one, stands in front of it.
    EXPECT_EQ(nav.leftBarButtonItems.back(), item);
    EXPECT_EQ(nav.rightBarButtonItems.back(), item);
    if (c.right == 2) {
      EXPECT_TRUE(isSpacer(nav.rightBarButtonItems.front())) << c.version;
    }
  }
  VersionGuard v("8.0");
  platform::ui::NavigationItem nav;
  // A null item still leaves a lone spacer on 8.0, although a real item gets none there.
  bar_adjustments::setLeftBarButtonItem(nav, nullptr);
  ASSERT_EQ(nav.leftBarButtonItems.size(), 1u);
  EXPECT_TRUE(isSpacer(nav.leftBarButtonItems.front()));
}

// Refuses to turn and allows portrait only. Being a class of its own, it also serves as the one to
// look for in a stack.
class Fixed : public platform::ui::ViewController {
 public:
  bool shouldAutorotate() override { return false; }
  unsigned supportedInterfaceOrientations() override { return platform::ui::kOrientationMaskPortrait; }
};

TEST(BarAdjustments, StacksRotateAsTheirTopScreenAndKnowTheirScreens) {
  auto root = std::make_shared<platform::ui::ViewController>();
  auto nav = std::make_shared<platform::ui::NavigationController>(root);
  // The plain root allows turning, so the change after the push can come only from the new top
  // screen.
  EXPECT_TRUE(bar_adjustments::shouldAutorotate(*nav));
  nav->pushViewController(std::make_shared<Fixed>(), false);
  EXPECT_FALSE(bar_adjustments::shouldAutorotate(*nav));
  EXPECT_EQ(bar_adjustments::supportedInterfaceOrientations(*nav), platform::ui::kOrientationMaskPortrait);
  const auto isFixed = [](const platform::ui::ViewController& vc) { return dynamic_cast<const Fixed*>(&vc) != nullptr; };
  const auto isNav = [](const platform::ui::ViewController& vc) {
    return dynamic_cast<const platform::ui::NavigationController*>(&vc) != nullptr;
  };
  EXPECT_TRUE(bar_adjustments::isContainController(*nav, isFixed));
  // Only the screens inside the stack are searched; the navigation controller does not count as
  // one of its own.
  EXPECT_FALSE(bar_adjustments::isContainController(*nav, isNav));
}

TEST(BarAdjustments, SearchBarIsFlatAndItsCancelButtonBlack) {
  for (const char* version : {"6.1", "7.0", "9.3"}) {
    SCOPED_TRACE(version);
    VersionGuard v(version);
    platform::ui::SearchBar bar(platform::ui::Rect(0, 0, 320, 44));
    bar_adjustments::amendSearchBarView(bar);
    EXPECT_EQ(bar.backgroundColor, platform::ui::Color::rgb255(244, 246, 249));
    EXPECT_EQ(bar.barTintColor, platform::ui::Color::rgb255(244, 246, 249));
    bar_adjustments::amendCancelBtn(bar);  // no cancel button yet: nothing changes
    // The cancel button exists only once it is shown, so this must come before the colour can be
    // applied.
    bar.setShowsCancelButton(true);
    bar_adjustments::amendCancelBtn(bar);
    ASSERT_TRUE(bar.cancelButton());
    EXPECT_EQ(bar.cancelButton()->titleColorForState(platform::ui::kStateNormal), platform::ui::Color::black());
  }
}

// Before 7.0 the button is named in the application's language and drawn
// flat; from 7.0 on it keeps the name the system gave it.
TEST(BarAdjustments, CancelButtonIsNamedHereOnlyBeforeSystem7) {
  // Clears the chosen language on leaving the test instead of restoring an earlier one.
  struct LanguageGuard {
    ~LanguageGuard() { YCLanguageTools::shareInstance().setLanguageBundle(std::nullopt); }
  } language;
  // With no language chosen the title is the Chinese one. 6.1.3 and 7.0.4 check that a version
  // with three parts falls on the right side of 7.
  struct Case {
    const char* version;
    const char* language;  // the application's
    const char* title;     // nullptr: the system's own, untouched
  } cases[] = {
      {"6.1", "zh-Hans", "取消"}, {"6.1", "en", "Cancel"}, {"6.1.3", nullptr, "取消"},
      {"7.0", "zh-Hans", nullptr}, {"7.0.4", "en", nullptr}, {"8.1", "en", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.version) + " " + (c.language ? c.language : "none"));
    VersionGuard v(c.version);
    // The language is given as the path of its folder, such as en.lproj under the resources; no
    // value means none is chosen.
    YCLanguageTools::shareInstance().setLanguageBundle(
        c.language ? std::optional<std::string>((platform::Bundle::main().resourcePath() /
                                                 (std::string(c.language) + ".lproj"))
                                                    .string())
                   : std::nullopt);
    platform::ui::SearchBar bar(platform::ui::Rect(0, 0, 320, 44));
    bar.setShowsCancelButton(true);
    platform::ui::Button& cancel = *bar.cancelButton();
    // A marker title that no language would produce, so it shows whether the name was replaced or
    // left alone.
    cancel.setTitle("system");
    bar_adjustments::amendCancelBtn(bar);
    // Checked ahead of the split by version, because the black title applies on both sides of 7.
    EXPECT_EQ(cancel.titleColorForState(platform::ui::kStateNormal), platform::ui::Color::black());
    if (!c.title) {
      EXPECT_EQ(cancel.titleForState(platform::ui::kStateNormal), "system");
      EXPECT_EQ(cancel.backgroundImageForState(platform::ui::kStateNormal), nullptr);
      continue;
    }
    EXPECT_EQ(cancel.titleForState(platform::ui::kStateNormal), c.title);
    EXPECT_EQ(cancel.titleLabel().font.pointSize, 17);
    EXPECT_EQ(cancel.titleLabel().shadowColor, platform::ui::Color::clear());
    // Both states need the flat image, or pressing the button would bring back a different
    // background.
    for (unsigned state : {platform::ui::kStateNormal, platform::ui::kStateHighlighted}) {
      auto image = cancel.backgroundImageForState(state);
      ASSERT_TRUE(image);
      EXPECT_EQ(image->size().width, 50);
      EXPECT_EQ(image->size().height, 40);
      // The corner pixel has the same colour that the search bar itself is given, so the button
      // blends into it.
      EXPECT_EQ(image->pixelAt(0, 0), platform::ui::Color::rgb255(244, 246, 249));
    }
  }
}

// The system's own name for the button is in the device's language.
TEST(BarAdjustments, SystemNamesTheCancelButtonInTheDeviceLanguage) {
  platform::Bundle& bundle = platform::Bundle::main();
  struct Guard {
    // The language is saved when the guard is built, before the loop changes it.
    std::string saved = platform::Bundle::main().preferredLanguage();
    ~Guard() { platform::Bundle::main().setPreferredLanguage(saved); }
  } guard;
  for (auto [language, title] : {std::pair{"zh-Hans", "取消"}, std::pair{"en", "Cancel"}}) {
    bundle.setPreferredLanguage(language);
    // A new bar is built after each change of language, so its button is named under that
    // language.
    platform::ui::SearchBar bar(platform::ui::Rect(0, 0, 320, 44));
    bar.setShowsCancelButton(true);
    EXPECT_EQ(bar.cancelButton()->titleForState(platform::ui::kStateNormal), title) << language;
  }
}

}  // namespace

namespace {

// Installed, the margins reach every navigation item's own setters, until
// the application is reset.
TEST(BarAdjustments, InstalledMarginsApplyToEveryNavigationItem) {
  auto item = BarButtonItem::withTitle("完成", platform::ui::BarButtonItemStyle::Plain, nullptr);
  // Never left installed for other tests, whatever fails here.
  struct Uninstall {
    // Passing null for both rules gives navigation items their plain setters back.
    ~Uninstall() { platform::ui::NavigationItem::setSideItemsRules(nullptr, nullptr); }
  } uninstall;
  bar_adjustments::installBarItemMargins();
  {
    // The inner scope ends this version before the reset, and the second half sets 6.1 again for
    // itself.
    VersionGuard v("6.1");
    platform::ui::ViewController page;
    page.navigationItem().setLeftBarButtonItem(item);
    page.navigationItem().setRightBarButtonItem(item);
    ASSERT_EQ(page.navigationItem().leftBarButtonItems.size(), 2u);
    EXPECT_TRUE(isSpacer(page.navigationItem().leftBarButtonItems[0]));
    EXPECT_TRUE(isSpacer(page.navigationItem().rightBarButtonItems[0]));
    // The getter passes over the margin and returns the item, although the list holds two entries.
    EXPECT_EQ(page.navigationItem().leftBarButtonItem(), item);
    EXPECT_EQ(page.navigationItem().rightBarButtonItem(), item);
    // A side filled by hand reads back as it stands.
    page.navigationItem().rightBarButtonItems = {BarButtonItem::fixedSpace(-16), item};
    // Assigning the list directly bypasses the setters. The first entry is returned because its
    // width of -16 is not that of a margin.
    EXPECT_EQ(page.navigationItem().rightBarButtonItem()->width, -16);
  }
  platform::ui::Application::shared().reset();
  // 6.1 again, where installed rules would add a spacer. A list holding the item alone therefore
  // proves that the reset removed them.
  VersionGuard v("6.1");
  platform::ui::NavigationItem plain;
  plain.setRightBarButtonItem(item);
  EXPECT_EQ(plain.rightBarButtonItems, std::vector<platform::ui::BarButtonItemPtr>{item});
  plain.setRightBarButtonItem(nullptr);
  // Without the rules a null item empties the side, whereas the adjusted setter leaves a spacer.
  EXPECT_TRUE(plain.rightBarButtonItems.empty());
}

}  // namespace

namespace {

// Allows portrait as well as landscape left. The mask has one bit per orientation, found by
// shifting 1 by the orientation's value, and the inherited shouldAutorotate is left as it is.
class LandscapeLeftOnly : public platform::ui::ViewController {
 public:
  unsigned supportedInterfaceOrientations() override {
    return 1u << static_cast<unsigned>(platform::ui::InterfaceOrientation::LandscapeLeft) |
           platform::ui::kOrientationMaskPortrait;
  }
};

// Installed, the window's turn is the top screen's to allow: the navigation
// controller at the root (or presented over it) answers as its top screen.
TEST(BarAdjustments, InstalledRotationLetsTheWindowTurnAsTheTopScreenWants) {
  using platform::ui::InterfaceOrientation;
  struct Uninstall {
    ~Uninstall() { platform::ui::NavigationController::setRotationRules(nullptr, nullptr); }
  } uninstall;
  auto window = std::make_shared<platform::ui::Window>();
  auto nav = std::make_shared<platform::ui::NavigationController>(std::make_shared<Fixed>());
  window->setRootViewController(nav);
  window->makeKeyAndVisible();
  // A plain navigation controller answers for itself: it turns over a page
  // that would not.
  EXPECT_TRUE(window->deviceDidRotateTo(InterfaceOrientation::LandscapeLeft));
  // Back to portrait, so that the refusal checked next starts from a known orientation.
  EXPECT_TRUE(window->deviceDidRotateTo(InterfaceOrientation::Portrait));
  bar_adjustments::installRotationRules();
  EXPECT_FALSE(window->deviceDidRotateTo(InterfaceOrientation::LandscapeLeft));
  // A refused turn leaves the orientation as it was.
  EXPECT_EQ(window->interfaceOrientation(), InterfaceOrientation::Portrait);
  nav->pushViewController(std::make_shared<LandscapeLeftOnly>(), false);
  // Landscape right is not in the top screen's mask, so turning is allowed in general but not to
  // this side.
  EXPECT_FALSE(window->deviceDidRotateTo(InterfaceOrientation::LandscapeRight));
  EXPECT_TRUE(window->deviceDidRotateTo(InterfaceOrientation::LandscapeLeft));
  EXPECT_TRUE(window->deviceDidRotateTo(InterfaceOrientation::Portrait));
  // A stack presented over the root answers for the turn as its own top.
  auto presented = std::make_shared<platform::ui::NavigationController>(std::make_shared<Fixed>());
  nav->presentViewController(presented, false);
  // The root's top screen would accept landscape left, so the refusal must come from the presented
  // stack.
  EXPECT_FALSE(window->deviceDidRotateTo(InterfaceOrientation::LandscapeLeft));
  presented->pushViewController(std::make_shared<platform::ui::ViewController>(), false);
  // The reverse case: the root's top screen refuses landscape right, but the plain screen on the
  // presented stack allows it.
  EXPECT_TRUE(window->deviceDidRotateTo(InterfaceOrientation::LandscapeRight));
  nav->dismissViewControllerAnimated(false);
  // The stacks are taken off the window while the rules are still installed; the guard, declared
  // first, is destroyed last.
  window->setRootViewController(nullptr);
}

}  // namespace
