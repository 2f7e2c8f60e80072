// The message index behind the text searches: whatever the records and the
// text, the indexed match gives exactly the rows of the plain LIKE test,
// also after updates and deletes and for databases that had no index yet.
#include <algorithm>
#include <cctype>
#include <random>

#include "conv_fixture.h"
#include "store/conv/conv_like.h"
#include "store/conv/query_dao.h"
#include "store/conv/search_index.h"

using nlohmann::json;

namespace convtest {
namespace {

class SearchIndexTest : public ConvTest {
 protected:
  sqlite3* handle() const { return db_->getDbHandle(); }

  // Runs one statement with bound values; answers its result code.
  int run(const SqlStatement& sql) const {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(handle(), sql.text.c_str(), -1, &stmt, nullptr);
    if (rc == SQLITE_OK) rc = store::bindValues(stmt, sql.values);
    if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    return rc == SQLITE_ROW ? SQLITE_DONE : rc;
  }
  std::vector<int64_t> idsOf(const SqlStatement& sql) const {
    std::vector<int64_t> ids;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(handle(), sql.text.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
        store::bindValues(stmt, sql.values) == SQLITE_OK) {
      while (sqlite3_step(stmt) == SQLITE_ROW) ids.push_back(sqlite3_column_int64(stmt, 0));
    }
    sqlite3_finalize(stmt);
    return ids;
  }
  std::vector<int64_t> indexed(const std::string& text) const {
    SqlStatement match = store::textMessageMatch(handle(), "r", text);
    return idsOf({"select r.id from conv_records r where " + match.text + " order by r.id", match.values});
  }
  std::vector<int64_t> plain(const std::string& text, const std::string& conv = "") const {
    return idsOf({std::string("select id from conv_records where msg_type = 0 and msg_body like ?") +
                      store::kLikeEscape + " and (? = '' or conv_id = ?) order by id",
                  {store::containsPattern(text), conv, conv}});
  }
  // As a search inside one conversation asks for it.
  std::vector<int64_t> inConversation(const std::string& text, const std::string& conv) const {
    store::TextMatch match = store::textMessageMatch(handle(), "r", text, conv);
    SqlStatement sql{std::string("select r.id from conv_records r where ") + (match.direct ? "+" : "") +
                         "r.conv_id = ? and " + match.text + " order by r.id",
                     {conv}};
    sql.values.insert(sql.values.end(), match.values.begin(), match.values.end());
    return idsOf(sql);
  }
  int64_t add(const json& body, int type = 0, const std::string& conv = "2001") {
    EXPECT_EQ(run({"insert into conv_records(conv_id, emp_id, msg_type, msg_body, msg_time) values (?, 2001, ?, ?, ?)",
                   {conv, type, body, std::to_string(++time_)}}),
              SQLITE_DONE);
    return sqlite3_last_insert_rowid(handle());
  }
  int64_t addBytes(const std::string& bytes) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(handle(),
                       "insert into conv_records(conv_id, emp_id, msg_type, msg_body) values ('2001', 2001, 0, ?)", -1,
                       &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
    sqlite3_finalize(stmt);
    return sqlite3_last_insert_rowid(handle());
  }
  void reopen() {
    OrvixDAO::releaseDatabase();
    db_ = OrvixDAO::getDatabase();
    db_->initDatabase("1001");
    ASSERT_NE(handle(), nullptr);
  }
  int time_ = 1000;
};

// Chinese, upper- and lower-case Latin, digits, the LIKE wildcards and
// escape, a blank, a non-ASCII letter with a case pair, a control
// character and a byte that is no UTF-8.
const std::vector<std::string> kAlphabet = {"的", "一", "是", "会", "议", "明", "天", "a", "b",    "c",    "A", "B",
                                            "x",  "Z",  "0",  "7",  "%",  "_",  "\\", " ", "é", "É", "\x01", "\xFF"};

std::vector<std::string> charsOf(const std::string& text) {
  std::vector<std::string> out;
  for (size_t i = 0; i < text.size();) {
    size_t start = i++;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    out.push_back(text.substr(start, i - start));
  }
  return out;
}

TEST_F(SearchIndexTest, RandomRecordsAndTextsGiveTheRowsOfThePlainLikeTest) {
  ASSERT_TRUE(store::hasSearchIndex(handle()));
  const uint32_t seed = 20261215;
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  auto pick = [&rng](size_t n) { return static_cast<size_t>(rng() % n); };
  auto randomText = [&](size_t max_chars) {
    std::string out;
    for (size_t n = pick(max_chars + 1); n > 0; --n) out += kAlphabet[pick(kAlphabet.size())];
    return out;
  };
  auto randomBody = [&]() -> json { return pick(20) == 0 ? json(nullptr) : json(randomText(12)); };
  std::vector<int64_t> ids;
  auto addSome = [&](int n) {
    for (int i = 0; i < n; ++i) ids.push_back(add(randomBody(), pick(5) == 0 ? 1 : 0, pick(2) ? "2001" : "g1"));
  };
  auto compare = [&](const char* phase) {
    SCOPED_TRACE(phase);
    std::vector<std::string> bodies;
    for (const json& row : db_->querySql("select msg_body from conv_records where msg_body is not null")) {
      bodies.push_back(row["msg_body"].get<std::string>());
    }
    for (int q = 0; q < 300; ++q) {
      std::string text;
      const size_t length = 1 + pick(5);
      if (q % 2 == 0 && !bodies.empty()) {  // a piece of a stored text, its letters' case flipped at random
        std::vector<std::string> chars = charsOf(bodies[pick(bodies.size())]);
        if (chars.empty()) continue;
        size_t from = pick(chars.size());
        for (size_t i = from; i < std::min(chars.size(), from + length); ++i) {
          std::string c = chars[i];
          if (c.size() == 1 && std::isalpha(static_cast<unsigned char>(c[0])) && pick(2)) {
            c[0] = static_cast<char>(c[0] ^ 0x20);
          }
          text += c;
        }
      } else {
        for (size_t i = 0; i < length; ++i) text += kAlphabet[pick(kAlphabet.size())];
      }
      ASSERT_EQ(indexed(text), plain(text)) << "text \"" << text << "\"";
      ASSERT_EQ(inConversation(text, "g1"), plain(text, "g1")) << "text \"" << text << "\" in g1";
    }
  };

  addSome(400);
  compare("stored");
  for (int i = 0; i < 250; ++i) {
    int64_t id = ids[pick(ids.size())];
    switch (pick(4)) {
      case 0:
        run({"update conv_records set msg_body = ? where id = ?", {randomBody(), id}});
        break;
      case 1:
        run({"update conv_records set msg_type = ? where id = ?", {static_cast<int>(pick(2)), id}});
        break;
      case 2:
        run({"delete from conv_records where id = ?", {id}});
        break;
      default:
        run({"update conv_records set msg_body = ?, msg_type = 0, id = ? where id = ?",
             {randomBody(), id + 100000, id}});
        ids.push_back(id + 100000);
        break;
    }
  }
  addSome(100);
  compare("after updates and deletes");
  run({"delete from conv_records where conv_id = ?", {"g1"}});
  compare("after deleting a conversation's records");
}

// The hits of a search over every record, counted per conversation by the
// index: they follow records that move between conversations, change type
// or body, or go; records without a conversation are left out.
TEST_F(SearchIndexTest, HitsPerConversationFollowMovesAndDeletes) {
  auto counted = [this](const std::string& text) {
    std::vector<std::string> rows;
    const auto found = store::textMessageHitsByConversation(handle(), text);
    EXPECT_TRUE(found.has_value());
    for (const store::ConversationHits& hits : found.value_or(std::vector<store::ConversationHits>{})) {
      rows.push_back(hits.conv_id + ":" + std::to_string(hits.count) + ":" + std::to_string(hits.newest));
    }
    std::sort(rows.begin(), rows.end());
    return rows;
  };
  auto plainCounted = [this](const std::string& text) {
    std::vector<std::string> rows;
    for (const json& row : db_->querySql({std::string("select conv_id || ':' || count(*) || ':' || max(id) as hit "
                                                      "from conv_records where conv_id is not null and "
                                                      "msg_type = 0 and msg_body like ?") +
                                              store::kLikeEscape + " group by conv_id order by 1",
                                          {store::containsPattern(text)}})) {
      rows.push_back(row["hit"].get<std::string>());
    }
    return rows;
  };
  const int64_t moved = add("明天的会议", 0, "2001");
  const int64_t retyped = add("会议", 0, "g1");
  const int64_t edited = add("会议纪要", 0, "g2");
  const int64_t gone = add("开会", 0, "g3");
  add("会议室", 1, "g4");  // a picture's text
  add("会议", 0, "g2");
  run({"insert into conv_records(conv_id, emp_id, msg_type, msg_body) values (null, 2001, 0, '会议')"});
  run({"update conv_records set conv_id = 'g9' where id = ?", {moved}});
  run({"update conv_records set msg_type = 1 where id = ?", {retyped}});
  run({"update conv_records set msg_body = '纪要' where id = ?", {edited}});
  run({"delete from conv_records where id = ?", {gone}});
  for (const char* text : {"会", "会议", "的会议", "纪要", "开会", "x"}) {
    EXPECT_EQ(counted(text), plainCounted(text)) << text;
  }
  EXPECT_EQ(counted("的"), std::vector<std::string>{"g9:1:" + std::to_string(moved)});
}

// The search over every record tallies its hits through a function of the
// index that takes its tally as a bound pointer: called from SQL text with
// anything else, it fails with an error and leaves the records alone.
TEST_F(SearchIndexTest, TheHitTallyFailsCleanlyWhenSqlTextCallsIt) {
  add("会议");
  ASSERT_TRUE(store::textMessageHitsByConversation(handle(), "会议").has_value());  // the function is in place
  for (const char* sql : {"select conv_grams_tally(1, 2)", "select conv_grams_tally('x', rowid) from conv_records",
                          "select conv_grams_tally(null, null)",
                          "select conv_grams_tally(conv_records_grams, 'x') from conv_records_grams "
                          "where conv_records_grams match '\"会议\"'",
                          "select conv_grams_tally(conv_records_grams) from conv_records_grams "
                          "where conv_records_grams match '\"会议\"'"}) {
    SCOPED_TRACE(sql);
    EXPECT_EQ(run({sql}), SQLITE_ERROR);
  }
  const auto hits = store::textMessageHitsByConversation(handle(), "会议");
  ASSERT_TRUE(hits.has_value());
  EXPECT_EQ(hits->size(), 1u);
  EXPECT_EQ(indexed("会议"), plain("会议"));
}

// The triggers queue the index's changes and a search moves them in,
// within the caller's transaction: a rollback takes them back with the
// records.
TEST_F(SearchIndexTest, QueuedChangesFollowTheTransactionOfTheirRecords) {
  add("会议纪要");
  ASSERT_EQ(exec("begin"), SQLITE_OK);
  const int64_t inside = add("会议室");
  EXPECT_EQ(indexed("会议"), plain("会议"));
  EXPECT_EQ(indexed("会议室"), std::vector<int64_t>{inside});
  ASSERT_EQ(exec("rollback"), SQLITE_OK);
  EXPECT_EQ(indexed("会议室"), std::vector<int64_t>{});
  EXPECT_EQ(indexed("会议"), plain("会议"));
  EXPECT_EQ(scalar("select count(*) from conv_grams_pending"), "0");
  // Stored later under the same id, it is found once.
  EXPECT_EQ(add("会议室"), inside);
  EXPECT_EQ(indexed("会议室"), std::vector<int64_t>{inside});
}

// Every piece of a text is one term or one phrase of the index's grams.
TEST(TextGrams, TracksHoldEveryPieceAndQueriesSplitIntoPieces) {
  using Positions = std::vector<std::vector<std::string>>;
  EXPECT_EQ(store::textGramsOf(""), Positions{});
  EXPECT_EQ(store::textGramsOf("ab"), (Positions{{"ab", "a"}, {"\xFF"}, {"b"}}));
  EXPECT_EQ(store::textGramsOf("会议室a"),
            (Positions{{"会议室", "会议", "会"}, {"a"}, {"\xFF"}, {"议室a", "议室", "议"}, {"\xFF"}, {"室a", "室"}}));
  // The wide form: up to seven ASCII characters at a place, so that a
  // query's last piece is no single common letter.
  EXPECT_EQ(store::textGramsOf("abcdefgh"),
            (Positions{{"abcdefg", "abcdef", "abcde", "abcd", "abc", "ab", "a"},
                       {"defgh", "defg", "def", "de", "d"},
                       {"gh", "g"},
                       {"\xFF"},
                       {"bcdefgh", "bcdefg", "bcdef", "bcde", "bcd", "bc", "b"},
                       {"efgh", "efg", "ef", "e"},
                       {"h"},
                       {"\xFF"},
                       {"cdefgh", "cdefg", "cdef", "cde", "cd", "c"},
                       {"fgh", "fg", "f"}}));
  EXPECT_EQ(store::textGramsOf("abcdef", false),
            (Positions{{"abc", "ab", "a"}, {"def", "de", "d"}, {"\xFF"}, {"bcd", "bc", "b"}, {"ef", "e"}, {"\xFF"},
                       {"cde", "cd", "c"}, {"f"}}));
  EXPECT_EQ(store::textGramsOf("ab会cd"), (Positions{{"ab会", "ab", "a"}, {"cd", "c"}, {"\xFF"}, {"b会c", "b会", "b"},
                                                      {"d"}, {"\xFF"}, {"会cd", "会c", "会"}}));
  struct Case {
    const char* key;
    std::vector<std::string> wide, narrow;
  } cases[] = {
      {"meeting", {"meeting"}, {"mee", "tin", "g"}},
      {"test", {"test"}, {"tes", "t"}},
      {"review", {"review"}, {"rev", "iew"}},
      {"documents", {"doc", "uments"}, {"doc", "ume", "nts"}},
      {"release notes", {"rel", "eas", "e notes"}, {"rel", "eas", "e n", "ote", "s"}},
      {"abcdefghij", {"abc", "defghij"}, {"abc", "def", "ghi", "j"}},
      {"会议", {"会议"}, {"会议"}},
      {"会议室ab", {"会议室", "ab"}, {"会议室", "ab"}},
      {"ab会议", {"ab会", "议"}, {"ab会", "议"}},
      {"abcd会", {"abc", "d会"}, {"abc", "d会"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(store::queryGramsOf(c.key), c.wide) << c.key;
    EXPECT_EQ(store::queryGramsOf(c.key, false), c.narrow) << c.key;
  }
  EXPECT_EQ(store::searchKeyOf(std::string("AbC\0D", 5)), "abc");
}

TEST_F(SearchIndexTest, CaseWildcardsAndOddBytesFollowTheLikeRules) {
  for (const char* body : {"Review of 50%_done", "a\\b", "É à", "的", "明天", "ab", "b", "x"}) add(body);
  add("的会议", 1);  // a picture's text is no text message
  addBytes(std::string("ab\0cd", 5));
  addBytes("\xC0\x80 \xFF\xFE lone\x80 \xED\xA0\x80 \xEF\xBF\xBF");
  struct Case {
    std::string text;
    size_t rows;  // how many the plain LIKE test finds
  } cases[] = {
      {"review", 1}, {"REVIEW OF", 1}, {"%", 1},  {"_", 1},    {"%_", 1},       {"50%_d", 1},  {"\\", 1},
      {"a\\b", 1},   {"É", 1},         {"é", 0},  {"À", 0},    {"的", 1},       {"的会", 0},   {"明天", 1},
      {"天", 1},     {"b", 4},         {"ab", 2}, {"cd", 0},   {"\xEF\xBF\xBD", 1}, {"lone", 1}, {"zz", 0},
      {std::string("b\0zz", 4), 4}, {"b\x01", 0}, {"\x01", 0}, {"ab\x01", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plain(c.text).size(), c.rows) << c.text;
    EXPECT_EQ(indexed(c.text), plain(c.text)) << c.text;
  }
  // The screens' searches go through the index too.
  addSingle("2001");
  auto hits = QueryDAO::getDatabase()->getConversationBySearchConvRecord("50%");
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0]->last_record.get()->msg_body.get(), "Review of 50%_done");
}

TEST_F(SearchIndexTest, AConversationIdThatIsNoTextStillLetsTheSearchAnswer) {
  add("hello there");
  add("hello again", 0, "\xFF\xFE");
  addSingle("2001");
  std::vector<std::string> found;
  EXPECT_NO_THROW(for (const auto& c : QueryDAO::getDatabase()->getConversationBySearchConvRecord("hello")) {
    found.push_back(c->conv_id.get());
  });
  EXPECT_NE(std::find(found.begin(), found.end(), "2001"), found.end());
}

// Databases from before the wide form of the grams hold the index in the
// narrow form: it still gives the rows of the plain test, also for records
// stored meanwhile, and opening the database builds it again in the wide
// form.
TEST_F(SearchIndexTest, AnIndexOfTheNarrowFormAnswersAndIsBuiltAgainOnOpen) {
  for (const char* body : {"test the build", "Meeting notes", "会议 test", "tes t", "builder"}) add(body);
  ASSERT_EQ(exec("drop table conv_records_grams; "
                 "create virtual table conv_records_grams using fts5(body, content='', tokenize='text_grams', "
                 "detail=full, columnsize=0); "
                 "insert into conv_records_grams(rowid, body) select ((select ordinal from conv_grams_convs "
                 "where conv_id = r.conv_id) << 40) + r.id, lower(r.msg_body) from conv_records r "
                 "where r.msg_type = 0"),
            SQLITE_OK);
  add("a test meeting", 0, "g1");
  const char* texts[] = {"test", "tes", "t", "meeting", "build", "e n", "会议 t", "x"};
  auto compareAll = [&](const char* when) {
    for (const char* text : texts) {
      EXPECT_EQ(indexed(text), plain(text)) << when << ": " << text;
      EXPECT_EQ(inConversation(text, "g1"), plain(text, "g1")) << when << ": " << text;
    }
  };
  ASSERT_TRUE(store::hasSearchIndex(handle()));
  const char* table = "select sql from sqlite_master where name = 'conv_records_grams'";
  ASSERT_EQ(scalar(table).find("ascii7"), std::string::npos);
  compareAll("narrow form");
  reopen();
  EXPECT_NE(scalar(table).find("tokenize='text_grams ascii7'"), std::string::npos);
  compareAll("built again");
  const auto hits = store::textMessageHitsByConversation(handle(), "TEST");
  ASSERT_TRUE(hits.has_value());
  EXPECT_EQ(hits->size(), 2u);
}

TEST_F(SearchIndexTest, ADatabaseWithoutTheIndexGetsItOnOpenAndAFailedBuildKeepsTheRecords) {
  const char* drop = "drop trigger conv_records_grams_ai; drop trigger conv_records_grams_ad; "
                     "drop trigger conv_records_grams_au; drop table conv_records_grams; drop table conv_grams_convs; "
                     "drop table conv_grams_pending";
  ASSERT_EQ(exec(drop), SQLITE_OK);
  for (const char* body : {"旧的记录", "older text", "第三条"}) add(body);
  // The build fails (an object in the index's place it may not remove):
  // nothing is left half made and the searches read the records directly.
  ASSERT_EQ(exec("create view conv_records_grams as select 1"), SQLITE_OK);
  reopen();
  EXPECT_FALSE(store::hasSearchIndex(handle()));
  EXPECT_EQ(scalar("select count(*) from sqlite_master where name like 'conv_records_grams%'"), "1");
  EXPECT_EQ(scalar("select group_concat(msg_body, '|') from conv_records"), "旧的记录|older text|第三条");
  EXPECT_EQ(indexed("的").size(), 1u);

  ASSERT_EQ(exec("drop view conv_records_grams"), SQLITE_OK);
  reopen();
  ASSERT_TRUE(store::hasSearchIndex(handle()));
  for (const char* text : {"的", "旧的", "OLDER", "第三条", "记录x"}) {
    EXPECT_EQ(indexed(text), plain(text)) << text;
  }
  EXPECT_EQ(indexed("older").size(), 1u);
  // Half an index (a part lost) is built again in full, also the
  // conversations' numbers.
  ASSERT_EQ(exec("drop table conv_grams_convs"), SQLITE_OK);
  reopen();
  ASSERT_TRUE(store::hasSearchIndex(handle()));
  EXPECT_EQ(scalar("select count(*) from conv_grams_convs"), "1");
  ASSERT_EQ(exec("drop trigger conv_records_grams_ad"), SQLITE_OK);
  reopen();
  ASSERT_TRUE(store::hasSearchIndex(handle()));
  exec("delete from conv_records where msg_body = 'older text'");
  add("new older");
  EXPECT_EQ(indexed("older"), plain("older"));
  EXPECT_EQ(indexed("older").size(), 1u);
}

}  // namespace
}  // namespace convtest
