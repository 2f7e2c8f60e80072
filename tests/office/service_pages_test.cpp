// The service introduction page (its description panel, message switch and
// share) and the partner services list, also before login.
#include <gtest/gtest.h>

#include "hybrid/hybrid_fixture.h"
#include "hybrid/share/sorvane_share_utils.h"
#include "office/out_service_view_controller.h"
#include "office/service_introduce_view_controller.h"
#include "platform/ui/image_view.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/web_image_manager.h"
#include "shell/office_data_manager.h"
#include "shell/office_service_list_cell.h"

namespace {

using hybridtest::HybridFixture;

// These tests build their pages directly and push them on the fixture's navigator without
// animation, then pump the loop until the expected state shows. The introduction tests mostly read
// labels and frames, while the partner list tests look at the requests and the cells.
class ServicePages : public HybridFixture {
 protected:
  // The share object is shared by all tests and keeps its sheet and data, so it is cleared first,
  // before the base fixture takes down what the sheet was shown on.
  void TearDown() override {
    hybrid::share::SorvaneShareUtils::sharedInstance().reset();
    HybridFixture::TearDown();
  }
  // Only the description varies. Every page made here has the service id "svc-1", so a message
  // switch set on one page is found again by the next. The loop is run until idle, so the frames
  // can be read on return.
  std::shared_ptr<ServiceIntroduceViewController> intro(const std::string& description) {
    auto page = std::make_shared<ServiceIntroduceViewController>(
        "vivuruza://ServiceIntroduceViewController",
        nlohmann::json{{"title", "差旅服务"}, {"serviceResId", "svc-1"}, {"ServiceDescription", description}});
    page->setNavigator(nav_);
    nav_->pushViewController(page, false);
    platform::RunLoop::main().runUntilIdle();
    return page;
  }
};

TEST_F(ServicePages, TheIntroductionLaysOutItsDescriptionAndSwitchesMessages) {
  auto page = intro("");
  EXPECT_EQ(page->titleLabel->text, "差旅服务");
  EXPECT_EQ(page->functionView->frame().size.height, 33);
  // The message panel hangs on the lower edge of the description with a gap of 17 points, so it
  // must move down when the description grows. With the 33 points of an empty description it
  // starts 50 points below that panel's top.
  EXPECT_EQ(page->receiveMessageView->frame().origin.y, page->functionView->frame().maxY() + 17);
  ASSERT_TRUE(page->messageSwitch);
  EXPECT_TRUE(page->messageSwitch->isOn());
  page->messageSwitch->setOn(false);  // the user flips it
  // The handler is reached only through this event, and the switch must already have its new state
  // when it is sent.
  page->messageSwitch->sendActionsForControlEvents(platform::ui::kValueChanged);
  EXPECT_FALSE(OfficeDataManager::sharedInstance().isReceiveMessage("svc-1"));
  EXPECT_EQ(lastWarning(), "设置成功");

  auto longer = intro(std::string(300, 'w') + " end");
  // The 300 characters do not fit on one line, so the panel must grow beyond the 33 points it has
  // when empty.
  EXPECT_GT(longer->functionView->frame().size.height, 33);
  EXPECT_FALSE(longer->messageSwitch->isOn());  // the stored switch
}

// The service's icon arrives through the image downloader, the place
// picture showing until then; without an address the place picture stays.
TEST_F(ServicePages, TheIntroductionsIconArrivesThroughTheImageDownloader) {
  const std::string url = server_.baseUrl() + "/pictures/icon_mail.png";
  auto page = std::make_shared<ServiceIntroduceViewController>(
      "vivuruza://ServiceIntroduceViewController",
      nlohmann::json{{"title", "邮件"}, {"serviceResId", "svc-2"}, {"ServiceIconUrl", url}});
  page->setNavigator(nav_);
  nav_->pushViewController(page, false);
  // The loop has not run since the push, so the download cannot have replaced the place picture
  // yet. The intro() helper would not do here: it runs the loop and passes no icon address.
  ASSERT_TRUE(page->headImageView->image);
  EXPECT_EQ(page->headImageView->image->name, "icon_servicelist_place");
  ASSERT_TRUE(pumpUntil([&] { return page->headImageView->image->name == "icon_mail.png"; }));
  auto cached = platform::ui::WebImageManager::shared().imageFromMemoryCache(url);
  ASSERT_TRUE(cached);
  // The page must show the very picture that the downloader cached under this address, so the same
  // pixel is compared in both.
  EXPECT_EQ(page->headImageView->image->pixelAt(30, 30), cached->pixelAt(30, 30));
  auto plain = intro("");
  EXPECT_EQ(plain->headImageView->image->name, "icon_servicelist_place");
}

TEST_F(ServicePages, TheIntroductionSharesTheServiceAsALink) {
  auto page = intro("订票与报销");
  page->onShare();
  auto& utils = hybrid::share::SorvaneShareUtils::sharedInstance();
  // A sheet that was made but never put on screen would have no superview.
  ASSERT_TRUE(utils.sheet && utils.sheet->superview());
  ASSERT_TRUE(utils.shareData);
  EXPECT_EQ(utils.shareData->title, "差旅服务");
  EXPECT_EQ(utils.shareData->url, ServiceIntroduceViewController::kShareLink);
  // The description is shared with a comma after it, even when nothing follows.
  EXPECT_EQ(utils.shareData->des, "订票与报销,");
  EXPECT_EQ(utils.shareContentType, 0);
}

TEST_F(ServicePages, ThePartnerListAsksForTheFriendContainerWithoutAUser) {
  auto page = std::make_shared<OutServiceViewController>("vivuruza://OutServiceViewController", std::nullopt);
  page->setNavigator(nav_);
  nav_->pushViewController(page, false);
  // The wait looks for the container's code among all parameter values of all requests. The loop
  // further down then checks it under its proper key.
  ASSERT_TRUE(pumpUntil([&] {
    for (const auto& r : server_.requests()) {
      for (const auto& [k, v] : r.params) {
        if (v == "TORMI_FRIEND") return true;
      }
    }
    return false;
  }));
  size_t friendLists = 0;
  for (const auto& r : server_.requests()) {
    const auto container = r.params.find("containercode");
    if (container == r.params.end() || container->second != "TORMI_FRIEND") continue;
    ++friendLists;
    // The user field goes out, empty.
    const auto user = r.params.find("employeeid");
    // A field that is left out and a field that is empty are different things to the server, so
    // its presence is checked before its value.
    ASSERT_NE(user, r.params.end());
    EXPECT_EQ(user->second, "");
  }
  // Without this the loop above could pass by finding no request to check.
  EXPECT_GT(friendLists, 0u);
  // Rows here cannot be swiped, so the partner list offers no pinning as the hall does.
  EXPECT_FALSE(page->tableViewCanEditRowAtIndexPath(*page->tableView, {0, 0}));
}

// Pulled down, the partner list asks the server again and shows what it
// answers.
TEST_F(ServicePages, ThePartnerListIsRefreshedByAPull) {
  // Both answers have the same id and code and differ only in the name, so a changed label can
  // only come from the second answer.
  auto list = [](const char* name) {
    return nlohmann::json{{"status", 0},
                          {"msg", "ok"},
                          {"data", {{{"id", "p1"}, {"appcode", "p1"}, {"serviceName", name}, {"appType", 1}}}}};
  };
  server_.setFixture("api/service/list.html", list("伙伴甲"));
  auto page = std::make_shared<OutServiceViewController>("vivuruza://OutServiceViewController", std::nullopt);
  page->setNavigator(nav_);
  nav_->pushViewController(page, false);
  // Gives an empty string while there is no row yet, so it can be polled from the start.
  auto shown = [&] {
    auto cell = std::dynamic_pointer_cast<OfficeServiceListCell>(page->tableView->cellForRowAtIndexPath({0, 0}));
    return cell ? cell->nameLabel->text : std::string();
  };
  ASSERT_TRUE(pumpUntil([&] { return shown() == "伙伴甲"; }));
  ASSERT_NE(page->refreshLoadMoreView, nullptr);
  server_.setFixture("api/service/list.html", list("伙伴乙"));
  // The pull has to begin at the top of the list. Dragging 180 points down and letting go is what
  // starts the refresh; the test never calls it directly.
  page->tableView->setContentOffset({0, 0}, false);
  page->tableView->beginDragging();
  page->tableView->dragBy(0, 180);
  page->tableView->endDragging();
  ASSERT_TRUE(pumpUntil([&] { return shown() == "伙伴乙"; }));
}

// The partner rows are the container list's cells with the default
// selection look; the container list's own cells have none. Both show the
// row's count, never below zero.
TEST_F(ServicePages, ThePartnerRowsShowTheirCountsAndTakeTheDefaultSelectionLook) {
  // Here the counts arrive inside the service entries themselves and not from a separate count
  // request. The row with -4 must show 0.
  server_.setFixture("api/service/list.html",
                     nlohmann::json{{"status", 0},
                                    {"msg", "ok"},
                                    {"data",
                                     {{{"id", "p1"}, {"appcode", "p1"}, {"serviceName", "伙伴甲"}, {"appType", 1}, {"count", 3}},
                                      {{"id", "p2"}, {"appcode", "p2"}, {"serviceName", "伙伴乙"}, {"appType", 1}, {"count", -4}}}}});
  auto page = std::make_shared<OutServiceViewController>("vivuruza://OutServiceViewController", std::nullopt);
  page->setNavigator(nav_);
  nav_->pushViewController(page, false);
  ASSERT_TRUE(pumpUntil([&] { return page->tableView->numberOfRowsInSection(0) == 2; }));
  struct Case {
    int row;
    int32_t badge;
  };
  for (const Case c : {Case{0, 3}, Case{1, 0}}) {
    // Asked through the table's data source, the page's own version of the method answers, which
    // sets the default selection look.
    auto cell = std::dynamic_pointer_cast<OfficeServiceListCell>(
        page->tableView->dataSource()->tableViewCellForRowAtIndexPath(*page->tableView, {0, c.row}));
    ASSERT_TRUE(cell) << c.row;
    EXPECT_EQ(cell->selectionStyle, platform::ui::TableViewCellSelectionStyle::Default) << c.row;
    EXPECT_EQ(cell->badegView->badgeNumber(), c.badge) << c.row;
    // A new, empty table has no cells to reuse, so the base class has to make and configure its
    // own and cannot hand back one the page has already changed.
    platform::ui::TableView fresh(platform::ui::Rect(0, 0, 320, 400), platform::ui::TableViewStyle::Plain);
    // Naming the base class skips the page's override, so this is the plain container list's cell
    // for the same row and data. Only the selection look may differ; the badge is the same.
    auto plain = std::dynamic_pointer_cast<OfficeServiceListCell>(
        page->ContainerListViewController::tableViewCellForRowAtIndexPath(fresh, {0, c.row}));
    ASSERT_TRUE(plain) << c.row;
    EXPECT_EQ(plain->selectionStyle, platform::ui::TableViewCellSelectionStyle::None) << c.row;
    EXPECT_EQ(plain->badegView->badgeNumber(), c.badge) << c.row;
    EXPECT_EQ(plain->reuseIdentifier(), "CellId");
  }
}

}  // namespace
