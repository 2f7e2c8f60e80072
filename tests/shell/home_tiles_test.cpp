// The newspaper tile and the office user header of the home.
#include "NetWorks/server_info.h"
#include "platform/date_format.h"
#include "platform/ui/image.h"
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
  // One tile serves all the cases: the first shows the mark, so the second also proves that a read
  // issue hides it again. A null ifread shows no mark, unlike 0.
  for (const Case& c : cases) {
    tile->setMobilePaperEntity(paper({{"title", "公司报 第1期"}, {"release_time", "1767225600"}, {"ifread", c.ifread}}));
    EXPECT_EQ(tile->titleLabel->text, "公司报 第1期");
    EXPECT_EQ(!tile->isNewImageView->hidden, c.mark) << c.ifread.dump();
    // release_time is text in seconds, while formatDate takes milliseconds: 1767225600 x 1000.
    // Both sides use the device's zone, so the check does not depend on where it runs.
    EXPECT_EQ(tile->datetimeLabel->text,
              platform::formatDate(1767225600000LL, "yyyy.MM.dd", "zh_CN", platform::deviceTimeZoneId()));
    EXPECT_EQ(tile->paperImageView->image->name, "placeholder_mobilepaper");
    EXPECT_TRUE(tile->detailLabel->text.empty());
    EXPECT_FLOAT_EQ(tile->detailLabel->lineSpace(), 6);
  }
}

TEST_F(HomeTiles, AReleaseTimeNoClockReachesShowsNoDate) {
  auto tile = MobilePaperBGView::loadFromXib();
  // The date of time 0 is what each of these texts must give. 9.3e18 is past the int64 limit of
  // about 9.22e18 even before a conversion to milliseconds, and nan is neither below nor above a
  // limit.
  const std::string epoch = platform::formatDate(0, "yyyy.MM.dd", "zh_CN", platform::deviceTimeZoneId());
  for (const char* text : {"1e300", "-1e300", "nan", "9.3e18"}) {
    tile->setMobilePaperEntity(paper({{"title", "公司报"}, {"release_time", text}}));
    EXPECT_EQ(tile->datetimeLabel->text, epoch) << text;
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

TEST_F(HomeTiles, ThePictureSeenWhileSignedOutIsFetchedAfterTheSignIn) {
  startPortal();
  server_.setFile("/pics/me.png",
                  platform::ui::Image::filled(platform::ui::Color{0.2, 0.4, 0.6, 1}, {50, 50})->pngData().value_or(""));
  // The address is known before the first layout, so the placeholder below comes from being signed
  // out and not from the lack of a picture.
  account().imageurl = server_.baseUrl() + "/pics/me.png";
  auto header = OfficeUserBGView::loadFromXib();
  header->layoutIfNeeded();
  ASSERT_TRUE(header->userImageView->image);
  EXPECT_EQ(header->userImageView->image->name, "icon_userplaceholder");

  ServerQZInfo::sharedInstance().saveUserCookies(nlohmann::json::array({{{"AuthUser_AuthToken", "t"}}}));
  // The first pass is done, so layoutIfNeeded alone would have nothing to do. Marking the header
  // makes it lay out again and notice the sign-in, after which the picture is fetched.
  header->setNeedsLayout();
  header->layoutIfNeeded();
  EXPECT_TRUE(pumpUntil([&] { return header->userImageView->image->name != "icon_userplaceholder"; }))
      << "the user's picture never replaced the placeholder after the sign-in";
  EXPECT_FALSE(header->loginedView->hidden);
}

}  // namespace
