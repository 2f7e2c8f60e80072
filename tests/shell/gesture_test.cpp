/*
 * Drives the gesture lock page with drawings, taps and a controlled clock, and checks its hints,
 * its layout and what it leaves in the keychain and the login manager. A test opens the page in
 * one of three modes over the settings host, or lets the login manager put it up, then hands node
 * lists to its lock view; {0, 1, 2, 5} is kept and compared as the text "0,1,2,5". The pattern and
 * the count of wrong drawings belong to the user id, not to the page, so they outlive a closed
 * page. Tests that step through a delay install their clock before they open the page.
 */
#include "platform/atomic_file.h"
#include "platform/keychain.h"
#include "platform/ui/animation.h"
#include "platform/ui/image.h"
#include "platform/ui/screen.h"
#include "shell/im_entry.h"
#include "platform/ui/window.h"
#include "shell/app_delegate.h"
#include "shell/gesture_lock_view_controller.h"
#include "shell/gesture_store.h"
#include "shell/login_view_controller.h"
#include "shell_test_support.h"
#include "support/settling_clock.h"
#include "Utils/language_tools.h"
#include "Utils/string_helpers.h"

namespace {

// SetUp saves an account but no pattern, so a test that starts from an existing pattern calls
// storePattern before it opens the page. Without that, verify and change mode would have nothing
// to compare with.
class Gesture : public shelltest::SettingsHostFixture {
 protected:
  // The account is filled in and written to disk before the settings host is shown, so what the
  // host reads at its start is already user 10001. The AppDelegate is a local and is gone when
  // SetUp returns; the tests use only what its mapping leaves behind.
  void SetUp() override {
    ShellFixture::SetUp();
    AppDelegate app;
    app.mappingOAControllers();
    account().userid = "10001";
    account().loginName = "10001";
    // The right drawing later logs in with this saved password: the portal test looks for "pw-1"
    // in the last request.
    account().password = "pw-1";
    REZAAccountManager::sharedInstance().saveAccountInfoToDisk();
    showSettingsHost();
  }
  void TearDown() override {
    // The window gives up its root before the base fixture goes down, the reverse of the order in
    // SetUp.
    window_->setRootViewController(nullptr);
    ShellFixture::TearDown();
  }
  // Opens the lock in the given mode and returns a reference only: the local shared_ptr ends here
  // and the presentation keeps the page alive. The reference is good until the lock is dismissed
  // or open() is called again; a test that needs the page longer must hold a shared_ptr of its
  // own.
  GestureLockViewController& open(int mode) {
    // A page still up is dismissed first, without animation, so one test can open several pages in
    // a row, as the reopening and per-mode tests do.
    if (host_->presentedViewController()) host_->dismissViewControllerAnimated(false);
    auto page = std::make_shared<GestureLockViewController>("vivuruza://GestureLockViewController",
                                                            nlohmann::json{{"gesturetype", mode}});
    host_->presentViewController(page, false);
    return *page;
  }
  // One call is one whole drawing, from touch to lift. The result of view() is dropped on purpose:
  // the call is there to have the page's view loaded before lockView is used.
  static void draw(GestureLockViewController& page, std::vector<int> nodes) {
    page.view();
    page.lockView->drawNodes(nodes);
  }
  // Asks about the host's own presented controller. A login form opened from the lock is presented
  // by the lock page, so this stays true while the form lies on top.
  bool lockPresented() {
    return host_->presentedViewController() &&
           dynamic_cast<GestureLockViewController*>(host_->presentedViewController());
  }

};

TEST_F(Gesture, SetStoresASaltedSlowDigestOfTheConfirmedDrawing) {
  testsupport::SettlingClock clock;
  GestureLockViewController& page = open(GestureLockViewController::kSet);
  // Three nodes are one short of the minimum of four, so this drawing is refused and does not
  // become the first of the pair; the next one does.
  draw(page, {0, 1, 2});
  EXPECT_EQ(page.hintText(), "至少连接4个点，请重新输入");
  draw(page, {0, 1, 2, 5});
  EXPECT_EQ(page.hintText(), "请再次绘制图案");
  // Neither this short drawing nor the mismatch after it discards the first pattern: a single {0,
  // 1, 2, 5} further down is enough to confirm it.
  draw(page, {0, 1});
  draw(page, {0, 4, 8, 7});
  EXPECT_EQ(page.hintText(), "与上次绘制不一致，请重新绘制");
  // Nothing may be stored before the confirming drawing matches.
  EXPECT_FALSE(REZAAccountManager::sharedInstance().isSettingGesture());
  draw(page, {0, 1, 2, 5});
  EXPECT_EQ(page.hintText(), "密码绘制成功");
  const auto stored = platform::Keychain::shared().password("gesturePasscode", "10001");
  ASSERT_TRUE(stored);
  // rfind with position 0 can match only at the start, so this tests the prefix without searching
  // the rest.
  EXPECT_EQ(stored->rfind("pbkdf2-sha256$", 0), 0u);
  // The plain MD5 was the older stored form; it must not be carried along inside the new digest.
  EXPECT_EQ(stored->find(utils::md5("0,1,2,5")), std::string::npos);
  EXPECT_TRUE(shell::gesture::verifyPattern("10001", "0,1,2,5"));
  EXPECT_FALSE(shell::gesture::verifyPattern("10001", "0,4,8,7"));
  // Two digests of one pattern differ (a new salt each time).
  EXPECT_NE(shell::gesture::makeDigest("0,1,2,5"), shell::gesture::makeDigest("0,1,2,5"));
  // The page stays up for a moment so that the success hint can be read, and has closed itself by
  // 1.5 seconds.
  EXPECT_TRUE(lockPresented());
  platform::RunLoop::main().runFor(std::chrono::milliseconds(1500));
  EXPECT_FALSE(lockPresented());
}

TEST_F(Gesture, ChangeNeedsTheCurrentPatternFirst) {
  shell::gesture::storePattern("10001", "0,1,2,5");
  GestureLockViewController& page = open(GestureLockViewController::kChange);
  EXPECT_EQ(page.hintText(), "请绘制当前解锁图案");
  // Four wrong drawings stay below the five that wipe a pattern in the next test, so the right one
  // after them can still be accepted.
  for (int i = 0; i < 4; ++i) draw(page, {3, 4, 5, 8});
  EXPECT_EQ(page.hintText(), "与原有图案绘制不一致，请重新绘制");
  EXPECT_TRUE(page.hintIsRed());
  draw(page, {0, 1, 2, 5});
  EXPECT_EQ(page.hintText(), "验证成功，请绘制新的解锁图案");
  // The same page switches to set mode once the current pattern is proved. The next two drawings
  // are therefore the first and the confirming one of the new pattern.
  EXPECT_EQ(page.gestureLockSettingType, GestureLockViewController::kSet);
  draw(page, {6, 7, 8, 5});
  draw(page, {6, 7, 8, 5});
  EXPECT_TRUE(shell::gesture::verifyPattern("10001", "6,7,8,5"));
}

TEST_F(Gesture, FiveWrongDrawingsAcrossReopeningWipeThePatternAndAskForTheLogin) {
  testsupport::SettlingClock clock;
  shell::gesture::storePattern("10001", "0,1,2,5");
  {
    GestureLockViewController& page = open(GestureLockViewController::kVerify);
    draw(page, {0, 1});  // a short drawing counts in verify mode
    EXPECT_EQ(page.hintText(), "密码错误，还可以输入4次");
    draw(page, {3, 4, 5, 8});
    EXPECT_EQ(page.hintText(), "密码错误，还可以输入3次");
  }
  // Closing and opening the lock again does not reset the count.
  GestureLockViewController& page = open(GestureLockViewController::kVerify);
  // The third wrong drawing in all, though the first on this page: 5 - 3 leaves 2. A count held by
  // the page would have said 4 here.
  draw(page, {3, 4, 5, 8});
  EXPECT_EQ(page.hintText(), "密码错误，还可以输入2次");
  draw(page, {3, 4, 5, 8});
  // After the fourth wrong drawing the pattern is still there; only the fifth removes it.
  EXPECT_TRUE(REZAAccountManager::sharedInstance().isSettingGesture());
  draw(page, {3, 4, 5, 8});
  EXPECT_EQ(lastWarning(), "解锁图案连续5次绘制错误，请使用普通登录");
  EXPECT_FALSE(REZAAccountManager::sharedInstance().isSettingGesture());
  EXPECT_FALSE(shell::gesture::verifyPattern("10001", "0,1,2,5"));
  // The count goes back to zero together with the pattern, so a pattern set later does not inherit
  // the used-up tries.
  EXPECT_EQ(shell::gesture::failureCount("10001"), 0);
  platform::RunLoop::main().runFor(std::chrono::milliseconds(1500));
  // The login form comes after a delay and is presented by the lock page itself, inside a
  // navigation controller, so it is looked up on the page and not on the host.
  auto* form = dynamic_cast<SDKNavigationController*>(page.presentedViewController());
  ASSERT_NE(form, nullptr);
  EXPECT_NE(dynamic_cast<LoginViewController*>(form->rootViewController()), nullptr);
  EXPECT_EQ(LoginManager::sharedInstance().loginSourceType, 0);
}

TEST_F(Gesture, RightDrawingResetsTheCountAndLogsInToPortalAndIm) {
  // The right drawing starts a real login request, so the portal must be able to answer before
  // anything is drawn.
  startPortal();
  shell::gesture::storePattern("10001", "0,1,2,5");
  // An empty optional means the completion has not been called yet, which a plain bool could not
  // tell from a login that failed.
  std::optional<bool> outcome;
  LoginManager::sharedInstance().checkUserLoginNeedAutoOpenLoginComplete(*host_, true, [&](bool ok) { outcome = ok; });
  auto* page = dynamic_cast<GestureLockViewController*>(host_->presentedViewController());
  ASSERT_NE(page, nullptr);
  draw(*page, {3, 4, 5, 8});
  EXPECT_EQ(shell::gesture::failureCount("10001"), 1);
  draw(*page, {0, 1, 2, 5});
  EXPECT_EQ(page->hintText(), "绘制正确");
  // Checked before the run loop is pumped: the right drawing itself clears the count, without
  // waiting for the portal's answer.
  EXPECT_EQ(shell::gesture::failureCount("10001"), 0);
  ASSERT_TRUE(pumpUntil([&] { return outcome.has_value(); }));
  EXPECT_EQ(outcome, true);
  EXPECT_FALSE(lockPresented());
  EXPECT_TRUE(account().isLogin());
  EXPECT_TRUE(logged("im.imLogin 10001"));
  // The drawing only unlocks the saved login; what goes to the portal is the account's password.
  EXPECT_EQ(server_.requests().back().params.find("password")->second, "pw-1");
}

TEST_F(Gesture, OldMd5DigestIsAcceptedOnceAndReplaced) {
  // Written straight into the keychain, under the same item name and user that the set test reads,
  // because storing through the gesture store would give the new form.
  platform::Keychain::shared().setPassword("gesturePasscode", "10001", utils::md5("0,1,2,5"));
  // The wrong pattern goes first, to show that a failed check leaves the old digest usable for the
  // right one.
  EXPECT_FALSE(shell::gesture::verifyPattern("10001", "0,1,2,4"));
  EXPECT_TRUE(shell::gesture::verifyPattern("10001", "0,1,2,5"));
  // The successful check above has rewritten the item in the new form, so the next check runs
  // against the new digest.
  EXPECT_EQ(shell::gesture::storedDigest("10001")->rfind("pbkdf2-sha256$", 0), 0u);
  EXPECT_TRUE(shell::gesture::verifyPattern("10001", "0,1,2,5"));
  // Malformed digests must give a plain no instead of a match or a crash: among them the prefix
  // with nothing behind it, fields that are zero or not numbers, and a text in neither form.
  for (const char* bad : {"", "pbkdf2-sha256$", "pbkdf2-sha256$0$00$00", "pbkdf2-sha256$x$zz$00", "plain"}) {
    EXPECT_FALSE(shell::gesture::digestMatches("0,1,2,5", bad)) << bad;
  }
}

}  // namespace

namespace {

// A tap at the centre of a view, through the window's hit testing.
bool tapThroughWindow(platform::ui::Window& window, platform::ui::View& v) {
  // The centre is taken in the view's own coordinates; converting to a null view gives window
  // coordinates, which hitTest and tap expect.
  auto centre = v.convertPointToView(platform::ui::Point{v.bounds().midX(), v.bounds().midY()}, nullptr);
  auto* hit = window.hitTest(centre);
  // The hit may be a child, such as a button's title label, so a descendant counts. If another
  // view covers the centre, the result is false and no tap is sent.
  return hit && hit->isDescendantOfView(&v) && window.tap(centre);
}

// A lock the login manager put up for a login: "关闭" ends that login with
// NO, so its caller is not left waiting and the next check asks again.
TEST_F(Gesture, ClosingTheLoginLockTellsTheCallerNoAndFreesTheManager) {
  shell::gesture::storePattern("10001", "0,1,2,5");
  std::optional<bool> outcome;
  LoginManager::sharedInstance().checkUserLoginNeedAutoOpenLoginComplete(*host_, true, [&](bool ok) { outcome = ok; });
  auto* page = dynamic_cast<GestureLockViewController*>(host_->presentedViewController());
  ASSERT_NE(page, nullptr);
  // Frames must be settled before the tap, since hit testing works from them.
  window_->layoutIfNeeded();
  ASSERT_TRUE(tapThroughWindow(*window_, *page->cancelButton));
  EXPECT_FALSE(lockPresented());
  EXPECT_EQ(outcome, false);
  // This flag would otherwise still say that a login is on screen; the second check below depends
  // on it being cleared.
  EXPECT_FALSE(LoginManager::sharedInstance().isShowLogin);
  // The next check puts the lock up again.
  std::optional<bool> second;
  LoginManager::sharedInstance().checkUserLoginNeedAutoOpenLoginComplete(*host_, true, [&](bool ok) { second = ok; });
  EXPECT_TRUE(lockPresented());
  // The new caller is still waiting for its own lock: the answer given to the first one must not
  // reach it.
  EXPECT_FALSE(second.has_value());
}

// A name-and-password login through the lock proves the user: the count
// of wrong drawings starts again, so one slip later still leaves four tries.
TEST_F(Gesture, APasswordLoginStartsTheWrongDrawingCountAgain) {
  testsupport::SettlingClock clock;
  shell::gesture::storePattern("10001", "0,1,2,5");
  std::optional<bool> outcome;
  LoginManager::sharedInstance().checkUserLoginNeedAutoOpenLoginComplete(*host_, true, [&](bool ok) { outcome = ok; });
  auto* page = dynamic_cast<GestureLockViewController*>(host_->presentedViewController());
  ASSERT_NE(page, nullptr);
  // Four wrong drawings leave one try, so a count that survived the login would wipe the pattern
  // at the next slip instead of leaving four tries.
  for (int i = 0; i < 4; ++i) draw(*page, {3, 4, 5, 8});
  EXPECT_EQ(shell::gesture::failureCount("10001"), 4);
  window_->layoutIfNeeded();
  ASSERT_TRUE(tapThroughWindow(*window_, *page->useGeneralLoginBtn));
  ASSERT_NE(dynamic_cast<SDKNavigationController*>(page->presentedViewController()), nullptr);
  // The test calls the manager's success block directly instead of filling in the form. The
  // outcome shows that the result travels back to the caller that asked before the lock appeared.
  LoginManager::sharedInstance().loginSuccesBlock(true);  // the form logged the user in
  EXPECT_EQ(outcome, true);
  EXPECT_EQ(shell::gesture::failureCount("10001"), 0);
  EXPECT_TRUE(shell::gesture::verifyPattern("10001", "0,1,2,5")) << "the pattern is kept";
  GestureLockViewController& again = open(GestureLockViewController::kVerify);
  draw(again, {3, 4, 5, 8});
  EXPECT_EQ(again.hintText(), "密码错误，还可以输入4次");
}

// A pattern that could not be kept is not reported as set: the page asks
// for it again and stays.
TEST_F(Gesture, SetModeSaysSoWhenThePatternCouldNotBeStored) {
  testsupport::SettlingClock clock;
  account().userid = "";  // no user to keep a pattern for
  GestureLockViewController& page = open(GestureLockViewController::kSet);
  draw(page, {0, 1, 2, 5});
  draw(page, {0, 1, 2, 5});
  EXPECT_EQ(page.hintText(), "手势密码未能保存，请重新绘制");
  EXPECT_TRUE(page.hintIsRed());
  // The same wait after which a stored pattern closes the page; here it must still be up.
  platform::RunLoop::main().runFor(std::chrono::milliseconds(1500));
  EXPECT_TRUE(lockPresented());
  // The page has gone back to the first step: this drawing is taken as a new first one and is not
  // compared with the pattern that failed to store.
  draw(page, {0, 1, 2, 5});
  EXPECT_EQ(page.hintText(), "请再次绘制图案");
}

TEST_F(Gesture, ButtonsOnScreenByModeLeadToTheFormOrClose) {
  // The button titles are compared as text below, so the language is set up before a page is made.
  YCLanguageTools::shareInstance().initUserLanguage();
  shell::gesture::storePattern("10001", "0,1,2,5");
  struct Case {
    int mode;
    bool forgot, general;
  } cases[] = {{GestureLockViewController::kSet, false, false},
               {GestureLockViewController::kChange, true, false},
               {GestureLockViewController::kVerify, true, true}};
  // Set mode has no pattern to forget or to get past, so it shows neither button; change mode
  // offers only the forgotten pattern, and verify mode offers both.
  for (const Case& c : cases) {
    GestureLockViewController& page = open(c.mode);
    page.view();
    window_->layoutIfNeeded();
    EXPECT_EQ(page.forgotGesturePasscodeBtn->isVisibleInTree(), c.forgot) << c.mode;
    EXPECT_EQ(page.useGeneralLoginBtn->isVisibleInTree(), c.general) << c.mode;
    EXPECT_EQ(page.forgotGesturePasscodeBtn->currentTitle(), "忘记手势密码");
    // Both titles are measured in each mode, even where the button is hidden. The 1000 points
    // offered are far more than a title needs, so the measured width is its natural one, not a cut
    // or wrapped one.
    for (auto* b : {page.forgotGesturePasscodeBtn.get(), page.useGeneralLoginBtn.get()}) {
      // The whole title fits the button's width.
      const double needed = b->titleLabel().sizeThatFits(platform::ui::Size{1000, 100}).width;
      EXPECT_LE(needed, b->frame().size.width) << b->currentTitle();
    }
    EXPECT_TRUE(tapThroughWindow(*window_, *page.cancelButton)) << c.mode;
    EXPECT_FALSE(lockPresented()) << c.mode;
  }
  // Verify mode: the normal login opens the form over the lock and keeps the pattern.
  GestureLockViewController& page = open(GestureLockViewController::kVerify);
  window_->layoutIfNeeded();
  ASSERT_TRUE(tapThroughWindow(*window_, *page.useGeneralLoginBtn));
  auto* form = dynamic_cast<SDKNavigationController*>(page.presentedViewController());
  ASSERT_NE(form, nullptr);
  EXPECT_NE(dynamic_cast<LoginViewController*>(form->rootViewController()), nullptr);
  EXPECT_TRUE(REZAAccountManager::sharedInstance().isSettingGesture());
  // Only the form goes; the lock stays presented by the host, so its second button can be tapped
  // on the same page.
  page.dismissViewControllerAnimated(false);
  // The forgotten pattern also opens the form; the lock takes no touches
  // while the form is open, the form does, and its end gives them back.
  ASSERT_TRUE(tapThroughWindow(*window_, *page.forgotGesturePasscodeBtn));
  auto* second = dynamic_cast<SDKNavigationController*>(page.presentedViewController());
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(page.view()->userInteractionEnabled);
  auto* secondForm = dynamic_cast<LoginViewController*>(second->rootViewController());
  ASSERT_NE(secondForm, nullptr);
  window_->layoutIfNeeded();
  EXPECT_TRUE(tapThroughWindow(*window_, *secondForm->savePasswordBtn));
  // The form's end closes the lock too, which lets the page go: held here
  // so that it can still be asked.
  auto held = page.shared_from_this();
  secondForm->cancelAction();
  EXPECT_TRUE(page.view()->userInteractionEnabled);
  EXPECT_FALSE(lockPresented());
}

}  // namespace

namespace {

// The IM's side of the avatar: one portrait file for every user.
class PortraitIm : public shell::ImEntry {
 public:
  explicit PortraitIm(std::optional<std::string> path) : path_(std::move(path)) {}
  // Answers before it returns and ignores whose portrait is asked for; nullopt means there is
  // none.
  void getPortraitPathCompletionHandler(const std::string&,
                                        std::function<void(const std::optional<std::string>&)> completion) override {
    completion(path_);
  }

 private:
  std::optional<std::string> path_;
};

TEST_F(Gesture, ThePatternViewShowsNineNodesInItsInsetsAndTheAvatarIsCutSquare) {
  // A 40 x 60 portrait: the avatar is its 40 x 40 square 5 points down.
  const auto portrait = home_.path() / "portrait.png";
  ASSERT_TRUE(platform::writeFileAtomically(
      portrait, platform::ui::Image::filled(platform::ui::Color{0.2, 0.4, 0.6, 1}, {40, 60})->pngData().value_or("")));
  struct Case {
    std::optional<std::string> path;
    std::string name;  // "" for the cut picture, of this size
    double width, height;
  } cases[] = {{std::nullopt, "icon_userplaceholder", 0, 0}, {portrait.string(), "", 40, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.value_or("no portrait"));
    // Installed before the page is opened, since the page asks for the portrait while it is set
    // up. Each case gets a new page for the same reason.
    shell::ImEntry::install(std::make_shared<PortraitIm>(c.path));
    GestureLockViewController& page = open(GestureLockViewController::kVerify);
    page.view();
    // Lets work the page has posted to the run loop finish before the picture is examined.
    platform::RunLoop::main().runUntilIdle();
    ASSERT_TRUE(page.userImageView && page.userImageView->image);
    if (!c.name.empty()) {
      EXPECT_EQ(page.userImageView->image->name, c.name);
    } else {
      EXPECT_EQ(page.userImageView->image->size().width, c.width);
      EXPECT_EQ(page.userImageView->image->size().height, c.height);
    }
    // A corner radius cuts the picture only if the view also clips to its bounds, so the two are
    // checked together.
    EXPECT_EQ(page.userImageView->cornerRadius, 32);
    EXPECT_TRUE(page.userImageView->clipsToBounds);
  }
  // The entry is shared by the whole process, so the test's own one is taken out again.
  shell::ImEntry::install(nullptr);

  GestureLockViewController& page = open(GestureLockViewController::kSet);
  page.view();
  const auto& lock = *page.lockView;
  EXPECT_EQ(lock.lineColor, platform::ui::Color::rgb255(0x3f, 0xbc, 0xe2));
  EXPECT_EQ(lock.lineWidth, 12);
  ASSERT_TRUE(lock.normalGestureNodeImage && lock.selectedGestureNodeImage);
  EXPECT_EQ(lock.normalGestureNodeImage->name, "gesture_node_normal");
  EXPECT_EQ(lock.selectedGestureNodeImage->name, "gesture_node_selected");
  // The nodes lie inside the insets, row by row, without overlapping.
  const platform::ui::Rect inner = platform::ui::insetRect(lock.bounds(), platform::ui::EdgeInsets{150, 30, 150, 30});
  // Node n stands in column n % 3 and row n / 3, so it has a left neighbour when n % 3 is not zero
  // and an upper one from 3 on. Node 5, in column 2 of row 1, is compared with nodes 4 and 2.
  for (int n = 0; n < 9; ++n) {
    const platform::ui::Rect f = lock.nodeFrame(n);
    EXPECT_TRUE(f.minX() >= inner.minX() && f.maxX() <= inner.maxX() && f.minY() >= inner.minY() &&
                f.maxY() <= inner.maxY())
        << n;
    if (n % 3) {
      EXPECT_GT(f.minX(), lock.nodeFrame(n - 1).maxX()) << n;
    }
    if (n >= 3) {
      EXPECT_GT(f.minY(), lock.nodeFrame(n - 3).maxY()) << n;
    }
  }
  // The track is gone once the finger has lifted.
  draw(page, {0, 1, 2, 5});
  EXPECT_TRUE(lock.touchedNodes().empty());
}

}  // namespace

namespace {

TEST_F(Gesture, ARedHintShakesUnderTheUserLineAndTakesTouchesWhenItRests) {
  // The test moves this clock by hand and then runs the loop until idle, so it can look at the
  // line in the middle of its swing.
  platform::ScopedManualClock clock(1798632000000LL);
  GestureLockViewController& page = open(GestureLockViewController::kSet);
  page.view();
  // In set mode these are a drawing that is too short, a valid first drawing, and a second one
  // that does not match it; only the two refusals turn the hint red.
  struct Step {
    std::vector<int> nodes;
    bool red;
  } steps[] = {{{0, 1, 2}, true}, {{0, 1, 2, 5}, false}, {{0, 4, 8, 7}, true}};
  for (const Step& s : steps) {
    // Set again before each drawing, so that a false afterwards comes from this hint and not from
    // the step before.
    page.hintLabel->userInteractionEnabled = true;
    draw(page, s.nodes);
    EXPECT_EQ(page.hintIsRed(), s.red);
    EXPECT_EQ(page.hintLabel->userInteractionEnabled, !s.red) << page.hintText();
    if (!s.red) continue;
    // The line keeps 23 points free on both sides, hence the 46 taken off the width below: a page
    // 320 points wide gives a line of 274.
    EXPECT_EQ(page.hintLabel->frame().minX(), 23);
    EXPECT_EQ(page.hintLabel->frame().minY(), page.userNameLabel->frame().maxY() + 3);
    EXPECT_EQ(page.hintLabel->frame().width(), page.view()->bounds().size.width - 46);
    // The line swings sideways on screen while its frame stays in place.
    EXPECT_TRUE(platform::ui::hasAnimationForKey(*page.hintLabel, "positionAnimation"));
    clock->advance(std::chrono::milliseconds(20));
    platform::RunLoop::main().runUntilIdle();
    // 20 ms in, the line is drawn more than 5 points to the right of its rest. Only the transform
    // moves; the frame keeps its value, so layout is not disturbed.
    EXPECT_GT(page.hintLabel->transformedFrame().minX(), 23 + 5);
    EXPECT_EQ(page.hintLabel->frame().minX(), 23);
    EXPECT_FALSE(page.hintLabel->userInteractionEnabled);
    // 620 ms after the hint the shake is over. Touches are back, and neither a leftover transform
    // nor the animation's key may remain.
    clock->advance(std::chrono::milliseconds(600));
    platform::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(page.hintLabel->userInteractionEnabled);
    EXPECT_TRUE(page.hintLabel->transform.isIdentity());
    EXPECT_FALSE(platform::ui::hasAnimationForKey(*page.hintLabel, "positionAnimation"));
  }
  // A second red hint while the line still swings starts the shake over:
  // the line takes touches only when the second one rests.
  draw(page, {0, 1});
  clock->advance(std::chrono::milliseconds(300));
  platform::RunLoop::main().runUntilIdle();
  // The second shake starts 300 ms after the first, before that one has ended.
  draw(page, {3, 4});
  clock->advance(std::chrono::milliseconds(300));
  platform::RunLoop::main().runUntilIdle();
  // At 600 ms the first shake would have rested, but the second is only halfway through its
  // allowed 600. If the first one's end still gave the touches back, this would fail.
  EXPECT_FALSE(page.hintLabel->userInteractionEnabled);
  clock->advance(std::chrono::milliseconds(300));
  platform::RunLoop::main().runUntilIdle();
  EXPECT_TRUE(page.hintLabel->userInteractionEnabled);
}

}  // namespace

namespace {

TEST_F(Gesture, TheWhiteLinesAndNodesStandOnADarkPage) {
  GestureLockViewController& page = open(GestureLockViewController::kVerify);
  page.view();
  ASSERT_TRUE(page.userBackgroundImageView);
  // The background must cover the page completely, or white text could end up on whatever shows at
  // the edges.
  EXPECT_EQ(page.userBackgroundImageView->frame(), page.view()->bounds());
  const platform::ui::Color back = page.userBackgroundImageView->backgroundColor;
  // A weighted brightness in which green counts most. The weights add up to 1, so white gives 1
  // and black 0; below 0.4 the white text and nodes stand out.
  EXPECT_LT(0.2126 * back.red + 0.7152 * back.green + 0.0722 * back.blue, 0.4);
  EXPECT_EQ(page.view()->subviews().front(), page.userBackgroundImageView);  // under everything else
  EXPECT_EQ(page.userNameLabel->textColor, platform::ui::Color::white());
  EXPECT_EQ(page.hintText(), "绘制解锁图案");
  EXPECT_EQ(page.hintLabel->textColor, platform::ui::Color::white());
}

TEST_F(Gesture, TheLayoutFollowsThePhoneScreenHeight) {
  struct Frames {
    platform::ui::Rect avatar, user, hint, pattern, forgot, general;
  };
  // Builds a new page under a screen of the given height, which holds only until the lambda
  // returns. The frames are copied out because the next call dismisses this page.
  auto framesAt = [this](double height) {
    platform::ui::ScopedScreenSize screen({320, height});
    GestureLockViewController& page = open(GestureLockViewController::kVerify);
    page.view();
    return Frames{page.userImageView->frame(), page.userNameLabel->frame(), page.hintLabel->frame(),
                  page.lockView->frame(), page.forgotGesturePasscodeBtn->frame(),
                  page.useGeneralLoginBtn->frame()};
  };
  const Frames drawn = framesAt(568);
  const double drawnButtonGap = 568 - drawn.general.maxY();
  // Positive values mean higher than on the 568-point layout, except buttonsDown, which is how
  // much the gap below the buttons shrinks. When patternTop or patternCentreY is set, the pattern
  // is checked by that absolute position and patternUp is not read. Height 600 has no shifts of
  // its own and must match 568.
  struct Case {
    double height;
    double avatarUp, linesUp, patternUp, buttonsDown;  // against the 568-point layout
    std::optional<double> patternTop, patternCentreY;
  } cases[] = {{480, 40, 50, 55, 15, std::nullopt, std::nullopt},
               {667, 0, 0, 0, 0, 100, std::nullopt},
               {736, 0, 0, 0, 0, std::nullopt, 400},
               {600, 0, 0, 0, 0, std::nullopt, std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    const Frames f = framesAt(c.height);
    EXPECT_EQ(drawn.avatar.minY() - f.avatar.minY(), c.avatarUp);
    EXPECT_EQ(drawn.user.minY() - f.user.minY(), c.linesUp);
    EXPECT_EQ(drawn.hint.minY() - f.hint.minY(), c.linesUp);
    if (c.patternTop) {
      EXPECT_EQ(f.pattern.minY(), *c.patternTop);
    } else if (c.patternCentreY) {
      EXPECT_EQ(f.pattern.midY(), *c.patternCentreY);
    } else {
      EXPECT_EQ(drawn.pattern.minY() - f.pattern.minY(), c.patternUp);
    }
    // The login buttons stay on screen, as far above its bottom as on the
    // drawn layout (a short screen drops them a little nearer).
    for (const platform::ui::Rect& b : {f.forgot, f.general}) {
      // The buttons are measured from the bottom edge, unlike the rest. At 667 the gap is
      // unchanged, so they sit 99 points lower than at 568; at 480 the gap is 15 points smaller.
      EXPECT_EQ(c.height - b.maxY(), drawnButtonGap - c.buttonsDown);
      // On the short screen everything moves closer together, so the buttons are also checked to
      // stay below the hint line.
      EXPECT_GT(b.minY(), f.hint.maxY());
    }
  }
}

}  // namespace
