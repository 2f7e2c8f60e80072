// The chat-row builders that the chat screens do not use.
#include "Conv/render/chat_row_builders.h"

#include <gtest/gtest.h>

#include "Conv/render/face_tokens.h"
#include "Conv/render/test_core_text_view.h"
#include "Conv/render/text_message_view.h"
#include "Conv/render/text_with_link_view.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/text_measurer.h"
#include "store/records/conv_record.h"

namespace {

using conv::ChatRowBuilders;
using platform::ui::Rect;
using platform::ui::Size;
using platform::ui::View;

// A flag of 1 gives a received row, 0 an own one. The id and the code differ, so the text of a
// label tells which of them it shows.
ConvRecord recordOf(int32_t flag, int32_t type) {
  ConvRecord record;
  record.msg_flag = flag;
  record.msg_type = type;
  record.emp_id = 42;
  record.emp_code = "zhang";
  record.setEmp_name("张三");
  return record;
}

TEST(ChatRowBuilders, RowsAroundABodyKeepTheirMinimumsAndSides) {
  auto body = std::make_shared<View>(Rect(0, 0, 10, 10));
  auto received = ChatRowBuilders::getChatViewAndBody(recordOf(1, 0), body);
  auto* bubble = received->viewWithTag(114);
  ASSERT_NE(bubble, nullptr);
  // A 10 by 10 body is below the bubble's minimums, so 70 and 40 apply. It then sits halfway down,
  // (40 - 10) / 2 = 15, and 2.5 to the right of the middle, which would be 30.
  EXPECT_EQ(bubble->frame(), (Rect(40, 0, 70, 40)));
  EXPECT_EQ(body->frame(), (Rect(32.5, 15, 10, 10)));
  // The picture, the bubble and the marks side by side; at least 60 high.
  EXPECT_EQ(received->frame(), (Rect(5, 0, 40 + 70 + 30, 60)));
  // The name has to stay the picture's last subview, as back() is what finds it.
  auto* name = dynamic_cast<platform::ui::Label*>(received->viewWithTag(115)->subviews().back().get());
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->text, "张三");
  EXPECT_EQ(dynamic_cast<platform::ui::Label*>(received->viewWithTag(116))->text, "42");
  EXPECT_TRUE(received->viewWithTag(117)->hidden);
  EXPECT_TRUE(received->viewWithTag(111)->hidden);

  // An own row sits at the right; a body of a long message keeps no touches.
  auto wide = std::make_shared<View>(Rect(0, 0, 100, 50));
  auto own = ChatRowBuilders::getChatViewAndBody(recordOf(0, 7), wide);
  // The right edge is at 315, so x is 120. The picture takes the last 40 of the row, hence 155
  // below, and the height is the body's 50 plus 20, above the minimum of 60.
  EXPECT_EQ(own->frame(), (Rect(315 - 195, 0, 195, 70)));
  EXPECT_EQ(own->viewWithTag(115)->frame().minX(), 155);
  EXPECT_EQ(own->viewWithTag(111)->frame().minY(), 70 - 48);
  EXPECT_FALSE(wide->userInteractionEnabled);
  EXPECT_EQ(own->viewWithTag(115)->subviews().size(), 1u);  // no name under an own picture
}

// Without a logo, or with one whose file is not there, the head picture is
// that of the sender's sex.
TEST(ChatRowBuilders, TheHeadPictureFallsBackToTheSendersSex) {
  struct Case {
    std::string logo;
    int32_t sex;
    const char* picture;
  } cases[] = {
      {"", 1, "male.png"},
      {"", 0, "female.png"},
      {"", 2, "male.png"},
      {"no-such-logo", 0, "female.png"},
  };
  // Each case is read from getEmpLogo and again from a built row, so both must follow the same
  // fallback. Of the sexes tried, 0 gives the female picture, 1 and 2 the male one.
  for (const auto& c : cases) {
    ConvRecord record = recordOf(1, 0);
    record.emp_id = 987654321;
    record.emp_logo = c.logo;
    record.emp_sex = c.sex;
    const auto expected = platform::ui::Image::pictureNamed(c.picture);
    auto image = conv::MessageView::getEmpLogo(record);
    ASSERT_NE(image, nullptr) << c.picture;
    EXPECT_EQ(image->name, expected->name) << c.logo << " " << c.sex;
    auto row = ChatRowBuilders::getChatViewAndBody(record, std::make_shared<View>(Rect(0, 0, 10, 10)));
    auto* head = dynamic_cast<platform::ui::ImageView*>(row->viewWithTag(115));
    ASSERT_NE(head, nullptr);
    ASSERT_NE(head->image, nullptr);
    EXPECT_EQ(head->image->name, expected->name);
  }
  EXPECT_EQ(conv::MessageView::resizeImageWithCapInsets({30, 22, 9, 22}, nullptr), nullptr);
}

TEST(ChatRowBuilders, TextRowsPickTheirBodyByLinks) {
  // A face token alone keeps the plain text body, while an address counts as a link even without a
  // scheme.
  auto plain = ChatRowBuilders::bubbleViewRecordFrom("hello [/wx]", recordOf(1, 0));
  EXPECT_NE(dynamic_cast<conv::TextMessageView*>(plain->viewWithTag(114)->subviews().at(0).get()), nullptr);
  auto linked = ChatRowBuilders::bubbleViewRecordFrom("see www.a.com", recordOf(1, 0));
  EXPECT_EQ(dynamic_cast<conv::TextMessageView*>(linked->viewWithTag(114)->subviews().at(0).get()), nullptr);

  // The Core Text body puts each face back at its own place.
  auto core = ChatRowBuilders::assembleLinkMessageFrom("a[/wx]b[/../x]c");
  auto* view = dynamic_cast<conv::TestCoreTextView*>(core.get());
  ASSERT_NE(view, nullptr);
  // A location counts each earlier face as one character: a is 0, the first face 1, b 2, the
  // second face 3. The faces leave no mark in originalStr, and one without a picture still keeps
  // its entry.
  ASSERT_EQ(view->imageArray.size(), 2u);
  EXPECT_EQ(view->imageArray[0].imageName, "face_wx.png");
  EXPECT_EQ(view->imageArray[0].imageLocation, 1u);
  EXPECT_EQ(view->imageArray[0].imageId, "imageid1");
  EXPECT_EQ(view->imageArray[1].imageName, "");  // no resource of that name
  EXPECT_EQ(view->imageArray[1].imageLocation, 3u);
  EXPECT_EQ(view->originalStr, "abc");

  auto faces = ChatRowBuilders::assembleMessageAtIndexFrom("[/wx][/wx]");
  EXPECT_EQ(faces->frame().size, (Size{48, 24}));
}

TEST(ChatRowBuilders, CentredDateAndGroupNoticeBubbles) {
  auto m = platform::ui::TextMeasurer::current();
  auto date = ChatRowBuilders::getDateView("12:30");
  // The bubble is the measured text plus 10, centred on a width of 320: a text 30 wide would give
  // x = 140 and width 40.
  const double w = m.sizeOfLine("12:30", platform::ui::Font::systemFont(12)).width;
  EXPECT_EQ(date->frame(), (Rect((320 - (w + 10)) / 2, 0, w + 10, 20)));

  const std::string notice(60, 'x');
  auto group = ChatRowBuilders::getGroupInfoView(notice);
  // The notice must measure wider than 266, or the checks below would not reach the width limit.
  // The capped bubble is 280 wide, which leaves 20 on either side of 320.
  ASSERT_GT(m.sizeOfLine(notice, platform::ui::Font::systemFont(14)).width, 266);
  EXPECT_EQ(group->frame().width(), 280);
  EXPECT_EQ(group->frame().minX(), 20);
}

TEST(ChatRowBuilders, TextWithLinkViewTakesItsControllersSize) {
  conv::TextWithLinkView view(Rect(5, 5, 0, 0));
  view.setMessage("www.a.com");
  view.setMaxwidth(200);
  // The size is known from the text and the maximum width before anything is laid out;
  // updateShowContent then gives the empty frame that same size and adds the one subview.
  const Size size = view.getViewSize();
  EXPECT_GT(size.width, 0);
  view.updateShowContent();
  EXPECT_EQ(view.frame().size, size);
  EXPECT_EQ(view.subviews().size(), 1u);
}

}  // namespace
