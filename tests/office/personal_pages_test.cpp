// The me tab, the settings list, cache clearing and the language switch
// against the test portal, with the IM behind the portal's door recorded:
// the head area from the user information and working days, the portrait
// square kept inside the picture, both settings variants, the receive-push
// switch, logout ending both sessions (or refused by the IM), the cache
// sizes before and after a clearing, and a language saved showing on every
// open screen at once.
#include <filesystem>

#include "Utils/language_tools.h"
#include "office/clear_cache_table_view_cell.h"
#include "office/clear_cache_view_controller.h"
#include "office/default_cell.h"
#include "office/language_view_controller.h"
#include "office/office_me_info_cell.h"
#include "office/office_me_view_controller.h"
#include "office/person_information_view_controller.h"
#include "office/setting_cell.h"
#include "office/setting_view_controller.h"
#include "office_fixture.h"
#include "platform/bundle.h"
#include "platform/deployment_settings.h"
#include "platform/keychain.h"
#include "platform/ui/application.h"
#include "platform/url_cache.h"
#include "platform/notification_center.h"
#include "platform/paths.h"
#include "platform/ui/image.h"
#include "platform/user_defaults.h"
#include "shell/oa_global_manager.h"
#include "shell/page_registry.h"
#include "shell/portal_config.h"
#include "shell/sdk_navigation_controller.h"
#include "shell/shell_texts.h"

namespace {

using officetest::OfficeFixture;

// The IM as the portal pages see it: sizes it measured, a clearing that
// leaves what it says, a logout that may be refused, a portrait file.
class RecordingIm : public shell::ImEntry {
 public:
  // An empty refuse text lets the logout go on. Otherwise the text is handed out as the reason, if
  // the caller gave a place for it, and the answer is no.
  bool canLogoutWithMessage(std::string* message) override {
    if (!refuse.empty() && message) *message = refuse;
    return refuse.empty();
  }
  // Kind 1 is the pictures and any other kind the files. The sizes are bytes written as text, the
  // form that the cache page has to parse.
  std::string getIMBufferSize(int kind) override { return kind == 1 ? pictures : files; }
  // Only the flagged kinds drop to "0", so a page that reads the sizes again shows which part
  // went. The completion runs before this call returns, so no test has to wait for the IM itself.
  void cleanIMBufferCompletionHandler(bool p, bool f, std::function<void()> done) override {
    cleared.push_back({p, f});
    if (p) pictures = "0";
    if (f) files = "0";
    if (done) done();
  }
  void setLanguage(int language) override { languages.push_back(language); }
  // Name and exit type are kept as one text, such as "10001 1", so a test can compare both at
  // once.
  void imLogoutWithNameAndExitType(const std::string& name, int exitType) override {
    logouts.push_back(name + " " + std::to_string(exitType));
  }
  // Answers within the call and counts it. The account asked for is ignored: whoever is signed in
  // gets the same portrait, or none while portrait is unset.
  void getPortraitPathCompletionHandler(const std::string&,
                                        std::function<void(const std::optional<std::string>&)> done) override {
    ++portraitFetches;
    if (done) done(portrait);
  }
  int portraitFetches = 0;
  std::string refuse;
  // 3145728 bytes are exactly 3 x 1048576 and show as 3M. 400000 bytes are about 0.38 of a
  // megabyte and show as 0M.
  std::string pictures = "3145728", files = "400000";
  // One pair per clearing, pictures first and files second.
  std::vector<std::pair<bool, bool>> cleared;
  std::vector<int> languages;
  std::vector<std::string> logouts;
  std::optional<std::string> portrait;
};

// The office pages with a recording IM in place of a real one. Tests set what the IM answers
// through im_ before they open a page, and afterwards read from it what the page asked for.
class PersonalPages : public OfficeFixture {
 protected:
  void SetUp() override {
    OfficeFixture::SetUp();
    im_ = std::make_shared<RecordingIm>();
    // Has to come before any page opens, since the me page fetches its portrait while opening. The
    // test and the portal pages then work on the same object.
    shell::ImEntry::install(im_);
  }
  void TearDown() override {
    // One test saves English, and the language belongs to a shared instance that outlives the
    // test. Saving Chinese again keeps the Chinese texts expected by the other tests valid.
    YCLanguageTools::shareInstance().saveDefineUserLanguage(std::string("zh-Hans"));
    OfficeFixture::TearDown();
  }
  // Asks the data source for each row, so rows scrolled out of sight are included. Rows without a
  // text are dropped, so a position in the result is not a row number. A cache row reads "图片:3M",
  // and one with its size hidden ends at the colon, as in "浏览器缓存:".
  static std::vector<std::string> titles(platform::ui::TableView& table, platform::ui::TableViewDataSource& source) {
    std::vector<std::string> shown;
    for (int r = 0; r < table.numberOfRowsInSection(0); ++r) {
      auto cell = source.tableViewCellForRowAtIndexPath(table, {0, r});
      std::string t;
      if (auto* s = dynamic_cast<SettingCell*>(cell.get())) t = s->titleLabel->text;
      if (auto* d = dynamic_cast<DefaultCell*>(cell.get())) t = d->titleLabel->text;
      if (auto* c = dynamic_cast<ClearCacheTableViewCell*>(cell.get()); c && !c->titleLabel->hidden) {
        t = c->titleLabel->text + ":" + (c->cacheLabel->hidden ? "" : c->cacheLabel->text);
      }
      if (!t.empty()) shown.push_back(t);
    }
    return shown;
  }
  // The fixture fills in the account's names but makes no session. These cookies do, which the
  // tests need to see a logout end something.
  void logIn() {
    ServerQZInfo::sharedInstance().saveUserCookies(
        nlohmann::json::array({{{"AuthUser_LoginId", "zhangsan"}, {"AuthUser_AuthToken", "t"}}}));
    ASSERT_TRUE(account().isLogin());
  }
  std::shared_ptr<RecordingIm> im_;
};

TEST_F(PersonalPages, TheMePageShowsTheUserInformationAndWorkingDays) {
  // Cleared so that the name shown later can only have come from the portal. Until then the head
  // shows an empty name and, as the IM has no portrait, the placeholder picture.
  account().name = std::nullopt;
  auto* me = open<OfficeMeViewController>("vivuruza://OfficeMeViewController");
  ASSERT_NE(me, nullptr);
  EXPECT_EQ(me->tableheaderView->nameLabel->text, "");
  EXPECT_EQ(me->tableheaderView->headImageView->image->name, "icon_userplaceholder");
  int refreshed = 0;
  platform::NotificationCenter::defaultCenter().addObserver(
      this, "RefreshOfficeUserView", [&](const platform::Notification&) { ++refreshed; });
  // The page puts its first query off, so the manual clock has to pass that delay before there is
  // anything to wait for.
  elapse(OfficeMeViewController::kFirstQueryDelaySeconds + 0.1);
  ASSERT_TRUE(pumpClock([&] { return !me->daysString.empty() && refreshed > 0; }));
  // The observer writes to a local counter, so it must be gone before this test returns.
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  EXPECT_EQ(me->tableheaderView->nameLabel->text, "张三");
  EXPECT_EQ(me->tableheaderView->positionLabel->text, "工程师");
  EXPECT_EQ(me->tableheaderView->addressLabel->text, "信息中心");
  EXPECT_TRUE(me->tableheaderView->loginNameLabel->hidden);
  EXPECT_EQ(me->tableheaderView->workingDaysLabel->text, "365");
  // Despite the parameter's name, the working days are asked for by login name, "zhangsan", and
  // not by the account's userid, "10001".
  EXPECT_EQ(param(requestsTo("workingdays.html").back(), "userid"), "zhangsan");
  // The settings row tapped next is row 2, although it is the second title here, because titles()
  // leaves out a row without text that comes before it.
  EXPECT_EQ(titles(*me->tableView, *me), (std::vector<std::string>{"文件助手", "设置"}));
  // The settings row opens the full settings list.
  me->tableViewDidSelectRowAtIndexPath(*me->tableView, {0, 2});
  auto* settings = dynamic_cast<SettingViewController*>(host_->topViewController());
  ASSERT_NE(settings, nullptr);
  EXPECT_TRUE(settings->isFullVariant());
}

// Both notifications refill the head from the account at once and ask the
// server again (past the provider's 18 s cache); a switched account also
// fetches its portrait again.
TEST_F(PersonalPages, TheMePageReloadsOnBothNotifications) {
  auto* me = open<OfficeMeViewController>("vivuruza://OfficeMeViewController");
  ASSERT_NE(me, nullptr);
  elapse(OfficeMeViewController::kFirstQueryDelaySeconds + 0.1);
  // The first load has to be over, or its requests would be counted as those of the first
  // notification.
  ASSERT_TRUE(pumpClock([&] { return !me->daysString.empty() && answered(); }));
  for (const auto& [name, portraitAgain] : {std::pair<const char*, bool>{"RefreshUserInfoData", false},
                                            std::pair<const char*, bool>{"NN_SwitchUserAccount", true}}) {
    SCOPED_TRACE(name);
    // The counts are taken anew on each pass, since requests and portrait fetches add up over the
    // whole test.
    const size_t infos = requestsTo("userinfo.html").size();
    const size_t days = requestsTo("workingdays.html").size();
    const int fetches = im_->portraitFetches;
    // A text the portal does not send, and a different one on each pass. Finding it in the head
    // shows that the account was read, and not an old label or a server answer.
    account().position = std::string("经理-") + name;
    platform::NotificationCenter::defaultCenter().post(name);
    // No run loop is served between the post and this check, so the head must be refilled inside
    // the notification itself.
    EXPECT_EQ(me->tableheaderView->positionLabel->text, std::string("经理-") + name);
    // Compares two truths, so it also fails when a plain user refresh fetches the portrait without
    // need.
    EXPECT_EQ(im_->portraitFetches > fetches, portraitAgain);
    ASSERT_TRUE(pumpClock([&] {
      // Counts one more of both requests from the values taken above, and the pages must have no
      // request left open.
      return requestsTo("userinfo.html").size() == infos + 1 && requestsTo("workingdays.html").size() == days + 1 &&
             answered();
    }));
  }
}

// Offline, both of the page's first requests fail: the user hears of it
// once, from the user information; the working days stay silent.
TEST_F(PersonalPages, OfflineTheMePageWarnsOnce) {
  server_.setBehavior("userinfo.html", portalserver::Behavior::make(portalserver::Behavior::Kind::Drop));
  server_.setBehavior("workingdays.html", portalserver::Behavior::make(portalserver::Behavior::Kind::Drop));
  // Earlier warnings stay in the list, so the test counts from here.
  const size_t said = shell::Hud::shownWarnings().size();
  auto* me = open<OfficeMeViewController>("vivuruza://OfficeMeViewController");
  ASSERT_NE(me, nullptr);
  elapse(OfficeMeViewController::kFirstQueryDelaySeconds + 0.1);
  ASSERT_TRUE(pumpClock([&] { return requestsTo("workingdays.html").size() == 1 && answered(); }));
  ASSERT_TRUE(pumpClock([&] { return shell::Hud::shownWarnings().size() > said; }));
  // Gives a second warning time to appear. Checking right after the first would miss one that
  // comes late.
  elapse(1);
  EXPECT_EQ(shell::Hud::shownWarnings().size(), said + 1);
}

// The expected side is the smaller of the width and what the height leaves below the top. 300x400
// with 5 off the top leaves 395, so the width decides and gives 300. 40x30 gives 30 - 5 = 25. 10x3
// is too low for 5, so the top is 2 and one pixel remains.
TEST_F(PersonalPages, ThePortraitSquareStaysInsideThePicture) {
  struct Case {
    int w, h, side, top;
  };
  for (const Case& c : {Case{300, 400, 300, 5}, Case{40, 30, 25, 5}, Case{10, 3, 1, 2}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    auto picture = platform::ui::Image::filled(platform::ui::Color::white(), {double(c.w), double(c.h)});
    auto square = office::portraitSquare(picture);
    ASSERT_NE(square, nullptr);
    EXPECT_EQ(square->pixelWidth(), c.side);
    EXPECT_EQ(square->pixelHeight(), c.side);
  }
  // No picture gives no square, so a caller may pass on a portrait that failed to load.
  EXPECT_EQ(office::portraitSquare(nullptr), nullptr);
  // A portrait file smaller than the square shows what it has.
  const auto file = platform::Paths::homeFolder() / "small.png";
  const auto png = platform::ui::Image::filled(platform::ui::Color::white(), {40, 30})->pngData();
  ASSERT_TRUE(png.has_value());
  testsupport::writeFile(file, *png);
  // Set before the page opens, because the portrait is asked for while it opens and no later step
  // here would fetch it again.
  im_->portrait = file.string();
  auto* me = open<OfficeMeViewController>("vivuruza://OfficeMeViewController");
  ASSERT_NE(me, nullptr);
  ASSERT_NE(me->tableheaderView->headImageView->image, nullptr);
  // The 40x30 file gives the same side of 25 as the second case above.
  EXPECT_EQ(me->tableheaderView->headImageView->image->pixelWidth(), 25);
}

// A missing type counts as 0, the short list. The dot needs both the full list and the "YES"
// preference, as the third and fourth cases differ only in the preference. The short list has
// neither a cache row nor a logout button.
TEST_F(PersonalPages, TheSettingsVariantsFollowTheirTypeAndTheCacheDotItsPreference) {
  struct Case {
    std::string url;
    bool full;
    std::string cacheAlert;
    bool dot;
  };
  const std::vector<Case> cases = {
      {"vivuruza://SettingViewController", false, "YES", false},
      {"vivuruza://SettingViewController?settingType=0", false, "YES", false},
      {"vivuruza://SettingViewController?settingType=1", true, "YES", true},
      {"vivuruza://SettingViewController?settingType=1", true, "NO", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url + " " + c.cacheAlert);
    // The preference is the text "YES" or "NO" and not a boolean, and the cache page writes it in
    // the same form.
    OAGlobalManager::sharedInstance().setNSUserDefaultsValueForKey(c.cacheAlert, "cacheAlert");
    auto* s = open<SettingViewController>(c.url);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->isFullVariant(), c.full);
    if (c.full) {
      EXPECT_EQ(titles(*s->tableView, *s),
                (std::vector<std::string>{"新消息提醒", "即时通讯设置", "清除缓存", "多语言", "设置手势密码", "意见反馈",
                                          "给我评分", "检查更新"}));
      // The cell comes straight from the data source, so its row does not have to be on the
      // screen.
      auto clear = std::dynamic_pointer_cast<SettingCell>(
          s->tableViewCellForRowAtIndexPath(*s->tableView, {0, s->rowOf(SettingViewController::Row::ClearCache)}));
      EXPECT_EQ(!clear->redDot->hidden, c.dot);
      EXPECT_NE(s->logoutLockButton, nullptr);
    } else {
      EXPECT_EQ(titles(*s->tableView, *s), (std::vector<std::string>{"意见反馈", "给我评分", "检查更新"}));
      EXPECT_EQ(s->logoutLockButton, nullptr);
    }
    // Each pass opens its page from the same root, so variants do not pile up on each other.
    host_->popToRootViewControllerAnimated(false);
  }
}

// The blank first row of either variant does nothing when tapped and does
// not light up; the rows that act do.
TEST_F(PersonalPages, TheBlankSettingsRowDoesNotLightUp) {
  for (const char* url : {"vivuruza://SettingViewController?settingType=1", "vivuruza://SettingViewController"}) {
    SCOPED_TRACE(url);
    auto* s = open<SettingViewController>(url);
    ASSERT_NE(s, nullptr);
    // The two variants have different rows, so positions come from rowOf and not from fixed
    // numbers. The checks below make sure that both rows exist before they are used as an index.
    const int blank = s->rowOf(SettingViewController::Row::Blank);
    const int feedback = s->rowOf(SettingViewController::Row::Feedback);
    ASSERT_GE(blank, 0);
    ASSERT_GE(feedback, 0);
    // After a reload the table may hand the blank row a cell that served an acting row, whose gray
    // selection style must not stay on it.
    for (int pass = 0; pass < 2; ++pass) s->tableView->reloadData();  // reused cells too
    auto cell = s->tableView->cellForRowAtIndexPath({0, blank});
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->selectionStyle, platform::ui::TableViewCellSelectionStyle::None);
    // The tap goes through the window like a finger, so it also shows that the row is on the
    // screen. That it does nothing is seen from the page on top and from nothing being presented.
    ASSERT_TRUE(tap(*cell));
    EXPECT_EQ(host_->topViewController(), s);
    EXPECT_EQ(s->presentedViewController(), nullptr);
    auto acting = s->tableView->cellForRowAtIndexPath({0, feedback});
    ASSERT_NE(acting, nullptr);
    EXPECT_EQ(acting->selectionStyle, platform::ui::TableViewCellSelectionStyle::Gray);
    host_->popToRootViewControllerAnimated(false);
  }
}

// "给我评分" opens the store page that the shipped settings name, through
// the application's opening of addresses outside it.
TEST_F(PersonalPages, RateMeOpensTheStorePageOfTheShippedSettings) {
  std::string error;
  const auto shipped =
      platform::DeploymentSettings::load(platform::Bundle::main().pathForResource("deployment", "json"), &error);
  ASSERT_TRUE(shipped) << error;
  const std::string link = shipped->string("app_store_url");
  // rfind with start 0 finds the prefix at the very beginning or not at all, so this reads as
  // "starts with".
  ASSERT_EQ(link.rfind("itms-apps://", 0), 0u) << link;
  // The current settings are shared by the process, so the whole set is kept for putting back at
  // the end.
  const platform::DeploymentSettings before = platform::DeploymentSettings::current();
  platform::DeploymentSettings settings = before;
  settings.raw["app_store_url"] = link;
  platform::DeploymentSettings::setCurrent(settings);
  std::vector<std::string> opened;
  // Catches the address instead of letting the application open it. Answering true reports it as
  // opened.
  platform::ui::Application::shared().urlHandler = [&](const std::string& url) {
    opened.push_back(url);
    return true;
  };
  for (const char* url : {"vivuruza://SettingViewController?settingType=1", "vivuruza://SettingViewController"}) {
    auto* s = open<SettingViewController>(url);
    ASSERT_NE(s, nullptr);
    auto cell = s->tableView->cellForRowAtIndexPath({0, s->rowOf(SettingViewController::Row::RateMe)});
    ASSERT_TRUE(cell) << url;
    ASSERT_TRUE(tap(*cell)) << url;
    // Checked before back() is used, which needs at least one entry.
    ASSERT_FALSE(opened.empty()) << url;
    EXPECT_EQ(opened.back(), link) << url;
    // Emptied for the second variant, or a tap there that opened nothing would pass on the first
    // variant's entry.
    opened.clear();
    host_->popToRootViewControllerAnimated(false);
  }
  // The handler refers to a local list, so it is removed before that list goes away.
  platform::ui::Application::shared().urlHandler = nullptr;
  platform::DeploymentSettings::setCurrent(before);
}

TEST_F(PersonalPages, OpeningTheSettingsTurnsPushesOnAndReadsItsTypeAsAnInteger) {
  // The type is read from its leading digits, so "1x" still counts as 1, while 0, 2 or no number
  // give the short list. -4294967295 is 1 - 2^32 and, like its positive partner, would turn into 1
  // if cut to 32 bits.
  struct Case {
    std::string type;
    bool full;
  };
  // 2^32 + 1 must not wrap round onto the full variant.
  const std::vector<Case> cases = {
      {"1", true}, {"1x", true}, {"0", false}, {"2", false}, {"", false}, {"4294967297", false}, {"-4294967295", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // Switched off before each page opens, so the true found afterwards was set by the opening.
    REZAConfigManager::sharedInstance().setIsReceiverPush(false);
    auto* s = open<SettingViewController>("vivuruza://SettingViewController?settingType=" + c.type);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->isFullVariant(), c.full);
    EXPECT_TRUE(REZAConfigManager::sharedInstance().isReceiverPush());
    host_->popToRootViewControllerAnimated(false);
  }
}

// The gesture row opens the lock to draw a first pattern, or to change the
// one the user has; after a logout the page leaves 1.5 s later.
TEST_F(PersonalPages, TheGestureRowOpensTheLockForItsCaseAndLogoutLeavesAfterASecondAndAHalf) {
  logIn();
  auto& keychain = platform::Keychain::shared();
  // The empty case runs first. Both use the entry of user "10001", the userid that the fixture
  // signs in with.
  for (const bool stored : {false, true}) {
    SCOPED_TRACE(stored ? "a pattern stored" : "no pattern");
    if (stored) {
      // Only the presence of an entry decides between drawing and changing here. No pattern is
      // entered in this test, so any text will do.
      ASSERT_TRUE(keychain.setPassword(REZAAccountManager::kGesturePasscodeService, "10001", "digest"));
    } else {
      keychain.deletePassword(REZAAccountManager::kGesturePasscodeService, "10001");
    }
    auto* s = open<SettingViewController>("vivuruza://SettingViewController?settingType=1");
    ASSERT_NE(s, nullptr);
    auto cell = s->tableView->cellForRowAtIndexPath({0, s->rowOf(SettingViewController::Row::Gesture)});
    ASSERT_TRUE(cell);
    ASSERT_TRUE(tap(*cell));
    platform::RunLoop::main().runUntilIdle();
    // The lock page comes inside a navigation controller of its own, presented over the settings,
    // so it is reached in two steps.
    auto* router = dynamic_cast<SDKNavigationController*>(host_->presentedViewController());
    ASSERT_NE(router, nullptr);
    auto* lock = dynamic_cast<SDKViewController*>(router->topViewController());
    ASSERT_NE(lock, nullptr);
    EXPECT_TRUE(shell::isPageOfClass(*lock, "GestureLockViewController"));
    // Type 1 draws a first pattern and type 2 changes the stored one.
    EXPECT_EQ(lock->queryText("gesturetype"), stored ? "2" : "1");
    host_->dismissViewControllerAnimated(false);
    platform::RunLoop::main().runUntilIdle();
    host_->popToRootViewControllerAnimated(false);
  }
  // The stored pattern is removed before the logout part and does not stay behind for other tests.
  keychain.deletePassword(REZAAccountManager::kGesturePasscodeService, "10001");

  auto* s = open<SettingViewController>("vivuruza://SettingViewController?settingType=1");
  ASSERT_NE(s, nullptr);
  // The logout button sits at the end of the list. The largest offset, content height less visible
  // height, brings it into the window, as a tap fails on a view that is not showing.
  s->tableView->setContentOffset({0, s->tableView->contentSize().height - s->tableView->frame().height()}, false);
  ASSERT_TRUE(tap(*s->logoutLockButton));
  // 1400 ms is just short of the delay and the 200 ms below go just past it, 1600 in all. The
  // clock is moved directly, since pumpClock advances it in steps of its own and would blur the
  // limit.
  clock_->advance(std::chrono::milliseconds(1400));
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(host_->topViewController(), s);
  clock_->advance(std::chrono::milliseconds(200));
  platform::RunLoop::main().runUntilIdle();
  EXPECT_NE(host_->topViewController(), s);
}

// "检查更新" shows "检查中..." while the server is asked; a current version
// then says so, a newer one offers itself in its alert instead.
TEST_F(PersonalPages, TheUpdateRowChecksAndSaysWhenTheVersionIsCurrent) {
  struct Case {
    bool newer;
    const char* said;  // the warning after the answer, "" for none
  };
  for (const Case& c : {Case{false, "已经是最新版本"}, Case{true, ""}}) {
    SCOPED_TRACE(c.newer ? "newer" : "current");
    server_.setBehavior("checkupate.html", portalserver::Behavior::make(portalserver::Behavior::Kind::Json,
                                                                          {{"status", 0}, {"ifupdate", c.newer},
                                                                           {"url", "itms-apps://apps.example/t"}}));
    // The answer is held back so that the progress display can be seen while the check is still
    // running.
    server_.hold();
    auto* s = open<SettingViewController>("vivuruza://SettingViewController?settingType=1");
    ASSERT_NE(s, nullptr);
    const int row = s->rowOf(SettingViewController::Row::CheckUpdate);
    // The table gives a cell only for a row that is showing, and the update row is near the end of
    // the list.
    s->tableView->scrollToRowAtIndexPath({0, row}, platform::ui::TableViewScrollPosition::Bottom, false);
    auto cell = s->tableView->cellForRowAtIndexPath({0, row});
    ASSERT_TRUE(cell);
    // Warnings are compared after the answer, so one from the previous pass must not be taken for
    // this one.
    shell::Hud::clearShownWarnings();
    ASSERT_TRUE(tap(*cell));
    EXPECT_TRUE(s->progressHUD->isShown());
    EXPECT_EQ(s->progressHUD->labelText, "检查中...");
    server_.release();
    ASSERT_TRUE(answered());
    EXPECT_FALSE(s->progressHUD->isShown());
    const auto warnings = shell::Hud::shownWarnings();
    // A newer version leaves the warnings empty, which reads as "" and matches that case.
    EXPECT_EQ(warnings.empty() ? "" : warnings.back(), c.said);
    auto alert = platform::ui::ModalPanel::frontPanel();
    // The alert and the warning exclude each other: the alert appears exactly when the version is
    // newer.
    EXPECT_EQ(alert != nullptr, c.newer);
    // Closes the offer, so that no panel covers the window after this pass.
    if (alert) alert->tapButtonAtIndex(0);
    host_->popToRootViewControllerAnimated(false);
  }
}

// The IM is asked before anything is ended. Its refusal shows as an alert and leaves both sessions
// as they were, and the same button works once the IM agrees.
TEST_F(PersonalPages, LogoutEndsThePortalAndTheImSessionsUnlessTheImRefuses) {
  logIn();
  im_->refuse = "正在连接服务器，请稍候";
  auto* s = open<SettingViewController>("vivuruza://SettingViewController?settingType=1");
  ASSERT_NE(s, nullptr);
  s->tableView->setContentOffset({0, s->tableView->contentSize().height - s->tableView->frame().height()}, false);
  ASSERT_TRUE(tap(*s->logoutLockButton));
  auto* alert = dynamic_cast<platform::ui::AlertView*>(platform::ui::ModalPanel::frontPanel().get());
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->title, "提示");
  EXPECT_EQ(alert->message, "正在连接服务器，请稍候");
  ASSERT_TRUE(alert->tapButtonAtIndex(0));
  // Checked after the alert is closed, so closing it must not carry on with the logout either.
  EXPECT_TRUE(account().isLogin());
  EXPECT_TRUE(im_->logouts.empty());

  im_->refuse.clear();
  server_.hold();  // the portal's answer never comes: the local logout does not wait
  ASSERT_TRUE(tap(*s->logoutLockButton));
  EXPECT_FALSE(account().isLogin());
  // The IM is signed out under the account's userid, with exit type 1, and only once.
  EXPECT_EQ(im_->logouts, (std::vector<std::string>{"10001 1"}));
  EXPECT_EQ(lastWarning(), shell::localizedText("portal_logged_out"));
  server_.release();
  // The request sent at logout is still open at this point. It has to finish before what the
  // server recorded is read.
  ASSERT_TRUE(answered());
  const auto logoff = requestsTo("logoff.html");
  ASSERT_EQ(logoff.size(), 1u);
  // The portal gets the userid in this field, although the local session that it belonged to has
  // already ended.
  EXPECT_EQ(param(logoff[0], "employeeid"), "10001");
}

TEST_F(PersonalPages, ClearingShowsTheSizesBeforeAndAfterAndAsksFirst) {
  // Starts with the dot switched on, so the checks below can tell which clearing switches it off.
  OAGlobalManager::sharedInstance().setNSUserDefaultsValueForKey("YES", "cacheAlert");
  auto* c = open<ClearCacheViewController>("vivuruza://ClearCacheViewController");
  ASSERT_NE(c, nullptr);
  // The web cache row shows no size. Rows 0 and 3 are spacers and do not appear here, so pictures
  // are row 1, files row 2 and the browser row 4.
  EXPECT_EQ(titles(*c->tableView, *c), (std::vector<std::string>{"图片:3M", "文件:0M", "浏览器缓存:"}));
  auto pictures = std::dynamic_pointer_cast<ClearCacheTableViewCell>(c->tableView->cellForRowAtIndexPath({0, 1}));
  ASSERT_TRUE(pictures && pictures->clearButton);
  // The tag tells the page which of the clear buttons was pressed.
  EXPECT_EQ(pictures->clearButton->tag, ClearCacheViewController::kPicturesTag);

  // Cancelled: nothing goes.
  ASSERT_TRUE(tap(*pictures->clearButton));
  auto* alert = dynamic_cast<platform::ui::AlertView*>(platform::ui::ModalPanel::frontPanel().get());
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->message, "是否确认清理缓存");
  // Button 0 of this alert cancels and button 1 confirms, as the clearings below use it.
  ASSERT_TRUE(alert->tapButtonAtIndex(0));
  EXPECT_TRUE(im_->cleared.empty());

  // The web cache alone leaves the IM's files and the dot.
  const auto web = ClearCacheViewController::webCacheFolder();
  std::filesystem::create_directories(web);
  testsupport::writeFile(web / "page.cache", "x");
  // The web cache lives in two places, files in a folder and stored responses in the shared cache.
  // One of each is planted, so that a clearing that forgets either is noticed.
  platform::URLCache::sharedURLCache().storeCachedResponse("https://portal.example/page.html", {200, "<html>"});
  auto browser = std::dynamic_pointer_cast<ClearCacheTableViewCell>(c->tableView->cellForRowAtIndexPath({0, 4}));
  ASSERT_TRUE(tap(*browser->clearButton));
  ASSERT_TRUE(dynamic_cast<platform::ui::AlertView*>(platform::ui::ModalPanel::frontPanel().get())->tapButtonAtIndex(1));
  EXPECT_FALSE(std::filesystem::exists(web / "page.cache"));
  EXPECT_FALSE(platform::URLCache::sharedURLCache().cachedResponseForRequest("https://portal.example/page.html"));
  EXPECT_TRUE(im_->cleared.empty());
  // Clearing the web cache does not count as dealing with the reminder, so the preference is still
  // "YES" here. It turns to "NO" only after the pictures have gone.
  EXPECT_EQ(OAGlobalManager::sharedInstance().getNSUserDefaultsValueForKey("cacheAlert"), nlohmann::json("YES"));

  // Pictures: cleared, and the sizes read again.
  pictures = std::dynamic_pointer_cast<ClearCacheTableViewCell>(c->tableView->cellForRowAtIndexPath({0, 1}));
  // The cell was taken from the table again just before, since a reload after the web clearing may
  // have put another one in this row.
  ASSERT_TRUE(tap(*pictures->clearButton));
  ASSERT_TRUE(dynamic_cast<platform::ui::AlertView*>(platform::ui::ModalPanel::frontPanel().get())->tapButtonAtIndex(1));
  ASSERT_TRUE(pumpClock([&] { return !im_->cleared.empty(); }));
  // Exactly one clearing, of pictures without files. The cancelled question and the web cache must
  // have left no entry.
  EXPECT_EQ(im_->cleared, (std::vector<std::pair<bool, bool>>{{true, false}}));
  EXPECT_EQ(lastWarning(), "清除成功");
  EXPECT_EQ(titles(*c->tableView, *c), (std::vector<std::string>{"图片:0M", "文件:0M", "浏览器缓存:"}));
  // Drawn again from reused cells, each row keeps its own look.
  for (int pass = 0; pass < 2; ++pass) c->tableView->reloadData();
  // The five rows are spacer, pictures, files, spacer and browser. A spacer is clear and does not
  // light up, while the others are white with a gray selection, whichever row the cell served
  // before.
  for (int row = 0; row < 5; ++row) {
    SCOPED_TRACE(row);
    auto cell = c->tableView->cellForRowAtIndexPath({0, row});
    ASSERT_NE(cell, nullptr);
    const bool spacer = row == 0 || row == 3;
    EXPECT_EQ(cell->selectionStyle, spacer ? platform::ui::TableViewCellSelectionStyle::None
                                           : platform::ui::TableViewCellSelectionStyle::Gray);
    EXPECT_EQ(cell->backgroundColor, spacer ? platform::ui::Color::clear() : platform::ui::Color::white());
  }
  EXPECT_EQ(OAGlobalManager::sharedInstance().getNSUserDefaultsValueForKey("cacheAlert"), nlohmann::json("NO"));
  // Sizes are rounded to whole megabytes of 1048576 bytes: 524287 is one byte short of half and
  // gives 0M, while 1572864 is 1.5 and gives 2M. Text that is no finite number, such as "nan" or
  // the overflowing "1e999", and a negative size show as 0M.
  const std::pair<const char*, const char*> sizes[] = {
      {"524287", "0M"}, {"1572864", "2M"}, {"", "0M"}, {"nan", "0M"}, {"inf", "0M"}, {"1e999", "0M"}, {"-1048576", "0M"},
  };
  for (const auto& [bytes, shown] : sizes) EXPECT_EQ(ClearCacheViewController::sizeText(bytes), shown) << bytes;
}

// Drawn again from reused cells, a spacer's cell that comes back as a row
// has the row's white look, and a row's cell as a spacer the spacer's.
TEST_F(PersonalPages, ReusedCellsTakeTheLookOfTheirNewRow) {
  // Recognises a spacer by the clear background of its content view, then requires the cell's own
  // background to agree. A cell that took on only half of its new look is caught this way, without
  // the check knowing the rows of each page.
  auto check = [&](platform::ui::TableView& table) {
    // Several reloads make it likely that cells trade places between spacers and rows.
    for (int pass = 0; pass < 3; ++pass) table.reloadData();
    // An empty table would pass the loop below without checking anything.
    ASSERT_FALSE(table.visibleCells().empty());
    for (const auto& cell : table.visibleCells()) {
      const bool spacer = cell->contentView().backgroundColor == platform::ui::Color::clear();
      EXPECT_EQ(cell->backgroundColor, spacer ? platform::ui::Color::clear() : platform::ui::Color::white())
          << table.indexPathForCell(cell.get())->row;
    }
  };
  {
    SCOPED_TRACE("settings");
    auto* page = open<SettingViewController>("vivuruza://SettingViewController?settingType=1");
    ASSERT_NE(page, nullptr);
    check(*page->tableView);
  }
  {
    SCOPED_TRACE("me");
    auto* page = open<OfficeMeViewController>("vivuruza://OfficeMeViewController");
    ASSERT_NE(page, nullptr);
    check(*page->tableView);
  }
  {
    SCOPED_TRACE("person");
    auto* page = open<PersonInformationViewController>("vivuruza://PersonInformationViewController");
    ASSERT_NE(page, nullptr);
    check(*page->tableView);
  }
}

// In English the field names are longer than the Chinese ones: each shows
// whole, and its value starts after it.
TEST_F(PersonalPages, ThePersonPageShowsEnglishFieldNamesWhole) {
  // English is switched on before the page opens, so its cells are built with the long names. Only
  // the bundle and the current language change here, and no saved choice is made.
  YCLanguageTools::shareInstance().setLanguageBundle(std::string(ORVIX_RESOURCES_DIR) + "/en.lproj");
  YCLanguageTools::shareInstance().setCurrentLanguage("en");
  auto* page = open<PersonInformationViewController>("vivuruza://PersonInformationViewController");
  ASSERT_NE(page, nullptr);
  page->view()->layoutIfNeeded();
  int checked = 0;
  for (const auto& cell : page->tableView->visibleCells()) {
    auto* info = dynamic_cast<OfficeMeInfoCell*>(cell.get());
    // Rows of another kind or without a field name have no width to compare.
    if (!info || info->titleLabel->text.empty()) continue;
    info->layoutIfNeeded();
    // Offered 1000 points, the label answers with the width its text needs on one line, which is
    // then compared with what the layout gave it.
    const double needed = info->titleLabel->sizeThatFits(platform::ui::Size{1000, 100}).width;
    // Half a point of slack takes up rounding in the measured width.
    EXPECT_LE(needed, info->titleLabel->frame().size.width + 0.5) << info->titleLabel->text;
    EXPECT_GE(info->subTitleLabel->frame().origin.x, info->titleLabel->frame().maxX()) << info->titleLabel->text;
    ++checked;
  }
  // Guards against a loop that skipped nearly everything: at least four named fields must have
  // been measured.
  EXPECT_GT(checked, 3);
  // Takes the English bundle and language off again, as both belong to the shared instance and
  // would reach into the next test.
  YCLanguageTools::shareInstance().setLanguageBundle(std::nullopt);
  YCLanguageTools::shareInstance().setCurrentLanguage(std::nullopt);
}

// In English the value is narrower beside a long field name: a value that
// wraps there gets a row tall enough for all its lines, whatever its length.
TEST_F(PersonalPages, TheEnglishPersonPageGivesAWrappingValueItsLines) {
  YCLanguageTools::shareInstance().setLanguageBundle(std::string(ORVIX_RESOURCES_DIR) + "/en.lproj");
  YCLanguageTools::shareInstance().setCurrentLanguage("en");
  auto* page = open<PersonInformationViewController>("vivuruza://PersonInformationViewController");
  ASSERT_NE(page, nullptr);
  // Pairs a row with the account field that it shows. The pointer to member lets one loop write to
  // three different fields.
  struct Field {
    int row;
    std::optional<std::string> REZAAccount::* value;
  };
  for (const Field& f : {Field{2, &REZAAccount::position}, Field{3, &REZAAccount::apartment},
                         Field{10, &REZAAccount::address}}) {
    // Lengths from 8 to 40 letters go through the point where the value starts to wrap, without
    // the test knowing the exact width. The lengths around that point matter most, where a height
    // worked out for a wider label would be one line short.
    for (size_t n = 8; n <= 40; ++n) {
      SCOPED_TRACE(std::to_string(f.row) + " of " + std::to_string(n));
      // The letter w is wide and the text has no spaces, so it fills its line quickly and has to
      // break inside the word.
      account().*f.value = std::string(n, 'w');
      page->tableView->reloadData();
      // After the reload the row may lie outside the visible part, row 10 above all, and then the
      // table would give no cell for it.
      page->tableView->scrollToRowAtIndexPath({0, f.row}, platform::ui::TableViewScrollPosition::Middle, false);
      page->tableView->layoutIfNeeded();
      auto cell = std::dynamic_pointer_cast<OfficeMeInfoCell>(page->tableView->cellForRowAtIndexPath({0, f.row}));
      ASSERT_NE(cell, nullptr);
      cell->layoutIfNeeded();
      // The lower edge of the value has to lie within the cell, or its last line would be cut off.
      EXPECT_LE(cell->subTitleLabel->frame().maxY(), cell->bounds().height());
    }
  }
  YCLanguageTools::shareInstance().setLanguageBundle(std::nullopt);
  YCLanguageTools::shareInstance().setCurrentLanguage(std::nullopt);
}

// The check mark follows the tapped row; cancelling keeps the language.
TEST_F(PersonalPages, TheLanguageListMarksItsChoiceAndCancelKeepsTheLanguage) {
  auto* s = open<SettingViewController>("vivuruza://SettingViewController?settingType=1");
  ASSERT_NE(s, nullptr);
  s->tableViewDidSelectRowAtIndexPath(*s->tableView, {0, s->rowOf(SettingViewController::Row::Language)});
  auto* presented = dynamic_cast<platform::ui::NavigationController*>(host_->presentedViewController());
  ASSERT_NE(presented, nullptr);
  auto* lang = dynamic_cast<LanguageViewController*>(presented->topViewController());
  ASSERT_NE(lang, nullptr);
  // The slide runs on the manual clock. Until it has ended, the rows are not where a tap would
  // look for them.
  elapse(1);  // the list slides up
  ASSERT_TRUE(lang->tableView);
  window_->layoutIfNeeded();
  ASSERT_EQ(lang->view()->window(), window_.get());
  ASSERT_EQ(lang->tableView->numberOfRowsInSection(0), 2);
  // Reads the marks from the cells on the screen, one truth per row, so a mark left on the old row
  // shows up as well as one missing from the new.
  const auto marks = [&] {
    std::vector<bool> out;
    for (int r = 0; r < lang->tableView->numberOfRowsInSection(0); ++r) {
      auto cell = lang->tableView->cellForRowAtIndexPath({0, r});
      out.push_back(cell && cell->accessoryType == platform::ui::TableViewCellAccessoryType::Checkmark);
    }
    return out;
  };
  // Row 0 is Chinese, the language in use, and row 1 is English.
  EXPECT_EQ(marks(), (std::vector<bool>{true, false}));
  auto english = lang->tableView->cellForRowAtIndexPath({0, 1});
  ASSERT_TRUE(english);
  ASSERT_TRUE(tap(*english));
  EXPECT_EQ(marks(), (std::vector<bool>{false, true}));
  lang->cancel();
  elapse(1);
  EXPECT_EQ(host_->presentedViewController(), nullptr);
  // The IM hears of a language only when it is saved. The tap alone moved the mark and must change
  // nothing outside this list.
  EXPECT_TRUE(im_->languages.empty());
  EXPECT_NE(YCLanguageTools::shareInstance().defineUserLanguage(), std::optional<std::string>("en"));
  EXPECT_EQ(titles(*s->tableView, *s).front(), "新消息提醒");
}

TEST_F(PersonalPages, ASavedLanguageShowsOnEveryOpenScreenAtOnce) {
  // Both pages are opened before the language changes and are not opened again, so the texts read
  // at the end come from screens that were already there.
  auto* me = open<OfficeMeViewController>("vivuruza://OfficeMeViewController");
  ASSERT_NE(me, nullptr);
  auto* s = open<SettingViewController>("vivuruza://SettingViewController?settingType=1");
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(titles(*s->tableView, *s).front(), "新消息提醒");
  s->tableViewDidSelectRowAtIndexPath(*s->tableView, {0, s->rowOf(SettingViewController::Row::Language)});
  auto* presented = dynamic_cast<platform::ui::NavigationController*>(host_->presentedViewController());
  ASSERT_NE(presented, nullptr);
  auto* lang = dynamic_cast<LanguageViewController*>(presented->topViewController());
  ASSERT_NE(lang, nullptr);
  EXPECT_EQ(lang->selectedIndex, 0);
  lang->tableViewDidSelectRowAtIndexPath(*lang->tableView, {0, 1});
  // The row chosen above takes effect only with this call, which saves the language, tells the IM
  // and closes the list.
  lang->save();
  elapse(1);
  // The IM counts languages in its own way: English is row 1 of the list, but 2 for the IM.
  EXPECT_EQ(im_->languages, (std::vector<int>{2}));
  EXPECT_EQ(lastWarning(), "设置成功");
  EXPECT_EQ(YCLanguageTools::shareInstance().defineUserLanguage(), std::optional<std::string>("en"));
  // The rows are asked for anew here, so this shows that the data source now gives English texts.
  EXPECT_EQ(titles(*s->tableView, *s),
            (std::vector<std::string>{"Message Alert", "IM Settings", "Clear Cache", "Language", "Gesture Password",
                                      "Feedback", "Rate Me", "Check Update"}));
  // The button is not a table row. It was made when the page opened, so its title has to be set
  // again on the button that is there.
  EXPECT_EQ(s->logoutLockButton->titleLabel().text, "Log Out");
  EXPECT_EQ(titles(*me->tableView, *me), (std::vector<std::string>{"File Assistant", "Settings"}));
  // The head of the me page likewise stays in place under the settings, and its label must change
  // without the page being shown again.
  EXPECT_EQ(me->tableheaderView->workingDaysTitleLabel->text, "Working days");
}

}  // namespace
