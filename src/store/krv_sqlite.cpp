#include "store/krv_sqlite.h"

#include <algorithm>
#include <filesystem>

#include "platform/private_files.h"
#include "store/codec/codec_vfs.h"
#include "store/store_log.h"
#include "store/text_grams.h"
#include "store/transaction_gate.h"
#include "platform/checked_numbers.h"

namespace store {

std::shared_mutex& connectionLife() {
  static std::shared_mutex life;
  return life;
}

nlohmann::json rowDictionary(sqlite3_stmt* stmt) {
  nlohmann::json row = nlohmann::json::object();
  int columns = sqlite3_column_count(stmt);
  for (int i = 0; i < columns; ++i) {
    const char* name = sqlite3_column_name(stmt, i);
    if (!name) continue;
    switch (sqlite3_column_type(stmt, i)) {
      case SQLITE_INTEGER:
        row[name] = static_cast<int32_t>(static_cast<uint32_t>(sqlite3_column_int64(stmt, i)));
        break;
      case SQLITE_FLOAT:
        row[name] = static_cast<float>(sqlite3_column_double(stmt, i));
        break;
      case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
        row[name] = std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(stmt, i)));
        break;
      }
      default:  // NULL and BLOB have no entry
        break;
    }
  }
  return row;
}

StatementRow::StatementRow(sqlite3_stmt* stmt) : stmt_(stmt) {
  const int columns = sqlite3_column_count(stmt);
  names_.reserve(static_cast<size_t>(columns));
  for (int i = 0; i < columns; ++i) {
    if (const char* name = sqlite3_column_name(stmt, i)) names_.emplace_back(name, i);
  }
  std::sort(names_.begin(), names_.end());
}

const StatementRow::Lookup& StatementRow::lookup(const char* name) const {
  // The same text at the same address is the same name; a reused address
  // with other text is told apart by the comparison.
  for (size_t tried = 0; tried < asked_.size(); ++tried) {
    const size_t at = (next_ + tried) % asked_.size();
    const Lookup& known = asked_[at];
    if (known.asked == name && known.name == name) {
      next_ = at + 1;
      return known;
    }
  }
  const std::string_view key(name);
  auto it = std::upper_bound(names_.begin(), names_.end(), key,
                             [](std::string_view k, const auto& entry) { return k < entry.first; });
  Lookup found{name, key, -1, false};
  if (it != names_.begin() && (it - 1)->first == key) {
    found.name = (it - 1)->first;
    found.last = (it - 1)->second;
    found.repeated = it - 1 != names_.begin() && (it - 2)->first == key;
  } else {
    // Not a column: the caller's text may not outlive this call.
    found.asked = nullptr;
  }
  if (found.asked) {
    asked_.push_back(found);
    next_ = asked_.size();
    return asked_.back();
  }
  static const Lookup kAbsent{nullptr, {}, -1, false};
  return kAbsent;
}

int StatementRow::column(const char* name, int* type) const {
  const Lookup& known = lookup(name);
  if (known.last < 0) return -1;
  *type = sqlite3_column_type(stmt_, known.last);
  if (*type != SQLITE_NULL && *type != SQLITE_BLOB) return known.last;
  if (!known.repeated) return -1;
  // A later column of the same name overwrites an earlier one in the
  // dictionary, but a NULL or BLOB writes nothing.
  auto it = std::lower_bound(names_.begin(), names_.end(), std::make_pair(known.name, known.last));
  while (it != names_.begin() && (it - 1)->first == known.name) {
    --it;
    *type = sqlite3_column_type(stmt_, it->second);
    if (*type != SQLITE_NULL && *type != SQLITE_BLOB) return it->second;
  }
  return -1;
}

std::string StatementRow::text(const char* name) const {
  int type;
  const int i = column(name, &type);
  if (i < 0) return {};
  switch (type) {
    case SQLITE_TEXT: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
      return std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(stmt_, i)));
    }
    case SQLITE_INTEGER:
      return std::to_string(static_cast<int32_t>(static_cast<uint32_t>(sqlite3_column_int64(stmt_, i))));
    default:  // a REAL reads as no text
      return {};
  }
}

int32_t StatementRow::integer(const char* name, int32_t fallback) const {
  int type;
  const int i = column(name, &type);
  if (i < 0) return fallback;
  switch (type) {
    case SQLITE_INTEGER:
      return static_cast<int32_t>(static_cast<uint32_t>(sqlite3_column_int64(stmt_, i)));
    case SQLITE_FLOAT: {
      const float value = static_cast<float>(sqlite3_column_double(stmt_, i));
      return platform::checkedInteger<int32_t>(static_cast<double>(value), fallback);
    }
    default: {  // TEXT
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
      const std::string value(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(stmt_, i)));
      return platform::leadingInteger<int32_t>(value, fallback);
    }
  }
}

int bindValues(sqlite3_stmt* stmt, const std::vector<nlohmann::json>& values) {
  for (size_t i = 0; i < values.size(); ++i) {
    const nlohmann::json& v = values[i];
    int index = static_cast<int>(i) + 1;
    int rc;
    if (v.is_null()) {
      rc = sqlite3_bind_null(stmt, index);
    } else if (v.is_boolean()) {
      rc = sqlite3_bind_int(stmt, index, v.get<bool>() ? 1 : 0);
    } else if (v.is_number_unsigned()) {
      rc = sqlite3_bind_int64(stmt, index, static_cast<sqlite3_int64>(v.get<uint64_t>()));
    } else if (v.is_number_integer()) {
      rc = sqlite3_bind_int64(stmt, index, v.get<int64_t>());
    } else if (v.is_number_float()) {
      rc = sqlite3_bind_double(stmt, index, v.get<double>());
    } else if (v.is_string()) {
      const std::string& s = v.get_ref<const std::string&>();
      rc = sqlite3_bind_text(stmt, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    } else {
      std::string s = platform::dumpReplacing(v);
      rc = sqlite3_bind_text(stmt, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK) return rc;
  }
  return SQLITE_OK;
}

std::string quoteIdentifier(const std::string& name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string textForm(const nlohmann::json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_boolean()) return value.get<bool>() ? "1" : "0";
  return platform::dumpReplacing(value);
}

int openPlain(sqlite3** db, const char* path) {
  const int rc = sqlite3_open_v2(path, db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                                 codecVfsName());
  // The message index's triggers need its tokenizer on every connection
  // that writes records.
  if (rc == SQLITE_OK && !registerTextGrams(*db)) storeLog("the message index's tokenizer is not available");
  return rc;
}

}  // namespace store

using store::storeLog;

KRVSqlite::~KRVSqlite() {
  // A borrowed connection belongs to the store that opened it.
  if (owns_handle_) KRVSqlite::closeSqliteDatabase();
}

bool KRVSqlite::isSqliteDatabasePath(const std::string& path) const {
  if (path.empty()) return false;
  return path.rfind(".db") != std::string::npos || path.rfind(".sqlite") != std::string::npos;
}

bool KRVSqlite::createFolderForPath(const std::string& path) const {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return true;
  return platform::createPrivateDirectories(path);
}

sqlite3* KRVSqlite::openSqliteDatabaseAtPath(const std::string& path) {
  return openSqliteDatabaseWithPathAndNeedEncrypt(path, true);
}

sqlite3* KRVSqlite::openSqliteDatabaseWithPathAndNeedEncrypt(const std::string& path, bool need_encrypt) {
  if (!isSqliteDatabasePath(path)) return nullptr;
  sqlite3* db = nullptr;
  int rc;
  {
    std::lock_guard<store::StatementMutex> lock(add_mutex);
    rc = need_encrypt ? open_keyed_database(&db, path.c_str()) : store::openPlain(&db, path.c_str());
  }
  if (rc != 0) {
    std::lock_guard<store::StatementMutex> lock(add_mutex);
    if (db) sqlite3_close_v2(db);
    return nullptr;
  }
  return db;
}

void KRVSqlite::closeSqliteDatabase() {
  if (!_handle) return;
  std::unique_lock<std::shared_mutex> life(store::connectionLife(), std::defer_lock);
  if (owns_handle_) life.lock();  // no borrower is between its read of the handle and its prepare
  std::lock_guard<store::StatementMutex> lock(add_mutex);
  if (owns_handle_) sqlite3_close_v2(_handle);
  _handle = nullptr;
  owns_handle_ = false;
}

int KRVSqlite::packageStatementToArray(sqlite3_stmt* stmt, nlohmann::json& array) {
  if (!array.is_array()) array = nlohmann::json::array();
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) array.push_back(store::rowDictionary(stmt));
  return rc;
}

namespace {

// One statement prepared and bound under the store's mutex, run by `run`
// under it too, and finalised; `run` answers the last step's result code.
// A query holds the mutex for all its rows: stepping row by row without
// it, a reader waited for one of a long batch's statements between every
// two rows it read. A statement that writes first takes its write turn on
// the connection, so it never runs inside another thread's transaction.
bool runStatement(store::StatementMutex& mutex, const SqlStatement& sql, sqlite3* db, bool rows,
                  const std::function<int(sqlite3_stmt*)>& run, const std::atomic<sqlite3*>* lent = nullptr) {
  if (sql.text.empty() || !db) return false;
  // Finalised under the mutex however the statement ends, an exception
  // included: a half-stepped statement left on the shared connection would
  // keep its read open.
  struct Finalizer {
    store::StatementMutex& mutex;
    sqlite3_stmt* stmt = nullptr;
    ~Finalizer() {
      std::lock_guard<store::StatementMutex> lock(mutex);
      sqlite3_finalize(stmt);
    }
  } statement{mutex};
  try {
    int rc;
    {
      // The store's own connection may have been withdrawn and closed since
      // the caller read it.
      std::shared_lock<std::shared_mutex> alive(store::connectionLife());
      if (lent && lent->load() != db) return false;
      std::lock_guard<store::StatementMutex> lock(mutex);
      rc = sqlite3_prepare_v2(db, sql.text.c_str(), -1, &statement.stmt, nullptr);
      if (rc == SQLITE_OK) rc = store::bindValues(statement.stmt, sql.values);
    }
    if (rc != SQLITE_OK || !statement.stmt) {
      storeLog("prepare is error!!--:" + std::to_string(rc) + " " + sqlite3_errmsg(db));
      return false;
    }
    std::optional<store::WriteTurn> turn;
    if (!sqlite3_stmt_readonly(statement.stmt)) turn.emplace(db);
    store::CodecInheritScope inherit(db);
    {
      std::lock_guard<store::StatementMutex> lock(mutex);
      rc = run(statement.stmt);
    }
    bool ok = rc == SQLITE_DONE || (!rows && rc == SQLITE_OK);
    if (!ok && rc != SQLITE_ROW) {
      storeLog("step failed:" + std::to_string(rc) + " " + sqlite3_errmsg(db) + " [" + sql.text + "]");
    }
    return ok;
  } catch (const std::exception& e) {
    storeLog(std::string("operateSql failed: ") + e.what());
    return false;
  }
}

}  // namespace

bool KRVSqlite::operateSqlDatabaseToResult(const SqlStatement& sql, sqlite3* db, nlohmann::json* result) {
  return runStatement(
      add_mutex, sql, db, result != nullptr,
      [&](sqlite3_stmt* stmt) { return result ? packageStatementToArray(stmt, *result) : sqlite3_step(stmt); },
      db == _handle.load() ? &_handle : nullptr);
}

bool KRVSqlite::forEachRow(const SqlStatement& sql, const std::function<void(const store::StatementRow&)>& each) {
  return runStatement(
      add_mutex, sql, _handle.load(), true,
      [&](sqlite3_stmt* stmt) {
        const store::StatementRow row(stmt);
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) each(row);
        return rc;
      },
      &_handle);
}
