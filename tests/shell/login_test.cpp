/*
 * Logs in and out through the real login form and providers against a test portal, then checks
 * what the portal received, what the account and keychain hold and what the user is shown. The
 * Login fixture opens the form over host_ through LoginManager, whose completion writes result_;
 * as long as result_ is empty, the login is still open. PortalReceivers builds on it by finishing
 * one login in SetUp, so its tests begin with user 10001 logged in. The account, the login manager
 * and the chosen language are shared singletons, so some tests put back what they changed.
 * Requests finish on the run loop, which is why checks on them come after a pump.
 */
#include "NetWorks/meeting/qz_network.h"
#include "NetWorks/providers/home_providers.h"
#include "NetWorks/providers/office_list_providers.h"
#include "NetWorks/providers/portal_hooks.h"
#include "Utils/language_tools.h"
#include "platform/keychain.h"
#include "platform/notification_center.h"
#include "platform/ui/window.h"
#include "shell/app_delegate.h"
#include "platform/ui/animation.h"
#include "shell/login_view_controller.h"
#include "shell/placeholder_page.h"
#include "shell/home_view_controller.h"
#include "shell/portal_logout.h"
#include "shell/sdk_navigation_controller.h"
#include "shell_test_support.h"

namespace {

using portalserver::Behavior;

// Records the IM calls, with the password, to check what reaches the IM.
class RecordingIm : public shell::ImEntry {
 public:
  // The completion is dropped without being called, so a login that finishes in these tests has
  // not waited for the IM's answer.
  void imLoginWithNameAndPasswordCompletionHandler(const std::string& name, const std::string& password,
                                                   std::function<void(int)>) override {
    // One string holds both values, so a single comparison checks them: 10001 with pw-1 is stored
    // as "10001/pw-1".
    logins.push_back(name + "/" + password);
  }
  // The exit type is appended as decimal text, so a logout of 10001 with type 1 is stored as
  // "10001/1".
  void imLogoutWithNameAndExitType(const std::string& name, int exitType) override {
    logouts.push_back(name + "/" + std::to_string(exitType));
  }
  std::vector<std::string> logins;
  std::vector<std::string> logouts;
};

class Login : public shelltest::SettingsHostFixture {
 protected:
  void SetUp() override {
    // The base of SettingsHostFixture is called directly, and the host page is shown by hand as
    // the last step, once the portal, the IM and the page mapping are in place.
    ShellFixture::SetUp();
    startPortal();
    im_ = std::make_shared<RecordingIm>();
    // im_ shares ownership with the installed entry, so the tests can read the recorded calls.
    shell::ImEntry::install(im_);
    AppDelegate app;
    app.mappingOAControllers();
    showSettingsHost();
  }
  void TearDown() override {
    // The window lets go of its pages before the base's TearDown runs, so they are released while
    // the fixture is still whole.
    window_->setRootViewController(nullptr);
    ShellFixture::TearDown();
  }
  // Opens the form through the login manager, as a page that needs the login does.
  LoginViewController& openForm() {
    // Some tests open the form several times; the reset keeps the outcome of an earlier form from
    // passing for this one's.
    result_.reset();
    // The true lets the manager open a login page when nobody is logged in. With false it would
    // only report, as the manager test below shows.
    LoginManager::sharedInstance().checkUserLoginNeedAutoOpenLoginComplete(*host_, true,
                                                                           [this](bool ok) { result_ = ok; });
    auto* nav = dynamic_cast<SDKNavigationController*>(host_->presentedViewController());
    EXPECT_NE(nav, nullptr);
    auto* form = dynamic_cast<LoginViewController*>(nav->rootViewController());
    EXPECT_NE(form, nullptr);
    return *form;
  }
  // True means that the attempt ended, not that it succeeded: a refused password returns true as
  // well. The tests read result_ or the warning to tell the two apart.
  bool logIn(LoginViewController& form, const std::string& name, const std::string& password) {
    form.userNameTextField->setText(name);
    form.passwordTextField->setText(password);
    form.loginBtnClick();
    // A failed attempt leaves the form open and result_ empty, so the hidden progress is the only
    // sign that it is over.
    return pumpUntil([&] { return result_.has_value() || !form.progress->isShown(); });
  }
  // Replaces the login answer for the attempts that follow. Tests that never call it get the
  // portal's own answer, which accepts 10001 with pw-1 and gives the vid v-10001.
  void answer(nlohmann::json body) { server_.setBehavior("ssoLogin.html", Behavior::make(Behavior::Kind::Json, body)); }
  // Matches the keyword anywhere in the path and keeps the order of the server's list. The
  // requests are copied, so the result does not change when the server records more.
  std::vector<portalserver::RecordedRequest> sentTo(const std::string& keyword) const {
    std::vector<portalserver::RecordedRequest> out;
    for (const auto& r : server_.requests()) {
      if (r.path.find(keyword) != std::string::npos) out.push_back(r);
    }
    return out;
  }
  static std::shared_ptr<platform::ui::ModalPanel> alert() { return platform::ui::ModalPanel::frontPanel(); }

  std::shared_ptr<RecordingIm> im_;
  // Empty while the login is open, true after a good login, false after a cancel.
  std::optional<bool> result_;
};

// Both fields are typed with spaces around them; the request, the keychain and the IM must all see
// the trimmed values.
TEST_F(Login, GoodUserIsTrimmedStoredAndLoggedIntoTheIm) {
  LoginViewController& form = openForm();
  ASSERT_TRUE(logIn(form, "  10001 ", " pw-1 "));
  ASSERT_EQ(result_, true);
  EXPECT_EQ(host_->presentedViewController(), nullptr);
  // The usage log is a request of its own and may still be under way when the login completes, so
  // the test waits until no API is left before it counts requests.
  ASSERT_TRUE(pumpUntil([] { return QZRestClient::sharedInstance().allApis.empty(); }));
  const auto login = sentTo("ssoLogin.html");
  ASSERT_EQ(login.size(), 1u);
  EXPECT_EQ(login[0].params.find("username")->second, "10001");
  EXPECT_EQ(login[0].params.find("password")->second, "pw-1");
  // The usage log of the login: module only, and never the password.
  const auto usage = sentTo("addLog.html");
  ASSERT_EQ(usage.size(), 1u);
  EXPECT_EQ(usage[0].params.find("model")->second, "登录");
  EXPECT_EQ(usage[0].params.find("userid")->second, "10001");
  EXPECT_EQ(usage[0].params.count("password"), 0u);
  EXPECT_EQ(account().userid, "10001");
  EXPECT_EQ(account().vid, "v-10001");
  // The password is filed in the keychain under the trimmed user name, so a lookup with "  10001 "
  // would be a different entry.
  EXPECT_EQ(platform::Keychain::shared().password("LoginPasscode", "10001"), "pw-1");
  EXPECT_TRUE(account().isLogin());
  EXPECT_EQ(im_->logins, std::vector<std::string>{"10001/pw-1"});
  EXPECT_TRUE(LoginManager::sharedInstance().isOfficeHomeContainerNeedRefresh);
}

TEST_F(Login, BarCarriesThePictureButtonsOfCancelAndPartners) {
  LoginViewController& form = openForm();
  ASSERT_NE(form.navigationController(), nullptr);
  EXPECT_EQ(form.navigationController()->navigationBar().tintColor, platform::ui::Color::white());
  const struct {
    // The items carry a button as custom view, so picture and label are read from that button and
    // not from the bar item.
    platform::ui::BarButtonItemPtr item;
    const char* picture;
    const char* label;
  } cases[] = {{form.navigationItem().leftBarButtonItem(), "btn_cancel", "取消"},
               {form.navigationItem().rightBarButtonItem(), "bg_cooperationpartner", "合作伙伴"}};
  for (const auto& c : cases) {
    ASSERT_TRUE(c.item);
    auto* button = dynamic_cast<platform::ui::Button*>(c.item->customView.get());
    ASSERT_NE(button, nullptr) << c.picture;
    ASSERT_TRUE(button->imageForState(platform::ui::kStateNormal));
    EXPECT_EQ(button->imageForState(platform::ui::kStateNormal)->name, c.picture);
    EXPECT_FALSE(button->imageForState(platform::ui::kStateNormal)->isPlaceholder) << c.picture;
    EXPECT_EQ(button->imageForState(platform::ui::kStateHighlighted), button->imageForState(platform::ui::kStateNormal));
    EXPECT_EQ(button->accessibilityLabel, c.label);
  }
  // The cancel picture ends the login with NO.
  dynamic_cast<platform::ui::Button*>(cases[0].item->customView.get())->simulateTap();
  // No pumping is needed here: the cancel runs the completion within the tap itself.
  EXPECT_EQ(result_, false);
}

TEST_F(Login, LogoutTellsThePortalEndsTheLoginAndLogsTheImOutForGood) {
  LoginViewController& form = openForm();
  ASSERT_TRUE(logIn(form, "10001", "pw-1"));
  ASSERT_TRUE(account().isLogin());
  shell::requestPortalLogout();
  // The logoff request travels on the run loop; the list of running APIs empties once it has been
  // answered.
  ASSERT_TRUE(pumpUntil([] { return QZRestClient::sharedInstance().allApis.empty(); }));
  const auto logoff = sentTo("logoff.html");
  ASSERT_EQ(logoff.size(), 1u);
  EXPECT_EQ(logoff[0].params.find("employeeid")->second, "10001");
  EXPECT_FALSE(account().isLogin());
  EXPECT_EQ(lastWarning(), "登出成功");
  // Exit type 1 is what the IM gets for this logout and also for the one that follows a kick.
  EXPECT_EQ(im_->logouts, std::vector<std::string>{"10001/1"});
  // The name stays for the next form; the login is asked again.
  EXPECT_EQ(openForm().userNameTextField->text(), "10001");
}

// The notification alone must only bring up the alert; the logout hangs on its button. The page is
// created before the login so that it is already observing when the kick is posted.
TEST_F(Login, ImKickOnTheHomePageSaysWhyAndLogsOutOnItsButton) {
  auto home = std::make_shared<HomeViewController>("vivuruza://HomeViewController", std::nullopt);
  home->view();  // the home page observes from its load on
  LoginViewController& form = openForm();
  ASSERT_TRUE(logIn(form, "10001", "pw-1"));
  ASSERT_TRUE(account().isLogin());
  // With no panel up beforehand, the one found after the post can only come from the kick.
  ASSERT_EQ(alert(), nullptr);

  platform::NotificationCenter::defaultCenter().post(shell::kImKickNotification);
  auto kick = alert();
  ASSERT_NE(kick, nullptr);
  EXPECT_EQ(kick->tag, 1001);
  EXPECT_EQ(kick->title, "");
  EXPECT_EQ(kick->message, "您的账号已在其它设备使用，请重新登录!");
  EXPECT_EQ(kick->buttonTitles(), std::vector<std::string>{"知道了"});
  EXPECT_TRUE(account().isLogin());  // nothing happens before the button
  EXPECT_TRUE(im_->logouts.empty());

  ASSERT_TRUE(kick->tapButtonAtIndex(0));
  // The local logout is complete as soon as the button's handler returns, while the logoff request
  // still has to reach the portal and is therefore pumped for below.
  EXPECT_FALSE(account().isLogin());
  EXPECT_EQ(im_->logouts, std::vector<std::string>{"10001/1"});
  EXPECT_EQ(lastWarning(), "登出成功");
  ASSERT_TRUE(pumpUntil([this] { return sentTo("logoff.html").size() == 1; }));
}

// The typed name is lower-cased for the comparison only: "ZhangSan" becomes "zhangsan" and equals
// the answer's userId, while loginName keeps the capitals.
TEST_F(Login, NameWithCapitalsMatchesItsLowerCaseAnswerAndIsKeptAsTyped) {
  answer({{"status", 0}, {"userId", "zhangsan"}, {"vid", "v-2"}});
  LoginViewController& form = openForm();
  ASSERT_TRUE(logIn(form, "ZhangSan", "pw"));
  EXPECT_EQ(result_, true);
  EXPECT_EQ(account().loginName, "ZhangSan");
}

// Three answers report status 0 without naming the typed user: one names somebody else, one has no
// userId and one has a null. Each must end as a failure.
TEST_F(Login, AnswerForAnotherUserFailsAndTouchesNothing) {
  for (const nlohmann::json& body : {nlohmann::json{{"status", 0}, {"userId", "lisi"}},
                                     nlohmann::json{{"status", 0}}, nlohmann::json{{"status", 0}, {"userId", nullptr}}}) {
    answer(body);
    LoginViewController& form = openForm();
    ASSERT_TRUE(logIn(form, "zhangsan", "pw"));
    EXPECT_FALSE(result_.has_value());
    EXPECT_EQ(lastWarning(), "请求服务器失败，请更换其它网络尝试");
    // The failure overwrites the answer's own status, so the 0 sent by the portal reads as 7000
    // afterwards.
    EXPECT_EQ(form.loginDataProvider->dic.value("status", 0), 7000);
    EXPECT_FALSE(account().isLogin());
    EXPECT_FALSE(account().userid.has_value() && !account().userid->empty());
    EXPECT_TRUE(im_->logins.empty());
    // The failure left this form open. Cancelling ends the login, so the next round opens a new
    // form.
    form.cancelAction();
    EXPECT_EQ(result_, false);
  }
}

TEST_F(Login, WrongPasswordShowsTheServersMessage) {
  answer({{"status", 1}, {"msg", "用户名或密码错误"}});
  LoginViewController& form = openForm();
  ASSERT_TRUE(logIn(form, "10001", "bad"));
  EXPECT_EQ(lastWarning(), "用户名或密码错误");
  EXPECT_FALSE(account().isLogin());
  EXPECT_NE(host_->presentedViewController(), nullptr);  // the form stays
}

// The failure is handed to the form directly with a prepared error, so the test does not have to
// wait for a real time-out.
TEST_F(Login, ATimedOutLoginSaysSoInAnAlertAndTheFormStays) {
  LoginViewController& form = openForm();
  ASSERT_NE(form.loginDataProvider, nullptr);
  form.loginDataProvider->dic = {{"msg", "服务忙"}};  // the time-out wins over any message
  form.loginDataProvider->requestError = networks::RequestError{networks::kRequestTimedOutErrorType, "timed out"};
  form.netRequestFailed(form.loginDataProvider.get());
  ASSERT_TRUE(alert());
  EXPECT_EQ(alert()->message, "网络请求超时！");
  EXPECT_FALSE(result_.has_value());
  EXPECT_NE(host_->presentedViewController(), nullptr);
  // Removes the panel without running its button handlers, so it is not left in front for a later
  // test.
  platform::ui::ModalPanel::dismissAllWithoutCalls();
}

TEST_F(Login, ThePartnersButtonOpensThePartnersPageOverTheForm) {
  LoginViewController& form = openForm();
  auto* button = dynamic_cast<platform::ui::Button*>(form.navigationItem().rightBarButtonItem()->customView.get());
  ASSERT_NE(button, nullptr);
  button->simulateTap();
  auto* nav = form.navigationController();
  ASSERT_NE(nav, nullptr);
  // Two controllers on the stack mean that the page was pushed over the form, which is still there
  // to go back to.
  ASSERT_EQ(nav->viewControllers().size(), 2u);
  auto* page = dynamic_cast<SDKViewController*>(nav->topViewController());
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(shell::isPageOfClass(*page, "OutServiceViewController"));
  EXPECT_EQ(page->queryText("model"), "合作伙伴");
  EXPECT_FALSE(result_.has_value());  // the login is still open
}

// The name is checked before the password: with "   " and "" both are empty after trimming, yet
// the message is about the name. Only "10001" with blanks gets as far as the password message.
TEST_F(Login, EmptyFieldsAreRefusedBeforeAnyRequest) {
  LoginViewController& form = openForm();
  struct Case {
    const char* name;
    const char* password;
    const char* message;
  } cases[] = {{"   ", "", "用户名不能为空！"}, {"", "pw", "用户名不能为空！"}, {"10001", "  ", "用户密码不能为空！"}};
  for (const Case& c : cases) {
    form.userNameTextField->setText(c.name);
    form.passwordTextField->setText(c.password);
    form.loginBtnClick();
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->message, c.message);
    // Without this the next round could find the panel of the previous case and pass on its
    // message.
    platform::ui::ModalPanel::dismissAllWithoutCalls();
  }
  EXPECT_TRUE(server_.requests().empty());
}

// The name comes back in either case; the password is filled in only after the remember button was
// selected. The first login runs with the choice off, the second with it on.
TEST_F(Login, RememberChoiceDecidesWhetherThePasswordIsFilledIn) {
  LoginViewController& form = openForm();
  ASSERT_FALSE(form.savePasswordBtn->selected());
  ASSERT_TRUE(logIn(form, "10001", "pw-1"));
  ServerQZInfo::sharedInstance().userLocalLogout();
  LoginViewController& again = openForm();
  EXPECT_EQ(again.userNameTextField->text(), "10001");
  EXPECT_EQ(again.passwordTextField->text(), "");
  again.savePasswordBtnClick();
  ASSERT_TRUE(logIn(again, "10001", "pw-1"));
  ServerQZInfo::sharedInstance().userLocalLogout();
  // The account is loaded afresh, so the third form must get the password and the choice from
  // storage and not from memory.
  restartAccount();
  LoginViewController& third = openForm();
  EXPECT_EQ(third.passwordTextField->text(), "pw-1");
  EXPECT_TRUE(third.savePasswordBtn->selected());
}

// The limit counts characters, not bytes. Ten Chinese characters and fifteen letters make 25, so
// the last five letters, "klmno", are cut, although the ten Chinese characters alone take 30 bytes
// in UTF-8.
TEST_F(Login, FieldsKeepTwentyCharacters) {
  LoginViewController& form = openForm();
  form.userNameTextField->insertText("一二三四五六七八九十abcdefghijklmno");
  EXPECT_EQ(form.userNameTextField->text(), "一二三四五六七八九十abcdefghij");
}

TEST_F(Login, TheFormMovesForTheFieldsAndABackgroundTapPutsItBack) {
  LoginViewController& form = openForm();
  // Lets pending layout finish first, so that the resting position read next is the final one.
  platform::RunLoop::main().runUntilIdle();
  const double rest = form.view()->frame().origin.y;
  EXPECT_EQ(form.loginHintLabel->textColor, (platform::ui::Color::rgb255(0x77, 0x80, 0x8f)));
  EXPECT_EQ(form.forgotPasswordlabel->textColor, (platform::ui::Color::rgb255(0x77, 0x80, 0x8f)));
  EXPECT_FALSE(form.loginHintLabel->text.empty());
  struct Case {
    platform::ui::TextField* field;
    // The expected y origin of the form's view while the field is being edited; the password field
    // lifts it further than the name field.
    double top;
  } cases[] = {{form.userNameTextField.get(), -20}, {form.passwordTextField.get(), -60}};
  for (const Case& c : cases) {
    const int moving = platform::ui::pendingAnimationCount();
    c.field->becomeFirstResponder();
    // The frame holds its end value at once even though the move is animated, so there is no need
    // to wait for the animation.
    EXPECT_EQ(form.view()->frame().origin.y, c.top);
    EXPECT_GT(platform::ui::pendingAnimationCount(), moving);  // the move is animated
    // A tap on the bare background (under the form) ends the editing.
    const platform::ui::Rect below = form.loginView->convertRectToView(form.loginView->bounds(), nullptr);
    // A point 40 below the form's lower edge, at the middle of its width, given in window
    // coordinates as tap() takes them. It must stay outside the form, or the tap would not hit the
    // bare background.
    const platform::ui::Point at{below.midX(), below.maxY() + 40};
    ASSERT_TRUE(window_->tap(at));
    platform::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(c.field->isFirstResponder());
    EXPECT_EQ(form.view()->frame().origin.y, rest);
  }
  form.cancelAction();
  EXPECT_TRUE(pumpUntil([&] { return result_.has_value(); }));
}

TEST_F(Login, UpgradeAnswersBringTheirAlerts) {
  // Every link counts as openable here, so whether one is followed depends on the application's
  // own check of the host.
  platform::ui::Application::shared().canOpenURLHandler = [](const std::string&) { return true; };
  const std::string url = server_.baseUrl() + "/tormi3v/app.ipa";
  // Status 2 asks for an upgrade. With ifforce 1 the alert has one button, which opens the link;
  // with ifforce 0 it can also be cancelled.
  answer({{"status", 2}, {"msg", "请升级"}, {"ifforce", 1}, {"url", url}});
  LoginViewController& form = openForm();
  ASSERT_TRUE(logIn(form, "10001", "pw"));
  ASSERT_TRUE(alert());
  EXPECT_EQ(alert()->tag, LoginViewController::kForcedUpgradeAlertTag);
  EXPECT_EQ(alert()->buttonTitles(), std::vector<std::string>{"确定"});
  alert()->tapButtonAtIndex(0);
  EXPECT_EQ(platform::ui::Application::shared().openedURLs(), std::vector<std::string>{url});

  answer({{"status", 2}, {"msg", "有新版本"}, {"ifforce", 0}, {"url", url}});
  ASSERT_TRUE(logIn(form, "10001", "pw"));
  ASSERT_TRUE(alert());
  EXPECT_EQ(alert()->tag, LoginViewController::kOptionalUpgradeAlertTag);
  alert()->tapButtonAtIndex(alert()->cancelButtonIndex);
  // Still the one link from the forced upgrade: cancelling the optional one opened nothing.
  EXPECT_EQ(platform::ui::Application::shared().openedURLs().size(), 1u);

  // An upgrade link to a host the application does not know is not followed.
  answer({{"status", 2}, {"msg", "请升级"}, {"ifforce", 1}, {"url", "http://evil.example/app"}});
  ASSERT_TRUE(logIn(form, "10001", "pw"));
  alert()->tapButtonAtIndex(0);
  EXPECT_EQ(platform::ui::Application::shared().openedURLs().size(), 1u);

  answer({{"status", 2}, {"msg", "请升级"}, {"ifforce", 1}});
  // Clears whatever panel is up, so the check below speaks only of this answer: an upgrade without
  // a link shows its message as a warning and brings no alert.
  platform::ui::ModalPanel::dismissAllWithoutCalls();
  ASSERT_TRUE(logIn(form, "10001", "pw"));
  EXPECT_FALSE(alert());
  EXPECT_EQ(lastWarning(), "请升级");
}

TEST_F(Login, ManagerChoosesGestureOrFormAndRunsEachCompletionOnce) {
  std::optional<bool> outcome;
  // With false the manager answers that nobody is logged in, opens no page and does not run the
  // completion.
  EXPECT_FALSE(LoginManager::sharedInstance().checkUserLoginNeedAutoOpenLoginComplete(
      *host_, false, [&](bool ok) { outcome = ok; }));
  EXPECT_FALSE(outcome.has_value());
  EXPECT_EQ(host_->presentedViewController(), nullptr);

  account().userid = "10001";
  // A gesture passcode stored for the account's user makes the manager choose the lock page
  // instead of the form.
  platform::Keychain::shared().setPassword("gesturePasscode", "10001", "x");
  LoginManager::sharedInstance().checkUserLoginNeedAutoOpenLoginComplete(*host_, true, [&](bool ok) { outcome = ok; });
  EXPECT_TRUE(shell::isPageOfClass(*host_->presentedViewController(), "GestureLockViewController"));
  // The lock hands over to the form; the page's completion survives and runs once.
  int gestureCalls = 0;
  // The final true keeps the page's completion next to the new one, so the next result runs both.
  LoginManager::sharedInstance().userLoginSourceTypeCompleteIsExecuteLastCompletion(
      *host_->presentedViewController(), 0, [&](bool) { ++gestureCalls; }, true);
  // The first result runs the held completions and lets them go. The second finds none, so outcome
  // stays false and gestureCalls stays 1.
  LoginManager::sharedInstance().loginSuccesBlock(false);
  LoginManager::sharedInstance().loginSuccesBlock(true);
  EXPECT_EQ(outcome, false);
  EXPECT_EQ(gestureCalls, 1);

  // A request that brings back the completion already held keeps it once;
  // another one keeps the earlier for before its own.
  std::vector<std::string> calls;
  LoginManager::Completion page = [&](bool) { calls.push_back("page"); };
  LoginManager::Completion lock = [&](bool) { calls.push_back("lock"); };
  struct Case {
    std::vector<LoginManager::Completion> requests;
    std::vector<std::string> runs;
  } cases[] = {{{page, page}, {"page"}}, {{page, lock}, {"page", "lock"}}, {{page, lock, lock}, {"page", "lock"}}};
  // For page, lock, lock the second request adds lock behind page and the third brings back what
  // is already held, so one result gives "page", "lock" and not a second "lock".
  for (const Case& c : cases) {
    calls.clear();
    for (const auto& request : c.requests) {
      LoginManager::sharedInstance().presentLoginSourceTypeCompleteIsExecuteLastCompletion(*host_, 0, request, true);
    }
    LoginManager::sharedInstance().loginSuccesBlock(true);
    EXPECT_EQ(calls, c.runs);
    while (host_->presentedViewController()) host_->dismissViewControllerAnimated(false);
  }
}

TEST_F(Login, BackgroundCheckPassesWithoutTheTabShell) {
  // Nobody is logged in, but no page that needs the login is open.
  std::optional<bool> outcome;
  LoginManager::sharedInstance().checkUserLoginFromBackgroundComplete(*host_->rootViewController(),
                                                                      [&](bool ok) { outcome = ok; });
  EXPECT_EQ(outcome, true);
  EXPECT_EQ(host_->presentedViewController(), nullptr);
  // The check leaves its source type behind even when it passes without opening a page.
  EXPECT_EQ(LoginManager::sharedInstance().loginSourceType, 2);
  ServerQZInfo::sharedInstance().saveUserCookies(nlohmann::json::array({{{"userId", "10001"}}}));
  LoginManager::sharedInstance().checkUserLoginFromBackgroundComplete(*host_->rootViewController(),
                                                                      [&](bool ok) { outcome = ok; });
  EXPECT_EQ(outcome, true);
  // While a login page is open a return from the background does nothing.
  LoginManager::sharedInstance().isShowLogin = true;
  // Set to 0 because a check that runs would write 2; finding 0 afterwards shows that it returned
  // early.
  LoginManager::sharedInstance().loginSourceType = 0;
  outcome.reset();
  LoginManager::sharedInstance().checkUserLoginFromBackgroundComplete(*host_->rootViewController(),
                                                                      [&](bool ok) { outcome = ok; });
  EXPECT_FALSE(outcome.has_value());
  EXPECT_EQ(LoginManager::sharedInstance().loginSourceType, 0);
  // The manager is shared, and a flag left on would keep later background checks from running.
  LoginManager::sharedInstance().isShowLogin = false;
}

}  // namespace

namespace {

TEST_F(Login, FormTextsComeFromBothStringsTables) {
  struct Case {
    const char* language;
    const char* title;
    const char* user;
    const char* password;
    const char* remember;
  } cases[] = {{"zh-Hans", "登录", "用户名", "密码", "记住密码"},
               {"en", "Log in", "User name", "Password", "Remember password"}};
  for (const Case& c : cases) {
    // The language is saved before the form is opened, so every text is looked up in the new
    // table.
    YCLanguageTools::shareInstance().saveDefineUserLanguage(std::string(c.language));
    LoginViewController& form = openForm();
    EXPECT_EQ(form.title(), c.title) << c.language;
    EXPECT_EQ(form.loginBtn->currentTitle(), c.title) << c.language;
    EXPECT_EQ(form.userNameTextField->placeholder, c.user) << c.language;
    EXPECT_EQ(form.passwordTextField->placeholder, c.password) << c.language;
    EXPECT_EQ(form.savePasswordBtn->currentTitle(), c.remember) << c.language;
    host_->dismissViewControllerAnimated(false);
    // The form was dismissed without ending its login, so the next language starts with a new
    // manager instead of one that still holds this login.
    LoginManager::releaseInstance();
  }
  // The language setting outlasts the loop, which ends on English; other tests compare Chinese
  // texts.
  YCLanguageTools::shareInstance().saveDefineUserLanguage(std::string("zh-Hans"));
}

// After a login the providers' results reach the shell: the office counts
// the keeper and the icon badge, the profile the saved account, and the
// meeting-room client reads its addresses and login from the shell.
class PortalReceivers : public Login {
 protected:
  void SetUp() override {
    Login::SetUp();
    LoginViewController& form = openForm();
    ASSERT_TRUE(logIn(form, "10001", "pw-1"));
    ASSERT_TRUE(account().isLogin());
  }
  // Starts the provider and waits until it is neither refreshing nor loading more. True means that
  // it came to rest, whether done or failed. The status is polled because these providers have no
  // delegate to call.
  template <typename T>
  bool run(T& provider) {
    provider.refresh();
    return pumpUntil([&] {
      return provider.currentStatus() != DataProvider::kRefreshing &&
             provider.currentStatus() != DataProvider::kLoadingMore;
    });
  }
  // Nobody listens to the two providers, so counts that turn up in OfficeDataManager can only have
  // come through the shell's receivers.
  void fetchCounts() {
    auto approvals = DataProvider::initWithDelegate<OaApproveListDataProvider>(nullptr);
    approvals->setParamListWithEmployeeIdAndDatetimeTypePageview("10001", 0, 1, OfficeDataManager::kPageOfficeHome);
    ASSERT_TRUE(run(*approvals));
    auto notices = DataProvider::initWithDelegate<OaNoticeDataProvider>(nullptr);
    notices->setParamListWithEmployeeIdTypePagetype("10001", 0, OfficeDataManager::kPageOfficeHome);
    ASSERT_TRUE(run(*notices));
  }
};

TEST_F(PortalReceivers, OfficeListCountsReachTheKeeperAndTheBadgeAndNeverGoNegative) {
  fetchCounts();
  OfficeDataManager& office = OfficeDataManager::sharedInstance();
  EXPECT_EQ(office.oaNumber(), 1);
  EXPECT_EQ(office.noticeNumber(), 1);
  EXPECT_EQ(office.oaAppCode(), "oa");
  EXPECT_EQ(office.noticeAppCode(), "notice");
  // One approval and one notice give a badge of 1, not 2: the badge follows the approvals, and it
  // drops to 0 below when their count does.
  EXPECT_EQ(platform::ui::Application::shared().applicationIconBadgeNumber, 1);

  // A negative count is kept as 0; an answer without a code holds no code
  // but leaves the stored one.
  server_.setFixture("oaapprovelist.html", {{"status", 0}, {"count", -4}, {"data", nlohmann::json::array()}});
  fetchCounts();
  EXPECT_EQ(office.oaNumber(), 0);
  EXPECT_EQ(office.oaAppCode(), std::nullopt);
  // The code in memory is gone, while the one written to the user defaults by the first answer is
  // still "oa".
  EXPECT_EQ(OAGlobalManager::sharedInstance().getNSUserDefaultsValueForKey("UKey_AppCodeOfOA"), nlohmann::json("oa"));
  EXPECT_EQ(platform::ui::Application::shared().applicationIconBadgeNumber, 0);

  // The local logout clears the counts; the receivers stay the shell's.
  server_.setFixture("oaapprovelist.html", {{"status", 0}, {"count", 3}, {"appcode", "oa"}, {"data", nlohmann::json::array()}});
  fetchCounts();
  // A count other than 0 has to be there first, or the clearing by the logout would prove nothing.
  ASSERT_EQ(office.oaNumber(), 3);
  ServerQZInfo::sharedInstance().userLocalLogout();
  EXPECT_EQ(office.oaNumber(), 0);
  EXPECT_EQ(office.noticeNumber(), 0);
  // Calls the receiver directly: a logout that detached it from the keeper would leave the notice
  // number at 0.
  networks::OfficeCountsReceiver::current().setNoticeNumber(2);
  EXPECT_EQ(office.noticeNumber(), 2);
}

TEST_F(PortalReceivers, ProfileAnswerIsSavedIntoTheAccount) {
  EXPECT_EQ(networks::AccountProfileReceiver::current().userid(), "10001");
  server_.setFixture("userinfo.html", {{"status", 0},
                                       {"data",
                                        {{"userid", "e-7"},
                                         {"name", "张三"},
                                         {"position", "工程师"},
                                         {"imageurl", "http://h/portrait/"}}}});
  auto profile = DataProvider::initWithDelegate<OfficeMeUserInfoDataProvider>(nullptr);
  profile->setParamListWithUserid("10001");
  ASSERT_TRUE(run(*profile));
  EXPECT_TRUE(profile->haveDatas());
  restartAccount();  // saved, not only held
  // The answer's userid becomes the employeeId; the account's own userid remains the name of the
  // login, 10001.
  EXPECT_EQ(account().employeeId, "e-7");
  EXPECT_EQ(account().name, "张三");
  EXPECT_EQ(account().position, "工程师");
  EXPECT_EQ(account().imageurl, "http://h/portrait/e-7.jpg");
  EXPECT_EQ(account().userid, "10001");

  // Each field is read as text: a JSON null leaves the account without it
  // (the stored value stays, as saving never deletes), a missing key is the
  // empty text, a number its decimal text.
  server_.setFixture("userinfo.html",
                     {{"status", 0}, {"data", {{"userid", "e-7"}, {"name", "张三"}, {"position", nullptr}, {"tel", 5}}}});
  ASSERT_TRUE(run(*profile));
  EXPECT_EQ(account().position, std::nullopt);
  EXPECT_EQ(account().email, "");
  EXPECT_EQ(account().tel, "5");
  restartAccount();
  // The null cleared the position only in memory, so the restart brings back the value saved by
  // the first answer.
  EXPECT_EQ(account().position, "工程师");
  EXPECT_EQ(account().tel, "5");
  EXPECT_EQ(account().name, "张三");

  // An answer without a profile keeps the stored one.
  server_.setFixture("userinfo.html", {{"status", 0}, {"msg", "ok"}});
  ASSERT_TRUE(run(*profile));
  restartAccount();
  EXPECT_EQ(account().name, "张三");
}

TEST_F(PortalReceivers, MeetingRoomClientTakesItsAddressesAndLoginFromTheShell) {
  AppInfo::sharedAppInfo().siteId = 7;
  OptionsManage::setTaskServer("http://task.example/");
  QZNetwork client;
  // Each type number picks the server whose address must begin the URL.
  const struct {
    int type;
    std::string base;
  } cases[] = {
      {1, OptionsManage::getLoginServer()},
      {2, "http://task.example/"},
      {3, OptionsManage::getMeetingRoomServer()},
      {4, OptionsManage::getAddressBookServer()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    const auto url = client.getBaseRequestStrWithNameAndType("op", c.type);
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->rfind(c.base + "op?loginName=10001&passwd=", 0), 0u) << *url;
    EXPECT_EQ(url->find("pw-1"), std::string::npos);  // encrypted, never in the clear
  }
  // A type without a server gives no URL at all, rather than one with an empty base.
  EXPECT_FALSE(client.getBaseRequestStrWithNameAndType("op", 9).has_value());
  EXPECT_EQ(networks::MeetingRoomContext::current().password(), "pw-1");
  EXPECT_EQ(networks::MeetingRoomContext::current().siteId(), 7);
}

// A context installed before the shell comes up (a test's own server, say)
// is kept when the shell installs its receivers; with none installed the
// shell's own is used.
TEST_F(PortalReceivers, TheShellKeepsAMeetingRoomContextInstalledBeforeIt) {
  class OwnContext : public networks::MeetingRoomContext {
   public:
    // 99 differs from the 7 set in AppInfo, so the number tells which context answered.
    int siteId() override { return 99; }
  };
  AppInfo::sharedAppInfo().siteId = 7;
  networks::MeetingRoomContext::install(std::make_shared<OwnContext>());
  shell::installPortalReceivers();
  EXPECT_EQ(networks::MeetingRoomContext::current().siteId(), 99);
  // Installing null removes the context, which lets the next installPortalReceivers() put the
  // shell's own in place.
  networks::MeetingRoomContext::install(nullptr);
  EXPECT_FALSE(networks::MeetingRoomContext::isInstalled());
  shell::installPortalReceivers();
  EXPECT_TRUE(networks::MeetingRoomContext::isInstalled());
  // The shell's context reads the site from AppInfo and the password from the login made in SetUp.
  EXPECT_EQ(networks::MeetingRoomContext::current().siteId(), 7);
  EXPECT_EQ(networks::MeetingRoomContext::current().password(), "pw-1");
}

}  // namespace
