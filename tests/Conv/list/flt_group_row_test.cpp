// The flight-group row: name, time (the creation time without a last
// message), the last message with the sender's name in groups, the picture
// and voice marks, an empty area for other kinds, and a refill that leaves
// nothing of the previous message behind.
#include <gtest/gtest.h>

#include <memory>

#include "Conv/list/flt_group_list_view_util.h"
#include "Conv/list/last_record_view.h"
#include "Conv/list/new_msg_number_util.h"
#include "platform/ui/label.h"
#include "store/records/conversation.h"
#include "support/screen_fixture.h"
#include "util/StringUtil.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;

namespace {

class FltGroupRow : public testsupport::ScreenFixture {
 protected:
  static std::shared_ptr<Conversation> group(int msgType, const std::string& body) {
    auto c = std::make_shared<Conversation>();
    c->conv_id = std::string("flt");
    c->conv_type = 1;
    c->conv_title = std::string("MU5101 航班群");
    c->create_time = std::string("1765800000");
    c->unread = 3;
    auto r = std::make_shared<ConvRecord>();
    r->msg_type = msgType;
    r->msg_body = body;
    r->msg_time = std::string("1765850000");
    r->setEmp_name("张丽");
    c->last_record = r;
    return c;
  }
  static View& area(TableViewCell& cell) { return *cell.contentView().viewWithTag(FltGroupListViewUtil::kMessageTag); }
  // The text of the message rendering's one-line preview, one label per
  // character.
  static std::string previewText(View& line) {
    std::string text;
    for (auto& v : line.subviews()) {
      if (auto* label = dynamic_cast<Label*>(v.get())) text += label->text;
    }
    return text;
  }
};

TEST_F(FltGroupRow, ShowsTheLastMessageByKind) {
  auto cell = FltGroupListViewUtil::initCell("flt");
  auto text = group(0, "登机口改到 B12");
  FltGroupListViewUtil::configCellAndConversation(*cell, *text);
  EXPECT_EQ(dynamic_cast<Label*>(cell->contentView().viewWithTag(FltGroupListViewUtil::kNameTag))->text,
            "MU5101 航班群");
  ASSERT_EQ(area(*cell).subviews().size(), 1u);
  EXPECT_EQ(previewText(*area(*cell).subviews()[0]), "张丽:登机口改到 B12");
  View* logo = cell->contentView().viewWithTag(FltGroupListViewUtil::kLogoTag);
  EXPECT_FALSE(logo->viewWithTag(NewMsgNumberUtil::kBadgeTag)->hidden);

  // A refill leaves one view; a picture shows its mark, a file nothing.
  FltGroupListViewUtil::configCellAndConversation(*cell, *group(1, "pic.png"));
  ASSERT_EQ(area(*cell).subviews().size(), 1u);
  EXPECT_EQ(dynamic_cast<Label*>(area(*cell).subviews()[0].get())->text, util::ui::localized("msg_type_pic"));
  FltGroupListViewUtil::configCellAndConversation(*cell, *group(4, "file.doc"));
  EXPECT_TRUE(area(*cell).subviews().empty());

  // A group notice line never gets the sender's name.
  FltGroupListViewUtil::configCellAndConversation(*cell, *group(8, "张丽邀请了王波"));
  ASSERT_EQ(area(*cell).subviews().size(), 1u);
  EXPECT_EQ(previewText(*area(*cell).subviews()[0]), "张丽邀请了王波");
}

TEST_F(FltGroupRow, WithoutALastMessageTimeShowsTheCreationTime) {
  auto cell = FltGroupListViewUtil::initCell("flt");
  auto conv = group(0, "");
  conv->last_record.get()->msg_time = std::string("");
  FltGroupListViewUtil::configCellAndConversation(*cell, *conv);
  EXPECT_EQ(dynamic_cast<Label*>(cell->contentView().viewWithTag(FltGroupListViewUtil::kTimeTag))->text,
            StringUtil::getLastMessageDisplayTime("1765800000"));
  EXPECT_TRUE(area(*cell).subviews().empty());
}

}  // namespace
