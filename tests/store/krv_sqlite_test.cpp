// The SQLite wrapper: row dictionaries, statement results, builders, plain
// file detection and the migration of a plain file.
#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <stdexcept>
#include <vector>

#include "platform/debug_log.h"
#include "store/krv_sqlite.h"
#include "store/records/record_fields.h"
#include "store/database_key.h"
#include "store/store_log.h"
#include "store/store_test_util.h"
#include "support/private_modes.h"
#include "support/test_support.h"

using namespace storetest;
using nlohmann::json;

namespace {

// Tests the SQLite wrapper from single statements up to turning a plain database file into a keyed
// one. This fixture opens a new database for each test, lends the handle to store_ and collects
// log lines, so a test can check both the answer and the message. The builder tests need no
// database and compare the text and bound values of a SqlStatement. The path and migration tests
// work on files and ask is_plain_sqlite_file, which answers -1 for a plain database and 1
// otherwise. Migration moves the plain file to a "_decrypt.db" name beside it, fills a new file
// from it and removes it once the copy is verified.
class KRVSqliteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store::setStoreLogSink([this](const std::string& line) { log_.push_back(line); });
    db_ = store_.openSqliteDatabaseAtPath(path_.string());
    ASSERT_TRUE(db_);
    store_.setDbHandle(db_);
  }
  void TearDown() override {
    // The sink holds this, so it has to go before the fixture is destroyed.
    store::setStoreLogSink(nullptr);
    sqlite3_close_v2(db_);  // the store was only lent the handle
  }

  // Without a result array a statement that yields a row answers false, so queries must pass one.
  bool run(const SqlStatement& sql, json* result = nullptr) {
    return store_.operateSqlDatabaseToResult(sql, db_, result);
  }
  bool logged(const std::string& part) const {
    for (const auto& line : log_) {
      if (line.find(part) != std::string::npos) return true;
    }
    return false;
  }

  testsupport::TempDir dir_;
  // Members are initialised in the order they are declared, so dir_ has to stand above path_.
  std::filesystem::path path_ = dir_ / "wrapper.sqlite";
  KRVSqlite store_;
  sqlite3* db_ = nullptr;
  std::vector<std::string> log_;
};

TEST_F(KRVSqliteTest, RowDictionaryKeepsTheGivenValueKinds) {
  ASSERT_TRUE(run("CREATE TABLE k(i INTEGER, big INTEGER, r REAL, t TEXT, n TEXT, b BLOB)"));
  ASSERT_TRUE(run({"INSERT INTO k VALUES (?, ?, ?, ?, ?, x'0102')",
                   {-5, int64_t{0x1234567890}, 0.1, "text", nullptr}}));
  json rows = json::array();
  ASSERT_TRUE(run("SELECT * FROM k", &rows));
  ASSERT_EQ(rows.size(), 1u);
  const json& row = rows[0];
  EXPECT_EQ(row["i"].get<int64_t>(), -5);
  // Integers pass through 32 bits: 0x1234567890 loses its upper part 0x12.
  EXPECT_EQ(row["big"].get<int64_t>(), 0x34567890);  // low 32 bits
  // Reals pass through float, so 0.1 comes back as the nearest float widened to double, which does
  // not equal the double 0.1.
  EXPECT_EQ(row["r"].get<double>(), static_cast<double>(0.1f));
  EXPECT_EQ(row["t"], "text");
  // NULL and blob columns are left out of the dictionary, so a reader must test for the key and
  // not for a null value.
  EXPECT_FALSE(row.contains("n"));
  EXPECT_FALSE(row.contains("b"));
}

// A row read in place answers what its row dictionary answers, for every
// kind of value, a repeated column name (the last with a value) included.
TEST_F(KRVSqliteTest, RowsReadInPlaceAnswerAsTheirDictionaries) {
  ASSERT_TRUE(run("CREATE TABLE k(i INTEGER, big INTEGER, neg INTEGER, r REAL, huge REAL, t TEXT, num TEXT, "
                  "wide TEXT, empty TEXT, n TEXT, b BLOB)"));
  // The texts probe number reading: '42x' has a tail, '99999999999' exceeds 32 bits, and one is
  // empty.
  ASSERT_TRUE(run({"INSERT INTO k VALUES (?, ?, ?, ?, 1e30, ?, '42x', '99999999999', '', NULL, x'0102')",
                   {7, int64_t{0x1234567890}, -5, 2.75, "text"}}));
  // Each alias appears twice. For dup the second value is NULL, so the first one stays; for late
  // both have values, so the second wins.
  const std::string query = "SELECT *, t AS dup, NULL AS dup, i AS late, r AS late FROM k";
  json rows = json::array();
  ASSERT_TRUE(run(query, &rows));
  ASSERT_EQ(rows.size(), 1u);
  const json& dictionary = rows[0];
  const char* const keys[] = {"i", "big", "neg", "r",   "huge", "t",    "num",
                              "wide", "empty", "n", "b", "dup", "late", "absent"};
  int seen = 0;
  ASSERT_TRUE(store_.forEachRow(query, [&](const store::StatementRow& row) {
    ++seen;
    for (const char* key : keys) {
      SCOPED_TRACE(key);
      EXPECT_EQ(row.contains(key), dictionary.contains(key));
      EXPECT_EQ(store::rowText(row, key), store::rowText(dictionary, key));
      // The default of -1 keeps a missing value apart from a real 0.
      EXPECT_EQ(store::rowInt(row, key, -1), store::rowInt(dictionary, key, -1));
    }
  }));
  // Without this count a query that gave no rows would pass, because the checks inside the
  // callback would not run.
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(store::rowText(dictionary, "dup"), "text");
  // late is 7 from i and then 2.75 from r; the later value is kept and cut to 2.
  EXPECT_EQ(store::rowInt(dictionary, "late"), 2);
  // A failing query answers NO, as a dictionary query does.
  EXPECT_FALSE(store_.forEachRow("SELECT * FROM missing", [](const store::StatementRow&) {}));
  EXPECT_TRUE(logged("prepare is error"));
}

TEST_F(KRVSqliteTest, StatementResultsReportFailure) {
  ASSERT_TRUE(run("CREATE TABLE t(a)"));
  ASSERT_TRUE(run({"INSERT INTO t VALUES (?)", {1}}));
  // A select without a result array stops at its first row: NO.
  EXPECT_FALSE(run("SELECT a FROM t"));
  // A query whose step fails answers NO even with a result array.
  json rows = json::array();
  // The argument is the smallest 64-bit integer, whose absolute value does not fit. The statement
  // prepares well and fails only when it is stepped, which is the path wanted here.
  EXPECT_FALSE(run("SELECT abs(-9223372036854775807 - 1) FROM t", &rows));
  EXPECT_TRUE(logged("step failed"));
  // A statement that does not prepare: NO after its log line.
  EXPECT_FALSE(run("SELEC nothing"));
  EXPECT_TRUE(logged("prepare is error!!--:1"));
  // SQLite prepares an empty text without error but gives no statement, so the wrapper has to
  // answer NO for it itself. The next line asks the same of a missing connection.
  EXPECT_FALSE(run("", nullptr));
  EXPECT_FALSE(store_.operateSqlDatabaseToResult("SELECT 1", nullptr, nullptr));
}

// With no sink of a test's own, the store's lines go to the IM's log and
// on to the trace log: a failing statement's line with SQLite's message.
TEST_F(KRVSqliteTest, WithoutASinkAFailingStatementReachesTheTraceLog) {
  // SetUp installed a sink that would catch the line, so it is taken off first.
  store::setStoreLogSink(nullptr);
  std::vector<std::string> trace;
  platform::DebugLog::setSink([&](std::string_view line) { trace.emplace_back(line); });
  EXPECT_FALSE(run("SELECT * FROM no_such_table"));
  // The sink refers to the local vector trace and must not outlive it.
  platform::DebugLog::setSink(nullptr);
  bool reached = false;
  for (const auto& line : trace) {
    // Both parts have to be in the same line, so that the message can be matched to its failure.
    reached = reached || (line.find("prepare is error") != std::string::npos &&
                          line.find("no such table: no_such_table") != std::string::npos);
  }
  EXPECT_TRUE(reached) << "lines: " << trace.size();
}

TEST_F(KRVSqliteTest, ValuesAreBoundNeverSpliced) {
  ASSERT_TRUE(run("CREATE TABLE t(a TEXT)"));
  // The quote would end a text literal and the rest would run as SQL if the value were pasted into
  // the statement.
  std::string hostile = "x'); DROP TABLE t; --";
  ASSERT_TRUE(run(store_.insertTableNewInfoKeys("t", {{"a", hostile}}, {"a"})));
  json rows = json::array();
  // The value is bound in the search as well, so a hit means that it was stored unchanged and that
  // the table still exists.
  ASSERT_TRUE(run({"SELECT a FROM t WHERE a = ?", {hostile}}, &rows));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["a"], hostile);
}

// A callback that throws ends the query with NO, and its statement is
// finalised: none is left half-stepped on the connection, and the file can
// be written again.
TEST_F(KRVSqliteTest, AThrowingRowCallbackLeavesNoStatementOpen) {
  ASSERT_TRUE(run("CREATE TABLE t(a)"));
  // With two rows the statement is still in the middle of its result when the callback throws on
  // the first.
  ASSERT_TRUE(run({"INSERT INTO t VALUES (?), (?)", {1, 2}}));
  EXPECT_FALSE(store_.forEachRow("SELECT a FROM t", [](const store::StatementRow&) { throw std::runtime_error("x"); }));
  // Given a null statement, sqlite3_next_stmt returns the first one open on the connection, so
  // null means that none is left.
  EXPECT_EQ(sqlite3_next_stmt(db_, nullptr), nullptr);
  // SQLite refuses to drop a table while a query is still reading, so this would fail if the
  // statement were left open.
  EXPECT_TRUE(run("DROP TABLE t"));
}

TEST(KRVSqliteBuilders, InsertAndReplaceBindNullForMissingValues) {
  KRVSqlite s;
  // The key list decides the columns and their order; "b" has no value in the dictionary but keeps
  // its place.
  SqlStatement insert = s.insertTableNewInfoKeys("t", {{"a", 1}}, {"a", "b"});
  EXPECT_EQ(insert.text, R"(INSERT INTO "t" ("a","b") VALUES (?,?))");
  ASSERT_EQ(insert.values.size(), 2u);
  EXPECT_EQ(insert.values[0], 1);
  EXPECT_TRUE(insert.values[1].is_null());
  SqlStatement replace = s.replaceIntoTableNewInfoKeys("t", {{"b", "x"}}, {"a", "b"});
  EXPECT_EQ(replace.text.rfind("REPLACE INTO", 0), 0u);
  // A REPLACE writes whole rows, so a key without a value sets its column to NULL and does not
  // keep what was there.
  EXPECT_TRUE(replace.values[0].is_null());
  EXPECT_EQ(replace.values[1], "x");
}

TEST(KRVSqliteBuilders, UpdateSetsOnlyChangedColumns) {
  KRVSqlite s;
  json old_row = {{"id", 4}, {"name", "a"}, {"count", 3}, {"note", "n"}};
  // With nothing changed there is no statement at all, so callers must test the result before
  // running it.
  EXPECT_FALSE(s.updateTableOldInfoNewInfoKeys("t", old_row, old_row, {"id", "name", "count", "note"}));
  // Numbers compare by their text: "3" equals 3; a missing new value is
  // never written as NULL.
  json new_row = {{"id", 9}, {"name", "b"}, {"count", "3"}};
  auto update = s.updateTableOldInfoNewInfoKeys("t", old_row, new_row, {"id", "name", "count", "note"});
  ASSERT_TRUE(update);
  EXPECT_EQ(update->text, R"(UPDATE "t" SET "name"=? WHERE "id"=?)");
  // Values follow the placeholders: those of SET first, the id for WHERE last.
  EXPECT_EQ(update->values, (std::vector<json>{"b", 4}));
  // A column missing from the old row counts as changed.
  auto added = s.updateTableOldInfoNewInfoKeys("t", {{"id", 1}}, {{"id", 1}, {"note", "x"}}, {"id", "note"});
  ASSERT_TRUE(added);
  EXPECT_EQ(added->values, (std::vector<json>{"x", 1}));
}

TEST(KRVSqliteBuilders, AppendSqlAddsPlaceholderOrNull) {
  KRVSqlite s;
  SqlStatement sql("INSERT INTO t VALUES (");
  json one = 1;
  s.appendSqlContent(sql, &one);
  // A null pointer writes NULL into the text and binds nothing, so the placeholders and values
  // stay equal in number.
  s.appendSqlContent(sql, nullptr);
  sql.text += ")";
  EXPECT_EQ(sql.text, "INSERT INTO t VALUES (?,NULL)");
  EXPECT_EQ(sql.values, (std::vector<json>{1}));
}

TEST(KRVSqlitePaths, DatabasePathsAndPlainSignature) {
  KRVSqlite s;
  EXPECT_TRUE(s.isSqliteDatabasePath("/a/orvix.sqlite"));
  EXPECT_TRUE(s.isSqliteDatabasePath("/a/b.db"));
  // The ending counts anywhere in the path, so a file inside a folder named "a.db" passes as well.
  EXPECT_TRUE(s.isSqliteDatabasePath("/a.db/file"));
  EXPECT_FALSE(s.isSqliteDatabasePath("/a/notes.txt"));
  EXPECT_FALSE(s.isSqliteDatabasePath(""));
  // A path that does not look like a database is refused, so the caller gets a null handle.
  EXPECT_EQ(s.openSqliteDatabaseAtPath("/tmp/not-a-database.txt"), nullptr);

  testsupport::TempDir dir;
  // A missing file answers 1, the same as a keyed one, so this value does not prove that a file
  // exists.
  EXPECT_EQ(is_plain_sqlite_file((dir / "missing.db").c_str()), 1);
  struct Case {
    std::string bytes;
    int expected;
  };
  // The first 15 bytes decide: the text without its closing zero is enough, while 13 bytes are too
  // few. The lengths 16 and 21 are given because a plain literal would stop at the zero.
  for (const Case& c : {Case{std::string("SQLite format 3\0", 16), -1}, Case{"SQLite format 3", -1},
                        Case{"SQLite format", 1}, Case{std::string("SQLite format 3\0 more", 21), -1},
                        Case{"xQLite format 3", 1}}) {
    testsupport::writeFile(dir / "f.db", c.bytes);
    EXPECT_EQ(is_plain_sqlite_file((dir / "f.db").c_str()), c.expected) << c.bytes;
  }
  EXPECT_TRUE(s.createFolderForPath((dir / "x" / "y").string()));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "x" / "y"));
}

TEST(KRVSqlitePaths, NewDatabasesTheirJournalsAndFoldersArePrivateToTheUser) {
  // Under this mask new files would normally get 0644 and folders 0755, so the stricter modes
  // below must come from the store.
  testsupport::ScopedUmask mask(022);  // the usual shell mask would leave them readable
  testsupport::TempDir dir;
  KRVSqlite s;
  ASSERT_TRUE(s.createFolderForPath((dir / "1001/sub").string()));
  EXPECT_EQ(testsupport::modeOf(dir / "1001"), 0700);
  EXPECT_EQ(testsupport::modeOf(dir / "1001/sub"), 0700);
  for (bool keyed : {true, false}) {
    SCOPED_TRACE(keyed);
    const auto path = dir / "1001" / (keyed ? "orvix.sqlite" : "plain.sqlite");
    sqlite3* db = s.openSqliteDatabaseWithPathAndNeedEncrypt(path.string(), keyed);
    ASSERT_NE(db, nullptr);
    // The transaction is left open on purpose: the journal exists only until COMMIT, so its mode
    // has to be read in between.
    ASSERT_EQ(sqlite3_exec(db, "BEGIN; CREATE TABLE t(x); INSERT INTO t VALUES (1);", nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_EQ(testsupport::modeOf(path.string() + "-journal"), 0600);  // the open transaction's journal
    ASSERT_EQ(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close_v2(db);
    EXPECT_EQ(testsupport::modeOf(path), 0600);
  }
}

// Opens nothing in SetUp, because each test first prepares the old file itself. If a test fails,
// the collected store lines are printed to show how far the migration got.
class MigrationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store::setStoreLogSink([this](const std::string& line) { log_.push_back(line); });
  }
  void TearDown() override {
    store::setStoreLogSink(nullptr);
    if (HasFailure()) {
      for (const auto& line : log_) std::cerr << line << "\n";
    }
  }
  testsupport::TempDir dir_;
  std::filesystem::path path_ = dir_ / "old.sqlite";
  std::vector<std::string> log_;
};

TEST_F(MigrationTest, PlainFileMigratesWithTablesRowsAndEveryIndex) {
  sqlite3* plain = openStock(path_);
  // Picks content that a careless copy would spoil: a table name with a space, NULLs, a blob with
  // zero bytes, a very large real, and both a plain and a unique index.
  ASSERT_EQ(exec(plain,
                 "CREATE TABLE \"odd name\"(id INTEGER PRIMARY KEY, v TEXT, r REAL, b BLOB);"
                 "CREATE TABLE second(k TEXT, n INTEGER);"
                 "INSERT INTO \"odd name\" VALUES (1, 'one', 0.25, x'00ff00'), (2, NULL, 1e300, NULL);"
                 "INSERT INTO second VALUES ('a', 5);"
                 "CREATE INDEX first_index ON \"odd name\"(v);"
                 "CREATE UNIQUE INDEX last_index ON second(k);"),
            SQLITE_OK);
  sqlite3_close_v2(plain);
  ASSERT_EQ(is_plain_sqlite_file(path_.c_str()), -1);

  KRVSqlite s;
  sqlite3* db = s.openSqliteDatabaseAtPath(path_.string());
  ASSERT_TRUE(db);
  EXPECT_EQ(is_plain_sqlite_file(path_.c_str()), 1);
  // The plain copy is removed after a good migration, so no readable duplicate remains.
  EXPECT_FALSE(std::filesystem::exists(path_.string() + "_decrypt.db"));
  EXPECT_EQ(scalar(db, "SELECT count(*) FROM \"odd name\""), "2");
  // The blob begins with a zero byte and would come out empty if it were copied as a C string.
  EXPECT_EQ(scalar(db, "SELECT hex(b) FROM \"odd name\" WHERE id = 1"), "00FF00");
  // The comparison runs inside SQLite, so no number formatting can blur the result.
  EXPECT_EQ(scalar(db, "SELECT r = 1e300 FROM \"odd name\" WHERE id = 2"), "1");
  EXPECT_EQ(scalar(db, "SELECT n FROM second WHERE k = 'a'"), "5");
  EXPECT_EQ(scalar(db, "SELECT group_concat(name) FROM (SELECT name FROM sqlite_master WHERE type='index' "
                       "ORDER BY name)"),
            "first_index,last_index");
  EXPECT_EQ(scalar(db, "PRAGMA integrity_check"), "ok");
  sqlite3_close_v2(db);
  // Looks at the raw bytes: the text "one" would be visible in a plain file.
  EXPECT_EQ(testsupport::readFile(path_).find("one"), std::string::npos);
}

TEST_F(MigrationTest, APlainFileThatCannotBeMovedAsideStaysInUseAsItIs) {
  sqlite3* plain = openStock(path_);
  ASSERT_EQ(exec(plain, "CREATE TABLE t(v TEXT); INSERT INTO t VALUES ('kept');"), SQLITE_OK);
  sqlite3_close_v2(plain);
  // A folder holding a file where the plain copy would go: the move fails.
  const std::filesystem::path aside = path_.string() + "_decrypt.db";
  std::filesystem::create_directories(aside);
  // A file cannot be renamed onto a folder, and the file inside keeps the folder from being
  // removed as an empty one.
  testsupport::writeFile(aside / "x", "x");

  KRVSqlite s;
  sqlite3* db = s.openSqliteDatabaseAtPath(path_.string());
  ASSERT_TRUE(db);
  EXPECT_EQ(scalar(db, "SELECT v FROM t"), "kept");
  // The connection has to be usable and not just open; this row must also survive the migration
  // below.
  ASSERT_EQ(exec(db, "INSERT INTO t VALUES ('more')"), SQLITE_OK);
  sqlite3_close_v2(db);
  EXPECT_EQ(is_plain_sqlite_file(path_.c_str()), -1);  // no key was set on it
  EXPECT_TRUE(std::filesystem::is_directory(aside));

  // Once the way is clear, the next open migrates it, rows and all.
  std::filesystem::remove_all(aside);
  db = s.openSqliteDatabaseAtPath(path_.string());
  ASSERT_TRUE(db);
  // "more" was written while the file was still plain, so the later migration takes its current
  // content.
  EXPECT_EQ(scalar(db, "SELECT group_concat(v) FROM t"), "kept,more");
  sqlite3_close_v2(db);
  EXPECT_EQ(is_plain_sqlite_file(path_.c_str()), 1);
}

// The plain file was moved aside, then the new file could not be keyed:
// the plain file goes back, so the data is not stranded beside an empty
// database, and the next open migrates it.
TEST_F(MigrationTest, ANewFileThatDoesNotOpenPutsThePlainFileBack) {
  sqlite3* plain = openStock(path_);
  ASSERT_EQ(exec(plain, "CREATE TABLE t(v TEXT); INSERT INTO t VALUES ('kept');"), SQLITE_OK);
  sqlite3_close_v2(plain);
  const std::string none;
  store::setDatabaseKeyForTesting(&none);
  KRVSqlite s;
  EXPECT_EQ(s.openSqliteDatabaseAtPath(path_.string()), nullptr);
  // The override is global and holds until it is cleared, so it must go before the next open,
  // which needs the normal key.
  store::setDatabaseKeyForTesting(nullptr);
  EXPECT_EQ(is_plain_sqlite_file(path_.c_str()), -1);
  // The file was moved back and not copied, so its plain data exists once, under its own name.
  EXPECT_FALSE(std::filesystem::exists(path_.string() + "_decrypt.db"));

  sqlite3* db = s.openSqliteDatabaseAtPath(path_.string());
  ASSERT_TRUE(db);
  EXPECT_EQ(scalar(db, "SELECT v FROM t"), "kept");
  sqlite3_close_v2(db);
  EXPECT_EQ(is_plain_sqlite_file(path_.c_str()), 1);
}

TEST_F(MigrationTest, AnOpenThatFailsAnswersNoConnection) {
  KRVSqlite s;
  // SQLite creates a missing file but not a missing folder, so both ways of opening fail and must
  // return null.
  EXPECT_EQ(s.openSqliteDatabaseAtPath((dir_ / "no such folder" / "x.sqlite").string()), nullptr);
  EXPECT_EQ(s.openSqliteDatabaseWithPathAndNeedEncrypt((dir_ / "no such folder" / "x.sqlite").string(), false),
            nullptr);
}

TEST_F(MigrationTest, FailedVerificationKeepsThePlainCopyAndLogs) {
  sqlite3* plain = openStock(path_);
  auto compare = [](void*, int a, const void* x, int b, const void* y) {
    int n = a < b ? a : b;
    // Compares the shared length first and then lets the shorter text come first: "ab" against
    // "abc" gives -1.
    int c = std::memcmp(x, y, static_cast<size_t>(n));
    return c ? c : a - b;
  };
  // A collation belongs to the connection it is registered on, so the one opened by the store does
  // not know "custom".
  ASSERT_EQ(sqlite3_create_collation(plain, "custom", SQLITE_UTF8, nullptr, compare), SQLITE_OK);
  // The new file cannot create a table that needs a collation it lacks.
  ASSERT_EQ(exec(plain, "CREATE TABLE ok(v); INSERT INTO ok VALUES (1);"
                        "CREATE TABLE needs(v TEXT COLLATE custom); INSERT INTO needs VALUES ('x');"),
            SQLITE_OK);
  sqlite3_close_v2(plain);

  KRVSqlite s;
  sqlite3* db = s.openSqliteDatabaseAtPath(path_.string());
  ASSERT_TRUE(db);  // the open still succeeds
  // Tables that could be created are filled and usable, so the new database is incomplete but
  // works.
  EXPECT_EQ(scalar(db, "SELECT v FROM ok"), "1");
  sqlite3_close_v2(db);
  auto copy = path_.string() + "_decrypt.db";
  // The copy is still the only place that holds the row of "needs", so it must not be removed when
  // verification fails.
  EXPECT_EQ(is_plain_sqlite_file(copy.c_str()), -1);
  bool noted = false;
  for (const auto& line : log_) noted = noted || line.find("plain copy is kept") != std::string::npos;
  EXPECT_TRUE(noted);
}

}  // namespace
