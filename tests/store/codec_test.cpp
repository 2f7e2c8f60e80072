// The page codec: key derivation, the scramble byte, the bytes on disk in
// the database file and the journal, attached databases and key changes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "store/codec/codec_vfs.h"
#include "store/codec/io_faults.h"
#include "store/codec/page_codec.h"
#include "store/krv_sqlite.h"
#include "store/store_test_util.h"
#include "support/test_support.h"

using namespace storetest;

namespace {

// The caller owns the handle and closes it. EXPECT is used because ASSERT needs a void function,
// so after a failed open the test runs on with whatever handle came back.
sqlite3* openKeyed(const std::filesystem::path& path) {
  sqlite3* db = nullptr;
  EXPECT_EQ(open_keyed_database(&db, path.c_str()), 0);
  return db;
}

// The key must be one that derive_codec_key accepts: an empty or null key yields no value, and the
// dereference here has no check.
uint8_t byteOfKey(const std::string& key) {
  return store::scrambleByteOf(*store::derive_codec_key(key.data(), static_cast<int>(key.size())));
}

}  // namespace

// The derived key is 16 bytes of key material followed by a zero at index 16. A key of 4 bytes
// keeps them at 0 to 3 and gets 0x33 at 4 to 15.
TEST(PageCodecKey, DerivationPadsShortKeysAndCutsLongOnes) {
  auto four = store::derive_codec_key("Kr7q", 4);
  ASSERT_TRUE(four);
  EXPECT_EQ(std::memcmp(four->data(), "Kr7q", 4), 0);
  for (int i = 4; i < 16; ++i) EXPECT_EQ((*four)[i], 0x33) << i;
  EXPECT_EQ((*four)[16], 0);

  // A to P are the first 16 characters, so Q to T must have no effect: the 20-byte key and its own
  // 16-byte prefix derive the same result.
  const char* twenty = "ABCDEFGHIJKLMNOPQRST";
  auto cut = store::derive_codec_key(twenty, 20);
  ASSERT_TRUE(cut);
  EXPECT_EQ(std::memcmp(cut->data(), twenty, 16), 0);
  EXPECT_EQ((*cut)[16], 0);
  EXPECT_EQ(*store::derive_codec_key("ABCDEFGHIJKLMNOP", 16), *cut);

  // Two separate refusals: a length of zero, and a null pointer even when the length claims four
  // bytes.
  EXPECT_FALSE(store::derive_codec_key("", 0));
  EXPECT_FALSE(store::derive_codec_key(nullptr, 4));
}

// The signedness matters. Taken as unsigned, sixteen 0xFF would sum to 4080 + 16 = 4096 = 0x1000
// and fold to 0x10, not 0. The fold itself works on the unsigned 32-bit pattern: -2032 is
// 0xFFFFF810, whose bytes add up to 0x306, and 0x03 + 0x06 = 9.
TEST(PageCodecKey, FoldAddsSignedBytesAndLengthThenFolds) {
  struct Case {
    uint8_t fill;
    uint8_t expected;
  };
  // 16 x 0xFF: -16 + 16 = 0. 16 x 0x80: -2048 + 16 folds down to 9.
  // 16 x 0x01: 16 + 16 = 32.
  for (Case c : {Case{0xFF, 0}, Case{0x80, 9}, Case{0x01, 32}}) {
    uint8_t key[16];
    std::memset(key, c.fill, sizeof key);
    EXPECT_EQ(store::fold_key_byte(key, 16), c.expected) << int(c.fill);
  }
  // "Kr7q" + twelve 0x33: 357 + 612 + 16 = 985 = 0x3D9 -> 0xD9 + 0x03.
  EXPECT_EQ(byteOfKey("Kr7q"), 0xDC);
}

// The transform works in wide chunks: every length (whole pages, journal
// records, short reads of a partial page) and every alignment of the
// buffers gives the bytes of a plain byte-by-byte XOR, in place and into a
// copy, without touching a byte outside the range.
TEST(PageCodecXor, EveryLengthAndAlignmentMatchesTheByteForm) {
  // The furthest byte a case may touch is 8 + 4096 = 4104, so the 4176 bytes leave at least 72
  // behind the range where an overrun shows up.
  std::vector<uint8_t> source(4096 + 64 + 16);
  // 131 is odd, so the values repeat only after 256 bytes, and a transform that reads from a
  // shifted position gives a visible difference.
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i * 131 + 7);
  const uint8_t scramble = 0xA5;
  // The sizes sit on and to either side of 16, 64 and 128, where a chunked loop hands over to its
  // tail. Size 0 must change nothing.
  for (size_t size : {size_t{0}, size_t{1}, size_t{15}, size_t{16}, size_t{17}, size_t{63}, size_t{64},
                      size_t{65}, size_t{100}, size_t{127}, size_t{128}, size_t{129}, size_t{200}, size_t{512}, size_t{1000}, size_t{1024}, size_t{4096}}) {
    for (size_t in_at : {size_t{0}, size_t{1}, size_t{3}, size_t{8}}) {
      for (size_t out_at : {size_t{0}, size_t{5}}) {
        // Both the expected buffer and the copy start out as the whole source, so comparing entire
        // vectors also catches bytes written before or after the range.
        std::vector<uint8_t> expected(source.begin(), source.end());
        for (size_t i = 0; i < size; ++i) expected[out_at + i] = source[in_at + i] ^ scramble;
        std::vector<uint8_t> copy(source.begin(), source.end());
        store::xor_page_copy(source.data() + in_at, copy.data() + out_at, size, scramble);
        EXPECT_EQ(copy, expected) << "copy of " << size << " from +" << in_at << " to +" << out_at;
      }
      std::vector<uint8_t> expected(source.begin(), source.end());
      for (size_t i = 0; i < size; ++i) expected[in_at + i] ^= scramble;
      std::vector<uint8_t> page(source.begin(), source.end());
      store::xor_page_in_place(page.data() + in_at, size, scramble);
      EXPECT_EQ(page, expected) << "in place " << size << " at +" << in_at;
      // XOR with the same byte is its own inverse, so one routine serves for both enciphering and
      // deciphering.
      store::xor_page_in_place(page.data() + in_at, size, scramble);
      EXPECT_EQ(page, source) << "twice in place " << size << " at +" << in_at;
    }
  }
}

class PageCodecFile : public ::testing::Test {
 protected:
  // Armed faults outlive the test body, and a failed ASSERT returns before a test's own clear().
  // Clearing here keeps them out of the next test.
  void TearDown() override { store::faults::clear(); }
  testsupport::TempDir dir_;
  // Built from dir_, so it must stay declared after it: members are initialised in declaration
  // order.
  std::filesystem::path path_ = dir_ / "codec.sqlite";
};

TEST_F(PageCodecFile, FileIsUnreadableAsIsAndReadableAfterXor) {
  sqlite3* db = openKeyed(path_);
  ASSERT_EQ(exec(db, "CREATE TABLE t(a INTEGER, b TEXT); INSERT INTO t VALUES (7, 'seven')"), SQLITE_OK);
  sqlite3_close_v2(db);

  std::string raw = testsupport::readFile(path_);
  ASSERT_EQ(raw.size() % 1024, 0u);
  uint8_t scramble = defaultScrambleByte();
  // Page 1's header is enciphered too.
  EXPECT_NE(raw.compare(0, 15, "SQLite format 3"), 0);
  // The explicit length of 16 keeps the zero byte that ends the header string; built from the
  // literal alone, the string would stop at 15 characters.
  EXPECT_EQ(xorBytes(raw.substr(0, 16), scramble), std::string("SQLite format 3\0", 16));
  EXPECT_EQ(raw.find("seven"), std::string::npos);

  // The skip ends the test here, so the checks on the raw bytes come first and run on machines
  // without the tool as well.
  if (!haveSqliteCli()) GTEST_SKIP() << "no sqlite3 tool";
  int status = 0;
  std::string out = sqliteCli(path_, "select b from t;", &status);
  EXPECT_NE(status, 0) << out;
  auto copy = dir_ / "plain.db";
  writeXorCopy(path_, copy, scramble);
  EXPECT_EQ(sqliteCli(copy, "select a, b from t; pragma integrity_check;", &status), "7|seven\nok\n");
  EXPECT_EQ(sqliteCli(copy, "pragma page_size;"), "1024\n");
}

// At the IM page size and at a larger one an older file may have (its
// pages and journal images are longer than the file layer's stack copy of a
// write), the database file and the journal's page images are enciphered,
// and a rollback restores the pages.
TEST_F(PageCodecFile, JournalHoldsEncipheredPagesAndRollbackRestores) {
  for (uint32_t size : {1024u, 4096u}) {
    SCOPED_TRACE(size);
    const auto path = dir_ / ("journal-" + std::to_string(size) + ".sqlite");
    sqlite3* db = openKeyed(path);
    // This has to come before the first table is created: SQLite fixes the page size once the
    // database has content.
    ASSERT_EQ(exec(db, "PRAGMA page_size=" + std::to_string(size)), SQLITE_OK);
    ASSERT_EQ(exec(db, "CREATE TABLE t(a TEXT); INSERT INTO t VALUES ('before')"), SQLITE_OK);
    std::string before = testsupport::readFile(path);
    ASSERT_EQ(before.size() % size, 0u);
    EXPECT_EQ(xorBytes(before.substr(0, 16), defaultScrambleByte()), std::string("SQLite format 3\0", 16));
    EXPECT_EQ(before.find("before"), std::string::npos);
    // The transaction stays open on purpose: the journal is inspected while it is live, and the
    // ROLLBACK below then has something to undo.
    ASSERT_EQ(exec(db, "BEGIN; UPDATE t SET a = 'after'"), SQLITE_OK);

    std::string journal = testsupport::readFile(path.string() + "-journal");
    ASSERT_GT(journal.size(), 28u);
    // Journal integers are big-endian. The uint8_t casts stop a char of 0x80 or above from being
    // sign-extended into the higher bytes.
    auto be32 = [&](size_t at) {
      return (uint32_t(uint8_t(journal[at])) << 24) | (uint32_t(uint8_t(journal[at + 1])) << 16) |
             (uint32_t(uint8_t(journal[at + 2])) << 8) | uint32_t(uint8_t(journal[at + 3]));
    };
    uint32_t sector = be32(20);
    uint32_t page_size = be32(24);
    ASSERT_EQ(page_size, size);
    int records = 0;
    // Records start after the header, which is padded to a full sector. Each is a 4-byte page
    // number, the page image and a 4-byte checksum, so 1024-byte pages step by 1032. A partial
    // record at the end is not read.
    for (size_t at = sector; at + 8 + page_size <= journal.size(); at += page_size + 8, ++records) {
      uint32_t pgno = be32(at);
      // Page numbers start at 1; a 0 would make the offset (pgno - 1) wrap around.
      ASSERT_GE(pgno, 1u);
      // The journal's page image is the page as it is on disk: enciphered.
      EXPECT_EQ(journal.substr(at + 4, page_size), before.substr((pgno - 1) * page_size, page_size)) << pgno;
      EXPECT_EQ(journal.find("before"), std::string::npos);
    }
    // Without this, a journal in which the loop found no record would pass.
    EXPECT_GE(records, 1);

    ASSERT_EQ(exec(db, "ROLLBACK"), SQLITE_OK);
    EXPECT_EQ(scalar(db, "SELECT a FROM t"), "before");
    EXPECT_EQ(testsupport::readFile(path), before);
    sqlite3_close_v2(db);
  }
}

TEST_F(PageCodecFile, AttachedDatabaseInheritsTheMainKey) {
  KRVSqlite store;
  sqlite3* db = store.openSqliteDatabaseAtPath(path_.string());
  ASSERT_TRUE(db);
  store.setDbHandle(db);
  auto other = dir_ / "other.db";
  ASSERT_TRUE(store.operateSqlDatabaseToResult({"ATTACH ? AS other", {other.string()}}, db, nullptr));
  ASSERT_TRUE(store.operateSqlDatabaseToResult("CREATE TABLE other.x(v TEXT)", db, nullptr));
  ASSERT_TRUE(store.operateSqlDatabaseToResult({"INSERT INTO other.x VALUES (?)", {"attached"}}, db, nullptr));
  // ATTACH was given no key, so this byte can only have come from the connection's main database.
  EXPECT_EQ(store::codecReadByte(db, "other"), defaultScrambleByte());
  ASSERT_TRUE(store.operateSqlDatabaseToResult("DETACH other", db, nullptr));
  sqlite3_close_v2(db);

  std::string raw = testsupport::readFile(other);
  EXPECT_EQ(xorBytes(raw.substr(0, 16), defaultScrambleByte()), std::string("SQLite format 3\0", 16));
  EXPECT_EQ(raw.find("attached"), std::string::npos);
}

TEST_F(PageCodecFile, RekeyRewritesEveryPageOfAThreePageDatabase) {
  sqlite3* db = openKeyed(path_);
  ASSERT_EQ(exec(db, "CREATE TABLE a(x); CREATE TABLE b(y); INSERT INTO a VALUES ('one'); INSERT INTO b VALUES (2)"),
            SQLITE_OK);
  // Page 1 holds the schema and each of the two tables has one root page. A different count would
  // break the size check below.
  ASSERT_EQ(scalar(db, "PRAGMA page_count"), "3");
  std::string before = testsupport::readFile(path_);
  uint8_t old_byte = defaultScrambleByte();
  uint8_t new_byte = byteOfKey("another key");
  // With equal bytes the XOR below would be with 0, and a rekey that did nothing would pass.
  ASSERT_NE(old_byte, new_byte);

  ASSERT_EQ(store::sqlite3_rekey(db, "another key", 11), SQLITE_OK);
  std::string after = testsupport::readFile(path_);
  ASSERT_EQ(after.size(), 3u * 1024);
  // Each stored byte is p ^ old, and XOR with old ^ new turns it into p ^ new, so the whole file
  // can be predicted without deciphering it.
  EXPECT_EQ(after, xorBytes(before, old_byte ^ new_byte));
  EXPECT_FALSE(std::filesystem::exists(path_.string() + "-journal"));
  EXPECT_EQ(scalar(db, "SELECT x FROM a"), "one");
  sqlite3_close_v2(db);

  // Opens again under the new key only.
  sqlite3* again = nullptr;
  // Opened without a key, so that the new one can be set before the first page is read.
  ASSERT_EQ(store::openPlain(&again, path_.c_str()), SQLITE_OK);
  ASSERT_EQ(store::sqlite3_key(again, "another key", 11), SQLITE_OK);
  EXPECT_EQ(scalar(again, "SELECT y FROM b"), "2");
  sqlite3_close_v2(again);
}

TEST_F(PageCodecFile, RekeyFailureMidwayKeepsEveryPageUnderTheOldByte) {
  for (bool sticky : {false, true}) {
    SCOPED_TRACE(sticky ? "restore fails too: hot journal" : "restored at once");
    std::filesystem::remove(path_);
    sqlite3* db = openKeyed(path_);
    ASSERT_EQ(exec(db, "CREATE TABLE a(x); CREATE TABLE b(y); INSERT INTO a VALUES ('one')"), SQLITE_OK);
    std::string before = testsupport::readFile(path_);
    // Writes: journal header, three records, then pages 1, 2, 3.
    store::faults::failAt(store::faults::Op::Write, 6, store::faults::Error::Eio, sticky);
    // Write 6 is page 2, so page 1 has already been rewritten under the new byte when the error
    // comes, and the rekey has to bring it back.
    EXPECT_NE(store::sqlite3_rekey(db, "another key", 11), SQLITE_OK);
    EXPECT_TRUE(store::faults::triggered());
    // The sticky fault must be gone before the next read, because recovering the hot journal
    // writes to the database file.
    store::faults::clear();
    // When the restoring writes succeed the journal is removed; when they fail too it has to stay,
    // as it holds the old pages.
    EXPECT_EQ(std::filesystem::exists(path_.string() + "-journal"), sticky);
    // Reading again recovers a hot journal under the old key.
    EXPECT_EQ(scalar(db, "SELECT x FROM a"), "one");
    EXPECT_EQ(testsupport::readFile(path_), before);
    EXPECT_EQ(store::codecReadByte(db), defaultScrambleByte());
    sqlite3_close_v2(db);
  }
}

// A fault armed before a file is opened reaches that file's reads and
// writes too, and clearing it reaches every file open.
TEST_F(PageCodecFile, AFaultArmedBeforeAFileOpensFailsItsCallsUntilCleared) {
  sqlite3* db = openKeyed(path_);
  ASSERT_EQ(exec(db, "CREATE TABLE t(v); INSERT INTO t VALUES ('x')"), SQLITE_OK);
  sqlite3_close_v2(db);
  for (store::faults::Op op : {store::faults::Op::Read, store::faults::Op::Write}) {
    SCOPED_TRACE(op == store::faults::Op::Read ? "read" : "write");
    store::faults::failAt(op, 1, store::faults::Error::Eio);
    db = nullptr;
    // An armed write fault lets the open succeed and fails the INSERT instead, so the two steps
    // are judged together.
    const bool opened = open_keyed_database(&db, path_.c_str()) == SQLITE_OK;
    // A read fails the open already (it reads the file's first page).
    EXPECT_FALSE(opened && exec(db, "INSERT INTO t VALUES ('y')") == SQLITE_OK);
    EXPECT_TRUE(store::faults::triggered());
    store::faults::clear();
    // After a failed open the handle may or may not be set, so it is closed if present and a fresh
    // connection is made. In the write round the same connection carries on.
    if (!opened) {
      if (db) sqlite3_close_v2(db);
      db = openKeyed(path_);
    }
    EXPECT_EQ(scalar(db, "SELECT group_concat(v) FROM t"), "x");
    // Shows that writes work again, and leaves only 'x' in the table so that the next round can
    // make the same check.
    EXPECT_EQ(exec(db, "INSERT INTO t VALUES ('z'); DELETE FROM t WHERE v = 'z'"), SQLITE_OK);
    sqlite3_close_v2(db);
  }
}

TEST_F(PageCodecFile, RekeyToEmptyKeyMakesThePlainFileAndBack) {
  sqlite3* db = openKeyed(path_);
  ASSERT_EQ(exec(db, "CREATE TABLE t(v); INSERT INTO t VALUES ('x')"), SQLITE_OK);
  ASSERT_EQ(store::sqlite3_rekey(db, "", 0), SQLITE_OK);
  // The answer is -1 for the file in the clear and 1 for the enciphered one below, so it can't be
  // used as a plain boolean.
  EXPECT_EQ(is_plain_sqlite_file(path_.c_str()), -1);
  EXPECT_EQ(store::codecReadByte(db), -1);
  ASSERT_EQ(store::sqlite3_rekey(db, "Kr7q", 4), SQLITE_OK);
  EXPECT_EQ(is_plain_sqlite_file(path_.c_str()), 1);
  EXPECT_EQ(scalar(db, "SELECT v FROM t"), "x");
  sqlite3_close_v2(db);
}

TEST(PageCodecApi, GetKeyReportsNoKey) {
  // Both outputs start with values other than the expected ones, so a call that left them
  // untouched would fail.
  void* key = reinterpret_cast<void*>(1);
  int length = 5;
  store::sqlite3CodecGetKey(nullptr, 0, &key, &length);
  EXPECT_EQ(key, nullptr);
  EXPECT_EQ(length, 0);
}
