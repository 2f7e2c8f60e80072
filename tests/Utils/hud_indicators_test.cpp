// The HUD helpers and the small busy indicators on the manual clock, as a
// page shows and hides them.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numbers>

#include "Utils/controls/activity_indicators.h"
#include "Utils/controls/empty_views.h"
#include "Utils/controls/hud_helpers.h"
#include "platform/ui/animation.h"
#include "platform/ui/layer_animation.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"
#include "support/screen_fixture.h"

using namespace platform::ui;
using namespace std::chrono_literals;

namespace {

// Each test starts with one titled screen at rest as the root. HUDs are put either on its page or
// on the whole window, and the tests look them up on the same view they were shown on.
class HudTest : public testsupport::ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    screen = std::make_shared<ViewController>();
    screen->setTitle("会议室");
    showRoot(screen);
    settle();
  }
  void TearDown() override {
    // The dim flag and the bezel overlay belong to static helpers, not to the screen, so they
    // would carry over into the next test. They are reset while the screen still exists.
    ActivityHUDHelper::setBackgroundDim(false);
    ActivityHUDHelper::removeBezelActivityView(false);
    screen.reset();
    ScreenFixture::TearDown();
  }
  View& page() { return *screen->view(); }
  void wait(platform::Clock::Duration d) {
    // Time moves in 50 ms steps, so a duration that is no multiple is rounded up: 120 ms advances
    // 150 ms.
    for (auto t = 0ms; t < d; t += 50ms) advance(50ms);
  }
  bool shows(const std::string& text) { return screenText().find(text) != std::string::npos; }

  std::shared_ptr<ViewController> screen;
};

TEST_F(HudTest, AWarningShowsItsTextAloneForTwoSeconds) {
  MBHUDHelper::showWarningWithText("网络不给力");
  auto hud = ProgressHUD::HUDForView(window());
  ASSERT_NE(hud, nullptr);
  EXPECT_EQ(hud->mode(), ProgressHUDMode::Text);
  EXPECT_FALSE(hud->dimBackground);
  // (Reading the screen lets the fade-in finish: 0.3 s.)
  EXPECT_TRUE(shows("HUD: 网络不给力")) << screenText();
  EXPECT_FALSE(shows("(working...)"));
  // About 0.3 s have gone by, so this reaches 1.9 s, just short of the two seconds. The next 0.5 s
  // reach 2.4 s, which leaves room for the fade-out.
  wait(1600ms);
  EXPECT_TRUE(shows("网络不给力"));
  wait(500ms);
  EXPECT_FALSE(shows("网络不给力")) << screenText();
  EXPECT_EQ(ProgressHUD::HUDForView(window()), nullptr);
}

TEST_F(HudTest, AWarningGoesToTheFirstWindowWhenAnotherOneIsKey) {
  auto other = std::make_shared<Window>();
  other->setRootViewController(std::make_shared<ViewController>());
  other->makeKeyAndVisible();
  ASSERT_TRUE(other->isKeyWindow());
  MBHUDHelper::showWarningWithText("已复制");
  EXPECT_NE(ProgressHUD::HUDForView(window()), nullptr);
  EXPECT_EQ(ProgressHUD::HUDForView(*other), nullptr);
  // The key window goes before the wait: the warning must still run out and leave the first window
  // by itself.
  other.reset();
  wait(2500ms);
  EXPECT_EQ(ProgressHUD::HUDForView(window()), nullptr);
}

TEST_F(HudTest, TheActivityHudShowsItsTextsAndDimsWhenAsked) {
  // The dim flag is not an argument of the display call, so it is set beforehand and then read
  // back from the HUD.
  ActivityHUDHelper::setBackgroundDim(true);
  ActivityHUDHelper::displayMBHUDActivityViewInWithTextDescription(page(), "正在预订", "请稍候");
  auto hud = ProgressHUD::HUDForView(page());
  ASSERT_NE(hud, nullptr);
  EXPECT_TRUE(hud->dimBackground);
  EXPECT_TRUE(shows("HUD: 正在预订 / 请稍候 (working...)")) << screenText();
  ActivityHUDHelper::removeMBHUDActivityViewIn(page());
  settle();
  EXPECT_EQ(ProgressHUD::HUDForView(page()), nullptr);
}

TEST_F(HudTest, ADeterminateHudFollowsItsProgressAndGoesAtExactlyOne) {
  ActivityHUDHelper::displayMBHUDDeterminateActivityViewInWithTextDescription(page(), "上传中", "");
  ActivityHUDHelper::MBHUDActivityViewInViewSetProgress(page(), 0.4f);
  EXPECT_TRUE(shows("40%")) << screenText();
  EXPECT_TRUE(shows("上传中"));
  // Just under one must not count as finished, even with time to settle. A caller whose parts add
  // up to 0.999 keeps the HUD on screen; only 1.0 takes it away.
  ActivityHUDHelper::MBHUDActivityViewInViewSetProgress(page(), 0.999f);
  settle();
  ASSERT_NE(ProgressHUD::HUDForView(page()), nullptr);
  ActivityHUDHelper::MBHUDActivityViewInViewSetProgress(page(), 1.0f);
  settle();
  EXPECT_EQ(ProgressHUD::HUDForView(page()), nullptr);
  // A page without a HUD is left alone.
  ActivityHUDHelper::MBHUDActivityViewInViewSetProgress(page(), 1.0f);
}

TEST_F(HudTest, ACustomViewHudHidesAfterItsDelayAndThenRunsTheAction) {
  auto done = std::make_shared<ImageView>(Image::pictureNamed("hud_done", Size{37, 37}));
  done->accessibilityLabel = "完成";
  int actions = 0;
  ActivityHUDHelper::displayMBHUDActivityViewInWithTextDescriptionCustomViewRemoveAfterDelayAfterAction(
      page(), "预订成功", "", done, 3, [&] { ++actions; });
  EXPECT_TRUE(shows("HUD: [完成] 预订成功")) << screenText();  // 0.3 s on
  // With the 0.3 s spent above this makes 2.8 s of the 3 s delay, so the HUD is still up and the
  // action has not run. The next 0.6 s reach 3.4 s, past the delay and the fade.
  wait(2500ms);
  ASSERT_NE(ProgressHUD::HUDForView(page()), nullptr);
  EXPECT_TRUE(ProgressHUD::HUDForView(page())->isShown());
  EXPECT_EQ(actions, 0);
  wait(600ms);
  EXPECT_EQ(ProgressHUD::HUDForView(page()), nullptr);
  EXPECT_EQ(actions, 1);

  // The form without an action, reusing the same picture view. The screen is not read here, so the
  // wait counts from zero: 2.9 s is still before the delay ends, 3.4 s is after it.
  ActivityHUDHelper::displayMBHUDActivityViewInWithTextDescriptionCustomViewRemoveAfterDelay(page(), "已取消", "",
                                                                                           done, 3);
  wait(2900ms);
  EXPECT_NE(ProgressHUD::HUDForView(page()), nullptr);
  wait(500ms);
  EXPECT_EQ(ProgressHUD::HUDForView(page()), nullptr);
}

TEST_F(HudTest, TheBezelOverlayTakesTheDimColours) {
  EXPECT_FALSE(ActivityHUDHelper::isBezelActivityViewLoading());
  ActivityHUDHelper::displayBezelActivityViewInWithText(page(), "加载中");
  // This has to stop the test on failure, because the pointer fetched next is used without a null
  // check.
  ASSERT_TRUE(ActivityHUDHelper::isBezelActivityViewLoading());
  BezelActivityView* bezel = BezelActivityView::currentActivityView();
  EXPECT_EQ(bezel->backgroundColor, Color::black(0));
  EXPECT_EQ(bezel->borderView().backgroundColor, Color::black(0.8));
  EXPECT_TRUE(shows("(working...) 加载中")) << screenText();
  ActivityHUDHelper::setBackgroundDim(true);
  // Applies the flag to an overlay that is already up. The backdrop goes from clear to half black,
  // while the box goes from 0.8 down to 0.5, so both end alike.
  ActivityHUDHelper::changeBezelActivityViewBg();
  EXPECT_EQ(bezel->backgroundColor, Color::black(0.5));
  EXPECT_EQ(bezel->borderView().backgroundColor, Color::black(0.5));
  // The star wipes again every 1.5 s while it is on screen.
  const int passes = bezel->activityIndicator().passes();
  // Longer than one 1.5 s period, so at least one new pass falls inside the wait wherever the
  // current one stood.
  wait(1600ms);
  EXPECT_GT(bezel->activityIndicator().passes(), passes);
  ActivityHUDHelper::removeBezelActivityView(true);
  settle();
  EXPECT_FALSE(ActivityHUDHelper::isBezelActivityViewLoading());
  EXPECT_FALSE(shows("加载中"));
}

class Canceller : public QZWaitingViewDelegate {
 public:
  int cancels = 0;
  void cancleActive() override { ++cancels; }
};

TEST_F(HudTest, TheWaitingOverlayBlocksThePageAndItsCancelAreaTellsTheDelegate) {
  auto below = Button::buttonWithType(ButtonType::Custom);
  below->setFrame(Rect(10, 10, 80, 30));
  below->setTitle("预订");
  int taps = 0;
  below->addTarget([&](Control&) { ++taps; }, kTouchUpInside);
  page().addSubview(below);
  auto waiting = std::make_shared<QZWaitingView>();
  Canceller canceller;
  waiting->delegate = &canceller;
  window().addSubview(waiting);
  waiting->start();
  EXPECT_TRUE(waiting->indicator().isAnimating());
  // The covered button cannot be touched.
  const Rect b = below->convertRectToView(below->bounds(), nullptr);
  EXPECT_FALSE(window().hitTest(Point{b.midX(), b.midY()})->isDescendantOfView(below.get()));
  // The cancel area starts 75.5 points down the 88.5-point box: a finger
  // on the box's bottom strip cancels; one above it, or below the box
  // where the area overhangs, does not.
  const View& boxView = *waiting->cancelButton().superview();
  // Converting to a null view gives window coordinates, which is what the taps below are given in.
  const Rect box = boxView.convertRectToView(boxView.bounds(), nullptr);
  struct Touch {
    double dy;
    int cancels;
  };
  // The counts are running totals, not counts for one touch. 77 and 87 lie between 75.5 and 88.5
  // and add one each; 95 is below the box, so the total stays at 2.
  for (const Touch& t : {Touch{10, 0}, Touch{70, 0}, Touch{74, 0}, Touch{77, 1}, Touch{87, 2}, Touch{95, 2}}) {
    SCOPED_TRACE(t.dy);
    window().tap(Point{box.midX(), box.minY() + t.dy});
    EXPECT_EQ(canceller.cancels, t.cancels);
  }
  waiting->stop();
  EXPECT_FALSE(waiting->indicator().hidden);
  // The view keeps a plain pointer to a local object, so it is cleared before that object goes.
  // Cancelling without a delegate must then do nothing.
  waiting->delegate = nullptr;
  waiting->cancelActive();
  waiting->removeFromSuperview();
}

TEST_F(HudTest, ALoadingButtonShowsOnlyItsSpinnerAndIgnoresTaps) {
  auto button = std::make_shared<IndicatorButton>(Rect(20, 100, 120, 40));
  button->setTitle("登录");
  int taps = 0;
  button->addTarget([&](Control&) { ++taps; }, kTouchUpInside);
  page().addSubview(button);
  settle();
  button->setIsLoading(true);
  EXPECT_TRUE(button->titleLabel().hidden);
  EXPECT_FALSE(button->loadingActivity().hidden);
  EXPECT_TRUE(button->loadingActivity().isAnimating());
  const Rect at = button->convertRectToView(button->bounds(), nullptr);
  View* hit = window().hitTest(Point{at.midX(), at.midY()});
  // A loading button is passed over by the hit test. Nothing hit at all is accepted too, since
  // only the button itself matters here.
  EXPECT_TRUE(hit == nullptr || !hit->isDescendantOfView(button.get()));
  button->setIsLoading(false);
  EXPECT_FALSE(button->titleLabel().hidden);
  EXPECT_TRUE(button->loadingActivity().hidden);
  // The same target fires once loading ends, so loading only suspends touches and does not detach
  // the target.
  ASSERT_TRUE(tap(*button));
  EXPECT_EQ(taps, 1);
}

TEST(IndicatorsTest, TheTurningPictureAndTheLoop) {
  // Made with 1 the view has no picture, and starting it must cope with that. Made with 0 it has
  // the picture that turns.
  CYActivityIndicatorView plain(1);
  EXPECT_EQ(plain.loadingImageView(), nullptr);
  plain.startAnimating();
  EXPECT_EQ(plain.consoleDescription(), "");
  auto turning = std::make_shared<CYActivityIndicatorView>(0);
  const int waiting = platform::ui::pendingAnimationCount();
  turning->startAnimating();
  // Starting twice must not stack a second turn, so the count stays at 1.
  turning->startAnimating();
  EXPECT_EQ(turning->rotations(), 1);
  // A whole turn a second under "keyFrameAnimation", repeated 2^31 times.
  const auto* turn = platform::ui::animationForKey(*turning->loadingImageView(), "keyFrameAnimation");
  ASSERT_NE(turn, nullptr);
  EXPECT_EQ(turn->duration, 1.0);
  EXPECT_EQ(turn->repeatCount, 2147483648.0);
  // For a rotation, b is the sine of the angle. The sine of a floating-point 2 pi is not exactly
  // zero, hence the tolerance.
  EXPECT_NEAR(turn->values.back().b, 0, 1e-9);  // 2 pi: upright again
  EXPECT_EQ(platform::ui::pendingAnimationCount(), waiting) << "a turn without end waits for nothing";
  turning->stopAnimating();
  EXPECT_FALSE(turning->isAnimating());
  EXPECT_EQ(turning->rotations(), 0);

  SDLoopProgressView loop(Rect(0, 0, 100, 100));
  loop.setProgress(0.25);
  DisplayList list = loop.drawing();
  auto arcs = list.all<draw::Arc>();
  ASSERT_EQ(arcs.size(), 1u);
  EXPECT_DOUBLE_EQ(arcs[0]->startAngle, 0);
  // A quarter of the full turn is pi / 2, and the arc runs 0.05 radians beyond it, to about 1.62.
  EXPECT_NEAR(arcs[0]->endAngle, std::numbers::pi / 2 + 0.05, 1e-9);
  EXPECT_TRUE(arcs[0]->clockwise);
  EXPECT_EQ(arcs[0]->radius, 48);
  EXPECT_EQ(arcs[0]->lineWidth, 2);
  EXPECT_EQ(arcs[0]->color, Color::rgb255(38, 82, 144));
}

TEST_F(HudTest, EmptyAndLoadingViews) {
  auto empty = std::make_shared<EmptyDefaultView>(page().bounds());
  empty->backgroundColor = Color::white();
  empty->lblDescription->text = "暂无通知，点击重新加载";
  page().addSubview(empty);
  settle();
  ASSERT_TRUE(tap(*empty));  // no block: nothing happens
  int taps = 0;
  empty->tapBlock = [&] { ++taps; };
  ASSERT_TRUE(tap(*empty));
  EXPECT_EQ(taps, 1);
  EXPECT_TRUE(shows("暂无通知")) << screenText();
  empty->removeFromSuperview();

  auto loading = ListLoadingView::initWithFrame(Rect(120, 100, 80, 80));
  page().addSubview(loading);
  wait(650ms);  // steps to 0, then 80 degrees; the third is under way
  // The angle is already the target of the step under way, not the point the picture has reached.
  EXPECT_EQ(loading->angle, 160);
  // Stopping lets the current step finish but starts no other. A second later the angle is still
  // 160, and the picture has arrived there: the transform's b is sin 160°, about 0.342.
  loading->stopRotating();
  wait(1000ms);
  EXPECT_EQ(loading->angle, 160);
  EXPECT_NEAR(loading->imageView->transform.b, std::sin(160 * std::numbers::pi / 180), 1e-9);
  loading->removeFromSuperview();
}

}  // namespace
