// The rectangles of a service message: an article card's title capped at
// two lines, an empty text taking no room, a text message's height on both
// sides of system 7, and the list cells' titles.
#include "office/service_detail_cells.h"
#include "office_fixture.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_measurer.h"

namespace {

using officetest::OfficeFixture;
using platform::ui::Font;

networks::ObjectPtr message(const nlohmann::json& values) {
  auto m = std::make_shared<networks::ManagedObject>();
  m->values = values;
  return m;
}

class ServiceMessageLayout : public OfficeFixture {
 protected:
  void TearDown() override {
    platform::ui::Device::current().systemVersion = version_;
    OfficeFixture::TearDown();
  }
  static double line(double size) {
    return platform::ui::TextMeasurer::current()->lineHeight(Font::systemFont(size));
  }
  // A text of `lines` lines in the content width at the size (a long run of
  // one wide character, cut at the width).
  static std::string linesOf(int lines, double size) {
    const double w = ServiceDetailContentFrameInfo::contentWidth();
    const double each = platform::ui::TextMeasurer::current()->width(u"国", Font::systemFont(size));
    const int perLine = static_cast<int>(w / each);
    std::string text;
    for (int i = 0; i < perLine * (lines - 1) + 1; ++i) text += "国";
    return text;
  }
  std::string version_ = platform::ui::Device::current().systemVersion;
};

TEST_F(ServiceMessageLayout, ACardsTitleTakesAtMostTwoLinesAndEverythingBelowFollowsIt) {
  struct Case {
    int titleLines;
    bool withText;
    double titleHeight;  // in lines of the title font
  } cases[] = {{1, true, 1}, {2, true, 2}, {3, true, 2}, {1, false, 1}};
  const double w = ServiceDetailContentFrameInfo::contentWidth();
  for (const Case& c : cases) {
    auto info = ServiceDetailContentFrameInfo::initWithEntity(
        message({{"type", 2}, {"title", linesOf(c.titleLines, 17)}, {"content", c.withText ? "正文" : ""}}));
    SCOPED_TRACE(c.titleLines);
    EXPECT_EQ(info->contentType, 2);
    EXPECT_DOUBLE_EQ(info->titleLabelFrame.origin.y, 12);
    EXPECT_DOUBLE_EQ(info->titleLabelFrame.origin.x, 26);
    // One line's height, as the card measures it ("行高" in its title font).
    const double one = platform::ui::TextMeasurer::current()
                           ->boundingSize("行高", Font::systemFont(17), {w, 0}, platform::ui::LineBreakMode::CharWrap)
                           .height;
    if (c.titleLines == 3) {
      EXPECT_DOUBLE_EQ(info->titleLabelFrame.height(), 2 * one);  // exactly two lines
    } else {
      EXPECT_NEAR(info->titleLabelFrame.height(), c.titleHeight * line(17), 1);
    }
    EXPECT_DOUBLE_EQ(info->datetimeLabelFrame.origin.y, info->titleLabelFrame.maxY() + 5);
    EXPECT_DOUBLE_EQ(info->datetimeLabelFrame.height(), 27);
    EXPECT_DOUBLE_EQ(info->headImageViewFrame.origin.y, info->datetimeLabelFrame.maxY() + 5);
    EXPECT_DOUBLE_EQ(info->headImageViewFrame.width(), w);
    EXPECT_DOUBLE_EQ(info->headImageViewFrame.height(), 168);
    EXPECT_DOUBLE_EQ(info->briefIntroLabelFrame.origin.y, info->headImageViewFrame.maxY() + 5);
    if (!c.withText) {
      EXPECT_DOUBLE_EQ(info->briefIntroLabelFrame.height(), 0);
    }
    EXPECT_DOUBLE_EQ(info->tailViewFrame.origin.y, info->briefIntroLabelFrame.maxY() + 5);
    EXPECT_DOUBLE_EQ(info->tailViewFrame.height(), 50);
    EXPECT_DOUBLE_EQ(info->frameHeight, info->tailViewFrame.maxY());
  }
}

TEST_F(ServiceMessageLayout, ATextMessagesHeightFollowsTheSystemsWayOfSettingText) {
  const auto height = [](const nlohmann::json& values) {
    return ServiceDetailContentFrameInfo::initWithEntity(message(values))->frameHeight;
  };
  auto& device = platform::ui::Device::current();
  for (const char* version : {"6.1", "7.0"}) {
    device.systemVersion = version;
    SCOPED_TRACE(version);
    // No content, or an empty one: the 8 points above and below.
    EXPECT_DOUBLE_EQ(height({{"type", 1}}), 16);
    EXPECT_DOUBLE_EQ(height({{"type", 1}, {"content", ""}}), 16);
    // Other kinds have no height of their own.
    EXPECT_DOUBLE_EQ(height({{"type", 3}, {"content", "[]"}}), 0);
  }
  device.systemVersion = "6.1";
  const double oldWidth = ServiceDetailContentFrameInfo::contentWidth();
  const double oldOne = height({{"type", 1}, {"content", "好"}});
  device.systemVersion = "7.0";
  EXPECT_DOUBLE_EQ(ServiceDetailContentFrameInfo::contentWidth(), platform::ui::Screen::width() - 50);
  EXPECT_DOUBLE_EQ(oldWidth, platform::ui::Screen::width() - 70);
  // From system 7 on the lines of a text lie 1 point apart.
  const double one = height({{"type", 1}, {"content", linesOf(1, 17)}});
  const double three = height({{"type", 1}, {"content", linesOf(3, 17)}});
  EXPECT_NEAR(one, oldOne, 1);
  EXPECT_NEAR(three - one, 2 * line(17) + 2, 0.01);
  // A card's picture below system 7 is 245 points wide.
  device.systemVersion = "6.1";
  EXPECT_DOUBLE_EQ(
      ServiceDetailContentFrameInfo::initWithEntity(message({{"type", 2}, {"title", "t"}}))->headImageViewFrame.width(),
      245);
}

TEST_F(ServiceMessageLayout, AListArticleWithoutATitleShowsAnEmptyOne) {
  auto body = ServiceDetailListBodyCell::loadFromXib();
  auto article = std::make_shared<ServiceContentListInfo>();
  body->setContentInfoWithFrameInfo(article, nullptr);
  EXPECT_EQ(body->titleLabel->text, "");
  ASSERT_TRUE(body->titleLabel->attributedText.has_value());
  EXPECT_TRUE(body->titleLabel->attributedText->empty());
  auto titled = std::make_shared<ServiceContentListInfo>();
  titled->title = "季度报告";
  body->setContentInfoWithFrameInfo(titled, nullptr);
  ASSERT_TRUE(body->titleLabel->attributedText.has_value());
  EXPECT_EQ(body->titleLabel->attributedText->string(), "季度报告");
  EXPECT_DOUBLE_EQ(body->titleLabel->attributedText->paragraph.lineSpacing, 3);
  EXPECT_TRUE(body->titleLabel->clipsToBounds);
}

// The first article's title lies on a strip over the lower edge of its
// picture: the strip's bottom on the picture's, the title 4 points above it,
// at most two lines; a text message's label keeps 8 points above it and its
// bubble reaches 5 points past the row.
TEST_F(ServiceMessageLayout, CellsPlaceTheirTitleStripAndTextLabelByTheirMetrics) {
  platform::ui::Device::current().systemVersion = "7.0";
  const struct {
    const char* name;
    std::string title;
    int lines;
  } cases[] = {{"one line", "季度报告", 1}, {"three lines", linesOf(3, 17), 2}, {"none", "", 0}};
  double oneLine = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto header = ServiceDetailListHeaderCell::loadFromXib();
    header->setFrame(platform::ui::Rect(0, 0, platform::ui::Screen::width(), 188));
    auto article = std::make_shared<ServiceContentListInfo>();
    article->title = c.title;
    header->setContentInfoWithFrameInfo(article, nullptr);
    header->layoutSubviews();
    const auto picture = header->headImageView->frame();
    const auto title = header->titleLabel->frame();
    const auto strip = header->titleBackView->frame();
    // Lines as the label measures them (the first case is one line).
    if (c.lines == 1) oneLine = title.height();
    EXPECT_GT(oneLine, 0);
    EXPECT_DOUBLE_EQ(title.height(), c.lines * oneLine);
    EXPECT_DOUBLE_EQ(title.maxY(), picture.maxY() - 4);
    EXPECT_DOUBLE_EQ(strip.maxY(), picture.maxY());
    EXPECT_DOUBLE_EQ(strip.height(), title.height() + 8);
  }
  auto text = std::make_shared<ServiceDetailTextCell>();
  auto m = message({{"type", 1}, {"content", linesOf(2, 17)}});
  auto info = ServiceDetailContentFrameInfo::initWithEntity(m);
  text->setFrame(platform::ui::Rect(0, 0, platform::ui::Screen::width(), info->frameHeight));
  text->setContentEntityWithFrameInfo(m, info);
  text->layoutSubviews();
  EXPECT_EQ(text->rtLabel->frame(), platform::ui::Rect(25, 8, ServiceDetailContentFrameInfo::contentWidth(),
                                                      info->frameHeight - 8));
  EXPECT_DOUBLE_EQ(text->backgroundImageView->frame().height(), info->frameHeight + 5);
}

}  // namespace
