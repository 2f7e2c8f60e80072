#include "store/codec/codec_vfs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <random>
#include <vector>

#include "platform/private_files.h"
#include "store/codec/io_faults.h"
#include "store/codec/page_codec.h"
#include "store/store_tunables.h"

namespace store {
namespace {

enum class Kind { MainDb, Journal, Temp, Other };

struct ShimFile;

// Everything the layer keeps about an open file. It lives inside the file
// object SQLite allocates (between the layer's header and the real file),
// not on the heap: SQLite touches that allocation on every read and write
// anyway, and each call here follows a system call, after which a page of
// memory not yet touched again costs a table walk.
struct FileState {
  Kind kind = Kind::Other;
  std::optional<CodecBlock> codec;      // database file: its block, once installed
  std::atomic<CodecBlock*> block{nullptr};
  ShimFile* database = nullptr;         // journal: the database file it belongs to
  int temp_byte = -1;                   // temporary file: its own scramble byte
  int fd = -1;                          // the real file's descriptor, once checked
  // The system's pread and pwrite, called through these rather than
  // through the program's link table: a page read then touches no page of
  // memory that the stock road does not (see xRead).
  ssize_t (*pread)(int, void*, size_t, off_t) = ::pread;
  ssize_t (*pwrite)(int, const void*, size_t, off_t) = ::pwrite;
  // The page XOR, kept here for the same reason (see xRead).
  PageXorFunction xor_bytes = pageXorFunction();
  std::vector<uint8_t> work;            // enciphered copy of a write too long for the stack's
  faults::ArmedFlag faults;             // tested before every read and write
  std::mutex install_mutex;
};

struct ShimFile {
  sqlite3_file base;
  FileState* state;
  sqlite3_file* real;
  // The file's own copy of the layer's methods, which base points to:
  // SQLite looks a method up on every call, and here that touches the file
  // object it passes anyway rather than a page of the layer's globals.
  sqlite3_io_methods methods;
};

// The layout of one file object: the header, the state, then the real file,
// each on an 8-byte boundary as SQLite's allocation is.
constexpr size_t kAlign = 8;
constexpr size_t roundUp(size_t n) { return (n + kAlign - 1) / kAlign * kAlign; }
constexpr size_t kStateOffset = roundUp(sizeof(ShimFile));
constexpr size_t kRealOffset = kStateOffset + roundUp(sizeof(FileState));
static_assert(alignof(FileState) <= kAlign && alignof(ShimFile) <= kAlign);

sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_vfs;
sqlite3_io_methods g_methods;
std::once_flag g_once;
thread_local sqlite3* t_inherit_from = nullptr;

ShimFile* shim(sqlite3_file* f) { return reinterpret_cast<ShimFile*>(f); }

int xClose(sqlite3_file* file);

// Whether SQLite's file object is one of this layer's (each carries its own
// copy of the methods, so they are told by their close method).
bool isShimFile(const sqlite3_file* f) { return f && f->pMethods && f->pMethods->xClose == xClose; }

// A journal write or read of one page image: a power-of-two length and an
// offset 4 past a record start (records follow a sector-aligned header and
// are 8 bytes longer than a page, so their images sit at 4 modulo 8).
bool isJournalPageImage(int amount, sqlite3_int64 offset) {
  return amount >= 512 && amount <= 65536 && (amount & (amount - 1)) == 0 &&
         offset % 8 == 4;
}

// The byte that deciphers what is read from this file at this place, -1 for
// none.
inline int readByteFor(const ShimFile* f, int amount, sqlite3_int64 offset) {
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

inline int writeByteFor(const ShimFile* f, int amount, sqlite3_int64 offset) {
  if (f->state->kind == Kind::MainDb) {
    CodecBlock* b = f->state->block.load(std::memory_order_acquire);
    return b ? b->writeByte() : -1;
  }
  // Pages written to the journal are enciphered with the read key.
  return readByteFor(f, amount, offset);
}

// The descriptor of a file the unix VFS opened, or -1. That VFS keeps it
// after three pointers at the head of its file object; the value is used
// only when it names the very file opened under `name`, so another layout
// just leaves the reads on the real VFS's road.
int descriptorOf(sqlite3_file* real, const char* name) {
  if (!name || std::strncmp(g_real->zName, "unix", 4) != 0) return -1;
  int fd = -1;
  std::memcpy(&fd, reinterpret_cast<const char*>(real) + 3 * sizeof(void*), sizeof fd);
  struct stat opened {};
  struct stat named {};
  if (fd < 0 || ::fstat(fd, &opened) != 0 || ::stat(name, &named) != 0) return -1;
  if (!S_ISREG(opened.st_mode) || opened.st_dev != named.st_dev || opened.st_ino != named.st_ino) return -1;
  return fd;
}

int xClose(sqlite3_file* file) {
  ShimFile* f = shim(file);
  int rc = f->real->pMethods ? f->real->pMethods->xClose(f->real) : SQLITE_OK;
  f->state->~FileState();
  f->state = nullptr;
  return rc;
}

// A page that is deciphered is read here straight from the descriptor: a
// call into the real VFS in between would leave one more frame to return
// through after every system call, which costs a few per cent of a query.
// Anything but a whole read (an error, a short or interrupted read) is read
// again through the real VFS, which reports it as it always does.
//
// On a virtual machine whose kernel drops the address translations at every
// system call, each page of memory first touched between two calls costs a
// table walk. So the road of a page read touches as few pages as the stock
// one: its code and the page loops share one page (all are hot), the
// system call is reached through the file's own state instead of the link
// table, the flags read are on one page, and after the system call nothing
// is read but the page and the stack: the XOR's form is taken from the
// file's state before the call (the processor's flag, read after it, was a
// page of the codec's globals that the stock road does not touch there).
[[gnu::hot]] int xRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
  ShimFile* f = shim(file);
  if (int rc = faults::check(f->state->faults, faults::Op::Read)) return rc;
  const int scramble = readByteFor(f, amount, offset);
  if (scramble < 0) return f->real->pMethods->xRead(f->real, buffer, amount, offset);
  const PageXorFunction xor_bytes = f->state->xor_bytes;
  const int fd = f->state->fd;
  int rc = SQLITE_OK;
  if (fd < 0 || f->state->pread(fd, buffer, static_cast<size_t>(amount), offset) != amount) {
    rc = f->real->pMethods->xRead(f->real, buffer, amount, offset);
    if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ) return rc;
  }
  sqlite3_int64 got = amount;
  if (rc == SQLITE_IOERR_SHORT_READ) {
    // Only the bytes that exist were read; the rest stays zero-filled.
    // Without the size the read part cannot be told from the zero fill, so
    // nothing of it is handed back as a page.
    sqlite3_int64 size = 0;
    if (f->real->pMethods->xFileSize(f->real, &size) != SQLITE_OK) return SQLITE_IOERR_READ;
    got = size > offset ? std::min<sqlite3_int64>(amount, size - offset) : 0;
  }
  xor_bytes(static_cast<const uint8_t*>(buffer), static_cast<uint8_t*>(buffer), static_cast<size_t>(got),
            static_cast<uint8_t>(scramble));
  return rc;
}

// A database page or a journal's page image fits the stack copy of a write.
constexpr size_t kStackCopyBytes = kDatabasePageSize;

// Straight to the descriptor, as a read is; a write that does not go out
// whole is written again through the real VFS, which reports the error.
[[gnu::hot]] inline int writeThrough(ShimFile* f, const void* bytes, int amount, sqlite3_int64 offset) {
  const int fd = f->state->fd;
  if (fd >= 0 && f->state->pwrite(fd, bytes, static_cast<size_t>(amount), offset) == amount) return SQLITE_OK;
  return f->real->pMethods->xWrite(f->real, bytes, amount, offset);
}

// The caller's page stays plain: the enciphered copy goes to disk. The copy
// of a page is made on the stack, which the road touches anyway; a buffer
// on the heap was one more page of memory touched between two system calls
// (see xRead). Longer writes (temporary files) use the file's own buffer.
[[gnu::hot, gnu::noinline]] int writeEnciphered(ShimFile* f, const void* buffer, int amount, sqlite3_int64 offset,
                                                uint8_t scramble) {
  alignas(32) uint8_t stack_copy[kStackCopyBytes];
  uint8_t* copy = stack_copy;
  if (static_cast<size_t>(amount) > sizeof stack_copy) {
    std::vector<uint8_t>& work = f->state->work;
    if (work.size() < static_cast<size_t>(amount)) work.resize(static_cast<size_t>(amount));
    copy = work.data();
  }
  f->state->xor_bytes(static_cast<const uint8_t*>(buffer), copy, static_cast<size_t>(amount), scramble);
  return writeThrough(f, copy, amount, offset);
}

// The journal's own records (page numbers, checksums, its header) are
// written plain, and straight to the descriptor too: through the real VFS
// each of them touched that layer's code and tables besides this layer's,
// two pages of memory more than the stock road, for two of every three
// writes of a journaled page.
[[gnu::hot]] int xWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
  ShimFile* f = shim(file);
  if (int rc = faults::check(f->state->faults, faults::Op::Write)) return rc;
  const int scramble = writeByteFor(f, amount, offset);
  if (scramble < 0) return writeThrough(f, buffer, amount, offset);
  return writeEnciphered(f, buffer, amount, offset, static_cast<uint8_t>(scramble));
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
  f->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + kRealOffset);
  f->state = nullptr;
  // Destroyed here unless the open succeeds; xClose destroys it then.
  struct StateHolder {
    FileState* state;
    ~StateHolder() {
      if (state) state->~FileState();
    }
  } holder{::new (reinterpret_cast<char*>(f) + kStateOffset) FileState()};
  FileState* state = holder.state;
  if (flags & SQLITE_OPEN_MAIN_DB) {
    state->kind = Kind::MainDb;
    // A new database starts as an empty file private to the user; its
    // journals take the database file's mode.
    if (name && (flags & SQLITE_OPEN_CREATE)) platform::ensurePrivateFile(name);
  } else if (flags & SQLITE_OPEN_MAIN_JOURNAL) {
    state->kind = Kind::Journal;
    if (name) {
      sqlite3_file* db_file = sqlite3_database_file_object(name);
      if (isShimFile(db_file)) state->database = shim(db_file);
    }
  } else if (flags & SQLITE_OPEN_WAL) {
    // The codec covers the rollback journal only; a write-ahead log of an
    // enciphered database would hold its pages in the clear.
    if (name) {
      sqlite3_file* db_file = sqlite3_database_file_object(name);
      if (isShimFile(db_file) &&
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
  if (state->kind == Kind::MainDb || state->kind == Kind::Journal) state->fd = descriptorOf(f->real, name);
  if (state->kind == Kind::MainDb && t_inherit_from) {
    CodecBlock* main = codecOf(t_inherit_from, "main");
    if (main && main->readKey()) {
      state->codec.emplace(main->readKey(), main->readKey(), main->pageSize());
      state->block.store(&*state->codec, std::memory_order_release);
    }
  }
  f->state = state;
  holder.state = nullptr;
  f->methods = g_methods;
  f->base.pMethods = &f->methods;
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
  g_vfs.szOsFile = static_cast<int>(kRealOffset) + g_real->szOsFile;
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
  if (!isShimFile(file)) return nullptr;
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
    f->state->codec.emplace(std::nullopt, std::nullopt, page_size);
    f->state->block.store(&*f->state->codec, std::memory_order_release);
  }
  *installed = &*f->state->codec;
  return true;
}

sqlite3_file* realFileOf(sqlite3* db, const char* schema) {
  ShimFile* f = shimFileOf(db, schema);
  return f ? f->real : nullptr;
}

CodecInheritScope::CodecInheritScope(sqlite3* db) : previous_(t_inherit_from) { t_inherit_from = db; }
CodecInheritScope::~CodecInheritScope() { t_inherit_from = previous_; }

}  // namespace store
