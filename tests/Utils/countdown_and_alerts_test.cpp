// The countdown ring on the manual clock, tapped through the window, and
// the portal's alerts answered as a person answers them.
#include "Utils/custom_alert_view.h"
#include "Utils/tn_timer_view.h"

#include "control_window.h"

#include <cmath>

namespace {

using platform::ui::ModalPanel;

class Countdown : public controltest::ControlWindow {
 protected:
  // Time passes in small steps, as it does for a person.
  void wait(std::chrono::milliseconds d) {
    for (auto left = d; left.count() > 0; left -= std::chrono::milliseconds(100)) {
      advance(std::min(left, std::chrono::milliseconds(100)));
    }
  }
  void TearDown() override {
    ModalPanel::dismissAllWithoutCalls();
    ControlWindow::TearDown();
  }
};

TEST_F(Countdown, CallsItsActionEveryCycleOnceStartedAndAtOnceWhenTapped) {
  auto page = std::make_shared<platform::ui::ViewController>();
  show(page);
  int calls = 0;
  auto ring = TNTimerView::initWithFrameTimeIntervalTargetSelector(platform::ui::Rect(100, 100, 80, 80), 5,
                                                                   [&calls] { ++calls; });
  page->view()->addSubview(ring);
  EXPECT_EQ(ring->refreshLabel->text, "刷新");
  wait(std::chrono::seconds(20));
  EXPECT_EQ(calls, 0);  // nothing starts by itself

  ring->action();
  EXPECT_EQ(calls, 1);
  wait(std::chrono::milliseconds(4900));
  EXPECT_EQ(calls, 1);
  wait(std::chrono::milliseconds(100));
  EXPECT_EQ(calls, 2);
  wait(std::chrono::seconds(10));
  EXPECT_EQ(calls, 4);

  // A tap calls at once and starts the ring over.
  wait(std::chrono::seconds(3));
  ASSERT_TRUE(tap(*ring));
  EXPECT_EQ(calls, 5);
  wait(std::chrono::seconds(3));
  EXPECT_EQ(calls, 5);  // the old cycle does not end on its old schedule
  wait(std::chrono::seconds(2));
  EXPECT_EQ(calls, 6);
  EXPECT_TRUE(ring->isRunning());
  ring->removeFromSuperview();
}

// A countdown of no length (or less) calls its action once per start and
// runs no cycle: the run loop comes to rest.
TEST_F(Countdown, ACountdownOfNoLengthActsOnceAndRunsNoCycle) {
  auto page = std::make_shared<platform::ui::ViewController>();
  show(page);
  for (int interval : {0, -3}) {
    SCOPED_TRACE(interval);
    int calls = 0;
    auto ring = TNTimerView::initWithFrameTimeIntervalTargetSelector(platform::ui::Rect(100, 100, 80, 80), interval,
                                                                     [&calls] { ++calls; });
    page->view()->addSubview(ring);
    ring->action();
    EXPECT_FALSE(ring->isRunning());
    platform::RunLoop::main().runUntilIdle();
    wait(std::chrono::seconds(2));
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(tap(*ring));
    EXPECT_EQ(calls, 2);
    ring->removeFromSuperview();
  }
}

TEST_F(Countdown, TheRingFillsFromTwelveOClockAsTheCycleRuns) {
  auto page = std::make_shared<platform::ui::ViewController>();
  show(page);
  auto ring = TNTimerView::initWithFrameTimeIntervalTargetSelector(platform::ui::Rect(100, 100, 80, 80), 4, [] {});
  page->view()->addSubview(ring);
  EXPECT_EQ(ring->backLayer.radius, 37);
  EXPECT_EQ(ring->backLayer.center, (platform::ui::Point{40, 40}));
  EXPECT_EQ(ring->backLayer.fillColor, platform::ui::Color::rgb255(0x49, 0x70, 0xBD));
  auto arcs = [&ring] {
    const platform::ui::DisplayList list = ring->drawing();
    std::vector<platform::ui::draw::Arc> out;
    for (const auto* a : list.all<platform::ui::draw::Arc>()) out.push_back(*a);
    return out;
  };
  EXPECT_TRUE(arcs().empty());  // not started: only the back disc
  ring->action();
  struct Case {
    int afterMillis;
    double share;
  } cases[] = {{1000, 0.25}, {1000, 0.5}, {1000, 0.75}};
  for (const Case& c : cases) {
    wait(std::chrono::milliseconds(c.afterMillis));
    EXPECT_NEAR(ring->arcStrokeEnd(), c.share, 1e-9);
    const auto drawn = arcs();
    ASSERT_EQ(drawn.size(), 1u) << c.share;
    EXPECT_NEAR(drawn[0].startAngle, -M_PI / 2, 1e-9);
    EXPECT_NEAR(drawn[0].endAngle - drawn[0].startAngle, 2 * M_PI * c.share, 1e-9);
    EXPECT_EQ(drawn[0].color, platform::ui::Color::white());
  }
  wait(std::chrono::milliseconds(1000));  // the cycle ends and the next begins
  EXPECT_NEAR(ring->arcStrokeEnd(), 0, 1e-9);
  ring->removeFromSuperview();
}

TEST_F(Countdown, TheLightTurnsOnceAboutTheRingsCentrePerCycle) {
  auto page = std::make_shared<platform::ui::ViewController>();
  show(page);
  auto ring = TNTimerView::initWithFrameTimeIntervalTargetSelector(platform::ui::Rect(100, 100, 80, 80), 4, [] {});
  page->view()->addSubview(ring);
  // The light's bottom middle, which it turns about: (w/2 - 5 + 4.5, h/2).
  const platform::ui::Point centre{39.5, 40};
  // Where the light's top middle (its tip, at 12 o'clock above the centre)
  // shows in the ring, once the ring has been drawn.
  auto tip = [&ring] {
    (void)ring->drawing();
    return ring->lightView->convertPointToView({ring->lightView->bounds().midX(), 0}, ring.get());
  };
  EXPECT_NEAR(ring->lightAngle(), 0, 1e-9);  // not started
  ring->action();
  const double length = ring->lightView->frame().height();
  struct Case {
    int afterMillis;
    double angle;  // clockwise from 12 o'clock
  } cases[] = {{0, 0}, {1000, M_PI / 2}, {1000, M_PI}, {1000, 3 * M_PI / 2}};
  for (const Case& c : cases) {
    wait(std::chrono::milliseconds(c.afterMillis));
    EXPECT_NEAR(ring->lightAngle(), c.angle, 1e-9);
    const platform::ui::Point p = tip();
    EXPECT_NEAR(p.x, centre.x + length * std::sin(c.angle), 1e-6) << c.angle;
    EXPECT_NEAR(p.y, centre.y - length * std::cos(c.angle), 1e-6) << c.angle;
  }
  ring->removeFromSuperview();
}

TEST_F(Countdown, APlainViewHasTheDefaultIntervalAndNoRing) {
  auto plain = std::make_shared<TNTimerView>(platform::ui::Rect(0, 0, 80, 80));
  EXPECT_EQ(plain->timeInterval, 60);
  EXPECT_TRUE(plain->subviews().empty());
  EXPECT_TRUE(plain->drawing().commands.empty());
  plain->action();  // runs a cycle without a target or a light
  EXPECT_TRUE(plain->isRunning());
}

TEST_F(Countdown, AlertsReportTheirButtonOrGoByThemselves) {
  std::vector<int> clicks;
  auto alert = CustomAlertView::initWithTitleMessageCancelButtonTitleOtherButtonTitles("提示", "删除该任务？", "取消", "确定");
  alert->buttonClick = [&clicks](int i) { clicks.push_back(i); };
  alert->show();
  ASSERT_EQ(ModalPanel::frontPanel(), alert);
  EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{"取消", "确定"}));
  ASSERT_TRUE(alert->tapButtonAtIndex(1));
  EXPECT_EQ(clicks, std::vector<int>{1});
  EXPECT_FALSE(alert->isVisible());
  auto silent = CustomAlertView::initWithTitleMessageCancelButtonTitleOtherButtonTitles("", "m", "好", "");
  silent->show();
  ASSERT_TRUE(silent->tapButtonAtIndex(0));  // no block: it just closes
  EXPECT_FALSE(silent->isVisible());

  OmbrelMobile::showAlertWithMessage("提交成功", "已保存");
  auto plain = ModalPanel::frontPanel();
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->buttonTitles(), std::vector<std::string>{"确认"});
  ASSERT_TRUE(plain->tapButtonAtIndex(0));

  OmbrelMobile::showAlertSecond("已复制", 2);
  auto timed = ModalPanel::frontPanel();
  ASSERT_TRUE(timed);
  EXPECT_EQ(timed->title, " ");
  EXPECT_EQ(timed->message, "已复制");
  EXPECT_EQ(timed->numberOfButtons(), 0);
  advance(std::chrono::milliseconds(1900));
  EXPECT_TRUE(timed->isVisible());
  advance(std::chrono::milliseconds(100));
  EXPECT_FALSE(timed->isVisible());
  EXPECT_TRUE(ModalPanel::visiblePanels().empty());
}

}  // namespace
