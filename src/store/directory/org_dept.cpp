// Companies, the department sync, the department tree and the in-memory
// department table.
#include <functional>
#include <map>
#include <set>

#include "platform/clock.h"
#include "platform/deployment_settings.h"
#include "store/directory/name_pinyin.h"
#include "store/directory/org_dao.h"
#include "store/directory/org_values.h"
#include "store/store_log.h"
#include "store/transaction_gate.h"

using nlohmann::json;
using store::rowInt;
using store::rowText;
using store::storeLog;

namespace {

// Integer division drops the fraction, so the elapsed times logged by addDept are coarse: a start
// at 10.9 s and an end at 11.1 s read as 10 and 11 and are logged as 1s.
int64_t deptNowSeconds() { return platform::Clock::current().wallMillis() / 1000; }

// The replace of a synchronised department: the sync's columns are set,
// the derived ones return to their defaults, and the permission store's
// hidden mark stays.
constexpr const char* kDeptWrite =
    "insert into department(dept_id, dept_name, dept_name_eng, dept_parent, dept_sort, dept_tel, sub_dept, "
    "dept_name_contain_parent, dept_name_contain_parent_eng, dept_pinyin, dept_pinyin_all, dept_pinyin_simple) "
    "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) on conflict(dept_id) do update set "
    "dept_name = excluded.dept_name, dept_name_eng = excluded.dept_name_eng, "
    "dept_parent = excluded.dept_parent, dept_sort = excluded.dept_sort, dept_tel = excluded.dept_tel, "
    "sub_dept = excluded.sub_dept, dept_name_contain_parent = excluded.dept_name_contain_parent, "
    "dept_name_contain_parent_eng = excluded.dept_name_contain_parent_eng, dept_comp_id = NULL, "
    "dept_pinyin = excluded.dept_pinyin, dept_pinyin_all = excluded.dept_pinyin_all, "
    "dept_pinyin_simple = excluded.dept_pinyin_simple, emp_count = 0, online_emp_count = 0, "
    "dept_parent_dept = NULL";

// Cuts the text at commas and keeps empty pieces: "3,,7" gives "3", "" and "7", and an empty text
// gives one empty string, not an empty list. A caller that wants no ids for an empty text has to
// test for it first, as getChildDepts does.
std::vector<std::string> splitDeptIds(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    size_t comma = text.find(',', start);
    parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return parts;
}

}  // namespace

// Starts with an empty connection object, because the methods here dereference conn_ without
// testing it.
OrgDAO::OrgDAO() : conn_(std::make_shared<store::DirectoryConn>()) {}

// A null argument is replaced by a fresh empty connection, which keeps conn_ usable after a caller
// detaches its own.
void OrgDAO::setConn(std::shared_ptr<store::DirectoryConn> conn) {
  conn_ = conn ? std::move(conn) : std::make_shared<store::DirectoryConn>();
}

// Runs the statements in order as one unit: the first failure stops the loop and rolls back what
// came before it. False means that the transaction did not begin, a statement failed or the commit
// failed. An empty list just begins and commits.
bool OrgDAO::runBatch(const std::vector<SqlStatement>& statements, const char* name) {
  TransactionScope transaction(*this);
  if (!transaction.begun()) {
    storeLog(std::string(name) + ": could not begin the transaction");
    return false;
  }
  // A batch repeats a few statement texts many times: each is prepared
  // once and reset between rows.
  std::map<std::string, sqlite3_stmt*> prepared;
  bool ok = true;
  {
    // The mutex is held per statement, so readers of this store get in
    // between the rows of a long batch; writers of other threads wait for
    // the transaction's write turn instead of joining it.
    size_t done = 0;
    for (const SqlStatement& sql : statements) {
      // Called before the mutex is taken, so time spent here does not keep readers out. It gets
      // the zero-based index of the statement about to run.
      store::batchPause(name, done++);
      std::lock_guard<store::StatementMutex> lock(add_mutex);
      // A reference into the map, so the prepare below stores its handle there directly and the
      // next statement with the same text finds it. A failed prepare leaves null in the entry,
      // which the finalize loop accepts.
      sqlite3_stmt*& stmt = prepared[sql.text];
      int rc = SQLITE_OK;
      if (!stmt) {
        // A missing handle is turned into an error code so that it takes the same log and rollback
        // path as a failing statement.
        rc = _handle ? sqlite3_prepare_v2(_handle, sql.text.c_str(), -1, &stmt, nullptr) : SQLITE_MISUSE;
      } else {
        // A reset keeps the old parameter values, so they are cleared as well; otherwise a
        // parameter left unbound for this row would silently reuse the value of the previous one.
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
      }
      if (rc == SQLITE_OK) rc = store::bindValues(stmt, sql.values);
      if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        // A statement that yields a row counts as done. The row is not read and the statement is
        // not stepped again.
        if (rc == SQLITE_ROW) rc = SQLITE_DONE;
      }
      if (rc != SQLITE_DONE) {
        // The error text belongs to the connection and is overwritten by later calls on it, so it
        // is read while the mutex is still held.
        storeLog(std::string(name) + ": " + (_handle ? sqlite3_errmsg(_handle) : "_handle is null") +
                 "; batch rolled back");
        ok = false;
        break;
      }
    }
    // The statements are finalized before the transaction is ended, because a write statement left
    // unfinished can make SQLite refuse the commit. The lock then goes out of scope before the
    // rollback or commit below.
    std::lock_guard<store::StatementMutex> lock(add_mutex);
    for (auto& [text, stmt] : prepared) sqlite3_finalize(stmt);
  }
  if (!ok) {
    rollbackTransaction();
    return false;
  }
  return commitTransaction();
}

void OrgDAO::addCompany(const std::string& comp_id, const std::string& comp_name) {
  run({"insert into company(comp_id, comp_name) values (?, ?)", {comp_id, comp_name}});
}

// Gives a name just when exactly one row matches; no match and several matches both return
// nullopt.
std::optional<std::string> OrgDAO::getCompanyNameBy(const std::string& comp_id) {
  json rows = querySql({"select comp_name from company where comp_id = ?", {comp_id}});
  if (rows.size() != 1 || !rows[0].contains("comp_name")) return std::nullopt;
  return rowText(rows[0], "comp_name");
}

// Applies the configured pairs of search text and short name in order, and the first hit wins. The
// whole name is replaced, not just the matched part: with the pair "Technology Centre" and "Tech",
// "North Technology Centre" becomes "Tech". Without a hit the name comes back unchanged, so
// nullopt is returned for a nullopt input alone.
std::optional<std::string> OrgDAO::getDeptNameShortCut(const std::optional<std::string>& name) const {
  if (!name) return std::nullopt;
  const json& rules = platform::DeploymentSettings::current().raw.value("dept_short_names", json::array());
  if (!rules.is_array()) return name;
  for (const json& rule : rules) {
    // A malformed pair is skipped and does not stop the ones after it.
    if (!rule.is_array() || rule.size() != 2 || !rule[0].is_string() || !rule[1].is_string()) continue;
    const std::string& find = rule[0].get_ref<const std::string&>();
    // An empty search text is found at position 0 of any string, so without this test such a pair
    // would rename every department that reaches it.
    if (!find.empty() && name->find(find) != std::string::npos) return rule[1].get<std::string>();
  }
  return name;
}

// Splits the sync records by update_type: 3 is a delete, any other value a write. The deletes are
// carried out here in their own transaction, and the writes are handed back in their original
// order. They are returned even when the deletes failed, so the caller has to look at ok before
// using them.
json OrgDAO::seperateAndDeleteDepts(const json& depts, bool* ok) {
  json writes = json::array();
  json deletes = json::array();
  if (depts.is_array()) {
    for (const json& record : depts) {
      if (!record.is_object()) continue;
      (rowInt(record, "update_type") == 3 ? deletes : writes).push_back(record);
    }
  }
  bool deleted = deletes.empty() || delDeptsWithTransaction(deletes);
  if (ok) *ok = deleted;
  storeLog("-[OrgDAO seperateAndDeleteDepts:],addorupdate " + std::to_string(writes.size()) + " ,delete " +
           std::to_string(deletes.size()));
  return writes;
}

// Works in two transactions: the deletes are committed first, then the writes run as one batch. A
// failed delete returns before any write, while a failed write batch leaves the committed deletes
// in place. Records that are not objects are dropped by the split.
bool OrgDAO::addDept(const json& depts) {
  int64_t start = deptNowSeconds();
  storeLog("-[OrgDAO addDept:]");
  bool deleted = true;
  json writes = seperateAndDeleteDepts(depts, &deleted);
  if (!deleted) return false;
  std::vector<SqlStatement> statements;
  statements.reserve(writes.size());
  for (const json& record : writes) {
    json name = store::textOrNull(record, "dept_name");
    json name_eng = store::textOrNull(record, "dept_name_eng");
    // A department below the top is stored with an empty path, and
    // calculateDeptNameContainParentOfDept takes that empty text as the sign that paths must be
    // built.
    json contain = "";
    json contain_eng = "";
    if (rowInt(record, "dept_parent") == 0) {
      // The path is copied before the name is shortened, so a top department keeps its full name
      // in the path columns while dept_name holds the short one.
      contain = name;
      contain_eng = name_eng;
      // The dereference relies on getDeptNameShortCut returning a value whenever it is given one.
      if (name.is_string()) name = *getDeptNameShortCut(name.get<std::string>());
    }
    // Computed after the shortening, so the pinyin columns spell the name that is stored in
    // dept_name. A null name is spelled as an empty string.
    store::NamePinyin pinyin = store::directoryNamePinyin(name.is_string() ? name.get<std::string>() : "");
    statements.push_back({kDeptWrite,
                          {rowInt(record, "dept_id"), name, name_eng, store::intOrNull(record, "dept_parent"),
                           store::intOrNull(record, "dept_sort"), store::textOrNull(record, "dept_tel"),
                           store::textOrNull(record, "sub_dept"), contain, contain_eng,
                           pinyin.pinyin_all_with_space, pinyin.pinyin_all, pinyin.pinyin_simple}});
  }
  bool ok = runBatch(statements, "-[OrgDAO addDept:]");
  storeLog("保存部门耗时:" + std::to_string(deptNowSeconds() - start) + "s");
  return ok;
}

// Removes department rows only and leaves their emp_dept links, unlike delDepts. One failing
// delete undoes the others of the same call.
bool OrgDAO::delDeptsWithTransaction(const json& depts) {
  std::vector<SqlStatement> statements;
  for (const json& record : depts) {
    statements.push_back({"delete from department where dept_id = ?", {rowInt(record, "dept_id")}});
  }
  return runBatch(statements, "-[OrgDAO delDeptsWithTransaction:]");
}

// Removes departments one by one together with their employee links, without a transaction of its
// own, so a failure on one record does not undo earlier ones. An id with no department row is
// skipped, and its links stay.
void OrgDAO::delDepts(const json& depts) {
  if (!depts.is_array()) return;
  for (const json& record : depts) {
    std::string id = rowText(record, "dept_id");
    if (!searchDept(id)) continue;
    run({"delete from department where dept_id = ?", {id}});
    run({"delete from emp_dept where dept_id = ?", {id}});
  }
}

std::optional<json> OrgDAO::searchDept(const std::string& dept_id) {
  if (dept_id.empty()) return std::nullopt;
  json rows = querySql({"select * from department where dept_id = ?", {dept_id}});
  if (rows.size() != 1) return std::nullopt;
  return rows[0];
}

// One sample row stands for its whole group: if the first non-top department found has an empty
// path, saveDeptParentDept runs; if the first top department has one, the top rows get their own
// dept_name as path. A filled sample means no work for that group, even when other rows in it are
// empty.
void OrgDAO::calculateDeptNameContainParentOfDept() {
  json rows = querySql("select dept_name_contain_parent from department where dept_parent <> 0 limit 1");
  if (rows.size() == 1 && rowText(rows[0], "dept_name_contain_parent").empty()) saveDeptParentDept();
  rows = querySql("select dept_name_contain_parent from department where dept_parent = 0 limit 1");
  if (rows.empty()) return;
  if (rowText(rows[0], "dept_name_contain_parent").empty()) {
    run("update department set dept_name_contain_parent = dept_name where dept_parent = 0");
  }
}

// Builds a new list and a new table aside and publishes them when both are complete. They share
// the same records, so a change made through one is seen through the other. With no handle, or
// after a failed prepare, the loop does not run and empty collections are published.
void OrgDAO::getAllDeptId() {
  auto list = std::make_shared<store::DeptList>();
  auto table = std::make_shared<store::DeptTable>();
  sqlite3_stmt* stmt = nullptr;
  {
    std::lock_guard<store::StatementMutex> lock(add_mutex);
    if (_handle) {
      sqlite3_prepare_v2(_handle, "select dept_id, dept_name, dept_name_eng from department", -1, &stmt, nullptr);
    }
  }
  while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
    auto dept = std::make_shared<DeptInMemory>();
    dept->deptId = sqlite3_column_int(stmt, 0);
    const unsigned char* name = sqlite3_column_text(stmt, 1);
    dept->deptName = name ? reinterpret_cast<const char*>(name) : "";
    const unsigned char* eng = sqlite3_column_text(stmt, 2);
    // For a null or empty English name the field keeps its default value.
    if (eng && *eng) dept->deptNameEng = reinterpret_cast<const char*>(eng);
    list->push_back(dept);
    (*table)[std::to_string(dept->deptId)] = dept;
  }
  conn_->setAllDeptsDic(table);
  conn_->setOnlineEmpCountArray(list);
  {
    std::lock_guard<store::StatementMutex> lock(add_mutex);
    // Finalizing a null statement does nothing, so a failed prepare needs no separate branch.
    sqlite3_finalize(stmt);
  }
  storeLog("-[OrgDAO getAllDeptId],部门个数：" + std::to_string(list->size()));
}

// Reads the in-memory record, not the database: a subDept of "12,15" gives "12" and "15", and a
// department that is not loaded gives an empty list.
std::vector<std::string> OrgDAO::getChildDepts(const std::string& dept_id) {
  auto dept = conn_->getDeptInMemoryByDeptId(store::idValue(dept_id));
  if (!dept || dept->subDept.empty()) return {};
  return splitDeptIds(dept->subDept);
}

// Reads the database column. The write used by addDept sets it to NULL when it updates an existing
// row, so the ancestors have to be rebuilt after a sync before they can be read here.
std::vector<std::string> OrgDAO::getParentDepts(const std::string& dept_id) {
  json rows = querySql({"select dept_parent_dept from department where dept_id = ?", {dept_id}});
  if (rows.empty() || !rows[0].contains("dept_parent_dept")) return {};
  return splitDeptIds(rowText(rows[0], "dept_parent_dept"));
}

// Walks depth first and appends a department before its own children. If 1 has children 2 and 3,
// read in that order, and 2 has child 4, the result is 2, 4, 3. The starting id is not added, and
// ids already in the vector stay.
void OrgDAO::getAllDeptsUnderDeptIDAndChildDepts(int32_t dept_id, std::vector<int32_t>& child_depts) {
  // A damaged tree (a department among its own ancestors) is walked once.
  std::set<int32_t> seen{dept_id};
  std::function<void(int32_t)> walk = [&](int32_t parent) {
    // The rows are collected in full before the recursion starts, so no query is left open while
    // deeper levels are read.
    json rows = querySql({"select dept_id from department where dept_parent = ?", {parent}});
    for (const json& row : rows) {
      int32_t child = rowInt(row, "dept_id");
      if (!seen.insert(child).second) continue;
      child_depts.push_back(child);
      walk(child);
    }
  };
  walk(dept_id);
}

// A comma goes before each appended id, so the text should already hold the first one: "5" with
// "6" and "7" gives "5,6,7".
std::string OrgDAO::getSubDeptsStr(const std::string& text, const std::vector<std::string>& ids) {
  std::string result = text;
  for (const std::string& id : ids) result += "," + id;
  return result;
}

// Climbs from the department to the top and appends to the caller's vectors without clearing them.
// For 7 under 3 under 1, with 1 at the top, it adds the names of 7, 3 and 1 but the parents 3 and
// 1. The climb ends at a top department, at a missing row or at an id seen before, which breaks a
// loop in the tree.
void OrgDAO::getDeptParentByDeptIdAndParentDeptArrayAndParentDeptNameArrayAndParentDeptNameEngArray(
    const std::string& dept_id, std::vector<int32_t>& parents, std::vector<std::string>& names,
    std::vector<std::string>& names_eng) {
  std::set<std::string> seen;
  std::string id = dept_id;
  while (seen.insert(id).second) {
    json rows = querySql({"select dept_parent, dept_name, dept_name_eng from department where dept_id = ?", {id}});
    if (rows.size() != 1) return;
    int32_t parent = rowInt(rows[0], "dept_parent");
    names.push_back(rowText(rows[0], "dept_name"));
    names_eng.push_back(rowText(rows[0], "dept_name_eng"));
    // The top department's names are already stored at this point; its parent 0 stands for no
    // department and is left out of the ids.
    if (parent == 0) return;
    parents.push_back(parent);
    id = std::to_string(parent);
  }
}
