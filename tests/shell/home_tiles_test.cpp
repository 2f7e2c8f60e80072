// The newspaper tile and the office user header of the home.
#include "platform/date_format.h"
#include "shell/home_tiles.h"
#include "shell_test_support.h"

namespace {

class HomeTiles : public shelltest::ShellFixture {};

networks::ObjectPtr paper(const nlohmann::json& values) {
  auto row = std::make_shared<networks::ManagedObject>();
  row->values = values;
  return row;
}

TEST_F(HomeTiles, NewspaperTileShowsTheIssueAndItsNewMarkWhileUnread) {
  auto tile = MobilePaperBGView::loadFromXib();
  struct Case {
    nlohmann::json ifread;
    bool mark;
  } cases[] = {{0, true}, {1, false}, {nullptr, false}};
  for (const Case& c : cases) {
    tile->setMobilePaperEntity(paper({{"title", "公司报 第1期"}, {"release_time", "1767225600"}, {"ifread", c.ifread}}));
    EXPECT_EQ(tile->titleLabel->text, "公司报 第1期");
    EXPECT_EQ(!tile->isNewImageView->hidden, c.mark) << c.ifread.dump();
    EXPECT_EQ(tile->datetimeLabel->text,
              platform::formatDate(1767225600000LL, "yyyy.MM.dd", "zh_CN", platform::deviceTimeZoneId()));
    EXPECT_EQ(tile->paperImageView->image->name, "placeholder_mobilepaper");
    EXPECT_TRUE(tile->detailLabel->text.empty());
    EXPECT_FLOAT_EQ(tile->detailLabel->lineSpace(), 6);
  }
}

class Office : public OfficeUserBGViewDelegate {
 public:
  void pushViewControllerWithView(platform::ui::View&) override { ++taps; }
  int taps = 0;
};

TEST_F(HomeTiles, SignedOutHeaderShowsItsOwnLookAndThePlaceholderPicture) {
  auto header = OfficeUserBGView::loadFromXib();
  Office office;
  header->delegate = &office;
  header->layoutIfNeeded();
  EXPECT_FALSE(header->unLoginView->hidden);
  EXPECT_TRUE(header->loginedView->hidden);
  ASSERT_TRUE(header->userImageView->image);
  EXPECT_EQ(header->userImageView->image->name, "icon_userplaceholder");
  EXPECT_EQ(header->userImageView->cornerRadius, 25);
  header->officeButton->sendActionsForControlEvents(platform::ui::kTouchUpInside);
  EXPECT_EQ(office.taps, 1);
}

}  // namespace
