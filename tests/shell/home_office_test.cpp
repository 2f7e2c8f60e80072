// The office tab shell after a portal login: the office home's modules with
// their count badges, the approvals and notices with the counts in their
// headers, a notice read from the home, and switching tabs.
#include <algorithm>
#include <set>

#include "NetWorks/server_info.h"
#include "Utils/language_tools.h"
#include "Utils/string_helpers.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/image_view.h"
#include "platform/ui/screen.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/window.h"
#include "shell/app_delegate.h"
#include "shell/home_office_view_controller.h"
#include "shell/hud.h"
#include "shell/login_view_controller.h"
#include "shell/module_button.h"
#include "shell/placeholder_page.h"
#include "shell/oa_notice_list_cell.h"
#include "shell/office_oa_aprove_list_cell.h"
#include "shell/oa_notice_view_controller.h"
#include "shell/page_registry.h"
#include "shell/qz_view_controller.h"
#include "shell/office_tab_view_controller.h"
#include "shell/sdk_navigation_controller.h"
#include "support/settling_clock.h"
#include "shell_test_support.h"

namespace {

// A tab's root page that counts the notification opens it is told of.
class NotifiedPage : public QZViewController {
 public:
  using QZViewController::QZViewController;
  void viewOpenByNotification() override { ++opens; }
  static inline int opens = 0;
};

class OfficeHome : public shelltest::SettingsHostFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    startPortal();
    AppDelegate app;
    app.mappingOAControllers();
    showSettingsHost();
  }
  void TearDown() override {
    QZOfficeTabViewController::setImTabFactory(nullptr);
    AppDelegate app;
    app.mappingOAControllers();  // the stand-in pages again
    window_->setRootViewController(nullptr);
    ShellFixture::TearDown();
  }
  void logIn() {
    std::optional<bool> result;
    LoginManager::sharedInstance().checkUserLoginNeedAutoOpenLoginComplete(*host_, true,
                                                                           [&](bool ok) { result = ok; });
    auto* nav = dynamic_cast<SDKNavigationController*>(host_->presentedViewController());
    ASSERT_NE(nav, nullptr);
    auto* form = dynamic_cast<LoginViewController*>(nav->rootViewController());
    ASSERT_NE(form, nullptr);
    form->userNameTextField->setText("10001");
    form->passwordTextField->setText("10001");
    form->loginBtnClick();
    ASSERT_TRUE(pumpUntil([&] { return result.has_value(); }));
    ASSERT_EQ(result, true);
  }
  QZOfficeTabViewController* openShell() {
    host_->openURLWithQuery("vivuruza://QZOfficeTabViewController", std::nullopt);
    return dynamic_cast<QZOfficeTabViewController*>(host_->topViewController());
  }
  static HomeOfficeViewController* home(QZOfficeTabViewController& tabs) {
    auto nav = tabs.childNavigator(0);
    return nav ? dynamic_cast<HomeOfficeViewController*>(nav->rootViewController()) : nullptr;
  }
  // Serves the run loop and moves the manual clock, so that the delayed
  // requests are sent without waiting real time. The clock stands still
  // while a request awaits its answer: however slowly an answer comes, it
  // must not age the cached lists past their freshness while the test waits
  // for it.
  bool pumpClock(const std::function<bool()>& done) {
    for (int i = 0; i < 12500; ++i) {
      platform::RunLoop::main().runUntilIdle();
      if (done()) return true;
      if (QZRestClient::sharedInstance().allApis.empty()) clock_->advance(std::chrono::milliseconds(10));
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  }
  // A person's pull of the list down past its top, and a push past its end.
  static void pullDown(platform::ui::ScrollView& list) {
    list.setContentOffset(list.minimumContentOffset());
    list.beginDragging();
    for (int i = 0; i < 10; ++i) list.dragBy(0, 18);
    list.endDragging();
  }
  static void pushPastTheEnd(platform::ui::ScrollView& list) {
    list.setContentOffset(list.maximumContentOffset());
    platform::RunLoop::main().runUntilIdle();
    list.beginDragging();
    for (int i = 0; i < 10; ++i) list.dragBy(0, -16);
    list.endDragging();
  }
  // At the real time: the lists' cache ages are kept per process.
  testsupport::SettlingClock clock_{std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::system_clock::now().time_since_epoch())
                                         .count()};
};

// A module button shows the placeholder until its icon arrives through the
// image downloader; a second button for the same address is served from
// the downloader's cache, the server asked once.
TEST_F(OfficeHome, AModuleButtonsIconArrivesThroughTheImageDownloader) {
  auto entity = std::make_shared<networks::ManagedObject>();
  entity->values = {{"servicename", "邮件"}, {"iconurl", server_.baseUrl() + "/pictures/icon_mail.png"}, {"urltype", 2}};
  auto button = ModuleButton::buttonWithTypeServiceEntity(1, entity);
  ASSERT_TRUE(button->iconImageView->image);
  EXPECT_EQ(button->iconImageView->image->name, "icon_home_place");
  ASSERT_TRUE(pumpUntil([&] { return button->iconImageView->image->name == "icon_mail.png"; }));
  const auto served = platform::ui::WebImageManager::shared().imageFromMemoryCache(server_.baseUrl() + "/pictures/icon_mail.png");
  ASSERT_TRUE(served);
  EXPECT_EQ(button->iconImageView->image->pixelAt(30, 30), served->pixelAt(30, 30));
  auto again = ModuleButton::buttonWithTypeServiceEntity(1, entity);
  platform::RunLoop::main().runUntilIdle();
  ASSERT_TRUE(again->iconImageView->image);
  EXPECT_EQ(again->iconImageView->image->name, "icon_mail.png");
  size_t asked = 0;
  for (const auto& r : server_.requests()) asked += r.path == "/pictures/icon_mail.png" ? 1 : 0;
  EXPECT_EQ(asked, 1u);
}

TEST_F(OfficeHome, ModulesCarryTheirCountsAndTheHeadersTheOfficeCounts) {
  logIn();
  auto* tabs = openShell();
  ASSERT_NE(tabs, nullptr);
  HomeOfficeViewController* page = home(*tabs);
  ASSERT_NE(page, nullptr);
  // Pulling the table down refreshes the approvals and, a second later, the notices.
  ASSERT_TRUE(pumpClock([&] { return page->serviceListProvider->allDatas.size() == 3; }));
  page->tableView->beginDragging();
  page->tableView->dragBy(0, 180);
  page->tableView->endDragging();
  EXPECT_TRUE(page->refreshView->isRefreshing());
  ASSERT_TRUE(pumpClock([&] {
    return page->serviceListProvider->allDatas.size() == 3 && !page->numberListProvider->listDatas.empty() &&
           !page->oaNoticeDataProvider->allDatas.empty() && !page->oaApproveListProvider->allDatas.empty();
  })) << page->serviceListProvider->allDatas.size() << " " << page->numberListProvider->listDatas.size() << " "
      << page->oaNoticeDataProvider->allDatas.size() << " " << page->oaApproveListProvider->allDatas.size();
  EXPECT_TRUE(pumpClock([&] { return !page->refreshView->isRefreshing(); }));
  std::map<std::string, int> badges;
  for (const auto& v : page->moduleButtonScrollIVew->subviews()) {
    if (auto* b = dynamic_cast<ModuleButton*>(v.get())) badges[b->iconTitleLabel->text] = b->badgeNumber();
  }
  EXPECT_EQ(badges, (std::map<std::string, int>{{"邮件", 2}, {"审批", 1}, {"公告", 1}}));
  EXPECT_EQ(page->headerTitle(0), "审批（1）");
  EXPECT_EQ(page->headerTitle(1), "公告（1）");
  EXPECT_EQ(tabs->items[0]->badgeNumber(), 1);
  // The approvals spinner lives in the navigation bar and is gone once they came.
  ASSERT_TRUE(page->indicatorView);
  ASSERT_NE(page->navigationController(), nullptr);
  EXPECT_EQ(page->indicatorView->superview(), &page->navigationController()->navigationBar());
  EXPECT_TRUE(page->indicatorView->hidden);
  EXPECT_FALSE(page->indicatorView->isAnimating());
  // A header is the band picture, taking touches, with the module and its count.
  {
    auto header = page->tableViewViewForHeaderInSection(*page->tableView, 0);
    auto* band = dynamic_cast<platform::ui::ImageView*>(header.get());
    ASSERT_NE(band, nullptr);
    ASSERT_TRUE(band->image);
    EXPECT_EQ(band->image->name, "bg_homeoffice_headerSection");
    EXPECT_FALSE(band->image->isPlaceholder);
    EXPECT_TRUE(band->userInteractionEnabled);
  }
  // The badge shows on its tab, in the window.
  {
    platform::ui::View* badge = tabs->items[0].get();
    EXPECT_EQ(badge->window(), window_.get());
    EXPECT_TRUE(badge->isVisibleInTree());
    const platform::ui::Rect at = badge->convertRectToView(badge->bounds(), nullptr);
    EXPECT_GE(at.minY(), window_->bounds().height() - 60) << at.minY();
    EXPECT_GT(at.width(), 0);
    // Its red mark is drawn: the badge item is on it and shows.
    ASSERT_FALSE(badge->subviews().empty());
    EXPECT_FALSE(dynamic_cast<AKTabBadgeView*>(badge)->badegView()->consoleDescription().empty());
  }

  // Reading the notice from the home lowers the count; a second read does not
  // (counted from 2, so that the floor at 0 cannot hide a second lowering).
  OfficeDataManager::sharedInstance().setNoticeNumber(2);
  for (int i = 0; i < 2; ++i) {
    page->tableViewDidSelectRowAtIndexPath(*page->tableView, platform::ui::IndexPath{1, 0});
    EXPECT_EQ(OfficeDataManager::sharedInstance().noticeNumber(), 1);
    EXPECT_EQ(page->headerTitle(1), "公告（1）");
    host_->openURLWithQuery("vivuruza://QZOfficeTabViewController", std::nullopt);
  }
}

// Back on the office home after a module was tapped: the counts come again,
// and the list of that module too; the approvals are asked for only when
// they are that module or held no more.
TEST_F(OfficeHome, BackFromATappedModuleItsOwnListAndTheCountsComeAgain) {
  logIn();
  auto* tabs = openShell();
  ASSERT_NE(tabs, nullptr);
  HomeOfficeViewController* page = home(*tabs);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(pumpClock([&] {
    return !page->oaApproveListProvider->allDatas.empty() && !page->oaNoticeDataProvider->allDatas.empty() &&
           QZRestClient::sharedInstance().allApis.empty();
  }));
  OfficeDataManager::sharedInstance().setOaAppCode(std::string("oa"));
  OfficeDataManager::sharedInstance().setNoticeAppCode(std::string("notice"));
  struct Case {
    const char* tapped;
    std::multiset<std::string> asked;
  } cases[] = {{"oa", {"synccount.html", "oaapprovelist.html"}},
               {"notice", {"synccount.html", "oanotice.html"}},
               {"mail", {"synccount.html"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tapped);
    server_.clearRecords();
    page->didTapButtonAppCode = c.tapped;
    page->viewWillAppear(false);
    ASSERT_TRUE(pumpClock([] { return QZRestClient::sharedInstance().allApis.empty(); }));
    std::multiset<std::string> asked;
    for (const auto& r : server_.requests()) {
      const std::string name = r.path.substr(r.path.rfind('/') + 1);
      if (name == "synccount.html" || name == "oaapprovelist.html" || name == "oanotice.html") asked.insert(name);
    }
    EXPECT_EQ(asked, c.asked);
    EXPECT_TRUE(page->didTapButtonAppCode.empty());
  }
}

// A switch of the user asks for everything again: the approvals and the
// services at once, the counts half a second later, the notices after one
// second and the services once more after two.
TEST_F(OfficeHome, ASwitchOfTheUserAsksForEveryListAgain) {
  logIn();
  auto* tabs = openShell();
  ASSERT_NE(tabs, nullptr);
  HomeOfficeViewController* page = home(*tabs);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(pumpClock([&] {
    return !page->oaNoticeDataProvider->allDatas.empty() && QZRestClient::sharedInstance().allApis.empty();
  }));
  server_.clearRecords();
  const platform::Clock::TimePoint start = clock_->now();
  page->switchUserAccount();
  // Each request with the time on the manual clock at which it went out
  // (the clock stands still while one awaits its answer, so it is seen at
  // the time it was sent), rounded down to the tenth of a second.
  const std::multiset<std::pair<std::string, int64_t>> expected = {
      {"oaapprovelist.html", 0}, {"list.html", 0}, {"synccount.html", 500}, {"oanotice.html", 1000}, {"list.html", 2000}};
  std::multiset<std::pair<std::string, int64_t>> asked;
  size_t looked = 0;
  auto collect = [&] {
    const auto records = server_.requests();
    const int64_t at =
        std::chrono::duration_cast<std::chrono::milliseconds>(clock_->now() - start).count() / 100 * 100;
    for (; looked < records.size(); ++looked) {
      const std::string& path = records[looked].path;
      const std::string name = path.substr(path.rfind('/') + 1);
      if (name == "oaapprovelist.html" || name == "list.html" || name == "synccount.html" || name == "oanotice.html") {
        asked.insert({name, at});
      }
    }
    return asked.size() >= expected.size();
  };
  ASSERT_TRUE(pumpClock(collect));
  EXPECT_EQ(asked, expected);
}

TEST_F(OfficeHome, ApprovalAndNoticeRowsShowTheirOwnFactsAndTheirPlaceInTheList) {
  auto row = [](nlohmann::json values) {
    auto r = std::make_shared<networks::ManagedObject>();
    r->values = std::move(values);
    return r;
  };
  const auto approval = row({{"title", "报销单"}, {"initiator", "李四"}, {"allowmobile", "0"}, {"isread", 0},
                             {"datetime", 1767225600.0}});
  auto cell = OfficeOAAproveListCell::loadFromXib();
  cell->setOaApproveEntity(approval);
  EXPECT_EQ(cell->titleLabel->text, "报销单");
  EXPECT_EQ(cell->initorLabel->text, "李四");
  EXPECT_FALSE(cell->initorLabel->hidden);
  EXPECT_FALSE(cell->labelAllowMobile->hidden);  // not on the phone
  EXPECT_EQ(cell->isReadApproveImageView->image->name, "cell_office_unread");
  EXPECT_EQ(cell->titleLabel->textColor, (platform::ui::Color::rgb255(0x3a, 0x40, 0x4a)));
  cell->setIsRead(1);
  EXPECT_EQ(cell->isReadApproveImageView->image->name, "cell_office_read");
  EXPECT_EQ(cell->titleLabel->textColor, (platform::ui::Color::rgb255(0x76, 0x79, 0x7f)));
  // A notice on the same cell: no initiator and no mark.
  cell->setOaNoticeEntity(row({{"title", "放假通知"}, {"isread", 1}}));
  EXPECT_TRUE(cell->initorLabel->hidden);
  EXPECT_TRUE(cell->labelAllowMobile->hidden);
  EXPECT_EQ(cell->isRead(), 1);
  cell->setOaApproveEntity(row({{"title", "请假"}, {"allowmobile", "1"}}));
  EXPECT_TRUE(cell->labelAllowMobile->hidden);

  logIn();
  auto* tabs = openShell();
  ASSERT_NE(tabs, nullptr);
  HomeOfficeViewController* page = home(*tabs);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(pumpClock([&] { return QZRestClient::sharedInstance().allApis.empty(); }));
  // The place follows all the rows held (here 4), though three are shown.
  struct Case {
    size_t rows;
    int row;
    int32_t type;
    bool separatorHidden;
  } cases[] = {{1, 0, OfficeOAAproveListCell::kOnly, true},   {4, 0, OfficeOAAproveListCell::kFirst, false},
               {4, 1, OfficeOAAproveListCell::kMiddle, false}, {4, 2, OfficeOAAproveListCell::kMiddle, false},
               {2, 1, OfficeOAAproveListCell::kLast, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + "/" + std::to_string(c.row));
    page->oaApproveListProvider->allDatas.assign(c.rows, approval);
    auto shown = std::dynamic_pointer_cast<OfficeOAAproveListCell>(
        page->tableViewCellForRowAtIndexPath(*page->tableView, platform::ui::IndexPath{0, c.row}));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->cellVerticalType, c.type);
    EXPECT_EQ(shown->lineTopImageView->hidden, !(c.type == 0 || c.type == 2));
    EXPECT_EQ(shown->lineBottomImageView->hidden, !(c.type == 1 || c.type == 2));
    EXPECT_EQ(shown->separatorImageView->hidden, c.separatorHidden);
    EXPECT_FALSE(shown->labelAllowMobile->hidden);
  }
  EXPECT_EQ(page->tableViewNumberOfRowsInSection(*page->tableView, 0), 2);
}

TEST_F(OfficeHome, FiveModulesSpreadOverTheWiderPhonesAndMoreScroll) {
  auto page = std::make_shared<HomeOfficeViewController>("vivuruza://HomeOfficeViewController", std::nullopt);
  page->view();
  auto services = [](int n) {
    std::vector<networks::ObjectPtr> rows;
    for (int i = 0; i < n; ++i) {
      auto r = std::make_shared<networks::ManagedObject>();
      r->values = {{"servicename", "服务" + std::to_string(i)}, {"appcode", "a" + std::to_string(i)}, {"count", i}};
      rows.push_back(r);
    }
    return rows;
  };
  struct Case {
    const char* model;
    double width, height;
    int services;
    std::vector<double> xs;
    double contentWidth;
  } cases[] = {
      {"iPhone", 375, 667, 5, {10, 82.5, 155, 227.5, 300}, 325},
      {"iPhone", 414, 736, 5, {10, 92.25, 174.5, 256.75, 339}, 325},
      {"iPhone", 320, 568, 5, {0, 65, 130, 195, 260}, 325},
      {"iPhone", 375, 667, 6, {0, 65, 130, 195, 260, 325}, 390},
      {"iPhone", 375, 667, 4, {0, 65, 130, 195}, 260},
      {"iPad", 414, 736, 5, {0, 65, 130, 195, 260}, 325},
  };
  const std::string model = platform::ui::Device::current().model;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " " + std::to_string(c.height) + " " + std::to_string(c.services));
    platform::ui::Device::current().model = c.model;
    page->view()->setFrame(platform::ui::Rect(0, 0, c.width, c.height));
    page->loadModuleButtonsWithData(services(c.services));
    std::vector<double> xs;
    for (const auto& v : page->moduleButtonScrollIVew->subviews()) {
      if (auto* b = dynamic_cast<ModuleButton*>(v.get())) {
        xs.push_back(b->frame().minX());
        EXPECT_EQ(b->tag, 1000 + static_cast<int>(xs.size()) - 1);
        EXPECT_EQ(b->frame().size.width, 65);
        EXPECT_EQ(b->frame().size.height, 80);
        EXPECT_TRUE(b->iconTitleLabel->clipsToBounds);  // a long wrapped title stays inside its label
      }
    }
    EXPECT_EQ(xs, c.xs);
    EXPECT_EQ(page->moduleButtonScrollIVew->contentSize().width, c.contentWidth);
  }
  platform::ui::Device::current().model = model;
  // An empty answer keeps the buttons there are.
  page->loadModuleButtonsWithData({});
  EXPECT_EQ(std::count_if(page->moduleButtonScrollIVew->subviews().begin(),
                          page->moduleButtonScrollIVew->subviews().end(),
                          [](const auto& v) { return dynamic_cast<ModuleButton*>(v.get()) != nullptr; }),
            5);
}

TEST_F(OfficeHome, RowsGrowForATitleOfTwoLinesOrMoreAndShowTwoLinesAtMost) {
  auto page = std::make_shared<HomeOfficeViewController>("vivuruza://HomeOfficeViewController", std::nullopt);
  page->view();
  auto row = [](const std::string& title) {
    auto r = std::make_shared<networks::ManagedObject>();
    r->values = {{"title", title}, {"allowmobile", "1"}, {"isread", 0}};
    return r;
  };
  auto repeat = [](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "报";
    return s;
  };
  struct Case {
    std::string title;
    double rowHeight;
  } cases[] = {{"请假", 65}, {"", 65}, {repeat(20), 83}, {repeat(80), 83}};
  std::vector<double> titleHeights;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title.size());
    page->oaApproveListProvider->allDatas.assign(1, row(c.title));
    page->oaNoticeDataProvider->allDatas.assign(1, row(c.title));
    for (int section : {0, 1}) {
      EXPECT_EQ(page->tableViewHeightForRowAtIndexPath(*page->tableView, platform::ui::IndexPath{section, 0}),
                c.rowHeight);
    }
    auto cell = std::dynamic_pointer_cast<OfficeOAAproveListCell>(
        page->tableViewCellForRowAtIndexPath(*page->tableView, platform::ui::IndexPath{0, 0}));
    ASSERT_NE(cell, nullptr);
    cell->setFrame(platform::ui::Rect(0, 0, 320, c.rowHeight));
    cell->layoutSubviews();
    titleHeights.push_back(cell->titleLabel->frame().size.height);
  }
  // Two lines and eighty characters take the same two lines, more than one.
  EXPECT_GT(titleHeights[2], titleHeights[0]);
  EXPECT_EQ(titleHeights[3], titleHeights[2]);
}

TEST_F(OfficeHome, AnApprovalOpensOnlyWhenItMayBeHandledOnThePhone) {
  logIn();
  auto* tabs = openShell();
  ASSERT_NE(tabs, nullptr);
  HomeOfficeViewController* page = home(*tabs);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(pumpClock([&] { return QZRestClient::sharedInstance().allApis.empty(); }));
  auto nav = tabs->childNavigator(0);
  ASSERT_NE(nav, nullptr);
  struct Case {
    nlohmann::json allowmobile;
    bool alert, opens;
  } cases[] = {{"0", true, false}, {"1", false, true}, {" 1", false, true},
               {"2", false, false}, {"", true, false}, {nullptr, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.allowmobile.dump());
    nav->popToRootViewControllerAnimated(false);
    platform::ui::ModalPanel::dismissAllWithoutCalls();
    auto approval = std::make_shared<networks::ManagedObject>();
    approval->values = {{"title", "报销单"}, {"url", "vivuruza://SettingViewController"}, {"isread", 1}};
    if (!c.allowmobile.is_null()) approval->values["allowmobile"] = c.allowmobile;
    page->oaApproveListProvider->allDatas.assign(1, approval);
    page->isNeedRefreshOAData = false;
    page->tableViewDidSelectRowAtIndexPath(*page->tableView, platform::ui::IndexPath{0, 0});
    platform::RunLoop::main().runUntilIdle();
    auto* alert = dynamic_cast<platform::ui::AlertView*>(platform::ui::ModalPanel::frontPanel().get());
    EXPECT_EQ(alert != nullptr, c.alert);
    if (alert) {
      EXPECT_EQ(alert->title, "");
      EXPECT_EQ(alert->message, "该流程暂不支持移动审批，请到PC端进行处理。");
      EXPECT_EQ(alert->buttonTitles(), std::vector<std::string>({"确定"}));
      EXPECT_EQ(alert->tag, HomeOfficeViewController::kApprovalAlertTag);
    }
    EXPECT_EQ(nav->topViewController() != nav->rootViewController(), c.opens);
    EXPECT_TRUE(page->isNeedRefreshOAData);  // whatever happened, the approvals refresh on return
  }
  platform::ui::ModalPanel::dismissAllWithoutCalls();
  nav->popToRootViewControllerAnimated(false);
}

// The approval that the phone cannot handle is explained in the chosen
// language; a failure's fallback text too.
TEST_F(OfficeHome, ThePagesTextsComeFromTheChosenLanguagesTable) {
  auto page = std::make_shared<HomeOfficeViewController>("vivuruza://HomeOfficeViewController", std::nullopt);
  page->view();
  struct Case {
    const char* language;
    const char* message;
    const char* ok;
    const char* failed;
  } cases[] = {{"zh-Hans", "该流程暂不支持移动审批，请到PC端进行处理。", "确定", "数据请求失败"},
               {"en", "This process cannot be approved on the phone. Please handle it on a PC.", "OK",
                "The request failed"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    YCLanguageTools::shareInstance().setLanguageBundle(std::string(ORVIX_RESOURCES_DIR) + "/" + c.language +
                                                       ".lproj");
    YCLanguageTools::shareInstance().setCurrentLanguage(std::string(c.language));
    auto approval = std::make_shared<networks::ManagedObject>();
    approval->values = {{"title", "报销单"}, {"allowmobile", "0"}, {"isread", 1}};
    page->oaApproveListProvider->allDatas.assign(1, approval);
    page->tableViewDidSelectRowAtIndexPath(*page->tableView, platform::ui::IndexPath{0, 0});
    auto* alert = dynamic_cast<platform::ui::AlertView*>(platform::ui::ModalPanel::frontPanel().get());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message, c.message);
    EXPECT_EQ(alert->buttonTitles(), std::vector<std::string>{c.ok});
    platform::ui::ModalPanel::dismissAllWithoutCalls();
    shell::Hud::clearShownWarnings();
    page->oaNoticeDataProvider->dic = nlohmann::json::object();
    page->netRequestFailed(page->oaNoticeDataProvider.get());
    ASSERT_FALSE(shell::Hud::shownWarnings().empty());
    EXPECT_EQ(shell::Hud::shownWarnings().back(), c.failed);
    // The notices screen says it in the same language.
    auto notices = std::make_shared<OaNoticeViewController>("vivuruza://OaNoticeViewController", std::nullopt);
    notices->view();
    shell::Hud::clearShownWarnings();
    page->oaNoticeDataProvider->dic = nlohmann::json::object();
    notices->netRequestFailed(page->oaNoticeDataProvider.get());
    ASSERT_FALSE(shell::Hud::shownWarnings().empty());
    EXPECT_EQ(shell::Hud::shownWarnings().back(), c.failed);
  }
  YCLanguageTools::shareInstance().setLanguageBundle(std::nullopt);
  YCLanguageTools::shareInstance().setCurrentLanguage(std::nullopt);
}

TEST_F(OfficeHome, TabsSwitchAndAMissingImTabKeepsItsStandIn) {
  int asked = 0;
  QZOfficeTabViewController::setImTabFactory([&](int) -> std::shared_ptr<platform::ui::ViewController> {
    ++asked;
    return nullptr;
  });
  logIn();
  auto* tabs = openShell();
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(asked, 2);
  ASSERT_EQ(tabs->numberOfChildren(), 5);
  ASSERT_EQ(tabs->tabBar->viewControllers().size(), 5u);
  struct Case {
    int index;
    int expected;
  };
  // The titles under the tab icons, in tab order, and which one is drawn
  // in the selected colour.
  auto titles = [&] {
    std::vector<std::string> texts;
    int selected = -1;
    for (const auto& v : tabs->tabBar->tabButtonsContainerView->subviews()) {
      for (const auto& sub : v->subviews()) {
        auto* label = dynamic_cast<platform::ui::Label*>(sub.get());
        if (!label || label->hidden || label->text.empty()) continue;
        if (label->textColor == platform::ui::Color::rgb255(21, 43, 108)) selected = static_cast<int>(texts.size());
        texts.push_back(label->text);
      }
    }
    return std::make_pair(texts, selected);
  };
  const std::vector<std::string> expectedTitles = {"首页", "Quendal", "通讯录", "服务", "我"};
  EXPECT_EQ(titles(), std::make_pair(expectedTitles, 0));
  // The bar's own colour under its picture; the shell shows no back button of its own.
  EXPECT_EQ(tabs->tabBar->barBackgroundColor, platform::ui::Color::rgb255(243, 246, 243));
  EXPECT_TRUE(tabs->navigationItem().hidesBackButton);
  for (Case c : {Case{2, 2}, Case{4, 4}, Case{0, 0}, Case{7, 7}}) {
    tabs->showViewControllerWithIndex(c.index);
    EXPECT_EQ(tabs->selectedIndex(), c.expected);
    if (c.index < 5) {
      EXPECT_EQ(tabs->tabBar->selectedIndex(), static_cast<uint32_t>(c.index));
      EXPECT_EQ(titles(), std::make_pair(expectedTitles, c.index));
    }
  }
  // The IM unread total on tab 1, read as an integer; a notice without it
  // clears the badge.
  struct Unread {
    nlohmann::json info;
    int badge;
  };
  for (const Unread& u : {Unread{{{"im_unread", 7}}, 7}, Unread{{{"im_unread", 4.0}}, 4}, Unread{{{"im_unread", "12"}}, 12},
                          Unread{nlohmann::json::object(), 0}}) {
    platform::NotificationCenter::defaultCenter().post("com_tormi_orvix_im_unread", {}, u.info);
    EXPECT_EQ(tabs->items[1]->badgeNumber(), u.badge) << u.info.dump();
  }
  // The status item carries the status label, which reads the IM's state.
  auto item = tabs->statusItem();
  ASSERT_TRUE(item);
  EXPECT_EQ(item->customView, tabs->statuslab);
  EXPECT_EQ(tabs->statuslab->frame().size, (platform::ui::Size{80, 30}));
  tabs->changeConnStatus();
  EXPECT_EQ(tabs->statuslab->text, shell::ImEntry::current().getTips());
  EXPECT_FALSE(tabs->statuslab->text.empty());
}

// A language change re-titles the five tabs at once, under their icons and
// on their items; the badges show a dot on the dot tabs and a number, "99+"
// past 99, on the number tabs, and nothing at 0.
TEST_F(OfficeHome, TabsFollowTheLanguageAndShowTheirBadgesByStyle) {
  QZOfficeTabViewController::setImTabFactory([](int) { return nullptr; });
  logIn();
  auto* tabs = openShell();
  ASSERT_NE(tabs, nullptr);
  auto underIcons = [&] {
    std::vector<std::string> texts;
    for (const auto& v : tabs->tabBar->tabButtonsContainerView->subviews()) {
      for (const auto& sub : v->subviews()) {
        auto* label = dynamic_cast<platform::ui::Label*>(sub.get());
        if (label && !label->hidden && !label->text.empty()) texts.push_back(label->text);
      }
    }
    return texts;
  };
  auto& languages = YCLanguageTools::shareInstance();
  const std::optional<std::string> before = languages.currentLanguage();
  const std::optional<std::string> beforeBundle = languages.languageBundle();
  struct Language {
    std::optional<std::string> code;
    std::vector<std::string> titles;
  };
  for (const Language& l : {Language{"en", {"Home", "Quendal", "Contacts", "Service", "Me"}},
                            Language{"zh-Hans", {"首页", "Quendal", "通讯录", "服务", "我"}}}) {
    languages.saveDefineUserLanguage(l.code);  // as the language page does
    platform::NotificationCenter::defaultCenter().post("NN_ChangeAppLanguage");
    EXPECT_EQ(underIcons(), l.titles) << l.code.value_or("");
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(tabs->childNavigator(i)->tabBarItem().title, l.titles[static_cast<size_t>(i)]) << i;
    }
  }
  languages.setLanguageBundle(beforeBundle);
  languages.setCurrentLanguage(before);

  struct Badge {
    int index;
    int32_t number;
    std::string shown;
  };
  for (const Badge& b : {Badge{1, 100, "99+"}, Badge{1, 99, "99"}, Badge{1, 0, ""}, Badge{0, 4, "•"},
                         Badge{2, 1, "•"}, Badge{3, 250, "•"}, Badge{3, 0, ""}, Badge{4, 7, "7"}}) {
    tabs->setBadgeNumberAtTabbarIndex(b.number, b.index);
    EXPECT_EQ(tabs->items[static_cast<size_t>(b.index)]->badgeNumber(), b.number) << b.index;
    EXPECT_EQ(tabs->childNavigator(b.index)->tabBarItem().badgeValue, b.shown) << b.index << " " << b.number;
  }
}

TEST_F(OfficeHome, ANotificationOpenedTabTellsItsRootPageHalfASecondLater) {
  QZOfficeTabViewController::setImTabFactory([](int) { return nullptr; });
  shell::registerPageClass("OfficeMeViewController", shell::pageClassOf<NotifiedPage>());
  logIn();
  auto* tabs = openShell();
  ASSERT_NE(tabs, nullptr);
  // The flag is read as a boolean value: a number or a text counts as well.
  struct Case {
    nlohmann::json params;
    int opens;
  } cases[] = {{{{"isfromnotification", true}}, 1},  {{{"isfromnotification", 1}}, 1},
               {{{"isfromnotification", "1"}}, 1},   {{{"isfromnotification", "YES"}}, 1},
               {{{"isfromnotification", false}}, 0}, {{{"isfromnotification", 0}}, 0},
               {{{"isfromnotification", "NO"}}, 0},  {nlohmann::json::object(), 0}};
  for (const Case& c : cases) {
    NotifiedPage::opens = 0;
    tabs->showViewControllerWithIndexParams(4, c.params);
    EXPECT_EQ(tabs->selectedIndex(), 4);
    clock_->advance(std::chrono::milliseconds(499));
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(NotifiedPage::opens, 0) << c.params.dump();
    clock_->advance(std::chrono::milliseconds(1));
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(NotifiedPage::opens, c.opens) << c.params.dump();
  }
}

TEST_F(OfficeHome, ATabRecordsItsPageOnceAndTheConversationTabAtEveryTap) {
  QZOfficeTabViewController::setImTabFactory([](int) { return nullptr; });
  logIn();
  auto* tabs = openShell();
  ASSERT_NE(tabs, nullptr);
  // The page views of one model sent since the last call.
  auto viewsOf = [&](const std::string& model) {
    pumpUntil([] { return QZRestClient::sharedInstance().allApis.empty(); }, 3000);
    int n = 0;
    for (const auto& r : server_.requests()) {
      auto it = r.params.find("model");
      if (r.path.find("addLog.html") != std::string::npos && it != r.params.end() && it->second == model) ++n;
    }
    server_.clearRecords();
    return n;
  };
  tabs->showViewControllerWithIndex(4);
  EXPECT_GE(viewsOf("我的"), 1);
  const std::string title = tabs->title();
  tabs->showViewControllerWithIndex(4);  // already on show
  EXPECT_EQ(viewsOf("我的"), 0);
  EXPECT_EQ(tabs->title(), title);
  tabs->showViewControllerWithIndex(0);
  tabs->showViewControllerWithIndex(4);
  EXPECT_EQ(viewsOf("我的"), 1);

  tabs->showViewControllerWithIndex(1);
  EXPECT_EQ(viewsOf("Quendal"), 1);
  tabs->tabBar->setSelectedIndexAnimated(1, true);  // the user taps the tab on show
  EXPECT_EQ(viewsOf("Quendal"), 1);
  tabs->tabBar->setSelectedIndexAnimated(2, false);
  EXPECT_EQ(viewsOf("通讯录"), 1);
  EXPECT_EQ(tabs->selectedIndex(), 2);
  // The IM's storage warning marks the cache for the settings page.
  platform::NotificationCenter::defaultCenter().post("com_tormi_orvix_im_storewarm");
  EXPECT_EQ(OAGlobalManager::sharedInstance().getNSUserDefaultsValueForKey("cacheAlert"), nlohmann::json("YES"));
}

TEST_F(OfficeHome, TheTabBarSlidesAwayAndBackOnceEach) {
  QZOfficeTabViewController::setImTabFactory([](int) { return nullptr; });
  logIn();
  auto* tabs = openShell();
  ASSERT_NE(tabs, nullptr);
  int closed = 0, opened = 0;
  tabs->closeTabBarAnimateCompletion(true, [&] { ++closed; });
  EXPECT_FALSE(tabs->isShowTabBar);
  EXPECT_FALSE(tabs->tabBar->isTabBarShown());
  clock_->advance(std::chrono::milliseconds(200));
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(closed, 0) << "the slide takes 0.3 s";
  clock_->advance(std::chrono::milliseconds(150));
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(closed, 1);
  tabs->closeTabBarAnimateCompletion(false, [&] { ++closed; });  // already hidden: nothing
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(closed, 1);
  tabs->openTabBarAnimateCompletion(false, [&] { ++opened; });
  EXPECT_TRUE(tabs->isShowTabBar);
  EXPECT_TRUE(tabs->tabBar->isTabBarShown());
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(opened, 1);
  tabs->openTabBarAnimateCompletion(false, [&] { ++opened; });
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(opened, 1);
}

TEST_F(OfficeHome, NoticesScreenMarksANoticeReadOnceAndRequestsEachSegment) {
  logIn();
  host_->openURLWithQuery("vivuruza://OaNoticeViewController", nlohmann::json{{"model", "公告"}, {"appcode", "notice"}});
  auto* page = dynamic_cast<OaNoticeViewController*>(host_->topViewController());
  ASSERT_NE(page, nullptr);
  page->providerOfType(1)->refresh();
  ASSERT_TRUE(pumpClock([&] { return page->tableView->numberOfRowsInSection(0) == 1; }));
  OfficeDataManager::sharedInstance().setNoticeNumber(2);
  auto cell = std::dynamic_pointer_cast<OaNoticeListCell>(page->tableView->cellForRowAtIndexPath({0, 0}));
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->titleLabel->text, "放假通知");
  EXPECT_FALSE(cell->isReadImageView->hidden);
  for (int i = 0; i < 2; ++i) {
    page->tableViewDidSelectRowAtIndexPath(*page->tableView, {0, 0});
    EXPECT_TRUE(cell->isReadImageView->hidden);
    EXPECT_EQ(OfficeDataManager::sharedInstance().noticeNumber(), 1);  // lowered once
    host_->popToViewController(page, false);
  }
  // Each segment asks for its own notice type, also when it was loaded before.
  // The opening load may still be on its way: let it land before counting.
  ASSERT_TRUE(pumpClock([&] { return QZRestClient::sharedInstance().allApis.empty(); }));
  server_.clearRecords();
  for (int index : {1, 2, 0}) {
    page->segmentContorller->buttonAtIndex(index)->sendActionsForControlEvents(platform::ui::kTouchUpInside);
    EXPECT_EQ(page->selectNoticetype, index + 1);
  }
  ASSERT_TRUE(pumpClock([&] { return QZRestClient::sharedInstance().allApis.empty(); }));
  std::vector<std::string> types;
  for (const auto& r : server_.requests()) {
    if (r.path.find("oanotice.html") == std::string::npos) continue;
    auto t = r.params.find("type");
    types.push_back(t == r.params.end() ? "?" : t->second);
  }
  // Two requests run at once, so their order of arrival is free.
  std::sort(types.begin(), types.end());
  EXPECT_EQ(types, (std::vector<std::string>{"2", "3"}));  // the group's list is fresh
}

TEST_F(OfficeHome, NoticesScreenShowsItsProgressAndAskAgainFromTheEmptyList) {
  logIn();
  host_->openURLWithQuery("vivuruza://OaNoticeViewController", nlohmann::json{{"model", "公告"}, {"appcode", "notice"}});
  auto* page = dynamic_cast<OaNoticeViewController*>(host_->topViewController());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->providerOfType(1), page->noticeGroupDataProvider.get());
  EXPECT_EQ(page->segmentContorller->borderWidth, 1);
  EXPECT_EQ(page->segmentContorller->borderColor, (platform::ui::Color{0.872, 0.872, 0.872, 1}));
  ASSERT_TRUE(page->progress->isShown());  // the group's list is on its way
  ASSERT_TRUE(pumpClock([&] { return !page->progress->isShown(); }));

  // A refused answer without a message: the warning, and the overlay goes.
  server_.setBehavior("oanotice.html",
                      portalserver::Behavior::make(portalserver::Behavior::Kind::Json, {{"status", 1}, {"msg", ""}}));
  shell::Hud::clearShownWarnings();
  page->segmentContorller->buttonAtIndex(2)->sendActionsForControlEvents(platform::ui::kTouchUpInside);
  EXPECT_TRUE(page->progress->isShown());
  ASSERT_TRUE(pumpClock([&] { return !shell::Hud::shownWarnings().empty(); }));
  EXPECT_EQ(shell::Hud::shownWarnings().back(), "数据请求失败");
  EXPECT_FALSE(page->progress->isShown());
  ASSERT_NE(page->noticeCultureProvider, nullptr);
  EXPECT_EQ(page->noticeBusinessProvider, nullptr);  // never asked for

  // A tap on the empty list asks again for the segment on show.
  ASSERT_TRUE(pumpClock([&] { return QZRestClient::sharedInstance().allApis.empty(); }));
  server_.clearRecords();
  ASSERT_TRUE(page->emptyView()->tapBlock);
  page->emptyView()->tapBlock();
  ASSERT_TRUE(pumpClock([&] { return QZRestClient::sharedInstance().allApis.empty(); }));
  std::vector<std::string> types;
  for (const auto& r : server_.requests()) {
    if (r.path.find("oanotice.html") == std::string::npos) continue;
    auto t = r.params.find("type");
    types.push_back(t == r.params.end() ? "?" : t->second);
  }
  EXPECT_EQ(types, std::vector<std::string>{"3"});
}

// The notices list: a pull asks for its first page again and says the
// newest are loaded; a push past the end asks for the next page, and once
// a page brings nothing the control says there is no more.
TEST_F(OfficeHome, NoticesAreRefreshedByAPullAndTheNextPageComesPastTheEnd) {
  auto notice = [](const std::string& id) {
    return nlohmann::json{{"id", id}, {"docsubject", "通知" + id}, {"datetime", 1767225600000}, {"isread", 1}, {"source", "办公室"}};
  };
  nlohmann::json ten = nlohmann::json::array();
  for (int i = 0; i < 10; ++i) ten.push_back(notice("n" + std::to_string(i)));
  auto answer = [](nlohmann::json list) {
    return nlohmann::json{{"status", 0}, {"msg", "ok"}, {"count", 0}, {"appcode", "notice"}, {"data", std::move(list)}};
  };
  server_.setFixture("oanotice.html",
                     {{"$pages",
                       {{"param", "start"},
                        {"answers", {{"1", answer(ten)}, {"2", answer(nlohmann::json::array({notice("m")}))}}},
                        {"default", answer(nlohmann::json::array())}}}});
  logIn();
  host_->openURLWithQuery("vivuruza://OaNoticeViewController", nlohmann::json{{"model", "公告"}, {"appcode", "notice"}});
  auto* page = dynamic_cast<OaNoticeViewController*>(host_->topViewController());
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->refreshView);
  ASSERT_TRUE(pumpClock([&] {
    return page->tableView->numberOfRowsInSection(0) == 10 && QZRestClient::sharedInstance().allApis.empty() &&
           !page->refreshView->isRefreshing();
  })) << page->tableView->numberOfRowsInSection(0) << " " << page->selectNoticetype;
  server_.clearRecords();
  auto starts = [&] {
    std::vector<std::string> out;
    for (const auto& r : server_.requests()) {
      if (r.path.find("oanotice.html") == std::string::npos) continue;
      auto start = r.params.find("start");
      out.push_back(start == r.params.end() ? "?" : start->second);
    }
    return out;
  };
  pullDown(*page->tableView);
  EXPECT_TRUE(page->refreshView->isRefreshing());
  ASSERT_TRUE(pumpClock([&] { return !page->refreshView->isRefreshing() && QZRestClient::sharedInstance().allApis.empty(); }));
  EXPECT_EQ(starts(), std::vector<std::string>{"1"});
  EXPECT_EQ(page->refreshView->refreshRemind().text, "已经加载最新数据！");

  pushPastTheEnd(*page->tableView);
  ASSERT_TRUE(pumpClock([&] {
    return page->tableView->numberOfRowsInSection(0) == 11 && QZRestClient::sharedInstance().allApis.empty() &&
           !page->refreshView->isLoadingMore();
  }));
  EXPECT_EQ(starts(), (std::vector<std::string>{"1", "2"}));
  pushPastTheEnd(*page->tableView);
  ASSERT_TRUE(pumpClock([&] { return starts().size() == 3 && QZRestClient::sharedInstance().allApis.empty(); }));
  EXPECT_EQ(starts().back(), "3");
  ASSERT_TRUE(pumpClock([&] { return page->refreshView->loadMoreRemind().text == "没有更多数据"; }))
      << page->refreshView->loadMoreRemind().text;
  EXPECT_EQ(page->tableView->numberOfRowsInSection(0), 11);
}

// On the two home pages a module's own name is the opened page's "model",
// never the home's; the service keys of other pages stay out, the home's
// "fAppcode" and the module's code go in. A page whose class derives from
// a home page counts as one.
TEST_F(OfficeHome, AModuleOpenedFromAHomeIsNamedByItself) {
  auto module = [](nlohmann::json values) {
    auto row = std::make_shared<networks::ManagedObject>();
    row->entity = "ServiceListEntity";
    row->values = std::move(values);
    return row;
  };
  const nlohmann::json service = {{"servicename", "公告"}, {"appcode", "notice"}, {"iconurl", "http://127.0.0.1:9/i.png"},
                                  {"briefIntro", "简介"}, {"welcomeMsg", "欢迎"}};
  struct Case {
    nlohmann::json homeQuery;
    int urltype;
    std::string url;
    std::string fAppcode;  // "" for none
  };
  for (const Case& c : {Case{{{"model", "办公"}, {"fAppcode", "F"}}, 1, "zozazez://notice?type=2", "F"},
                        Case{{{"model", "办公"}}, 1, "zozazez://notice?type=2", ""},
                        Case{{{"model", "办公"}, {"fAppcode", "F"}}, 2, "vivuruza://OaNoticeViewController", "F"}}) {
    SCOPED_TRACE(c.urltype);
    host_->openURLWithQuery("vivuruza://HomeOfficeViewController", c.homeQuery);
    auto* office = dynamic_cast<QZViewController*>(host_->topViewController());
    ASSERT_NE(office, nullptr);
    ASSERT_TRUE(shell::isPageOfClass(*office, "HomeOfficeViewController"));
    nlohmann::json values = service;
    values["urltype"] = c.urltype;
    values["url"] = c.url;
    shell::didSelectedModuleButton(*office, module(values));
    auto* opened = dynamic_cast<SDKViewController*>(host_->topViewController());
    ASSERT_NE(opened, nullptr);
    ASSERT_NE(opened, office);
    EXPECT_TRUE(shell::isPageOfClass(*opened, "OaNoticeViewController"));
    EXPECT_EQ(opened->queryText("model"), "公告");
    EXPECT_EQ(opened->queryText("appcode"), "notice");
    EXPECT_EQ(opened->queryText("fAppcode"), c.fAppcode);
    ASSERT_TRUE(opened->query() && opened->query()->is_object());
    for (const char* key : {"service", "serviceResId", "title", "ServiceIconUrl", "ServiceDescription",
                            "ServiceWelcomeMsg"}) {
      EXPECT_FALSE(opened->query()->contains(key)) << key;
    }
    EXPECT_EQ(opened->query()->contains("fAppcode"), !c.fAppcode.empty());
    host_->popToRootViewControllerAnimated(false);
  }
  // On another page without a "model" of its own, a web module is named by
  // itself too, and the record's service keys are not given to a web page.
  host_->openURLWithQuery("vivuruza://ServiceViewController", nlohmann::json::object());
  auto* hall = dynamic_cast<QZViewController*>(host_->topViewController());
  ASSERT_NE(hall, nullptr);
  nlohmann::json values = service;
  values["urltype"] = 2;
  values["url"] = "vivuruza://OaNoticeViewController";
  shell::didSelectedModuleButton(*hall, module(values));
  auto* opened = dynamic_cast<SDKViewController*>(host_->topViewController());
  ASSERT_NE(opened, hall);
  EXPECT_EQ(*opened->query(), (nlohmann::json{{"model", "公告"}, {"appcode", "notice"}}));
}

// A module's title: its English name while the user reads English, its
// name otherwise, percent escapes decoded; a language change re-titles a
// button that has been laid out.
TEST_F(OfficeHome, AModuleButtonsTitleFollowsTheLanguage) {
  auto entity = std::make_shared<networks::ManagedObject>();
  entity->values = {{"servicename", "%E9%82%AE%E4%BB%B6"}, {"enName", "Mail%20box"}, {"urltype", 2}};
  auto& languages = YCLanguageTools::shareInstance();
  const std::optional<std::string> before = languages.currentLanguage();
  auto button = ModuleButton::buttonWithTypeServiceEntity(1, entity);
  EXPECT_EQ(button->iconTitleLabel->text, before == std::optional<std::string>("en") ? "Mail box" : "邮件");
  EXPECT_EQ(button->frame(), (platform::ui::Rect{0, 0, 140, 80}));
  button->setBadgeNumber(3);  // before the badge exists: it gets the number at the first layout
  button->setFrame(platform::ui::Rect{0, 0, 80, 90});
  button->layoutIfNeeded();
  ASSERT_NE(button->badgeView(), nullptr);
  EXPECT_EQ(button->badgeView()->frame(), (platform::ui::Rect{0, 10, 80, 40}));
  EXPECT_EQ(button->iconImageView->frame(), (platform::ui::Rect{18, 10, 44, 44}));
  EXPECT_EQ(button->iconTitleLabel->frame(), (platform::ui::Rect{0, 70, 80, 20}));
  EXPECT_EQ(button->iconTitleLabel->font.pointSize, 12);
  struct Case {
    std::optional<std::string> language;
    std::string title;
  };
  for (const Case& c : {Case{"en", "Mail box"}, Case{"zh-Hans", "邮件"}, Case{"en", "Mail box"}}) {
    languages.setCurrentLanguage(c.language);
    platform::NotificationCenter::defaultCenter().post("NN_ChangeAppLanguage");
    EXPECT_EQ(button->iconTitleLabel->text, c.title) << c.language.value_or("");
  }
  languages.setCurrentLanguage(before);
  // A name whose escapes are no UTF-8 shows as it came.
  entity->values["servicename"] = "100%FF";
  entity->values["enName"] = "100%FF";
  button->updateTitles();
  EXPECT_EQ(button->iconTitleLabel->text, "100%FF");
}

TEST_F(OfficeHome, ModuleDispatchByLinkType) {
  auto module = [](nlohmann::json values) {
    auto row = std::make_shared<networks::ManagedObject>();
    row->entity = "ServiceListEntity";
    row->values = std::move(values);
    return row;
  };
  // A service-hall page whose own query names its model.
  host_->openURLWithQuery("vivuruza://ServiceViewController", nlohmann::json{{"model", "服务"}, {"fAppcode", "F"}});
  auto* hall = dynamic_cast<QZViewController*>(host_->topViewController());
  ASSERT_NE(hall, nullptr);
  shell::didSelectedModuleButton(*hall, module({{"urltype", 1}, {"url", "zozazez://notice?type=2"},
                                                {"servicename", "公告"}, {"appcode", "notice"}}));
  auto* opened = dynamic_cast<SDKViewController*>(host_->topViewController());
  ASSERT_NE(opened, nullptr);
  ASSERT_TRUE(shell::isPageOfClass(*opened, "OaNoticeViewController"));
  EXPECT_EQ(opened->queryText("model"), "服务");  // the calling page's, not the module's name
  EXPECT_EQ(opened->queryText("service"), "公告");
  EXPECT_EQ(opened->queryText("fAppcode"), "F");
  EXPECT_EQ(opened->queryText("appcode"), "notice");
  host_->popToViewController(hall, false);

  struct Case {
    nlohmann::json urltype;
    std::string url;
    std::vector<std::string> systemOpens;
    bool refused = false;  // said on the screen
  };
  platform::ui::Application::shared().canOpenURLHandler = [](const std::string&) { return true; };
  // Browser links go out through the link policy: the portal's own host.
  const std::string host = utils::hostOfUrl(ServerQZInfo::sharedInstance().hosts().production);
  for (const Case& c : {Case{4, "outs://" + host + "/about/out", {"https://" + host + "/about/out"}},
                        Case{4, "https://" + host + "/x", {"https://" + host + "/x"}},
                        Case{4, "outs://evil.example/about", {}, true}, Case{4, "file:///etc/passwd", {}, true},
                        Case{5, "outs://" + host + "/", {}}, Case{nullptr, "outs://" + host + "/", {}}}) {
    platform::ui::Application::shared().reset();
    platform::ui::Application::shared().canOpenURLHandler = [](const std::string&) { return true; };
    const size_t said = shell::Hud::shownWarnings().size();
    shell::didSelectedModuleButton(*hall, module({{"urltype", c.urltype}, {"url", c.url}}));
    EXPECT_EQ(platform::ui::Application::shared().openedURLs(), c.systemOpens) << c.url;
    EXPECT_EQ(shell::Hud::shownWarnings().size(), said + (c.refused ? 1 : 0)) << c.url;
    if (c.refused) {
      EXPECT_EQ(lastWarning(), "无法打开该链接") << c.url;
    }
    EXPECT_EQ(host_->topViewController(), hall) << c.url;
  }
  // Another application's link opens it when the phone has it, else its
  // download is offered, or, with no download address, the plain notice; a
  // link the policy refuses is refused whatever the phone has.
  struct AppCase {
    std::string url;
    std::string download;
    bool installed;
    std::vector<std::string> systemOpens;
    std::string alert;  // the message of the alert in front, if any
    bool refused = false;
  };
  auto& app = platform::ui::Application::shared();
  for (const AppCase& c :
       {AppCase{"tel:10086", "itms-apps://x", true, {"tel:10086"}, ""},
        AppCase{"tel:10086", "itms-apps://x", false, {}, "您尚未安装该应用，请先下载后使用。"},
        AppCase{"tel:10086", "", false, {}, "您未安装该App"},
        AppCase{"file:///etc/passwd", "itms-apps://x", true, {}, "", true},
        AppCase{"file:///etc/passwd", "itms-apps://x", false, {}, "", true}}) {
    SCOPED_TRACE(c.url + (c.installed ? " installed" : " missing") + " download " + c.download);
    app.reset();
    app.canOpenURLHandler = [installed = c.installed](const std::string&) { return installed; };
    const size_t said = shell::Hud::shownWarnings().size();
    shell::didSelectedModuleButton(*hall, module({{"urltype", 3}, {"url", c.url}, {"downloadUrl", c.download}}));
    auto* alert = dynamic_cast<platform::ui::AlertView*>(platform::ui::ModalPanel::frontPanel().get());
    EXPECT_EQ(app.openedURLs(), c.systemOpens);
    EXPECT_EQ(alert ? alert->message : "", c.alert);
    EXPECT_EQ(shell::Hud::shownWarnings().size(), said + (c.refused ? 1 : 0));
    if (c.refused) {
      EXPECT_EQ(lastWarning(), "无法打开该链接");
    }
    platform::ui::ModalPanel::dismissAllWithoutCalls();
  }
  app.reset();
}

}  // namespace

namespace {

// A notification open told to a page whose lists were never made waits its
// three seconds and does nothing.
TEST_F(OfficeHome, ANotificationOpenOfAPageNotYetLoadedRefreshesNothing) {
  auto page = std::make_shared<HomeOfficeViewController>("vivuruza://HomeOfficeViewController", std::nullopt);
  page->viewOpenByNotification();
  clock_->advance(std::chrono::milliseconds(3100));
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(page->oaApproveListProvider, nullptr);
  EXPECT_TRUE(QZRestClient::sharedInstance().allApis.empty());
}

// Back from the office home leaves the whole tab shell.
TEST_F(OfficeHome, BackLeavesTheTabShell) {
  QZOfficeTabViewController::setImTabFactory([](int) { return nullptr; });
  logIn();
  auto* tabs = openShell();
  ASSERT_NE(tabs, nullptr);
  HomeOfficeViewController* page = home(*tabs);
  ASSERT_NE(page, nullptr);
  page->backAction();
  ASSERT_TRUE(pumpClock([&] { return host_->topViewController() != tabs; }));
  EXPECT_EQ(host_->viewControllers().size(), 1u);
}

}  // namespace
