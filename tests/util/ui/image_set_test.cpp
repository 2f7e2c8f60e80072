/*
 * Checks the picture operations of ImageSet pixel by pixel, and the fixed orientation of
 * BaseViewController. The picture tests build one-row images from a list of colours with pixels(),
 * run one operation and read single pixels back, through expectNear() where byte rounding matters.
 * A missing source or mask must give a null image. The orientation test sends device turns to a
 * window, which pass through a navigation controller to its top screen by way of rules shared by
 * the whole process.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/image.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"
#include "util/ui/BaseViewController.h"
#include "util/ui/ImageSet.h"

using namespace platform::ui;

namespace {
// Each component becomes one rounded byte, so 0.5 is stored as 128 and reads back as about 0.502.
// Components must lie between 0 and 1 or the byte would not represent them.
ImagePtr pixels(std::vector<Color> colors) {
  std::vector<uint8_t> rgba;
  for (const Color& c : colors) {
    for (double v : {c.red, c.green, c.blue, c.alpha}) rgba.push_back(static_cast<uint8_t>(std::lround(v * 255)));
  }
  return std::make_shared<Image>(static_cast<int>(colors.size()), 1, 1, std::move(rgba));
}
// Components within one step of 255.
void expectNear(Color got, Color want, int x) {
  // x is the pixel's column and serves just to label a failure. The tolerance of about 0.0039
  // covers the rounding made by pixels().
  EXPECT_NEAR(got.red, want.red, 1.0 / 255) << x;
  EXPECT_NEAR(got.green, want.green, 1.0 / 255) << x;
  EXPECT_NEAR(got.blue, want.blue, 1.0 / 255) << x;
  EXPECT_NEAR(got.alpha, want.alpha, 1.0 / 255) << x;
}
}  // namespace

TEST(ImageSet, ColorizeTintsOnlyWhereTheImageIsOpaque) {
  Color red{1, 0, 0, 1};
  auto source = pixels({Color::white(), Color{0.5, 0.5, 0.5, 1}, Color::clear(), Color{0, 0, 1, 1}});
  auto tinted = ImageSet::colorizeImageWithColor(source, red);
  ASSERT_NE(tinted, nullptr);
  // Checked before any pixel is read, since the columns below exist only at the full width.
  ASSERT_EQ(tinted->pixelWidth(), 4);
  expectNear(tinted->pixelAt(0, 0), red, 0);                     // white times red
  expectNear(tinted->pixelAt(1, 0), Color{0.5, 0, 0, 1}, 1);     // grey darkens it
  expectNear(tinted->pixelAt(2, 0), Color::clear(), 2);          // outside the image's shape
  expectNear(tinted->pixelAt(3, 0), Color{0, 0, 0, 1}, 3);       // blue times red is black
  // No source gives no result, rather than a plain area of the tint colour.
  EXPECT_EQ(ImageSet::colorizeImageWithColor(nullptr, red), nullptr);
}

TEST(ImageSet, MaskShowsTheImageWhereTheMaskIsDark) {
  auto source = pixels({Color{1, 0, 0, 1}, Color{1, 0, 0, 1}, Color{1, 0, 0, 1}, Color{1, 0, 0, 1}});
  auto mask = pixels({Color::black(), Color::black(), Color::white(), Color::white()});
  auto seen = ImageSet::maskImageWithImage(source, mask);
  ASSERT_NE(seen, nullptr);
  // Compared exactly, because neither full red nor full opacity loses anything when stored as a
  // byte.
  EXPECT_EQ(seen->pixelAt(0, 0), (Color{1, 0, 0, 1}));
  EXPECT_EQ(seen->pixelAt(3, 0).alpha, 0);
  // A mask of another size is stretched over the image.
  auto small = ImageSet::maskImageWithImage(source, pixels({Color::black(), Color::white()}));
  ASSERT_NE(small, nullptr);
  // Each of the two mask pixels covers two image pixels. The outermost columns are the ones
  // checked, as they lie away from the border where stretching could blend black and white.
  EXPECT_EQ(small->pixelAt(0, 0).alpha, 1);
  EXPECT_EQ(small->pixelAt(3, 0).alpha, 0);
  // A missing mask gives no image, not the unmasked source.
  EXPECT_EQ(ImageSet::maskImageWithImage(source, nullptr), nullptr);
}

TEST(ImageSet, GreyToneMixesTheMonochromeAtIntensity) {
  // The second pixel is black and half transparent: 0.2 and 0.8 of nothing stay black, so it shows
  // what happens to alpha on its own.
  auto toned = ImageSet::setGrayWhiteToImage(pixels({Color::white(), Color{0, 0, 0, 0.5}}));
  ASSERT_NE(toned, nullptr);
  // White: 0.2 of the original plus 0.8 of the filter colour (0.6, 0.45, 0.3).
  expectNear(toned->pixelAt(0, 0), Color{0.68, 0.56, 0.44, 1}, 0);
  expectNear(toned->pixelAt(1, 0), Color{0, 0, 0, 0.5}, 1);  // alpha kept
}

TEST(BaseScreen, StaysInPortraitWhenTheDeviceTurns) {
  // An empty subclass, so the behaviour seen below comes from BaseViewController alone.
  class Directory : public BaseViewController {};
  // As in the application, every stack turns as its top screen wants.
  struct Rules {
    Rules() {
      NavigationController::setRotationRules(
          [](NavigationController& n) { return n.topViewController()->shouldAutorotate(); },
          [](NavigationController& n) { return n.topViewController()->supportedInterfaceOrientations(); });
    }
    // The rules are static and would outlive this test, so the destructor takes them away however
    // the test ends. Declared first, rules is destroyed after the window and the screens.
    ~Rules() { NavigationController::setRotationRules(nullptr, nullptr); }
  } rules;
  auto window = std::make_shared<Window>();
  auto nav = std::make_shared<NavigationController>(std::make_shared<ViewController>());
  window->setRootViewController(nav);
  window->makeKeyAndVisible();
  // An ordinary screen turns; the directory screen on top does not.
  EXPECT_TRUE(window->deviceDidRotateTo(InterfaceOrientation::LandscapeLeft));
  // Back to portrait before the directory screen is pushed, so that the refused turn later leaves
  // an orientation worth checking.
  EXPECT_TRUE(window->deviceDidRotateTo(InterfaceOrientation::Portrait));
  EXPECT_FALSE(window->deviceDidRotateTo(InterfaceOrientation::PortraitUpsideDown));
  auto directory = std::make_shared<Directory>();
  // Pushed without animation; the rules ask the top screen, which is now this one.
  nav->pushViewController(directory, false);
  EXPECT_FALSE(window->deviceDidRotateTo(InterfaceOrientation::LandscapeRight));
  EXPECT_EQ(window->interfaceOrientation(), InterfaceOrientation::Portrait);
  // A single bit is set, so one orientation is offered, in line with the preferred portrait below.
  EXPECT_EQ(directory->supportedInterfaceOrientations(), 2u);
  EXPECT_EQ(directory->preferredInterfaceOrientationForPresentation(), InterfaceOrientation::Portrait);
  window->setRootViewController(nullptr);
}
