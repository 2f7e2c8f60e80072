// The start-up advert as a page presented over the window's root page: the
// stored record decides its skip button and closing; a compulsory update
// stays through every tap; without a picture it goes after 0.3 seconds.
#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "platform/ui/image.h"
#include "platform/ui/window.h"
#include "shell/app_start_advertise_view_controller.h"
#include "support/settling_clock.h"
#include "shell_test_support.h"

namespace {

// Writes a tap as type, space and address, so one string comparison covers both values, and the
// vector keeps the order of the taps.
class Recorder : public AppStartAdvertiseDelegate {
 public:
  void didTapAdvertiseViewControllerUrlTypeUrl(AppStartAdvertiseViewController&, int32_t type,
                                               const std::string& url) override {
    taps.push_back(std::to_string(type) + " " + url);
  }
  void removeAppStartAdvertiseViewController(AppStartAdvertiseViewController&) override { ++removals; }
  std::vector<std::string> taps;
  int removals = 0;
};

class AdvertPage : public shelltest::ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    root_ = std::make_shared<platform::ui::ViewController>();
    window_ = std::make_shared<platform::ui::Window>();
    window_->setRootViewController(root_);
    window_->makeKeyAndVisible();
  }
  // The window lets go of the root page before the shared fixture takes down what the pages rely
  // on.
  void TearDown() override {
    window_->setRootViewController(nullptr);
    ShellFixture::TearDown();
  }
  // The record is overwritten by each call but the picture is optional, so the old picture is
  // removed first. Otherwise a case without a picture would find the previous one. A failed ASSERT
  // leaves this helper alone; the test calling it goes on.
  void store(const nlohmann::json& record, bool picture) {
    const auto caches = platform::Paths::cachesFolder();
    std::filesystem::create_directories(caches);
    std::filesystem::remove(caches / "adimage");
    ASSERT_TRUE(platform::writeFileAtomically(caches / "AppStartAdvertise", record.dump()));
    if (picture) {
      auto jpeg = platform::ui::Image::filled(platform::ui::Color::rgb255(40, 40, 200), {32, 48})->jpegData(1.0);
      ASSERT_TRUE(jpeg);
      ASSERT_TRUE(platform::writeFileAtomically(caches / "adimage", *jpeg));
    }
  }
  // The returned pointer keeps the page alive after it is dismissed, so shown() can still be asked
  // about it. The delegate is the fixture's own recorder, which tests reset by assignment so that
  // its address stays the same.
  std::shared_ptr<AppStartAdvertiseViewController> present() {
    auto page = std::make_shared<AppStartAdvertiseViewController>();
    page->advertiseDelegate = &recorder_;
    root_->presentViewController(page, false);
    platform::RunLoop::main().runUntilIdle();
    return page;
  }
  bool shown(const AppStartAdvertiseViewController& page) const { return root_->presentedViewController() == &page; }
  void advance(int millis) { platform::RunLoop::main().runFor(std::chrono::milliseconds(millis)); }
  // The tap goes through the window, so it reaches the page by hit testing, as a finger would.
  void tapPage() {
    ASSERT_TRUE(window_->tap({160, 300}));
    platform::RunLoop::main().runUntilIdle();
  }

  testsupport::SettlingClock clock_;
  Recorder recorder_;
  std::shared_ptr<platform::ui::ViewController> root_;
  std::shared_ptr<platform::ui::Window> window_;
};

TEST_F(AdvertPage, TheRecordDecidesSkipAndClosing) {
  // An update overrides isskip both ways: an optional one shows the button although isskip is 0,
  // and a compulsory one hides it although isskip is 1. Neither closes by itself.
  struct Case {
    const char* name;
    nlohmann::json record;
    bool skipShown;
    bool closesItself;
  } cases[] = {
      {"no skip", {{"isskip", 0}}, false, true},
      {"skip", {{"isskip", 1}}, true, false},
      {"optional update", {{"isskip", 0}, {"isupdate", true}}, true, false},
      {"compulsory update", {{"isskip", 1}, {"isupdate", true}, {"isforceupdate", true}}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recorder_ = Recorder();
    store(c.record, true);
    auto page = present();
    ASSERT_TRUE(shown(*page));
    EXPECT_TRUE(OAGlobalManager::sharedInstance().isShowAdvertise);
    EXPECT_TRUE(platform::ui::Application::shared().statusBarHidden);
    ASSERT_TRUE(page->advertiseImageView->image);
    EXPECT_EQ(!page->skipButton->hidden, c.skipShown);
    // 2100 ms lies just past the two seconds after which a page without a skip button closes.
    advance(2100);
    EXPECT_EQ(!shown(*page), c.closesItself);
    if (shown(*page) && c.skipShown) {
      page->skipButton->sendActionsForControlEvents(platform::ui::kTouchUpInside);
      platform::RunLoop::main().runUntilIdle();
      EXPECT_FALSE(shown(*page));
    }
    // The compulsory update is still up at this point, and the root page has to be free before the
    // next case presents its own.
    if (shown(*page)) root_->dismissViewControllerAnimated(false);
    platform::RunLoop::main().runUntilIdle();
    // The flag and the status bar have to come back whichever way the page went: by time, by the
    // button or by being dismissed from outside.
    EXPECT_FALSE(OAGlobalManager::sharedInstance().isShowAdvertise);
    EXPECT_FALSE(platform::ui::Application::shared().statusBarHidden);
    // Closing by the skip button is not a tap on the advert, so nothing is handed on.
    EXPECT_TRUE(recorder_.taps.empty());
  }
}

TEST_F(AdvertPage, ACompulsoryUpdateStaysThroughEveryTapAnOptionalOneClosesThenTells) {
  store({{"isupdate", true}, {"isforceupdate", true}, {"adurl", "https://example.test/app"}, {"adurltype", 4}}, true);
  auto page = present();
  tapPage();
  tapPage();
  EXPECT_TRUE(shown(*page));
  // Two equal entries show that the page goes on handing on taps while it stays.
  EXPECT_EQ(recorder_.taps, (std::vector<std::string>{"4 https://example.test/app", "4 https://example.test/app"}));
  root_->dismissViewControllerAnimated(false);
  platform::RunLoop::main().runUntilIdle();

  recorder_ = Recorder();
  store({{"isupdate", true}, {"adurl", "https://example.test/app"}, {"adurltype", 4}}, true);
  page = present();
  tapPage();
  EXPECT_FALSE(shown(*page));
  EXPECT_EQ(recorder_.taps, (std::vector<std::string>{"4 https://example.test/app"}));
}

// The record asks for a skip button, which would keep a page with a picture open. The missing
// picture outweighs that: 350 ms is enough to pass the 0.3 seconds, and the delegate hears of one
// removal.
TEST_F(AdvertPage, WithoutAPictureThePageGoesAfterAMoment) {
  store({{"isskip", 1}}, false);
  auto page = present();
  EXPECT_TRUE(shown(*page));
  advance(350);
  EXPECT_FALSE(shown(*page));
  EXPECT_EQ(recorder_.removals, 1);
}

}  // namespace
