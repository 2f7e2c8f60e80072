// File messages: the page with sender and conversation, the count, the
// search over file and conversation names, expiry and key replacement.
#include "conv_fixture.h"

using nlohmann::json;

namespace convtest {
namespace {

class FileQueryTest : public ConvTest {
 protected:
  void SetUp() override {
    ConvTest::SetUp();
    addEmployees();
    addSingle("2001");
    addGroup("g1", "项目组", {1001, 2001, 2002});
  }
  int32_t file(const std::string& conv_id, int32_t sender, const std::string& key, const std::string& name,
               const std::string& time, int32_t send_flag = 1) {
    json rec = record(conv_id, sender, key, time);
    rec["msg_type"] = 4;
    rec["file_name"] = name;
    rec["send_flag"] = send_flag;
    return store(rec);
  }
  static std::vector<std::string> names(const store::RecordList& list) {
    std::vector<std::string> out;
    for (const auto& r : list) out.push_back(r->file_name.get());
    return out;
  }
};

TEST_F(FileQueryTest, PageCountAndSearch) {
  file("2001", 2001, "k1", "report.doc", "100");
  file("g1", 2002, "k2", " plan.xls ", "300");
  file("g1", 9999, "k3", "ghost.txt", "200");              // sender not in the directory
  file("2001", 1001, "k4", "failed.zip", "400", -1);         // sending failed
  int32_t text = store(record("g1", 2001, "report.doc", "500"));  // a text with a file-like body
  ASSERT_GT(text, 0);

  EXPECT_EQ(names(db_->getFileConvRecordsWithLimitAndOffset(10, 0)),
            (std::vector<std::string>{"failed.zip", " plan.xls ", "report.doc"}));
  auto page = db_->getFileConvRecordsWithLimitAndOffset(1, 1);
  ASSERT_EQ(page.size(), 1u);
  EXPECT_EQ(page[0]->conv_title.get(), "项目组");
  EXPECT_EQ(page[0]->emp_name_eng.get(), "lisi en");
  // the count leaves out failed records but keeps those without a sender
  EXPECT_EQ(db_->getFileConvRecordsCount(), 3);
  // negative limits and offsets are no limit to SQLite: they read as 0
  EXPECT_TRUE(db_->getFileConvRecordsWithLimitAndOffset(-1, 0).empty());
  EXPECT_EQ(db_->getFileConvRecordsWithLimitAndOffset(1, -5).size(), 1u);

  struct Case {
    const char* text;
    std::vector<std::string> found;
  } cases[] = {
      {"项目", {" plan.xls ", "ghost.txt"}},       // the conversation title finds all its files
      {"xls项", {" plan.xls "}},                    // trimmed name joined to the title
      {"report", {"report.doc"}},
      {"%", {}},                                    // wildcards match only themselves
      {"_", {}},
      {"", {"failed.zip", " plan.xls ", "ghost.txt", "report.doc"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(names(db_->searchConvRecordsWithStr(c.text)), c.found);
  }
  file("2001", 2001, "k5", "50%_off.pdf", "600");
  EXPECT_EQ(names(db_->searchConvRecordsWithStr("0%_")), (std::vector<std::string>{"50%_off.pdf"}));
}

TEST_F(FileQueryTest, FileOfAConversationWithoutTitleIsFoundByName) {
  exec("update conversation set conv_title = null where conv_id = '2001'");
  file("2001", 2001, "k1", "notes.txt", "100");
  EXPECT_EQ(names(db_->searchConvRecordsWithStr("notes")), (std::vector<std::string>{"notes.txt"}));
}

TEST_F(FileQueryTest, ExpiryAndKeyReplacementTouchOnlyFileRecordsOfTheKey) {
  int32_t a = file("2001", 2001, "key", "a.txt", "100");
  int32_t b = file("g1", 1001, "key", "a.txt", "200");
  int32_t other = file("g1", 1001, "other", "b.txt", "300");
  json pic = record("g1", 2001, "key", "400");
  pic["msg_type"] = 1;
  int32_t picture = store(pic);
  auto state = [this](int32_t id) { return scalar("select send_flag || ':' || msg_body from conv_records where id = " + std::to_string(id)); };

  db_->setConvRecordsHasExpiredWithUrl("key");
  EXPECT_EQ(state(a), "5:key");
  EXPECT_EQ(state(b), "5:key");
  EXPECT_EQ(state(other), "1:other");
  EXPECT_EQ(state(picture), "1:key");

  db_->updateConvFileRecordWithOLdMSGAndMSG("key", "new");
  EXPECT_EQ(state(a), "5:new");
  EXPECT_EQ(state(b), "5:new");
  EXPECT_EQ(state(picture), "1:key");
  db_->updateConvFileRecordWithOLdMSGAndMSG("never", "x");
  EXPECT_EQ(scalar("select count(*) from conv_records where msg_body = 'x'"), "0");
}

}  // namespace
}  // namespace convtest
