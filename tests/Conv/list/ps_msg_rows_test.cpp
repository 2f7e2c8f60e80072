// The rows of a public-service account's messages: the single-article
// row's height and layout with and without its picture file, the lead and
// following article rows, the article picture's path, the time header and
// hiding a row's views.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "Conv/list/ps_msg_util.h"
#include "platform/atomic_file.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/simple_controls.h"
#include "platform/ui/text_measurer.h"
#include "store/side/side_records.h"
#include "support/screen_fixture.h"
#include "util/StringUtil.h"
#include "util/image_codec.h"

namespace fs = std::filesystem;
using namespace platform::ui;

namespace {

// The layout tests build article records in memory, pass them to PSMsgUtil's configure functions
// and read the result back from views found by tag. Each of them configures one cell or header
// twice, so the second pass has to undo whatever the first left behind. The only state on disk is
// an article's picture file: storePicture writes it to the path PSMsgUtil derives from the record,
// and a later configure call picks it up.
class PSMsgRows : public testsupport::ScreenFixture {
 protected:
  // The three ids feed the picture's path, so row 0 gets message 5 and row 1 gets message 6, which
  // keeps articles of one service message apart.
  static std::shared_ptr<ServiceMessageDetail> article(int row, const std::string& title) {
    auto d = std::make_shared<ServiceMessageDetail>();
    d->serviceId = 12;
    d->serviceMsgId = 34;
    d->msgId = 5 + row;
    d->row = row;
    d->msgBody = title;
    return d;
  }
  // The file holds JPEG bytes although its name ends in .png, so showing it depends on the content
  // being read and not the extension. A failed write marks the test as failed but only leaves this
  // helper; the caller goes on.
  static void storePicture(const ServiceMessageDetail& d) {
    util::Image image;
    image.width = 4;
    image.height = 4;
    image.rgb.assign(4 * 4 * 3, 200);
    const fs::path path = PSMsgUtil::getDtlImgPath(d);
    fs::create_directories(path.parent_path());
    ASSERT_TRUE(platform::writeFileAtomically(path, util::encodeJpeg(image, 0.9)));
  }
  template <typename T>
  static T* tagged(TableViewCell& c, int tag) {
    // Null both for a missing tag and for a view of another type, so callers check the result
    // before using it.
    return dynamic_cast<T*>(c.contentView().viewWithTag(tag));
  }
};

TEST_F(PSMsgRows, PicturePathIsTheArticlesFileInTheAccountsFolder) {
  auto d = article(0, "x");
  EXPECT_EQ(PSMsgUtil::getDtlImgName(*d), "34_5.png");
  EXPECT_EQ(fs::path(PSMsgUtil::getDtlImgPath(*d)), fs::path(StringUtil::getFileDir()) / "ps_12" / "34_5.png");
}

TEST_F(PSMsgRows, SingleArticleRowStacksItsPartsAndShowsThePictureOnceStored) {
  ServiceMessage msg;
  msg.detail = {article(0, "公司荣获年度最佳雇主")};
  msg.singlePsMsgDate = "12月16日";
  msg.msgBody = "今年我们在员工满意度调查中名列第一，感谢每一位同事的付出。我们会继续努力，让公司成为更好的工作场所。";
  auto m = TextMeasurer::current();
  const double t = m.sizeOfLine(msg.detail[0]->msgBody, Font::boldSystemFont(17)).height;
  const double d = m.sizeOfLine(msg.singlePsMsgDate, Font::systemFont(12)).height;
  // The summary wraps at 280 points, the width of the picture, whereas title and date are measured
  // as single lines.
  const double b = m.boundingSize(msg.msgBody, Font::systemFont(14), Size{280, 1000}).height;
  // Six gaps of 10, the picture's 160 and the footer's 30 make a fixed 250; only the three text
  // heights vary.
  EXPECT_DOUBLE_EQ(PSMsgUtil::getSinglePsMsgHeight(msg), 10 + t + 10 + d + 10 + 160 + 10 + b + 10 + 30 + 10);

  auto cell = PSMsgUtil::singlePsMsgTableViewCellWithReuseIdentifier("single");
  PSMsgUtil::configureSinglePsMsgCellAndPSMsg(*cell, msg);
  auto* date = tagged<Label>(*cell, PSMsgUtil::kDateTag);
  auto* holder = tagged<ImageView>(*cell, PSMsgUtil::kPlaceholderTag);
  auto* picture = tagged<ImageView>(*cell, PSMsgUtil::kPictureTag);
  auto* summary = tagged<Label>(*cell, PSMsgUtil::kSummaryTag);
  auto* footer = cell->contentView().viewWithTag(PSMsgUtil::kFooterTag);
  ASSERT_TRUE(date && holder && picture && summary && footer);
  EXPECT_EQ(holder->frame(), Rect(10, date->frame().maxY() + 10, 280, 160));
  // Configuring the row sets this flag on the record itself; storing the file does not, so it
  // turns true only after the second configure call below.
  EXPECT_FALSE(msg.detail[0]->isPicExists);
  EXPECT_EQ(summary->frame().minY(), picture->frame().maxY() + 10);
  EXPECT_EQ(footer->frame().minY(), summary->frame().maxY() + 10);

  storePicture(*msg.detail[0]);
  PSMsgUtil::configureSinglePsMsgCellAndPSMsg(*cell, msg);
  // The placeholder is collapsed to an empty frame and not merely covered, so a reused row has to
  // give it its size back when a picture is missing.
  EXPECT_EQ(holder->frame(), Rect(0, 0, 0, 0));
  EXPECT_TRUE(picture->image);
  EXPECT_EQ(picture->contentMode, ContentMode::ScaleAspectFit);
  EXPECT_TRUE(msg.detail[0]->isPicExists);
}

TEST_F(PSMsgRows, LeadAndFollowingArticleRows) {
  auto cell = PSMsgUtil::multiPsMsgTableViewCellWithReuseIdentifier("multi");
  auto lead = article(0, "头条");
  PSMsgUtil::configureMultiPsMsgCellAndPSMsgDtl(*cell, *lead);
  auto* picture = tagged<ImageView>(*cell, PSMsgUtil::kPictureTag);
  auto* title = tagged<Label>(*cell, PSMsgUtil::kTitleTag);
  ASSERT_TRUE(picture && title);
  EXPECT_EQ(picture->frame(), Rect(10, 10, 280, 160));
  // The title overlaps the picture's lower edge: the picture ends at 170, the title runs from 150
  // to 180.
  EXPECT_EQ(title->frame(), Rect(10, 150, 280, 30));
  EXPECT_EQ(title->textColor, Color::white());
  EXPECT_EQ(title->text, "头条");

  auto next = article(1, "第二篇");
  PSMsgUtil::configureMultiPsMsgCellAndPSMsgDtl(*cell, *next);
  // The views fetched for the lead article are still used here, so configuring must move them and
  // not replace them. The small picture ends at 290, the same right edge as the large one (10 +
  // 280).
  EXPECT_EQ(picture->frame(), Rect(240, 5, 50, 50));
  EXPECT_EQ(title->frame().width(), 220);
  EXPECT_EQ(title->numberOfLines, 2);
  EXPECT_EQ(tagged<ImageView>(*cell, PSMsgUtil::kPlaceholderTag)->frame(), picture->frame());
}

TEST_F(PSMsgRows, TimeHeaderIsCentredEvenWhenEmpty) {
  auto header = PSMsgUtil::headerViewWithReuseIdentifier("header");
  ServiceMessage msg;
  PSMsgUtil::configureHeaderViewAndPSMsg(*header, msg);
  View* pill = header->contentView().viewWithTag(PSMsgUtil::kPillTag);
  ASSERT_TRUE(pill);
  // Without text the pill keeps 14 by 6 points, and 153 + 7 puts its middle at 160, half of a 320
  // point width.
  EXPECT_EQ(pill->frame(), Rect(153, 0, 14, 6));
  msg.msgTimeDisplay = "昨天 10:20";
  PSMsgUtil::configureHeaderViewAndPSMsg(*header, msg);
  EXPECT_DOUBLE_EQ(pill->frame().midX(), 160);
  EXPECT_EQ(dynamic_cast<Label*>(pill->viewWithTag(PSMsgUtil::kTimeTag))->text, "昨天 10:20");
}

TEST_F(PSMsgRows, HideViewLeavesTheSpinnerAlone) {
  auto cell = PSMsgUtil::singlePsMsgTableViewCellWithReuseIdentifier("single");
  View* spinner = cell->contentView().viewWithTag(PSMsgUtil::kSpinnerTag);
  ASSERT_TRUE(spinner);
  // Compared with its earlier state, so the check holds whether the spinner starts hidden or
  // shown.
  const bool before = spinner->hidden;
  PSMsgUtil::hideView(cell->contentView());
  EXPECT_EQ(spinner->hidden, before);
  EXPECT_TRUE(cell->contentView().viewWithTag(PSMsgUtil::kTitleTag)->hidden);
  // The footer's parts are checked one by one because they sit a level below the content view.
  for (const auto& sub : cell->contentView().viewWithTag(PSMsgUtil::kFooterTag)->subviews()) EXPECT_TRUE(sub->hidden);
}

}  // namespace
