// Broadcasts and IM notices: their rows, the one conversation of each kind,
// unread counts and read flags by exact type, deletes by type, and the
// change notifications.
#include "conv_fixture.h"
#include "platform/bundle.h"
#include "util/LanUtil.h"

using nlohmann::json;

namespace convtest {
namespace {

class BroadcastTest : public ConvTest {
 protected:
  void SetUp() override {
    ConvTest::SetUp();
    platform::Bundle::main().setResourcePath(ORVIX_RESOURCES_DIR);
    LanUtil::setUserlanguage("zh-Hans");
  }

  static json broadcast(const std::string& msg_id, int type, const std::string& title, const std::string& time) {
    return {{"sender_id", "1"},        {"recver_id", "1001"},      {"msg_id", msg_id},
            {"sendtime", time},        {"msglen", "4"},            {"asz_titile", title},
            {"asz_message", "body"},   {"broadcast_type", type}};
  }
  std::string convOfType(int type) const {
    return scalar("select conv_id from conversation where conv_type = " + std::to_string(type));
  }
};

TEST_F(BroadcastTest, EachKindHasOneConversationCreatedByItsFirstBroadcast) {
  struct Case {
    int broadcast_type;
    int conv_type;
    const char* title;
  } cases[] = {{2, 6, "IM通知"}, {0, 5, "广播消息"}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.broadcast_type);
    std::string first = std::to_string(-100 - 10 * n), second = std::to_string(-101 - 10 * n);
    ++n;
    db_->saveBroadcast(json::array({broadcast(first, c.broadcast_type, "first title", "1700000100")}));
    EXPECT_EQ(convOfType(c.conv_type), first);
    EXPECT_EQ(scalar("select conv_title from conversation where conv_id = '" + first + "'"), c.title);
    EXPECT_TRUE(db_->isBroadcastSaved(first));
    db_->saveBroadcast(json::array({broadcast(second, c.broadcast_type, "second title", "1700000200")}));
    EXPECT_EQ(scalar("select count(*) from conversation where conv_type = " + std::to_string(c.conv_type)), "1");
    EXPECT_EQ(scalar("select last_msg_body || '|' || last_msg_time || '|' || last_msg_id || '|' || display_flag "
                     "from conversation where conv_id = '" + first + "'"),
              "second title|1700000200|" + second + "|0");
    EXPECT_EQ(db_->getAllNoReadBroadcastNum(c.broadcast_type), 2);
  }
  // the created conversation is announced, then each broadcast moves it
  EXPECT_EQ(changesOf(1).size(), 6u);
  EXPECT_EQ(changesOf(1)[0].info, (json{{"conv_id", "-100"}}));
  // a type other than 0 and 2 is kept with its value and moves the type-5 conversation
  db_->saveBroadcast(json::array({broadcast("77", 1, "one-many", "1700000300")}));
  EXPECT_EQ(scalar("select last_msg_body from conversation where conv_type = 5"), "one-many");
  EXPECT_EQ(db_->getAllNoReadBroadcastNum(1), 1);
  EXPECT_EQ(db_->getAllNoReadBroadcastNum(0), 2);
}

TEST_F(BroadcastTest, ReadFlagsCountsAndDeletesKeepToTheirType) {
  db_->saveBroadcast(json::array({broadcast("1", 0, "b1", "1700000001"), broadcast("2", 0, "b2", "1700000003"),
                                  broadcast("3", 2, "n1", "1700000002"), broadcast("4", 2, "n2", "1700000004")}));
  json list = db_->getBroadcastList(0);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["msg_id"], "2");  // newest first
  EXPECT_EQ(list[0]["read_flag"], 1);

  EXPECT_TRUE(db_->needUpdateBroadcastReadFlag("3"));
  db_->updateBroadcastReadFlagToReadAndUpdateConvIdAndBroadcastType("3", convOfType(6), 2);
  EXPECT_FALSE(db_->needUpdateBroadcastReadFlag("3"));
  ASSERT_EQ(changesOf(18).size(), 1u);
  EXPECT_EQ(changesOf(18)[0].info, (json{{"conv_id", convOfType(6)}, {"unread_msg_count", 1}}));
  // a wrong type marks nothing
  db_->updateBroadcastReadFlagToReadAndUpdateConvIdAndBroadcastType("1", convOfType(5), 2);
  EXPECT_TRUE(db_->needUpdateBroadcastReadFlag("1"));

  db_->setAllBroadcastToRead(0);
  EXPECT_EQ(db_->getAllNoReadBroadcastNum(0), 0);
  EXPECT_EQ(db_->getAllNoReadBroadcastNum(2), 1);
  // the conversation store's unread total reads the counts too
  EXPECT_EQ(db_->getAllNumNotReadedMessge(), 1);

  db_->deleteAllBroadcast(0);
  EXPECT_EQ(db_->getBroadcastList(0).size(), 0u);
  EXPECT_EQ(db_->getBroadcastList(2).size(), 2u);
  db_->deleteBroadcastByOneAndConvId("4", "ignored");
  EXPECT_FALSE(db_->isBroadcastSaved("4"));
  EXPECT_TRUE(db_->isBroadcastSaved("3"));
  // deleting broadcasts leaves their conversations and last messages
  EXPECT_EQ(scalar("select last_msg_body from conversation where conv_type = 6"), "n2");
  EXPECT_EQ(scalar("select last_msg_body from conversation where conv_type = 5"), "b2");
}

TEST_F(BroadcastTest, FailedInsertStillMovesTheConversation) {
  ASSERT_EQ(exec("create trigger fail_bc before insert on system_broadcast begin select raise(abort, 'x'); end"),
            SQLITE_OK);
  db_->saveBroadcast(json::array({broadcast("9", 2, "lost", "1700000009")}));
  EXPECT_FALSE(db_->isBroadcastSaved("9"));
  EXPECT_EQ(scalar("select last_msg_body from conversation where conv_type = 6"), "lost");
  EXPECT_TRUE(logged("-[ConvDAO saveBroadcast:],exe state is"));
}

}  // namespace
}  // namespace convtest
