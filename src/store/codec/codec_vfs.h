// The file-system layer that applies the page codec below stock SQLite. It
// wraps the default VFS and, for each database file with a codec block,
// deciphers every byte read and enciphers (into a copy) every byte written;
// for that database's rollback journal it does the same to the page images
// (not to the journal's own header, page numbers and checksums). Temporary
// files (statement journals, sort spills, vacuum copies) are scrambled with
// a byte of their own, so no page lies on disk in the clear.
//
// Registered once, under its own name; not the default VFS.
#pragma once

#include <sqlite3.h>

namespace store {

class CodecBlock;

// Registers the layer on first use and answers its name for sqlite3_open_v2.
const char* codecVfsName();
// The VFS below the layer.
sqlite3_vfs* realVfs();

// The codec block of a database of the connection ("main" or an attached
// name); null when it has none or its file is not opened through this layer.
CodecBlock* codecOf(sqlite3* db, const char* schema);
// Installs a block (once per file; later changes go through setKeys).
// Answers false when the file is not opened through this layer.
bool installCodec(sqlite3* db, const char* schema, int page_size,
                  CodecBlock** installed);
// The underlying (unciphered) file of a database of the connection.
sqlite3_file* realFileOf(sqlite3* db, const char* schema);

// While alive on a thread, a database file opened on that thread (an ATTACH
// run by the store) takes a copy of the connection's main key, as an
// attached database without a key of its own does.
class CodecInheritScope {
 public:
  explicit CodecInheritScope(sqlite3* db);
  ~CodecInheritScope();
  CodecInheritScope(const CodecInheritScope&) = delete;
  CodecInheritScope& operator=(const CodecInheritScope&) = delete;

 private:
  sqlite3* previous_;
};

}  // namespace store
