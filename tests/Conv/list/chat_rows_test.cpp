// The rows of the chats tab without a server: badge texts, the send-state
// icon of a reused row, the detail line's precedence and the last-message
// line that never rewrites its message.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Conv/list/last_record_view.h"
#include "Conv/list/new_msg_number_util.h"
#include "Conv/list/query_result_cell.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "store/records/conversation.h"
#include "support/screen_fixture.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;

namespace {

class ChatRows : public testsupport::ScreenFixture {};

std::shared_ptr<Conversation> conversation(int type, const std::string& body, int sendFlag) {
  auto c = std::make_shared<Conversation>();
  c->conv_id = std::string(type == 1 ? "g1" : "1002");
  c->conv_type = type;
  c->conv_title = std::string("张丽");
  auto r = std::make_shared<ConvRecord>();
  r->msg_body = body;
  r->msg_type = 0;
  r->send_flag = sendFlag;
  r->msg_time = std::string("1765850000");
  c->last_record = r;
  c->displayTime = true;
  c->displayRcvMsgFlag = true;
  return c;
}

TEST_F(ChatRows, BadgeTexts) {
  struct Case {
    int n;
    bool shown;
    bool label;
    const char* text;
  };
  const Case cases[] = {{0, false, false, ""}, {1, true, true, "1"}, {99, true, true, "99"},
                        {100, true, true, "99+"}, {5000, true, true, "99+"}, {-1, true, false, ""}};
  View host(Rect(0, 0, 48, 48));
  NewMsgNumberUtil::addNewMsgNumberView(host);
  View* badge = host.viewWithTag(NewMsgNumberUtil::kBadgeTag);
  auto* label = dynamic_cast<Label*>(badge->viewWithTag(NewMsgNumberUtil::kLabelTag));
  ASSERT_NE(label, nullptr);
  for (const Case& k : cases) {
    NewMsgNumberUtil::displayNewMsgNumber(host, k.n);
    EXPECT_EQ(!badge->hidden, k.shown) << k.n;
    EXPECT_EQ(!label->hidden, k.label) << k.n;
    if (k.label) {
      EXPECT_EQ(label->text, k.text) << k.n;
    }
  }
  NewMsgNumberUtil::displayNewMsgNumber(host, -1);
  EXPECT_EQ(badge->frame().size.width, 15);
  NewMsgNumberUtil::displayNewMsgNumber(host, 100);
  const double w100 = badge->frame().size.width;
  NewMsgNumberUtil::displayNewMsgNumber(host, 5000);
  EXPECT_EQ(badge->frame().size.width, w100);
  // A view without a badge is left alone.
  View bare(Rect(0, 0, 48, 48));
  NewMsgNumberUtil::displayNewMsgNumber(bare, 3);
  EXPECT_TRUE(bare.subviews().empty());
}

TEST_F(ChatRows, AReusedRowNeverKeepsThePreviousSendStatePicture) {
  QueryResultCell cell("Cell1");
  cell.setFrame(Rect(0, 0, 320, 64));
  cell.configCell(*conversation(0, "失败的消息", -1));
  EXPECT_FALSE(cell.sendStateView().hidden);
  EXPECT_NE(cell.sendStateView().image, nullptr);
  EXPECT_EQ(cell.detailView().frame().minX(), 82);
  for (int state : {1, 4, 5}) {
    cell.configCell(*conversation(0, "下一条", state));
    EXPECT_TRUE(cell.sendStateView().hidden) << state;
    EXPECT_EQ(cell.sendStateView().image, nullptr) << state;
    EXPECT_EQ(cell.detailView().frame().minX(), 58) << state;
  }
}

TEST_F(ChatRows, MentionBeatsDraftAndDraftBeatsTheLastMessage) {
  QueryResultCell cell("Cell1");
  cell.setFrame(Rect(0, 0, 320, 64));
  auto group = conversation(1, "周五开会", 1);
  group->lastInput_msg = std::string("草稿内容");
  group->is_tip_me = true;
  cell.configCell(*group);
  const std::string mention = util::ui::localized("someone_at_me");
  EXPECT_EQ(cell.detailView().drawnText().rfind(mention, 0), 0u) << cell.detailView().drawnText();
  EXPECT_NE(cell.detailView().drawnText().find("周五开会"), std::string::npos);
  group->is_tip_me = false;
  cell.configCell(*group);
  EXPECT_EQ(cell.detailView().drawnText(), util::ui::localized("draft") + "草稿内容");
  group->lastInput_msg = std::string();
  cell.configCell(*group);
  EXPECT_EQ(cell.detailView().drawnText().find("周五开会") != std::string::npos, true);
}

TEST_F(ChatRows, TheLineBringsAFarMatchIntoViewWithoutRewritingTheMessage) {
  LastRecordView line(Rect(0, 0, 200, 24));
  line.maxWidth = 120;
  line.msgBody = "the quick brown fox jumps over the lazy dog and then MATCH here";
  line.specialStr = "match";
  const std::string body = line.msgBody;
  line.display();
  EXPECT_EQ(line.msgBody, body);
  EXPECT_EQ(line.drawnText().rfind("...", 0), 0u) << line.drawnText();
  EXPECT_NE(line.drawnText().find("MATCH"), std::string::npos) << line.drawnText();
  const std::string first = line.drawnText();
  line.display();
  EXPECT_EQ(line.drawnText(), first);

  EXPECT_EQ(line.getColorArray("aMatchmatch"),
            (std::vector<std::string>{"0", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1"}));
  line.specialStr.clear();
  EXPECT_TRUE(line.getColorArray("abc").empty());
  // A line that fits draws without the ellipsis.
  line.msgBody = "短";
  line.display();
  EXPECT_EQ(line.drawnText(), "短");
}

}  // namespace
