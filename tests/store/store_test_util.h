// Helpers of the storage tests: raw file bytes, XOR copies, the stock
// sqlite3 command-line tool, and small SQL runners.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include <sqlite3.h>

namespace storetest {

// The scramble byte of the default database key.
uint8_t defaultScrambleByte();
std::string xorBytes(const std::string& bytes, uint8_t scramble);
// Writes a copy of the file with every byte XORed.
void writeXorCopy(const std::filesystem::path& from, const std::filesystem::path& to, uint8_t scramble);
bool haveSqliteCli();
// Runs the stock sqlite3 tool on a file; answers its output (stdout and
// stderr) and sets *status to its exit status.
std::string sqliteCli(const std::filesystem::path& file, const std::string& sql, int* status = nullptr);
// Runs SQL on a connection; throws nothing, answers the result code.
int exec(sqlite3* db, const std::string& sql);
// The first column of the first row as text ("" when none).
std::string scalar(sqlite3* db, const std::string& sql);
// A plain (stock VFS) connection.
sqlite3* openStock(const std::filesystem::path& path);

}  // namespace storetest
