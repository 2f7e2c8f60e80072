/*
 * Gives the storage tests ways to look at a database from outside the store's own code: as raw
 * bytes, through the sqlite3 tool and over a bare connection. A file can be copied with its bytes
 * XORed and the copy then opened by stock SQLite.
 */
#include "store/store_test_util.h"

#include <cstdio>
#include <cstdlib>

#include "store/codec/page_codec.h"
#include "store/database_key.h"
#include "support/bounded_wait.h"
#include "support/test_support.h"

namespace storetest {

// Derives the byte from the current key, so the tests hold no constant that could drift from the
// codec.
uint8_t defaultScrambleByte() {
  std::string key = store::databaseKey();
  auto derived = store::derive_codec_key(key.data(), static_cast<int>(key.size()));
  return store::scrambleByteOf(*derived);
}

// XOR undoes itself, so the same call with the same byte both scrambles and restores.
std::string xorBytes(const std::string& bytes, uint8_t scramble) {
  std::string out = bytes;
  for (char& c : out) c = static_cast<char>(static_cast<uint8_t>(c) ^ scramble);
  return out;
}

void writeXorCopy(const std::filesystem::path& from, const std::filesystem::path& to, uint8_t scramble) {
  testsupport::writeFile(to, xorBytes(testsupport::readFile(from), scramble));
}

bool haveSqliteCli() { return std::system("sqlite3 -version >/dev/null 2>&1") == 0; }

std::string sqliteCli(const std::filesystem::path& file, const std::string& sql, int* status) {
  std::string command = "sqlite3 -batch '" + file.string() + "' \"" + sql + "\" 2>&1";
  std::FILE* pipe = popen(testsupport::withTimeLimit(command).c_str(), "r");
  std::string out;
  // When the pipe can't be opened, *status keeps the caller's value.
  if (!pipe) return out;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  int rc = pclose(pipe);
  if (status) *status = rc;
  return out;
}

int exec(sqlite3* db, const std::string& sql) { return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr); }

std::string scalar(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* stmt = nullptr;
  std::string out;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    // A NULL column gives a null pointer, which std::string must not be built from.
    out = t ? t : "";
  }
  sqlite3_finalize(stmt);
  return out;
}

// The caller owns the connection and has to close it.
sqlite3* openStock(const std::filesystem::path& path) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  return db;
}

}  // namespace storetest
