// The pop-up page over a host view: its rectangles, the fade in and out on
// the manual clock, and the turns of the device.
#include "Utils/pop_up_web_view.h"

#include "control_window.h"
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

}  // namespace
