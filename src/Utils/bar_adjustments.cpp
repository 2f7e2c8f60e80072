/*
 * Picks bar items, rotation answers and search bar looks by system version or by the screen on
 * top. Both sides build their item lists through sideItems and differ only in the version from
 * which the button stands alone. The install functions register the same functions as rules for
 * the whole application, so a direct call and an installed rule give the same result.
 */
#include "Utils/bar_adjustments.h"

#include "Utils/language_tools.h"
#include "platform/bundle.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/screen.h"

namespace bar_adjustments {
namespace {

platform::ui::Color flat() { return platform::ui::Color::rgb255(244, 246, 249); }

// The missing button is tested before alone, so a side without a button gets the spacer on every
// version. The spacer comes first in the list, ahead of the button.
std::vector<platform::ui::BarButtonItemPtr> sideItems(platform::ui::BarButtonItemPtr button, bool alone) {
  auto spacer = platform::ui::BarButtonItem::fixedSpace(kOuterMarginPoints);
  if (!button) return {spacer};
  if (alone) return {button};
  return {spacer, button};
}

const platform::ui::Device& device() { return platform::ui::Device::current(); }

// "取消" in the application's language (the default language's table while
// none is chosen).
std::string cancelTitle() {
  if (auto text = YCLanguageTools::shareInstance().locatizedStringForkey("cancel")) return *text;
  return platform::Bundle::main().localizedString("cancel", "Localizable", "zh-Hans");
}

}  // namespace

std::vector<platform::ui::BarButtonItemPtr> leftSideItems(platform::ui::BarButtonItemPtr button) {
  // 6.1 gets spacer and button, 7.0 the button alone.
  return sideItems(std::move(button), !device().systemVersionBefore(7, 0));
}

std::vector<platform::ui::BarButtonItemPtr> rightSideItems(platform::ui::BarButtonItemPtr button) {
  // Above 7.0 only (the version read as major.minor, so 7.0.4 is 7.0): on
  // 7.0 itself the right item keeps its spacer.
  return sideItems(std::move(button), !device().systemVersionBefore(7, 1));
}

void setLeftBarButtonItem(platform::ui::NavigationItem& item, platform::ui::BarButtonItemPtr button) {
  item.leftBarButtonItems = leftSideItems(std::move(button));
}

void setRightBarButtonItem(platform::ui::NavigationItem& item, platform::ui::BarButtonItemPtr button) {
  item.rightBarButtonItems = rightSideItems(std::move(button));
}

void installBarItemMargins() { platform::ui::NavigationItem::setSideItemsRules(leftSideItems, rightSideItems); }

bool shouldAutorotate(platform::ui::NavigationController& nav) {
  platform::ui::ViewController* top = nav.topViewController();
  // An empty stack has no screen to ask, so turning is allowed; the orientations below then leave
  // out only upside down.
  return top ? top->shouldAutorotate() : true;
}

unsigned supportedInterfaceOrientations(platform::ui::NavigationController& nav) {
  platform::ui::ViewController* top = nav.topViewController();
  return top ? top->supportedInterfaceOrientations() : platform::ui::kOrientationMaskAllButUpsideDown;
}

void installRotationRules() {
  // The top screen is looked up at each question, so after a push or pop the new top screen
  // answers without another install.
  platform::ui::NavigationController::setRotationRules(
      [](platform::ui::NavigationController& nav) { return shouldAutorotate(nav); },
      [](platform::ui::NavigationController& nav) { return supportedInterfaceOrientations(nav); });
}

bool isContainController(platform::ui::NavigationController& nav,
                         const std::function<bool(const platform::ui::ViewController&)>& isOfClass) {
  for (const auto& vc : nav.viewControllers()) {
    // Looks through the whole stack, not just its top, and passes over empty entries, so isOfClass
    // always gets a real screen.
    if (vc && isOfClass(*vc)) return true;
  }
  return false;
}

void amendSearchBarView(platform::ui::SearchBar& bar) {
  bar.backgroundColor = flat();
  // Every version ends with the flat colour and no background of its own.
  bar.barTintColor = flat();
  bar.backgroundImage = nullptr;
}

void amendCancelBtn(platform::ui::SearchBar& bar) {
  platform::ui::Button* cancel = bar.cancelButton();
  // Without a cancel button there is nothing to colour, so the call has to come once the bar has
  // one.
  if (!cancel) return;
  cancel->setTitleColor(platform::ui::Color::black());
  // From 7.0 the system names the button itself; before, it is named here in
  // the application's language and drawn flat.
  if (!device().systemVersionBefore(7, 0)) return;
  cancel->setTitle(cancelTitle());
  cancel->titleLabel().font = platform::ui::Font::systemFont(17);
  cancel->titleLabel().shadowColor = platform::ui::Color::clear();
  cancel->titleLabel().shadowOffset = {0, 0};
  auto plain = platform::ui::Image::filled(flat(), {50, 40});
  cancel->setBackgroundImage(plain);
  // The highlighted state gets the same picture, so a touch does not change the flat look.
  cancel->setBackgroundImage(plain, platform::ui::kStateHighlighted);
}

}  // namespace bar_adjustments
