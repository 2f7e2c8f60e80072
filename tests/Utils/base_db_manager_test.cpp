// The generic table store: statements built from dictionaries with every
// value bound, the column filter, conditions, and the batch transaction.
#include <gtest/gtest.h>

#include "Utils/base_db_manager.h"
#include "support/test_support.h"

namespace {

using nlohmann::json;

class People : public BaseDBManager {
 public:
  std::string tableName() const override { return "people"; }
  std::string databaseName() const override { return "people.db"; }
};

class TableStore : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(store_.openDatabaseInFolder(dir_.path()));
    ASSERT_TRUE(store_.queryUpdate({"CREATE TABLE people (UserId TEXT, name TEXT, age INTEGER, score REAL)", {}}));
  }
  json all() { return store_.querySelect(store_.getSelectAllQueryWithAttribute(json::object())); }

  testsupport::TempDir dir_;
  People store_;
};

TEST_F(TableStore, ValuesAreBoundNeverPastedAndOnlyColumnsAreUsed) {
  EXPECT_EQ(store_.getColumnNames(), (std::vector<std::string>{"userid", "name", "age", "score"}));
  const std::string hostile = "x'); DROP TABLE people; --";
  DBQuery insert = store_.getInsertQueryWithdata(
      {{"userid", "u1"}, {"name", hostile}, {"age", 5000000000LL}, {"score", 1.5}, {"nosuch", 1}, {"UserId", "U"}});
  EXPECT_EQ(insert.sql.find(hostile), std::string::npos);
  EXPECT_EQ(insert.sql.find("nosuch"), std::string::npos);
  EXPECT_EQ(insert.sql.find("\"UserId\""), std::string::npos);  // keys compare with the lower-case names
  ASSERT_TRUE(store_.queryUpdate(insert));
  ASSERT_TRUE(store_.queryUpdate(store_.getInsertQueryWithdata({{"userid", "u2"}, {"name", "Bo"}, {"age", 7}})));
  // A whole number keeps its value, beyond 32 bits too; a column without a
  // value is in the row as an empty one.
  EXPECT_EQ(all(), (json::array({{{"UserId", "u1"}, {"name", hostile}, {"age", 5000000000LL}, {"score", 1.5}},
                                 {{"UserId", "u2"}, {"name", "Bo"}, {"age", 7}, {"score", nullptr}}})));

  EXPECT_EQ(store_.querySelect(store_.getSelectAllQueryWithAttribute({{"name", hostile}})).size(), 1u);
  EXPECT_EQ(store_.querySelect(store_.getSelectAllQueryWithAttribute({{"age", 7}})).size(), 1u);
  EXPECT_EQ(store_.querySelect(store_.getSelectAllQueryWithAttribute({{"name", json::array({"B%"})}})).size(), 1u);
  EXPECT_EQ(store_.querySelect(store_.getSelectAllQueryWithAttribute({{"name", json::array({"B%", "x%"})}})).size(), 2u);
  // Conditions that name no column select every row.
  EXPECT_EQ(store_.querySelect(store_.getSelectAllQueryWithAttribute({{"UserId", "u1"}, {"x", 1}})).size(), 2u);
}

TEST_F(TableStore, UpdateDeleteAndTheBatchThatRollsBack) {
  ASSERT_TRUE(store_.queryUpdate(store_.getInsertQueryWithdata({{"userid", "u1"}, {"name", "Ann"}, {"age", 1}})));
  ASSERT_TRUE(store_.queryUpdate(store_.getInsertQueryWithdata({{"userid", "u2"}, {"name", "Bo"}, {"age", 2}})));
  EXPECT_TRUE(store_.getUpdateQueryWithDataAttribute(json::object(), {{"userid", "u1"}}).empty());
  EXPECT_TRUE(store_.getUpdateQueryWithDataAttribute({{"nosuch", 1}}, {{"userid", "u1"}}).empty());
  ASSERT_TRUE(store_.queryUpdate(store_.getUpdateQueryWithDataAttribute({{"name", "Cy"}, {"age", 9}}, {{"userid", "u1"}})));
  EXPECT_EQ(store_.querySelect(store_.getSelectAllQueryWithAttribute({{"userid", "u1"}})),
            (json::array({{{"UserId", "u1"}, {"name", "Cy"}, {"age", 9}, {"score", nullptr}}})));

  // The second statement fails: the first one's change is undone.
  EXPECT_FALSE(store_.queryUpdates({store_.getDeleteQueryWithArribute({{"userid", "u1"}}), {"INSERT INTO nosuch VALUES (1)", {}}}));
  EXPECT_EQ(all().size(), 2u);
  EXPECT_TRUE(store_.queryUpdates({store_.getDeleteQueryWithArribute({{"userid", "u1"}}),
                                   store_.getUpdateQueryWithDataAttribute({{"age", 3}}, {{"userid", "u2"}})}));
  EXPECT_EQ(all(), (json::array({{{"UserId", "u2"}, {"name", "Bo"}, {"age", 3}, {"score", nullptr}}})));
  EXPECT_TRUE(store_.queryUpdate(store_.getDeleteQueryWithArribute(json::object())));
  EXPECT_TRUE(all().empty());
  EXPECT_TRUE(store_.querySelect({"SELECT * FROM nosuch", {}}).empty());
  EXPECT_FALSE(store_.queryUpdate({"SELECT ?", {}}));  // a value missing for its placeholder

  UserModelManager plain;
  EXPECT_TRUE(plain.getColumnNames().empty());
  EXPECT_TRUE(plain.getInsertQueryWithdata({{"a", 1}}).empty());
}

TEST_F(TableStore, EveryColumnComesBackWithTheValueItHolds) {
  // A number past the signed 64-bit range is kept digit for digit, not
  // wrapped to a negative one; a blob comes back as its bytes.
  const uint64_t huge = 18446744073709551615ULL;
  ASSERT_TRUE(store_.queryUpdate(store_.getInsertQueryWithdata({{"userid", "u9"}, {"name", huge}})));
  ASSERT_TRUE(store_.queryUpdate({"INSERT INTO people (userid, name) VALUES ('u8', x'00ff41')", {}}));
  const json rows = all();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["name"], "18446744073709551615");
  EXPECT_EQ(rows[0]["age"], nullptr);
  ASSERT_TRUE(rows[1]["name"].is_binary());
  const std::vector<uint8_t> bytes(rows[1]["name"].get_binary().begin(), rows[1]["name"].get_binary().end());
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0x00, 0xff, 0x41}));
  EXPECT_EQ(store_.querySelect(store_.getSelectAllQueryWithAttribute({{"name", huge}})).size(), 1u);
}

TEST_F(TableStore, ABlobReadBackIsWrittenAgainAsTheSameBytes) {
  ASSERT_TRUE(store_.queryUpdate({"INSERT INTO people (userid, name) VALUES ('u1', x'00ff41')", {}}));
  json row = all().at(0);
  ASSERT_TRUE(row["name"].is_binary());
  // Written again both ways: an update with the row read, and a new row.
  ASSERT_TRUE(store_.queryUpdate(store_.getUpdateQueryWithDataAttribute({{"name", row["name"]}}, {{"userid", "u1"}})));
  row["UserId"] = "u2";
  ASSERT_TRUE(store_.queryUpdate(store_.getInsertQueryWithdata(row)));
  const json kept = store_.querySelect({"SELECT typeof(name) AS kind, hex(name) AS bytes FROM people", {}});
  EXPECT_EQ(kept, (json::array({{{"kind", "blob"}, {"bytes", "00FF41"}}, {{"kind", "blob"}, {"bytes", "00FF41"}}})));
}

TEST_F(TableStore, ABatchWhoseCommitFailsLeavesNoTransactionOpen) {
  // A deferred reference is checked only at the commit, which then fails.
  ASSERT_TRUE(store_.queryUpdate({"PRAGMA foreign_keys = ON", {}}));
  ASSERT_TRUE(store_.queryUpdate({"CREATE TABLE teams (id INTEGER PRIMARY KEY)", {}}));
  ASSERT_TRUE(store_.queryUpdate(
      {"CREATE TABLE members (team INTEGER REFERENCES teams(id) DEFERRABLE INITIALLY DEFERRED)", {}}));
  EXPECT_FALSE(store_.queryUpdates({{"INSERT INTO members VALUES (7)", {}}}));
  EXPECT_TRUE(store_.querySelect({"SELECT * FROM members", {}}).empty());
  // The next batch begins and commits its own transaction.
  EXPECT_TRUE(store_.queryUpdates({store_.getInsertQueryWithdata({{"userid", "u1"}, {"name", "Ann"}})}));
  EXPECT_EQ(all().size(), 1u);
}

}  // namespace
