// The page codec of the IM databases: every byte of every page of the
// database file and of the pages in its rollback journal is XORed with one
// scramble byte folded from a 16-byte key derived from the database key.
// XOR with the same byte is its own inverse, so one transform enciphers and
// deciphers.
//
// The transform runs in a file-system layer below stock SQLite (codec_vfs.h)
// that produces on disk exactly the page bytes a codec-enabled SQLite build
// would. The functions below are that build's key interface.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>

struct sqlite3;

namespace store {

// 16 key bytes and a terminating zero.
using DerivedKey = std::array<uint8_t, 17>;

constexpr int kDerivedKeyLength = 16;
constexpr uint8_t kKeyFillerByte = 0x33;

// A key of 16 bytes or more: its first 16; a shorter one: padded with 0x33;
// no key or length 0: none (the database stays plain).
std::optional<DerivedKey> derive_codec_key(const void* key, int length);

// Adds up the key bytes read as signed 8-bit values plus the key length, and
// folds the unsigned 32-bit total into one byte.
uint8_t fold_key_byte(const uint8_t* key, int length);

inline uint8_t scrambleByteOf(const DerivedKey& key) {
  return fold_key_byte(key.data(), kDerivedKeyLength);
}

void xor_page_in_place(uint8_t* page, size_t size, uint8_t scramble);
void xor_page_copy(const uint8_t* page, uint8_t* out, size_t size, uint8_t scramble);

// The page XOR in the form chosen for this processor (in and out may be the
// same buffer). The file layer keeps it in each open file's state and takes
// it from there before a read's system call, so that after the call the
// read touches no global of the codec (on this machine's virtual processors
// every page of memory first touched after a system call costs a walk of
// the address tables).
using PageXorFunction = void (*)(const uint8_t* in, uint8_t* out, size_t size, uint8_t scramble);
PageXorFunction pageXorFunction();

// The keys of one database (main or attached). The read key deciphers pages
// coming from the file or the journal and enciphers pages going to the
// journal; the write key enciphers pages going to the database file. They
// differ only while the key is being changed.
class CodecBlock {
 public:
  CodecBlock(std::optional<DerivedKey> read, std::optional<DerivedKey> write, int page_size);

  const std::optional<DerivedKey>& readKey() const { return read_key_; }
  const std::optional<DerivedKey>& writeKey() const { return write_key_; }
  void setKeys(std::optional<DerivedKey> read, std::optional<DerivedKey> write);

  // The scramble byte of each key, or -1 when that key is not set. Read on
  // every page, so kept as atomics beside the keys.
  int readByte() const { return read_byte_.load(std::memory_order_relaxed); }
  int writeByte() const { return write_byte_.load(std::memory_order_relaxed); }
  bool empty() const { return !read_key_ && !write_key_; }
  int pageSize() const { return page_size_; }

 private:
  std::optional<DerivedKey> read_key_;
  std::optional<DerivedKey> write_key_;
  std::atomic<int> read_byte_{-1};
  std::atomic<int> write_byte_{-1};
  int page_size_;
};

// Attaches the codec with this key to the main database.
int sqlite3_key(sqlite3* db, const void* key, int length);
// Changes the key of the main database and rewrites every page under the new
// key, crash-safely: a failure or a crash midway leaves the file under the
// old key. An empty key makes the file plain.
int sqlite3_rekey(sqlite3* db, const void* key, int length);
// Attaches a codec to database number db_index (0 main, 2.. attached). With
// no key, an attached database takes a copy of the main database's key.
int sqlite3CodecAttach(sqlite3* db, int db_index, const void* key, int length);
// Reports no key: a null key and length 0.
void sqlite3CodecGetKey(sqlite3* db, int db_index, void** key, int* length);
void sqlite3_activate_see(const char* text);

// The scramble byte in force for reading the database (tests, tools); -1
// when the database has no codec.
int codecReadByte(sqlite3* db, const char* schema = "main");

}  // namespace store
