// The insert, replace and update statements built from row dictionaries.
// Table and column names are the stores' own fixed texts (quoted as
// identifiers); every value is a bound parameter.
#include "store/krv_sqlite.h"

namespace {

// Builds the text and its values in the same key order. For keys a and b the result is verb INTO
// table (a,b) VALUES (?,?), with the names quoted.
SqlStatement insertLike(const char* verb, const std::string& table, const nlohmann::json& info,
                        const std::vector<std::string>& keys) {
  SqlStatement sql;
  sql.text = std::string(verb) + " INTO " + store::quoteIdentifier(table) + " (";
  for (size_t i = 0; i < keys.size(); ++i) {
    if (i) sql.text += ",";
    sql.text += store::quoteIdentifier(keys[i]);
  }
  sql.text += ") VALUES (";
  for (size_t i = 0; i < keys.size(); ++i) {
    if (i) sql.text += ",";
    sql.text += "?";
    // A key that info lacks still binds a null, so marks and values stay equal in number.
    auto it = info.is_object() ? info.find(keys[i]) : info.end();
    sql.values.push_back(it != info.end() ? *it : nlohmann::json());
  }
  sql.text += ")";
  return sql;
}

// Treats an absent key, a JSON null and a dict that is no object alike, as nullptr. The pointer
// points into dict and is valid only while dict lives unchanged.
const nlohmann::json* member(const nlohmann::json& dict, const std::string& key) {
  if (!dict.is_object()) return nullptr;
  auto it = dict.find(key);
  if (it == dict.end() || it->is_null()) return nullptr;
  return &*it;
}

}  // namespace

SqlStatement KRVSqlite::insertTableNewInfoKeys(const std::string& table, const nlohmann::json& info,
                                               const std::vector<std::string>& keys) const {
  return insertLike("INSERT", table, info, keys);
}

// In SQLite REPLACE deletes a conflicting row before inserting, so columns not among keys take
// their defaults instead of keeping old values.
SqlStatement KRVSqlite::replaceIntoTableNewInfoKeys(const std::string& table, const nlohmann::json& info,
                                                    const std::vector<std::string>& keys) const {
  return insertLike("REPLACE", table, info, keys);
}

// keys[0] names the row and is never set; the rest are written only where changed. With keys id,
// name, age, old 5, A, 3 and new name B, age 3, the result sets name=? where id=?, bound to B and
// 5. Nothing to change answers nullopt.
std::optional<SqlStatement> KRVSqlite::updateTableOldInfoNewInfoKeys(
    const std::string& table, const nlohmann::json& old_info, const nlohmann::json& new_info,
    const std::vector<std::string>& keys) const {
  if (keys.empty()) return std::nullopt;
  SqlStatement sql;
  sql.text = "UPDATE " + store::quoteIdentifier(table) + " SET ";
  bool any = false;
  for (size_t i = 1; i < keys.size(); ++i) {
    const nlohmann::json* fresh = member(new_info, keys[i]);
    if (!fresh) continue;  // never written as NULL
    const nlohmann::json* old = member(old_info, keys[i]);
    // Compared in text form, so a difference in JSON type alone need not cause a write.
    if (old && store::textForm(*old) == store::textForm(*fresh)) continue;
    if (any) sql.text += ",";
    sql.text += store::quoteIdentifier(keys[i]) + "=?";
    sql.values.push_back(*fresh);
    any = true;
  }
  if (!any) return std::nullopt;
  sql.text += " WHERE " + store::quoteIdentifier(keys[0]) + "=?";
  const nlohmann::json* key = member(old_info, keys[0]);
  // Without an old key a null is bound, and in SQL "= NULL" matches no row.
  sql.values.push_back(key ? *key : nlohmann::json());
  return sql;
}

// Appends one list item, with a comma unless the text is empty or ends in "(" or a space. From
// "(", a value and then a null give "(?,NULL".
void KRVSqlite::appendSqlContent(SqlStatement& sql, const nlohmann::json* value) const {
  if (!sql.text.empty() && sql.text.back() != '(' && sql.text.back() != ' ') sql.text += ",";
  if (value && !value->is_null()) {
    sql.text += "?";
    sql.values.push_back(*value);
  } else {
    sql.text += "NULL";
  }
}
