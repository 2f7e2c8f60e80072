// The base of the portal's small table stores: rows of one SQLite table,
// given and returned as dictionaries from column name to value. From such
// dictionaries it builds select, insert, update and delete statements
// whose values are all bound parameters (only the table's name and its
// known column names go into the text), runs them, and runs a batch of
// statements in one transaction.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

struct sqlite3;

// A statement and its values, in the order of its "?" placeholders.
struct DBQuery {
  std::string sql;
  std::vector<nlohmann::json> values;
  bool empty() const { return sql.empty(); }
};

class BaseDBManager {
 public:
  BaseDBManager() = default;
  virtual ~BaseDBManager();
  BaseDBManager(const BaseDBManager&) = delete;
  BaseDBManager& operator=(const BaseDBManager&) = delete;

  // The table and the database file name of a store ("" in the base).
  virtual std::string tableName() const { return {}; }
  virtual std::string databaseName() const { return {}; }

  // Opens (or creates) <folder>/<databaseName>; false when it cannot.
  bool openDatabaseInFolder(const std::filesystem::path& folder);
  sqlite3* db() const { return db_; }

  // The rows of the statement (an empty array when none or when it fails).
  nlohmann::json querySelect(const DBQuery& query);
  bool queryUpdate(const DBQuery& query);
  // Every statement in one transaction; the first failure undoes them all.
  bool queryUpdates(const std::vector<DBQuery>& queries);

  // The table's column names in lower case, in column order.
  std::vector<std::string> getColumnNames();

  // Conditions: a number equals the column, a one-element array is a LIKE
  // pattern (several elements: any of them), any other value equals the
  // column as text. Keys that are no column are skipped; no usable key
  // means every row.
  DBQuery getSelectAllQueryWithAttribute(const nlohmann::json& conditions);
  DBQuery getDeleteQueryWithArribute(const nlohmann::json& conditions);
  DBQuery getInsertQueryWithdata(const nlohmann::json& row);
  // Empty when the row has no key that is a column.
  DBQuery getUpdateQueryWithDataAttribute(const nlohmann::json& row, const nlohmann::json& conditions);

 private:
  // " WHERE ..." (or "") and its values.
  std::string whereClause(const nlohmann::json& conditions, std::vector<nlohmann::json>& values);
  static std::string quoted(const std::string& name);

  sqlite3* db_ = nullptr;
};

// A store of user rows; it adds nothing to the base.
class UserModelManager : public BaseDBManager {};
