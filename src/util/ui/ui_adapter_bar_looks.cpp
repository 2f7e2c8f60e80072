// The look of bars and screens on both system generations: the colours,
// colour images before 7.0 and tints from 7.0, the status bar and the
// screen under the bars.
#include "util/ui/UIAdapterUtil.h"

#include "platform/ui/application.h"
#include "platform/ui/screen.h"
#include "util/ui/ImageUtil.h"

using namespace platform::ui;

// The switch for every choice by system generation here: exactly 7.0 counts as new, so true means
// 6.x or older.
bool UIAdapterUtil::isBefore7() { return Device::current().systemVersionBefore(7, 0); }

Color UIAdapterUtil::getDarkNavigationBarColor() { return Color::rgb255(34, 37, 47); }
Color UIAdapterUtil::getSearchBarColor() { return Color::rgb255(210, 215, 220); }
Color UIAdapterUtil::navigationBarColor() { return Color::rgb255(40, 83, 142); }
Color UIAdapterUtil::screenBackgroundColor() { return Color::rgb255(244, 246, 249); }

// One toolbar gets the dark colour, by the one property that fits the running system; bars made
// elsewhere are untouched.
void UIAdapterUtil::customToolBar(Toolbar& bar) {
  if (isBefore7()) {
    bar.backgroundImage = ImageUtil::imageWithColor(getDarkNavigationBarColor());
  } else {
    bar.barTintColor = getDarkNavigationBarColor();
  }
}

void UIAdapterUtil::customLightNavigationBar(NavigationBar& bar) {
  Color light = Color::rgb255(192, 192, 192, 0.0);
  if (isBefore7()) {
    bar.backgroundImage = ImageUtil::imageWithColor(light);
  } else {
    bar.barTintColor = light;
    bar.tintColor = Color::white();
  }
}

void UIAdapterUtil::customNavigationBar() {
  // The values go to the shared look that appearance() hands back, not to one bar, which is why no
  // bar is passed in.
  BarLook& look = NavigationBar::appearance();
  // Set on both generations, before the early return; customTabBar, by contrast, uses the image
  // before 7.0 only.
  look.backgroundImage = ImageUtil::imageWithColor(navigationBarColor());
  if (isBefore7()) return;
  look.tintColor = Color::white();
  look.titleTextAttributes.foregroundColor = Color::white();
  look.titleTextAttributes.font = Font::boldSystemFont(20);
  // This reaches beyond navigation bars: it sets the status bar style of the whole application.
  Application::shared().statusBarStyle = StatusBarStyle::LightContent;
}

void UIAdapterUtil::customSearchBar() {
  BarLook& look = SearchBar::appearance();
  look.backgroundImage = ImageUtil::imageWithColor(getSearchBarColor());
  if (isBefore7()) return;
  look.barTintColor = getSearchBarColor();
  SearchBar::buttonTitleColorAppearance() = Color::rgb255(35, 135, 252);
}

void UIAdapterUtil::customTabBar() {
  BarLook& look = TabBar::appearance();
  if (isBefore7()) {
    look.backgroundImage = ImageUtil::imageWithColor(getDarkNavigationBarColor());
    return;
  }
  look.barTintColor = getDarkNavigationBarColor();
  // Both states get white, so a selected tab's title does not differ in colour from the others.
  TabBar::itemTitleColorAppearance()[kStateNormal] = Color::white();
  TabBar::itemTitleColorAppearance()[kStateSelected] = Color::white();
}

void UIAdapterUtil::processController(ViewController& screen) {
  screen.extendedLayoutIncludesOpaqueBars = false;
  // The top edge is the one left out, so the content starts below the top bar but may still run
  // under a bar at the bottom.
  screen.edgesForExtendedLayout = kRectEdgeLeft | kRectEdgeBottom | kRectEdgeRight;
}

void UIAdapterUtil::setBackGroundColorOfController(ViewController& screen) {
  screen.view()->backgroundColor = screenBackgroundColor();
}

void UIAdapterUtil::setStatusBar() {
  Application::shared().statusBarStyle = StatusBarStyle::BlackOpaque;
  // The later value wins: from 7.0 the style ends as LightContent, before it BlackOpaque stays.
  if (!isBefore7()) Application::shared().statusBarStyle = StatusBarStyle::LightContent;
}

void UIAdapterUtil::setStatusBarColor(NavigationController& nav) {
  // In the bar's own coordinates the strip covers y from -20 to 0, just above the bar's top edge,
  // where the status bar lies. Each call adds another strip, so call it once per navigation bar.
  auto strip = std::make_shared<View>(Rect(0, -20, 320, 20));
  strip->backgroundColor = Color::black();
  nav.navigationBar().addSubview(strip);
}
