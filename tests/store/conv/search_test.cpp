// The search store: conversations by message, the hits of one
// conversation, the history page around a hit, conversations by title or
// member, and the history search of one conversation.
#include <algorithm>

#include "conv_fixture.h"
#include "platform/bundle.h"
#include "store/conv/query_dao.h"
#include "util/LanUtil.h"

using nlohmann::json;

namespace convtest {
namespace {

// Tests write through the base fixture's store() and db_ and read back through query_. The two
// have separate SQLite handles, so a setting made on one connection has to be made on the other as
// well.
class SearchTest : public ConvTest {
 protected:
  // The base SetUp has to come first because addEmployees() writes to the store it prepares. The
  // language is fixed because the tests compare generated Chinese wording, such as "[图片]" or
  // "包含：张三", character for character.
  void SetUp() override {
    ConvTest::SetUp();
    platform::Bundle::main().setResourcePath(ORVIX_RESOURCES_DIR);
    LanUtil::setUserlanguage("zh-Hans");
    addEmployees();
    query_ = QueryDAO::getDatabase();
  }
  // Starts from an ordinary record and overrides its type and file name before storing, so a typed
  // record differs from a text one in just these fields. Returns what store() gives back, the id
  // of the new record.
  int32_t typed(const std::string& conv_id, int32_t sender, int32_t type, const std::string& body,
                const std::string& time, const std::string& file_name = "") {
    json rec = record(conv_id, sender, body, time);
    rec["msg_type"] = type;
    rec["file_name"] = file_name;
    return store(rec);
  }
  std::shared_ptr<QueryDAO> query_;
};

// Keeps the order of the list, so comparing the result checks the ranking as well as the matches.
// Tests that don't care about the order sort it or look entries up by id.
std::vector<std::string> convIdsOf(const store::ConvList& list) {
  std::vector<std::string> out;
  for (const auto& c : list) out.push_back(c->conv_id.get());
  return out;
}

TEST_F(SearchTest, ConversationsByMessageShowOneHitOrTheCount) {
  addSingle("2001");
  addGroup("g1", "项目组", {1001, 2001, 2002});
  int32_t only = store(record("2001", 2001, "明天开会 Review", "100"));
  store(record("2001", 2001, "没有关系", "101"));
  // The bodies are "review 第0版" to "review 第2版" at times 200 to 202. They are lower case while the
  // search is upper case, and "第1版" occurs in just one of them, which the case table uses below.
  for (int i = 0; i < 3; ++i) store(record("g1", 2002, "review 第" + std::to_string(i) + "版", std::to_string(200 + i)));
  typed("g1", 2002, 1, "review.png", "300");  // a picture never matches

  store::ConvList found = query_->getConversationBySearchConvRecord("REVIEW");
  ASSERT_EQ(convIdsOf(found), (std::vector<std::string>{"g1", "2001"}));  // latest conversation first
  auto group_hit = found[0]->last_record.get();
  // Several matches are folded into one summary record: g1 has three, so the body is the count
  // text and the id is 0, as no single record can be opened. One match, as in 2001, keeps its own
  // id and body.
  EXPECT_EQ(group_hit->tryCount.get(), 3);
  EXPECT_EQ(group_hit->msg_body.get(), "3条相关聊天记录");
  EXPECT_EQ(group_hit->msgId.get(), 0);
  auto single_hit = found[1]->last_record.get();
  EXPECT_EQ(single_hit->tryCount.get(), 1);
  EXPECT_EQ(single_hit->msgId.get(), only);
  EXPECT_EQ(single_hit->msg_body.get(), "明天开会 Review");
  EXPECT_EQ(found[1]->conv_title.get(), "张三");  // a single chat is titled by its partner
  EXPECT_EQ(found[1]->emp.get()->emp_id(), 2001);

  struct Case {
    const char* text;
    // The search text is matched literally. No stored body holds a percent sign, underscore or
    // backslash yet, so these find 0 conversations; taken as LIKE wildcards, the first two would
    // find both. The quoted SQL fragment is likewise plain text to look for.
    size_t conversations;
  } cases[] = {{"开会", 1}, {"会", 1}, {"%", 0}, {"_", 0}, {"\\", 0}, {"' or 1=1 --", 0}, {"第1版", 1}, {"", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(query_->getConversationBySearchConvRecord(c.text).size(), c.conversations);
  }
  // With this body stored, each of the same characters must find this conversation alone. "0%_o"
  // is a run inside "50%_off", which shows that escaping also holds between ordinary characters.
  store(record("2001", 2001, "折扣 50%_off \\ 路径", "102"));
  for (const char* text : {"%", "_", "0%_o", "\\"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(convIdsOf(query_->getConversationBySearchConvRecord(text)), (std::vector<std::string>{"2001"}));
  }
}

TEST_F(SearchTest, HitsOfOneConversationNewestFirst) {
  addGroup("g1", "组", {1001, 2001});
  int32_t a = store(record("g1", 2001, "hello one", "100"));
  int32_t b = store(record("g1", 2001, "HELLO two", "200"));
  store(record("g1", 2001, "bye", "300"));
  auto conv = std::make_shared<Conversation>();
  conv->conv_id = "g1";
  conv->conv_type = 1;
  conv->conv_title = "组";
  auto hits = query_->getSearchResultsByConversationAndSearchStr(*conv, "hello");
  ASSERT_TRUE(hits.has_value());
  ASSERT_EQ(hits->size(), 2u);
  // Both spellings of hello match whatever their case. The record at time 200 precedes the one at
  // 100, and "bye" is left out although it is the newest.
  EXPECT_EQ((*hits)[0]->last_record.get()->msgId.get(), b);
  EXPECT_EQ((*hits)[1]->last_record.get()->msgId.get(), a);
  EXPECT_EQ((*hits)[0]->conv_title.get(), "组");
  EXPECT_FALSE((*hits)[0]->last_record.get()->msgTimeDisplay.get().empty());
  // Finding nothing gives an empty optional, not an empty list, so callers must test has_value()
  // before they read the hits.
  EXPECT_FALSE(query_->getSearchResultsByConversationAndSearchStr(*conv, "nothing").has_value());
  EXPECT_FALSE(query_->getSearchResultsByConversationAndSearchStr(*conv, "%").has_value());
}

TEST_F(SearchTest, HistoryPageStartsUpToTenRecordsBeforeTheHit) {
  addGroup("g1", "组", {1001, 2001});
  std::vector<int32_t> ids;
  // Times rise with i, so ids[i] belongs to body "m" + i, and i is also the record's position in
  // the conversation.
  for (int i = 0; i < 60; ++i) ids.push_back(store(record("g1", 2001, "m" + std::to_string(i), std::to_string(1000 + i))));
  auto conv = std::make_shared<Conversation>();
  conv->conv_id = "g1";
  // The hit is handed over through last_record, of which only the id is filled in. A new record is
  // made on each call, while the conversation object is reused.
  auto open_at = [&](int32_t id) {
    auto last = std::make_shared<ConvRecord>();
    last->msgId = id;
    conv->last_record = last;
    return query_->getConvRecordListByConversation(*conv);
  };
  // The offset is the smaller of index and 10, the page starts at index minus offset, and it runs
  // to the end of the conversation. For index 49 that gives offset 10, first record m39 and 60 -
  // 39 = 21 records. Indexes 10 and 11 are the two sides of the limit.
  struct Case {
    int index;  // of the hit, from 0
    const char* offset;
    const char* first;
    size_t size;
  } cases[] = {{4, "4", "m0", 60}, {49, "10", "m39", 21}, {0, "0", "m0", 60}, {10, "10", "m0", 60}, {11, "10", "m1", 59}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    store::HistoryPage page = open_at(ids[c.index]);
    EXPECT_EQ(page.offset, c.offset);
    EXPECT_EQ(page.total_count, "60");
    ASSERT_EQ(page.result_array.size(), c.size);
    EXPECT_EQ(page.result_array[0]->msg_body.get(), c.first);
    // The offset is a position within the page, not within the conversation, so it must lead
    // straight to the hit.
    EXPECT_EQ(page.result_array[std::stoi(c.offset)]->msgId.get(), ids[c.index]);
  }
  // records of a sender missing from the directory are not in the page, so
  // they do not move the hit's index either
  for (int i = 0; i < 3; ++i) store(record("g1", 9999, "ghost", std::to_string(900 + i)));
  // The three ghost records have times 900 to 902, ahead of m0. Were they counted, the offset
  // would be 4 + 3 = 7 and no longer point at the hit.
  store::HistoryPage page = open_at(ids[4]);
  EXPECT_EQ(page.offset, "4");
  EXPECT_EQ(page.result_array[4]->msgId.get(), ids[4]);
  // an unknown hit counts nothing and reads nothing
  page = open_at(0);
  EXPECT_EQ(page.offset, "0");
  EXPECT_EQ(page.result_array.size(), 0u);
  // a hit whose record was deleted opens where it stood: at the record after it
  exec("delete from conv_records where id = " + std::to_string(ids[30]));
  page = open_at(ids[30]);
  EXPECT_EQ(page.offset, "10");
  ASSERT_GT(page.result_array.size(), 10u);
  // With m30 gone, the ten records before its place are m20 to m29, so position 10 holds m31.
  EXPECT_EQ(page.result_array[10]->msgId.get(), ids[31]);
  // the last record deleted: the page shows the end of the conversation
  exec("delete from conv_records where id = " + std::to_string(ids[59]));
  page = open_at(ids[59]);
  // No record follows the deleted one, so an offset of 10 after ten earlier records would lie just
  // past the end. This must stop the test before the offset is used as an index.
  ASSERT_LT(static_cast<size_t>(std::stoi(page.offset)), page.result_array.size()) << page.total_count;
  EXPECT_EQ(page.result_array[std::stoi(page.offset)]->msgId.get(), ids[58]);
}

// The pages before and from a record walk the stored order, time then id,
// also where records share a time.
TEST_F(SearchTest, PagesBeforeAndFromARecordKeepTheOrderOfEqualTimes) {
  addGroup("g1", "组", {1001, 2001});
  const char* const times[] = {"100", "200", "100", "300", "200", "100"};
  std::vector<std::pair<std::string, int32_t>> order;  // (time, id), as stored
  for (int i = 0; i < 6; ++i) order.emplace_back(times[i], store(record("g1", 2001, "m" + std::to_string(i), times[i])));
  // Pairs compare by time, then id. The times are strings of equal length, so text order equals
  // number order. If ids rise with insertion, the result is m0, m2, m5, m1, m4, m3.
  std::sort(order.begin(), order.end());
  auto db = OrvixDAO::getDatabase();
  auto ids = [](const store::RecordList& list) {
    std::vector<int32_t> out;
    for (const auto& r : list) out.push_back(r->msgId.get());
    return out;
  };
  for (size_t at = 0; at < order.size(); ++at) {
    SCOPED_TRACE(at);
    std::vector<int32_t> before, from;
    // The expected page before a record leaves that record out and holds the nearest two, oldest
    // first. The condition keeps the unsigned subtraction from wrapping: at position 1 the page is
    // just record 0.
    for (size_t i = at >= 2 ? at - 2 : 0; i < at; ++i) before.push_back(order[i].second);
    // The page from a record includes it, and shrinks near the end: position 5 of 6 yields one
    // record instead of three.
    for (size_t i = at; i < std::min(order.size(), at + 3); ++i) from.push_back(order[i].second);
    EXPECT_EQ(ids(db->getConvRecordsBeforeAndLimit("g1", order[at], 2)), before);
    EXPECT_EQ(ids(db->getConvRecordsFromAndLimit("g1", order[at], 3)), from);
  }
}

TEST_F(SearchTest, ConversationsByTitleOrMember) {
  addEmp(2004, "张小明", "zhangxm");
  addSingle("2001");
  addGroup("g1", "zhang team", {1001, 2001, 2002}, "1003");  // title and member both match "zhang"
  addGroup("g2", "其他", {1001, 2004}, "1002");
  addGroup("g3", "张罗", {1001, 2002}, "1001");
  db_->addConversation(json::array({{{"conv_id", "ps1"}, {"conv_type", 2}, {"conv_title", "zhang service"}}}));
  db_->getEmployeeList();

  auto letters = query_->getConversationBy("zhang");
  ASSERT_TRUE(letters.has_value());
  // g3 is absent: letters are not matched against the sound of its title 张罗, and neither of its
  // members fits.
  ASSERT_EQ(convIdsOf(*letters), (std::vector<std::string>{"ps1", "2001", "g1", "g2"}));
  // specialStr depends on how the conversation matched: the search text for a title, the member's
  // name for a group found by member, and nothing for a single chat. g1 matches both ways, and the
  // member wins.
  EXPECT_EQ((*letters)[0]->specialStr, "zhang");
  EXPECT_EQ((*letters)[1]->specialStr, "");
  EXPECT_EQ((*letters)[1]->last_record.get(), nullptr);
  EXPECT_EQ((*letters)[2]->conv_title.get(), "zhang team(3)");
  ASSERT_NE((*letters)[2]->last_record.get(), nullptr);
  EXPECT_EQ((*letters)[2]->last_record.get()->msg_body.get(), "包含：张三");
  EXPECT_EQ((*letters)[2]->specialStr, "张三");
  EXPECT_EQ((*letters)[3]->specialStr, "张小明");  // a letter text matches the member's account

  auto chinese = query_->getConversationBy("张");
  ASSERT_TRUE(chinese.has_value());
  std::vector<std::string> ids = convIdsOf(*chinese);
  ASSERT_EQ(ids.size(), 4u);
  EXPECT_EQ(ids[0], "2001");
  // Only the first place is checked for this search, so the groups are looked up by id, whatever
  // their order.
  for (const auto& c : *chinese) {
    if (c->conv_id.get() == "g2") {
      EXPECT_EQ(c->specialStr, "张小明");
    }
    if (c->conv_id.get() == "g3") {  // by title only: no member shown, the text highlighted
      EXPECT_EQ(c->last_record.get(), nullptr);
      EXPECT_EQ(c->specialStr, "张");
    }
  }
  EXPECT_FALSE(query_->getConversationBy("").has_value());
  EXPECT_FALSE(query_->getConversationBy("nothing like it").has_value());
  EXPECT_FALSE(query_->getConversationBy("%").has_value());
}

// The prefix matches 40000 employees, more than the 32766 variables one statement may bind. A
// search that bound every matching employee in a single statement would fail here.
TEST_F(SearchTest, ConversationsByMemberOfMoreMembersThanAStatementTakesPlaceholders) {
  addManyEmps(100000, 40000, "成员");
  // SQLite's own default limit on bound variables (this system's build
  // raises it).
  sqlite3_limit(db_->getDbHandle(), SQLITE_LIMIT_VARIABLE_NUMBER, 32766);
  sqlite3_limit(query_->getDbHandle(), SQLITE_LIMIT_VARIABLE_NUMBER, 32766);
  // g1 can be found only through its members, one of them numbered at the very end of the added
  // range, so dropping the later matches would not go unnoticed if it were the sole one found. g2
  // matches by title alone, g3 not at all.
  addGroup("g1", "Alpha", {1001, 100005, 139999});
  addGroup("g2", "成员们", {1001});
  addGroup("g3", "Beta", {1001, 2001});
  db_->getEmployeeList();
  auto found = query_->getConversationBy("成员");
  ASSERT_TRUE(found.has_value());
  std::vector<std::string> ids = convIdsOf(*found);
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<std::string>{"g1", "g2"}));
}

TEST_F(SearchTest, HistorySearchOfAGroupFindsMembersRecordsByTypeName) {
  addGroup("g1", "组", {1001, 2001, 2002});
  store(record("g1", 2002, "找张三", "100"));
  typed("g1", 2001, 1, "pickey", "200");
  typed("g1", 2001, 2, "voicekey", "300");
  typed("g1", 2001, 4, "filekey", "400", "a.doc");
  typed("g1", 2001, 7, "longkey", "500", "长消息开头");
  store(record("g1", 2002, "无关", "600"));
  store(record("g1", 9999, "张三 ghost", "700"));  // sender missing from the directory
  typed("g9", 2001, 1, "elsewhere", "800");          // the member in another chat

  // In a group, a record matches by its text or by its sender's name. That gives the four records
  // 2001 sent to g1 plus "找张三", newest first.
  json rows = query_->searchConvRecordsInConvWithSearchStrWithConvType("g1", "张三", 1);
  std::vector<std::string> bodies;
  for (const auto& r : rows) bodies.push_back(r["msg_body"]);
  // The stored body of a picture, voice or file record is a key and must not be shown. A type
  // label stands in for it, followed by the file name for type 4, while type 7 shows the file name
  // field alone.
  EXPECT_EQ(bodies, (std::vector<std::string>{"长消息开头", "[文件]a.doc", "[语音]", "[图片]", "找张三"}));
  EXPECT_EQ(rows[0]["emp_name"], "张三");
  EXPECT_TRUE(rows[0].contains("last_msg_id"));
  // a single chat matches by text only; letters match accounts in groups
  EXPECT_EQ(query_->searchConvRecordsInConvWithSearchStrWithConvType("g1", "张三", 0).size(), 1u);
  // The account matches the sender of four records; "找张三" drops out because its text holds no such
  // letters.
  EXPECT_EQ(query_->searchConvRecordsInConvWithSearchStrWithConvType("g1", "zhangsan", 1).size(), 4u);
  EXPECT_EQ(query_->searchConvRecordsInConvWithSearchStrWithConvType("g1", "%", 1).size(), 0u);
}

}  // namespace
}  // namespace convtest
