// A service account against the test portal: its stream in windows of three
// with time headers across a window's edge, every message kind drawn, the
// read report, the menu bar with its sub-menus and commands, and links that
// open only through the link policy.
#include "Utils/date_helpers.h"
#include "office/service_detail_view_controller.h"
#include "office_fixture.h"
#include "platform/notification_center.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/web_image_manager.h"
#include "shell/module_button.h"

namespace {

using officetest::OfficeFixture;

nlohmann::json text(const std::string& code, double seconds, const std::string& body) {
  return {{"type", 1}, {"datetime", seconds * 1000}, {"msgcode", code}, {"contents", {{{"text", body}}}}};
}

class ServiceAccount : public OfficeFixture {
 protected:
  void TearDown() override {
    ServiceActionPopView::sharedInstance().closePopView();
    elapse(1);
    OfficeFixture::TearDown();
  }
  ServiceDetailViewController* openAccount(const std::string& resId, const std::string& welcome = "") {
    nlohmann::json q = {{"serviceResId", resId}, {"title", "邮件"}, {"model", "服务"}};
    if (!welcome.empty()) q["ServiceWelcomeMsg"] = welcome;
    // Counted before the screen asks: its request may arrive at once.
    const size_t before = requestsTo("menu.html").size();
    auto* page = open<ServiceDetailViewController>("vivuruza://ServiceDetailViewController", q);
    if (page) {
      EXPECT_TRUE(pumpClock([&] {
        return requestsTo("menu.html").size() > before && QZRestClient::sharedInstance().allApis.empty();
      }));
    }
    elapse(0.5);
    return page;
  }
  // Each shown message as "text", with "| " before it when a time header precedes it.
  static std::vector<std::string> stream(ServiceDetailViewController& page) {
    std::vector<std::string> shown;
    const auto& rows = page.shownMessages();
    for (size_t i = 0; i < rows.size(); ++i) {
      const bool header = page.tableView->rectForSection(static_cast<int>(i)).height() > 0 &&
                          page.tableViewHeightForHeaderInSection(*page.tableView, static_cast<int>(i)) > 0;
      shown.push_back((header ? "| " : "") + shell::textValue(*rows[i], "content"));
    }
    return shown;
  }
  void pullDown(ServiceDetailViewController& page) {
    page.tableView->setContentOffset({0, 0}, false);
    page.tableView->beginDragging();
    page.tableView->dragBy(0, 180);
    page.tableView->endDragging();
    ASSERT_TRUE(answered());
    elapse(1);
  }
};

TEST_F(ServiceAccount, TheStreamShowsWindowsOfThreeWithTimeHeadersAfterFiveMinutes) {
  const double t = 1767225600;
  server_.setFixture("content/list.html",
                     {{"status", 0},
                      {"data", {text("w1", t, "一"), text("w2", t + 299, "二"), text("w3", t + 301, "三"),
                                text("w4", t + 1000, "四"), text("w5", t + 1002, "五")}}});
  auto* page = openAccount("svc-window");
  ASSERT_NE(page, nullptr);

  // The newest three; the first of a window always has its header.
  EXPECT_EQ(stream(*page), (std::vector<std::string>{"| 三", "| 四", "五"}));
  auto header = page->tableView->headerViewForSection(0);
  ASSERT_TRUE(header && !header->subviews().empty());
  auto* label = dynamic_cast<platform::ui::Label*>(header->subviews().front().get());
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text, utils::timeString2WithInterval(t + 301));
  // The read report names every message of the answer.
  const auto reads = requestsTo("isread.html");
  ASSERT_EQ(reads.size(), 1u);
  EXPECT_EQ(param(reads[0], "msgcode"), "w1,w2,w3,w4,w5");
  EXPECT_EQ(param(reads[0], "employeeid"), "10001");

  // Older messages come in front with their own window's headers: the
  // welcome text (time 0) gets none, 299 seconds share one.
  pullDown(*page);
  EXPECT_EQ(stream(*page), (std::vector<std::string>{"", "| 一", "二", "| 三", "| 四", "五"}));
  EXPECT_EQ(page->refreshLoadMoreView->refreshRemind().text, "加载完毕");
  elapse(3);
  pullDown(*page);
  EXPECT_EQ(stream(*page).size(), 6u);
  EXPECT_EQ(page->refreshLoadMoreView->refreshRemind().text, "没有更多数据");
}

TEST_F(ServiceAccount, EveryKindOfMessageIsDrawnWithItsCellAndItsLinksFollowThePolicy) {
  auto* page = openAccount("mail", "欢迎使用邮件服务");
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->shownMessages().size(), 3u);  // the demo's newest three
  auto& table = *page->tableView;
  // The cells as the table gets them, also for rows scrolled away.
  auto cellAt = [&](int section, int row) { return page->tableViewCellForRowAtIndexPath(table, {section, row}); };
  EXPECT_NE(std::dynamic_pointer_cast<ServiceDetailTextCell>(cellAt(0, 0)), nullptr);
  auto card = std::dynamic_pointer_cast<ServiceDetailRichTextCell>(cellAt(1, 0));
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->titleLabel->text, "邮箱扩容通知");
  EXPECT_EQ(card->briefIntroLabel->text, "即日起每位员工的邮箱容量扩至 10 GB。");
  EXPECT_EQ(table.numberOfRowsInSection(2), 2);
  auto head = std::dynamic_pointer_cast<ServiceDetailListHeaderCell>(cellAt(2, 0));
  auto body = std::dynamic_pointer_cast<ServiceDetailListBodyCell>(cellAt(2, 1));
  ASSERT_TRUE(head && body);
  EXPECT_EQ(head->titleLabel->text, "本周邮件精选");
  EXPECT_EQ(body->titleLabel->text, "如何设置邮件签名");
  EXPECT_EQ(body->backgroundImageView->accessibilityLabel, "cell_bg_list_tail");
  EXPECT_EQ(table.rectForRowAtIndexPath({2, 0}).height(), ServiceDetailViewController::kListHeadRowPoints);
  EXPECT_EQ(table.rectForRowAtIndexPath({2, 1}).height(), ServiceDetailViewController::kListBodyRowPoints);

  // An article opens in the page host with the account's title.
  page->tableViewDidSelectRowAtIndexPath(table, {2, 1});
  auto* opened = dynamic_cast<SDKViewController*>(host_->topViewController());
  ASSERT_TRUE(opened && opened != page);
  EXPECT_TRUE(shell::isPageOfClass(*opened, "HybridRootViewController"));
  EXPECT_EQ(opened->queryText("title"), "邮件");
  host_->popToViewController(page, false);

  // Links to hosts the policy does not know open nothing, and say so.
  auto foreign = page->shownMessages()[1];
  foreign->values["url"] = "http://far.example/x.html";
  const size_t said = shell::Hud::shownWarnings().size();
  page->tableViewDidSelectRowAtIndexPath(table, {1, 0});
  EXPECT_EQ(shell::Hud::shownWarnings().size(), said + 1);
  EXPECT_EQ(lastWarning(), "无法打开该链接");
  auto textCellPtr = cellAt(0, 0);
  auto* textCell = dynamic_cast<ServiceDetailTextCell*>(textCellPtr.get());
  ASSERT_NE(textCell, nullptr);
  page->serviceDetailTextCellDidSelectLinkWithURL(*textCell, "javascript:alert(1)");
  EXPECT_EQ(host_->topViewController(), page);
  EXPECT_TRUE(platform::ui::Application::shared().openedURLs().empty());
}

// The demo's card and list articles show their pictures once they arrive
// through the image downloader (no placeholder before).
TEST_F(ServiceAccount, MessagePicturesArriveThroughTheImageDownloader) {
  // The shipped messages name the demo portal's own address.
  std::string messages = server_.fixture("content/list.html").dump();
  for (size_t at; (at = messages.find("http://127.0.0.1:8180")) != std::string::npos;) {
    messages.replace(at, std::string("http://127.0.0.1:8180").size(), server_.baseUrl());
  }
  server_.setFixture("content/list.html", nlohmann::json::parse(messages));
  auto* page = openAccount("mail");
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->shownMessages().size(), 3u);
  auto& table = *page->tableView;
  auto cardCell = page->tableViewCellForRowAtIndexPath(table, {1, 0});
  auto headCell = page->tableViewCellForRowAtIndexPath(table, {2, 0});
  auto bodyCell = page->tableViewCellForRowAtIndexPath(table, {2, 1});
  auto* card = dynamic_cast<ServiceDetailRichTextCell*>(cardCell.get());
  auto* head = dynamic_cast<ServiceDetailListHeaderCell*>(headCell.get());
  auto* body = dynamic_cast<ServiceDetailListBodyCell*>(bodyCell.get());
  ASSERT_TRUE(card && head && body);
  struct Shown {
    platform::ui::ImageView* view;
    const char* picture;
  } shown[] = {{card->headImageView.get(), "msg_capacity.png"},
               {head->headImageView.get(), "msg_digest.png"},
               {body->headImageView.get(), "msg_signature.png"}};
  ASSERT_TRUE(pumpUntil([&] {
    for (const Shown& s : shown) {
      if (!s.view->image || s.view->image->name != s.picture) return false;
    }
    return true;
  }));
  for (const Shown& s : shown) {
    const auto cached =
        platform::ui::WebImageManager::shared().imageFromMemoryCache(server_.baseUrl() + "/pictures/" + s.picture);
    ASSERT_TRUE(cached) << s.picture;
    EXPECT_EQ(s.view->image->pixelAt(4, 4), cached->pixelAt(4, 4)) << s.picture;
  }
}

TEST_F(ServiceAccount, TheWelcomeTextIsTheOldestMessageAndIsStoredOnce) {
  server_.setFixture("content/list.html", {{"status", 0}, {"data", nlohmann::json::array()}});
  auto* page = openAccount("svc-welcome", "欢迎光临");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(stream(*page), (std::vector<std::string>{"欢迎光临"}));
  EXPECT_EQ(page->tableView->rectForRowAtIndexPath({0, 0}).height(),
            ServiceDetailContentFrameInfo::initWithEntity(page->shownMessages()[0])->frameHeight);
  host_->popToRootViewControllerAnimated(false);
  auto* again = openAccount("svc-welcome", "欢迎光临");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(stream(*again), (std::vector<std::string>{"欢迎光临"}));
}

TEST_F(ServiceAccount, TheMenuBarOpensSubMenusSendsCommandsAndOpensLinks) {
  auto* page = openAccount("mail");
  ASSERT_NE(page, nullptr);
  ASSERT_NE(page->toolbar, nullptr);
  ASSERT_EQ(page->toolbar->buttons.size(), 3u);
  EXPECT_EQ(page->toolbar->separators.size(), 2u);
  EXPECT_EQ(page->toolbar->buttons[2]->accessibilityLabel, "更多");
  EXPECT_EQ(page->tableView->frame().height(), page->view()->bounds().height() - ServiceToolbar::kHeightPoints);

  // The parent opens its sub-menus; a second tap closes them.
  auto& pop = ServiceActionPopView::sharedInstance();
  ASSERT_TRUE(tap(*page->toolbar->buttons[2]));
  elapse(0.5);
  ASSERT_TRUE(pop.isShow());
  EXPECT_EQ(pop.items, (std::vector<std::string>{"未读邮件", "邮件帮助"}));
  EXPECT_EQ(pop.showAtPoint.x, 266);
  ASSERT_TRUE(tap(*page->toolbar->buttons[2]));
  elapse(0.5);
  EXPECT_FALSE(pop.isShow());

  // A sub-menu command is sent, the sending mark shows until the answer,
  // whose message joins the stream at the end.
  ASSERT_TRUE(tap(*page->toolbar->buttons[2]));
  elapse(0.5);
  ASSERT_TRUE(pop.isShow());
  server_.hold();
  ASSERT_TRUE(tap(*pop.popView->rows[0]));
  EXPECT_FALSE(page->messageLoadingView->hidden);
  server_.release();
  ASSERT_TRUE(answered());
  elapse(1);
  EXPECT_TRUE(page->messageLoadingView->hidden);
  const auto sent = requestsTo("api/service/menu/message.html");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(param(sent[0], "msgcode"), "menu-unread");
  EXPECT_EQ(param(sent[0], "serviceresid"), "mail");
  EXPECT_EQ(shell::textValue(*page->shownMessages().back(), "content"), "您没有未读邮件。");
  EXPECT_EQ(page->tableView->numberOfSections(), static_cast<int>(page->shownMessages().size()));

  // A refused command says so and the mark goes.
  server_.setBehavior("message.html", portalserver::Behavior::make(portalserver::Behavior::Kind::Json,
                                                                   {{"status", 1}, {"msg", "忙"}}));
  ASSERT_TRUE(tap(*page->toolbar->buttons[0]));
  ASSERT_TRUE(answered());
  EXPECT_EQ(lastWarning(), "消息发送失败！");
  EXPECT_TRUE(page->messageLoadingView->hidden);

  // A link menu opens its page.
  ASSERT_TRUE(tap(*page->toolbar->buttons[1]));
  auto* opened = dynamic_cast<SDKViewController*>(host_->topViewController());
  ASSERT_TRUE(opened && opened != page);
  EXPECT_TRUE(shell::isPageOfClass(*opened, "HybridRootViewController"));
}

TEST_F(ServiceAccount, ATouchOnThePageItselfClosesTheShownPopUpList) {
  auto* page = openAccount("mail");
  ASSERT_NE(page, nullptr);
  ASSERT_NE(page->toolbar, nullptr);
  auto& pop = ServiceActionPopView::sharedInstance();
  ASSERT_TRUE(tap(*page->toolbar->buttons[2]));
  elapse(0.5);
  ASSERT_TRUE(pop.isShow());
  // A touch that reaches the page's own view (past its cells and the bar).
  platform::ui::Touch touch;
  touch.location = {10, 10};
  touch.view = page->view().get();
  page->view()->touchesBegan(touch);
  elapse(0.5);
  EXPECT_FALSE(pop.isShow());
  // With no list shown a touch changes nothing.
  page->view()->touchesBegan(touch);
  elapse(0.5);
  EXPECT_FALSE(pop.isShow());
  EXPECT_EQ(page->toolbar->superview(), page->view().get());
}

TEST_F(ServiceAccount, TheIntroductionButtonShowsInTheBarAndOpensTheIntroduction) {
  auto* page = openAccount("mail");
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->navigationItem().rightBarButtonItems.size(), 1u);
  auto button = std::dynamic_pointer_cast<platform::ui::Button>(page->navigationItem().rightBarButtonItems[0]->customView);
  ASSERT_NE(button, nullptr);
  // The bar draws the button as it stands: its content was laid out in its
  // own size, not in none.
  const auto& title = button->titleLabel();
  if (!title.text.empty()) {
    EXPECT_GT(title.frame().width(), 0);
    EXPECT_GT(title.frame().height(), 0);
  } else {
    EXPECT_GT(button->frame().width(), 0);
  }
  button->simulateTap();
  auto* opened = dynamic_cast<SDKViewController*>(host_->topViewController());
  ASSERT_TRUE(opened && opened != page);
  EXPECT_TRUE(shell::isPageOfClass(*opened, "ServiceIntroduceViewController"));
}

// A page made but never shown asks the server nothing when it goes.
TEST_F(ServiceAccount, APageNeverShownSendsNothingWhenItGoes) {
  const size_t before = server_.requests().size();
  {
    auto page = std::make_shared<ServiceDetailViewController>("vivuruza://ServiceDetailViewController",
                                                              nlohmann::json{{"serviceResId", "mail"}, {"title", "邮件"}});
    EXPECT_FALSE(page->isViewLoaded());
  }
  platform::RunLoop::main().runUntilIdle();
  EXPECT_FALSE(server_.waitForArrivals(before + 1, 500)) << "a request went out";
}

TEST_F(ServiceAccount, NoMenusGiveTheStreamTheWholeHeight) {
  server_.setFixture("menu.html", {{"status", 0}, {"data", nlohmann::json::array()}});
  auto* page = openAccount("svc-nomenu");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->toolbar->superview(), nullptr);
  EXPECT_EQ(page->tableView->frame().height(), page->view()->bounds().height());
}

TEST_F(ServiceAccount, PopUpListsAreSizedByTheirTitlesAndKeptInsideTheHost) {
  PopView three({"一", "二", "三"}, nullptr);
  EXPECT_EQ(three.frame().height(), 3 * PopView::kRowHeightPoints + PopView::kArrowHeightPoints);
  auto host = std::make_shared<platform::ui::View>(platform::ui::Rect(0, 0, 320, 480));
  auto& pop = ServiceActionPopView::sharedInstance();
  struct Case {
    double anchor, x;
  };
  for (const Case& c : {Case{20, 5}, Case{310, 195}, Case{160, 100}}) {
    pop.showInView = host.get();
    pop.showAtPoint = {c.anchor, 400};
    EXPECT_EQ(pop.frameForPopView({120, 98}).origin.x, c.x) << c.anchor;
  }
  pop.showInView = nullptr;
}

TEST_F(ServiceAccount, ThePopUpListSlidesUpFromBehindTheBarWithItsArrowAtTheButton) {
  auto host = std::make_shared<platform::ui::View>(platform::ui::Rect(0, 0, 320, 480));
  auto bar = std::make_shared<platform::ui::View>(platform::ui::Rect(0, 436, 320, 44));
  host->addSubview(bar);
  auto& app = platform::ui::Application::shared();
  auto& pop = ServiceActionPopView::sharedInstance();
  int tapped = -1;
  pop.showItemsInViewBelowViewAtPointActionBlock({"第一个菜单项", "二", "三"}, host.get(), bar.get(), {20, 436},
                                                 [&](int i) { tapped = i; });
  auto first = pop.popView;
  ASSERT_NE(first, nullptr);
  // Taps wait while it slides; the bar stays in front of the list.
  EXPECT_TRUE(app.isIgnoringInteractionEvents());
  elapse(ServiceActionPopView::kSlideSeconds + 0.05);
  EXPECT_FALSE(app.isIgnoringInteractionEvents());
  EXPECT_TRUE(pop.isShow());
  EXPECT_EQ(host->subviews().back(), bar);
  EXPECT_EQ(first->frame().maxY(), 436);
  EXPECT_EQ(first->frame().origin.x, 5);

  // The background: a white panel outlined in grey, and the arrow 15 points
  // into the list (the anchor's place), nothing beside it.
  auto image = first->backgroundImageView->image;
  ASSERT_NE(image, nullptr);
  const double s = image->scale();
  const double h = first->frame().height();
  auto alphaAt = [&](double x, double y) { return image->pixelAt(int(x * s), int(y * s)).alpha; };
  EXPECT_EQ(alphaAt(15, h - 7), 1.0);
  EXPECT_EQ(alphaAt(40, h - 7), 0.0);
  EXPECT_EQ(alphaAt(0, 0), 0.0);  // the rounded corner
  EXPECT_EQ(image->pixelAt(int(40 * s), int(50 * s)), platform::ui::Color::white());
  EXPECT_EQ(image->pixelAt(int(40 * s), 0), platform::ui::Color::rgb255(213, 213, 215));

  // A second list slides the first away: it stays in the host until its
  // slide has ended.
  pop.showItemsInViewBelowViewAtPointActionBlock({"四"}, host.get(), bar.get(), {300, 436}, nullptr);
  EXPECT_NE(first->superview(), nullptr);
  elapse(ServiceActionPopView::kSlideSeconds + 0.05);
  EXPECT_EQ(first->superview(), nullptr);
  EXPECT_FALSE(app.isIgnoringInteractionEvents());
  pop.closePopView();
  EXPECT_TRUE(pop.isShow());  // still sliding away
  elapse(ServiceActionPopView::kSlideSeconds + 0.05);
  EXPECT_FALSE(pop.isShow());
  EXPECT_EQ(tapped, -1);
  pop.showInView = nullptr;
  pop.belowView = nullptr;
}

}  // namespace
