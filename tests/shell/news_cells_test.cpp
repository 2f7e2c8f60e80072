// The news item and report row cells.
#include "shell/news_cells.h"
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

}  // namespace
