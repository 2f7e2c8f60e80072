// The older scanner page: whole frames read with the caller's readers, its
// overlay's cancel and licence buttons, and the portal variant's back button.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>

#include "hybrid/scan/zxing_widget_controller.h"
#include "platform/paths.h"
#include "platform/system_sounds.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/display_list.h"
#include "platform/ui/graphics_context.h"
#include "platform/ui/screen.h"
#include "platform/ui/navigation_controller.h"
#include "qr_frames.h"
#include "support/screen_fixture.h"

namespace {

using namespace std::chrono_literals;
using platform::ui::CaptureDevice;

// Collects what the page reports. Results stay in arrival order, so a test that compares the whole
// vector also catches a code reported twice.
struct WidgetAnswers : ZXingDelegate {
  std::vector<std::string> results;
  int cancels = 0;
  void zxingControllerDidScanResult(ZXingWidgetController&, const std::string& text) override { results.push_back(text); }
  void zxingControllerDidCancel(ZXingWidgetController&) override { ++cancels; }
};

class WidgetScanner : public testsupport::ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    CaptureDevice::reset();
    showRoot(std::make_shared<platform::ui::ViewController>());
  }
  void TearDown() override {
    platform::ui::ModalPanel::dismissAllWithoutCalls();
    while (navigation().viewControllers().size() > 1) navigation().popViewControllerAnimated(false);
    // The pops run without animation, and settle() lets the pages finish leaving before the camera
    // they used is reset. The camera's state is static, so frames left in it would reach the next
    // test.
    settle();
    CaptureDevice::reset();
    ScreenFixture::TearDown();
  }
  // Moves the clock in 10 ms steps rather than one jump, so the page gets many turns to look at a
  // frame: 500ms makes 50 steps. A duration that is no multiple of 10 is rounded up, 25ms to three
  // steps.
  void run(platform::Clock::Duration d) {
    for (auto t = 0ms; t < d; t += 10ms) advance(10ms);
  }
  WidgetAnswers answers_;
};

TEST_F(WidgetScanner, ReadsTheWholeFrameWithTheCallersReadersOnce) {
  // A code far from the window, turned a quarter: the whole frame is read.
  CaptureDevice::setFrames({scantest::codeFrame(1280, 720, "room 7", 150, 600, 180, 90)});
  auto page = ZXingWidgetController::initWithDelegateShowCancelOneDMode(&answers_, true, false);
  // The title is a label placed in the bar, not the item's title string. A cast of a null view
  // also gives null, so one assertion covers both a missing title view and one of another kind.
  auto* title = dynamic_cast<platform::ui::Label*>(page->navigationItem().titleView.get());
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text, "二维码扫描");
  navigation().pushViewController(page, false);
  settle();
  // The readable frame is offered during all 50 steps, so the empty result can only come from the
  // empty reader list.
  run(500ms);
  EXPECT_TRUE(answers_.results.empty());  // no readers, nothing read
  navigation().popViewControllerAnimated(false);
  settle();
  // The page has left the stack, but the local pointer keeps it alive. The same controller gets
  // its reader between two showings and has to start reading again on the second one.
  page->readers.push_back(FormatReaderManager::sharedInstance().formatReaderWithType(1));
  navigation().pushViewController(page, false);
  settle();
  run(1s);
  // The same frame stays in front of the camera for the whole second. A list of exactly one entry
  // shows that reading stopped after the first success.
  EXPECT_EQ(answers_.results, std::vector<std::string>{"room 7"});
  ASSERT_TRUE(page->result);
  EXPECT_EQ(page->result->text, "room 7");
  EXPECT_FALSE(page->decoding);
  EXPECT_NE(screenText().find("Cancel"), std::string::npos);
}

TEST_F(WidgetScanner, TheResultSoundIsLoadedFromItsFileAndFreedWithThePage) {
  platform::SystemSounds::shared().reset();
  const auto file = platform::Paths::homeFolder() / "beep.caf";
  // The stream is a temporary, so the file is written and closed at the end of this statement,
  // before the page looks for it. Three letters are enough here, as only loading and playing are
  // recorded.
  std::ofstream(file) << "caf";
  CaptureDevice::setFrames({scantest::codeFrame(1280, 720, "room 8", 640, 360, 240)});
  auto page = ZXingWidgetController::initWithDelegateShowCancelOneDMode(&answers_, true, false);
  page->readers.push_back(FormatReaderManager::sharedInstance().formatReaderWithType(1));
  // Set before the push, because the sound's number is expected as soon as the page has shown.
  page->soundToPlay = file.string();
  navigation().pushViewController(page, false);
  settle();
  // Copied out of the page, since the number is still needed after the page is destroyed.
  const int sound = page->beepSound;
  ASSERT_NE(sound, -1);
  EXPECT_TRUE(platform::SystemSounds::shared().isLoaded(sound));
  run(1s);
  EXPECT_EQ(answers_.results, std::vector<std::string>{"room 8"});
  EXPECT_EQ(platform::SystemSounds::shared().played(), std::vector<int>{sound});
  navigation().popViewControllerAnimated(false);
  settle();
  // The pop drops the stack's reference and this drops the test's. Only with both gone is the page
  // destroyed and its sound freed.
  page.reset();
  EXPECT_FALSE(platform::SystemSounds::shared().isLoaded(sound));

  // A sound file that is not there: no sound, and none played.
  platform::SystemSounds::shared().reset();
  // The frames set above are still in place, so this second page reads the same code and differs
  // only in its sound file.
  auto silent = ZXingWidgetController::initWithDelegateShowCancelOneDMode(&answers_, true, false);
  silent->readers.push_back(FormatReaderManager::sharedInstance().formatReaderWithType(1));
  silent->soundToPlay = (platform::Paths::homeFolder() / "missing.caf").string();
  navigation().pushViewController(silent, false);
  settle();
  // -1 stands for no sound loaded.
  EXPECT_EQ(silent->beepSound, -1);
  run(1s);
  // answers_ is shared by both pages: one result from the first and one from this one make two. A
  // missing sound does not hold back the result.
  EXPECT_EQ(answers_.results.size(), 2u);
  EXPECT_TRUE(platform::SystemSounds::shared().played().empty());
}

TEST_F(WidgetScanner, CancelAndLicenceButtons) {
  auto page = ZXingWidgetController::initWithDelegateShowCancelOneDMode(&answers_, true, false);
  navigation().pushViewController(page, false);
  settle();
  auto& overlay = *page->overlayView;
  // The square runs from 42 to 280 across and from 87 to 325 down, which puts the lower prompt's
  // box, starting at 342, beneath it.
  EXPECT_EQ(overlay.cropRect, platform::ui::Rect(42, 87, 238, 238));
  ASSERT_TRUE(tap(*overlay.licenseButton));
  auto alert = platform::ui::ModalPanel::frontPanel();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->title, "License");
  EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{"OK", "View License"}));
  // The answer is forced to yes for this one tap and taken away again straight after, because the
  // application object is shared and the handler would otherwise stay for later tests.
  platform::ui::Application::shared().canOpenURLHandler = [](const std::string&) { return true; };
  // Index 1 is "View License" in the title list checked above; index 0 is "OK".
  EXPECT_TRUE(alert->tapButtonAtIndex(1));
  platform::ui::Application::shared().canOpenURLHandler = nullptr;
  settle();
  // An assertion that stops the test, because back() on an empty list is undefined.
  ASSERT_FALSE(platform::ui::Application::shared().openedURLs().empty());
  EXPECT_EQ(platform::ui::Application::shared().openedURLs().back(), "http://www.apache.org/licenses/LICENSE-2.0");
  ASSERT_TRUE(tap(*overlay.cancelButton));
  EXPECT_EQ(answers_.cancels, 1);
  // Cancelling does three things: the delegate hears of it once, the page remembers it, and the
  // capture session is let go.
  EXPECT_TRUE(page->wasCancelled);
  EXPECT_FALSE(page->captureSession);
}

TEST_F(WidgetScanner, ThePortalVariantGoesBackWithItsBackButton) {
  auto page = QZZXingWidgetController::make(&answers_, false, false);
  navigation().pushViewController(page, false);
  settle();
  // Made with false for the cancel button, this variant has none in its overlay, so the bar's left
  // item is the way out.
  EXPECT_EQ(page->overlayView->cancelButton, nullptr);
  ASSERT_TRUE(page->navigationItem().leftBarButtonItem());
  EXPECT_TRUE(page->navigationItem().leftBarButtonItem()->press());
  settle();
  // The page is still held here, so its address cannot have been reused by another screen and
  // comparing pointers is sound.
  EXPECT_NE(topScreen(), page.get());
  EXPECT_FALSE(page->shouldAutorotate());
}

}  // namespace

namespace {

TEST_F(WidgetScanner, TheContentStaysClearOfTheBarsFromSystemSeven) {
  auto& device = platform::ui::Device::current();
  // The device object is shared by all tests, so its version is kept and put back. The loop uses
  // only EXPECT checks, which carry on after a failure, so the line that restores it is reached.
  const std::string saved = device.systemVersion;
  for (const char* system : {"7.0", "6.1"}) {
    device.systemVersion = system;
    auto page = ZXingWidgetController::initWithDelegateShowCancelOneDMode(&answers_, true, false);
    // The page is never pushed; asking for its view is enough to have the layout edges set for the
    // system version in force.
    page->view();
    EXPECT_EQ(page->edgesForExtendedLayout,
              std::string(system) == "7.0" ? unsigned(platform::ui::kRectEdgeNone) : unsigned(platform::ui::kRectEdgeAll))
        << system;
  }
  device.systemVersion = saved;
}

TEST_F(WidgetScanner, TheOverlaysPromptsAreWrappedAndCentredInTheirBoxes) {
  // The overlay stands alone, without a page or a camera, and draws into a list of recorded
  // commands that can be searched afterwards.
  OverlayView overlay(platform::ui::Screen::bounds(), false, false, false);
  platform::ui::DisplayList list;
  platform::ui::GraphicsContext context(list);
  overlay.drawRect(context, overlay.bounds());
  // The prompt's text, the box it must stay in, and the fewest lines it may take: the first has to
  // wrap, the second may stay on one line.
  struct Box {
    std::string text;
    platform::ui::Rect box;
    size_t minLines;
  };
  const Box boxes[] = {{"扫描二维码，可以查看会议室当前预定情况", platform::ui::Rect(43, 20, 230, 100), 2},
                       {"请将二维码置于框内，软件会自动识别", platform::ui::Rect(50, 342, 220, 50), 1}};
  for (const Box& b : boxes) {
    SCOPED_TRACE(b.text);
    const platform::ui::draw::DrawText* drawn = nullptr;
    for (const auto* t : list.all<platform::ui::draw::DrawText>()) {
      std::string plain = t->plainText;  // the lines joined by line breaks
      // Takes out the breaks added by wrapping so the text can be compared whole. Removing single
      // bytes is harmless to the Chinese text, as no multi-byte UTF-8 character contains a newline
      // byte.
      plain.erase(std::remove(plain.begin(), plain.end(), '\n'), plain.end());
      if (plain == b.text) drawn = t;
    }
    ASSERT_NE(drawn, nullptr);
    // One line per distinct top; each line as far from the left edge as from
    // the right, and all inside the box.
    std::map<double, std::pair<double, double>> lines;
    for (const auto& f : drawn->fragments) {
      // Fragments with the same top belong to one line, whose span grows to cover them: pieces
      // from 60 to 120 and from 120 to 256 become 60 to 256.
      auto [it, fresh] = lines.try_emplace(f.frame.minY(), f.frame.minX(), f.frame.maxX());
      if (!fresh) it->second = {std::min(it->second.first, f.frame.minX()), std::max(it->second.second, f.frame.maxX())};
      EXPECT_GE(f.frame.minY(), b.box.minY() - 0.5);
      EXPECT_LE(f.frame.maxY(), b.box.maxY() + 0.5);
    }
    EXPECT_GE(lines.size(), b.minLines);
    for (const auto& [top, span] : lines) {
      EXPECT_GE(span.first, b.box.minX() - 0.5);
      EXPECT_LE(span.second, b.box.maxX() + 0.5);
      // Centred means equal gaps on both sides. In the first box, 43 to 273, a line from 60 to 256
      // leaves 17 on the left and 17 on the right; a difference of up to 1 is allowed for
      // rounding.
      EXPECT_NEAR(span.first - b.box.minX(), b.box.maxX() - span.second, 1.0) << "line at " << top;
    }
  }
}

}  // namespace
