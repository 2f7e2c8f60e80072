// The pop-up page over a host view: its rectangles, the fade in and out on
// the manual clock, and the turns of the device.
#include "Utils/pop_up_web_view.h"

#include "control_window.h"
#include "platform/motion_sensors.h"
#include "platform/notification_center.h"
#include "platform/ui/screen.h"

namespace {

using platform::ui::Rect;

class PopUp : public controltest::ControlWindow {
 protected:
  void turn(int orientation) {
    platform::NotificationCenter::defaultCenter().post(PopUpWebView::kOrientationNotification, {},
                                                       {{"orientation", orientation}});
  }
};

TEST_F(PopUp, OpensInPortraitFadesAndFollowsTheDevice) {
  platform::ui::ScopedScreenSize screen({320, 480});
  auto page = std::make_shared<platform::ui::ViewController>();
  show(page);
  PopUpWebView popUp(*page->view(), 10, true, false, 0.9f);
  popUp.openUrlView("file:///nonexistent/page.html");
  EXPECT_EQ(popUp.popUpView->frame(), Rect(10, 10, 300, 391));
  EXPECT_EQ(popUp.closeButton->frame(), Rect(110, 376, 100, 35));
  EXPECT_EQ(popUp.closeButton->titleForState(platform::ui::kStateNormal), "关闭");
  EXPECT_EQ(popUp.popUpView->superview(), page->view().get());
  settle();
  EXPECT_FLOAT_EQ(static_cast<float>(popUp.popUpView->alpha), 0.9f);

  turn(2);  // upside down: unchanged
  EXPECT_EQ(popUp.popUpView->frame(), Rect(10, 10, 300, 391));
  turn(4);  // landscape-right only when asked for
  EXPECT_EQ(popUp.popUpView->frame(), Rect(10, 10, 300, 391));
  turn(3);
  EXPECT_EQ(popUp.popUpView->frame(), popUp.windowLandscape);
  EXPECT_EQ(popUp.closeButton->frame(), popUp.buttonLandscape);
  turn(1);
  EXPECT_EQ(popUp.popUpView->frame(), popUp.windowPortrait);

  ASSERT_TRUE(tap(*popUp.closeButton));
  settle();
  EXPECT_EQ(popUp.popUpView->alpha, 0);
  EXPECT_EQ(popUp.closeButton->alpha, 0);
  EXPECT_EQ(popUp.popUpView->superview(), page->view().get());  // kept, faded out
}

// The pop-up object may go while its page is shown: its close button,
// left in the host view, then does nothing when tapped.
TEST_F(PopUp, ACloseButtonOutlivingItsPopUpDoesNothing) {
  auto page = std::make_shared<platform::ui::ViewController>();
  show(page);
  std::shared_ptr<platform::ui::Button> button;
  {
    PopUpWebView popUp(*page->view(), 10, true, false, 0.9f);
    popUp.openUrlView("file:///nonexistent/page.html");
    button = popUp.closeButton;
  }
  settle();
  ASSERT_EQ(button->superview(), page->view().get());
  EXPECT_TRUE(tap(*button));
  settle();
  EXPECT_EQ(button->alpha, 1);
}

TEST_F(PopUp, TheDeviceTurningMovesThePageAndAPageOpenedInLandscapeOpensSo) {
  platform::ui::ScopedScreenSize screen({320, 480});
  auto page = std::make_shared<platform::ui::ViewController>();
  show(page);
  using platform::DeviceOrientation;
  using platform::MotionSensors;
  struct UprightAfter {
    ~UprightAfter() { MotionSensors::setOrientation(DeviceOrientation::Portrait); }
  } upright;
  PopUpWebView popUp(*page->view(), 10, false, true, 1.0f);
  popUp.openUrlView("file:///nonexistent/page.html");
  EXPECT_EQ(popUp.popUpView->frame(), popUp.windowPortrait);
  MotionSensors::setOrientation(DeviceOrientation::LandscapeRight);  // followed: rotateable
  EXPECT_EQ(popUp.popUpView->frame(), popUp.windowLandscape);
  EXPECT_EQ(popUp.closeButton->frame(), popUp.buttonLandscape);
  // A page opened while the device lies on its side opens in landscape.
  popUp.openUrlView("file:///nonexistent/other.html");
  EXPECT_EQ(popUp.popUpView->frame(), popUp.windowLandscape);
  MotionSensors::setOrientation(DeviceOrientation::Portrait);
  EXPECT_EQ(popUp.popUpView->frame(), popUp.windowPortrait);
  EXPECT_EQ(popUp.closeButton->frame(), popUp.buttonPortrait);
}

}  // namespace
