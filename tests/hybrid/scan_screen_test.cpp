// The scan screen and its overlay, used as a person would: pushed with its
// texts, shown a code by the camera, left with the back button.
#include <gtest/gtest.h>

#include <chrono>

#include "hybrid/scan/qz_overlay_view.h"
#include "hybrid/scan/qz_scan_view_controller.h"
#include "platform/run_loop.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/bars.h"
#include "platform/ui/button.h"
#include "platform/ui/capture_device.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "qr_frames.h"
#include "support/screen_fixture.h"

namespace {

using namespace std::chrono_literals;
using platform::ui::CaptureDevice;
using platform::ui::Point;
using platform::ui::Rect;

// Records what the scan screen reports. Results are appended, not overwritten, so a code reported
// twice shows as a second entry.
struct ScanAnswers : QRScanDelegate {
  std::vector<std::string> results;
  int cancels = 0;
  // When true, the screen is popped from inside its own callback. Tests that need it to stay on
  // the stack turn this off and pop it themselves at the end.
  bool pops = true;
  void qrScanControllerDidScanResult(QZScanViewController& s, const std::string& text) override {
    results.push_back(text);
    if (pops && s.navigationController()) s.navigationController()->popViewControllerAnimated(false);
  }
  void qrScanControllerDidCancel(QZScanViewController& s) override {
    ++cancels;
    if (pops && s.navigationController()) s.navigationController()->popViewControllerAnimated(false);
  }
};

class ScanScreen : public testsupport::ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    CaptureDevice::reset();
    // Gives the pushed scan screen a page beneath it, so that popping it has somewhere to go.
    showRoot(std::make_shared<platform::ui::ViewController>());
  }
  void TearDown() override {
    // The camera's frames and access status are static, so without this reset they would carry
    // over into the next test.
    CaptureDevice::reset();
    ScreenFixture::TearDown();
  }
  // Sets the delegate and both texts before the push, so the screen has them when it appears. The
  // delegate stays the caller's, a local of the test, so the screen must be off the stack before
  // that local goes.
  std::shared_ptr<QZScanViewController> push(QRScanDelegate* delegate, const std::string& prompt,
                                             const std::string& description) {
    auto scan = std::make_shared<QZScanViewController>();
    scan->delegate = delegate;
    scan->promptString = prompt;
    scan->descriptionString = description;
    navigation().pushViewController(scan, false);
    settle();
    return scan;
  }
  // Time passes in steps of 10 ms, so a frame and the delayed answer it causes fall due in turn.
  // One second covers a frame and the half second the engine waits before telling its delegate.
  void run(platform::Clock::Duration d) {
    for (auto t = 0ms; t < d; t += 10ms) advance(10ms);
  }
};

TEST_F(ScanScreen, ACodeShownToTheCameraGoesToTheDelegateUnchanged) {
  // The outer spaces, the line break and the Chinese characters would each expose trimming or a
  // wrong text conversion on the way to the delegate.
  const std::string text = "  会议室 A-3 \n";
  // (640, 315) is the window's centre in frame pixels: the 720-pixel height covers 504 points at
  // scale 0.7, and the centre at y = 110.5 + 110 = 220.5 gives 220.5 / 0.7 = 315.
  CaptureDevice::setFrames({scantest::codeFrame(1280, 720, text, 640, 315, 220)});
  ScanAnswers answers;
  auto scan = push(&answers, "扫描二维码，可以获取二维码所展示的内容", "对准会议室门口的二维码");
  // The texts are checked before time runs on, because the delegate pops the screen once the code
  // is read.
  EXPECT_NE(screenText().find("二维码扫描"), std::string::npos);
  EXPECT_NE(screenText().find("扫描二维码，可以获取"), std::string::npos);
  EXPECT_NE(screenText().find("scan window"), std::string::npos);
  EXPECT_NE(screenText().find("对准会议室门口的二维码"), std::string::npos);
  run(1s);
  EXPECT_EQ(answers.results, std::vector<std::string>{text});
  EXPECT_EQ(topScreen(), navigation().viewControllers().front().get());
}

TEST_F(ScanScreen, BackIsACancellationAndADelegateWithoutOperationsKeepsTheUserThere) {
  CaptureDevice::setFrames({scantest::codeFrame(1280, 720, "", 0, 0, 0)});
  ScanAnswers answers;
  auto scan = push(&answers, "p", "");
  ASSERT_TRUE(scan->navigationItem().leftBarButtonItem());
  // The portal page's own back button (its picture) is the one pressed.
  auto back = std::dynamic_pointer_cast<platform::ui::Button>(scan->navigationItem().leftBarButtonItem()->customView);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->accessibilityLabel, "返回");
  back->sendActionsForControlEvents(platform::ui::kTouchUpInside);
  settle();
  EXPECT_EQ(answers.cancels, 1);
  EXPECT_NE(topScreen(), scan.get());

  // The base delegate's callbacks do not pop, so neither a code that is read nor the back button
  // takes the user off the screen. Leaving is the delegate's part.
  QRScanDelegate silent;
  CaptureDevice::setFrames({scantest::codeFrame(1280, 720, "x", 640, 315, 200)});
  auto stays = push(&silent, "", "");
  run(1s);
  stays->navigationItem().leftBarButtonItem()->press();
  settle();
  EXPECT_EQ(topScreen(), stays.get());
  navigation().popViewControllerAnimated(false);
  settle();
}

TEST_F(ScanScreen, WithoutACameraOrAccessTheEngineNeverStarts) {
  // The first pass relies on the reset in SetUp for a missing camera. The second adds a camera
  // with a readable code, so only the denied access can hold the engine back.
  for (bool denied : {false, true}) {
    SCOPED_TRACE(denied ? "access denied" : "no camera");
    if (denied) {
      CaptureDevice::setFrames({scantest::codeFrame(1280, 720, "x", 640, 315, 200)});
      CaptureDevice::setAuthorizationStatus(platform::ui::CameraAuthorizationStatus::Denied);
    }
    ScanAnswers answers;
    auto scan = push(&answers, "提示", "");
    run(1s);
    EXPECT_FALSE(scan->isCaptureDevice);
    EXPECT_FALSE(scan->zxingCapture->captureSession);
    EXPECT_TRUE(answers.results.empty());
    EXPECT_NE(screenText().find("提示"), std::string::npos);
    scan->navigationItem().leftBarButtonItem()->press();
    settle();
    EXPECT_EQ(answers.cancels, 1);
  }
}

TEST_F(ScanScreen, ComingBackFromAPageOnTopReadsAgain) {
  CaptureDevice::setFrames({scantest::codeFrame(1280, 720, "again", 640, 315, 200)});
  ScanAnswers answers;
  answers.pops = false;
  auto scan = push(&answers, "", "");
  run(1s);
  navigation().pushViewController(std::make_shared<platform::ui::ViewController>(), false);
  settle();
  run(1s);
  // The same code stayed before the camera for a further second under the covering page, yet the
  // count is still one. Only the new appearance after the pop brings the second result.
  EXPECT_EQ(answers.results.size(), 1u);
  navigation().popViewControllerAnimated(false);
  settle();
  run(1s);
  EXPECT_EQ(answers.results.size(), 2u);
  navigation().popViewControllerAnimated(false);
  settle();
}

TEST_F(ScanScreen, AFailedStillPictureIsACancellationWithAnAlert) {
  ScanAnswers answers;
  answers.pops = false;
  auto scan = push(&answers, "", "");
  // The screen itself is the decoder's delegate, so both outcomes pass through it to the scan
  // delegate: a failure as a cancellation, a decoded text as a result.
  scan->zxingImage = std::make_unique<ZXingImage>(scan.get());
  EXPECT_FALSE(scan->zxingImage->decodeImage(*scantest::frameWithCode(200, 200, "", 0, 0, 0)));
  EXPECT_EQ(answers.cancels, 0);  // the decoder's answer comes from the run loop
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(answers.cancels, 1);
  auto alert = platform::ui::ModalPanel::frontPanel();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->title, "扫码失败");
  EXPECT_EQ(alert->buttonTitles(), std::vector<std::string>{"确定"});
  EXPECT_TRUE(alert->tapButtonAtIndex(0));
  EXPECT_TRUE(scan->zxingImage->decodeImage(*scantest::frameWithCode(300, 300, "still", 150, 150, 200)));
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(answers.results, std::vector<std::string>{"still"});
  navigation().popViewControllerAnimated(false);
  settle();
}

TEST(ScanOverlay, WindowsMasksAndPrompt) {
  const Rect frame(0, 0, 320, 504);
  auto two = QZOverlayView::overlayViewWithFrameOneDMode(frame, false);
  EXPECT_EQ(two->cropRect, Rect(50, 110.5, 220, 220));
  auto one = QZOverlayView::overlayViewWithFrameOneDMode(frame, true);
  EXPECT_EQ(one->cropRect, Rect(50, 50, 220, 404));
  EXPECT_EQ(one->lblDescription, nullptr);
  // The masks leave exactly the window clear.
  EXPECT_EQ(two->vTop->frame(), Rect(0, 0, 320, 110.5));
  // The window ends at 110.5 + 220 = 330.5, which leaves 504 - 330.5 = 173.5 below it. The side
  // masks span only the window's height, so the four do not overlap.
  EXPECT_EQ(two->vBottom->frame(), Rect(0, 330.5, 320, 173.5));
  EXPECT_EQ(two->vLeft->frame(), Rect(0, 110.5, 50, 220));
  EXPECT_EQ(two->vRight->frame(), Rect(270, 110.5, 50, 220));
  ASSERT_NE(two->lblDescription, nullptr);
  EXPECT_EQ(two->lblDescription->text, QZOverlayView::kDefaultPrompt);
  EXPECT_EQ(two->lblDescription->superview(), two->vBottom.get());
  // An empty prompt stays empty and does not fall back to the default text.
  two->setPromptText("");
  EXPECT_EQ(two->lblDescription->text, "");
  EXPECT_EQ(two->promptText(), "");
}

TEST(ScanOverlay, ScanLinePointsAndLightening) {
  auto o = QZOverlayView::overlayViewWithFrameOneDMode(Rect(0, 0, 320, 504), false);
  const double top = o->cropRect.origin.y, bottom = top + o->cropRect.size.height;
  double last = -1;
  bool wrapped = false;
  // Each call moves the line on by 4 points, so the 220-point window is crossed in about 55 calls
  // and 60 are enough to see it wrap.
  for (int i = 0; i < 60; ++i) {
    o->setPoints(std::nullopt);
    EXPECT_GE(o->scanLineY(), top);
    EXPECT_LE(o->scanLineY(), bottom);
    if (o->scanLineY() < last) {
      EXPECT_EQ(o->scanLineY(), top);  // from the bottom straight back to the top
      wrapped = true;
    }
    last = o->scanLineY();
  }
  EXPECT_TRUE(wrapped);
  EXPECT_EQ(o->backgroundColor, platform::ui::Color::clear());
  // Only the latest four points are kept: after 1 to 5 the list holds 2, 3, 4 and 5.
  for (int i = 1; i <= 5; ++i) o->setPoint(Point{double(i), 0});
  ASSERT_EQ(o->points->size(), 4u);
  EXPECT_EQ(o->points->front().x, 2);
  // An empty list is not the same as no points. Clearing after it lightens the background, while
  // the 60 clearings above, with no list set before them, left it clear.
  o->setPoints(std::vector<Point>{});
  o->setPoints(std::nullopt);
  EXPECT_EQ(o->backgroundColor, platform::ui::Color::white(0.25));
  // A quarter turn about the window's centre.
  EXPECT_EQ(o->map(Point{110, 110}), (Point{110, 110}));
  // Points are relative to the 220-point window: its top left corner goes to its top right, a
  // clockwise turn on the screen.
  EXPECT_EQ(o->map(Point{0, 0}), (Point{220, 0}));
}

}  // namespace
