// The IM plug-in end to end: a portal page calls it while the demo user is
// logged in to the test IM server, and the IM's own screens open over the
// page (a profile card, a single chat, a new group created on the server).
#include <gtest/gtest.h>

#include "Conv/chat_opener.h"
#include "app/im_portal_screens.h"
#include "hybrid/hybrid_pages.h"
#include "hybrid/hybrid_root_view_controller.h"
#include "hybrid/page_fetcher.h"
#include "NetWorks/http/http_queue.h"
#include "NetWorks/server_info.h"
#include "imserver/commands.h"
#include "org/current_user_info_view_controller.h"
#include "org/user_info_view_controller.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "portal-server/portal_server.h"
#include "session/conn.h"
#include "session/manager/portal_screens.h"
#include "shell/login_manager.h"
#include "shell/rez_account.h"
#include "store/records/emp.h"
#include "support/screen_fixture.h"

namespace {

// The chat screen's kinds of talk.
constexpr int32_t kSingleTalk = 0, kGroupTalk = 1;

const char* kCallsPage =
    "<html><head><title>IM</title></head><body><script>var answers = [];\n"
    "function keep(status) { return function (m) { answers.push([status, m]); }; }\n"
    "function call(action, args) { hybrid.exec('Halvern', action, args, keep(1), keep(9)); }\n"
    "</script></body></html>";

class HalvernOnTheImServer : public testsupport::ImScreenFixture {
 protected:
  void SetUp() override {
    ImScreenFixture::SetUp();
    ServerQZInfo::releaseInstance();
    REZAAccountManager::releaseInstance();
    ASSERT_GT(portal_.start(), 0);
    networks::PortalHosts h = ServerQZInfo::sharedInstance().hosts();
    h.production = portal_.baseUrl() + "/tormi3v";
    ServerQZInfo::sharedInstance().setHosts(h);
    networks::HttpQueue::shared().clearCookies();
    portal_.setFile("/t/im.html", kCallsPage);
    // The IM's screens behind the session manager, as the IM entry puts
    // them at launch.
    session::setPortalScreens(std::make_shared<app::ImPortalScreens>());
    hybrid::installHybridPages();
    page_ = std::make_shared<HybridRootViewController>(portal_.baseUrl() + "/t/im.html", std::nullopt);
    showRoot(page_);
    ASSERT_TRUE(pumpUntil([&] { return page_->webView && !page_->webView->isLoading() && page_->title() == "IM"; }))
        << "waited for the page";
  }
  void TearDown() override {
    navigation().popToRootViewControllerAnimated(false);
    showRoot(std::make_shared<platform::ui::ViewController>());
    page_.reset();
    settle();
    hybrid::uninstallPageFetcher();
    session::setPortalScreens(nullptr);
    networks::HttpQueue::shared().clearCookies();
    LoginManager::releaseInstance();
    REZAAccountManager::releaseInstance();
    ServerQZInfo::releaseInstance();
    ImScreenFixture::TearDown();
  }
  // Calls the action from the page's script; the page's answers so far.
  void call(const std::string& action, const nlohmann::json& args) {
    page_->webView->stringByEvaluatingJavaScriptFromString("call(" + nlohmann::json(action).dump() + ", " +
                                                           args.dump(-1, ' ', true) + ")");
  }
  nlohmann::json answers() {
    return nlohmann::json::parse(page_->webView->stringByEvaluatingJavaScriptFromString("JSON.stringify(answers)"),
                                 nullptr, false);
  }
  void clearAnswers() { page_->webView->stringByEvaluatingJavaScriptFromString("answers = []"); }
  platform::ui::ViewController* top() { return navigation().topViewController(); }
  // Back to the page, as the person would with the screen's back button.
  void backToThePage() {
    navigation().popToRootViewControllerAnimated(false);
    settle();
    clearAnswers();
  }

  portalserver::PortalServer portal_;
  std::shared_ptr<HybridRootViewController> page_;
};

TEST_F(HalvernOnTheImServer, OpensProfileCardsOfTheDirectory) {
  auto portalAccount = std::make_shared<REZAAccount>();
  portalAccount->loginName = "demo";
  REZAAccountManager::sharedInstance().setAccount(portalAccount);

  call("openUserContact", {{{"empCode", "alice"}}});
  ASSERT_TRUE(pumpUntil([&] { return dynamic_cast<UserInfoViewController*>(top()) != nullptr; }))
      << "waited for alice's card";
  auto* card = dynamic_cast<UserInfoViewController*>(top());
  ASSERT_NE(card->emp(), nullptr);
  EXPECT_EQ(card->emp()->emp_name(), "张丽");
  EXPECT_EQ(answers(), nlohmann::json::array());  // a success has no answer
  backToThePage();

  // No one named, or the null object, or an empty text: the user's own profile.
  for (const nlohmann::json& args : {nlohmann::json::array({nlohmann::json::object()}),
                                     nlohmann::json::array({{{"empCode", nullptr}}}),
                                     nlohmann::json::array({{{"empCode", ""}}})}) {
    SCOPED_TRACE(args.dump());
    call("openUserContact", args);
    EXPECT_TRUE(pumpUntil([&] { return dynamic_cast<CurrentUserInfoViewController*>(top()) != nullptr; }))
        << "waited for the own profile";
    backToThePage();
  }

  call("openUserContact", {{{"empCode", "nobody"}}});
  EXPECT_TRUE(pumpUntil([&] { return !answers().empty(); })) << "waited for the answer";
  EXPECT_EQ(answers(), nlohmann::json::parse(R"([[9, "创建会话失败"]])"));
  EXPECT_EQ(top(), page_.get());
}

TEST_F(HalvernOnTheImServer, OpensASingleChatOrAGroupTheServerCreates) {
  call("createAndOpenConv", {{{"userList", {"alice"}}}});
  ASSERT_TRUE(pumpUntil([&] { return conv::asChat(top()) != nullptr; }))
      << "waited for the chat";
  auto* chat = conv::asChat(top());
  EXPECT_EQ(chat->talkType(), kSingleTalk);
  EXPECT_EQ(chat->convId(), "1002");
  EXPECT_EQ(chat->titleStr(), "张丽");
  EXPECT_EQ(answers(), nlohmann::json::array());
  backToThePage();

  // Only the user himself: fewer than two members.
  call("createAndOpenConv", {{{"userList", {"demo", "nobody"}}}});
  EXPECT_TRUE(pumpUntil([&] { return !answers().empty(); })) << "waited for the answer";
  EXPECT_EQ(answers(), nlohmann::json::parse(R"([[9, "指定的用户找不到"]])"));
  EXPECT_TRUE(pumpUntil([&] { return platform::ui::ProgressHUD::HUDForView(*page_->view()) == nullptr; }))
      << "waited for the overlay to go";
  clearAnswers();

  // The IM logged out: nothing is asked, the overlay goes again.
  auto c = conn::getConn();
  const int32_t status = c->userStatus.load();
  c->userStatus = 2;
  call("createAndOpenConv", {{{"userList", {"alice"}}}});
  EXPECT_TRUE(pumpUntil([&] { return !answers().empty(); })) << "waited for the answer";
  c->userStatus = status;
  EXPECT_EQ(answers(), nlohmann::json::parse(R"([[9, "您还没有登录"]])"));
  EXPECT_TRUE(pumpUntil([&] { return platform::ui::ProgressHUD::HUDForView(*page_->view()) == nullptr; }))
      << "waited for the overlay to go";
  clearAnswers();

  // Three members and no group of exactly them: the server is asked to
  // create one, and the overlay stays on the page until it answers. A
  // server that stays silent: the creation times out.
  im().silence(imserver::cmd::kCreateGroup);
  const size_t before = received(imserver::cmd::kCreateGroup).size();
  call("createAndOpenConv", {{{"userList", {"alice", "bob"}}}});
  ASSERT_TRUE(pumpUntil([&] { return received(imserver::cmd::kCreateGroup).size() == before + 1; }))
      << "waited for the group creation to reach the server";
  auto hud = platform::ui::ProgressHUD::HUDForView(*page_->view());
  ASSERT_NE(hud, nullptr) << "the overlay is on the page while the server is asked";
  EXPECT_EQ(hud->labelText, "会话创建中...");
  hud.reset();
  EXPECT_TRUE(pumpUntil([&] { return !answers().empty(); })) << "waited for the time-out";
  EXPECT_EQ(answers(), nlohmann::json::parse(R"([[9, "创建会话超时"]])"));
  EXPECT_TRUE(pumpUntil([&] { return platform::ui::ProgressHUD::HUDForView(*page_->view()) == nullptr; }))
      << "waited for the overlay to go";
  EXPECT_EQ(top(), page_.get());
  clearAnswers();

  // The server answers: the new group's chat opens.
  im().silence(imserver::cmd::kCreateGroup, false);
  call("createAndOpenConv", {{{"userList", {"alice", "bob"}}}});
  ASSERT_TRUE(pumpUntil([&] { return conv::asChat(top()) != nullptr; }))
      << "waited for the group's chat";
  chat = conv::asChat(top());
  EXPECT_EQ(chat->talkType(), kGroupTalk);
  EXPECT_EQ(received(imserver::cmd::kCreateGroup).size(), before + 2);
  EXPECT_EQ(chat->convEmps().size(), 3u);
  EXPECT_EQ(answers(), nlohmann::json::array());
  EXPECT_TRUE(pumpUntil([&] { return platform::ui::ProgressHUD::HUDForView(*page_->view()) == nullptr; }))
      << "waited for the overlay to go";
  backToThePage();
}

}  // namespace
