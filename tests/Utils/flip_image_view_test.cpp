// The picture that turns over when a download arrives, on the manual clock.
#include "Utils/flip_image_view.h"

#include "control_window.h"
#include "platform/ui/image.h"

namespace {

using platform::ui::Color;
using platform::ui::Image;

class Flip : public controltest::ControlWindow {};

TEST_F(Flip, ANewDownloadTurnsOverACachedOneIsSimplySet) {
  auto view = std::make_shared<FlipImageView>(platform::ui::Rect(0, 0, 60, 60));
  auto first = Image::filled(Color::white(), {60, 60});
  auto second = Image::filled(Color::black(), {60, 60});
  view->webImageManagerDidFinishWithImageFromCache(first, false);
  EXPECT_EQ(view->image, first);  // no flip asked for
  view->showFlipAnimation = true;
  view->webImageManagerDidFinishWithImageFromCache(second, true);
  EXPECT_EQ(view->image, second);  // from the cache: no flip
  EXPECT_FALSE(view->isFlipping());

  view->webImageManagerDidFinishWithImageFromCache(first, false);
  EXPECT_TRUE(view->isFlipping());
  EXPECT_EQ(view->image, second);  // still the old picture while it turns out
  advance(std::chrono::milliseconds(400));
  EXPECT_EQ(view->image, first);
  EXPECT_TRUE(view->isFlipping());
  advance(std::chrono::milliseconds(400));
  EXPECT_FALSE(view->isFlipping());
  EXPECT_EQ(view->transform, platform::ui::AffineTransform::identity());
  view->webImageManagerDidFinishWithImageFromCache(first, false);  // the same picture: nothing to turn
  EXPECT_FALSE(view->isFlipping());
}

}  // namespace
