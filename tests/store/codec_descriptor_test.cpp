// The codec reads and writes a keyed database's pages straight on the
// file's descriptor. A read or write that fails there, or that comes back
// short, takes the real file layer's road: the error reaches the store as a
// stock SQLite error, and a cut-off page is answered as stock SQLite
// answers it, never as enciphered bytes taken for data.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "store/codec/codec_vfs.h"
#include "store/codec/page_codec.h"
#include "store/database_key.h"
#include "store/krv_sqlite.h"
#include "store/store_log.h"
#include "store/store_test_util.h"
#include "support/test_support.h"

namespace codec_descriptor_test {

namespace fs = std::filesystem;
using storetest::exec;
using storetest::scalar;

constexpr int kRows = 300;  // about forty 1 KiB pages
constexpr const char* kCheck = "SELECT count(*) || ' ' || sum(length(v)) FROM t";
constexpr const char* kAllRows = "300 30000";

// The process's descriptors open on the file.
std::vector<int> descriptorsOn(const fs::path& file) {
  std::vector<int> fds;
  const fs::path target = fs::canonical(file);
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    const fs::path linked = fs::read_symlink(entry.path(), ec);
    if (!ec && linked == target) fds.push_back(std::stoi(entry.path().filename().string()));
  }
  return fds;
}

// What one statement answers: its rows joined by '|', or its error.
std::string answerOf(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
  std::string out;
  while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    out += std::string(text ? text : "NULL") + "|";
    rc = SQLITE_OK;
  }
  if (rc != SQLITE_DONE) out += "error " + std::to_string(rc) + ": " + sqlite3_errmsg(db);
  sqlite3_finalize(stmt);
  return out;
}

class CodecDescriptorFallback : public ::testing::Test {
 protected:
  void SetUp() override {
    store::setStoreLogSink([this](const std::string& line) { lines_.push_back(line); });
    db_ = store_.openSqliteDatabaseAtPath(path_.string());
    ASSERT_TRUE(db_);
    ASSERT_EQ(exec(db_, "CREATE TABLE t(id INTEGER PRIMARY KEY, v TEXT);"
                        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                        "INSERT INTO t SELECT i, printf('%0100d', i) FROM n"),
              SQLITE_OK);
    ASSERT_EQ(scalar(db_, kCheck), kAllRows);
    // The pages read from here on come from the file, not from the cache.
    ASSERT_EQ(exec(db_, "PRAGMA cache_size = 10"), SQLITE_OK);
    const std::vector<int> fds = descriptorsOn(path_);
    ASSERT_EQ(fds.size(), 1u);
    fd_ = fds[0];
  }
  void TearDown() override {
    if (db_) sqlite3_close_v2(db_);
    if (saved_ >= 0) ::close(saved_);
    store::setStoreLogSink(nullptr);
  }

  // Puts `replacement` in place of the database's descriptor; restore()
  // puts the file back.
  void replaceDescriptor(int replacement) {
    saved_ = ::dup(fd_);
    ASSERT_GE(saved_, 0);
    ASSERT_EQ(::dup2(replacement, fd_), fd_);
    ::close(replacement);
  }
  void restore() { ASSERT_EQ(::dup2(saved_, fd_), fd_); }

  // Through the store, as the application runs its statements.
  bool run(const std::string& sql) { return store_.operateSqlDatabaseToResult(sql, db_, nullptr); }

  // Every row is there, in a file that checks clean, for a new connection.
  void expectAllRowsOnDisk() {
    sqlite3_close_v2(db_);
    db_ = store_.openSqliteDatabaseAtPath(path_.string());
    ASSERT_TRUE(db_);
    EXPECT_EQ(scalar(db_, kCheck), kAllRows);
    EXPECT_EQ(scalar(db_, "PRAGMA integrity_check"), "ok");
    EXPECT_TRUE(run("INSERT INTO t(v) VALUES ('after')"));
    EXPECT_EQ(scalar(db_, "SELECT count(*) FROM t"), "301");
  }

  testsupport::TempDir dir_;
  fs::path path_ = dir_ / "codec.sqlite";
  KRVSqlite store_;
  sqlite3* db_ = nullptr;
  int fd_ = -1;
  int saved_ = -1;
  std::vector<std::string> lines_;
};

TEST_F(CodecDescriptorFallback, ADescriptorThatCannotBeReadFailsQueriesAndInsertsWithAnIoError) {
  struct Case {
    const char* what;
    int (*open)(const fs::path& folder);
  } cases[] = {
      {"a folder", [](const fs::path& folder) { return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY); }},
      {"a pipe",
       [](const fs::path&) {
         int ends[2];
         if (::pipe(ends) != 0) return -1;
         ::close(ends[1]);
         return ends[0];
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int replacement = c.open(dir_.path());
    ASSERT_GE(replacement, 0);
    replaceDescriptor(replacement);
    lines_.clear();
    EXPECT_FALSE(run(kCheck));
    EXPECT_FALSE(run("INSERT INTO t(v) VALUES ('lost')"));
    EXPECT_EQ(sqlite3_errcode(db_), SQLITE_IOERR) << sqlite3_errmsg(db_);
    ASSERT_EQ(lines_.size(), 2u);
    for (const std::string& line : lines_) EXPECT_NE(line.find("disk I/O error"), std::string::npos) << line;

    restore();
    ::close(saved_);
    saved_ = -1;
    EXPECT_EQ(scalar(db_, kCheck), kAllRows);
    EXPECT_EQ(scalar(db_, "SELECT count(*) FROM t WHERE v = 'lost'"), "0");
  }
  expectAllRowsOnDisk();
}

TEST_F(CodecDescriptorFallback, AWriteTheDescriptorRefusesRollsBackAndLeavesEveryPageReadable) {
  // Held exclusively, the file takes no further locks: the descriptor is
  // only read and written, so a read-only one fails the writes alone.
  ASSERT_EQ(exec(db_, "PRAGMA locking_mode = EXCLUSIVE; INSERT INTO t(v) VALUES ('lock'); DELETE FROM t WHERE v = 'lock'"),
            SQLITE_OK);
  const std::string before = testsupport::readFile(path_);
  const int readOnly = ::open(path_.c_str(), O_RDONLY);
  ASSERT_GE(readOnly, 0);
  replaceDescriptor(readOnly);

  // Reads still answer through the descriptor, deciphered.
  EXPECT_EQ(scalar(db_, kCheck), kAllRows);
  lines_.clear();
  EXPECT_FALSE(run("UPDATE t SET v = printf('%0100d', id + 1)"));
  EXPECT_EQ(sqlite3_extended_errcode(db_), SQLITE_IOERR_WRITE) << sqlite3_errmsg(db_);
  ASSERT_FALSE(lines_.empty());
  EXPECT_NE(lines_[0].find("disk I/O error"), std::string::npos) << lines_[0];
  EXPECT_EQ(testsupport::readFile(path_), before);

  restore();
  expectAllRowsOnDisk();
  EXPECT_EQ(scalar(db_, "SELECT v FROM t WHERE id = 7"), std::string(99, '0') + "7");
}

// A file cut inside a page: the codec answers every statement as stock
// SQLite answers the same file in the clear.
TEST(CodecShortRead, AFileCutInsideAPageAnswersAsStockSqlite) {
  testsupport::TempDir dir;
  const fs::path keyed = dir / "keyed.sqlite";
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(open_keyed_database(&db, keyed.c_str()), SQLITE_OK);
    ASSERT_EQ(exec(db, "CREATE TABLE t(id INTEGER PRIMARY KEY, v TEXT);"
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                       "INSERT INTO t SELECT i, printf('%0100d', i) FROM n"),
              SQLITE_OK);
    sqlite3_close_v2(db);
  }
  const auto size = fs::file_size(keyed);
  ASSERT_EQ(size % 1024, 0u);
  ASSERT_GT(size, 8u * 1024);
  const std::vector<std::string> statements = {kCheck, "SELECT v FROM t WHERE id = 299", "SELECT v FROM t WHERE id = 3",
                                               "PRAGMA integrity_check"};
  // In the last page, in page 2, and in page 1 behind its header.
  for (const uintmax_t cut : {size - 512, uintmax_t{1024 + 300}, uintmax_t{600}}) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    const fs::path cutKeyed = dir / ("keyed-" + std::to_string(cut) + ".sqlite");
    const fs::path cutPlain = dir / ("plain-" + std::to_string(cut) + ".sqlite");
    fs::copy_file(keyed, cutKeyed);
    storetest::writeXorCopy(keyed, cutPlain, storetest::defaultScrambleByte());
    fs::resize_file(cutKeyed, cut);
    fs::resize_file(cutPlain, cut);

    sqlite3* codec = nullptr;
    ASSERT_EQ(store::openPlain(&codec, cutKeyed.c_str()), SQLITE_OK);
    const std::string key = store::databaseKey();
    ASSERT_EQ(store::sqlite3_key(codec, key.data(), static_cast<int>(key.size())), SQLITE_OK);
    sqlite3* stock = storetest::openStock(cutPlain);
    ASSERT_TRUE(stock);
    for (const std::string& sql : statements) {
      const std::string expected = answerOf(stock, sql);
      EXPECT_EQ(answerOf(codec, sql), expected) << sql;
    }
    sqlite3_close_v2(codec);
    sqlite3_close_v2(stock);
  }
}

}  // namespace codec_descriptor_test
