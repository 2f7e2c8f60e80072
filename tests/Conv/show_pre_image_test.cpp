// The preview of an album picture before it is sent: its layout on both
// screen heights, one hand-over however often send is pressed, and the
// back button that sends nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "Conv/show_pre_image_view_controller.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "support/screen_fixture.h"

using namespace platform::ui;

namespace {

// Keeps each handed-over JPEG. The preview holds only a raw pointer to it, so it has to be
// declared before the preview is opened.
struct Sent : conv::ShowPreImageDelegate {
  std::vector<std::string> pictures;
  void displayAndUploadPic(const std::string& jpeg) override { pictures.push_back(jpeg); }
};

class PreviewBeforeSending : public testsupport::ScreenFixture {
 protected:
  // The screen size is global, so the one read when the fixture was built is put back for later
  // tests.
  void TearDown() override {
    Screen::setSize(size_before_);
    ScreenFixture::TearDown();
  }
  std::shared_ptr<conv::showPreImageViewController> open(Sent& sent, Size picture = {300, 1200}) {
    auto root = std::make_shared<ViewController>();
    showRoot(root);
    auto preview = std::make_shared<conv::showPreImageViewController>();
    preview->imageData = Image::filled(Color::rgb255(200, 100, 0), picture);
    preview->delegete = &sent;
    navigation().pushViewController(preview, false);
    settle();
    return preview;
  }
  Size size_before_ = Screen::size();
};

TEST_F(PreviewBeforeSending, LayoutOnBothScreenHeights) {
  struct Case {
    double screenHeight;
    double imageHeight;
    double barY;
    double sendY;
  } cases[] = {{568, 548, 416, 421}, {480, 460, 370, 375}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screenHeight);
    // Set before the preview is opened, since its frames are made for the current screen. The
    // picture gets the height less 20 (568 gives 548) and the send button stands 5 below the bar's
    // top, but the bar's distance from the bottom differs: 152 and 110.
    Screen::setSize(Size{320, c.screenHeight});
    Sent sent;
    auto preview = open(sent);
    EXPECT_EQ(preview->imageView()->frame().height(), c.imageHeight);
    EXPECT_EQ(preview->imageView()->contentMode, ContentMode::ScaleAspectFit);
    EXPECT_EQ(preview->bottomBar()->frame().minY(), c.barY);
    EXPECT_EQ(preview->sendButton()->frame().minY(), c.sendY);
    EXPECT_EQ(preview->sendButton()->currentTitle(), "发送");
    navigation().popToRootViewControllerAnimated(false);
    settle();
  }
}

TEST_F(PreviewBeforeSending, SendHandsOverOnePictureHalfASecondLaterAndBackNone) {
  Sent sent;
  auto preview = open(sent);
  ASSERT_TRUE(tap(*preview->sendButton()));
  ASSERT_TRUE(tap(*preview->sendButton()));
  // Both taps came at the same clock time. Nothing at 400 ms and one picture at 600 ms place the
  // hand-over between the two.
  advance(std::chrono::milliseconds(400));
  EXPECT_TRUE(sent.pictures.empty());
  advance(std::chrono::milliseconds(200));
  ASSERT_EQ(sent.pictures.size(), 1u);
  // FF D8 opens every JPEG stream. The decoded height of 1200 then shows the picture was not
  // shrunk to the screen.
  EXPECT_EQ(sent.pictures[0].substr(0, 2), std::string("\xFF\xD8", 2));
  auto decoded = Image::decode(sent.pictures[0]);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->pixelHeight(), 1200);
  ASSERT_TRUE(tap(*preview->sendButton()));
  advance(std::chrono::seconds(1));
  EXPECT_EQ(sent.pictures.size(), 1u);

  Sent none;
  auto other = open(none);
  // Back follows while the delayed hand-over is still pending, so the second that passes
  // afterwards would reveal one that was not cancelled.
  other->sendButtonPressed();
  other->backButtonPressed();
  settle();
  advance(std::chrono::seconds(1));
  EXPECT_TRUE(none.pictures.empty());
  EXPECT_NE(topScreen(), other.get());
}

// Unloading in the middle of the delay must clear the raw delegate pointer and the picture, and
// the pending hand-over must find nothing to send when its time comes.
TEST_F(PreviewBeforeSending, AnUnloadedPreviewLetsGoOfItsPictureAndSendsNothing) {
  Sent sent;
  auto preview = open(sent);
  ASSERT_TRUE(tap(*preview->sendButton()));
  preview->viewDidUnload();
  EXPECT_FALSE(preview->imageData);
  EXPECT_EQ(preview->delegete, nullptr);
  EXPECT_EQ(preview->imageView(), nullptr);
  advance(std::chrono::seconds(1));
  EXPECT_TRUE(sent.pictures.empty());
}

}  // namespace
