// The news item and report row cells.
#include "shell/news_cells.h"
#include "platform/ui/screen.h"
#include "shell/oa_notice_list_cell.h"
#include "platform/ui/web_image_manager.h"
#include "shell_test_support.h"
#include "support/time_zone.h"

namespace {

// 1767225600 is 2026-01-01 08:00 in Shanghai: the dates below are that day.
class NewsCells : public shelltest::ShellFixture {
 protected:
  testsupport::ScopedTimeZone zone_{"Asia/Shanghai"};
};

networks::ObjectPtr row(const nlohmann::json& values) {
  auto r = std::make_shared<networks::ManagedObject>();
  r->values = values;
  return r;
}

TEST_F(NewsCells, NewsItemShowsItsSourceDateAndThePlaceholderPicture) {
  auto cell = NewsListCell::loadFromXib();
  cell->setNewsEntity(row({{"title", "公司新闻"}, {"briefintro", "年度总结"}, {"source", "总部"},
                           {"picurl", ""}, {"datetime", 1767225600}}));
  EXPECT_EQ(cell->titleLabel->text, "公司新闻");
  EXPECT_EQ(cell->detailLabel->text, "年度总结");
  EXPECT_EQ(cell->newsFromLabel->text, "来源：总部");
  EXPECT_EQ(cell->dateLabel->text, "01月01日");
  ASSERT_TRUE(cell->newsImageView->image);
  EXPECT_EQ(cell->newsImageView->image->name, "placeholder_news");
}

// A date out of any clock's range (a server's 1e300) shows no date.
TEST_F(NewsCells, ANewsDateOutOfRangeShowsNoDate) {
  auto cell = NewsListCell::loadFromXib();
  for (const double datetime : {1e300, -1e300, 9.3e18, 9.3e15}) {
    cell->setNewsEntity(row({{"title", "公司新闻"}, {"datetime", datetime}}));
    EXPECT_EQ(cell->dateLabel->text, "") << datetime;
    EXPECT_EQ(cell->titleLabel->text, "公司新闻");
  }
}

TEST_F(NewsCells, TheNewsPictureArrivesAndAReusedCellNeverShowsTheOneBefore) {
  startPortal();
  auto png = [](int red) {
    return *platform::ui::Image::filled(platform::ui::Color::rgb255(red, 10, 10), {70, 55})->pngData();
  };
  server_.setFile("/news/slow.png", png(200));
  server_.setFile("/news/quick.png", png(100));
  server_.setBehavior("/news/slow.png", portalserver::Behavior::make(portalserver::Behavior::Kind::Fixture, {}, 300));
  auto cell = NewsListCell::loadFromXib();
  cell->setNewsEntity(row({{"title", "甲"}, {"picurl", server_.baseUrl() + "/news/slow.png"}, {"datetime", 1767225600}}));
  EXPECT_EQ(cell->newsImageView->image->name, "placeholder_news");
  // The cell is reused for another item before the first picture came.
  cell->setNewsEntity(row({{"title", "乙"}, {"picurl", server_.baseUrl() + "/news/quick.png"}, {"datetime", 1767225600}}));
  ASSERT_TRUE(pumpUntil([&] { return cell->newsImageView->image->name == "quick.png"; }));
  ASSERT_TRUE(pumpUntil([&] { return platform::ui::WebImageManager::shared().imageFromMemoryCache(server_.baseUrl() + "/news/slow.png") != nullptr; }));
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(cell->newsImageView->image->name, "quick.png");
  EXPECT_EQ(cell->newsImageView->image->pixelAt(1, 1), platform::ui::Color::rgb255(100, 10, 10));
}

TEST_F(NewsCells, ReportRowShowsItsDateAndUnreadMarker) {
  auto cell = OfficeReportCell::loadFromXib();
  struct Case {
    nlohmann::json isread;
    bool marker;
  } cases[] = {{0, true}, {1, false}, {nullptr, true}};
  for (const Case& c : cases) {
    cell->setReportEntity(row({{"title", "日报"}, {"time", 1767225600}, {"isread", c.isread}}));
    EXPECT_EQ(cell->titleLabel->text, "日报");
    EXPECT_EQ(cell->dateLabel->text, "2026.01.01");
    EXPECT_EQ(!cell->isReadImageView->hidden, c.marker) << c.isread.dump();
  }
  // A report without a title keeps room for one line.
  cell->setReportEntity(row({{"time", 1767225600}, {"isread", 0}}));
  cell->setFrame(platform::ui::Rect(0, 0, 320, 80));
  cell->layoutIfNeeded();
  EXPECT_GT(cell->titleLabel->frame().height(), 0);
}

// The notice row's title: measured at the screen's width less 67 points,
// at most two lines high (a long title is as high as two short ones), and
// no room without a title; the date follows the title.
TEST_F(NewsCells, NoticeTitleTakesTheLinesOfItsTextAtMostTwo) {
  platform::ui::ScopedScreenSize screen({320, 568});
  auto cell = OaNoticeListCell::loadFromXib();
  auto titleFrame = [&](const std::string& title) {
    cell->setOaNoticeEntity(row({{"title", title}, {"datetime", 1767225600}, {"isread", 0}}));
    // A cell wider than the screen still measures at the screen's width.
    cell->setFrame(platform::ui::Rect(0, 0, 600, 80));
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->dateLabel->frame().minY() > cell->titleLabel->frame().maxY(), true) << title.size();
    EXPECT_EQ(cell->dateLabel->text, "2026.01.01");
    return cell->titleLabel->frame();
  };
  const platform::ui::Rect oneLine = titleFrame("放假通知");
  EXPECT_GT(oneLine.height(), 0);
  EXPECT_EQ(oneLine.width(), 320 - 67);
  EXPECT_EQ(titleFrame("放假通知，请各部门安排好值班").height(), oneLine.height());
  EXPECT_EQ(titleFrame(std::string(40 * 3, 'W')).height(), 2 * oneLine.height());
  EXPECT_EQ(titleFrame("").height(), 0);
  // The date moves up by the title's room.
  const double dateWithTitle = (titleFrame("放假通知"), cell->dateLabel->frame().minY());
  const double dateWithout = (titleFrame(""), cell->dateLabel->frame().minY());
  EXPECT_EQ(dateWithTitle - dateWithout, oneLine.height());
}

}  // namespace
