// Storing message records: trimming, network ids, the row id of the insert,
// the conversation's last message, alerts, acknowledgements, receipts and
// the change notifications; and the enciphered file on disk.
#include <thread>

#include "conv_fixture.h"
#include "store/conv/conv_env.h"

using nlohmann::json;

namespace convtest {
namespace {

TEST_F(ConvTest, BodiesAreTrimmedOfLineBreaksAtTheirEnds) {
  struct Case {
    const char* body;
    const char* stored;  // nullptr: nothing stored
  } cases[] = {
      {"hello", "hello"},           {"\n\nhello\n", "hello"},     {"\r\nhello\n", "hello"},
      {"hello\r\n", "hello"},       {"hello\n\r", "hello"},      {"a\nb", "a\nb"},
      {"\n\r\n", nullptr},          {"", nullptr},
  };
  addEmployees();
  addSingle("2001");
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.body)));
    json rec = record("2001", 2001, c.body, std::to_string(2000 + n++));
    rec["rcv_msg_id"] = "4611686705622155521";
    rec["rcv_net_id"] = 7;
    conn_->acks.clear();
    int32_t id = store(rec);
    // a received message is acknowledged once kept: stored, or with nothing to store
    ASSERT_EQ(conn_->acks.size(), 1u);
    EXPECT_EQ(conn_->acks[0], (std::pair<int64_t, int32_t>{4611686705622155521LL, 7}));
    if (!c.stored) {
      EXPECT_EQ(id, 0);
      continue;
    }
    ASSERT_GT(id, 0);
    EXPECT_EQ(scalar("select msg_body from conv_records where id = " + std::to_string(id)), c.stored);
  }
}

// A body is trimmed where it is looked up and again where it is stored, so
// one trim must leave nothing for a second one.
TEST(BodyTrim, LineBreaksAtEitherEndGoInOnePass) {
  const std::pair<const char*, const char*> cases[] = {
      {"\r\nx\r\n", "x"},          {"欢迎\r\n\r\n", "欢迎"}, {"\n\r\nHi", "Hi"},
      {"\n\ra\r\nb\n\r", "a\r\nb"}, {"\r\n\n\r", ""},          {"", ""},
      {" x ", " x "},
  };
  for (const auto& [body, trimmed] : cases) {
    SCOPED_TRACE(body);
    const std::string once = ConvDAO::removeBackspaceLineOfMsgBody(body);
    EXPECT_EQ(once, trimmed);
    EXPECT_EQ(ConvDAO::removeBackspaceLineOfMsgBody(once), once);
  }
}

// The server deletes what is acknowledged: a record the store failed to
// write is not, so it comes again; one stored before is.
TEST_F(ConvTest, AReceivedRecordIsAcknowledgedOnlyOnceKept) {
  addEmployees();
  addSingle("2001");
  exec("create temp trigger refuse before insert on conv_records when new.msg_body = 'refused' "
       "begin select raise(abort, 'disk trouble'); end");
  struct Case {
    const char* body;
    const char* origin;
    bool stored;
    bool acknowledged;
  } cases[] = {
      {"first", "77", true, true},
      {"first again", "77", false, true},  // delivered before: the unique index refuses it
      {"refused", "78", false, false},     // the store failed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    json rec = record("2001", 2001, c.body, "2000");
    rec["origin_msg_id"] = c.origin;
    rec["rcv_msg_id"] = 5;
    rec["rcv_net_id"] = 9;
    conn_->acks.clear();
    EXPECT_EQ(store(rec) > 0, c.stored);
    EXPECT_EQ(conn_->acks.size(), c.acknowledged ? 1u : 0u);
  }
}

TEST_F(ConvTest, NetworkIdIsKeptOrMadeAndTheRowIdIsTheInsertsOwn) {
  addEmployees();
  addSingle("2001");
  json given = record("2001", 2001, "one", "2000");
  given["origin_msg_id"] = "123456789012";
  auto first = db_->addConvRecord(json::array({given, record("2001", 2001, "ignored", "2001")}));
  ASSERT_TRUE(first);
  EXPECT_EQ((*first)["origin_msg_id"], "123456789012");
  EXPECT_EQ(scalar("select count(*) from conv_records"), "1");  // only the first element
  auto made = db_->addConvRecord(json::array({record("2001", 1001, "two", "2001", 0)}));
  ASSERT_TRUE(made);
  EXPECT_EQ((*made)["origin_msg_id"], "900000000001");
  // A row written with a larger id by someone else does not change the
  // answer: the id comes from the insert, not from the largest id.
  exec("insert into conv_records(id, conv_id, emp_id, msg_body, origin_msg_id) values (9999, 'x', 1, 'b', 'o')");
  auto third = db_->addConvRecord(json::array({record("2001", 2001, "three", "2002")}));
  ASSERT_TRUE(third);
  int32_t id = (*third)["msg_id"].get<int32_t>();
  EXPECT_EQ(scalar("select msg_body from conv_records where id = " + std::to_string(id)), "three");
  EXPECT_EQ(scalar("select read_notice_flag from conv_records where id = " + std::to_string(id)), "0");
}

TEST_F(ConvTest, RowIdsStayRightWhileAnotherThreadInserts) {
  addEmployees();
  addSingle("2001");
  std::atomic<bool> stop{false};
  testsupport::TestThread other("inserts on the other connection", [&] {
    for (int i = 0; i < 100 && !stop; ++i) {
      exec("insert into conv_records(conv_id, emp_id, msg_body, origin_msg_id) values('x', 5, 'b', '" +
           std::to_string(i) + "')");
    }
  });
  for (int i = 0; i < 50; ++i) {
    json rec = record("2001", 2001, "m" + std::to_string(i), std::to_string(3000 + i));
    int32_t id = store(rec);
    ASSERT_GT(id, 0);
    ASSERT_EQ(scalar("select msg_body from conv_records where id = " + std::to_string(id)), "m" + std::to_string(i));
  }
  stop = true;
  other.join();
}

TEST_F(ConvTest, LastMessageFollowsTheNewestRecord) {
  addEmployees();
  addGroup("g1", "G", {1001, 2001, 2002});
  db_->updateDisplayFlagAndFlag("g1", 1);
  int32_t newest = store(record("g1", 2001, "newer", "2000"));
  EXPECT_EQ(scalar("select last_msg_id || '|' || last_msg_body || '|' || last_msg_time || '|' || last_emp_id || '|' "
                   "|| display_flag from conversation where conv_id = 'g1'"),
            std::to_string(newest) + "|newer|2000|2001|0");
  // an older record is stored but changes nothing of the conversation
  size_t before = changesOf(2).size();
  ASSERT_GT(store(record("g1", 2002, "older", "1999")), 0);
  EXPECT_EQ(scalar("select last_msg_body from conversation where conv_id = 'g1'"), "newer");
  EXPECT_EQ(changesOf(2).size(), before);
  // an equal time replaces it; a file shows its name
  json file = record("g1", 2002, "serverkey_1", "2000");
  file["msg_type"] = 4;
  file["file_name"] = "report.pdf";
  store(file);
  EXPECT_EQ(scalar("select last_msg_body from conversation where conv_id = 'g1'"), "report.pdf");
  // a group notice line updates the last message but does not show a hidden conversation
  db_->updateDisplayFlagAndFlag("g1", 1);
  json notice = record("g1", 1001, "王五 joined", "2100");
  notice["msg_type"] = 8;
  store(notice);
  EXPECT_EQ(scalar("select last_msg_body || '|' || display_flag from conversation where conv_id = 'g1'"),
            "王五 joined|1");
}

TEST_F(ConvTest, LocalOnlyGroupKeepsItsMarkAndOfflinePhasePostsNothing) {
  addEmployees();
  db_->addConversation(json::array({{{"conv_id", "local"}, {"conv_type", 1}, {"last_msg_id", -1}, {"create_time", "1"}}}));
  EXPECT_FALSE(db_->isGroupCreate("local"));
  EXPECT_FALSE(db_->isGroupCreate("unknown"));
  conn_->offline_finished = false;
  store(record("local", 1001, "mine", "2000", 0));
  EXPECT_EQ(scalar("select last_msg_id from conversation where conv_id = 'local'"), "-1");
  EXPECT_TRUE(changesOf(2).empty());
  conn_->offline_finished = true;
  json rec = record("local", 2001, "theirs", "2001");
  store(rec);
  ASSERT_EQ(changesOf(2).size(), 1u);
  EXPECT_EQ(changesOf(2)[0].info, rec);  // the record as handed to the store
  EXPECT_EQ(conn_->no_read_count, 1);    // the unread total went to the session manager
  db_->setGroupCreateFlag("local");
  EXPECT_TRUE(db_->isGroupCreate("local"));
  EXPECT_EQ(changesOf(15)[0].info, (json{{"conv_id", "local"}}));
}

TEST_F(ConvTest, ARecordWhoseConversationCannotBeUpdatedIsStoredButNotAnnounced) {
  addEmployees();
  addSingle("2001");
  exec("drop table conversation");  // the update of the last message cannot be prepared
  auto stored = db_->addConvRecord(json::array({record("2001", 2001, "hi", "2000")}));
  ASSERT_TRUE(stored);
  EXPECT_EQ(scalar("select msg_body from conv_records where id = " + std::to_string((*stored)["msg_id"].get<int32_t>())),
            "hi");
  EXPECT_TRUE(changesOf(2).empty());
}

TEST_F(ConvTest, AlertAndSenderLookupOnlyWhenStored) {
  addEmployees();
  addSingle("2001");
  auto notice = std::make_shared<MsgNotice>();
  notice->msgId = 42;
  db_->addConvRecord(json::array({record("2001", 2001, "\n", "2000")}), notice);
  EXPECT_TRUE(conn_->alerts.empty());
  EXPECT_TRUE(db_->isFirstSndMsgToConvAndEmpId("2001", 2001));
  db_->addConvRecord(json::array({record("2001", 2001, "hi", "2000")}), notice);
  EXPECT_EQ(conn_->alerts, (std::vector<int64_t>{42}));
  EXPECT_FALSE(db_->isFirstSndMsgToConvAndEmpId("2001", 2001));
}

class ReceiptRecorder : public store::ConvNeighbours {
 public:
  void addMsgReadStateAndUserList(int32_t msg_id, const std::vector<std::string>& users) override {
    calls.emplace_back(msg_id, users);
  }
  std::vector<std::pair<int32_t, std::vector<std::string>>> calls;
};

TEST_F(ConvTest, OwnReceiptMessageRegistersTheValidMembers) {
  auto receipts = std::make_shared<ReceiptRecorder>();
  store::setConvNeighbours(receipts);
  addEmployees();
  addGroup("g1", "G", {1001, 2001, 2002, 2003});
  db_->deleteConvEmp(json::array({{{"conv_id", "g1"}, {"emp_id", 2003}}}));
  json own = record("g1", 1001, "read me", "2000", 0);
  store(own);
  EXPECT_TRUE(receipts->calls.empty());
  own["receipt_msg_flag"] = 1;
  int32_t id = store(own);
  ASSERT_EQ(receipts->calls.size(), 1u);
  EXPECT_EQ(receipts->calls[0].first, id);
  auto users = receipts->calls[0].second;
  std::sort(users.begin(), users.end());
  EXPECT_EQ(users, (std::vector<std::string>{"1001", "2001", "2002"}));
  store::setConvNeighbours(nullptr);
}

TEST_F(ConvTest, UploadUpdateStoresTheServerKeyExceptForText) {
  addEmployees();
  addSingle("2001");
  json pic = record("2001", 1001, "local.png", "2000", 0);
  pic["msg_type"] = 1;
  pic["send_flag"] = 2;
  std::string id = std::to_string(store(pic));
  db_->updateConvRecordAndMSGAndFileNameAndNewTimeAndConvIdAndMsgType(id, "KEY1", std::string("p.png"), "", "", 1);
  EXPECT_EQ(scalar("select msg_body || '|' || file_name || '|' || send_flag from conv_records where id = " + id),
            "KEY1|p.png|0");
  db_->updateConvRecordAndMSGAndFileNameAndNewTimeAndConvIdAndMsgType(id, "KEY2", std::nullopt, "", "", 0);
  EXPECT_EQ(scalar("select msg_body from conv_records where id = " + id), "KEY1");
  EXPECT_TRUE(logged("修改数据库记录失败"));
}

TEST_F(ConvTest, MessageTextIsOnDiskOnlyInEncipheredPages) {
  addEmployees();
  addSingle("2001");
  const std::string secret = "the-launch-code-is-ZEBRA-4711";
  store(record("2001", 2001, secret, "2000"));
  db_.reset();
  OrvixDAO::releaseDatabase();  // closes the file
  std::string bytes = testsupport::readFile(store::imDatabasePath("1001"));
  ASSERT_GT(bytes.size(), 1024u);
  EXPECT_EQ(bytes.find(secret), std::string::npos);
  EXPECT_EQ(bytes.find("SQLite format 3"), std::string::npos);
  db_ = OrvixDAO::getDatabase();
  db_->initDatabase("1001");
  EXPECT_EQ(scalar("select msg_body from conv_records"), secret);
}

}  // namespace
}  // namespace convtest
