// The cards of a mass message: the counter line, the heights from the
// body's height, the body centred in its band or placed under the header
// (also in a reused row), the spinner centred on the body, a text card
// filled through the chat's text views, and the tip row.
#include <gtest/gtest.h>

#include <memory>

#include "Conv/list/mass_cells.h"
#include "Conv/render/msg_cell_tags.h"
#include "platform/ui/label.h"
#include "store/records/conv_record.h"
#include "support/screen_fixture.h"

using namespace platform::ui;

namespace {

class MassRows : public testsupport::ScreenFixture {
 protected:
  static std::shared_ptr<ConvRecord> record(double bodyHeight) {
    auto r = std::make_shared<ConvRecord>();
    r->msg_type = 1;
    r->msg_flag = 0;
    r->mass_total_emp_count = 12;
    r->mass_reply_emp_count = 3;
    r->msgSize = store::Size{100, bodyHeight};
    return r;
  }
  static View* body(TableViewCell& c) { return c.contentView().viewWithTag(MassTextCell::kBodyTag); }
};

TEST_F(MassRows, HeightsAndBodyPlaces) {
  struct Case {
    double body;
    double height;
    double y;
  };
  const Case cases[] = {{30, 120, 75}, {40, 120, 70}, {100, 180, 71}, {60, 140, 71}};
  MassPicCell cell("mass_pic_cell_id");
  for (const Case& c : cases) {
    EXPECT_EQ(MassTextCell::getHeightByBodyHeight(c.body), c.height) << c.body;
    auto r = record(c.body);
    cell.configureCell(*r);
    EXPECT_EQ(body(cell)->frame().minY(), c.y) << c.body;
    EXPECT_EQ(body(cell)->frame().height(), c.body) << c.body;
    View* spinner = body(cell)->viewWithTag(MassTextCell::kSpinnerTag);
    ASSERT_TRUE(spinner);
    EXPECT_NEAR(spinner->frame().midY(), c.body / 2, 1) << c.body;
  }
  auto* counter = dynamic_cast<Label*>(cell.contentView().viewWithTag(MassTextCell::kCounterTag));
  ASSERT_TRUE(counter);
  EXPECT_EQ(counter->text, "12位接收者，3位已回复");
}

TEST_F(MassRows, TextCardShowsItsTextAndLaterLayoutInsetsTheContent) {
  MassTextCell cell("mass_text_cell_id");
  cell.setFrame(Rect(0, 0, 320, 120));
  ConvRecord r;
  r.msg_type = 0;
  r.msg_body = std::string("下周一全员体检，请带身份证。");
  r.mass_total_emp_count = 5;
  r.mass_reply_emp_count = 0;
  const double h = MassTextCell::cellHeight(r);
  EXPECT_GE(h, 120);
  cell.configureCell(r);
  auto* text = dynamic_cast<Label*>(cell.contentView().viewWithTag(conv::tags::kText));
  ASSERT_TRUE(text);
  EXPECT_FALSE(text->hidden);
  EXPECT_EQ(text->text, "下周一全员体检，请带身份证。");
  cell.layoutSubviews();
  EXPECT_EQ(cell.contentView().frame().minX(), 10);
  EXPECT_EQ(cell.contentView().frame().width(), 300);
}

// A tip row is its text's lines, 17 points each, and 20 more; the text
// shows in the tip's label.
TEST_F(MassRows, TipRowIsTwentyHigherThanItsText) {
  struct Case {
    std::string body;
    double height;
  } cases[] = {{"张丽邀请了王波", 37},
               {"张丽邀请了王波、李娜、赵强、刘洋、陈杰、何军、周敏、吴昊、孙悦和郑凯加入了群聊", 71}};  // three lines
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    GroupInfoCell cell("group_info_cell_id");
    ConvRecord r;
    r.msg_type = 8;
    r.msg_body = c.body;
    EXPECT_EQ(GroupInfoCell::cellHeight(r), c.height);
    cell.configureCell(r);
    auto* label = dynamic_cast<platform::ui::Label*>(cell.contentView().viewWithTag(901));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text, c.body);
    EXPECT_GT(label->frame().height(), 0);
  }
}

}  // namespace
