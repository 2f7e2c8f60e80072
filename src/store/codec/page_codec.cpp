#include "store/codec/page_codec.h"

#include <algorithm>
#include <cstring>

#include <sqlite3.h>

#include "store/codec/codec_vfs.h"
#include "store/store_tunables.h"

namespace store {

std::optional<DerivedKey> derive_codec_key(const void* key, int length) {
  if (!key || length <= 0) return std::nullopt;
  DerivedKey derived;
  derived.fill(kKeyFillerByte);
  derived[kDerivedKeyLength] = 0;
  size_t n = static_cast<size_t>(length < kDerivedKeyLength ? length : kDerivedKeyLength);
  std::memcpy(derived.data(), key, n);
  return derived;
}

uint8_t fold_key_byte(const uint8_t* key, int length) {
  uint32_t total = 0;
  for (int i = 0; i < kDerivedKeyLength; ++i) {
    total += static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(key[i])));
  }
  total += static_cast<uint32_t>(length);
  while (total > 0xFF) total = (total & 0xFF) + (total >> 8);
  return static_cast<uint8_t>(total & 0xFF);
}

namespace {

// Sixteen bytes at a time in vector registers (SSE2 or NEON), 64 bytes per
// round; the buffers may have any alignment, and in and out may be the
// same buffer. A byte loop costs several instructions per byte, as much as
// SQLite's own work on the page.
using Lanes = uint8_t __attribute__((vector_size(16)));

[[gnu::hot]] void xorBytesPortable(const uint8_t* in, uint8_t* out, size_t size, uint8_t scramble) {
  // The scalar spreads over every lane in a register; a mask filled lane by
  // lane went through the stack, and its read back as one vector waited for
  // the lanes' stores.
  const Lanes mask = Lanes{} ^ scramble;
  size_t i = 0;
  for (; i + 4 * sizeof(Lanes) <= size; i += 4 * sizeof(Lanes)) {
    Lanes a, b, c, d;
    std::memcpy(&a, in + i, sizeof a);
    std::memcpy(&b, in + i + 16, sizeof b);
    std::memcpy(&c, in + i + 32, sizeof c);
    std::memcpy(&d, in + i + 48, sizeof d);
    a ^= mask;
    b ^= mask;
    c ^= mask;
    d ^= mask;
    std::memcpy(out + i, &a, sizeof a);
    std::memcpy(out + i + 16, &b, sizeof b);
    std::memcpy(out + i + 32, &c, sizeof c);
    std::memcpy(out + i + 48, &d, sizeof d);
  }
  for (; i + sizeof(Lanes) <= size; i += sizeof(Lanes)) {
    Lanes v;
    std::memcpy(&v, in + i, sizeof v);
    v ^= mask;
    std::memcpy(out + i, &v, sizeof v);
  }
  for (; i < size; ++i) out[i] = in[i] ^ scramble;
}

#if defined(__x86_64__) && defined(__GNUC__)
// Thirty-two bytes at a time where the processor has AVX2 (chosen once at
// run time): every page read and written passes here, so its share of a
// query halves.
using WideLanes = uint8_t __attribute__((vector_size(32)));

// Most of SQLite's page buffers sit 8 bytes past a 32-byte boundary (its
// allocator puts a length in front), so every other 32-byte store of a page
// read in place would straddle two cache lines: the first bytes go in 8-byte
// words up to the output's boundary, and the rounds store whole aligned lanes.
[[gnu::hot]] __attribute__((target("avx2"))) void xorBytesWide(const uint8_t* in, uint8_t* out, size_t size, uint8_t scramble) {
  const WideLanes mask = WideLanes{} ^ scramble;
  const uint64_t word = 0x0101010101010101ull * scramble;
  auto xorWords = [&](size_t from, size_t to) {
    for (; from + sizeof word <= to; from += sizeof word) {
      uint64_t v;
      std::memcpy(&v, in + from, sizeof v);
      v ^= word;
      std::memcpy(out + from, &v, sizeof v);
    }
    for (; from < to; ++from) out[from] = in[from] ^ scramble;
  };
  const size_t past = reinterpret_cast<uintptr_t>(out) % sizeof(WideLanes);
  size_t i = std::min(size, past == 0 ? 0 : sizeof(WideLanes) - past);
  xorWords(0, i);
  for (; i + 4 * sizeof(WideLanes) <= size; i += 4 * sizeof(WideLanes)) {
    WideLanes a, b, c, d;
    std::memcpy(&a, in + i, sizeof a);
    std::memcpy(&b, in + i + 32, sizeof b);
    std::memcpy(&c, in + i + 64, sizeof c);
    std::memcpy(&d, in + i + 96, sizeof d);
    a ^= mask;
    b ^= mask;
    c ^= mask;
    d ^= mask;
    std::memcpy(out + i, &a, sizeof a);
    std::memcpy(out + i + 32, &b, sizeof b);
    std::memcpy(out + i + 64, &c, sizeof c);
    std::memcpy(out + i + 96, &d, sizeof d);
  }
  // What is left of a round, in lanes and then in words, here rather than
  // in a call to the narrow loop.
  for (; i + sizeof(WideLanes) <= size; i += sizeof(WideLanes)) {
    WideLanes v;
    std::memcpy(&v, in + i, sizeof v);
    v ^= mask;
    std::memcpy(out + i, &v, sizeof v);
  }
  xorWords(i, size);
}

// Set while the program starts, so a page's XOR tests a plain flag rather
// than a function-local static's guard; until then the portable loop runs.
bool hasWideLanes() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}
const bool g_wide_lanes = hasWideLanes();

PageXorFunction chosenXor() { return hasWideLanes() ? xorBytesWide : xorBytesPortable; }

[[gnu::hot]] void xorBytes(const uint8_t* in, uint8_t* out, size_t size, uint8_t scramble) {
  if (g_wide_lanes) {
    xorBytesWide(in, out, size, scramble);
  } else {
    xorBytesPortable(in, out, size, scramble);
  }
}
#else
PageXorFunction chosenXor() { return xorBytesPortable; }

[[gnu::hot]] void xorBytes(const uint8_t* in, uint8_t* out, size_t size, uint8_t scramble) {
  xorBytesPortable(in, out, size, scramble);
}
#endif

}  // namespace

// Asks the processor itself (not the flag set while the program starts), so
// a file opened by another file's static set-up gets the right one too.
PageXorFunction pageXorFunction() { return chosenXor(); }

// Hot like the file layer's read and write and the loops, so the linker
// keeps them together on one page of code (see xRead in codec_vfs.cpp).
[[gnu::hot]] void xor_page_in_place(uint8_t* page, size_t size, uint8_t scramble) {
  xorBytes(page, page, size, scramble);
}

[[gnu::hot]] void xor_page_copy(const uint8_t* page, uint8_t* out, size_t size, uint8_t scramble) {
  xorBytes(page, out, size, scramble);
}

CodecBlock::CodecBlock(std::optional<DerivedKey> read, std::optional<DerivedKey> write, int page_size)
    : page_size_(page_size) {
  setKeys(read, write);
}

void CodecBlock::setKeys(std::optional<DerivedKey> read, std::optional<DerivedKey> write) {
  read_key_ = read;
  write_key_ = write;
  read_byte_.store(read ? scrambleByteOf(*read) : -1, std::memory_order_release);
  write_byte_.store(write ? scrambleByteOf(*write) : -1, std::memory_order_release);
}

namespace {

class DbLock {
 public:
  explicit DbLock(sqlite3* db) : mutex_(sqlite3_db_mutex(db)) { sqlite3_mutex_enter(mutex_); }
  ~DbLock() { sqlite3_mutex_leave(mutex_); }
  DbLock(const DbLock&) = delete;
  DbLock& operator=(const DbLock&) = delete;

 private:
  sqlite3_mutex* mutex_;
};

}  // namespace

int sqlite3CodecAttach(sqlite3* db, int db_index, const void* key, int length) {
  if (!db) return SQLITE_MISUSE;
  DbLock lock(db);
  const char* schema = sqlite3_db_name(db, db_index);
  if (!schema) return SQLITE_ERROR;
  std::optional<DerivedKey> derived = derive_codec_key(key, length);
  if (!derived) {
    if (db_index == 0) return SQLITE_OK;
    CodecBlock* main = codecOf(db, "main");
    if (!main || !main->readKey()) return SQLITE_OK;
    derived = main->readKey();
  }
  CodecBlock* block = nullptr;
  if (!installCodec(db, schema, kDatabasePageSize, &block)) return SQLITE_ERROR;
  block->setKeys(derived, derived);
  return SQLITE_OK;
}

int sqlite3_key(sqlite3* db, const void* key, int length) {
  return sqlite3CodecAttach(db, 0, key, length);
}

void sqlite3CodecGetKey(sqlite3*, int, void** key, int* length) {
  if (key) *key = nullptr;
  if (length) *length = 0;
}

void sqlite3_activate_see(const char*) {}

int codecReadByte(sqlite3* db, const char* schema) {
  CodecBlock* block = codecOf(db, schema);
  return block ? block->readByte() : -1;
}

}  // namespace store
