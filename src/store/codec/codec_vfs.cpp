#include "store/codec/codec_vfs.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <random>
#include <vector>

#include "platform/private_files.h"
#include "store/codec/io_faults.h"
#include "store/codec/page_codec.h"

namespace store {
namespace {

enum class Kind { MainDb, Journal, Temp, Other };

struct ShimFile;

struct FileState {
  Kind kind = Kind::Other;
  std::unique_ptr<CodecBlock> codec;    // database file: its block, once installed
  std::atomic<CodecBlock*> block{nullptr};
  ShimFile* database = nullptr;         // journal: the database file it belongs to
  int temp_byte = -1;                   // temporary file: its own scramble byte
  std::vector<uint8_t> work;            // enciphered copy of a page being written
  std::mutex install_mutex;
};

struct ShimFile {
  sqlite3_file base;
  FileState* state;
  sqlite3_file* real;
};

sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_vfs;
sqlite3_io_methods g_methods;
std::once_flag g_once;
thread_local sqlite3* t_inherit_from = nullptr;

ShimFile* shim(sqlite3_file* f) { return reinterpret_cast<ShimFile*>(f); }

// A journal write or read of one page image: a power-of-two length and an
// offset 4 past a record start (records follow a sector-aligned header and
// are 8 bytes longer than a page, so their images sit at 4 modulo 8).
bool isJournalPageImage(int amount, sqlite3_int64 offset) {
  return amount >= 512 && amount <= 65536 && (amount & (amount - 1)) == 0 &&
         offset % 8 == 4;
}

// The byte that deciphers what is read from this file at this place, -1 for
// none.
int readByteFor(const ShimFile* f, int amount, sqlite3_int64 offset) {
  const FileState* s = f->state;
  switch (s->kind) {
    case Kind::MainDb: {
      CodecBlock* b = s->block.load(std::memory_order_acquire);
      return b ? b->readByte() : -1;
    }
    case Kind::Journal: {
      if (!s->database || !isJournalPageImage(amount, offset)) return -1;
      CodecBlock* b = s->database->state->block.load(std::memory_order_acquire);
      return b ? b->readByte() : -1;
    }
    case Kind::Temp:
      return s->temp_byte;
    case Kind::Other:
      return -1;
  }
  return -1;
}

int writeByteFor(const ShimFile* f, int amount, sqlite3_int64 offset) {
  if (f->state->kind == Kind::MainDb) {
    CodecBlock* b = f->state->block.load(std::memory_order_acquire);
    return b ? b->writeByte() : -1;
  }
  // Pages written to the journal are enciphered with the read key.
  return readByteFor(f, amount, offset);
}

int xClose(sqlite3_file* file) {
  ShimFile* f = shim(file);
  int rc = f->real->pMethods ? f->real->pMethods->xClose(f->real) : SQLITE_OK;
  delete f->state;
  f->state = nullptr;
  return rc;
}

int xRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
  if (int rc = faults::check(faults::Op::Read)) return rc;
  ShimFile* f = shim(file);
  int rc = f->real->pMethods->xRead(f->real, buffer, amount, offset);
  if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ) return rc;
  int scramble = readByteFor(f, amount, offset);
  if (scramble < 0) return rc;
  sqlite3_int64 got = amount;
  if (rc == SQLITE_IOERR_SHORT_READ) {
    // Only the bytes that exist were read; the rest stays zero-filled.
    sqlite3_int64 size = 0;
    if (f->real->pMethods->xFileSize(f->real, &size) != SQLITE_OK) size = offset;
    got = size > offset ? std::min<sqlite3_int64>(amount, size - offset) : 0;
  }
  xor_page_in_place(static_cast<uint8_t*>(buffer), static_cast<size_t>(got),
                    static_cast<uint8_t>(scramble));
  return rc;
}

int xWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
  if (int rc = faults::check(faults::Op::Write)) return rc;
  ShimFile* f = shim(file);
  int scramble = writeByteFor(f, amount, offset);
  if (scramble < 0) return f->real->pMethods->xWrite(f->real, buffer, amount, offset);
  // The caller's page stays plain: the enciphered copy goes to disk.
  std::vector<uint8_t>& work = f->state->work;
  if (work.size() < static_cast<size_t>(amount)) work.resize(static_cast<size_t>(amount));
  xor_page_copy(static_cast<const uint8_t*>(buffer), work.data(), static_cast<size_t>(amount),
                static_cast<uint8_t>(scramble));
  return f->real->pMethods->xWrite(f->real, work.data(), amount, offset);
}

int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
  return shim(f)->real->pMethods->xTruncate(shim(f)->real, size);
}
int xSync(sqlite3_file* f, int flags) { return shim(f)->real->pMethods->xSync(shim(f)->real, flags); }
int xFileSize(sqlite3_file* f, sqlite3_int64* size) {
  return shim(f)->real->pMethods->xFileSize(shim(f)->real, size);
}
int xLock(sqlite3_file* f, int level) { return shim(f)->real->pMethods->xLock(shim(f)->real, level); }
int xUnlock(sqlite3_file* f, int level) {
  return shim(f)->real->pMethods->xUnlock(shim(f)->real, level);
}
int xCheckReservedLock(sqlite3_file* f, int* out) {
  return shim(f)->real->pMethods->xCheckReservedLock(shim(f)->real, out);
}
int xFileControl(sqlite3_file* f, int op, void* arg) {
  // Memory mapping would bypass the codec: refuse to enable it.
  if (op == SQLITE_FCNTL_MMAP_SIZE) {
    if (arg) *static_cast<sqlite3_int64*>(arg) = 0;
    return SQLITE_OK;
  }
  return shim(f)->real->pMethods->xFileControl(shim(f)->real, op, arg);
}
int xSectorSize(sqlite3_file* f) { return shim(f)->real->pMethods->xSectorSize(shim(f)->real); }
int xDeviceCharacteristics(sqlite3_file* f) {
  return shim(f)->real->pMethods->xDeviceCharacteristics(shim(f)->real);
}
int xShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  return shim(f)->real->pMethods->xShmMap(shim(f)->real, region, size, extend, out);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return shim(f)->real->pMethods->xShmLock(shim(f)->real, offset, n, flags);
}
void xShmBarrier(sqlite3_file* f) { shim(f)->real->pMethods->xShmBarrier(shim(f)->real); }
int xShmUnmap(sqlite3_file* f, int deleteFlag) {
  return shim(f)->real->pMethods->xShmUnmap(shim(f)->real, deleteFlag);
}
int xFetch(sqlite3_file*, sqlite3_int64, int, void** out) {
  *out = nullptr;  // never mapped: every page goes through xRead
  return SQLITE_OK;
}
int xUnfetch(sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; }

int randomTempByte() {
  std::random_device device;
  return static_cast<int>(device() % 255) + 1;
}

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) {
  ShimFile* f = shim(file);
  f->base.pMethods = nullptr;
  f->real = reinterpret_cast<sqlite3_file*>(f + 1);
  f->state = nullptr;
  auto state = std::make_unique<FileState>();
  if (flags & SQLITE_OPEN_MAIN_DB) {
    state->kind = Kind::MainDb;
    // A new database starts as an empty file private to the user; its
    // journals take the database file's mode.
    if (name && (flags & SQLITE_OPEN_CREATE)) platform::ensurePrivateFile(name);
  } else if (flags & SQLITE_OPEN_MAIN_JOURNAL) {
    state->kind = Kind::Journal;
    if (name) {
      sqlite3_file* db_file = sqlite3_database_file_object(name);
      if (db_file && db_file->pMethods == &g_methods) state->database = shim(db_file);
    }
  } else if (flags & SQLITE_OPEN_WAL) {
    // The codec covers the rollback journal only; a write-ahead log of an
    // enciphered database would hold its pages in the clear.
    if (name) {
      sqlite3_file* db_file = sqlite3_database_file_object(name);
      if (db_file && db_file->pMethods == &g_methods &&
          shim(db_file)->state->block.load() != nullptr) {
        return SQLITE_CANTOPEN;
      }
    }
  } else if (flags & (SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TEMP_JOURNAL | SQLITE_OPEN_SUBJOURNAL |
                      SQLITE_OPEN_TRANSIENT_DB)) {
    state->kind = Kind::Temp;
    state->temp_byte = randomTempByte();
  }
  int rc = g_real->xOpen(g_real, name, f->real, flags, out_flags);
  if (rc != SQLITE_OK) {
    if (f->real->pMethods) f->real->pMethods->xClose(f->real);
    return rc;
  }
  if (state->kind == Kind::MainDb && t_inherit_from) {
    CodecBlock* main = codecOf(t_inherit_from, "main");
    if (main && main->readKey()) {
      state->codec = std::make_unique<CodecBlock>(main->readKey(), main->readKey(), main->pageSize());
      state->block.store(state->codec.get(), std::memory_order_release);
    }
  }
  f->state = state.release();
  f->base.pMethods = &g_methods;
  return SQLITE_OK;
}

int vDelete(sqlite3_vfs*, const char* name, int sync_dir) { return g_real->xDelete(g_real, name, sync_dir); }
int vAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
  return g_real->xAccess(g_real, name, flags, out);
}
int vFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
  return g_real->xFullPathname(g_real, name, n, out);
}
void* vDlOpen(sqlite3_vfs*, const char* name) { return g_real->xDlOpen(g_real, name); }
void vDlError(sqlite3_vfs*, int n, char* out) { g_real->xDlError(g_real, n, out); }
void (*vDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
  return g_real->xDlSym(g_real, handle, symbol);
}
void vDlClose(sqlite3_vfs*, void* handle) { g_real->xDlClose(g_real, handle); }
int vRandomness(sqlite3_vfs*, int n, char* out) { return g_real->xRandomness(g_real, n, out); }
int vSleep(sqlite3_vfs*, int micros) { return g_real->xSleep(g_real, micros); }
int vCurrentTime(sqlite3_vfs*, double* out) { return g_real->xCurrentTime(g_real, out); }
int vGetLastError(sqlite3_vfs*, int n, char* out) { return g_real->xGetLastError(g_real, n, out); }
int vCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
  return g_real->xCurrentTimeInt64(g_real, out);
}

void registerOnce() {
  g_real = sqlite3_vfs_find(nullptr);
  std::memset(&g_methods, 0, sizeof g_methods);
  g_methods.iVersion = 3;
  g_methods.xClose = xClose;
  g_methods.xRead = xRead;
  g_methods.xWrite = xWrite;
  g_methods.xTruncate = xTruncate;
  g_methods.xSync = xSync;
  g_methods.xFileSize = xFileSize;
  g_methods.xLock = xLock;
  g_methods.xUnlock = xUnlock;
  g_methods.xCheckReservedLock = xCheckReservedLock;
  g_methods.xFileControl = xFileControl;
  g_methods.xSectorSize = xSectorSize;
  g_methods.xDeviceCharacteristics = xDeviceCharacteristics;
  g_methods.xShmMap = xShmMap;
  g_methods.xShmLock = xShmLock;
  g_methods.xShmBarrier = xShmBarrier;
  g_methods.xShmUnmap = xShmUnmap;
  g_methods.xFetch = xFetch;
  g_methods.xUnfetch = xUnfetch;

  std::memset(&g_vfs, 0, sizeof g_vfs);
  g_vfs.iVersion = 2;
  g_vfs.szOsFile = static_cast<int>(sizeof(ShimFile)) + g_real->szOsFile;
  g_vfs.mxPathname = g_real->mxPathname;
  g_vfs.zName = "orvix-codec";
  g_vfs.xOpen = xOpen;
  g_vfs.xDelete = vDelete;
  g_vfs.xAccess = vAccess;
  g_vfs.xFullPathname = vFullPathname;
  g_vfs.xDlOpen = vDlOpen;
  g_vfs.xDlError = vDlError;
  g_vfs.xDlSym = vDlSym;
  g_vfs.xDlClose = vDlClose;
  g_vfs.xRandomness = vRandomness;
  g_vfs.xSleep = vSleep;
  g_vfs.xCurrentTime = vCurrentTime;
  g_vfs.xGetLastError = vGetLastError;
  g_vfs.xCurrentTimeInt64 = vCurrentTimeInt64;
  sqlite3_vfs_register(&g_vfs, 0);
}

ShimFile* shimFileOf(sqlite3* db, const char* schema) {
  if (!db) return nullptr;
  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(db, schema, SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK) return nullptr;
  if (!file || file->pMethods != &g_methods) return nullptr;
  return shim(file);
}

}  // namespace

const char* codecVfsName() {
  std::call_once(g_once, registerOnce);
  return g_vfs.zName;
}

sqlite3_vfs* realVfs() {
  codecVfsName();
  return g_real;
}

CodecBlock* codecOf(sqlite3* db, const char* schema) {
  ShimFile* f = shimFileOf(db, schema);
  return f ? f->state->block.load(std::memory_order_acquire) : nullptr;
}

bool installCodec(sqlite3* db, const char* schema, int page_size, CodecBlock** installed) {
  ShimFile* f = shimFileOf(db, schema);
  if (!f || f->state->kind != Kind::MainDb) return false;
  std::lock_guard<std::mutex> lock(f->state->install_mutex);
  if (!f->state->codec) {
    f->state->codec = std::make_unique<CodecBlock>(std::nullopt, std::nullopt, page_size);
    f->state->block.store(f->state->codec.get(), std::memory_order_release);
  }
  *installed = f->state->codec.get();
  return true;
}

sqlite3_file* realFileOf(sqlite3* db, const char* schema) {
  ShimFile* f = shimFileOf(db, schema);
  return f ? f->real : nullptr;
}

CodecInheritScope::CodecInheritScope(sqlite3* db) : previous_(t_inherit_from) { t_inherit_from = db; }
CodecInheritScope::~CodecInheritScope() { t_inherit_from = previous_; }

}  // namespace store
