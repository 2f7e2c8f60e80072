/*
 * Gives the derived stores their conversation operations and wraps single reads and inserts on
 * their own connection. Failures come back as values: queryInt answers its fallback,
 * insertWithNextId -1.
 */
#include "store/side/side_store.h"

#include "store/records/record_fields.h"
#include "store/store_env.h"
#include "util/safe_path.h"

namespace store {

SideStore::SideStore() : own_ops_(std::make_shared<SqlConvOps>(*this)) {}

// Asks again on each call, so a newly installed object is picked up by the next call; a caller
// with several steps keeps the returned pointer to stay on one object.
std::shared_ptr<ConvOps> SideStore::convOps() {
  std::shared_ptr<ConvOps> installed = installedConvOps();
  if (installed) return installed;
  return own_ops_;
}

std::filesystem::path SideStore::userFilesFolder() {
  return store::userFolder(util::safeFileComponent(session().currentUserId()));
}

int32_t SideStore::queryInt(const SqlStatement& sql, int32_t fallback) {
  nlohmann::json rows = querySql(sql);
  if (rows.empty() || !rows[0].is_object() || rows[0].empty()) return fallback;
  return rowInt(rows[0], rows[0].begin().key().c_str(), fallback);
}

int64_t SideStore::insertWithNextId(const std::string& table, const std::string& id_column,
                                    const std::vector<std::string>& columns, const std::vector<nlohmann::json>& values) {
  std::string names = quoteIdentifier(id_column);
  // With 7 as the largest id this gives 8; on an empty table max is NULL, coalesce turns it into 0
  // and the id is 1. The aggregate yields one row even then.
  std::string marks = "coalesce(max(" + quoteIdentifier(id_column) + "), 0) + 1";
  for (const std::string& c : columns) {
    names += ", " + quoteIdentifier(c);
    marks += ", ?";
  }
  // values must follow the order of columns, one for each mark.
  SqlStatement sql{"insert into " + quoteIdentifier(table) + "(" + names + ") select " + marks + " from " +
                       quoteIdentifier(table) + " returning " + quoteIdentifier(id_column) + " as new_id",
                   values};
  nlohmann::json rows = nlohmann::json::array();
  if (!operateSqlDatabaseToResult(sql, _handle, &rows) || rows.size() != 1) return -1;
  return rowInt(rows[0], "new_id", -1);
}

}  // namespace store
