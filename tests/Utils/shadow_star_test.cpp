// The star loading overlay on the manual clock: one at a time, the star
// filling step by step, and gone once hidden.
#include "Utils/shadow_star.h"

#include "control_window.h"

namespace {

class Star : public controltest::ControlWindow {
 protected:
  void TearDown() override {
    ShadowStar::removeActivityView();
    ControlWindow::TearDown();
  }
};

TEST_F(Star, OneOverlayAtATimeWithAStarThatFillsStepByStep) {
  auto page = std::make_shared<platform::ui::ViewController>();
  show(page);
  auto first = ShadowStar::activityViewForViewWithLabel(*page->view(), "加载中");
  EXPECT_EQ(first->btn->superview(), page->view().get());
  EXPECT_EQ(first->btn->frame().origin.y, 44);
  EXPECT_EQ(first->lblText->text, "加载中");
  EXPECT_TRUE(reachable(*first->btn));  // it takes the touches below the bar

  const double before = ShadowStar::sharedHeight();
  advance(std::chrono::milliseconds(50));
  EXPECT_EQ(first->v->frame().size.height, before);
  EXPECT_EQ(ShadowStar::sharedHeight(), before - 1);
  for (int i = 0; i < 40; ++i) advance(std::chrono::milliseconds(50));
  EXPECT_GT(ShadowStar::sharedHeight(), 0);
  EXPECT_LE(ShadowStar::sharedHeight(), ShadowStar::kStarHeightPoints);

  auto second = ShadowStar::activityViewForViewWithLabel(*page->view(), "提交中");
  EXPECT_EQ(first->btn->superview(), nullptr);  // the first went first
  EXPECT_FALSE(first->run->isValid());
  EXPECT_EQ(ShadowStar::current(), second);
  ShadowStar::removeActivityView();
  EXPECT_EQ(second->btn->superview(), nullptr);
  EXPECT_EQ(ShadowStar::current(), nullptr);
}

}  // namespace
