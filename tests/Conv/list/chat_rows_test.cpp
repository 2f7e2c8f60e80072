// The rows of the chats tab without a server: badge texts, the send-state
// icon of a reused row, the detail line's precedence and the last-message
// line that never rewrites its message.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Conv/list/last_record_view.h"
#include "Conv/list/new_msg_number_util.h"
#include "Conv/list/query_result_cell.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/text_measurer.h"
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

TEST_F(ChatRows, TheBadgePictureStretchesBetweenItsRoundedEnds) {
  View host(Rect(0, 0, 48, 48));
  NewMsgNumberUtil::addNewMsgNumberView(host);
  auto* badge = dynamic_cast<ImageView*>(host.viewWithTag(NewMsgNumberUtil::kBadgeTag));
  ASSERT_NE(badge, nullptr);
  ASSERT_NE(badge->image, nullptr);
  EXPECT_TRUE(badge->image->isResizable());
  EXPECT_EQ(badge->image->capInsets(), (EdgeInsets{9, 9, 9, 9}));
  // The caps leave a middle to stretch: a picture narrower than both caps
  // draws as two halves with a gap between them.
  const Size picture = badge->image->size();
  EXPECT_GT(picture.width, 18);
  EXPECT_GT(picture.height, 18);
}

// A row reused between an ordinary conversation and a flight group: the
// flight group's name keeps the row's own grey, the other is black.
TEST_F(ChatRows, AFlightGroupNameKeepsTheRowsGreyOnAReusedRow) {
  QueryResultCell cell("Cell1");
  cell.setFrame(Rect(0, 0, 320, 64));
  const Color grey = Color::rgb255(85, 85, 85);
  auto flight = conversation(1, "起飞", 1);
  flight->conv_id = std::string("g7001");
  auto plain = conversation(0, "你好", 1);
  const struct {
    std::shared_ptr<Conversation> conv;
    Color colour;
    double size;
  } steps[] = {{flight, grey, 16}, {plain, Color::black(), 16.5}, {flight, grey, 16}};
  for (const auto& step : steps) {
    cell.configCell(*step.conv);
    EXPECT_EQ(cell.nameLabel().textColor, step.colour) << step.conv->conv_id.get();
    EXPECT_DOUBLE_EQ(cell.nameLabel().font.pointSize, step.size) << step.conv->conv_id.get();
  }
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

// The front cut takes whole characters: an emoji at the cut never leaves
// half of itself behind the ellipsis, whatever the room.
TEST_F(ChatRows, TheLinesFrontCutNeverSplitsAnEmoji) {
  std::string front;
  for (int i = 0; i < 30; ++i) front += "\U0001F600";
  for (double width = 100; width <= 200; width += 7) {
    SCOPED_TRACE(width);
    LastRecordView line(Rect(0, 0, 200, 24));
    line.maxWidth = width;
    line.msgBody = front + "MATCH";
    line.specialStr = "match";
    line.display();
    EXPECT_EQ(line.drawnText().rfind("...", 0), 0u) << line.drawnText();
    EXPECT_EQ(line.drawnText().find("\xEF\xBF\xBD"), std::string::npos) << line.drawnText();
    EXPECT_NE(line.drawnText().find("MATCH"), std::string::npos);
  }
}

TEST_F(ChatRows, TheLineMarksMatchesOfAnyCaseBeyondAscii) {
  struct Case {
    const char* body;
    const char* search;
    std::vector<std::string> map;
  };
  const Case cases[] = {
      {"Ａｂ-ａＢ-ab", "ＡＢ", {"1", "1", "0", "1", "1", "0", "0", "0"}},  // full-width letters of Chinese input
      {"x\u00C9mile", "\u00E9MILE", {"0", "1", "1", "1", "1", "1"}},  // Latin-1
      {"\u0141\u00F3d\u017A", "\u0142\u00D3D\u0179", {"1", "1", "1", "1"}},  // Latin Extended-A
      {"\u041C\u0438\u0440", "\u043C\u0418\u0420", {"1", "1", "1"}},         // Cyrillic
      {"\u039F\u03B4\u03CC\u03C2", "\u03BF\u0394\u03CC\u03A3", {"1", "1", "1", "1"}},  // Greek, final sigma
      {"\u00D7\u00F7", "\u00F7", {"0", "1"}},  // the signs have no case
      {"Ich", "\u0131ch", {"0", "0", "0"}},  // the dotless i is not an i
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    LastRecordView line(Rect(0, 0, 200, 24));
    line.specialStr = c.search;
    EXPECT_EQ(line.getColorArray(c.body), c.map);
  }
  // A far match of another case still comes into view.
  LastRecordView line(Rect(0, 0, 200, 24));
  line.maxWidth = 120;
  line.msgBody = "the quick brown fox jumps over the lazy dog and then ＭＡＴＣＨ here";
  line.specialStr = "ｍａｔｃｈ";
  line.display();
  EXPECT_EQ(line.drawnText().rfind("...", 0), 0u) << line.drawnText();
  EXPECT_NE(line.drawnText().find("ＭＡＴＣＨ"), std::string::npos) << line.drawnText();
}

TEST_F(ChatRows, TheMutedIconAndTheLineWidthFollowTheListOrTheSearch) {
  // W 320: the text has 320 - 98 = 222 points; a muted chat in the list
  // keeps 80 per cent of it for its line and puts the icon at the right edge,
  // or left of the unread badge.
  struct Case {
    const char* name;
    bool list;
    int recvFlag;
    int unread;
    bool iconShown;
    double lineWidth;
  };
  const Case cases[] = {
      {"muted, nothing unread", true, 1, 0, true, 222 * 0.8},
      {"muted with unread", true, 1, 3, true, 222 * 0.8},
      {"not muted", true, 0, 3, false, 222},
      {"muted, in the search results", false, 1, 3, false, 222},
  };
  QueryResultCell cell("Cell1");
  cell.setFrame(Rect(0, 0, 320, 64));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto conv = conversation(0, "你好", 1);
    conv->recv_flag = c.recvFlag;
    conv->unread = c.unread;
    conv->displayTime = c.list;
    conv->displayRcvMsgFlag = c.list;
    if (c.list) {
      cell.configCell(*conv);
    } else {
      cell.configSearchResultCell(*conv);
    }
    EXPECT_EQ(!cell.mutedView().hidden, c.iconShown);
    if (c.list) {
      EXPECT_DOUBLE_EQ(cell.detailView().frame().width(), c.lineWidth);
    } else {
      EXPECT_DOUBLE_EQ(cell.detailView().maxWidth, c.lineWidth);
    }
    if (!c.iconShown) continue;
    const double iconWidth = cell.mutedView().frame().width();
    View* badge = cell.logoView().viewWithTag(NewMsgNumberUtil::kBadgeTag);
    ASSERT_NE(badge, nullptr);
    const double x = c.unread > 0 ? 320 - 10 - iconWidth - 10 - badge->frame().width() : 320 - 10 - iconWidth;
    EXPECT_DOUBLE_EQ(cell.mutedView().frame().minX(), x);
  }
}

TEST_F(ChatRows, SearchResultsShowNoTimeAndGiveTheNameTheWholeWidth) {
  QueryResultCell cell("Cell1");
  cell.setFrame(Rect(0, 0, 320, 64));
  auto conv = conversation(0, "约个时间", 1);
  cell.configCell(*conv);
  EXPECT_FALSE(cell.timeLabel().hidden);
  EXPECT_DOUBLE_EQ(cell.timeLabel().frame().width(), 222 * 0.2);
  EXPECT_DOUBLE_EQ(cell.timeLabel().frame().maxX(), 310);
  EXPECT_DOUBLE_EQ(cell.nameLabel().frame().width(), 222 * 0.8);

  // A record hit: the name above, the matched message below it.
  conv->displayTime = false;
  conv->displayRcvMsgFlag = false;
  conv->specialStr = "时间";
  cell.configSearchResultCell(*conv);
  EXPECT_TRUE(cell.timeLabel().hidden);
  EXPECT_DOUBLE_EQ(cell.timeLabel().frame().width(), 0);
  EXPECT_DOUBLE_EQ(cell.nameLabel().frame().width(), 222);
  EXPECT_FALSE(cell.nameLabel().hidden);
  EXPECT_EQ(cell.detailView().drawnText(), "约个时间");
  EXPECT_DOUBLE_EQ(cell.detailView().frame().minY(), QueryResultCell::defaultDetailY);

  // A conversation found by its name: the title alone, in the middle.
  conv->last_record = std::make_shared<ConvRecord>();
  conv->specialStr = "张";
  cell.configSearchResultCell(*conv);
  EXPECT_TRUE(cell.nameLabel().hidden);
  EXPECT_EQ(cell.detailView().drawnText(), "张丽");
  EXPECT_DOUBLE_EQ(cell.detailView().frame().minY(), 20);
  // So do the channels that no person stands behind, such as the notices.
  conv->conv_type = 6;
  conv->conv_title = std::string("IM通知");
  conv->specialStr = "通知";
  cell.configSearchResultCell(*conv);
  EXPECT_EQ(cell.detailView().drawnText(), "IM通知");
}

TEST_F(ChatRows, TheLastMessageLineByKindAndSender) {
  struct Case {
    int convType;
    int msgType;
    const char* body;
    std::string line;
  };
  const std::string pic = util::ui::localized("msg_type_pic");
  const std::string voice = util::ui::localized("msg_type_record");
  const std::string file = util::ui::localized("msg_type_file");
  const Case cases[] = {
      {1, 0, "周五开会", "王强:周五开会"},
      {1, 8, "王强加入了群", "王强加入了群"},  // a notice line names nobody in front
      {1, 1, "a.jpg", "王强:" + pic},
      {0, 2, "v.amr", voice},
      {0, 4, "报告.doc", file + "报告.doc"},
      {0, 9, "位置", ""},
  };
  QueryResultCell cell("Cell1");
  cell.setFrame(Rect(0, 0, 640, 64));  // room for the whole line
  for (const Case& c : cases) {
    auto conv = conversation(c.convType, c.body, 1);
    conv->last_record.get()->msg_type = c.msgType;
    conv->last_record.get()->setEmp_name("王强");
    cell.configCell(*conv);
    EXPECT_EQ(cell.detailView().drawnText(), c.line) << c.convType << "/" << c.msgType;
  }
}

TEST_F(ChatRows, TheLineKeepsRoomForItsEllipsisAndDrawsFacesByTheirCode) {
  auto m = TextMeasurer::current();
  LastRecordView line(Rect(0, 0, 200, 24));
  const Font font = line.textFont;
  const double e = m.width(u"...", font);
  line.msgBody = "abcdef";
  // Exactly the room before the ellipsis: the whole text, no ellipsis.
  line.maxWidth = m.width(u"abcdef", font) + e;
  line.display();
  EXPECT_EQ(line.drawnText(), "abcdef");
  // One character more than fits: the last place shows the ellipsis.
  line.msgBody = "abcdefg";
  line.display();
  EXPECT_EQ(line.drawnText(), "abcdef...");
  line.msgBody.clear();
  line.display();
  EXPECT_EQ(line.drawnText(), "");
  EXPECT_TRUE(line.subviews().empty());

  // Faces: each takes 18 points but needs 24 before the ellipsis.
  line.maxWidth = 200;
  line.msgBody = "[/r_01][/02]";
  line.display();
  // A face whose picture is missing keeps its 17 x 17 square.
  std::vector<double> faces;
  for (const auto& v : line.subviews()) {
    if (auto* face = dynamic_cast<ImageView*>(v.get())) {
      faces.push_back(face->frame().minX());
      EXPECT_EQ(face->frame().size, (Size{17, 17}));
    }
  }
  EXPECT_EQ(faces, (std::vector<double>{0, 18}));
  line.maxWidth = 18 + 24 + e - 1;  // room for the first face only
  line.display();
  EXPECT_EQ(line.drawnText(), "[/r_01]...");
}

}  // namespace
