// Changing the key of a database. Every page is rewritten under the new
// scramble byte while the connection holds the exclusive lock. First the
// current pages go into a rollback journal in SQLite's own format (page
// images under the old byte, as the codec writes them), then each page is
// rewritten in place. A failure restores the pages from that journal; a
// crash leaves it hot, and SQLite's recovery on the next open under the old
// key puts every page back.
#include <cstring>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "store/codec/codec_vfs.h"
#include "store/codec/io_faults.h"
#include "store/codec/page_codec.h"
#include "store/store_tunables.h"

namespace store {
namespace {

constexpr uint8_t kJournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
// SQLite takes its file locks at this offset and keeps no data in the page that holds it, so the
// rewriter leaves that page out. With 4096-byte pages it is page 262145.
constexpr sqlite3_int64 kPendingByte = 0x40000000;

// Big-endian, the byte order of the numbers in SQLite's journal format.
void put32(uint8_t* out, uint32_t value) {
  out[0] = static_cast<uint8_t>(value >> 24);
  out[1] = static_cast<uint8_t>(value >> 16);
  out[2] = static_cast<uint8_t>(value >> 8);
  out[3] = static_cast<uint8_t>(value);
}

// Any step result but a row is returned as it is, SQLITE_DONE included, and leaves out untouched;
// the caller then gives up the key change.
int pragmaInt(sqlite3* db, const char* sql, int* out) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      *out = sqlite3_column_int(stmt, 0);
      rc = SQLITE_OK;
    }
  }
  sqlite3_finalize(stmt);
  return rc;
}

// Works on the real file below the codec, so it sees the bytes as they lie on disk. The caller
// must hold the exclusive lock for the whole run, since the pages are read twice: once for the
// journal and once for the rewrite.
class PageRewriter {
 public:
  PageRewriter(sqlite3_file* db_file, std::string journal_path, int page_size, int page_count)
      : db_(db_file), journal_path_(std::move(journal_path)), page_size_(page_size),
        page_count_(page_count), record_size_(page_size + 8) {
    // The VFS states how large its file object is; the vector owns that memory and must not be
    // resized while the journal is open.
    journal_storage_.resize(static_cast<size_t>(realVfs()->szOsFile));
    journal_ = reinterpret_cast<sqlite3_file*>(journal_storage_.data());
    // A null pMethods means not open; the destructor and deleteJournal close the file only when it
    // is set.
    std::memset(journal_, 0, sizeof(sqlite3_file));
    Pgno pending = static_cast<Pgno>(kPendingByte / page_size + 1);
    for (int p = 1; p <= page_count; ++p) {
      if (static_cast<Pgno>(p) != pending) pages_.push_back(static_cast<Pgno>(p));
    }
  }
  ~PageRewriter() {
    if (journal_->pMethods) journal_->pMethods->xClose(journal_);
  }
  PageRewriter(const PageRewriter&) = delete;
  PageRewriter& operator=(const PageRewriter&) = delete;

  // old_byte deciphers the pages as they are; delta turns them into the new.
  int run(uint8_t old_byte, uint8_t delta) {
    int rc = writeJournal(old_byte);
    // No database page has been touched at this point, so the journal can be dropped without
    // restoring anything.
    if (rc != SQLITE_OK) return abandonJournal(rc);
    std::vector<uint8_t> page(static_cast<size_t>(page_size_));
    size_t done = 0;
    for (Pgno p : pages_) {
      sqlite3_int64 offset = static_cast<sqlite3_int64>(p - 1) * page_size_;
      rc = db_->pMethods->xRead(db_, page.data(), page_size_, offset);
      if (rc == SQLITE_OK) {
        // One XOR takes a byte from the old scramble to the new without showing the plain value.
        // With old 0x5A and new 0x3C, delta is 0x66: plain 0x10 lies on disk as 0x4A and becomes
        // 0x2C, which is 0x10 ^ 0x3C.
        xor_page_in_place(page.data(), page.size(), delta);
        rc = checkedWrite(db_, page.data(), page_size_, offset);
      }
      // The page that failed counts too, because a failed write may have changed part of it. If
      // the third page fails, done is 2 and three pages are put back.
      if (rc != SQLITE_OK) return restore(done + 1, rc);
      ++done;
    }
    // The new pages must be on disk before the journal goes; otherwise a crash could leave a mix
    // of old and new pages with nothing to recover from.
    rc = db_->pMethods->xSync(db_, SQLITE_SYNC_NORMAL);
    if (rc != SQLITE_OK) return restore(done, rc);
    // Deleting the journal is what commits the change: until then recovery would bring back the
    // old pages.
    return deleteJournal();
  }

 private:
  using Pgno = uint32_t;

  static int checkedWrite(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
    if (int rc = faults::check(faults::Op::Write)) return rc;
    return f->pMethods->xWrite(f, data, amount, offset);
  }

  int writeJournal(uint8_t old_byte) {
    sqlite3_vfs* vfs = realVfs();
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MAIN_JOURNAL;
    int rc = vfs->xOpen(vfs, journal_path_.c_str(), journal_, flags, nullptr);
    if (rc != SQLITE_OK) return rc;
    uint32_t nonce = 0;
    sqlite3_randomness(sizeof nonce, &nonce);
    // The header takes up a whole sector, zero-filled after its fields, and the first record
    // starts at the next one.
    std::vector<uint8_t> header(kRekeyJournalSectorSize, 0);
    std::memcpy(header.data(), kJournalMagic, sizeof kJournalMagic);
    put32(&header[8], static_cast<uint32_t>(pages_.size()));
    put32(&header[12], nonce);
    // The database size in pages, counting the lock page that the record count above leaves out.
    put32(&header[16], static_cast<uint32_t>(page_count_));
    put32(&header[20], kRekeyJournalSectorSize);
    put32(&header[24], static_cast<uint32_t>(page_size_));
    rc = checkedWrite(journal_, header.data(), static_cast<int>(header.size()), 0);
    std::vector<uint8_t> record(static_cast<size_t>(record_size_));
    for (size_t i = 0; rc == SQLITE_OK && i < pages_.size(); ++i) {
      Pgno p = pages_[i];
      // A record is the page number, the raw page image and the checksum, hence page size plus 8
      // bytes. The image stays under the old byte, so it can be copied back unchanged.
      uint8_t* image = &record[4];
      put32(&record[0], p);
      rc = db_->pMethods->xRead(db_, image, page_size_, static_cast<sqlite3_int64>(p - 1) * page_size_);
      if (rc != SQLITE_OK) break;
      // The checksum covers the page as the pager sees it: deciphered.
      uint32_t sum = nonce;
      // Samples every 200th byte downwards, not the whole page: for 4096 bytes the offsets are
      // 3896, 3696 and so on to 96, twenty bytes in all.
      for (int k = page_size_ - 200; k > 0; k -= 200) sum += static_cast<uint8_t>(image[k] ^ old_byte);
      put32(&record[4 + static_cast<size_t>(page_size_)], sum);
      rc = checkedWrite(journal_, record.data(), record_size_, recordOffset(i));
    }
    // The whole journal must be on disk before run overwrites the first page.
    if (rc == SQLITE_OK) rc = journal_->pMethods->xSync(journal_, SQLITE_SYNC_NORMAL);
    return rc;
  }

  sqlite3_int64 recordOffset(size_t index) const {
    return kRekeyJournalSectorSize + static_cast<sqlite3_int64>(index) * record_size_;
  }

  // Puts back the first `count` pages from the journal. When that fails too
  // the journal stays, hot, for SQLite's recovery.
  int restore(size_t count, int cause) {
    std::vector<uint8_t> image(static_cast<size_t>(page_size_));
    for (size_t i = 0; i < count; ++i) {
      sqlite3_int64 offset = static_cast<sqlite3_int64>(pages_[i] - 1) * page_size_;
      // The 4 skips the record's page number; pages_ gives the same page, as records were written
      // in its order.
      if (journal_->pMethods->xRead(journal_, image.data(), page_size_, recordOffset(i) + 4) != SQLITE_OK ||
          checkedWrite(db_, image.data(), page_size_, offset) != SQLITE_OK) {
        return cause;
      }
    }
    // The journal goes only once the restored pages are synced. The caller gets the first error
    // even when the restore succeeds, since the key was not changed.
    if (db_->pMethods->xSync(db_, SQLITE_SYNC_NORMAL) == SQLITE_OK) deleteJournal();
    return cause;
  }

  int abandonJournal(int cause) {
    deleteJournal();
    return cause;
  }

  int deleteJournal() {
    if (journal_->pMethods) {
      journal_->pMethods->xClose(journal_);
      // Keeps the destructor from closing the file a second time.
      journal_->pMethods = nullptr;
    }
    sqlite3_vfs* vfs = realVfs();
    // The 1 asks the VFS to sync the directory too, so the deletion itself survives a power loss.
    int rc = vfs->xDelete(vfs, journal_path_.c_str(), 1);
    return rc == SQLITE_IOERR_DELETE_NOENT ? SQLITE_OK : rc;
  }

  sqlite3_file* db_;
  std::string journal_path_;
  int page_size_;
  int page_count_;
  int record_size_;
  std::vector<Pgno> pages_;
  std::vector<uint8_t> journal_storage_;
  sqlite3_file* journal_;
};

}  // namespace

int sqlite3_rekey(sqlite3* db, const void* key, int length) {
  if (!db) return SQLITE_MISUSE;
  std::optional<DerivedKey> fresh = derive_codec_key(key, length);
  CodecBlock* block = codecOf(db, "main");
  // No codec and no new key: the file is plain and stays so.
  if (!block && !fresh) return SQLITE_OK;
  sqlite3_file* real = realFileOf(db, "main");
  const char* path = sqlite3_db_filename(db, "main");
  // In-memory and temporary databases have an empty file name, and so no place for a journal
  // beside them.
  if (!real || !path || !*path) return SQLITE_ERROR;

  int page_size = 0;
  int page_count = 0;
  // Fails inside a transaction that is already open, before anything has changed.
  int rc = sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return rc;
  rc = pragmaInt(db, "PRAGMA main.page_size", &page_size);
  if (rc == SQLITE_OK) rc = pragmaInt(db, "PRAGMA main.page_count", &page_count);
  if (rc == SQLITE_OK && page_count > 0) {
    int old_byte = block ? block->readByte() : -1;
    // A missing key counts as byte 0, since XOR with 0 changes nothing; one path thus serves
    // adding, changing and removing a key.
    uint8_t old_value = static_cast<uint8_t>(old_byte < 0 ? 0 : old_byte);
    uint8_t new_value = fresh ? scrambleByteOf(*fresh) : 0;
    // Different keys can fold to the same byte. The pages on disk are then already right, and only
    // the keys in the block are replaced.
    if (old_value != new_value) {
      PageRewriter rewriter(real, std::string(path) + "-journal", page_size, page_count);
      rc = rewriter.run(old_value, static_cast<uint8_t>(old_value ^ new_value));
    }
  }
  // The keys switch after the rewrite and before the lock is released, so they match the file
  // again by the time the transaction ends.
  if (rc == SQLITE_OK) {
    if (!block && !installCodec(db, "main", kDatabasePageSize, &block)) rc = SQLITE_ERROR;
    if (block) block->setKeys(fresh, fresh);
  }
  sqlite3_exec(db, rc == SQLITE_OK ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
  return rc;
}

}  // namespace store
