// Keyed layer animations on the manual clock: a spring overshoots and comes
// to rest at its target, a basic curve lands on time, a new animation under
// a key replaces the running one, and a view that goes away ends its
// animations unfinished.
#include "Utils/controls/property_animation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "platform/clock.h"
#include "platform/run_loop.h"

namespace {

using utils::AnimatableProperty;
using utils::PropertyAnimation;

class PropertyAnimationTest : public ::testing::Test {
 protected:
  void run(double seconds) {
    for (double t = 0; t < seconds; t += 0.01) {
      clock_->advance(std::chrono::milliseconds(10));
      platform::RunLoop::main().runUntilIdle();
    }
  }
  platform::ScopedManualClock clock_;
  std::shared_ptr<platform::ui::View> view_ = std::make_shared<platform::ui::View>(platform::ui::Rect(0, 100, 100, 20));
};

TEST_F(PropertyAnimationTest, ASpringOvershootsAndRestsAtItsTarget) {
  utils::setAnimatableValue(*view_, AnimatableProperty::LayerScaleXY, 0.5);
  int finished = 0;
  auto spring = PropertyAnimation::spring(AnimatableProperty::LayerScaleXY, 1, 18);
  spring->completionBlock = [&](bool done) { finished += done ? 1 : 100; };
  utils::addAnimationForKey(*view_, spring, "scale");
  double largest = 0;
  for (int i = 0; i < 300 && finished == 0; ++i) {
    run(0.01);
    largest = std::max(largest, view_->transform.a);
  }
  EXPECT_GT(largest, 1.05);
  EXPECT_EQ(finished, 1);
  EXPECT_DOUBLE_EQ(view_->transform.a, 1);
  EXPECT_EQ(utils::animationForKey(*view_, "scale"), nullptr);
  EXPECT_EQ(utils::runningPropertyAnimationCount(), 0);
}

TEST_F(PropertyAnimationTest, ABasicCurveLandsOnTimeAndAKeyHoldsOneAnimation) {
  int replaced = 0, landed = 0;
  auto first = PropertyAnimation::basic(AnimatableProperty::LayerPositionY, 300, 0.4);
  first->completionBlock = [&](bool done) { replaced += done ? 100 : 1; };
  utils::addAnimationForKey(*view_, first, "position");
  run(0.2);
  const double midway = view_->center().y;
  EXPECT_GT(midway, 110);
  EXPECT_LT(midway, 300);
  // The second stops the first where it is and sets off from there.
  auto second = PropertyAnimation::basic(AnimatableProperty::LayerPositionY, 110, 0.4);
  second->completionBlock = [&](bool done) { landed += done ? 1 : 100; };
  utils::addAnimationForKey(*view_, second, "position");
  EXPECT_EQ(replaced, 1);
  EXPECT_EQ(utils::animationForKey(*view_, "position"), second);
  run(0.35);
  EXPECT_EQ(landed, 0);
  run(0.1);
  EXPECT_EQ(landed, 1);
  EXPECT_DOUBLE_EQ(view_->center().y, 110);
}

TEST_F(PropertyAnimationTest, AViewThatGoesAwayEndsItsAnimationsUnfinished) {
  int outcome = 0;
  auto fade = PropertyAnimation::basic(AnimatableProperty::LayerOpacity, 0, 1);
  fade->completionBlock = [&](bool done) { outcome = done ? 1 : -1; };
  utils::addAnimationForKey(*view_, fade, "fade");
  run(0.1);
  view_.reset();
  run(0.1);
  EXPECT_EQ(outcome, -1);
  EXPECT_EQ(utils::runningPropertyAnimationCount(), 0);
}

}  // namespace
