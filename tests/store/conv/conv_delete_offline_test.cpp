// Deleting records with their files (never outside the folder of received
// files), and the offline batch: one transaction, all or nothing, later
// last records kept, live messages kept.
#include <thread>

#include "conv_fixture.h"
#include "platform/notification_center.h"
#include "util/StringUtil.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace convtest {
namespace {

class DeleteTest : public ConvTest {
 protected:
  void SetUp() override {
    ConvTest::SetUp();
    addEmployees();
    addSingle("2001");
    folder_ = StringUtil::newRcvFilePath();
  }
  int32_t media(int type, const std::string& body, const std::string& file_name, const std::string& conv = "2001") {
    json r = record(conv, 2001, body, "2000");
    r["msg_type"] = type;
    r["file_name"] = file_name;
    return store(r);
  }
  void touch(const fs::path& path) { testsupport::writeFile(path, "x"); }
  bool has(const std::string& name) const { return fs::exists(folder_ / name); }
  fs::path folder_;
};

TEST_F(DeleteTest, EachKindRemovesItsFiles) {
  struct Case {
    int type;
    const char* body;
    const char* file_name;
    std::vector<std::string> files;  // removed with the record
  } cases[] = {
      {1, "K1", "", {"K1.png", "smallK1.png"}},
      {2, "V1", "clip.amr", {"clip.amr"}},
      {7, "L1", "head", {"L1.txt"}},
      {4, "F1_x", "doc.pdf", {"doc_F1.pdf"}},
      // The names the chat screens save received files under.
      {4, "F2", ".profile", {"_F2.profile"}},
      {4, "F3_y", "notes", {"notes_F3"}},
      {4, "F4", "a.b/c", {"a_F4.b_c"}},
      {4, "F5", "archive.tar.gz", {"archive.tar_F5.gz"}},
      {4, "文件_1", "doc.pdf", {"doc_文件.pdf"}},
      {0, "text", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    for (const auto& f : c.files) touch(folder_ / f);
    touch(folder_ / "keep.me");
    int32_t id = media(c.type, c.body, c.file_name);
    db_->deleteOneMsg(std::to_string(id));
    for (const auto& f : c.files) EXPECT_FALSE(has(f)) << f;
    EXPECT_TRUE(has("keep.me"));
    EXPECT_EQ(scalar("select count(*) from conv_records where id = " + std::to_string(id)), "0");
  }
}

TEST_F(DeleteTest, AFileNamedByTwoRecordsStaysUntilTheLastGoes) {
  touch(folder_ / "doc_F1.pdf");
  int32_t a = media(4, "F1", "doc.pdf");
  int32_t b = media(4, "F1_2", "doc.pdf");  // its key's head names the same file
  db_->deleteOneMsg(std::to_string(a));
  EXPECT_TRUE(has("doc_F1.pdf"));
  db_->deleteOneMsg(std::to_string(b));
  EXPECT_FALSE(has("doc_F1.pdf"));
}

TEST_F(DeleteTest, StoredOrPeerTextNeverPointsADeleteOutsideTheFolder) {
  fs::path outside = dir_.path() / "victim.png";
  fs::path outside_txt = dir_.path() / "victim.txt";
  fs::path outside_clip = dir_.path() / "secret";
  touch(outside);
  touch(outside_txt);
  touch(outside_clip);
  fs::create_directories(folder_ / "adir");
  std::string up = "../../../" ;
  media(1, up + "victim", "");
  media(7, up + "victim", "");
  media(2, "v", (dir_.path() / "secret").string());  // an absolute name
  media(2, "v2", "adir");                             // a folder is never removed
  media(4, "k", up + "victim.png");
  db_->deleteConvRecordBy("2001");
  EXPECT_TRUE(fs::exists(outside));
  EXPECT_TRUE(fs::exists(outside_txt));
  EXPECT_TRUE(fs::exists(outside_clip));
  EXPECT_TRUE(fs::is_directory(folder_ / "adir"));
  EXPECT_EQ(scalar("select count(*) from conv_records"), "0");
}

TEST_F(DeleteTest, EmptyingAndDeletingConversations) {
  touch(folder_ / "K9.png");
  media(1, "K9", "");
  db_->deleteConvRecordBy("2001");
  EXPECT_FALSE(has("K9.png"));
  EXPECT_EQ(scalar("select count(*) || '|' || last_msg_body || '|' || last_msg_type from conversation"), "1||0");
  EXPECT_EQ(changesOf(7).back().info, (json{{"conv_id", "2001"}}));
  addGroup("g1", "G", {1001, 2001});
  media(0, "hello", "", "g1");
  db_->deleteConvAndConvRecordsBy("g1");
  EXPECT_EQ(scalar("select count(*) from conversation where conv_id = 'g1'"), "0");
  EXPECT_EQ(scalar("select count(*) from conv_records where conv_id = 'g1'"), "0");
  EXPECT_EQ(scalar("select group_concat(is_valid) from conv_emp where conv_id = 'g1'"), "1,1");
  EXPECT_EQ(changesOf(6).back().info, (json{{"conv_id", "g1"}}));
  addGroup("g1", "G again", {1001, 2001});
  EXPECT_EQ(scalar("select group_concat(is_valid) from conv_emp where conv_id = 'g1'"), "0,0");
}

class OfflineTest : public ConvTest {
 protected:
  void SetUp() override {
    ConvTest::SetUp();
    addEmployees();
    addSingle("2001");
    addGroup("g1", "G", {1001, 2001, 2002});
    conn_->offline_finished = false;
  }
  json offline(const std::string& conv, int32_t sender, const std::string& body, const std::string& time,
               const std::string& origin) const {
    json r = record(conv, sender, body, time);
    r["origin_msg_id"] = origin;
    r["rcv_msg_id"] = origin;
    r["rcv_net_id"] = 3;
    return r;
  }
  std::string lastOf(const std::string& conv) const {
    return scalar("select last_msg_body from conversation where conv_id = '" + conv + "'");
  }
};

TEST_F(OfflineTest, BatchIsStoredInOneGoWithItsLastRecordsAndNoticeList) {
  json batch = json::array({offline("2001", 2001, "one", "2000", "11"), offline("g1", 2002, "two", "2005", "12"),
                            offline("2001", 2001, "three", "2003", "13"), offline("2001", 2001, "three b", "2003", "14"),
                            offline("2001", 2001, "\n\n", "2009", "15")});
  conn_->read_sync = json::array({{{"conv_id", "2001"}, {"msg_timestamp", 2000}}});
  ASSERT_TRUE(db_->saveOfflineMsgs(batch));
  EXPECT_EQ(scalar("select count(*) from conv_records"), "4");
  EXPECT_EQ(lastOf("2001"), "three");  // first of equal times
  EXPECT_EQ(lastOf("g1"), "two");
  ASSERT_EQ(conn_->offline_list.size(), 4u);
  EXPECT_EQ(conn_->offline_list[0]["conv_id"], "2001");
  EXPECT_EQ(conn_->offline_list[0]["msg_id"].get<int32_t>(),
            std::stoi(scalar("select id from conv_records where origin_msg_id = '11'")));
  EXPECT_TRUE(conn_->acks.empty());  // acknowledging is the session's, after the commit
  EXPECT_TRUE(kinds().empty());
  // read sync applied: the record at 2000 is read, the later ones are not
  EXPECT_EQ(db_->getUnreadMsgCountOfMsgReadArray(json::array({{{"conv_id", "2001"}}, {{"x", 1}}})),
            (json::array({{{"conv_id", "2001"}, {"unread_msg_count", 2}}})));
  EXPECT_TRUE(conn_->read_sync.empty());

  // delivered again: the repeats are refused, a new one is stored
  conn_->offline_list = json::array();
  ASSERT_TRUE(db_->saveOfflineMsgs(json::array({offline("2001", 2001, "one", "2000", "11"),
                                                offline("2001", 2001, "four", "2004", "16")})));
  EXPECT_EQ(scalar("select count(*) from conv_records"), "5");
  EXPECT_EQ(conn_->offline_list.size(), 1u);
  EXPECT_TRUE(logged("saveOfflineMsgs:],exe state is " + std::to_string(SQLITE_CONSTRAINT_UNIQUE)));
}

TEST_F(OfflineTest, AFailedBatchRollsBackWhollyAndAnswersNo) {
  ASSERT_EQ(exec("create trigger boom before insert on conv_records when new.msg_body = 'boom' "
                 "begin select raise(abort, 'injected'); end"),
            SQLITE_OK);
  conn_->read_sync = json::array({{{"conv_id", "2001"}, {"msg_timestamp", 9999}}});
  json batch = json::array({offline("2001", 2001, "fine", "2000", "21"), offline("g1", 2002, "boom", "2001", "22")});
  EXPECT_FALSE(db_->saveOfflineMsgs(batch));
  EXPECT_EQ(scalar("select count(*) from conv_records"), "0");
  EXPECT_EQ(scalar("select ifnull(last_msg_body, '') from conversation where conv_id = '2001'"), "");
  EXPECT_TRUE(conn_->offline_list.empty());
  EXPECT_EQ(conn_->read_sync.size(), 1u);  // kept for the next try
  exec("drop trigger boom");
  EXPECT_TRUE(db_->saveOfflineMsgs(batch));
  EXPECT_EQ(scalar("select count(*) from conv_records"), "2");
}

TEST_F(OfflineTest, ALaterLastRecordAndLiveMessagesAreKept) {
  // a live message stored during the offline phase
  conn_->offline_list.push_back({{"conv_id", "2001"}, {"msg_id", 777}});
  int32_t live = store(record("2001", 2001, "live and later", "3000"));
  ASSERT_GT(live, 0);
  ASSERT_TRUE(db_->saveOfflineMsgs(json::array({offline("2001", 2001, "older batch", "2500", "31"),
                                                offline("g1", 2002, "group batch", "2600", "32")})));
  EXPECT_EQ(lastOf("2001"), "live and later");
  EXPECT_EQ(scalar("select last_msg_id from conversation where conv_id = '2001'"), std::to_string(live));
  EXPECT_EQ(lastOf("g1"), "group batch");
  ASSERT_EQ(conn_->offline_list.size(), 3u);
  EXPECT_EQ(conn_->offline_list[0]["msg_id"], 777);
  EXPECT_EQ(scalar("select count(*) from conv_records where msg_body = 'live and later'"), "1");
}

TEST_F(OfflineTest, OtherThreadsWaitForTheBatchInsteadOfJoiningIt) {
  ASSERT_EQ(exec("create trigger boom before insert on conv_records when new.msg_body = 'boom' "
                 "begin select raise(abort, 'injected'); end"),
            SQLITE_OK);
  json batch = json::array();
  for (int i = 0; i < 300; ++i) batch.push_back(offline("g1", 2002, "b" + std::to_string(i), "2000", std::to_string(100 + i)));
  batch.push_back(offline("g1", 2002, "boom", "2001", "99"));
  std::atomic<int> live_stored{0};
  testsupport::TestThread live("stores the live messages", [&] {
    for (int i = 0; i < 20; ++i) {
      if (store(record("2001", 2001, "live " + std::to_string(i), std::to_string(4000 + i))) > 0) ++live_stored;
    }
  });
  EXPECT_FALSE(db_->saveOfflineMsgs(batch));
  live.join();
  EXPECT_EQ(live_stored.load(), 20);
  EXPECT_EQ(scalar("select count(*) from conv_records where msg_body like 'live %'"), "20");
  EXPECT_EQ(scalar("select count(*) from conv_records where conv_id = 'g1'"), "0");
}

TEST_F(OfflineTest, EmptyBatchStillAppliesTheReadSyncAndUnreadTotalIsPosted) {
  store(record("2001", 2001, "a", "100"));
  store(record("2001", 2001, "b", "200"));
  store(record("2001", 2001, "c", "300"));
  conn_->read_sync = json::array({{{"conv_id", "2001"}, {"msg_timestamp", 200}}});
  conn_->offline_list.push_back({{"conv_id", "x"}, {"msg_id", 1}});
  EXPECT_TRUE(db_->saveOfflineMsgs(json::array()));
  EXPECT_EQ(conn_->offline_list.size(), 1u);
  EXPECT_EQ(scalar("select group_concat(read_flag) from (select read_flag from conv_records order by msg_time)"),
            "0,0,1");
  json seen;
  platform::NotificationCenter::defaultCenter().addObserver(
      &seen, "com_tormi_orvix_im_unread", [&seen](const platform::Notification& n) { seen = n.userInfo; });
  db_->sendUnreadMsgNumNotification();
  platform::NotificationCenter::defaultCenter().removeObserver(&seen);
  EXPECT_EQ(seen, (json{{"im_unread", 1}}));
}

}  // namespace
}  // namespace convtest
