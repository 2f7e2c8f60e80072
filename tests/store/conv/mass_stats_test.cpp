// Mass-message reply statistics and upkeep: unread counts in every cut,
// receivers by rank, the temporary receiver tree, deletes, pictures, the
// draft, and the merge of split single chats under a manual clock.
#include "conv_fixture.h"
#include "platform/clock.h"
#include "store/conv/mass_dao.h"
#include "util/StringUtil.h"

using nlohmann::json;

namespace convtest {
namespace {

// The server time of a connection whose clock is the platform's.
class ClockConn : public TestConn {
 public:
  // Ties the store's idea of now to the platform clock, so a manual clock moves it. Milliseconds
  // are cut down to whole seconds, the unit in which the merge tests step.
  int32_t getCurrentTime() const override {
    return static_cast<int32_t>(platform::Clock::current().wallMillis() / 1000);
  }
};

// Directory: 10 Head (covers 10, 11, 12) with 11 Sales and 12 Tech below
// it, 20 Other. Links: 2001 Sales rank 8; 2002 Sales rank 3; 2003 Tech
// rank 3 and Sales rank 8; 3001 Other rank 0. The conversation m1 names
// department 10 and employee 3001.
class MassStatsTest : public ConvTest {
 protected:
  void SetUp() override {
    ConvTest::SetUp();
    mass_ = MassDAO::getDatabase();
    addEmployees();
    addEmp(3001, "赵六", "zhaoliu", 0, 1, false);
    exec("delete from emp_dept");
    // The sub_dept column lists a department together with those below it. Receivers of a named
    // department are found through this list, which is why 10 covers people linked only to 11 and
    // 12.
    exec("insert into department(dept_id, dept_name, dept_parent, dept_sort, sub_dept, dept_parent_dept) values "
         "(10, 'Head', 0, 1, '10,11,12', NULL), (11, 'Sales', 10, 5, '11', '10'), (12, 'Tech', 10, 6, '12', '10'), "
         "(20, 'Other', 0, 2, '20', NULL)");
    exec("insert into emp_dept(emp_id, dept_id, rank_id) values (2001, 11, 8), (2002, 11, 3), (2003, 12, 3), "
         "(2003, 11, 8), (3001, 20, 0)");
    // The status of 2001 and the pinyin names set here decide the order of the receiver lists:
    // status counts first, so 2001 comes after 3001 although zhangsan sorts before zhaoliu.
    exec("update employee set emp_dept_id = 11, emp_status = 2, emp_pinyin = 'zhangsan' where emp_id = 2001");
    exec("update employee set emp_dept_id = 11, emp_pinyin = 'lisi' where emp_id = 2002");
    exec("update employee set emp_dept_id = 12, emp_pinyin = 'wangwu' where emp_id = 2003");
    exec("update employee set emp_dept_id = 20, emp_pinyin = 'zhaoliu' where emp_id = 3001");
    mass_->addConversation({{"conv_id", "m1"}, {"conv_title", "t"}, {"create_emp_id", 1001},
                            {"create_time", "100"}, {"last_msg_id", -1}, {"emp_count", 4}});
    mass_->addConvMember(json::array({{{"conv_id", "m1"}, {"member_type", 0}, {"member_id", 10}},
                                      {{"conv_id", "m1"}, {"member_type", 1}, {"member_id", 3001}}}));
    sent_ = add({{"conv_id", "m1"}, {"emp_id", 1001}, {"msg_type", 0}, {"msg_body", "hi"}, {"msg_time", "200"}});
  }
  int32_t add(const json& d) {
    auto r = mass_->addConvRecord(d);
    return r ? (*r)["msg_id"].get<int32_t>() : 0;
  }
  // A read_flag of 1 stores the reply as unread, 0 as already read. A failed ASSERT returns from
  // this helper only, and the calling test goes on.
  void replyFrom(int32_t emp, int32_t read_flag, const std::string& origin, int32_t type = 0) {
    ASSERT_GT(add({{"conv_id", "m1"}, {"emp_id", emp}, {"msg_type", type}, {"msg_body", "re"}, {"msg_time", "300"},
                   {"msg_flag", 1}, {"read_flag", read_flag}, {"send_msg_id", sent_}, {"origin_msg_id", origin}}),
              0);
  }

  std::shared_ptr<MassDAO> mass_;
  int32_t sent_ = 0;
};

TEST_F(MassStatsTest, UnreadCountsInEveryCutAndReceiversByRank) {
  replyFrom(2001, 1, "a");
  replyFrom(2001, 1, "b");
  replyFrom(2002, 1, "c");
  replyFrom(3001, 0, "d");
  // The getters run while the table is filled. Three of the four replies are unread, two of them
  // from 2001. The lower-rank count is 2: it leaves out 2002, whose rank is 3, and the reply of
  // 3001, already read.
  struct Case {
    const char* cut;
    int32_t got, want;
  } cases[] = {
      {"all", mass_->getAllUnReadNum(), 3},
      {"conversation", mass_->getUnReadNumByConvId("m1"), 3},
      {"record", mass_->getUnReadNumByMsgId(sent_), 3},
      {"receiver", mass_->getUnReadNumByEmpIdAndMsgId(2001, sent_), 2},
      {"lower-rank receivers", mass_->getUnReadNumByConvIDAndMsgId("m1", sent_), 2},
      {"unknown conversation", mass_->getUnReadNumByConvId("none"), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.cut;

  // 2003 is in both lists; within a status by pinyin, status first.
  auto lower = mass_->getEmpsEqAndBelowTreeRankByConvIDAndMsgId("m1", sent_);
  // Ranks 8 and 0 fall in the lower list and rank 3 in the upper one; 2003 has a link of each kind
  // and so shows up in both. Having sent no reply does not remove a receiver here.
  EXPECT_EQ(idsOf(lower), (std::vector<int32_t>{2003, 3001, 2001}));
  EXPECT_EQ(lower[2]->unread, 2);
  EXPECT_EQ(lower[2]->emp_name(), "张三");
  EXPECT_EQ(idsOf(mass_->getEmpsEqAndAboveTreeRankByConvIDAndMsgId("m1", sent_)), (std::vector<int32_t>{2002, 2003}));
  // Without the conversation id the list holds only those who answered the record: 2003 drops out,
  // while 3001 stays although its reply is read.
  EXPECT_EQ(idsOf(mass_->getEmpsEqAndBelowTreeRankByMsgId(sent_)), (std::vector<int32_t>{3001, 2001}));
  EXPECT_EQ(mass_->getReceiverEmpIdsByConvId("m1"), (std::vector<int32_t>{2001, 2002, 2003, 3001}));

  auto list = mass_->getAllMassConversation();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]->unread.get(), 3);
  EXPECT_EQ(list[0]->emp_count.get(), 4);
  exec("delete from mass_conversation");
  EXPECT_TRUE(mass_->getAllMassConversation().empty());
}

// Department ids of ten digits are valid up to 2147483647; past it a piece
// names no department.
TEST_F(MassStatsTest, ReceiversIncludeDepartmentsWithTenDigitIds) {
  addEmp(2004, "钱七", "qianqi", 0, 1, false);
  addEmp(2005, "孙八", "sunba", 0, 1, false);
  // 2147483648 is one past the largest signed 32-bit number; the valid pieces beside it must still
  // count. The two large valid ids have no row in department, so this list and the links are
  // enough.
  exec("update department set sub_dept = '10,11,12,1000000000,2147483647,2147483648,99999999999' where dept_id = 10");
  exec("insert into emp_dept(emp_id, dept_id, rank_id) values (2004, 1000000000, 8), (2005, 2147483647, 3)");
  exec("update employee set emp_pinyin = 'sunba' where emp_id = 2005");
  EXPECT_EQ(mass_->getReceiverEmpIdsByConvId("m1"), (std::vector<int32_t>{2001, 2002, 2003, 2004, 2005, 3001}));
  EXPECT_EQ(idsOf(mass_->getEmpsEqAndAboveTreeRankByConvIDAndMsgId("m1", sent_)),
            (std::vector<int32_t>{2002, 2005, 2003}));
}

TEST_F(MassStatsTest, TheTemporaryTreeHoldsReceiverDepartmentsTheirAncestorsAndSubtreeCounts) {
  EXPECT_FALSE(mass_->isInTheSameDept());  // empty
  replyFrom(2001, 1, "a");
  replyFrom(3001, 1, "b");
  mass_->createTempDeptAndEmpByConvIDAndMsgId("m1", sent_);
  // The three are the lower-rank receivers 2001, 2003 and 3001. Departments come from the links
  // that give the low rank, so 2003 adds Sales and not Tech, and Head is there only as the parent
  // of Sales.
  EXPECT_EQ(mass_->getBelowThreeEmpNum(), 3);
  EXPECT_FALSE(mass_->isInTheSameDept());
  // In the temporary table sub_dept is a number, not a list: 1 for Head, which has only Sales
  // below it in this tree, and 0 for the leaves.
  EXPECT_EQ(scalar("select group_concat(dept_id || ':' || dept_parent || ':' || sub_dept || ':' || "
                   "ifnull(dept_parent_dept, '-'), ' ') from (select * from temp_department order by dept_id)"),
            "10:0:1:- 11:10:0:10 20:0:0:-");

  auto top = mass_->getTempDeptInfoWithLevelAndLevelAndSelectedAndMsgId("0", 1, true, sent_);
  ASSERT_EQ(top.size(), 2u);
  EXPECT_EQ(top[0]->dept_id, 10);
  EXPECT_EQ(top[0]->dept_name(), "Head");
  // 2003 is linked to Sales too but has not answered this record, so it adds nothing to the total.
  EXPECT_EQ(top[0]->totalNum, 1);  // 2001 in Sales below it
  EXPECT_EQ(top[0]->subDeptsStr, "1");
  EXPECT_TRUE(top[0]->isChecked);
  EXPECT_EQ(top[1]->dept_id, 20);
  EXPECT_EQ(top[1]->totalNum, 1);
  auto sales = mass_->getTempDeptInfoWithLevelAndLevelAndSelectedAndMsgId("10", 2, false, sent_);
  ASSERT_EQ(sales.size(), 1u);
  EXPECT_EQ(sales[0]->dept_id, 11);
  EXPECT_EQ(mass_->getUnReadNumByDeptIdAndMsgId("99", sent_), 0);
  auto emps = mass_->getTempDeptEmpInfoWithLevelAndLevelAndSelectedAndMsgId("11", 3, true, sent_);
  ASSERT_TRUE(emps);
  ASSERT_EQ(emps->size(), 1u);
  EXPECT_EQ((*emps)[0]->emp_id(), 2001);
  EXPECT_EQ((*emps)[0]->unread, 1);
  EXPECT_EQ((*emps)[0]->emp_level, 3);
  // Head has no receiver of its own, only those in Sales, and the result is then empty rather than
  // a list of no entries.
  EXPECT_FALSE(mass_->getTempDeptEmpInfoWithLevelAndLevelAndSelectedAndMsgId("10", 1, true, sent_));
  // A rebuild replaces the tree.
  exec("delete from mass_conv_member where member_type = 0");
  mass_->createTempDeptAndEmpByConvIDAndMsgId("m1", sent_);
  EXPECT_EQ(mass_->getBelowThreeEmpNum(), 1);
  EXPECT_TRUE(mass_->isInTheSameDept());
}

TEST_F(MassStatsTest, DeletesKeepWhatTheyShouldAndPicturesIncludeReplies) {
  replyFrom(2001, 1, "pic", 1);
  // Stored after the reply but dated before it, 150 against 300, so its first place in the
  // pictures below does not come from the order of storing.
  add({{"conv_id", "m1"}, {"emp_id", 1001}, {"msg_type", 1}, {"msg_body", "p0"}, {"msg_time", "150"}});
  auto pics = mass_->getPicConvRecordBy("m1");
  ASSERT_EQ(pics.size(), 2u);
  EXPECT_EQ(pics[0]->msg_body.get(), "p0");
  EXPECT_EQ(pics[1]->emp_id.get(), 2001);

  mass_->updateLastInputMsgByConvIdLastInputMsg("m1", "draft");
  EXPECT_EQ(mass_->getLastInputMsgByConvId("m1"), "draft");
  EXPECT_EQ(mass_->getLastInputMsgByConvId("none"), "");
  // The conversation m1 was added to the mass store only; the conv_type of 7 sends the single-chat
  // store's lookup there.
  EXPECT_EQ(db_->getConversationByDicData({{"conv_id", "m1"}, {"conv_type", 7}})->lastInput_msg.get(), "draft");
  mass_->updateLastInputMsgTimeByConvIdNowTime("m1", "999");
  EXPECT_EQ(scalar("select last_msg_time from mass_conversation"), "999");

  const std::filesystem::path folder = StringUtil::newRcvFilePath();
  // A picture's files take their names from the message body, one plain and one with small in
  // front; re is the body of the reply.
  const char* const kPictureFiles[] = {"p0.png", "smallp0.png", "re.png", "smallre.png"};
  for (const char* name : kPictureFiles) testsupport::writeFile(folder / name, "x");
  const std::string last = scalar("select last_msg_id from mass_conversation");
  mass_->deleteOneMsg(last);
  EXPECT_EQ(scalar("select last_msg_id from mass_conversation"), last);  // still points at it
  mass_->deleteConvRecordBy("m1");
  // The two pictures' files went with their records.
  for (const char* name : kPictureFiles) EXPECT_FALSE(std::filesystem::exists(folder / name)) << name;
  EXPECT_EQ(mass_->getConvRecordCountBy("m1"), 0);
  // Clearing the records empties the last message but keeps the conversation row and, as the next
  // line checks, both members. The expected null1 is the missing body followed by the row count.
  EXPECT_EQ(scalar("select ifnull(last_msg_body, 'null') || count(*) from mass_conversation"), "null1");
  EXPECT_EQ(scalar("select count(*) from mass_conv_member"), "2");
  add({{"conv_id", "m1"}, {"emp_id", 1001}, {"msg_type", 0}, {"msg_body", "again"}, {"msg_time", "400"}});
  mass_->deleteConvAndConvRecordsBy("m1");
  EXPECT_EQ(scalar("select (select count(*) from mass_conversation) + (select count(*) from mass_conv_member) + "
                   "(select count(*) from mass_conv_records)"),
            "0");
}

class MassMergeTest : public ConvTest {
 protected:
  void SetUp() override {
    ConvTest::SetUp();
    store::setConvConn(clock_conn_);
    addEmployees();
  }
  // The split conversation "7|2001" with one record from 2001 written
  // `age` seconds before now, and one of the user's.
  void splitChat(int64_t age) {
    const int64_t now = platform::Clock::current().wallMillis() / 1000;
    db_->addConversation(json::array({{{"conv_id", "7|2001"}, {"conv_type", 8}, {"conv_title", "split"}}}));
    // A negative age means no message from the peer at all; the user's own record is stored either
    // way.
    if (age >= 0) store(record("7|2001", 2001, "from him", std::to_string(now - age)));
    store(record("7|2001", 1001, "mine", std::to_string(now - 10), 0));
  }
  std::shared_ptr<Conversation> splitConv(bool named = true) {
    auto conv = std::make_shared<Conversation>();
    conv->conv_id = "7|2001";
    auto emp = std::make_shared<Emp>();
    if (named) emp->setEmp_name("张三");
    conv->emp = emp;
    return conv;
  }

  platform::ScopedManualClock clock_;
  std::shared_ptr<ClockConn> clock_conn_ = std::make_shared<ClockConn>();
};

// The age runs from the peer's first message and must exceed 3 * 86400 = 259200 seconds: at 172800
// and at 259200 the merge is refused, at 259201 it goes ahead. The user's own message is then just
// 86411 seconds old, so it does not hold the merge back.
TEST_F(MassMergeTest, ASplitChatMergesOnlyOnceThePeersFirstMessageIsOlderThanThreeDays) {
  splitChat(2 * 86400);
  auto mass = MassDAO::getDatabase();
  EXPECT_FALSE(mass->mergeMassMessageToSingleConv(*splitConv()));
  EXPECT_EQ(scalar("select count(*) from conv_records where conv_id = '7|2001'"), "2");
  EXPECT_EQ(scalar("select count(*) from conversation where conv_id = '2001'"), "0");

  clock_->advance(std::chrono::seconds(86400));  // exactly three days: still not
  EXPECT_FALSE(mass->mergeMassMessageToSingleConv(*splitConv()));
  clock_->advance(std::chrono::seconds(1));
  ASSERT_TRUE(mass->mergeMassMessageToSingleConv(*splitConv()));
  EXPECT_EQ(scalar("select count(*) from conv_records where conv_id = '2001'"), "2");
  EXPECT_EQ(scalar("select count(*) from conversation where conv_id = '7|2001'"), "0");
  EXPECT_EQ(scalar("select conv_type || '/' || conv_title || '/' || create_emp_id || '/' || last_msg_body || '/' || "
                   "display_flag from conversation where conv_id = '2001'"),
            "0/张三/2001/mine/0");
  EXPECT_EQ(scalar("select last_msg_id from conversation where conv_id = '2001'"),
            scalar("select id from conv_records where msg_body = 'mine'"));
}

// With nothing from the peer there is no age to wait for. The existing chat 2001 keeps its title,
// is shown again and takes over the last message; the plain id 2001 has no second part and is
// refused.
TEST_F(MassMergeTest, ASplitChatWithoutThePeersMessagesMergesAtOnceAndAPlainIdNever) {
  splitChat(-1);
  db_->addConversation(json::array({{{"conv_id", "2001"}, {"conv_type", 0}, {"conv_title", "existing"}}}));
  exec("update conversation set display_flag = 1 where conv_id = '2001'");
  auto mass = MassDAO::getDatabase();
  Conversation plain;
  plain.conv_id = "2001";
  EXPECT_FALSE(mass->mergeMassMessageToSingleConv(plain));
  ASSERT_TRUE(mass->mergeMassMessageToSingleConv(*splitConv(false)));
  EXPECT_EQ(scalar("select conv_title || '/' || last_msg_body || '/' || display_flag from conversation "
                   "where conv_id = '2001'"),
            "existing/mine/0");
}

// A split id whose second part is no employee id merges nothing: the
// records stay where they are and no single chat is made up for them.
TEST_F(MassMergeTest, ASplitIdWithoutAWholeEmployeeIdNeverMerges) {
  auto mass = MassDAO::getDatabase();
  // In turn: nothing after the bar, letters, a third part, a sign, zero, a number too large for 32
  // bits, and a space. None of these chats has a message from the peer, so the three-day rule
  // cannot be what stops the merge.
  for (const char* id : {"7|", "7|abc", "7|2001|9", "7|-2001", "7|0", "7|99999999999", "7| 2001"}) {
    SCOPED_TRACE(id);
    db_->addConversation(json::array({{{"conv_id", id}, {"conv_type", 8}, {"conv_title", "split"}}}));
    store(record(id, 1001, std::string("mine in ") + id, "100", 0));
    Conversation conv;
    conv.conv_id = std::string(id);
    EXPECT_FALSE(mass->mergeMassMessageToSingleConv(conv));
    EXPECT_EQ(scalar(std::string("select count(*) from conv_records where conv_id = '") + id + "'"), "1");
    EXPECT_EQ(scalar(std::string("select count(*) from conversation where conv_id = '") + id + "'"), "1");
  }
  // Counted over the whole table, so a single chat made under some other id, such as one from a
  // partly read number, would show up as well.
  EXPECT_EQ(scalar("select count(*) from conversation where conv_type = 0"), "0");
  EXPECT_EQ(scalar("select count(*) from conv_records where conv_id not like '7|%'"), "0");
}

}  // namespace
}  // namespace convtest
