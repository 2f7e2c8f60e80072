// Looks and behaviour of the portal's navigation and search bars across
// system versions: single bar button items with a 12-point outer margin on
// older systems, rotation as the top screen wants, a test for a screen class
// in a stack, and the flat search bar with its black cancel button.
#pragma once

#include <functional>

#include "platform/ui/bar_button_item.h"
#include "platform/ui/bars.h"
#include "platform/ui/navigation_controller.h"

namespace bar_adjustments {

constexpr double kOuterMarginPoints = 12;

// The side's item list: the item alone on newer systems (left from 7.0,
// right above 7.0), else a 12-point spacer and the item; the spacer alone
// for no item.
std::vector<platform::ui::BarButtonItemPtr> leftSideItems(platform::ui::BarButtonItemPtr button);
std::vector<platform::ui::BarButtonItemPtr> rightSideItems(platform::ui::BarButtonItemPtr button);
void setLeftBarButtonItem(platform::ui::NavigationItem& item, platform::ui::BarButtonItemPtr button);
void setRightBarButtonItem(platform::ui::NavigationItem& item, platform::ui::BarButtonItemPtr button);
// Makes these the single-item setters of every navigation item of the
// application (until Application::reset()).
void installBarItemMargins();

// The top screen's rotation answers.
bool shouldAutorotate(platform::ui::NavigationController& nav);
unsigned supportedInterfaceOrientations(platform::ui::NavigationController& nav);
// Makes every navigation controller of the application turn as its top
// screen wants (until Application::reset()).
void installRotationRules();

// A screen of the kind (the test says whether a screen is one) is in the stack.
bool isContainController(platform::ui::NavigationController& nav,
                         const std::function<bool(const platform::ui::ViewController&)>& isOfClass);

// The bar shows the flat colour (244, 246, 249) without its own background.
void amendSearchBarView(platform::ui::SearchBar& bar);
// The cancel button's title turns black; before 7.0 it also reads "取消" in
// the application's language, in 17 points without a shadow on the flat
// colour.
void amendCancelBtn(platform::ui::SearchBar& bar);

}  // namespace bar_adjustments
