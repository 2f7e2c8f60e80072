/*
 * Checks the view helpers for geometry, stacking, colours, images and dictionaries, and the
 * repeating animation built on top of a view. Most tests call a setter and then read the resulting
 * frame, index or pixel, so the arithmetic of each helper can be followed in the numbers. The
 * animation test uses a manual clock and the main run loop, and its steps must stay in order
 * because each one continues from the time reached before.
 */
#include <gtest/gtest.h>

#include <optional>

#include "Utils/controls/base_animation.h"
#include "Utils/controls/view_helpers.h"
#include "platform/clock.h"
#include "platform/run_loop.h"
#include "platform/ui/animation.h"

using namespace platform::ui;

namespace {

TEST(ViewHelpersTest, EdgesAndCentresMoveTheFrameOnly) {
  auto v = std::make_shared<View>(Rect(5, 6, 30, 40));
  // Setting an edge moves the view and keeps its size: x becomes 100 - 30 = 70, and below y
  // becomes 100 - 40 = 60.
  utils::setRight(*v, 100);
  EXPECT_EQ(v->frame(), Rect(70, 6, 30, 40));
  utils::setBottom(*v, 100);
  EXPECT_EQ(v->frame(), Rect(70, 60, 30, 40));
  utils::setCenterX(*v, 50);
  // Centring the 30-wide view on 50 puts x at 35. The new width then keeps the left edge, so the
  // right edge is 45 and the centre is no longer 50.
  utils::setWidth(*v, 10);
  EXPECT_EQ(v->frame(), Rect(35, 60, 10, 40));
  EXPECT_EQ(utils::right(*v), 45);
  EXPECT_EQ(utils::centerY(*v), 80);
}

TEST(ViewHelpersTest, StackingOrderAmongSiblings) {
  View parent(Rect(0, 0, 10, 10));
  auto a = std::make_shared<View>(), b = std::make_shared<View>(), c = std::make_shared<View>();
  parent.addSubview(a);
  parent.addSubview(b);
  parent.addSubview(c);
  // Index 0 is the back. The swap turns a b c into c b a, raising c gives b c a, and lowering a
  // gives b a c, which is why both end at index 1.
  utils::swapDepthsWithView(*a, *c);
  EXPECT_EQ(utils::getSubviewIndex(*c), 0);
  EXPECT_TRUE(utils::isInFront(*a));
  EXPECT_TRUE(utils::isAtBack(*c));
  utils::bringOneLevelUp(*c);
  EXPECT_EQ(utils::getSubviewIndex(*c), 1);
  utils::sendOneLevelDown(*a);
  EXPECT_EQ(utils::getSubviewIndex(*a), 1);
  // At the ends there is no sibling to exchange with.
  utils::bringToFront(*a);
  utils::bringOneLevelUp(*a);
  EXPECT_TRUE(utils::isInFront(*a));
  utils::removeAllSubviews(parent);
  EXPECT_TRUE(parent.subviews().empty());
}

TEST(ViewHelpersTest, ColoursWrittenAsText) {
  struct Case {
    const char* text;
    std::optional<Color> colour;
  };
  // After six hex digits the rest is opacity as a decimal number out of 255: "64" means 64/255,
  // not hex 64. A rest that is not a number counts as 0, and a text that is too short gives no
  // colour.
  for (const Case& c : {Case{"#3a404a", Color::rgb255(58, 64, 74)}, Case{"#FFFFFF64", Color::rgb255(255, 255, 255, 64 / 255.0)},
                        Case{"#FF0000128", Color::rgb255(255, 0, 0, 128 / 255.0)},
                        Case{"#00FF00x", Color::rgb255(0, 255, 0, 0)}, Case{"#fff", std::nullopt},
                        // Six characters, though more than seven bytes.
                        Case{"#红绿蓝色彩", std::nullopt}}) {
    SCOPED_TRACE(c.text);
    auto got = utils::colorWithString(c.text);
    ASSERT_EQ(got.has_value(), c.colour.has_value());
    if (!got) continue;
    EXPECT_NEAR(got->red, c.colour->red, 1e-9);
    EXPECT_NEAR(got->green, c.colour->green, 1e-9);
    EXPECT_NEAR(got->blue, c.colour->blue, 1e-9);
    EXPECT_NEAR(got->alpha, c.colour->alpha, 1e-9);
  }
}

TEST(ViewHelpersTest, ImagesCroppedToFillAndCentredOnACanvas) {
  // Left half red, right half blue, 200 x 100: filling 50 x 50 keeps the middle.
  Canvas wide(200, 100);
  wide.fillRect(Rect(0, 0, 100, 100), Color::rgb255(255, 0, 0));
  wide.fillRect(Rect(100, 0, 100, 100), Color::rgb255(0, 0, 255));
  // To fill the square the picture is scaled by 0.5, the larger of 50/200 and 50/100, to 100 by
  // 50, and 25 are cut from each side. Column 5 then comes from about column 60 of the source, in
  // the red half, and column 45 from about 140, in the blue.
  ImagePtr crop = utils::imageByScalingAndCroppingForSize(wide.image(), Size{50, 50});
  ASSERT_NE(crop, nullptr);
  EXPECT_EQ(crop->size(), (Size{50, 50}));
  EXPECT_GT(crop->pixelAt(5, 25).red, 0.9);
  EXPECT_GT(crop->pixelAt(45, 25).blue, 0.9);

  ImagePtr dot = utils::imageWithColorAndSize(Color::rgb255(0, 255, 0), Size{10, 10});
  ImagePtr centred = utils::imageWithImageAndSize(dot, Size{30, 20});
  // The margins are (30 - 10) / 2 = 10 and (20 - 10) / 2 = 5, so the dot fills columns 10 to 19
  // and rows 5 to 14. The samples lie on both sides of two opposite corners.
  EXPECT_EQ(centred->pixelAt(9, 4).alpha, 0);
  EXPECT_GT(centred->pixelAt(10, 5).green, 0.9);
  EXPECT_GT(centred->pixelAt(19, 14).green, 0.9);
  EXPECT_EQ(centred->pixelAt(20, 15).alpha, 0);
}

TEST(ViewHelpersTest, GeometryInDictionaries) {
  nlohmann::json d = nlohmann::json::object();
  utils::setRectForKey(d, Rect(1, 2, 3, 4), "frame");
  utils::setPointForKey(d, Point{5, 6}, "at");
  EXPECT_EQ(utils::rectForKey(d, "frame"), Rect(1, 2, 3, 4));
  EXPECT_EQ(utils::pointForKey(d, "at"), (Point{5, 6}));
  // A missing key reads as the zero value, and so does an entry of the wrong kind below; neither
  // throws.
  EXPECT_EQ(utils::pointForKey(d, "missing"), Point{});
  d["bad"] = "text";
  EXPECT_EQ(utils::sizeForKey(d, "bad"), Size{});
}

}  // namespace

namespace {

TEST(BaseAnimationTest, ARepeatingAnimationStopsAfterTheRunningPass) {
  platform::ScopedManualClock clock;
  auto v = std::make_shared<View>(Rect(0, 0, 10, 10));
  EXPECT_EQ(utils::baseAnimationType(*v), "");
  utils::setBaseAnimationType(*v, "pulse");
  utils::setDuration(*v, 0.4);
  utils::setDelay(*v, 0.1);
  EXPECT_EQ(utils::duration(*v), 0.4);
  int passes = 0;
  // A named animation must pass on the completion it receives, because the repetition starts the
  // next pass from there.
  utils::registerNamedAnimation("counted", [&](View& view, double d, double delay, utils::AnimationCompletion done) {
    ++passes;
    view.alpha = 0.5;
    platform::ui::animateWithDuration(d, delay, 0, [] {}, done);
  });
  utils::setBaseAnimationType(*v, "counted");
  utils::startBaseAnimationRepeatedly(*v);
  EXPECT_TRUE(utils::isInBaseAnimation(*v));
  // A pass takes 0.1 s delay plus 0.4 s duration, so passes begin at 0, 0.5 and 1.0 s, and at 1.2
  // s the third is under way.
  platform::RunLoop::main().runFor(std::chrono::milliseconds(1200));  // two passes of 0.5 s, a third begun
  EXPECT_EQ(passes, 3);
  utils::stopBaseAnimation(*v);
  // Stopping does not cut the running pass short. The view stays in animation until that pass
  // completes at 1.5 s, and then no fourth one begins.
  EXPECT_TRUE(utils::isInBaseAnimation(*v));
  platform::RunLoop::main().runFor(std::chrono::seconds(2));
  EXPECT_EQ(passes, 3);
  EXPECT_FALSE(utils::isInBaseAnimation(*v));
  EXPECT_FALSE(utils::isReapeted(*v));
}

}  // namespace
