// The rank, profession and area lists of the directory: one table of
// (kind, id, name) rows, kind 1 ranks, 2 professions, 3 areas.
#include "store/directory/org_dao.h"
#include "store/directory/org_values.h"

using nlohmann::json;

namespace {

// The key pairs kind with id, so rank 5 and area 5 are separate rows; the "insert or replace"
// below relies on it to overwrite a name.
constexpr const char* kCreate =
    "create table if not exists org_attr(attr_kind integer not null, attr_id integer not null, "
    "attr_name text, primary key(attr_kind, attr_id))";

}  // namespace

bool OrgDAO::saveOrgAttrs(int32_t kind, const json& rows) {
  if (!rows.is_array()) return false;
  // Creation leads the batch so the table exists before the first row touches it; an empty array
  // still runs this statement.
  std::vector<SqlStatement> statements{{kCreate}};
  for (const json& row : rows) {
    const int32_t id = store::rowInt(row, "attr_id");
    // Changes keep the order of the rows: id 5 added and then deleted in one batch ends up absent,
    // the reverse leaves it stored.
    if (store::rowInt(row, "update_type") == 3) {
      statements.push_back({"delete from org_attr where attr_kind = ? and attr_id = ?", {kind, id}});
    } else {
      statements.push_back({"insert or replace into org_attr(attr_kind, attr_id, attr_name) values (?, ?, ?)",
                            {kind, id, store::rowText(row, "attr_name")}});
    }
  }
  return runBatch(statements, "-[OrgDAO saveOrgAttrs:]");
}

std::optional<std::string> OrgDAO::getOrgAttrName(int32_t kind, int32_t id) {
  json rows = querySql({"select attr_name from org_attr where attr_kind = ? and attr_id = ?", {kind, id}});
  // nullopt means that no row was found, which callers can tell apart from an empty name.
  if (!rows.is_array() || rows.empty()) return std::nullopt;
  return store::rowText(rows[0], "attr_name");
}
